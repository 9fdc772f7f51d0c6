#include "cloud/node_cache.h"

#include <QCborMap>

#include <gtest/gtest.h>

#include <algorithm>

#include "cloud/child_order.h"
#include "cloud/json.h"

namespace quillet::cloud {
namespace {

using Type = ChildChange::Type;

DatabaseEvent event(const char* type, const char* json) {
  return parseDatabaseEvent({type, json});
}

// The changes as "+key=json", "~key=json", "-key=json", sorted by key.
std::vector<std::string> describe(std::vector<ChildChange> changes) {
  std::sort(changes.begin(), changes.end(),
            [](const ChildChange& a, const ChildChange& b) { return a.key < b.key; });
  std::vector<std::string> out;
  for (const auto& change : changes) {
    const char sign = change.type == Type::Added ? '+' : change.type == Type::Changed ? '~' : '-';
    out.push_back(sign + change.key.toStdString() + "=" + toJson(change.value).toStdString());
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(NodeCacheTest, DerivesChildEventsFromPutsAndPatches) {
  NodeCache cache;
  EXPECT_FALSE(cache.isComplete());
  EXPECT_EQ(describe(cache.apply(event("put", R"({"path":"/","data":{"a":{"n":1},"b":2}})"))),
            (Lines{"+a={\"n\":1}", "+b=2"}));
  EXPECT_TRUE(cache.isComplete());

  struct Step {
    const char* type;
    const char* json;
    Lines expected;
  } steps[] = {
      // A new child, a deep change of one, a change that writes the same value.
      {"put", R"({"path":"/c","data":true})", {"+c=true"}},
      {"put", R"({"path":"/a/m/deep","data":"x"})", {"~a={\"n\":1,\"m\":{\"deep\":\"x\"}}"}},
      {"put", R"({"path":"/b","data":2})", {}},
      // Removing the last leaf of a child removes the child (no empty nodes).
      {"put", R"({"path":"/a/n","data":null})", {"~a={\"m\":{\"deep\":\"x\"}}"}},
      {"put", R"({"path":"/a/m/deep","data":null})", {"-a={\"m\":{\"deep\":\"x\"}}"}},
      {"put", R"({"path":"/gone","data":null})", {}},
      // One patch, several children touched more than once: one event each.
      {"patch",
       R"({"path":"/","data":{"b":null,"c/x":1,"c/y":2,"d":{"k":"v"},"e":{}}})",
       {"-b=2", "~c={\"x\":1,\"y\":2}", "+d={\"k\":\"v\"}"}},
      {"patch", R"({"path":"/d","data":{"k":null,"l":3}})", {"~d={\"l\":3}"}},
      {"keep-alive", "null", {}},
  };
  for (const Step& step : steps)
    EXPECT_EQ(describe(cache.apply(event(step.type, step.json))), step.expected) << step.json;
  EXPECT_EQ(cache.childCount(), 2);
}

TEST(NodeCacheTest, AWholeNodePutIsDiffedAgainstTheCopy) {
  // After a reconnect the first put carries everything again: only what
  // changed meanwhile comes out, nothing is repeated and nothing is lost.
  NodeCache cache;
  cache.apply(event("put", R"({"path":"/","data":{"same":1,"changed":{"v":1},"removed":3}})"));
  EXPECT_EQ(describe(cache.apply(
                event("put", R"({"path":"/","data":{"same":1,"changed":{"v":2},"added":4}})"))),
            (Lines{"+added=4", "~changed={\"v\":2}", "-removed=3"}));
  // The node turning into a primitive or vanishing removes every child.
  EXPECT_EQ(describe(cache.apply(event("put", R"({"path":"/","data":"text"})"))),
            (Lines{"-added=4", "-changed={\"v\":2}", "-same=1"}));
  EXPECT_EQ(cache.childCount(), 0);
  EXPECT_EQ(describe(cache.apply(event("put", R"({"path":"/","data":null})"))), Lines{});
  // A put below a primitive node makes it a map again.
  EXPECT_EQ(describe(cache.apply(event("put", R"({"path":"/k/x","data":1})"))),
            (Lines{"+k={\"x\":1}"}));
}

TEST(ChildOrderTest, OrdersByChildValueThenKey) {
  std::vector<DataSnapshot> children;
  const char* json = R"({
    "s2":{"t":"b"}, "s1":{"t":"a"}, "m":{"t":{"x":1}}, "none":{}, "f":{"t":false},
    "tr":{"t":true}, "i10":{"t":10}, "d2":{"t":2.5}, "i2b":{"t":2}, "i2a":{"t":2},
    "nul":{"t":null}, "neg":{"t":-1}
  })";
  const QCborMap map = parseJson(json).toMap();
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    children.emplace_back(it.key().toString(), it.value());
  sortChildren(children, {QStringLiteral("t")});
  QStringList keys;
  for (const auto& child : children) keys << child.key();
  EXPECT_EQ(keys, (QStringList{"none", "nul", "f", "tr", "neg", "i2a", "i2b", "d2", "i10", "s1",
                               "s2", "m"}));
}

TEST(ChildOrderTest, KeysThatAreIntegersComeFirstInNumericOrder) {
  std::vector<DataSnapshot> children;
  for (const char* key : {"b", "10", "-3", "2", "a", "007", "-0", "2147483648", "A"})
    children.emplace_back(QString::fromLatin1(key), QCborValue(1));
  sortChildren(children, {});
  QStringList keys;
  for (const auto& child : children) keys << child.key();
  EXPECT_EQ(keys, (QStringList{"-3", "2", "10", "-0", "007", "2147483648", "A", "a", "b"}));
}

}  // namespace
}  // namespace quillet::cloud
