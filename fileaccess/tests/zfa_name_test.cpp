// Name parsing, full names and the standard file-system naming methods, in
// the native style and in the windows style kept for the drive rules.
#include <cstdlib>

#include "coreservices/objtypes.h"
#include "fa_test_support.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

// A failed call comes back as the text "<error>", so a comparison in a test fails with readable
// output and not on an uninitialised buffer.
std::string full_name(Zfa* z) {
  char buffer[ZFA_NAME_SIZE];
  return zfa_get_full_name(z, buffer) == ZFA_OK ? std::string(buffer) : std::string("<error>");
}

// The slot picks which naming method of the object's location type builds the text, so one object
// can be checked both in its local form and in its neutral form.
std::string location(Zfa* z, int slot) {
  char buffer[ZFA_NAME_SIZE];
  return zfa_get_location_string_low(z, buffer, nullptr, slot) == ZFA_OK ? std::string(buffer) : "<error>";
}

/// Runs a test body in the windows path style.
class WindowsStyle {
 public:
  // The style is set for the whole process, not for one object. The destructor puts the native
  // style back even when an ASSERT leaves the test early, and holders declared after the scope are
  // destroyed before that happens.
  WindowsStyle() { zfa_set_path_style(btkPathStyle::windows); }
  ~WindowsStyle() { zfa_set_path_style(btkPathStyle::native); }
};

}  // namespace

// Each row is split from the right: first the revision after a pipe, then a numeric version, then
// the extension. A last piece that is no valid version becomes the extension, so "part.prt.03"
// gives the name "part.prt" and the extension "03".
TEST(ZfaName, TailSplitsNameExtensionVersionAndRevision) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
    const char* iter;
    int version;
    int type;  // 0: a table type (checked separately), else the expected
  };
  // The refused versions are "03" (leading zero), "-0" and "99999" (above 32767). A dot at the
  // very start opens no extension, so ".prt" is all name. A space in the name leaves the split as
  // it is but makes the type unknown.
  const Case cases[] = {
      {"/w/part.prt.3", "part", "prt", "", 3, 2},
      {"/w/part.prt.03", "part.prt", "03", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/part.prt|B.1", "part", "prt", "B.1", 0, 2},
      {"/w/a.prt.-2", "a", "prt", "", -2, 2},
      {"/w/a.prt.-0", "a.prt", "-0", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/a.prt.99999", "a.prt", "99999", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/.prt", ".prt", "", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/notes", "notes", "", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/x.unknownext", "x", "unknownext", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/bolt<screw>.prt", "bolt<screw>", "prt", "", 0, 2},
      {"/w/a b.prt", "a b", "prt", "", 0, ZFA_TYPE_UNKNOWN},
      {"/w/notes.txt", "notes", "txt", "", 0, 146},
  };
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(c.path));
    // Names that cannot be parsed are answered with null, so this has to stop the test before the
    // fields are read through the holder.
    ASSERT_NE(z.z, nullptr) << c.path;
    EXPECT_EQ(comp_str(z, ZFA_LOC3), "/w/") << c.path;
    EXPECT_EQ(comp_str(z, ZFA_NAME), c.name) << c.path;
    EXPECT_EQ(comp_str(z, ZFA_EXT), c.ext) << c.path;
    EXPECT_EQ(comp_str(z, ZFA_ITER), c.iter) << c.path;
    EXPECT_EQ(z->version, c.version) << c.path;
    EXPECT_EQ(z->obj_type, c.type) << c.path;
  }
  // The angle brackets stay in the name component, and the object already counts as an instance
  // after parsing, without a separate detection call.
  ZfaHolder instance(zfa_new_from_name_exact("/w/bolt<screw>.prt"));
  EXPECT_TRUE(zfa_is_instance(instance));
}

TEST(ZfaName, LastPipeStartsTheRevision) {
  // With two pipes the last one wins: "c" is the revision and "a" the name, while the middle piece
  // "b" ends up in neither of them.
  ZfaHolder z(zfa_new_from_name_exact("/w/a|b|c"));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(comp_str(z, ZFA_ITER), "c");
  EXPECT_EQ(comp_str(z, ZFA_NAME), "a");
  char revision[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_string_version(z, revision), ZFA_OK);
  EXPECT_STREQ(revision, "c");
  ZfaHolder plain(zfa_new_from_name_exact("/w/a.prt"));
  EXPECT_EQ(zfa_get_string_version(plain, revision), ZFA_ERR_ABSENT);
  // The object has no revision here either, yet the answer is the bad-name status and not the
  // absent one: the missing buffer takes precedence.
  EXPECT_EQ(zfa_get_string_version(plain, nullptr), ZFA_ERR_BAD_NAME);
}

