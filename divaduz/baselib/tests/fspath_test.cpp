// The path model: the windows-style rules as a table of texts, the same
// table's meaning in the native style, joins, parents, names, comparisons,
// the plain-text helpers, and paths too long or too deep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/btkfsentry.h"
#include "intl/i18n.h"
#include "plat/env.h"

namespace {

constexpr auto W = btkPathStyle::windows;
constexpr auto N = btkPathStyle::native;

struct PathRow {
  const char* input;
  const char* text;  // nullptr: the parse fails
  int name;          // name position; -2: not checked
  uint32_t flags;
};

void check_rows(const std::vector<PathRow>& rows, btkPathStyle style) {
  for (const PathRow& r : rows) {
    btkFSPath p;
    p.style = style;
    const bool ok = btk_path_set_narrow(&p, r.input);
    if (r.text == nullptr) {
      EXPECT_FALSE(ok) << r.input;
      EXPECT_EQ(p.text, nullptr) << r.input;
      EXPECT_EQ(p.length, -1) << r.input;
      continue;
    }
    ASSERT_TRUE(ok) << r.input;
    EXPECT_STREQ(btk_wide_text_native(&p), r.text) << r.input;
    EXPECT_EQ(p.length, static_cast<int>(std::strlen(r.text))) << r.input;
    if (r.name != -2) {
      EXPECT_EQ(p.name, r.name) << r.input;
    }
    EXPECT_EQ(p.flags, r.flags) << r.input;
    btk_path_reset(&p);
  }
}

std::string repeat(const std::string& unit, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(PathWindows, TheRulesAsATable) {
  const uint32_t K = BTK_PATH_KEPT_PARENT, T = BTK_PATH_TRAILING_DOT, X = BTK_PATH_WILDCARD;
  check_rows(
      {
          {"C:/dir//sub/./x/../file.txt", "C:\\dir\\sub\\file.txt", 11, 0},
          {"dir\\", "dir", 0, 0},
          {"\\", "\\", -1, 0},
          {"C:\\", "C:\\", -1, 0},
          {"C:", "C:", -1, 0},
          {"C:dir\\x", "C:dir\\x", 6, 0},
          {"..\\..\\a", "..\\..\\a", 6, K},
          {"a\\..\\..\\b", "..\\b", 3, K},
          {"C:\\a\\..", "\\\\?\\C:\\a\\..", 9, T},
          {"C:\\dir\\name.", "\\\\?\\C:\\dir\\name.", 11, T},
          {"C:\\dir \\x", "\\\\?\\C:\\dir \\x", 12, T},
          {"\\\\server\\share\\..\\x", "\\\\server\\share\\..\\x", 18, K},
          {"\\\\server\\share", "\\\\server\\share\\", -1, 0},
          {"\\\\server", "\\\\server", -1, 0},
          {"//server//share//d.", "\\\\?\\UNC\\server\\share\\d.", 21, T},
          {"\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\.\\b", 11, 0},
          {"\\\\?\\U:\\x", "\\\\?\\U:\\x", 7, 0},
          {"\\\\?\\UNC\\srv\\sh\\..", "\\\\?\\UNC\\srv\\sh\\..", 15, T},
          {"file:///C:/x", "C:\\x", 3, 0},
          {"file:C:/x", "C:\\x", 3, 0},
          {"file://srv/share", "\\\\srv\\share\\", -1, 0},
          {"file:rel\\x", "rel\\x", 4, 0},
          {"File:C:/x", "File:C:\\x", 8, 0},
          {"f:x", "f:x", 2, 0},
          {"1:x", "1:x", 2, 0},
          {"a\\*.k?f", "a\\*.k?f", 2, X},
          {"\\\\.\\x", nullptr, 0, 0},
          {"\\\\?\\x", nullptr, 0, 0},
          {"\\\\", nullptr, 0, 0},
          {"\\\\?\\UNCx", nullptr, 0, 0},
          {"\\\\?x", nullptr, 0, 0},
          {"file:/x", nullptr, 0, 0},
          {"file:///x", nullptr, 0, 0},
      },
      W);
}

// The same rules on native paths: '/' alone separates, there are no drives,
// UNC names or prefixes, and a backslash is an ordinary character.
TEST(PathNative, TheSameTableOnNativePaths) {
  const uint32_t K = BTK_PATH_KEPT_PARENT, T = BTK_PATH_TRAILING_DOT;
  check_rows(
      {
          {"/dir//sub/./x/../file.txt", "/dir/sub/file.txt", 9, 0},
          {"dir/", "dir", 0, 0},
          {"/", "/", -1, 0},
          {"//", "/", -1, 0},
          {"..//../a", "../../a", 6, K},
          {"a/../../b", "../b", 3, K},
          {"/a/..", "/a/..", 3, T},
          {"/dir/name.", "/dir/name.", 5, T},
          {"//server/share/../x", "/server/x", 8, 0},
          {"C:/x", "C:/x", 3, 0},
          {"C:", "C:", 0, 0},
          {"a\\b/c", "a\\b/c", 4, 0},
          {"file:///home/x", "/home/x", 6, 0},
          {"file:/x", "/x", 1, 0},
          {"file:x", "x", 0, 0},
          {"file://srv/share", nullptr, 0, 0},
      },
      N);
}

TEST(PathWindows, LongPathsGetThePrefixFrom247Units) {
  const std::string base = "C:\\" + std::string(243, 'a');  // 246 units
  btkFSEntry short_one(base.c_str(), W);
  EXPECT_EQ(short_one.Path().length, 246);
  EXPECT_EQ(short_one.Path().flags, 0u);
  btkFSEntry long_one((base + "b").c_str(), W);
  EXPECT_EQ(long_one.Path().length, 251);
  EXPECT_EQ(long_one.Path().flags, BTK_PATH_LONG);
  EXPECT_EQ(long_one.Path().drive, 4);
  EXPECT_EQ(std::string(long_one.NativeText()), "\\\\?\\" + base + "b");
  // Joined to a long path, "." and ".." are no longer resolved.
  btkFSEntry joined(long_one);
  joined.Join("..");
  EXPECT_EQ(std::string(joined.NativeText()), "\\\\?\\" + base + "b\\..");
  // A long UNC path gets "\\?\UNC".
  btkFSEntry unc(("\\\\srv\\share\\" + std::string(240, 'u')).c_str(), W);
  EXPECT_EQ(std::string(unc.NativeText(), 8), "\\\\?\\UNC\\");
  EXPECT_EQ(unc.Path().server, 8);
  EXPECT_EQ(unc.Path().flags, BTK_PATH_LONG);
  // Native paths have no prefix however long.
  btkFSEntry native(("/" + std::string(400, 'n')).c_str());
  EXPECT_EQ(native.Path().length, 401);
  EXPECT_EQ(native.Path().flags, 0u);
}

TEST(PathWindows, TrailingDotsAndTheSystemForm) {
  btkFSEntry up("C:\\a\\..", W);
  btkFSPath form;
  btk_path_assign(&form, &up.Path());
  ASSERT_TRUE(btk_path_system_form(&form));
  EXPECT_STREQ(btk_wide_text_native(&form), "C:\\");
  btk_path_reset(&form);
  btkFSEntry dotted("C:\\dir\\name.", W);
  dotted.Join("x");
  EXPECT_STREQ(dotted.NativeText(), "\\\\?\\C:\\dir\\name.\\x");
  btkFSEntry native("/a/..");
  btk_path_assign(&form, &native.Path());
  ASSERT_TRUE(btk_path_system_form(&form));
  EXPECT_STREQ(btk_wide_text_native(&form), "/a/..");
  btk_path_reset(&form);
}

TEST(PathQueries, ParentNameAndExtension) {
  struct Q {
    const char* path;
    btkPathStyle style;
    const char* parent;
    const char* name;
    const char* extension;
    const char* without;
    bool empty_or_drive, absolute;
  };
  const Q rows[] = {
      {"C:/dir//sub/./x/../file.txt", W, "C:\\dir\\sub", "file.txt", "txt", "C:\\dir\\sub\\file", false, true},
      {"C:\\dir", W, "C:\\", "dir", "", "C:\\dir", false, true},
      {"C:\\", W, "C:\\", "", "", "C:\\", false, true},
      {"C:", W, "", "", "", "C:", true, false},
      {"\\x", W, "\\", "x", "", "\\x", false, true},
      {"a.b\\c", W, "a.b", "c", "", "a.b\\c", false, false},
      {"name", W, "", "name", "", "name", false, false},
      {"\\\\?\\C:\\long", W, "\\\\?\\C:\\", "long", "", "\\\\?\\C:\\long", false, true},
      {"/dir/sub/file.tar.gz", N, "/dir/sub", "file.tar.gz", "gz", "/dir/sub/file.tar", false, true},
      {"/dir", N, "/", "dir", "", "/dir", false, true},
      {"/", N, "/", "", "", "/", false, true},
      {"C:", N, "", "C:", "", "C:", false, false},
      {"rel/x.y", N, "rel", "x.y", "y", "rel/x", false, false},
      {"", N, "", "", "", "", true, false},
  };
  for (const Q& q : rows) {
    btkFSEntry e(q.path, q.style);
    EXPECT_STREQ(e.GetParent().NativeText(), q.parent) << q.path;
    EXPECT_EQ(e.GetParent().Style(), q.style) << q.path;
    EXPECT_STREQ(e.GetName().Text(), q.name) << q.path;
    EXPECT_STREQ(e.GetExtension().Text(), q.extension) << q.path;
    EXPECT_STREQ(e.GetPathWithoutExtension().Text(), q.without) << q.path;
    EXPECT_EQ(e.IsEmptyOrDrive(), q.empty_or_drive) << q.path;
    EXPECT_EQ(e.IsAbsolute(), q.absolute) << q.path;
  }
  btkFSEntry e("/opt/zv/app.kcf");
  EXPECT_TRUE(e.Matches("*.kcf"));
  EXPECT_FALSE(e.Matches("app.kcf"));  // the whole path, not only the name
  btkString name;
  e.FileName(name);
  EXPECT_STREQ(name.Text(), "app.kcf");
}

TEST(PathJoin, JoinConcatAndEmptySides) {
  struct J {
    const char* a;
    const char* b;
    btkPathStyle style;
    const char* joined;
    const char* concatenated;
  };
  const J rows[] = {
      {"\\", "x", W, "\\x", "\\x"},
      {"", "x", W, "x", "x"},
      {"a", "", W, "a", "a"},
      {"C:\\dir", "sub\\..\\f", W, "C:\\dir\\f", "C:\\dirf"},
      {"a\\b", "..\\..\\..\\c", W, "..\\c", "c"},
      {"/", "x", N, "/x", "/x"},
      {"", "x", N, "x", "x"},
      {"a", "", N, "a", "a"},
      {"/opt/zv", "bin/./app", N, "/opt/zv/bin/app", "/opt/zvbin/app"},
  };
  for (const J& j : rows) {
    btkFSEntry a(j.a, j.style);
    btkFSEntry joined(a);
    joined.Join(j.b);
    EXPECT_STREQ(joined.NativeText(), j.joined) << j.a << " + " << j.b;
    btkFSEntry concatenated(a, j.b);
    EXPECT_STREQ(concatenated.NativeText(), j.concatenated) << j.a << " + " << j.b;
    EXPECT_STREQ(btkFSEntry::MakeChild(a, btkString(j.b)).NativeText(), j.joined);
  }
  btkFSEntry dir("/opt"), child("zv/bin");
  EXPECT_STREQ(btkFSEntry::MakeChild(dir, child).NativeText(), "/opt/zv/bin");
  EXPECT_STREQ(btkFSEntry::Join(dir, "x").NativeText(), "/opt/x");
}

TEST(PathCompare, UnitOrderWithoutCaseFolding) {
  btkFSEntry upper("C:\\A", W), lower("C:\\a", W), empty;
  EXPECT_NE(btk_path_compare(&upper.Path(), &lower.Path()), 0);
  EXPECT_EQ(btk_path_compare(&upper.Path(), &lower.Path()), -1);
  EXPECT_EQ(btk_path_compare(&lower.Path(), &upper.Path()), 1);
  EXPECT_EQ(btk_path_compare(&empty.Path(), &upper.Path()), -1);
  EXPECT_EQ(btk_path_compare(&empty.Path(), &empty.Path()), 0);
  btkFSEntry same("C:/A", W);
  EXPECT_EQ(btk_path_compare(&upper.Path(), &same.Path()), 0);
}

TEST(PathRecords, AssignResetAndWideText) {
  btkFSEntry e(btkWString(u"/a/\u00E9/b"));
  EXPECT_EQ(e.Path().length, 6);
  btkFSPath copy;
  ASSERT_TRUE(btk_path_assign(&copy, &e.Path()));
  EXPECT_EQ(btk_path_compare(&copy, &e.Path()), 0);
  EXPECT_EQ(copy.narrow, nullptr);  // the cache is not copied
  ASSERT_TRUE(btk_path_assign(&copy, &copy));
  btk_path_reset(&copy);
  EXPECT_EQ(copy.text, nullptr);
  EXPECT_EQ(copy.name, -1);
  btkFSEntry none(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_STREQ(none.NativeText(), "");
  btkFSEntry set;
  set.SetPath("x/y").Join("z");
  EXPECT_STREQ(set.GetPath().Text(), "x/y/z");
  set.SetPath("\\\\?\\bad");  // parses (a native name), keeps its text
  EXPECT_STREQ(set.GetPath().Text(), "\\\\?\\bad");
  btkFSEntry bad("\\\\?\\bad", W);
  EXPECT_TRUE(bad.IsEmpty());
}

// Limits: text too long for 16-bit positions, and very deep
// paths, fail cleanly or parse; nothing overflows.
TEST(PathLimits, TooLongFailsCleanlyAndDepthIsNoLimit) {
  const std::string at_limit = "/" + std::string(BTK_PATH_MAX_UNITS - 1, 'x');
  btkFSEntry fits(at_limit.c_str());
  EXPECT_EQ(fits.Path().length, BTK_PATH_MAX_UNITS);
  btkFSEntry too_long((at_limit + "y").c_str());
  EXPECT_TRUE(too_long.IsEmpty());
  btkFSPath p;
  EXPECT_FALSE(btk_path_set_narrow(&p, std::string(100000, 'z').c_str()));
  EXPECT_EQ(p.length, -1);
  // With the prefix a windows drive path of 32,765 units would not fit.
  EXPECT_TRUE(btkFSEntry(("C:\\" + std::string(32762, 'w')).c_str(), W).IsEmpty());
  // 10,000 components, and as many ".." resolved again.
  const std::string deep = repeat("d/", 10000) + repeat("../", 9999) + "f";
  btkFSEntry d(deep.c_str());
  EXPECT_STREQ(d.NativeText(), "d/f");
  // Joining past the limit fails and leaves the path empty.
  btkFSEntry near(("/" + std::string(30000, 'q')).c_str());
  EXPECT_FALSE(btk_path_join_narrow(&near.Path(), std::string(3000, 'r').c_str()));
  EXPECT_TRUE(near.IsEmpty());
}

TEST(PathHelpers, CollapseSeparators) {
  char out[64];
  int name = 0;
  EXPECT_EQ(btk_path_collapse_separators(out, sizeof out, "\\\\\\srv//a\\", &name, W), 7);
  EXPECT_STREQ(out, "\\\\srv\\a");
  EXPECT_EQ(name, 6);
  EXPECT_EQ(btk_path_collapse_separators(out, sizeof out, "C:/", &name, W), 3);
  EXPECT_STREQ(out, "C:\\");
  EXPECT_EQ(name, -1);
  EXPECT_EQ(btk_path_collapse_separators(out, sizeof out, "///srv//a/", &name, N), 6);
  EXPECT_STREQ(out, "/srv/a");
  EXPECT_EQ(name, 5);
  EXPECT_EQ(btk_path_collapse_separators(out, sizeof out, "plain", &name, N), 5);
  EXPECT_EQ(name, 0);
  EXPECT_EQ(btk_path_collapse_separators(out, 4, "abcd", &name, N), -1);
  EXPECT_STREQ(btk_path_separator(W), "\\");
  EXPECT_STREQ(btk_path_separator(), "/");
  EXPECT_EQ(btk_path_root_kind("\\\\x", W), 2);
  EXPECT_EQ(btk_path_root_kind("\\x", W), 1);
  EXPECT_EQ(btk_path_root_kind("z:\\", W), 3);
  EXPECT_EQ(btk_path_root_kind("/x", W), 0);
  EXPECT_EQ(btk_path_root_kind("/x", N), 1);
  EXPECT_EQ(btk_path_root_kind("x", N), 0);
}

TEST(PathHelpers, NormalizeFailsAboveTheRootAndBeyond64Levels) {
  char out[512];
  int name = 0;
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "C:\\..\\x", nullptr, &name, W), -1);
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "C:\\a\\..\\..", nullptr, &name, W), 5);
  EXPECT_STREQ(out, "C:\\..");
  EXPECT_EQ(name, 3);
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "C:\\a\\.\\b", "c\\..\\d", &name, W), 8);
  EXPECT_STREQ(out, "C:\\a\\b\\d");
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "C:\\a/b", nullptr, &name, W), 6);  // '/' is a character here
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "\\\\srv\\share\\", nullptr, &name, W), 11);
  EXPECT_STREQ(out, "\\\\srv\\share");
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "C:\\", nullptr, &name, W), 3);
  EXPECT_EQ(name, -1);
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "/a/../..", nullptr, &name, N), 3);
  EXPECT_STREQ(out, "/..");
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "/../x", nullptr, &name, N), -1);
  EXPECT_EQ(btk_path_normalize(out, sizeof out, "/a//b/", "c", &name, N), 7);
  EXPECT_STREQ(out, "/a//b/c");
  const std::string deep64 = repeat("d/", 63) + "d";
  EXPECT_EQ(btk_path_normalize(out, sizeof out, deep64.c_str(), "e", &name, N), 129);
  const std::string deep65 = repeat("d/", 65) + "d";
  EXPECT_EQ(btk_path_normalize(out, sizeof out, deep65.c_str(), nullptr, &name, N), -1);
  EXPECT_EQ(btk_path_normalize(out, 8, "/abc/def/ghi", nullptr, &name, N), -1);
}

