#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coreservices/fname.h"
#include "coreservices/hostinfo.h"
#include "cs_test_support.h"
#include "testkit/capture.h"

namespace {

using std::u16string;

TEST(SplitPath, DirectoryNameAndExtension) {
  struct Case {
    const char16_t* path;
    btkPathStyle style;
    const char16_t* dir;
    const char16_t* name;
    const char16_t* ext;
  };
  const Case cases[] = {
      {u"/work/a.prt.3", btkPathStyle::native, u"/work/", u"a", u".prt.3"},
      {u"a.prt", btkPathStyle::native, u"", u"a", u".prt"},
      {u"/x/.profile", btkPathStyle::native, u"/x/", u".profile", u""},  // a leading dot is name
      {u"/x/..a", btkPathStyle::native, u"/x/", u".", u".a"},
      {u"/x/", btkPathStyle::native, u"/x/", u"", u""},
      {u"noext", btkPathStyle::native, u"", u"noext", u""},
      {u"C:\\d\\e\\f.txt", btkPathStyle::windows, u"C:\\d\\e\\", u"f", u".txt"},
      {u"C:\\d/e.txt", btkPathStyle::windows, u"C:\\", u"d/e", u".txt"},
      {u"", btkPathStyle::native, u"", u"", u""},
  };
  for (const Case& c : cases) {
    WCHAR dir[260] = u"junk", name[260] = u"junk", ext[260] = u"junk";
    ASSERT_EQ(split_path_name_ext(c.path, dir, name, ext, c.style), 0);
    EXPECT_EQ(u16string(dir), c.dir);
    EXPECT_EQ(u16string(name), c.name);
    EXPECT_EQ(u16string(ext), c.ext);
  }
  WCHAR name[260];
  EXPECT_EQ(split_path_name_ext(u"/a/b.c", nullptr, name, nullptr), 0);
  EXPECT_EQ(u16string(name), u"b");
  EXPECT_EQ(split_path_name_ext(nullptr, nullptr, name, nullptr), ZEL_FNAME_NULL_ARG);
  // A path that cannot fit the caller's buffers is refused, not copied.
  u16string too_long(260, u'a');
  EXPECT_EQ(split_path_name_ext(too_long.c_str(), nullptr, name, nullptr), ZEL_FNAME_NULL_ARG);
}

TEST(InstanceNotation, SplitsATrailingAngleBracketPart) {
  struct Case {
    const char* text;
    const char* generic;
    const char* instance;
  };
  const Case cases[] = {
      {"bolt<bolts>", "bolts", "bolt"},
      {"bolts", "bolts", ""},
      {"a<b>c", "a<b>c", ""},
      {"<g>", "g", ""},
      {"x<>", "", "x"},
      {"x>", "x>", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char generic[64] = "junk", instance[64] = "junk";
    ASSERT_EQ(split_instance_notation(c.text, generic, instance), 0) << c.text;
    EXPECT_STREQ(generic, c.generic) << c.text;
    EXPECT_STREQ(instance, c.instance) << c.text;
  }
  // Outputs may overlap the text.
  char text[32] = "inst<gen>";
  char instance[32];
  ASSERT_EQ(split_instance_notation(text, text, instance), 0);
  EXPECT_STREQ(text, "gen");
  EXPECT_STREQ(instance, "inst");

  char g[8], i[8];
  EXPECT_EQ(split_instance_notation(nullptr, g, i), ZEL_FNAME_NULL_ARG);
  EXPECT_EQ(split_instance_notation("a", nullptr, i), ZEL_FNAME_NULL_ARG);
  EXPECT_EQ(split_instance_notation("a", g, nullptr), ZEL_FNAME_NULL_ARG);
}

TEST(SpecialChars, EachOfTheFifteenAndNoneElse) {
  const u16string special = u".@;/\\$~!:[]<>()";
  for (char16_t c = 1; c < 0x180; ++c) {
    char16_t name[4] = {u'a', c, u'b', 0};
    int expected = special.find(c) != u16string::npos ? 1 : 0;
    EXPECT_EQ(name_has_special_chars(name), expected) << static_cast<int>(c);
  }
  EXPECT_EQ(name_has_special_chars(u"abc"), 0);
  EXPECT_EQ(name_has_special_chars(u"a.prt"), 1);
  EXPECT_EQ(name_has_special_chars(u""), 0);
  EXPECT_EQ(name_has_special_chars(nullptr), 0);
  // Wide characters above the table's range are never special, even when
  // their low byte is.
  EXPECT_EQ(name_has_special_chars(u"\u012E\u0140"), 0);
}

TEST(VersionSuffix, PositionOfAClosingDotAndDigits) {
  struct Case {
    const char16_t* name;
    int pos;
  };
  const Case cases[] = {
      {u"a.prt.3", 5}, {u"a.prt.123", 5}, {u"a.prt", 5},  {u"a.prt.", 6},
      {u"a.prt.3x", 8}, {u"a.3", 1},      {u".3", 0},     {u"123", 3},
      {u"", 0},         {u"a.prt.-1", 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version_suffix_pos(c.name), c.pos) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}

TEST(DirDelim, AddAppendsOnlyWhereNeeded) {
  char path[16];
  std::strcpy(path, "");
  EXPECT_EQ(add_dir_delim(path, -1, '\\', 0), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(add_dir_delim(path, -1, '\\', 1), 1);
  EXPECT_STREQ(path, "\\");
  std::strcpy(path, "C:\\tmp");
  EXPECT_EQ(add_dir_delim(path, 16, '\\', 0), 1);
  EXPECT_STREQ(path, "C:\\tmp\\");
  EXPECT_EQ(add_dir_delim(path, 16, '\\', 0), 0);
  std::strcpy(path, "/tmp/");
  EXPECT_EQ(add_dir_delim(path, 16, '\\', 0), 0);
  EXPECT_STREQ(path, "/tmp/");
  EXPECT_EQ(add_dir_delim(nullptr, 16, '/', 1), 0);

  // A path of size - 1 characters or more is left alone.
  std::strcpy(path, "abcd");
  EXPECT_EQ(add_dir_delim(path, 5, '/', 0), 0);
  EXPECT_STREQ(path, "abcd");
  EXPECT_EQ(add_dir_delim(path, 6, '/', 0), 1);
  EXPECT_STREQ(path, "abcd/");

  WCHAR wpath[8] = u"abc";
  EXPECT_EQ(add_dir_delim_w(wpath, 8, u'/', 0), 1);
  EXPECT_EQ(u16string(wpath), u"abc/");
  EXPECT_EQ(add_dir_delim_w(wpath, 8, u'/', 0), 0);
  WCHAR wfull[4] = u"abc";
  EXPECT_EQ(add_dir_delim_w(wfull, 4, u'/', 0), 0);
  EXPECT_EQ(u16string(wfull), u"abc");
}

TEST(DirDelim, AddTooLongSaysSoInARunMode) {
  RunModeScope mode(9998);
  char path[8] = "abcd";
  zvt::CaptureStd capture(1);
  EXPECT_EQ(add_dir_delim(path, 5, '/', 0), 0);
  EXPECT_EQ(capture.text(), "add_dir_delim:max len of 5 exceeded (INFO MESSAGE)\n");
}

TEST(DirDelim, ConvertAndStrip) {
  char path[32] = "a\\b|c/d";
  EXPECT_EQ(convert_path_delims(path, 3), 7);
  EXPECT_STREQ(path, "a/b/c/d");
  std::strcpy(path, "a\\b|c/d");
  EXPECT_EQ(convert_path_delims(path, 4), 7);
  EXPECT_STREQ(path, "a\\b\\c\\d");
  std::strcpy(path, "a\\b|c/d");
  EXPECT_EQ(convert_path_delims(path, 1), 7);
  EXPECT_STREQ(path, "a\\b|c/d");

  struct Case {
    const char* in;
    int keep_root;
    int removed;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\", 1, 0, "C:\\"},       {"\\\\", 1, 0, "\\\\"},      {"C:\\tmp\\", 1, 1, "C:\\tmp"},
      {"/", 1, 0, "/"},             {"/", 0, 1, ""},             {"C:\\", 0, 1, "C:"},
      {"/tmp//", 1, 0, "/tmp//"},   {"/tmp//", 0, 1, "/tmp/"},  {"/tmp", 1, 0, "/tmp"},
      {"", 1, 0, ""},               {"a/", 1, 1, "a"},
  };
  for (const Case& c : cases) {
    std::strcpy(path, c.in);
    EXPECT_EQ(strip_dir_delim(path, c.keep_root), c.removed) << c.in;
    EXPECT_STREQ(path, c.out) << c.in;
  }
  EXPECT_EQ(strip_dir_delim(nullptr, 1), 0);
}

TEST(BuildPattern, PartsInOrder) {
  struct Case {
    const char16_t* dir;
    const char16_t* name;
    const char16_t* generic;
    const char16_t* ext;
    const char16_t* version;
    btkPathStyle style;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"/w", u"bolt", u"bolts", u"prt", u"3", btkPathStyle::native, u"/w/bolt<bolts>.prt.3"},
      {u"/w/", u"bolt", u"bolt", u"prt", nullptr, btkPathStyle::native, u"/w/bolt.prt"},
      {u"C:\\w", nullptr, u"bolts", u"asm", u"", btkPathStyle::windows, u"C:\\w\\bolts.asm"},
      {nullptr, u"a", nullptr, u"", u"2", btkPathStyle::native, u"a.2"},
      {u"", u"", u"", nullptr, nullptr, btkPathStyle::native, u""},
      {u"C:\\w/", u"n", nullptr, nullptr, nullptr, btkPathStyle::windows, u"C:\\w/n"},
  };
  for (const Case& c : cases) {
    WCHAR out[260] = u"junk";
    EXPECT_EQ(zel_build_pattern(c.dir, c.name, c.generic, c.ext, c.version, out, c.style), 0);
    EXPECT_EQ(u16string(out), c.out);
  }
  WCHAR out[260];
  EXPECT_EQ(zel_build_instance_name(u"bolt", u"bolts", out), 0);
  EXPECT_EQ(u16string(out), u"bolt<bolts>");
  EXPECT_EQ(zel_build_instance_name(u"bolts", u"bolts", out), 0);
  EXPECT_EQ(u16string(out), u"bolts");
  EXPECT_EQ(zel_build_pattern(u"/", u"a", nullptr, nullptr, nullptr, nullptr), ZEL_FNAME_NULL_ARG);
}

TEST(BuildPattern, LengthLimits) {
  WCHAR out[260];
  // 259 characters fit; 260 do not, and out is emptied.
  u16string name(255, u'n');
  EXPECT_EQ(zel_build_pattern(nullptr, name.c_str(), nullptr, u"prt", nullptr, out), 0);
  EXPECT_EQ(u16string(out).size(), 259u);
  name.push_back(u'n');
  EXPECT_EQ(zel_build_pattern(nullptr, name.c_str(), nullptr, u"prt", nullptr, out), 1);
  EXPECT_EQ(u16string(out), u"");

  // A directory of 259 characters gets no delimiter; the result is then
  // too long anyway.
  u16string dir(259, u'd');
  {
    RunModeScope mode(9998);
    zvt::CaptureStd capture(1);
    EXPECT_EQ(zel_build_pattern(dir.c_str(), nullptr, nullptr, nullptr, nullptr, out), 0);
    EXPECT_EQ(u16string(out), dir);
    EXPECT_EQ(capture.text(), "add_dir_delim:max len of 260 exceeded (INFO MESSAGE)\n");
  }
  dir.pop_back();
  EXPECT_EQ(zel_build_pattern(dir.c_str(), nullptr, nullptr, nullptr, nullptr, out), 0);
  EXPECT_EQ(u16string(out), dir + u"/");
}

TEST(Versions, UnversionedCountsAsOne) { EXPECT_EQ(zel_unversioned_as_1(), 1); }

TEST(PlatformSignature, FourFieldsOfAtMostFifteen) {
  const zel_sysinfo_record* info = zel_system_info();
  auto cut = [](const char* text) { return std::string(text).substr(0, 15); };
  std::string expected = cut(info->processor) + "_" + cut(info->windows_name) + "_" +
                         cut(info->version) + "_" + cut(info->build);
  WCHAR out[64];
  int n = zel_platform_signature(out);
  std::u16string got(out);
  EXPECT_EQ(n, static_cast<int>(got.size()) + 1);
  EXPECT_EQ(std::string(got.begin(), got.end()), expected);
  EXPECT_LE(got.size(), 63u);
  EXPECT_EQ(zel_platform_signature(nullptr), ZEL_FNAME_NULL_ARG);
}

}  // namespace