TEST(ZfaName, EnvironmentReferencesExpandOnce) {
  // The variable has to be unset first. A reference to an unset variable is then kept as literal
  // text and does not make the name fail.
  zvt::env_set("ZFA_NOSUCHVAR", nullptr);
  ZfaHolder kept(zfa_new_from_name_exact("$ZFA_NOSUCHVAR/a.prt"));
  ASSERT_NE(kept.z, nullptr);
  EXPECT_EQ(comp_str(kept, ZFA_LOC3), "$ZFA_NOSUCHVAR/");
  zvt::env_set("ZFA_NOSUCHVAR", "/x");
  ZfaHolder set(zfa_new_from_name_exact("$ZFA_NOSUCHVAR/a.prt"));
  EXPECT_EQ(full_name(set), "/x/a.prt");
  // An inserted value is not scanned again.
  zvt::env_set("ZFA_NOSUCHVAR", "/$HOME");
  // The value "/$HOME" is inserted as it stands. If the result were scanned again, the second
  // reference would be replaced as well and the path would depend on the home directory.
  ZfaHolder once(zfa_new_from_name_exact("$ZFA_NOSUCHVAR/a.prt"));
  EXPECT_EQ(comp_str(once, ZFA_LOC3), "/$HOME/");
  // A value that would make the name too long cuts the text before it.
  zvt::env_set("ZFA_NOSUCHVAR", std::string(300, 'v').c_str());
  // The 300-character value cannot fit, so the name ends just before the reference: "/a/" remains
  // and "/b.prt" is lost too. The object is still created, so a caller gets no null to tell it
  // about the cut.
  ZfaHolder cut(zfa_new_from_name_exact("/a/$ZFA_NOSUCHVAR/b.prt"));
  ASSERT_NE(cut.z, nullptr);
  EXPECT_EQ(full_name(cut), "/a/");
  // The environment is shared by all tests in the process, so the variable is removed again at the
  // end.
  zvt::env_set("ZFA_NOSUCHVAR", nullptr);
}

TEST(ZfaName, HomeDirectoryExpands) {
  zvt::env_set("HOME", "/home/zfa");
  // The home directory is remembered between calls. Without this call a value found by an earlier
  // test could be used in place of the HOME set above.
  zfa_home_dir_forget();
  ZfaHolder z(zfa_new_from_name_exact("~/notes.txt"));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(full_name(z), "/home/zfa/notes.txt");
  // The tilde stands for the home directory when a slash follows it directly. In "~x/" it is
  // ordinary text and stays in the path.
  ZfaHolder other(zfa_new_from_name_exact("~x/notes.txt"));
  EXPECT_EQ(comp_str(other, ZFA_LOC3), "~x/");
}

TEST(ZfaName, HomeFromHomeDriveAndPathInWindowsStyle) {
  WindowsStyle style;
  // HOME and HOMESHARE are cleared so that the drive and path pair set below is what supplies the
  // home directory.
  zvt::env_set("HOME", nullptr);
  zvt::env_set("HOMESHARE", nullptr);
  zvt::env_set("HOMEDRIVE", "C:");
  zvt::env_set("HOMEPATH", "\\Users\\x");
  zfa_home_dir_forget();
  ZfaHolder z(zfa_new_from_name_exact("~/a.txt"));
  ASSERT_NE(z.z, nullptr);
  // "C:" and "\Users\x" are joined and parsed like a typed name: the drive is stored without its
  // colon, the path with forward slashes. Backslashes and colon come back when the full name is
  // built.
  EXPECT_EQ(comp_str(z, ZFA_LOC2), "C");
  EXPECT_EQ(comp_str(z, ZFA_LOC3), "/Users/x/");
  EXPECT_EQ(full_name(z), "C:\\Users\\x\\a.txt");
  zvt::env_set("HOMEDRIVE", nullptr);
  zvt::env_set("HOMEPATH", nullptr);
  zfa_home_dir_forget();
  // With no source for a home directory the name is refused outright; the tilde is not kept as
  // text. The result is null, so there is nothing to dispose of.
  Zfa* none = zfa_new_from_name_exact("~/a.txt");
  EXPECT_EQ(none, nullptr);
}

