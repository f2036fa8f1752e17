// Versions found in directories, kept extensions, family names, temporary
// names and neutral-data records of file objects.
#include <algorithm>

#include "fa_test_support.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfascan.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/xar.h"
#include "testkit/tempdir.h"

namespace {

// Runs the version, family name, temporary name and neutral-data calls on file objects and checks
// both the status and what the object holds afterwards. The tests that look versions up fill a
// temporary directory with small files named like a.prt.3, since highest, next and resolved
// versions follow from what the directory contains. Other tests use paths such as /w/a.prt without
// creating the files, because they work on the parsed name or on records attached to the object.
// Neutral-data records are moved between objects and then passed to instantiators through a host
// that is set globally and has to be cleared again.
constexpr int kPart = 2;
// This type goes with the extension drw, which the temporary name test relies on.
constexpr int kDrawing = 4;

TEST(ZfaVersions, FoundFromTheDirectory) {
  struct Case {
    std::vector<const char*> files;
    int highest_status;
    int highest;  // when found
    int next;
    std::vector<int> all;
  };
  // The next version is the highest plus one, 3 giving 4, and 1 where nothing matches. A lone
  // a.prt counts as version 0, yet its next is 2, because version 1 can also stand for the
  // unversioned file. In the last row a.prt.x is no version, and a.prt.02 adds no second 2 to the
  // list.
  const Case cases[] = {
      {{"a.prt.1", "a.prt.3", "b.prt.9"}, ZFA_OK, 3, 4, {1, 3}},
      {{"a.prt"}, ZFA_OK, 0, 2, {0}},
      {{"b.prt.2"}, ZFA_ERR_ABSENT, 0, 1, {}},
      {{"a.prt", "a.prt.2", "a.prt.x", "a.prt.02"}, ZFA_OK, 2, 3, {0, 2}},
  };
  for (const Case& c : cases) {
    zvt::TempDir dir;
    for (const char* f : c.files) dir.write(f, "x");
    const std::string path = dir.file("a.prt");
    std::string label = c.files.front();
    ZfaHolder z(zfa_new_from_name_exact(path.c_str()));
    ASSERT_NE(z.z, nullptr);
    // Starts at a value that no row expects, so a call that stores nothing is noticed.
    int version = -7;
    EXPECT_EQ(zfa_find_highest_version(z, &version), c.highest_status) << label;
    if (c.highest_status == ZFA_OK) {
      EXPECT_EQ(version, c.highest) << label;
      EXPECT_EQ(zfa_get_version(z), c.highest) << label;
    }
    EXPECT_EQ(zfa_find_next_version(z, &version), ZFA_OK) << label;
    EXPECT_EQ(version, c.next) << label;
    // The array is handed to the caller and goes back through xar_free. The versions are expected
    // in rising order; with a count of 0 std::equal compares an empty range and does not touch the
    // pointer.
    int* all = nullptr;
    int count = zfa_get_versions(z, &all);
    ASSERT_EQ(count, static_cast<int>(c.all.size())) << label;
    EXPECT_TRUE(std::equal(c.all.begin(), c.all.end(), all)) << label;
    xar_free(&all);
  }
}

// The kinds of version a file object is given: its own, the highest, the
// next (asked as kind 2 also by kind 5); refused kinds and objects.
TEST(ZfaVersions, FindVersionStoresWhatItFinds) {
  zvt::TempDir dir;
  for (const char* f : {"a.prt.2", "a.prt.5"}) dir.write(f, "x");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("a.prt").c_str()));
  ASSERT_NE(z.z, nullptr);
  // The rows share one object, and each call stores its answer there. With 2 and 5 on disk, kind 1
  // stores 5 and kind 0 then reports 5. Kind 2 gives 5 + 1 = 6, and kind 5 gives 6 again rather
  // than 7, so the next version is worked out from the directory and not from the stored 6.
  const struct {
    int kind;
    int version;
  } kinds[] = {{1, 5}, {0, 5}, {2, 6}, {5, 6}};
  for (const auto& k : kinds) {
    int version = -7;
    EXPECT_EQ(zfa_find_version(z, k.kind, &version), ZFA_OK) << k.kind;
    EXPECT_EQ(version, k.version) << k.kind;
    EXPECT_EQ(zfa_get_version(z), k.version) << k.kind;
  }
  int version = -7;
  EXPECT_EQ(zfa_find_version(z, 3, &version), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_find_version(nullptr, 1, &version), ZFA_ERR_INVALID);
  // Both refused calls leave the caller's variable as it was.
  EXPECT_EQ(version, -7);
}

