// The database's value rules: keys, paths, stored and exported forms.
#include <gtest/gtest.h>

#include "tools/cloud-emulator/data_tree.h"
#include "tools/cloud-emulator/database_journal.h"

#include <QTemporaryDir>

#include <fstream>

namespace emulator {
namespace {

// Shorthand for building expected values from JSON text.
Json parse(const char* text) {
  return Json::parse(text);
}

TEST(EmulatorKeys, ValidAndInvalidKeys) {
  struct Case {
    std::string key;
    bool valid;
  };
  // Valid keys are non-empty and free of . $ # [ ] /, control characters and bad UTF-8. 768 'k's
  // pass and 769 are refused.
  const Case cases[] = {
      {"abc", true},
      {"-Nabc_09", true},
      {"ümlaut", true},
      {"with space", true},
      {"", false},
      {"a.b", false},
      {"a$b", false},
      {"a#b", false},
      {"a[b", false},
      {"a]b", false},
      {"a/b", false},
      {"tab\tkey", false},
      {"del\x7fkey", false},
      {"\xff\xfe", false},
      {"\xc0\xaf", false},  // overlong "/"
      {std::string(768, 'k'), true},
      {std::string(769, 'k'), false},
  };
  // keyError returns an empty string for a valid key and a message otherwise.
  for (const Case& c : cases) EXPECT_EQ(keyError(c.key).empty(), c.valid) << c.key;
}

TEST(EmulatorKeys, PathsAreDecodedPerSegment) {
  std::string error;
  EXPECT_EQ(parsePath("/users/u1/latest", &error), (Path{"users", "u1", "latest"}));
  // Empty segments from repeated or trailing slashes are dropped, and the empty string is the
  // root.
  EXPECT_EQ(parsePath("//users///u1/", &error), (Path{"users", "u1"}));
  EXPECT_EQ(parsePath("", &error), Path{});
  // Each segment is percent-decoded after the split, so %20 and UTF-8 escapes become part of a
  // key.
  EXPECT_EQ(parsePath("/a%20b/%C3%BC", &error), (Path{"a b", "\xc3\xbc"}));
  // An encoded slash is part of one key, which keys may not contain.
  EXPECT_FALSE(parsePath("/users/a%2Fb", &error));
  EXPECT_NE(error.find("Invalid path"), std::string::npos);
  // A truncated escape and a non-hex escape are both refused.
  EXPECT_FALSE(parsePath("/users/%2", &error));
  EXPECT_FALSE(parsePath("/users/%zz", &error));
  std::string deep;
  for (int i = 0; i < 33; ++i) deep += "/k";
  // A path 33 keys deep is refused.
  EXPECT_FALSE(parsePath(deep, &error));
}

TEST(EmulatorValues, NormalizedFormDropsNullsAndEmptiesAndStoresArraysAsObjects) {
  std::string error;
  // Nulls and empty objects are removed bottom up, and arrays become objects keyed by index, minus
  // their null items. So [1,null,{"f":2}] becomes {"0":1,"2":{"f":2}}, and "g" vanishes once its
  // only child "h" is empty.
  auto stored = normalizeValue(parse(R"({"a":null,"b":{},"c":{"d":null},"e":[1,null,{"f":2}],
                                        "g":{"h":{}},"i":"x"})"),
                               0, &error);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, parse(R"({"e":{"0":1,"2":{"f":2}},"i":"x"})"));
  // When everything is removed, the result is null (Json()) rather than an empty object.
  EXPECT_EQ(*normalizeValue(parse(R"({"a":{"b":null}})"), 0, &error), Json());
  // A bad key anywhere fails the whole value, and the error names that key.
  EXPECT_FALSE(normalizeValue(parse(R"({"ok":{"bad.key":1}})"), 0, &error));
  EXPECT_NE(error.find("bad.key"), std::string::npos);
}

