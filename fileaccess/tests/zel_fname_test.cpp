// File-name parsing, building, versions on disk, existence tests that
// tolerate letter case, streams of wide names and temporary names.

#include <cstdlib>
#include <vector>

#include "coreservices/objtypes.h"
#include "fa_test_support.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfaname.h"
#include "intl/utf8.h"
#include "rtlcore/xar.h"
#include "testkit/env.h"
#include "testkit/permissions.h"
#include "testkit/tempdir.h"

namespace {

// Holds one parse as narrow strings, so the cases can compare each part with plain literals after
// the wide buffers are gone.
struct Parsed {
  int status;
  std::string dir, instance, generic, ext, version;
};

// Converts all five buffers whatever the status, so the parser has to leave each one terminated
// even when it refuses a name.
Parsed parse(const std::string& name) {
  // The sizes include the terminator: an instance has room for 31 characters and a generic name
  // for 80. The refusal cases below are built around these limits.
  WCHAR dir[260], instance[32], generic[81], ext[260], version[32];
  Parsed p;
  p.status = generic_parse_filename(w(name).c_str(), dir, instance, generic, ext, version);
  p.dir = n(dir);
  p.instance = n(instance);
  p.generic = n(generic);
  p.ext = n(ext);
  p.version = n(version);
  return p;
}

}  // namespace

// The directory keeps its closing slash, while extension and version come back without their dots.
// Brackets split a name only when the closing one ends it: bolt<bolts> gives instance bolt and
// generic bolts, but a<b>c stays whole as the generic.
TEST(ZelFname, GenericParseSplitsFamilyInstanceAndVersion) {
  struct Case {
    const char* name;
    const char* dir;
    const char* instance;
    const char* generic;
    const char* ext;
    const char* version;
  } cases[] = {
      {"bolt<bolts>.prt.3", "", "bolt", "bolts", "prt", "3"},
      {"bolt.prt.3", "", "", "bolt", "prt", "3"},
      {"a<b>c.prt", "", "", "a<b>c", "prt", ""},
      {"abc", "", "", "abc", "", ""},
      {"/work/parts/nut<nuts>.prt", "/work/parts/", "nut", "nuts", "prt", ""},
      {"notes.txt", "", "", "notes", "txt", ""},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.name);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.dir, c.dir);
    EXPECT_EQ(p.instance, c.instance);
    EXPECT_EQ(p.generic, c.generic);
    EXPECT_EQ(p.ext, c.ext);
    EXPECT_EQ(p.version, c.version);
  }
}

TEST(ZelFname, ParseRefusesPartsThatDoNotFit) {
  // 40 characters of instance do not fit 32 units; nothing is written past.
  EXPECT_EQ(parse(std::string(40, 'i') + "<g>.prt").status, ZEL_FNAME_BAD);
  // A plain name longer than the generic buffer.
  EXPECT_EQ(parse(std::string(100, 'g')).status, ZEL_FNAME_BAD);
  WCHAR base[81], ext[260], version[32];
  // With its terminator, a base of 81 characters needs 82 units and is refused. The 80 characters
  // of the next call fill the buffer exactly. The null argument shows that a caller may leave out
  // the directory.
  EXPECT_EQ(parse_filename_buffer(w(std::string(81, 'b') + ".prt").c_str(), nullptr, base, ext, version),
            ZEL_FNAME_BAD);
  EXPECT_EQ(parse_filename_buffer(w(std::string(80, 'b') + ".prt.2").c_str(), nullptr, base, ext, version), 0);
  EXPECT_EQ(n(base), std::string(80, 'b'));
  EXPECT_EQ(n(version), "2");
}

