// Directories made from objects (holder, parent, the path below a base),
// location comparison, revisions taken from a location, and family
// instances set, detected, undone and split from text.
#include <filesystem>

#include "fa_test_support.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/wrappers.h"

namespace {

std::string rel_full_name(Zfa* z) {
  char name[ZFA_NAME_SIZE] = "";
  return zfa_get_full_name(z, name) == ZFA_OK ? name : "<no name>";
}

// The switch is a flag so that a table row can choose its style. Each pass of a loop builds its
// own scope, and native is back before the next row starts.
struct RelStyleScope {
  explicit RelStyleScope(bool windows) {
    if (windows) zfa_set_path_style(btkPathStyle::windows);
  }
  ~RelStyleScope() { zfa_set_path_style(btkPathStyle::native); }
};

// A location that keeps revisions and answers versions from the test's
// table; everything else is the standard file system's.
struct VersionAnswer {
  int status;
  int version;
  const char* revision;
};
// The location methods are plain function pointers and cannot carry data, so the answer lies in a
// global that a test fills before it asks.
VersionAnswer g_answer{ZFA_OK, 0, ""};
// Version and revision are written even when the status reports failure. This lets a test show
// that the caller goes by the status and ignores the values.
int answer_version(Zfa*, int, int, void* version, void* revision) {
  *static_cast<int*>(version) = g_answer.version;
  std::strcpy(static_cast<char*>(revision), g_answer.revision);
  return g_answer.status;
}
int keeps_revisions(Zfa*) { return ZFA_LOC_NUMERIC_VERSIONS | ZFA_LOC_REVISIONS; }
// Zero says that this location does not index instances, which decides whether turning an instance
// into its generic may drop version and revision.
int no_instance_index(Zfa*) { return 0; }
// Declining all names keeps this type out of name parsing, so registering it does not change how
// other tests' names are read.
int claims_nothing(Zfa*, void*, void*, void*) { return ZFA_ERR_BAD_NAME; }

constexpr int kRevType = ZfaVaultix;

// Objects of kRevType are made from standard names and moved over, so the
// type needs no naming methods of its own.
Zfa* on_revision_location(const char* name) {
  // The static initialiser runs once per process, however many objects are made, so the type is
  // not registered a second time.
  static bool registered = [] {
    Zfa* first = nullptr;
    zfa_alloc_zel_file(&first);  // the built-in types first
    zfa_free_zel_file(&first);
    if (zfa_loc_register_setup(kRevType) != 1) return false;
    // The standard methods are taken over first and four of them are then replaced, so the test's
    // own versions are the ones in force. Setup is closed by the call with 0.
    zfa_loc_type_inherit_methods(ZfaStdFilesystem, -1);
    zfa_loc_method_register_fn(kRevType, ZfaClaimLocation, claims_nothing);
    zfa_loc_method_register_fn(kRevType, ZfaLocGetVersioning, keeps_revisions);
    zfa_loc_method_register_fn(kRevType, ZfaGetFileVersion, answer_version);
    zfa_loc_method_register_fn(kRevType, ZfaLocUsesInstIndex, no_instance_index);
    zfa_loc_register_setup(0);
    return true;
  }();
  EXPECT_TRUE(registered);
  Zfa* z = zfa_new_from_name_exact(name);
  // The type is changed after parsing, and the rest of the object stays as the standard file
  // system made it. Callers check for null themselves.
  if (z != nullptr) z->location_type = kRevType;
  return z;
}

// For a file, the parent is the directory that holds it; for a directory, it is one level up. So
// "/a/b/c.prt.2" and "/a/b/" share the holder "/a/b/", but their parents are "/a/b/" and "/a/".
TEST(ZfaRelatives, HoldingAndParentDirectories) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    bool windows;
    const char* name;
    const char* holder;  // zfa_dir_of
    int parent_status;
    std::string parent;
  };
  // A relative name keeps a relative holder, "x/", while its parent is made absolute with the
  // current directory. In the network rows the climb goes from share to server to the bare "\\",
  // where it ends just as it does at "/".
  const Case cases[] = {
      {false, "/a/b/c.prt.2", "/a/b/", ZFA_OK, "/a/b/"},
      {false, "/a/b/c.prt|B.1", "/a/b/", ZFA_OK, "/a/b/"},
      {false, "/a/b/", "/a/b/", ZFA_OK, "/a/"},
      {false, "/a/", "/a/", ZFA_OK, "/"},
      {false, "/", "/", ZFA_ERR_NOT_USABLE, ""},
      {false, "x/y.prt", "x/", ZFA_OK, cwd + "/x/"},
      {true, "//srv/share/", "\\\\srv\\share\\", ZFA_OK, "\\\\srv"},
      {true, "//srv", "\\\\srv", ZFA_OK, "\\\\"},
      {true, "//", "\\\\", ZFA_ERR_NOT_USABLE, ""},
  };
  for (const Case& c : cases) {
    RelStyleScope style(c.windows);
    // Names with a closing slash go through the call that makes directory objects; the others are
    // parsed exactly, so nothing on disk can turn them into directories.
    ZfaHolder z(std::string(c.name).back() == '/' ? zfa_new_from_name(c.name) : zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    ZfaHolder holder(zfa_dir_of(z));
    ASSERT_NE(holder.z, nullptr) << c.name;
    EXPECT_EQ(rel_full_name(holder), c.holder) << c.name;
    EXPECT_EQ(zfa_get_obj_type(holder), ZFA_TYPE_DIR) << c.name;
    EXPECT_EQ(zfa_get_version(holder), 0) << c.name;

    ZfaHolder parent(nullptr);
    // The allocator writes straight into the holder's pointer, so the new object is owned from the
    // start, also if a later ASSERT ends the test.
    ASSERT_EQ(zfa_alloc_zel_file(&parent.z), ZFA_OK);
    ASSERT_EQ(zfa_parent_dir(z, parent), c.parent_status) << c.name;
    if (c.parent_status != ZFA_OK) continue;
    EXPECT_EQ(rel_full_name(parent), c.parent) << c.name;
    EXPECT_TRUE(zfa_is_dir_object(parent)) << c.name;
    EXPECT_EQ(zfa_get_version(parent), 0) << c.name;
    // Version and revision belong to the file and must not be carried over to its directory.
    EXPECT_EQ(zfa_component_length(parent, ZFA_ITER), 0) << c.name;
    EXPECT_STRCASEEQ(comp_str(parent, ZFA_EXT).c_str(), "dir") << c.name;
  }
  EXPECT_EQ(zfa_dir_of(nullptr), nullptr);
  EXPECT_EQ(zfa_parent_dir(nullptr, nullptr), ZFA_ERR_INVALID);
}

