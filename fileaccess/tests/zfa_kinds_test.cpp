// The foreign part format behind part-like names, "#UGC" headers and the
// CR LF to LF copy of model files.
#include "fileaccess/zfakinds.h"

#include <string>
#include <vector>

#include "coreservices/names.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "fileaccess/zelnames.h"
#include "testkit/capture.h"

#include "fa_test_support.h"
#include "fileaccess/zelsearch_engine.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfavers.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

namespace {

const std::string kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13);
const std::string kUgii1("\x0D\x01UGII  more", 12);
const std::string kUgii2("\x01\x0DUGII  more", 12);

TEST(FileKinds, QuickKindByTypeAndExtension) {
  zvt::TempDir dir;
  struct Case {
    const char* name;
    int type;  // 0: as the name gives it
    bool checked;
    int expected;
  };
  const Case cases[] = {
      {"bolt.prt", 0, false, -1}, {"bolt.prt", 0, true, 0},           {"bolt.prt", 872, true, 1},
      {"a.asm", 0, false, 0},     {"x.PrT", ZFA_TYPE_UNKNOWN, false, -1}, {"x.txt", ZFA_TYPE_UNKNOWN, false, 0},
  };
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    ASSERT_NE(z.z, nullptr) << c.name;
    if (c.type != 0) z->obj_type = c.type;
    zfa_set_kind_checked(z, c.checked ? 1 : 0);
    EXPECT_EQ(zfa_ug_quick_kind(z), c.expected) << c.name << " " << c.type << " " << c.checked;
  }
  EXPECT_EQ(zfa_ug_quick_kind(nullptr), 0);
}

TEST(FileKinds, ForeignPartsByTheirFirstBytes) {
  zvt::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;  // "-": no file
    int expected;
  };
  const Case cases[] = {
      {"bolt.prt", kCompound, 1},          {"nut.prt", kUgii1, 1},     {"pin.prt", kUgii2, 1},
      {"native.prt", "#UGC:2 PART 1200\n", 0}, {"short.prt", std::string("\xD0\xCF\x11\xE0", 4), 0},
      {"a.asm", kCompound, 0},             {"gone.prt", "-", 0},       {"empty.prt", "", 0},
  };
  for (const Case& c : cases)
    if (c.bytes != "-") write_bytes(dir.file(c.name), c.bytes);
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    const int type = z->obj_type;
    EXPECT_EQ(is_ug_file(z), c.expected) << c.name;
    EXPECT_EQ(z->obj_type, c.expected ? ZFA_TYPE_FOREIGN_PART : type) << c.name;
    char ext[ZFA_NAME_SIZE];
    zfa_get_file_name(z, ZFA_NM_EXT, ext);
    EXPECT_STRNE(ext, "") << c.name;  // the extension stays
    EXPECT_EQ(zfa_ug_quick_kind(z), c.expected) << c.name;  // decided now
  }
  // Answers found by looking are kept per full path: new bytes change nothing.
  write_bytes(dir.file("bolt.prt"), "#UGC:2 PART 1200\n");
  write_bytes(dir.file("native.prt"), kCompound);
  // A file that could not be opened was not kept: now it is looked at.
  write_bytes(dir.file("gone.prt"), kCompound);
  const std::pair<const char*, int> again[] = {{"bolt.prt", 1}, {"native.prt", 0}, {"gone.prt", 1}};
  for (const auto& [name, expected] : again) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(name).c_str()));
    EXPECT_EQ(is_ug_file(z), expected) << name;
  }
  // A wide path names the same file.
  const std::u16string wide = w(dir.file("pin.prt"));
  EXPECT_EQ(is_ug_file_path(wide.c_str()), 1);
  EXPECT_EQ(is_ug_file_path(nullptr), 0);
}

// A location whose files carry an author property (from the test's table,
// by name); everything else is the standard file system's.
struct AuthorRow {
  const char* name;
  const char* author;
};
constexpr AuthorRow kAuthors[] = {
    {"by_ug", "UG"}, {"by_zelvo", "ZELVO"}, {"never_written", "UG"}};