// The wide form of the family parts.
TEST(ZfaFamily, PartsInWideText) {
  ZfaHolder z(zfa_new_from_name_exact("/w/bolt<screw>.prt"));
  ASSERT_NE(z.z, nullptr);
  WCHAR generic[ZFA_NAME_SIZE], instance[ZFA_NAME_SIZE];
  ASSERT_EQ(zfa_get_family_parts_wide(z, generic, instance), ZFA_OK);
  // The text inside the brackets is the generic, the text before them the instance.
  EXPECT_EQ(std::u16string(generic), u"screw");
  EXPECT_EQ(std::u16string(instance), u"bolt");
  // Both outputs are required; one null buffer is enough for a refusal.
  EXPECT_EQ(zfa_get_family_parts_wide(z, generic, nullptr), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_get_family_parts_wide(nullptr, generic, instance), ZFA_ERR_BAD_NAME);
}

TEST(ZfaVersions, ResolvedToAnExistingFile) {
  zvt::TempDir dir;
  for (const char* f : {"a.prt.1", "a.prt.4", "a.prt.6", "u.prt"}) dir.write(f, "x");
  struct Case {
    const char* name;
    int version;
    int status;
    int resolved;
  };
  // With 1, 4 and 6 on disk, 0 and -1 both mean the highest, 6. Lower numbers count down from
  // there: -3 is the third from the top, 1, and -4 runs out. A positive number has to exist, so 5
  // is absent, but version 1 may be met by an unversioned file, which turns u.prt from 1 into 0. A
  // lookup that fails leaves the requested number in the object.
  for (const Case& c : {Case{"a.prt", 0, ZFA_OK, 6}, Case{"a.prt", -1, ZFA_OK, 6}, Case{"a.prt", -3, ZFA_OK, 1},
                        Case{"a.prt", -4, ZFA_ERR_ABSENT, -4}, Case{"a.prt", 4, ZFA_OK, 4},
                        Case{"a.prt", 5, ZFA_ERR_ABSENT, 5}, Case{"u.prt", 1, ZFA_OK, 0},
                        Case{"none.prt", 0, ZFA_ERR_ABSENT, 0}}) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    zfa_set_version(z, c.version);
    EXPECT_EQ(zfa_resolve_version(z), c.status) << c.name << " " << c.version;
    EXPECT_EQ(zfa_get_version(z), c.resolved) << c.name << " " << c.version;
  }
}

TEST(ZfaVersions, MergedListingKeepsTheHighestOfEachName) {
  zvt::TempDir dir;
  for (const char* f : {"a.prt.1", "a.prt.3", "a.prt.2", "b.prt.5", "b.prt.1"}) dir.write(f, "x");
  ZfaHolder d(zfa_new_from_dir_name(dir.path().c_str()));
  int count = 0;
  Zfa** list = nullptr;
  // The pattern is matched against the name without its version, so *.prt finds a.prt.3. The files
  // were written out of order, so keeping 3 and 5 does not depend on which came first or last.
  ASSERT_EQ(zfa_scandir_pattern(d, ZFA_SCAN_FILES | ZFA_SCAN_SORT | ZFA_SCAN_MERGE_HIGHEST | ZFA_SCAN_CALLER_OWNS,
                                u"*.prt", &count, &list, 1),
            ZFA_OK);
  std::vector<std::string> seen;
  for (int i = 0; i < count; ++i) seen.push_back(comp_str(list[i], ZFA_NAME) + "." + std::to_string(list[i]->version));
  // The scan was asked to leave the list to the caller, so it is released here, after the names
  // have been copied.
  zfa_free_list(&list);
  EXPECT_EQ(seen, (std::vector<std::string>{"a.3", "b.5"}));
}

TEST(ZfaVersions, ComparedByLocationNameAndVersion) {
  ZfaHolder a1(zfa_new_from_name_exact("/w/a.prt.1"));
  ZfaHolder a3(zfa_new_from_name_exact("/w/a.prt.3"));
  ZfaHolder b1(zfa_new_from_name_exact("/w/b.prt.1"));
  ZfaHolder upper(zfa_new_from_name_exact("/w/A.prt.1"));
  // The last argument decides whether versions count: 1 and 3 are equal with 0 and ordered with 1.
  EXPECT_EQ(zfa_compare(a1, a3, 0), 0);
  EXPECT_LT(zfa_compare(a1, a3, 1), 0);
  // The name outranks the version, so a.prt.3 comes before b.prt.1.
  EXPECT_LT(zfa_compare(a3, b1, 1), 0);
  EXPECT_NE(zfa_compare(a1, upper, 0), 0);  // the file system tells case apart
  EXPECT_LT(zfa_compare(nullptr, a1, 0), 0);
}