TEST(ZfaName, LengthLimit) {
  // One slash and 258 letters make 259 characters, the longest name that is accepted. One letter
  // more makes 260 and is refused.
  std::string ok = "/" + std::string(258, 'a');
  std::string too_long = "/" + std::string(259, 'a');
  Zfa* z = nullptr;
  ASSERT_EQ(zfa_alloc_zel_file(&z), ZFA_OK);
  EXPECT_EQ(zfa_put_name_low(z, nullptr, ok.c_str(), 0), ZFA_OK);
  EXPECT_EQ(zfa_put_name_low(z, nullptr, too_long.c_str(), 0), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_put_name_low(z, nullptr, nullptr, 0), ZFA_ERR_BAD_NAME);
  // The current-directory object is shared by the whole library and does not let itself be renamed
  // through the ordinary call.
  EXPECT_EQ(zfa_put_name(zfa_cur_dir(), "/x/"), ZFA_ERR_BAD_NAME);
  zfa_free_zel_file(&z);
}

TEST(ZfaName, RelativeNamesResolveAgainstReference) {
  // Made from a directory name, the last element "b" becomes part of the path although no slash
  // follows it. Parsed as a plain name it would be the name component.
  ZfaHolder dir(zfa_new_from_dir_name("/a/b"));
  ASSERT_NE(dir.z, nullptr);
  EXPECT_EQ(dir->obj_type, ZFA_TYPE_DIR);
  EXPECT_EQ(comp_str(dir, ZFA_LOC3), "/a/b/");
  Zfa* z = nullptr;
  zfa_alloc_zel_file(&z);
  EXPECT_EQ(zfa_put_name_rel(z, dir, "c/d.prt"), ZFA_OK);
  EXPECT_EQ(full_name(z), "/a/b/c/d.prt");
  // The same object is filled again and again, each call replacing its earlier name. The reference
  // is not changed: "../x.prt" climbs from "/a/b/" to "/a/", and the next call still starts at
  // "/a/b/".
  EXPECT_EQ(zfa_put_name_rel(z, dir, "../x.prt"), ZFA_OK);
  EXPECT_EQ(full_name(z), "/a/x.prt");
  EXPECT_EQ(zfa_put_name_rel(z, dir, "e.prt"), ZFA_OK);
  EXPECT_EQ(full_name(z), "/a/b/e.prt");
  // A file as reference: its directory counts.
  ZfaHolder file(zfa_new_from_name_exact("/q/r.prt"));
  EXPECT_EQ(zfa_put_name_rel(z, file, "s.prt"), ZFA_OK);
  EXPECT_EQ(full_name(z), "/q/s.prt");
  zfa_free_zel_file(&z);

  ZfaHolder one_down(zfa_new_from_dir_name("/a"));
  // From "/a/" there is one level to climb, and the second ".." would pass the root. Both ways of
  // resolving refuse this and do not stop at the root.
  ZfaHolder up(zfa_new_from_name_exact("../../a.prt"));
  ASSERT_NE(up.z, nullptr);
  EXPECT_EQ(zfa_resolve_against(one_down, up), ZFA_ERR_NOT_USABLE);
  Zfa* refused = nullptr;
  zfa_alloc_zel_file(&refused);
  EXPECT_EQ(zfa_put_name_rel(refused, one_down, "../../a.prt"), ZFA_ERR_NOT_USABLE);
  zfa_free_zel_file(&refused);
}