int author_property(Zfa* z, int index, void* out) {
  char name[ZFA_NAME_SIZE];
  if (index != 1 || zfa_get_file_name(z, ZFA_NM_NAME, name) != ZFA_OK) return ZFA_ERR_FAIL;
  for (const AuthorRow& row : kAuthors)
    if (std::strcmp(row.name, name) == 0) {
      std::strcpy(static_cast<char*>(out), row.author);
      return ZFA_OK;
    }
  return ZFA_ERR_FAIL;
}
int claims_no_name(Zfa*, void*, void*, void*) { return ZFA_ERR_BAD_NAME; }
int keeps_revisions_too(Zfa*) { return ZFA_LOC_NUMERIC_VERSIONS | ZFA_LOC_REVISIONS; }

constexpr int kAuthorType = ZfaFavorites;

Zfa* on_author_location(const std::string& path) {
  static const bool registered = [] {
    Zfa* first = nullptr;
    zfa_alloc_zel_file(&first);  // the built-in types first
    zfa_free_zel_file(&first);
    if (zfa_loc_register_setup(kAuthorType) != 1) return false;
    zfa_loc_type_inherit_methods(ZfaStdFilesystem, -1);
    zfa_loc_method_register_fn(kAuthorType, ZfaClaimLocation, claims_no_name);
    zfa_loc_method_register_fn(kAuthorType, ZfaGetProperty, author_property);
    zfa_loc_method_register_fn(kAuthorType, ZfaLocGetVersioning, keeps_revisions_too);
    zfa_loc_register_setup(0);
    return true;
  }();
  EXPECT_TRUE(registered);
  Zfa* z = zfa_new_from_name_exact(path.c_str());
  if (z != nullptr) z->location_type = kAuthorType;
  return z;
}

// The author decides before the bytes are read (the first bytes alone are
// judged in ForeignPartsByTheirFirstBytes).
TEST(FileKinds, ForeignPartsByTheirAuthor) {
  zvt::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;  // "-": no file
    int expected;
  };
  const Case cases[] = {
      {"by_ug", "#UGC:2 PART 1200\n", 1},
      {"by_zelvo", kCompound, 0},
      {"never_written", "-", 1},  // nothing to read: the author alone answered
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".prt");
    if (c.bytes != "-") write_bytes(path, c.bytes);
    ZfaHolder z(on_author_location(path));
    ASSERT_NE(z.z, nullptr) << c.name;
    EXPECT_EQ(is_ug_file(z), c.expected) << c.name;
    EXPECT_EQ(z->obj_type, c.expected ? ZFA_TYPE_FOREIGN_PART : 2) << c.name;
  }
}

// An instance found in its generic's file on a location that keeps
// revisions is named through the file object itself; elsewhere the path is
// rebuilt as text. Both give the instance's name.
TEST(FileKinds, InstancesRecordedFromTheirGenericsObject) {
  zvt::TempDir dir;
  write_bytes(dir.file("bolt.prt"), "x");
  for (bool revisions : {true, false}) {
    search_info info{};
    info.record_generic = 1;
    info.keep_object = 1;
    search_target t{};
    ASSERT_EQ(zel_search_set_target(&info, &t, u"m8<bolt>.prt", 2, 0, 0), 1);
    ZfaHolder z(revisions ? on_author_location(dir.file("bolt.prt")) : zfa_new_from_name_exact(dir.file("bolt.prt").c_str()));
    const std::u16string path = w(dir.file("bolt.prt"));
    EXPECT_EQ(zel_search_record_match(path.c_str(), z, &t), 1) << revisions;
    ASSERT_EQ(t.found.size(), 1u) << revisions;
    EXPECT_EQ(n(t.found[0].c_str()), dir.file("m8<bolt>.prt")) << revisions;
    EXPECT_EQ((z->flags & ZFA_F_INSTANCE) != 0, revisions) << revisions;  // the object itself became the instance
  }
}

// python3 is the judge: every CR LF pair becomes LF, a lone CR stays. One
// run writes path + ".judged" for every path.
void judge_lf(const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys\n"
                                   "for p in sys.argv[1:]:\n"
                                   "  open(p+'.judged','wb').write(open(p,'rb').read().replace(b'\\r\\n',b'\\n'))\n"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  zvt::run_child(argv);
}