TEST(ZfaTypes, KeptExtensionsMustAgree) {
  struct Case {
    const char* name;
    int type;
    int status;
  };
  // A type is taken only if it goes with the extension already there: drw does not fit a part,
  // while prt fits both kPart and 10030.
  for (const Case& c : {Case{"/w/a.drw", kPart, ZFA_ERR_FAIL}, Case{"/w/a.prt", kPart, ZFA_OK},
                        Case{"/w/a.prt", 10030, ZFA_OK}}) {
    ZfaHolder z(zfa_new_from_name_exact(c.name));
    const int before = zfa_get_obj_type(z);
    EXPECT_EQ(zfa_put_obj_type_keep_ext(z, c.type), c.status) << c.name;
    // A refused change has to leave the earlier type in place.
    EXPECT_EQ(zfa_get_obj_type(z), c.status == ZFA_OK ? c.type : before) << c.name;
    EXPECT_EQ(comp_str(z, ZFA_EXT), std::string(c.name).substr(std::string(c.name).size() - 3)) << c.name;
  }
}

TEST(ZfaFamily, InstanceNamesSplit) {
  struct Case {
    const char* name;
    const char* generic;
    const char* instance;
  };
  // The brackets split a name only at its end. In bolt<screw>x the x follows them, so the whole
  // name is the generic and the instance is empty, as for a plain name, and the status is still
  // ZFA_OK.
  for (const Case& c : {Case{"/w/bolt<screw>.prt", "screw", "bolt"}, Case{"/w/bolt<screw>x.prt", "bolt<screw>x", ""},
                        Case{"/w/plain.prt", "plain", ""}}) {
    ZfaHolder z(zfa_new_from_name_exact(c.name));
    ASSERT_NE(z.z, nullptr) << c.name;
    char generic[ZFA_NAME_SIZE], instance[ZFA_NAME_SIZE];
    EXPECT_EQ(zfa_get_family_parts(z, generic, instance), ZFA_OK) << c.name;
    EXPECT_STREQ(generic, c.generic) << c.name;
    EXPECT_STREQ(instance, c.instance) << c.name;
  }
  ZfaHolder z(zfa_new_from_name_exact("/w/a.prt"));
  char out[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_family_parts(z, out, nullptr), ZFA_ERR_BAD_NAME);
}

TEST(ZfaTemporary, NamesInTheObjectsOwnDirectory) {
  zvt::TempDir dir;
  ZfaHolder z(zfa_new_from_name_exact(dir.file("model.prt").c_str()));
  // The call renames the object itself and gives it the requested type and the extension that
  // belongs to it.
  ASSERT_EQ(zfa_make_temp_name(z, kDrawing), ZFA_OK);
  char name[ZFA_NAME_SIZE];
  zfa_get_full_name(z, name);
  std::string text = name;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind(dir.path() + "/", 0), 0u) << text;
  EXPECT_EQ(comp_str(z, ZFA_EXT), "drw");
  EXPECT_EQ(zfa_get_obj_type(z), kDrawing);
  // The call makes up a name and leaves it to the caller to create the file.
  EXPECT_FALSE(file_exists(text));

  ZfaHolder d(zfa_new_from_name_exact(dir.file("model.prt").c_str()));
  ASSERT_EQ(zfa_make_temp_name(d, ZFA_TYPE_DIR), ZFA_OK);
  EXPECT_EQ(zfa_get_obj_type(d), ZFA_TYPE_DIR);
  zfa_get_full_name(d, name);
  EXPECT_EQ(std::string(name).rfind(dir.path() + "/", 0), 0u) << name;
  // A temporary directory's full name ends in a slash, like that of other directory objects.
  EXPECT_EQ(std::string(name).back(), '/');
}