// The base's path is taken off the front of the other path: "/a/b/c/" below "/a/" is "b/c/".
// Drives have to match as well, and a base that is a file is an invalid argument, not a mere
// mismatch.
TEST(ZfaRelatives, PathBelowABase) {
  struct Case {
    bool windows;
    const char* base;
    const char* dir;
    int status;
    const char* below;
  };
  const Case cases[] = {
      {false, "/a/", "/a/b/c/", ZFA_OK, "b/c/"},
      {false, "/a/b/", "/a/b/", ZFA_OK, ""},
      {false, "/", "/a/", ZFA_OK, "a/"},
      {false, "/a/", "/ab/", ZFA_ERR_FAIL, nullptr},  // whole elements only
      {false, "/a/b/", "/a/", ZFA_ERR_FAIL, nullptr},
      {false, "/A/", "/a/b/", ZFA_ERR_FAIL, nullptr},  // the file system tells case apart
      {true, "C:/A/", "c:/a/b/", ZFA_OK, "b/"},
      {true, "c:/a/", "d:/a/b/", ZFA_ERR_FAIL, nullptr},
      {false, "/a/x.prt", "/a/b/", ZFA_ERR_INVALID, nullptr},
  };
  for (const Case& c : cases) {
    RelStyleScope style(c.windows);
    const std::string label = std::string(c.base) + " " + c.dir;
    ZfaHolder base(zfa_new_from_name(c.base)), dir(zfa_new_from_name(c.dir));
    ASSERT_NE(base.z, nullptr) << label;
    ASSERT_NE(dir.z, nullptr) << label;
    ZfaHolder out(nullptr);
    ASSERT_EQ(zfa_alloc_zel_file(&out.z), ZFA_OK);
    ASSERT_EQ(zfa_relative_dir(base, dir, out), c.status) << label;
    if (c.status != ZFA_OK) continue;
    EXPECT_EQ(comp_str(out, ZFA_LOC3), c.below) << label;
    EXPECT_TRUE(zfa_is_dir_object(out)) << label;
    // Equal directories give an empty path. That is a success, but there is no relative path to
    // resolve, so the remaining checks are skipped.
    if (c.below[0] == '\0') continue;
    EXPECT_FALSE(zfa_is_absolute(out)) << label;
    // Resolved against the base, the answer names the directory again.
    ASSERT_EQ(zfa_resolve_against(base, out), ZFA_OK) << label;
    char a[ZFA_NAME_SIZE], b[ZFA_NAME_SIZE];
    // The locations are compared without case because the resolved one starts with the base's
    // spelling: "C:/A/" plus "b/" stands against "c:/a/b/".
    zfa_get_file_name(out, ZFA_NM_LOCATION, a);
    zfa_get_file_name(dir, ZFA_NM_LOCATION, b);
    EXPECT_STRCASEEQ(a, b) << label;
  }
}