TEST(FileKinds, CrLfHeadersAndTheirCopy) {
  zvt::TempDir dir;
  // A CR LF pair split across the copy's first two 32,768-byte blocks.
  std::string split = "#UGC:2 PART 1200 1 2 3 4 5 abcd\r\n";
  while (split.size() < 32767) split += "x";
  split += "\r\ntail\rlone\r\n\r";
  struct Case {
    const char* name;
    std::string bytes;
    int crlf;
    const char* field;
  };
  const Case cases[] = {
      {"split.prt", split, 1, "abcd"},
      {"later.prt", "#UGC:2 PART 1200 1 2 3 4 5 ef\nmid\n#Zelvo 5\r\nend\r\n", 1, "ef"},
      {"lf.prt", "#UGC:2 PART 1200 1 2 3 4 5 gh\nmid\n#Zelvo 5\nend\r\n", 0, "gh"},
      {"nozelvo.prt", "#UGC:2 PART 1200 1 2 3 4 5 ij\nmid\r\n", 0, "ij"},
      {"other.prt", "#Zel/ PART\r\n", 0, ""},
  };
  std::vector<std::string> judged;
  for (const Case& c : cases) {
    write_bytes(dir.file(c.name), c.bytes);
    ZfaHolder source(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    const std::string target_path = dir.file(std::string("lf_") + c.name);
    ZfaHolder target(zfa_new_from_name_exact(target_path.c_str()));
    int status = -1;
    char field[5] = "zzzz";
    EXPECT_EQ(zel_copy_ugc_to_lf(source, target, &status, field), c.crlf) << c.name;
    EXPECT_STREQ(field, c.field) << c.name;
    if (c.crlf) {
      EXPECT_EQ(status, ZFA_OK) << c.name;
      judged.push_back(dir.file(c.name));
    } else {
      EXPECT_FALSE(file_exists(target_path)) << c.name;
      // The source stays open and at its start.
      char first[6] = {};
      int got = 0;
      EXPECT_EQ(zfa_read_file(source, 5, &got, first), ZFA_OK) << c.name;
      EXPECT_EQ(std::string(first, 5), c.bytes.substr(0, 5)) << c.name;
      zfa_close(source);
    }
  }
  judge_lf(judged);
  ASSERT_EQ(judged.size(), 2u);
  for (const std::string& path : judged) {
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(read_bytes(dir.file("lf_" + name)), read_bytes(path + ".judged")) << name;
  }
  ZfaHolder missing(zfa_new_from_name_exact(dir.file("none.prt").c_str()));
  ZfaHolder target(zfa_new_from_name_exact(dir.file("lf_none.prt").c_str()));
  int status = 0;
  EXPECT_EQ(zel_copy_ugc_to_lf(missing, target, &status, nullptr), 0);
  EXPECT_NE(status, ZFA_OK);
}

TEST(FileKinds, HeaderOfAModelFile) {
  zvt::TempDir dir;
  struct Case {
    const char* bytes;
    int answer;  // -2: the header's length
    int version, release;
    const char* name;
    const char* header;
  };
  const Case cases[] = {
      {"#UGC:2 PART 1200\n#- VERS 3 4\n# skipped\n#-END_OF_UGC_HEADER\nbody\n", -2, 2, 1200, "",
       "#UGC:2 PART 1200\n#- VERS 3 4\n#-END_OF_UGC_HEADER\n"},
      {"#UGC:2 PART 1200\nnot a header line\n", 0, 0, 0, "", ""},
      {"#UGC:1 PART -1 bolt\nbody\n", -1, 1, -1, "bolt", "#UGC:1 PART -1 bolt\n"},
      {"#UGC:1 PART -2\nnut rest\n", -1, 1, -2, "nut", "#UGC:1 PART -2\n"},
      {"#UGC:1 PART\n", 0, 0, 0, "", ""},
      {"#XYZ:1 PART 5\n", 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("h.prt");
    write_bytes(path, c.bytes);
    ZfaHolder z(zfa_new_from_name_exact(path.c_str()));
    ASSERT_EQ(zfa_fopen(z, 0, "rb"), ZFA_OK);
    char header[1024] = "", tag[16] = "", name[ZFA_NAME_SIZE] = "";
    int version = 0, release = 0, cr = -1;
    const int answer = header_file(z, nullptr, 0, header, tag, &version, &release, name, &cr, nullptr);
    zfa_close(z);
    EXPECT_EQ(answer, c.answer == -2 ? static_cast<int>(std::strlen(c.header)) : c.answer) << c.bytes;
    if (answer == 0) continue;
    EXPECT_EQ(version, c.version) << c.bytes;
    EXPECT_EQ(release, c.release) << c.bytes;
    EXPECT_STREQ(name, c.name) << c.bytes;
    EXPECT_STREQ(header, c.header) << c.bytes;
    EXPECT_EQ(cr, 0) << c.bytes;
  }
  // Bytes the caller read already come first; a CR LF first line says so.
  write_bytes(dir.file("h.prt"), "C:2 PART 1200\r\n#-END_OF_UGC_HEADER\r\n");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("h.prt").c_str()));
  ASSERT_EQ(zfa_fopen(z, 0, "rb"), ZFA_OK);
  char header[1024] = "", tag[16] = "";
  int cr = 0;
  EXPECT_GT(header_file(z, "#UG", 3, header, tag, nullptr, nullptr, nullptr, &cr, nullptr), 0);
  zfa_close(z);
  EXPECT_STREQ(tag, "#UGC:2");
  EXPECT_EQ(cr, 1);
  EXPECT_STREQ(header, "#UGC:2 PART 1200\r\n#-END_OF_UGC_HEADER\r\n");
  // A header that would not fit its 1,024 bytes is refused.
  std::string big = "#UGC:2 PART 1200\n";
  for (int i = 0; i < 10; ++i) big += "#- HOST " + std::string(200, 'h') + "\n";
  write_bytes(dir.file("h.prt"), big);
  ZfaHolder b(zfa_new_from_name_exact(dir.file("h.prt").c_str()));
  ASSERT_EQ(zfa_fopen(b, 0, "rb"), ZFA_OK);
  EXPECT_EQ(header_file(b, nullptr, 0, header, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  zfa_close(b);
}

TEST(FileKinds, BareNamesInAWorkspaceAreLookedUp) {
  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("ws"));
  write_bytes(dir.file("ws/wsfound.prt"), kCompound);
  zel_search_component_set_path(u"PDM_WORKSPACE", w(dir.file("ws")).c_str());
  struct Case {
    const char* name;
    int expected;
  };
  for (const Case& c : {Case{"wsfound.prt", 1}, Case{"wsabsent.prt", 0}}) {
    ZfaHolder z(zfa_new_from_name_exact(c.name));
    EXPECT_EQ(is_ug_file(z), c.expected) << c.name;
  }
  zel_search_component_set_path(u"PDM_WORKSPACE", u"");
}

// The host's path getter as a test binds it; off until a case sets the paths.
std::string g_workspace, g_common;
int test_pdm_path(const char* what, WCHAR* path) {
  const std::string& dir = std::strcmp(what, "PDM_WORKSPACE") == 0 ? g_workspace : g_common;
  if (dir.empty()) return 0;
  const std::u16string wide = w(dir);
  std::char_traits<char16_t>::copy(path, wide.c_str(), wide.size() + 1);
  return 1;
}

TEST(SystemNames, SystemPathAndTheOtherServerTest) {
  const WCHAR* before = zel_search_component_get_path(u"SYSTEM_DIRECTORY");
  const std::u16string saved = before != nullptr ? before : u"";
  ASSERT_EQ(zel_search_component_set_path(u"SYSTEM_DIRECTORY", u"/inst_zfa_test"), 1);
  struct PathCase {
    const char* subpath;
    const char* full;
  };
  for (const PathCase& c : {PathCase{"/text/resource", "/inst_zfa_test/text/resource/"},
                            PathCase{"/text/", "/inst_zfa_test/text/"}, PathCase{nullptr, "/inst_zfa_test/"},
                            PathCase{"", "/inst_zfa_test/"}}) {
    ZfaHolder z(nullptr);
    zfa_alloc_zel_file(&z.z);
    ASSERT_EQ(zel_system_path(c.subpath, z), ZFA_OK) << (c.subpath ? c.subpath : "(null)");
    char full[ZFA_NAME_SIZE];
    ASSERT_EQ(zfa_get_full_name(z, full), ZFA_OK);
    EXPECT_STREQ(full, c.full) << (c.subpath ? c.subpath : "(null)");
  }
  ZfaHolder too_long(nullptr);
  zfa_alloc_zel_file(&too_long.z);
  EXPECT_NE(zel_system_path(("/" + std::string(300, 'd')).c_str(), too_long), ZFA_OK);
  zel_search_component_set_path(u"SYSTEM_DIRECTORY", saved.c_str());

  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("ws"));
  std::filesystem::create_directories(dir.file("common"));
  std::filesystem::create_directories(dir.file("elsewhere"));
  for (const char* name : {"ws/a.prt", "common/b.prt", "elsewhere/c.prt", "elsewhere/d.prt"})
    write_bytes(dir.file(name), kCompound);
  struct Case {
    bool workspace, getter;
    const char* name;
    int notify, rejected;
  };
  const Case cases[] = {
      {false, false, "elsewhere/c.prt", 1, 0},  // no workspace: everything is accepted
      {true, false, "ws/a.prt", 1, 1},          // no getter: everything lies outside
      {true, false, "elsewhere/c.prt", 0, 1},
      {true, true, "ws/a.prt", 1, 0},
      {true, true, "common/b.prt", 1, 0},
      {true, true, "elsewhere/c.prt", 1, 1},
  };
  RunModeScope mode(1);
  if (!zel_is_bound(ZEL_PDM_PATH_GETTER)) {
    EXPECT_EQ(zfa_is_pdm_workspace_path(w(dir.file("ws/a.prt")).c_str()), 0) << "no getter: no workspace";
  }
  for (const Case& c : cases) {
    zel_search_component_set_path(u"PDM_WORKSPACE", c.workspace ? w(dir.file("ws/")).c_str() : u"");
    if (c.getter) {
      if (!zel_is_bound(ZEL_PDM_PATH_GETTER))
        zel_bind(ZEL_PDM_PATH_GETTER, reinterpret_cast<zel_function>(test_pdm_path));
      g_workspace = dir.file("ws/");
      g_common = dir.file("common/");
    } else {
      g_workspace.clear();
      g_common.clear();
    }
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    zvt::CaptureStd capture(1);
    EXPECT_EQ(zfa_from_other_than_active_server(z, c.notify), c.rejected) << c.name << c.workspace << c.getter;
    EXPECT_EQ(capture.text().find("rejecting " + dir.file(c.name)) != std::string::npos, c.rejected == 1) << c.name;
    // A foreign part is an accepted model exactly when it is not rejected.
    EXPECT_EQ(zfa_is_accepted_model(z), 1 - c.rejected) << c.name;
  }
  // A native part is never an accepted model.
  write_bytes(dir.file("ws/native.prt"), "#UGC:2 PART 1200\n");
  ZfaHolder native(zfa_new_from_name_exact(dir.file("ws/native.prt").c_str()));
  EXPECT_EQ(zfa_is_accepted_model(native), 0);
  // Paths in the workspace or the common space, by the getter's answer.
  g_workspace = dir.file("ws/");
  g_common = dir.file("common/");
  const struct {
    std::string path;
    int inside;
  } paths[] = {{dir.file("ws/a.prt"), 1}, {dir.file("common/b.prt"), 1}, {dir.file("elsewhere/c.prt"), 0}, {"", 0}};
  for (const auto& p : paths) EXPECT_EQ(zfa_is_pdm_workspace_path(w(p.path).c_str()), p.inside) << p.path;
  EXPECT_EQ(zfa_is_pdm_workspace_path(nullptr), 0);
  g_workspace.clear();
  g_common.clear();
  EXPECT_EQ(zfa_is_pdm_workspace_path(w(dir.file("ws/a.prt")).c_str()), 0) << "the getter knows no workspace";
  zel_search_component_set_path(u"PDM_WORKSPACE", u"");
  g_workspace.clear();
  g_common.clear();
}

}  // namespace
