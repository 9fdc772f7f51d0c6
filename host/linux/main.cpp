// quillet_desk: the desktop program. It owns the process, the pop-up window
// and the tray icon, and runs the app module inside the UI engine.
#include <QApplication>
#include <QStringDecoder>

#include <string>
#include <vector>

#include "engine/embedding/program_version.h"
#include "host/linux/host_window.h"
#include "host/linux/quit_signals.h"

namespace {

// The program's arguments after its name, as UTF-8. An argument that is not
// valid UTF-8 arrives as an empty string in its place, so the others keep
// their positions.
std::vector<std::string> entryArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const QByteArray bytes(argv[i]);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    arguments.push_back(decoder.hasError() ? std::string() : bytes.toStdString());
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before QApplication removes the options it knows.
  quillet::engine::EngineProject project;
  project.arguments = entryArguments(argc, argv);

  QApplication app(argc, argv);
  // The names decide where the app keeps its data:
  // $XDG_DATA_HOME/com.vessant.orrel/quillet_desk.
  QCoreApplication::setOrganizationName(QStringLiteral("com.vessant.orrel"));
  QCoreApplication::setApplicationName(QStringLiteral("quillet_desk"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_FULL_VERSION_TEXT));
  QApplication::setQuitOnLastWindowClosed(false);

  // From here on the session's SIGTERM (and SIGINT, SIGHUP) quits as the
  // tray menu's Quit does: through the window's close, so that the app
  // finishes its writes and closes its database.
  quillet::host::QuitSignals quitSignals;

  int exitCode = 1;
  {
    quillet::host::HostWindow window(std::move(project));
    QObject::connect(&quitSignals, &quillet::host::QuitSignals::received, &window, &QWidget::close);
    if (window.create()) exitCode = app.exec();
  }
  return exitCode;
}