TEST(ZfaName, MakeAbsoluteUsesTheCurrentDirectory) {
  zvt::TempDir dir;
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The library holds its own current-directory object. It is reset after each change of the
  // process directory, otherwise relative names would be resolved against the old one.
  zfa_cur_dir_reset(nullptr);
  ZfaHolder z(zfa_new_from_name_exact("sub/a.txt"));
  EXPECT_FALSE(zfa_is_absolute(z));
  // The object is changed in place: the same object that was relative before the call is absolute
  // after it.
  EXPECT_EQ(zfa_make_absolute(z), ZFA_OK);
  EXPECT_TRUE(zfa_is_absolute(z));
  EXPECT_EQ(full_name(z), dir.path() + "/sub/a.txt");
  WCHAR wide[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_absolute_wname(u"x.txt", wide), ZFA_OK);
  std::u16string expected;
  // Widening one char at a time gives the right text as long as the temporary path is plain ASCII.
  for (char c : dir.path() + "/x.txt") expected += static_cast<char16_t>(c);
  EXPECT_EQ(std::u16string(wide), expected);
  // The process must leave the temporary directory before its TempDir goes out of scope, and the
  // library's object is reset after that so later tests see the restored directory.
  std::filesystem::current_path(saved);
  zfa_cur_dir_reset(nullptr);
}

TEST(ZfaName, FullNameSelections) {
  ZfaHolder z(zfa_new_from_name_exact("/w/Part.prt.3"));
  ASSERT_NE(z.z, nullptr);
  char buffer[ZFA_NAME_SIZE];
  // The last argument is a set of bits saying which parts to write. 0x18 gives name and extension,
  // 0x7F the complete name, and 3 is refused as a selection. This call keeps the stored case.
  EXPECT_EQ(zfa_get_full_name_low(z, buffer, 0, 0x18), ZFA_OK);
  EXPECT_STREQ(buffer, "Part.prt");
  EXPECT_EQ(zfa_get_full_name_low(z, buffer, 0, 3), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_get_full_name_low(z, buffer, 0, 0x7F), ZFA_OK);
  EXPECT_STREQ(buffer, "/w/Part.prt.3");
  // Versioned part names fold unless their case is exact.
  EXPECT_EQ(zfa_get_full_name(z, buffer), ZFA_OK);
  EXPECT_STREQ(buffer, "/w/part.prt.3");
  // Folding happens in the output and not in the stored name. That is why setting the flag is
  // enough to bring the capital P back.
  z->flags |= ZFA_F_EXACT_CASE;
  EXPECT_EQ(zfa_get_full_name(z, buffer), ZFA_OK);
  EXPECT_STREQ(buffer, "/w/Part.prt.3");
  // Unversioned types keep their case.
  ZfaHolder text(zfa_new_from_name_exact("/w/ReadMe.txt"));
  EXPECT_EQ(full_name(text), "/w/ReadMe.txt");
  // Revision ends the name.
  ZfaHolder revision(zfa_new_from_name_exact("/w/a.prt|B.1"));
  EXPECT_EQ(full_name(revision), "/w/a.prt|B.1");
  // This selection leaves the revision off, so "/w/a.prt|B.1" is written as "/w/a.prt".
  EXPECT_EQ(zfa_get_file_name(revision, 62, buffer), ZFA_OK);
  EXPECT_STREQ(buffer, "/w/a.prt");
}

TEST(ZfaName, DirectoryObjects) {
  zvt::TempDir dir;
  // No trailing slash is given. zfa_new_from_name finds the folder on disk and turns the object
  // into a directory.
  ZfaHolder z(zfa_new_from_name(dir.path().c_str()));  // an existing folder
  ASSERT_NE(z.z, nullptr);
  EXPECT_TRUE(zfa_is_dir_object(z));
  EXPECT_EQ(comp_str(z, ZFA_EXT), "DIR");
  // The marker extension "DIR" is internal to the object: the full name is the path with its
  // closing slash and shows no extension.
  EXPECT_EQ(full_name(z), dir.path() + "/");
  char name[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_name_field(z, name), ZFA_OK);
  // For a directory the name field is the last path element, which the test cuts out of the
  // temporary path after its last slash.
  EXPECT_EQ(std::string(name), dir.path().substr(dir.path().rfind('/') + 1));
  ZfaHolder file(zfa_new_from_name((dir.path() + "/nothere.txt").c_str()));
  EXPECT_FALSE(zfa_is_dir_object(file));
  // The exact variant does not turn an existing folder into a directory object, so the last
  // element remains a file name.
  ZfaHolder exact(zfa_new_from_name_exact(dir.path().c_str()));
  EXPECT_FALSE(zfa_is_dir_object(exact));
}