TEST(ZelFname, JoinPathAndFullPathNames) {
  WCHAR out[260];
  // A version of 0 adds no suffix, while 3 adds ".3". The join answers 1 when it succeeds and 0
  // when it refuses.
  EXPECT_EQ(zel_join_path(u"/work/d/", -1, u"a", u"prt", 3, out), 1);
  EXPECT_EQ(n(out), "/work/d/a.prt.3");
  // A directory without delimiter is claimed as a location.
  EXPECT_EQ(zel_join_path(u"/work/d", -1, u"a", u"txt", 0, out), 1);
  EXPECT_EQ(n(out), "/work/d/a.txt");
  // The name may be the output buffer itself.
  std::char_traits<WCHAR>::copy(out, u"self", 5);
  // Name and output share memory here, so the join must not write the directory over the name
  // before it has read it. The null extension adds no dot.
  EXPECT_EQ(zel_join_path(u"/x/", -1, out, nullptr, 0, out), 1);
  EXPECT_EQ(n(out), "/x/self");
  // 3 characters of directory, 258 of name and 4 of ".prt" make 265, more than the 259 that fit in
  // front of the terminator.
  EXPECT_EQ(zel_join_path(u"/x/", -1, w(std::string(258, 'a')).c_str(), u"prt", 0, out), 0);
  EXPECT_EQ(zel_join_path(u"/x/", -1, u"a", nullptr, 0, nullptr), 0);

  // With a server the drive letter becomes the share c$. Without one it becomes "d:", and with
  // neither the directory is used as it stands. A missing backslash between directory and name is
  // added.
  EXPECT_EQ(zel_cat_full_path_name(u"srv", u"c", u"\\data\\", u"a.prt", 0, out), 1);
  EXPECT_EQ(n(out), "\\\\srv\\c$\\data\\a.prt");
  EXPECT_EQ(zel_cat_full_path_name(u"srv", u"c", u"\\data\\", u"a.prt", 3, out), 1);
  EXPECT_EQ(n(out), "\\\\srv\\c$\\data\\a.prt.3");
  EXPECT_EQ(zel_cat_full_path_name(nullptr, u"d", u"\\data", u"a.prt", 0, out), 1);
  EXPECT_EQ(n(out), "d:\\data\\a.prt");
  EXPECT_EQ(zel_cat_full_path_name(nullptr, nullptr, u"/tmp/", u"a.prt", 2, out), 1);
  EXPECT_EQ(n(out), "/tmp/a.prt.2");
  EXPECT_EQ(zel_cat_full_path_name_ext(u"srv", u"c", u"\\d\\", u"a", u"prt", 0, out), 1);
  EXPECT_EQ(n(out), "\\\\srv\\c$\\d\\a.prt");

  // Replacing the extension also drops the version, so part.prt.4 becomes part.asm and not
  // part.asm.4. Success is 0 here, unlike the joins above.
  EXPECT_EQ(zel_file_name_with_ext(u"/tmp/part.prt.4", u"asm", out), 0);
  EXPECT_EQ(n(out), "/tmp/part.asm");
  EXPECT_EQ(zel_file_name_with_ext(nullptr, u"asm", out), ZEL_FNAME_NULL_ARG);
}

