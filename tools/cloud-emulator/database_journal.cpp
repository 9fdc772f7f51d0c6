#include "tools/cloud-emulator/database_journal.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/cloud-emulator/json_util.h"
#include "tools/cloud-emulator/state_files.h"

namespace emulator {

namespace {
// Below this size the journal is never folded: snapshots of a small tree
// would cost more than they save.
constexpr size_t kMinimumJournalBytes = 1 << 20;
}  // namespace

DatabaseJournal::DatabaseJournal(std::filesystem::path folder)
    : snapshot_(folder / "database.json"), journal_(folder / "database.journal") {}

DatabaseJournal::~DatabaseJournal() {
  if (file_) std::fclose(file_);
}

Json DatabaseJournal::load() {
  DataTree tree;
  if (std::optional<std::string> text = readFile(snapshot_)) {
    snapshotBytes_ = text->size();
    Json root = Json::parse(*text, nullptr, false);
    if (root.is_discarded())
      throw std::runtime_error("the database snapshot " + snapshot_.string() + " is damaged");
    tree.reset(std::move(root));
  }
  if (std::optional<std::string> text = readFile(journal_)) {
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      Json write = Json::parse(line, nullptr, false);
      if (!write.is_array()) continue;  // a line the last run did not finish
      for (const Json& entry : write) {
        std::string error;
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string()) continue;
        std::optional<Path> path = parsePlainPath(entry[0].get<std::string>(), &error);
        if (path) tree.set(*path, entry[1]);
      }
    }
  }
  // Start every run from a fresh snapshot, so the journal only ever holds
  // complete lines of this run.
  compact(tree.root());
  return tree.root();
}

void DatabaseJournal::openJournal(bool truncate) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(journal_.c_str(), truncate ? "wb" : "ab");
  if (!file_) throw std::runtime_error("cannot write " + journal_.string());
  journalBytes_ = 0;
}

void DatabaseJournal::append(const std::vector<std::pair<Path, Json>>& write, const Json& root) {
  if (!file_) openJournal(false);
  Json line = Json::array();
  for (const auto& [path, value] : write) line.push_back(Json::array({joinPath(path), value}));
  std::string text = dumpJson(line);
  text.push_back('\n');
  // Flushed at once: a test that kills the emulator still finds the write.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
    throw std::runtime_error("cannot write " + journal_.string());
  journalBytes_ += text.size();
  if (journalBytes_ > std::max(kMinimumJournalBytes, snapshotBytes_)) compact(root);
}

void DatabaseJournal::compact(const Json& root) {
  std::string text = dumpJson(root);
  writeFileAtomically(snapshot_, text);
  snapshotBytes_ = text.size();
  openJournal(true);
}

}  // namespace emulator