class PathUtf8 : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"}) SetEnvironmentVariableA(v, nullptr);
    i18n_static_start();
  }
  void TearDown() override { i18n_static_stop(); }
};

// Names are bytes: one that does not decode is kept, as U+DC00 + byte in
// the wide text, and comes back in the native text as it was.
TEST_F(PathUtf8, UndecodableBytesAreKept) {
  btkFSEntry e("/d\xC3\xA9j\xE0/\xFF\xF0\x9F\x98\x80");
  EXPECT_STREQ(e.NativeText(), "/d\xC3\xA9j\xE0/\xFF\xF0\x9F\x98\x80");
  EXPECT_EQ(e.Path().length, 9);  // the emoji is a pair
  EXPECT_EQ(e.Path().text[4], char16_t(0xDCE0));
  EXPECT_EQ(e.Path().text[6], char16_t(0xDCFF));
  EXPECT_STREQ(e.GetName().Text(), "\xFF\xF0\x9F\x98\x80");
  EXPECT_STREQ(e.GetParent().NativeText(), "/d\xC3\xA9j\xE0");
  EXPECT_STREQ(btkFSEntry::MakeChild(e.GetParent(), "caf\xE9.kcf").NativeText(), "/d\xC3\xA9j\xE0/caf\xE9.kcf");
  char out[64];
  EXPECT_EQ(btk_path_collapse_separators(out, sizeof out, "a//\xFF\xC3\xA9", nullptr, N), 5);
  EXPECT_STREQ(out, "a/?\xC3\xA9");
}

}  // namespace