TEST(ZfaName, ParseFilenameTail) {
  char dir[ZFA_NAME_SIZE], name[ZFA_NAME_SIZE], ext[ZFA_NAME_SIZE], rev[ZFA_NAME_SIZE];
  int version = 0, type = 0, instance = 0;
  // The drive stays at the front of the directory text, since this call splits off the tail and
  // does not take the location apart.
  ASSERT_EQ(zfa_parse_filename_tail("c:/x/y/part.prt.7", dir, name, ext, rev, &version, &type, &instance), ZFA_OK);
  EXPECT_STREQ(dir, "c:/x/y/");
  EXPECT_STREQ(name, "part");
  EXPECT_STREQ(ext, "prt");
  EXPECT_EQ(version, 7);
  // A closing slash makes the text a directory, and its last element is handed out as the name.
  // The instance output may be null.
  ASSERT_EQ(zfa_parse_filename_tail("/x/y/", dir, name, ext, rev, &version, &type, nullptr), ZFA_OK);
  EXPECT_STREQ(name, "y");
  EXPECT_EQ(type, ZFA_TYPE_DIR);
  // The slash belongs to the revision "B/1" and is no path separator. A search for the last slash
  // that ignored the pipe would give "a.prt|B/" as the directory.
  ASSERT_EQ(zfa_parse_filename_tail("a.prt|B/1", dir, name, ext, rev, &version, &type, nullptr), ZFA_OK);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(rev, "B/1");
  EXPECT_EQ(zfa_parse_filename_tail(nullptr, dir, name, ext, rev, &version, &type, nullptr), ZFA_ERR_BAD_NAME);
}

// Zero is the answer for text that is no version, so "0" itself cannot be told from a bad number.
// Valid numbers have no leading zero or trailing letter and go up to 32767.
TEST(ZfaName, VersionNumbers) {
  EXPECT_EQ(zfa_parse_version_number("0"), 0);
  EXPECT_EQ(zfa_parse_version_number("-0"), 0);
  EXPECT_EQ(zfa_parse_version_number("012"), 0);
  EXPECT_EQ(zfa_parse_version_number("99999"), 0);
  EXPECT_EQ(zfa_parse_version_number("-12"), -12);
  EXPECT_EQ(zfa_parse_version_number("32767"), 32767);
  EXPECT_EQ(zfa_parse_version_number("32768"), 0);
  EXPECT_EQ(zfa_parse_version_number("12a"), 0);
}

TEST(ZfaName, PathNormalisationAndNativePath) {
  ZfaHolder z(zfa_new_from_name_exact("/a/b.txt"));
  // Single dots and doubled slashes drop out, and a closing slash is added. A double slash at the
  // very start is kept, as the server name in the next case needs it.
  EXPECT_EQ(zfa_put_path(z, "./x//y/./z"), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_LOC3), "x/y/z/");
  EXPECT_EQ(zfa_put_path(z, "//srv/x"), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_LOC3), "//srv/x/");
  EXPECT_EQ(zfa_put_path(z, ""), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_LOC3), "");
  EXPECT_EQ(zfa_put_path(z, nullptr), ZFA_ERR_BAD_NAME);
  // Step by step: "/a/b/.." is "/a", then "c/d" is added and taken away again by two "..", and "e"
  // follows, which leaves "/a/e/".
  EXPECT_EQ(zfa_put_path(z, "/a/b/../c/d/../../e/"), ZFA_OK);
  char native[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_to_native_path(z, native), ZFA_OK);
  EXPECT_STREQ(native, "/a/e/");
  // The function edits the text in place, so it needs an array and not a literal. "x" and "y" each
  // cancel against a "..", but the second ".." has nothing before it to cancel and stays. The
  // result is 1 when the text changed.
  char path[] = "/x/../../y/..";
  EXPECT_EQ(zfa_collapse_dotdot(path), 1);
  EXPECT_STREQ(path, "/../");
  char same[] = "/x/y/";
  EXPECT_EQ(zfa_collapse_dotdot(same), 0);
}