TEST(EmulatorValues, ExportTurnsMostlyFilledIndexObjectsIntoArrays) {
  struct Case {
    const char* stored;
    const char* exported;
  };
  // An object whose keys are all plain indices becomes an array when more than half the places up
  // to its highest index are filled. {"0","2"} fills 2 of 3 places, so it becomes an array with a
  // null; {"0","3"} fills 2 of 4, so it stays an object.
  const Case cases[] = {
      {R"({"0":"a","1":"b"})", R"(["a","b"])"},
      {R"({"0":"a","2":"c"})", R"(["a",null,"c"])"},       // 2 of 3 places filled
      {R"({"0":"a","3":"d"})", R"({"0":"a","3":"d"})"},    // only half filled
      {R"({"1":"b"})", R"({"1":"b"})"},                    // 1 of 2: not more than half
      {R"({"00":"a","1":"b"})", R"({"00":"a","1":"b"})"},  // not an index
      {R"({"x":{"0":1,"1":2}})", R"({"x":[1,2]})"},
      {R"(5)", R"(5)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exportValue(parse(c.stored)), parse(c.exported)) << c.stored;
}

TEST(EmulatorValues, ParsingRefusesDeepNestingAndBadJson) {
  std::string error;
  std::string deep(40, '[');
  deep += std::string(40, ']');
  // 40 nested arrays exceed the limit of 32. [[[1]]] is three deep and passes a limit of 3, so the
  // limit is inclusive.
  EXPECT_FALSE(parseJsonLimited(deep, 32, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
  EXPECT_TRUE(parseJsonLimited("[[[1]]]", 3, &error));
  EXPECT_FALSE(parseJsonLimited("{\"a\":", 32, &error));
  // A string holding bytes that are not UTF-8 is refused.
  EXPECT_FALSE(parseJsonLimited("\"\xff\"", 32, &error));  // not UTF-8
}

TEST(EmulatorTree, SetRemovesEmptiedParentsAndReplacesLeavesByObjects) {
  DataTree tree;
  tree.set({"a", "b", "c"}, 1);
  tree.set({"a", "x"}, "keep");
  // Setting null deletes "c", then prunes "b", which it left empty; "a" survives because of "x".
  tree.set({"a", "b", "c"}, Json());
  EXPECT_EQ(tree.root(), parse(R"({"a":{"x":"keep"}})"));
  // Writing below a primitive replaces that primitive with an object.
  tree.set({"a", "x", "deeper"}, true);  // a leaf becomes a parent
  EXPECT_EQ(tree.root(), parse(R"({"a":{"x":{"deeper":true}}})"));
  tree.set({"a", "x", "deeper"}, Json());
  // The root stays an empty object, while find returns nullptr for the pruned "a".
  EXPECT_EQ(tree.root(), Json::object());
  EXPECT_EQ(tree.find({"a"}), nullptr);
  tree.set({}, 7);  // the root holds a primitive like any location
  EXPECT_EQ(*tree.find({}), 7);
}

TEST(EmulatorJournal, ReplaysWritesAfterTheSnapshotAndSkipsACutLastLine) {
  QTemporaryDir dir;
  std::filesystem::path folder = dir.path().toStdString();
  {
    DatabaseJournal journal(folder);
    DataTree tree;
    tree.reset(journal.load());
    tree.set({"a"}, 1);
    // append takes the writes of one change together with the tree's resulting root.
    journal.append({{{"a"}, 1}}, tree.root());
    tree.set({"b", "c"}, "x");
    // The null write to "d" removes a key that never existed, so it changes nothing.
    journal.append({{{"b", "c"}, "x"}, {{"d"}, Json()}}, tree.root());
    // No compaction at the end: as if the process was killed.
  }
  // A half-written last line, as if the process died mid-append. load skips it, so "a" stays 1
  // rather than 2.
  std::ofstream(folder / "database.journal", std::ios::app) << "[[\"/a\",2";  // cut short
  DatabaseJournal journal(folder);
  EXPECT_EQ(journal.load(), parse(R"({"a":1,"b":{"c":"x"}})"));
}

}  // namespace
}  // namespace emulator