TEST(ZfaRelatives, SameLocation) {
  char own[256] = "";
  // The real name of this computer is needed for the row which shows that naming it as host is the
  // same as naming no host.
  ASSERT_EQ(btk_gethostname(own, sizeof own), 0);
  struct Case {
    bool windows;
    const char* a;
    const char* b;
    const char* host_b;  // put on b when not null
    int same;
  };
  // File name and extension play no part, only where the files lie. Case matters in the native
  // style and not in the windows style, where drive letters fold too.
  const Case cases[] = {
      {false, "/w/a.prt", "/w/b.drw", nullptr, 1},
      {false, "/w/a.prt", "/w/x/a.prt", nullptr, 0},
      {false, "/w/a.prt", "/W/a.prt", nullptr, 0},
      {true, "c:/w/a.prt", "C:/W/b.prt", nullptr, 1},
      {true, "c:/w/a.prt", "d:/w/a.prt", nullptr, 0},
      {false, "/w/a.prt", "/w/a.prt", own, 1},  // this computer by name
      {false, "/w/a.prt", "/w/a.prt", "elsewhere", 0},
  };
  for (const Case& c : cases) {
    RelStyleScope style(c.windows);
    const std::string label = std::string(c.a) + " " + c.b;
    ZfaHolder a(zfa_new_from_name_exact(c.a)), b(zfa_new_from_name_exact(c.b));
    ASSERT_NE(a.z, nullptr) << label;
    ASSERT_NE(b.z, nullptr) << label;
    if (c.host_b != nullptr) {
      // The host is set on the finished object, so the row does not depend on whether the native
      // style can read a host from text.
      ASSERT_EQ(zfa_put_component(b, ZFA_LOC1, c.host_b, -1, 0), ZFA_OK);
    }
    EXPECT_EQ(zfa_same_location(a, b), c.same) << label;
    // The question is asked both ways round, since the answer must not depend on which object
    // comes first.
    EXPECT_EQ(zfa_same_location(b, a), c.same) << label;
  }
  ZfaHolder a(zfa_new_from_name_exact("/w/a.prt"));
  // Objects of different location types never share a location here, and a null object gives 0,
  // not an error status.
  ZfaHolder stdio(zfa_new_from_name_exact("stdio://out"));
  EXPECT_EQ(zfa_same_location(a, stdio), 0);
  EXPECT_EQ(zfa_same_location(a, nullptr), 0);
}