TEST(ZfaName, ExtensionAndNameComponentSetters) {
  ZfaHolder z(zfa_new_from_name_exact("/w/a.txt"));
  EXPECT_EQ(zfa_put_ext(z, "prt"), ZFA_OK);
  EXPECT_EQ(z->obj_type, 2);
  // The setter accepts the space and reports success; what changes is the type, which becomes
  // unknown although the extension is still "prt".
  EXPECT_EQ(zfa_put_name_component(z, "bad name"), ZFA_OK);
  EXPECT_EQ(z->obj_type, ZFA_TYPE_UNKNOWN);
  EXPECT_EQ(zfa_put_ext(z, nullptr), ZFA_OK);
  EXPECT_EQ(z->obj_type, ZFA_TYPE_UNKNOWN);
  // The name still contains its space at this point, yet the type follows the new extension.
  EXPECT_EQ(zfa_put_ext_wide(z, u"asm"), ZFA_OK);
  EXPECT_EQ(z->obj_type, 1);
  zfa_put_name_component_wide(z, u"Top");
  EXPECT_EQ(z->obj_type, 1);
  EXPECT_EQ(zfa_lower_name(z), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_NAME), "top");
  char ext[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_ext(z, ext), ZFA_OK);
  EXPECT_STREQ(ext, "asm");
  WCHAR wide[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_full_name_wide(z, wide), ZFA_OK);
  EXPECT_EQ(std::u16string(wide), u"/w/top.asm");
}

TEST(ZfaName, PartsRoundTrip) {
  ZfaHolder z(zfa_new_from_name_exact("/w/a.prt"));
  // The output sizes are fixed by the call: a name of at most 31 characters and an extension of at
  // most 3, each with its terminator.
  char host[32], device[32], path[ZFA_NAME_SIZE], name[32], ext[4];
  EXPECT_EQ(zfa_get_parts(z, host, device, path, name, ext), ZFA_OK);
  EXPECT_STREQ(path, "/w/");
  EXPECT_STREQ(name, "a");
  EXPECT_STREQ(ext, "prt");
  // This name has 37 characters and does not fit the 32-byte field. The complete file name then
  // goes into the path output, and the name output is not written, which the text put there
  // beforehand proves.
  ZfaHolder long_name(zfa_new_from_name_exact("/w/averyveryveryverylongnamethatisover32.txt"));
  std::strcpy(name, "untouched");
  EXPECT_EQ(zfa_get_parts(long_name, host, device, path, name, ext), ZFA_OK);
  EXPECT_STREQ(path, "/w/averyveryveryverylongnamethatisover32.txt");
  EXPECT_STREQ(name, "untouched");
  // The way back accepts such a combined path: with name and extension null, "/q/r.asm" is parsed
  // as a whole, and the type is set from it too.
  EXPECT_EQ(zfa_put_parts(z, "", "", "/q/r.asm", nullptr, nullptr), ZFA_OK);
  EXPECT_EQ(full_name(z), "/q/r.asm");
  EXPECT_EQ(z->obj_type, 1);
}

