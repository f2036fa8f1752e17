// The launcher's property set: values, integer values, add and merge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/ezprop.h"

namespace {

std::string get(const EzPropSet& set, const char* key) { return set.Get(key).Text(); }

TEST(EzPropSet, IntegerValues) {
  struct Row {
    const char* value;
    int want;
  };
  const Row rows[] = {
      {"true", 1},      {"TRUE", 1},     {"True", 1},        {"false", 0},         {"FALSE", 0},
      {"12", 12},       {"12x", -32767}, {"  -7", -7},       {"+3", 3},            {"0", 0},
      {"12 ", -32767},  {"x", -32767},   {"truex", -32767},  {"2147483647", 2147483647},
      {"2147483648", -32767},            {"-2147483648", -2147483647 - 1},      {"0x10", -32767},
  };
  for (const Row& r : rows) {
    EzPropSet set;
    set.Set("k", r.value);
    int value = 99;
    EXPECT_EQ(set.GetInt("k", &value), 0) << r.value;
    EXPECT_EQ(value, r.want) << r.value;
  }
  // A missing key: index -1 and the value untouched.
  EzPropSet set;
  int value = 99;
  EXPECT_EQ(set.GetInt("k", &value), -1);
  EXPECT_EQ(value, 99);
  // A key without values (set with an empty value when new).
  set.Set("empty", "");
  EXPECT_EQ(set.GetInt("empty", &value), 0);
  EXPECT_EQ(value, -32767);
  // An empty value that replaced another is a value, but no number.
  set.Set("k", "5");
  set.Set("k", "");
  EXPECT_EQ(set.GetInt("k", &value), 1);
  EXPECT_EQ(value, -32767);
  set.SetInt("n", -12);
  EXPECT_EQ(get(set, "n"), "-12");
  set.GetInt("n", &value);
  EXPECT_EQ(value, -12);
}

TEST(EzPropSet, KeysAreExactUniqueAndKeepTheirOrder) {
  EzPropSet set;
  set.Set("Obj", "/work/a.prt");
  set.Set("obj", "other");
  set.Set("Lp", "/opt/zelvo");
  set.Set("Obj", "/work/b.prt");
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.IndexOf("Obj"), 0);
  EXPECT_EQ(set.IndexOf("obj"), 1);
  EXPECT_EQ(set.IndexOf("Lp"), 2);
  EXPECT_EQ(set.IndexOf("LP"), -1);
  EXPECT_EQ(get(set, "Obj"), "/work/b.prt");
  EXPECT_EQ(set[0].values.Count(), 1);
  EXPECT_EQ(get(set, "missing"), "");
  // An empty key is a key like any other.
  set.Set("", "");
  EXPECT_EQ(set.IndexOf(""), 3);
  EXPECT_EQ(set[3].values.Count(), 0);
}

TEST(EzPropSet, AddAndMergeCopyValuesAndReplaceExistingOnes) {
  EzPropSet settings;
  settings.Set("Obj", "/work/a.prt");
  settings.Set("hnd_mode", "0");
  EzPropSet hnd;
  hnd.Set("hnd_type", "viewer.cfg");
  hnd.Set("hnd_mode", "1");
  EzProp many{btkString("list")};
  many.values.Append(btkString("a"));
  many.values.Append(btkString("b"));
  hnd.Add(many);
  settings.Merge(hnd);
  ASSERT_EQ(settings.Count(), 4);
  EXPECT_EQ(settings[0].key.Text(), std::string("Obj"));
  EXPECT_EQ(settings[1].key.Text(), std::string("hnd_mode"));
  EXPECT_EQ(settings[2].key.Text(), std::string("hnd_type"));
  EXPECT_EQ(settings[3].key.Text(), std::string("list"));
  EXPECT_EQ(get(settings, "hnd_mode"), "1");
  ASSERT_EQ(settings[3].values.Count(), 2);
  EXPECT_EQ(settings[3].values[1].Text(), std::string("b"));
  // Deep copies: changing the source leaves the merged set alone.
  hnd.Set("hnd_type", "zelvo.hnd");
  EXPECT_EQ(get(settings, "hnd_type"), "viewer.cfg");
  // Adding an existing key replaces all of its values, also with none.
  settings.Add(EzProp(btkString("list")));
  EXPECT_EQ(settings[3].values.Count(), 0);
  EXPECT_EQ(get(settings, "list"), "");
  // A set merged into itself and a property added to its own set change nothing.
  settings.Merge(settings);
  settings.Add(settings[0]);
  EXPECT_EQ(settings.Count(), 4);
  EXPECT_EQ(get(settings, "Obj"), "/work/a.prt");
  // Copies of whole sets are deep as well.
  EzPropSet copy = settings;
  settings.Set("Obj", "changed");
  EXPECT_EQ(get(copy, "Obj"), "/work/a.prt");
}

// Many keys, some of them prefixes of others or differing only in a blank
// or a byte beyond ASCII: each is found at its first position, a repeated
// key keeps that position, and copies, adds and merges stay apart.
TEST(EzPropSet, ManyKeysAreFoundAtTheirPositionsInCopiesToo) {
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    keys.push_back("k" + n);
    keys.push_back("k" + n + " ");
    keys.push_back("k" + n + "\xE9");
  }
  EzPropSet set;
  for (const std::string& k : keys) set.Set(k.c_str(), ("v" + k).c_str());
  for (size_t i = 0; i < keys.size(); i += 2) set.Set(keys[i].c_str(), "again");  // no new positions
  ASSERT_EQ(set.Count(), static_cast<int>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(set.IndexOf(keys[i].c_str()), static_cast<int>(i)) << keys[i];
    ASSERT_EQ(get(set, keys[i].c_str()), i % 2 == 0 ? "again" : "v" + keys[i]) << keys[i];
  }
  EXPECT_EQ(set.IndexOf("k"), -1);
  EXPECT_EQ(set.IndexOf("k3000"), -1);

  EzPropSet copy = set;
  copy.Set("fresh", "1");
  copy.Set("k7", "changed");
  EXPECT_EQ(copy.IndexOf("fresh"), static_cast<int>(keys.size()));
  EXPECT_EQ(set.IndexOf("fresh"), -1);
  EXPECT_EQ(get(set, "k7"), "vk7");
  EXPECT_EQ(get(copy, "k7"), "changed");

  EzPropSet merged;
  merged.Set("fresh", "0");
  merged.Merge(copy);
  EXPECT_EQ(merged.Count(), copy.Count());
  EXPECT_EQ(merged.IndexOf("fresh"), 0);
  EXPECT_EQ(get(merged, "fresh"), "1");
  EXPECT_EQ(merged.IndexOf("k0"), 1);
  EXPECT_EQ(get(merged, "k7"), "changed");
}

}  // namespace