TEST(ZfaRelatives, RevisionsTakenFromTheLocation) {
  struct Case {
    const char* name;
    bool revision_location;
    VersionAnswer answer;
    int status;
    const char* revision;
  };
  // The order of the checks shows in the rows: a location without revisions is invalid, and a
  // revision already present is kept. After that, a failed query or a version of -1 means absent,
  // although the answer carries "B.2".
  const Case cases[] = {
      {"/w/a.prt", false, {ZFA_OK, 3, "B.2"}, ZFA_ERR_INVALID, ""},  // keeps no revisions
      {"/w/a.prt|A.1", true, {ZFA_OK, 3, "B.2"}, ZFA_ERR_HAS_REVISION, "A.1"},
      {"/w/a.prt", true, {ZFA_OK, 3, "B.2"}, ZFA_OK, "B.2"},
      {"/w/a.prt", true, {ZFA_OK, 3, ""}, ZFA_OK, ""},
      {"/w/a.prt", true, {ZFA_OK, -1, "B.2"}, ZFA_ERR_ABSENT, ""},
      {"/w/a.prt", true, {ZFA_ERR_FAIL, 3, "B.2"}, ZFA_ERR_ABSENT, ""},
  };
  for (const Case& c : cases) {
    g_answer = c.answer;
    ZfaHolder z(c.revision_location ? on_revision_location(c.name) : zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    EXPECT_EQ(zfa_set_version_if_missing(z), c.status) << c.name << " " << c.answer.revision;
    // The revision is checked after failures too: whatever the object had before, "A.1" or
    // nothing, must still be there.
    EXPECT_EQ(comp_str(z, ZFA_ITER), c.revision) << c.name << " " << c.answer.revision;
  }
  EXPECT_EQ(zfa_set_version_if_missing(nullptr), ZFA_ERR_INVALID);
}

// A version found through the location brings the revision it names with
// it; without one the object's own stays.
TEST(ZfaRelatives, FoundVersionsTakeTheLocationsRevision) {
  struct Case {
    const char* name;
    VersionAnswer answer;
    int kind;
    int version;
    const char* revision;
  };
  // Kinds 1, 2 and 5 ask the location, and its revision replaces the object's unless it is empty.
  // Kind 0 reads the object itself, so "a.prt|A.1" gives version 0 and keeps "A.1".
  const Case cases[] = {
      {"/w/a.prt", {ZFA_OK, 3, "B.2"}, 1, 3, "B.2"},
      {"/w/a.prt|A.1", {ZFA_OK, 4, "C.1"}, 2, 4, "C.1"},
      {"/w/a.prt|A.1", {ZFA_OK, 4, ""}, 5, 4, "A.1"},
      {"/w/a.prt|A.1", {ZFA_OK, 4, "C.1"}, 0, 0, "A.1"},  // its own version: the location is not asked
  };
  for (const Case& c : cases) {
    g_answer = c.answer;
    ZfaHolder z(on_revision_location(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    // No row expects -7, so a call that reports success without writing a version is noticed.
    int version = -7;
    EXPECT_EQ(zfa_find_version(z, c.kind, &version), ZFA_OK) << c.name << " kind " << c.kind;
    EXPECT_EQ(version, c.version) << c.name << " kind " << c.kind;
    EXPECT_EQ(comp_str(z, ZFA_ITER), c.revision) << c.name << " kind " << c.kind;
  }
}

TEST(ZfaRelatives, FamilyInstanceSetOnAnObject) {
  struct Case {
    const char* name;
    const char* instance;
    int status;
    const char* name_after;
    bool instance_after;
  };
  // The instance goes in front and the old name into the brackets: "bolt" on "screw" gives
  // "bolt<screw>". Setting the same instance again succeeds without nesting, and a different one
  // is refused and not swapped.
  const Case cases[] = {
      {"/w/screw.prt", "bolt", ZFA_OK, "bolt<screw>", true},
      {"/w/bolt<screw>.prt", "bolt", ZFA_OK, "bolt<screw>", true},  // already that instance
      {"/w/bolt<screw>.prt", "nut", ZFA_ERR_INSTANCE_DIFFERS, "bolt<screw>", true},
      {"/w/screw.prt", nullptr, ZFA_ERR_BAD_NAME, "screw", false},
  };
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    // Detection comes first so that names which already hold brackets are marked as instances
    // before another instance is set.
    zfa_detect_instance(z);
    EXPECT_EQ(zfa_set_family_instance(z, c.instance), c.status) << c.name;
    EXPECT_EQ(comp_str(z, ZFA_NAME), c.name_after) << c.name;
    EXPECT_EQ(zfa_is_instance(z) != 0, c.instance_after) << c.name;
  }
  ZfaHolder z(zfa_new_from_name_exact("/w/s.prt"));
  // An instance as long as the entire name buffer can never fit. It is refused before the object's
  // name is changed.
  EXPECT_EQ(zfa_set_family_instance(z, std::string(ZFA_NAME_SIZE, 'i').c_str()), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(comp_str(z, ZFA_NAME), "s");
}

TEST(ZfaRelatives, FamilyInstancesDetected) {
  struct Case {
    const char* name;
    int detected;
    const char* name_after;
    const char* ext_after;
  };
  // An instance needs text before the bracket, a closing bracket at the very end and an extension
  // that can have families. When all hold, name and extension are folded to lower case; otherwise
  // the spelling is left alone.
  const Case cases[] = {
      {"/w/Bolt<Screw>.PRT", 1, "bolt<screw>", "prt"},
      {"/w/bolt<screw>x.prt", 0, "bolt<screw>x", "prt"},
      {"/w/<screw>.prt", 0, "<screw>", "prt"},
      {"/w/Bolt<Screw>.DRW", 0, "Bolt<Screw>", "DRW"},  // drawings have no families
      {"/w/Bolt<Screw>", 0, "Bolt<Screw>", ""},
  };
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    // The type is noted before detection, because a name that turns out to be no instance must
    // keep it.
    const int type = zfa_get_obj_type(z);
    EXPECT_EQ(zfa_detect_instance(z), c.detected) << c.name;
    EXPECT_EQ(comp_str(z, ZFA_NAME), c.name_after) << c.name;
    EXPECT_EQ(comp_str(z, ZFA_EXT), c.ext_after) << c.name;
    EXPECT_EQ(zfa_is_instance(z) != 0, c.detected == 1) << c.name;
    if (c.detected) EXPECT_EQ(zfa_get_obj_type(z), 2) << c.name;
    else EXPECT_EQ(zfa_get_obj_type(z), type) << c.name;
  }
}

TEST(ZfaRelatives, InstancesTurnedIntoTheirGeneric) {
  struct Case {
    const char* name;
    bool revision_location;  // one that does not index instances
    int rename;
    int changed;
    const char* name_after;
    const char* instance;
    int version_after;
    const char* revision_after;
  };
  // Version and revision are dropped when the location does not index instances and a rename is
  // asked for. With either condition missing they stay: version 3 survives in the first two rows.
  // A name that is no instance is left untouched and answers 0.
  const Case cases[] = {
      {"/w/bolt<screw>.prt.3", false, 1, 1, "screw", "bolt", 3, ""},
      {"/w/bolt<screw>.prt.3", true, 0, 1, "screw", "bolt", 3, ""},
      {"/w/bolt<screw>.prt.3", true, 1, 1, "screw", "bolt", 0, ""},
      {"/w/bolt<screw>.prt|C", true, 1, 1, "screw", "bolt", 0, ""},
      {"/w/bolt<screw>.prt|C", true, 0, 1, "screw", "bolt", 0, "C"},
      {"/w/screw.prt.3", true, 1, 0, "screw", "", 3, ""},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.name) + (c.revision_location ? " rev" : "") + std::to_string(c.rename);
    ZfaHolder z(c.revision_location ? on_revision_location(c.name) : zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << label;
    zfa_detect_instance(z);
    // The buffer starts empty, so the last row can show that no instance name is reported for an
    // ordinary part.
    char instance[ZFA_NAME_SIZE] = "";
    EXPECT_EQ(zfa_instance_to_generic(z, instance, c.rename), c.changed) << label;
    EXPECT_EQ(comp_str(z, ZFA_NAME), c.name_after) << label;
    EXPECT_STREQ(instance, c.instance) << label;
    EXPECT_FALSE(zfa_is_instance(z)) << label;
    EXPECT_EQ(zfa_get_version(z), c.version_after) << label;
    EXPECT_EQ(comp_str(z, ZFA_ITER), c.revision_after) << label;
  }
}

TEST(ZfaRelatives, FamilyComponentsFromText) {
  struct Case {
    std::u16string text;
    int family;
    bool whole;  // ask for the location and its type
    int status;
    const char* location;
    const char* name;
    const char* instance;
    const char* ext;
    const char* revision;
    int version;
  };
  // With the family flag "bolt<screw>" is split into the name "screw" and the instance "bolt";
  // without it the text stays whole. A text of 259 units is refused, and so is the lone surrogate
  // D800, which stands for no character by itself.
  const Case cases[] = {
      {u"/w/bolt<screw>.prt.3", 1, false, ZFA_OK, "", "screw", "bolt", "prt", "", 3},
      {u"/w/bolt<screw>.prt|B.1", 1, true, ZFA_OK, "/w/", "screw", "bolt", "prt", "B.1", 0},
      {u"/w/bolt<screw>.prt.2", 0, true, ZFA_OK, "/w/", "bolt<screw>", "", "prt", "", 2},
      {u"plain.drw.2", 1, false, ZFA_OK, "", "plain", "", "drw", "", 2},
      {std::u16string(259, u'a'), 0, false, ZFA_ERR_BAD_NAME, "", "", "", "", "", 0},
      {u"x\xD800y.prt", 0, false, ZFA_ERR_BAD_NAME, "", "", "", "", "", 0},
  };
  for (const Case& c : cases) {
    // The label is cut to 40 bytes because one of the texts is 259 units long and would flood the
    // message.
    const std::string label = n(reinterpret_cast<const WCHAR*>(c.text.c_str())).substr(0, 40);
    char location[ZFA_NAME_SIZE] = "", name[ZFA_NAME_SIZE] = "", instance[ZFA_NAME_SIZE] = "";
    char ext[ZFA_NAME_SIZE] = "", revision[ZFA_NAME_SIZE] = "";
    int type = -1, version = -1;
    ASSERT_EQ(zfa_parse_to_family_components(reinterpret_cast<const WCHAR*>(c.text.c_str()), c.family,
                                             c.whole ? location : nullptr, c.whole ? &type : nullptr, name,
                                             instance, ext, revision, &version),
              c.status)
        << label;
    if (c.status != ZFA_OK) continue;
    EXPECT_STREQ(location, c.location) << label;
    // When location and type are not asked for, both pointers are null and the variables keep
    // their starting values, here -1.
    EXPECT_EQ(type, c.whole ? ZfaStdFilesystem : -1) << label;
    EXPECT_STREQ(name, c.name) << label;
    EXPECT_STREQ(instance, c.instance) << label;
    EXPECT_STREQ(ext, c.ext) << label;
    EXPECT_STREQ(revision, c.revision) << label;
    EXPECT_EQ(version, c.version) << label;
  }
  char name[ZFA_NAME_SIZE];
  // Asking for a family split while giving no output but the name is refused, even though the text
  // itself is well formed.
  EXPECT_EQ(zfa_parse_to_family_components(reinterpret_cast<const WCHAR*>(u"a<b>.prt"), 1, nullptr, nullptr, name,
                                           nullptr, nullptr, nullptr, nullptr),
            ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_parse_to_family_components(nullptr, 0, nullptr, nullptr, name, nullptr, nullptr, nullptr, nullptr),
            ZFA_ERR_BAD_NAME);
}

}  // namespace