TEST(ZelFname, VersionsOnDisk) {
  zvt::TempDir dir;
  // The gaps matter: with 1, 2 and 5 on disk, a step back through existing versions differs from
  // subtracting from the highest. b.prt exists only without a version.
  for (const char* f : {"a.prt.1", "a.prt.2", "a.prt.5", "b.prt", "c.prt.3", "c.prt.7"}) write_bytes(dir.file(f), "x");
  std::u16string a = w(dir.file("a.prt"));

  int16_t* list = nullptr;
  // The answer is the count, and the list comes back in ascending order for the caller to free.
  // When nothing matches, the list is null.
  ASSERT_EQ(zel_get_all_versions(a.c_str(), &list), 3);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 5);
  xar_free(&list);
  EXPECT_EQ(zel_get_all_versions(w(dir.file("none.prt")).c_str(), &list), 0);
  EXPECT_EQ(list, nullptr);

  EXPECT_EQ(zel_get_highest_version(a.c_str()), 5);
  EXPECT_EQ(zel_get_highest_version(w(dir.file("b.prt")).c_str()), 1);
  EXPECT_EQ(zel_get_highest_version_low(w(dir.file("b.prt")).c_str(), nullptr, -2, 0), 0);
  EXPECT_EQ(zel_get_highest_version(w(dir.file("none.prt")).c_str()), 0);

  WCHAR out[260];
  // A negative version counts back through the versions that exist: from 5, -1 leads to 2, not 4.
  // With only three versions -4 runs off the list, although 5 - 4 = 1 would name a real file.
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("a.prt.-1")).c_str(), out, 0), 2);
  EXPECT_EQ(n(out), dir.file("a.prt.2"));
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("a.prt.-4")).c_str(), out, 0), -1);
  EXPECT_EQ(zel_name_with_version_simple(a.c_str(), out, 0), 5);
  EXPECT_EQ(n(out), dir.file("a.prt.5"));
  // A positive version must exist on disk: 2 is accepted and 3 is refused.
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("a.prt.2")).c_str(), out, 0), 2);
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("a.prt.3")).c_str(), out, 0), -1);
  // Bit 0x1 ignores the given version and asks the disk.
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("a.prt.3")).c_str(), out, 1), 5);
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("b.prt")).c_str(), out, 0), 1);
  EXPECT_EQ(n(out), dir.file("b.prt.1"));
  // With flag 2 the unversioned b.prt no longer counts as version 1, so there is no answer.
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("b.prt")).c_str(), out, 2), -1);
  // Version 1 stands for the unversioned file.
  EXPECT_EQ(zel_name_with_version_simple(w(dir.file("b.prt.1")).c_str(), out, 0), 1);
  EXPECT_EQ(zel_name_with_version_simple(u"", out, 0), -1);

  // With flag 0 the version is read from the name alone, so a.prt.3 gives 3 though no such file
  // exists; flag 1 takes the highest on disk, 5. The suffix x3 is not a number and stays in the
  // name. A name with nothing before its version, a bare directory and an overlong name give -1.
  const struct {
    std::string name;  // empty: the empty name
    int flags;
    int want;
    std::string buffer;  // what the buffer holds after an answer other than -1
  } versioned[] = {
      {dir.file("a.prt.3"), 0, 3, dir.file("a.prt")},   {dir.file("a.prt.3"), 1, 5, dir.file("a.prt")},
      {dir.file("a.prt"), 1, 5, dir.file("a.prt")},     {dir.file("b.prt"), 1, 1, dir.file("b.prt")},
      {dir.file("none.prt"), 1, 0, dir.file("none.prt")}, {dir.file("a.prt"), 0, 0, dir.file("a.prt")},
      {dir.file("a.prt.x3"), 0, 0, dir.file("a.prt.x3")}, {dir.file(".7"), 1, -1, ""},
      {dir.file(""), 1, -1, ""},                        {"", 1, -1, ""},
      {"/" + std::string(300, 'n') + ".prt", 0, -1, ""},
  };
  for (const auto& row : versioned) {
    // Emptied for each row, so that text left by the previous row cannot satisfy the buffer check.
    out[0] = 0;
    EXPECT_EQ(version_of_file_name(w(row.name).c_str(), out, row.flags), row.want) << row.name;
    if (row.want != -1) {
      EXPECT_EQ(n(out), row.buffer) << row.name;
    }
  }

  WCHAR name[260];
  std::u16string c3 = w(dir.file("c.prt.3"));
  std::char_traits<WCHAR>::copy(name, c3.c_str(), c3.size() + 1);
  // The name is rewritten in place, so it needs a writable buffer with room to grow. The next
  // version follows the highest on disk, 7, and not the 3 in the name; with no file at all it
  // starts at 1.
  EXPECT_EQ(zel_next_version_name(name), 8);
  EXPECT_EQ(n(name), dir.file("c.prt.8"));
  std::u16string d = w(dir.file("d.prt"));
  std::char_traits<WCHAR>::copy(name, d.c_str(), d.size() + 1);
  EXPECT_EQ(zel_next_version_name(name), 1);
  EXPECT_EQ(n(name), dir.file("d.prt.1"));
}

