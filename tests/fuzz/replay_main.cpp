// Replay driver for the fuzz targets in ordinary builds: runs the target over
// every file of the seed corpus (the first argument), then over seeded random
// inputs and seeded mutations of the corpus files, as many as the second
// argument says (5000 when absent). Deterministic, so a failure can be
// repeated.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const QByteArray& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                         static_cast<std::size_t>(input.size()));
}

QByteArray mutate(QByteArray input, QRandomGenerator& random) {
  const int edits = 1 + random.bounded(8);
  for (int i = 0; i < edits; ++i) {
    const int op = random.bounded(4);
    const int at = input.isEmpty() ? 0 : random.bounded(static_cast<int>(input.size()));
    switch (op) {
      case 0:  // flip a byte
        if (!input.isEmpty()) input[at] = static_cast<char>(random.bounded(256));
        break;
      case 1:  // cut the tail
        input.truncate(at);
        break;
      case 2:  // insert random bytes
        for (int n = random.bounded(16); n > 0; --n)
          input.insert(at, static_cast<char>(random.bounded(256)));
        break;
      default:  // duplicate a piece
        input.insert(at, input.mid(at, random.bounded(64)));
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  // Some targets decode images, which needs the GUI side of Qt.
  QApplication app(argc, argv);
  std::vector<QByteArray> corpus;
  if (argc > 1) {
    QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly)) corpus.push_back(file.readAll());
    }
  }
  for (const QByteArray& input : corpus) run(input);

  // Two fifths random inputs, the rest mutations of the corpus.
  const int generated = argc > 2 ? std::atoi(argv[2]) : 5000;
  QRandomGenerator random(20261214);
  for (int i = 0; i < generated * 2 / 5; ++i) {
    QByteArray input(random.bounded(256), Qt::Uninitialized);
    for (char& c : input) c = static_cast<char>(random.bounded(256));
    run(input);
  }
  const int mutations = corpus.empty() ? 0 : generated - generated * 2 / 5;
  for (int i = 0; i < mutations; ++i)
    run(mutate(corpus[random.bounded(static_cast<int>(corpus.size()))], random));
  std::printf("replayed %zu corpus files and %d generated inputs\n", corpus.size(),
              generated * 2 / 5 + mutations);
  return 0;
}