TEST(ZfaNeutralData, RecordsMoveBetweenObjects) {
  ZfaHolder a(zfa_new_from_name_exact("/w/a.prt"));
  ZfaHolder b(zfa_new_from_name_exact("/w/b.prt"));
  int count = -1;
  int32_t id = 0;
  const void* data = nullptr;
  EXPECT_EQ(zfa_get_nd_record(a, &count, nullptr, &id, &data), ZFA_ERR_ABSENT);
  EXPECT_EQ(zfa_move_nd_record(a, b), ZFA_ERR_ABSENT);
  // The size 4 takes in the ending zero of abc, which lets the data be read back as a C string
  // below.
  ASSERT_EQ(zfa_set_nd_record(a, 7, "abc", 4), ZFA_OK);
  ASSERT_EQ(zfa_set_nd_record(b, 9, "old", 4), ZFA_OK);
  ZfaHolder copy(zfa_duplicate(a));
  // The move replaces the record 9 that b already had and leaves a without one.
  EXPECT_EQ(zfa_move_nd_record(a, b), ZFA_OK);
  EXPECT_EQ(zfa_get_nd_record(a, &count, nullptr, &id, &data), ZFA_ERR_ABSENT);
  ASSERT_EQ(zfa_get_nd_record(b, &count, nullptr, &id, &data), ZFA_OK);
  EXPECT_EQ(id, 7);
  EXPECT_STREQ(static_cast<const char*>(data), "abc");
  // This counts added entries, not records, so a record without entries gives 0.
  EXPECT_EQ(count, 0);
  ASSERT_EQ(zfa_get_nd_record(copy, &count, nullptr, &id, &data), ZFA_OK);  // a copy keeps its own
  EXPECT_EQ(id, 7);
}

// Each instantiator is the answer it gives; the calls are recorded.
std::vector<std::string> g_nd_calls;
// Returns the int behind the instantiator pointer, so a test chooses success or failure by the
// variable it registers. The data comes with a length and need not end in a zero, so the string is
// built from both.
int nd_instantiate(void* instantiator, int32_t identifier, const void* data, int32_t size, Zfa* z) {
  g_nd_calls.push_back(std::to_string(identifier) + ":" + std::string(static_cast<const char*>(data), size) + ":" +
                       comp_str(z, ZFA_NAME));
  return *static_cast<int*>(instantiator);
}

TEST(ZfaNeutralData, PropagatedToTheHostsInstantiators) {
  int ok = 0, failing = 1;
  void* both[] = {&ok, &failing, &ok};
  struct Case {
    int entries;
    bool hook;
    bool registered;
    int succeeded;
    size_t calls;
  };
  // In the first row the instantiators answer 0, 1 and 0: the failure lowers the successes to 2
  // but does not stop the third call. Without entries, without a hook or with a null list, whose
  // count still says 3, nothing is called.
  for (const Case& c : {Case{1, true, true, 2, 3}, Case{0, true, true, 0, 0}, Case{2, false, true, 0, 0},
                        Case{1, true, false, 0, 0}}) {
    const std::string label = std::to_string(c.entries) + (c.hook ? " hook" : "") + (c.registered ? " registered" : "");
    ZfaHolder z(zfa_new_from_name_exact("/w/nd.prt"));
    ASSERT_EQ(zfa_set_nd_record(z, 5, "xy", 2), ZFA_OK);
    for (int i = 0; i < c.entries; ++i) ASSERT_EQ(zfa_add_nd_entry(z, &ok), ZFA_OK);
    int count = -1;
    void* list = nullptr;
    ASSERT_EQ(zfa_get_nd_record(z, &count, &list, nullptr, nullptr), ZFA_OK);
    EXPECT_EQ(count, c.entries) << label;
    EXPECT_EQ(list != nullptr, c.entries > 0) << label;
    const ZfaNdHost host{c.registered ? both : nullptr, 3, c.hook ? nd_instantiate : nullptr};
    zfa_set_nd_host(&host);
    g_nd_calls.clear();
    EXPECT_EQ(zfa_nd_propagate(z), c.succeeded) << label;
    // Cleared before this round's host goes out of scope, and ahead of the ASSERT below, which
    // could leave the test early with the host still set.
    zfa_set_nd_host(nullptr);
    ASSERT_EQ(g_nd_calls.size(), c.calls) << label;
    for (const std::string& call : g_nd_calls) EXPECT_EQ(call, "5:xy:nd") << label;
  }
  ZfaHolder bare(zfa_new_from_name_exact("/w/bare.prt"));
  // An entry hangs on a record, so an object without one cannot take it.
  EXPECT_EQ(zfa_add_nd_entry(bare, &ok), ZFA_ERR_ABSENT);
}

}  // namespace