TEST(ZelFname, ExistenceToleratesCaseAndMissingVersion) {
  zvt::TempDir dir;
  write_bytes(dir.file("DATA.txt"), "x");
  write_bytes(dir.file("Mixed.txt"), "x");
  write_bytes(dir.file("plain.prt"), "x");
  WCHAR out[260];
  EXPECT_EQ(zel_find_file_any_case(w(dir.file("data.TXT")).c_str(), out), 1);
  EXPECT_EQ(n(out), dir.file("DATA.txt"));
  // The tolerance is limited: data.TXT finds DATA.txt, but mixed.txt does not find Mixed.txt. A
  // miss leaves an empty string in the buffer.
  EXPECT_EQ(zel_find_file_any_case(w(dir.file("mixed.txt")).c_str(), out), 0);
  EXPECT_EQ(out[0], 0);

  ZfaHolder z(zfa_new_from_name(dir.file("data.TXT").c_str()));
  ASSERT_TRUE(zfa_valid(z));
  char before[ZFA_NAME_SIZE];
  zfa_get_full_name(z, before);
  ZfaHolder missing(zfa_new_from_name(dir.file("Nope.txt").c_str()));
  EXPECT_EQ(zel_file_exists_any_case(missing), 0);
  char after[ZFA_NAME_SIZE];
  zfa_get_full_name(missing, after);
  EXPECT_EQ(std::string(after), dir.file("Nope.txt"));  // restored

  // Version 1 of a file that exists only without version.
  ZfaHolder v1(zfa_new_from_name(dir.file("plain.prt.1").c_str()));
  EXPECT_EQ(zel_file_exists(v1), 1);
  // The fallback changes the object itself: its version becomes 0, so that it names the file
  // really on disk. Version 2 has no such fallback and keeps its number after the miss.
  EXPECT_EQ(zfa_get_version(v1), 0);
  ZfaHolder v2(zfa_new_from_name(dir.file("plain.prt.2").c_str()));
  EXPECT_EQ(zel_file_exists(v2), 0);
  EXPECT_EQ(zfa_get_version(v2), 2);

  EXPECT_EQ(zel_check_file(w(dir.file("DATA.txt")).c_str(), 0), 0);
  EXPECT_EQ(zel_check_file(w(dir.file("dAtA.tXt")).c_str(), 0), 0);
  EXPECT_EQ(zel_check_file(w(dir.file("mixed.txt")).c_str(), 0), -1);
  // Mode 2 asks for write access, which is why the same file fails once its write permission is
  // taken away below.
  EXPECT_EQ(zel_check_file(w(dir.file("data.TXT")).c_str(), 2), 0);
  std::filesystem::permissions(dir.file("DATA.txt"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  // Permission bits do not bind every user, root for one, so the refusal is expected only where
  // they take effect.
  if (zvt::permissions_hold()) {
    EXPECT_EQ(zel_check_file(w(dir.file("DATA.txt")).c_str(), 2), -1);
  }
}

TEST(ZelFname, WideStreamsFoldNamesForWritingAndFindAnyCaseForReading) {
  zvt::TempDir dir;
  FILE* f = zel_fopen_wide(w(dir.path() + "/Report.TXT").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  // Closing flushes the buffered text to disk, which the read further down depends on.
  std::fclose(f);
  EXPECT_TRUE(file_exists(dir.file("report.txt")));
  f = zel_fopen_wide(w(dir.path() + "/Part.PRT.3").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(file_exists(dir.file("part.prt.3")));

  // Reading does not need the spelling that was written: the file on disk is report.txt.
  f = zel_fopen_wide(w(dir.path() + "/REPORT.TXT").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[16] = "";
  ASSERT_NE(std::fgets(text, sizeof text, f), nullptr);
  EXPECT_STREQ(text, "hello");
  std::fclose(f);
  EXPECT_EQ(zel_fopen_wide(w(dir.path() + "/absent.txt").c_str(), "r"), nullptr);
}

TEST(ZelFname, UniqueTempNamesAreNewCleanAndRestoreTmp) {
  zvt::TempDir dir;
  // A known value makes it visible if the call changes TMP and does not put it back.
  zvt::env_set("TMP", "/var/tmp");
  char out[260];
  ASSERT_EQ(zel_unique_temp_name(dir.path().c_str(), "Ab", ".tmp", out), 1);
  std::string name = out;
  EXPECT_EQ(name.rfind(dir.path() + "/Ab", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  // Checks only the generated middle: the offset skips the directory, the slash and the two
  // letters of "Ab", whose capital would fail, and the loop stops before ".tmp".
  for (size_t i = dir.path().size() + 3; i + 4 < name.size(); ++i) {
    char c = name[i];
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') << name;
  }
  // Only a name is produced; creating the file is left to the caller.
  EXPECT_FALSE(file_exists(name));
  EXPECT_EQ(zvt::env_get("TMP"), "/var/tmp");
  EXPECT_EQ(zel_unique_temp_name(dir.path().c_str(), "x", nullptr, nullptr), 0);
  // The environment is shared by the whole process, so the value is not left for later tests.
  zvt::env_set("TMP", nullptr);
}

TEST(ZelFname, ObjectTypeFromPlainName) {
  EXPECT_EQ(obj_type_from_name(u"a.prt"), obj_type_from_ext("prt"));
  // Without this line the comparison above would also pass if both lookups answered -2, the result
  // for no type.
  EXPECT_NE(obj_type_from_name(u"a.prt"), -2);
  // A plain name has exactly one dot, no blank and a known extension; anything else, null
  // included, has no type.
  EXPECT_EQ(obj_type_from_name(u"a.b.prt"), -2);
  EXPECT_EQ(obj_type_from_name(u"abc"), -2);
  EXPECT_EQ(obj_type_from_name(u"a b.prt"), -2);
  EXPECT_EQ(obj_type_from_name(u"a.zzq"), -2);
  EXPECT_EQ(obj_type_from_name(nullptr), -2);
}
