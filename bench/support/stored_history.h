// The stored history the benchmarks run over: 100,000 clips, texts of 20 to
// 400 characters (mostly ASCII, some accents, symbols and emoji), 1 % pinned,
// 2 % in the recycle bin and 300 image clips (whose files do not exist), the
// same every run.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace quillet::bench {

constexpr int kHistoryClips = 100000;

struct StoredText {
  std::string content;  // UTF-8
  bool listed;          // false: in the recycle bin
  bool image;
};

std::vector<StoredText> makeTexts();

// Writes the clips into the database "default" in folder (created when it is
// missing) through the app's database, in one transaction. The clips are
// written with plain SQL: how they got there does not matter to what the
// benchmarks measure.
void storeClips(const QString& folder, const std::vector<StoredText>& texts);

// The UTF-8 bytes of the listed clips' texts.
double listedTextBytes(const std::vector<StoredText>& texts);

}  // namespace quillet::bench