TEST(ZfaName, WindowsStyleClaims) {
  WindowsStyle style;
  ZfaHolder z(zfa_new_from_name_exact("c:/tmp/a.txt"));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(comp_str(z, ZFA_LOC2), "c");
  EXPECT_EQ(comp_str(z, ZFA_LOC3), "/tmp/");
  EXPECT_EQ(location(z, ZfaGetLocationString), "c:\\tmp\\");
  EXPECT_EQ(location(z, ZfaGetNeutralLocation), "///c/tmp/");
  int consumed = 0;
  Zfa* scratch = nullptr;
  zfa_alloc_zel_file(&scratch);
  // The count tells how much of the text the location used up: "c:/tmp/" is 7 characters, and
  // "a.txt" is left for the name. The list of drives below uses all 12 characters of its text.
  EXPECT_EQ(zfa_claim_location("c:/tmp/a.txt", scratch, &consumed, ZfaStdFilesystem), ZFA_OK);
  EXPECT_EQ(consumed, 7);
  EXPECT_EQ(zfa_claim_location("zfafs:drives", scratch, &consumed, ZfaStdFilesystem), ZFA_OK);
  EXPECT_EQ(consumed, 12);
  EXPECT_EQ(comp_str(scratch, ZFA_LOC2), "/");
  EXPECT_EQ(location(scratch, ZfaGetLocationString), "zfafs:drives");
  EXPECT_EQ(location(scratch, ZfaGetNeutralLocation), "zfafs:drives");
  zfa_free_zel_file(&scratch);

  // An administrative share, as the file-system type reads it (the
  // network type, tried first, takes such names as server and share).
  Zfa* share = nullptr;
  zfa_alloc_zel_file(&share);
  // The share "c$" is read as drive c of the host, so the dollar sign is not stored but is written
  // again in the location string.
  EXPECT_EQ(zfa_claim_location("\\\\srv\\c$\\x\\y.prt", share, &consumed, ZfaStdFilesystem), ZFA_OK);
  EXPECT_EQ(comp_str(share, ZFA_LOC1), "srv");
  EXPECT_EQ(comp_str(share, ZFA_LOC2), "c");
  EXPECT_EQ(location(share, ZfaGetLocationString).rfind("\\\\srv\\c$\\", 0), 0u);
  zfa_free_zel_file(&share);
  zfa_alloc_zel_file(&share);
  // Without the dollar sign, "cx" is no administrative share, and the file-system type declines
  // the name.
  EXPECT_EQ(zfa_claim_location("\\\\srv\\cx\\y", share, &consumed, ZfaStdFilesystem), ZFA_ERR_BAD_NAME);
  zfa_free_zel_file(&share);

  // One letter before a colon is a drive; several letters are a host. The location string keeps
  // the slash after the colon and ends with a backslash.
  ZfaHolder host(zfa_new_from_name_exact("srv:/d/a.txt"));
  EXPECT_EQ(comp_str(host, ZFA_LOC1), "srv");
  EXPECT_EQ(location(host, ZfaGetLocationString), "srv:/d\\");
  // These prefixes also have letters before a colon, but they must not be taken for host names, so
  // the host component stays empty.
  for (const char* kept : {"ftp://h/a.txt", "wpp://h/a.txt", "wtws:/h/a.txt", "zfazip://h/a.txt"}) {
    ZfaHolder k(zfa_new_from_name_exact(kept));
    ASSERT_NE(k.z, nullptr) << kept;
    EXPECT_EQ(comp_str(k, ZFA_LOC1), "") << kept;
  }
  std::string long_host = std::string(32, 'h') + "::a.txt";
  // A host of 32 characters is too long, and the whole name is refused, not shortened.
  EXPECT_EQ(zfa_new_from_name_exact(("/////" + std::string(32, 'h') + "/a.txt").c_str()), nullptr);
  (void)long_host;

  // In the neutral form five slashes introduce the host and three the drive, which leaves "/x/" as
  // the path.
  ZfaHolder neutral(zfa_new_from_name_exact("/////srv///d/x/a.txt"));
  ASSERT_NE(neutral.z, nullptr);
  EXPECT_EQ(comp_str(neutral, ZFA_LOC1), "srv");
  EXPECT_EQ(comp_str(neutral, ZFA_LOC2), "d");
  EXPECT_EQ(comp_str(neutral, ZFA_LOC3), "/x/");

  // A drive without a slash after it has no fixed starting directory, so the name counts as
  // relative even though it names a drive.
  ZfaHolder drive_relative(zfa_new_from_name_exact("c:a.txt"));
  EXPECT_TRUE(zfa_is_drive_relative(drive_relative));
  EXPECT_FALSE(zfa_is_absolute(drive_relative));
  EXPECT_TRUE(zfa_is_absolute(z));
  char buffer[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_file_name(z, ZFA_NM_PATH | ZFA_NM_NAME | ZFA_NM_EXT, buffer), ZFA_OK);
  EXPECT_STREQ(buffer, "\\tmp\\a.txt");
}

TEST(ZfaName, StandardStreamNamesAreClaimedExactly) {
  ZfaHolder out(zfa_new_from_name_exact("stdio://out"));
  ASSERT_NE(out.z, nullptr);
  EXPECT_EQ(out->location_type, ZfaStdio);
  EXPECT_EQ(comp_str(out, ZFA_LOC2), "stdio://");
  EXPECT_EQ(comp_str(out, ZFA_NAME), "out");
  EXPECT_EQ(full_name(out), "stdio://out");
  ZfaHolder caps(zfa_new_from_name_exact("STDIO://out"));
  ASSERT_NE(caps.z, nullptr);
  EXPECT_EQ(caps->location_type, ZfaStdFilesystem);
  ZfaHolder log(zfa_new_from_name_exact("stdio://log"));
  ASSERT_NE(log.z, nullptr);
  EXPECT_EQ(log->location_type, ZfaStdFilesystem);
}
