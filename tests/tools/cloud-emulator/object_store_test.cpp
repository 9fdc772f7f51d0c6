// Listing of storage objects: prefixes, delimiter and pages.
#include <gtest/gtest.h>

#include "tools/cloud-emulator/object_store.h"

namespace emulator {
namespace {

// Lists bucket b below prefix with delimiter "/", following nextPageToken from empty until it is
// empty again, and counts the pages in pages. A failed list fails the test and stops early. Each
// page is sorted on its own, so the result is in name order only if pages follow each other in
// name order.
std::vector<std::string> all(ObjectStore& store, const std::string& prefix, size_t pageSize,
                             int* pages) {
  std::vector<std::string> entries;
  std::string token;
  *pages = 0;
  do {
    auto page = store.list("b", prefix, "/", token, pageSize);
    EXPECT_TRUE(page);
    if (!page) break;
    ++*pages;
    // Items and prefixes of one page, merged back into name order.
    std::vector<std::string> merged = page->items;
    merged.insert(merged.end(), page->prefixes.begin(), page->prefixes.end());
    std::sort(merged.begin(), merged.end());
    entries.insert(entries.end(), merged.begin(), merged.end());
    token = page->nextPageToken;
  } while (!token.empty());
  return entries;
}

TEST(EmulatorObjectStore, ListsItemsAndPrefixesOneLevelDownInPages) {
  ObjectStore store({});
  // "u" is outside the prefix "u/", "v/x" is under another prefix, and "u/z" lies in another
  // bucket, so none of them is listed.
  for (const char* name : {"u/a", "u/b/1", "u/b/2", "u/b-c", "u/c/d/e", "u/d", "v/x", "u"}) {
    StoredObject object;
    object.bucket = "b";
    object.name = name;
    store.put(object);
  }
  StoredObject elsewhere;
  elsewhere.bucket = "other";
  elsewhere.name = "u/z";
  store.put(elsewhere);

  // Everything below u/b/ and u/c/ folds into one prefix each; u/c/d/e shows up only as u/c/.
  const std::vector<std::string> expected{"u/a", "u/b-c", "u/b/", "u/c/", "u/d"};
  for (size_t pageSize : {1u, 2u, 3u, 1000u}) {
    int pages = 0;
    EXPECT_EQ(all(store, "u/", pageSize, &pages), expected) << pageSize;
    // A prefix counts toward the page size like an item: with five entries, a page size of 2 gives
    // (5+1)/2 = 3 pages, and 1000 gives 1.
    EXPECT_EQ(pages, static_cast<int>((expected.size() + pageSize - 1) / pageSize)) << pageSize;
  }
  auto page = store.list("b", "u/", "/", "", 1000);
  EXPECT_EQ(page->items, (std::vector<std::string>{"u/a", "u/b-c", "u/d"}));
  EXPECT_EQ(page->prefixes, (std::vector<std::string>{"u/b/", "u/c/"}));
  EXPECT_TRUE(page->nextPageToken.empty());
  // Without a delimiter everything below the prefix is an item.
  EXPECT_EQ(store.list("b", "u/b", "", "", 1000)->items,
            (std::vector<std::string>{"u/b-c", "u/b/1", "u/b/2"}));
  // A page token that is not valid base64 makes the list fail.
  EXPECT_FALSE(store.list("b", "u/", "/", "not base64 !", 10));
}

TEST(EmulatorObjectStore, ReplacingAnObjectGivesANewerGeneration) {
  ObjectStore store({});
  StoredObject object;
  object.bucket = "b";
  object.name = "n";
  object.data = "one";
  int64_t first = store.put(object)->generation;
  object.data = "two";
  auto second = store.put(object);
  // Putting the same bucket and name again replaces the data and raises the generation.
  EXPECT_GT(second->generation, first);
  EXPECT_EQ(store.get("b", "n")->data, "two");
  EXPECT_TRUE(store.remove("b", "n"));
  // A second remove finds nothing and returns false.
  EXPECT_FALSE(store.remove("b", "n"));
  EXPECT_EQ(store.get("b", "n"), nullptr);
}

}  // namespace
}  // namespace emulator
