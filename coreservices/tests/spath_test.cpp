/*
 * Checks the table of named search components, the numbered search paths, the list of already
 * searched directories, the default search-path text and the catalog file arithmetic. Components
 * live in one process-wide table, so a name set by one test stays set for the next, and some
 * checks need a name or flag that nothing has touched yet. Match lists are handed out by
 * init_or_clear_path_match_info, filled by add_check_path_match and given back through the first
 * call. Trace tests switch the run mode for a scope and compare the captured text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "coreservices/notify.h"
#include "coreservices/spath.h"
#include "cs_test_support.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

namespace {

// Widens one char to one UTF-16 unit without decoding, so the input has to be ASCII.
std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A scratch directory with a sub directory "sub"; the test's current
// directory is restored at the end.
class SearchDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before a test changes the directory, since the current directory belongs to the whole
    // process.
    saved_ = std::filesystem::current_path();
    ASSERT_TRUE(std::filesystem::create_directory((root_ + "/sub")));
  }
  // Runs before the members are destroyed, so the process has already left the scratch directory
  // when scratch_ goes.
  void TearDown() override {
    std::filesystem::current_path(saved_);
  }
  std::filesystem::path saved_;
  zvt::TempDir scratch_{"spath"};
  // Built from scratch_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string root_ = scratch_.path();
};

// Turns a null path into a visible text, because building a string from a null pointer is
// undefined.
std::u16string path_of(const char16_t* name) {
  const WCHAR* p = zel_search_component_get_path(name);
  return p != nullptr ? std::u16string(p) : u"<null>";
}

TEST_F(SearchDirs, NamesIgnoreCaseAndPathsResolveAsDirectories) {
  std::filesystem::current_path(root_);
  struct Case {
    std::u16string given;
    std::u16string stored;
  };
  const Case cases[] = {
      {u"C:\\data\\", u"C:\\data\\"},           // ends in a delimiter: as given
      {W(root_ + "/sub/"), W(root_ + "/sub/")},  // likewise
      {W(root_ + "/sub"), W(root_ + "/sub")},   // existing directory: its full name
      {u"sub", W(root_ + "/sub")},              // relative, existing
      {u"./sub/../sub", W(root_ + "/sub")},
      {u"missing", u"missing"},                 // not a directory: as given
      {W(root_ + "/nothere"), W(root_ + "/nothere")},
      {u" \t ", W(root_)},                      // blanks: the current directory
      {u"", u""},
  };
  // The cases share one entry, each replacing the path of the last. It is set in upper case and
  // looked up in lower case, which shows that the names match regardless of case.
  for (const Case& c : cases) {
    EXPECT_EQ(zel_search_component_set_path(u"MY_DIR", c.given.c_str()), 1);
    search_component* entry = zel_search_component_lookup(u"my_dir", 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, SEARCH_KIND_DIR);
    EXPECT_EQ(std::u16string(entry->path), c.stored) << std::string(c.given.begin(), c.given.end());
  }
  // An empty path reads as missing.
  EXPECT_EQ(zel_search_component_get_path(u"MY_DIR"), nullptr);
  // A null path is accepted like an empty one.
  EXPECT_EQ(zel_search_component_set(u"MY_DIR", nullptr, SEARCH_KIND_DIR, nullptr), 1);
  EXPECT_EQ(zel_search_component_get_path(u"NO_SUCH_COMPONENT"), nullptr);
  EXPECT_EQ(zel_search_component_lookup(u"NO_SUCH_COMPONENT", 0), nullptr);

  // The file is not a directory: kept as given.
  EXPECT_EQ(zel_search_component_set_path(u"MY_DIR", u"/etc/hostname"), 1);
  EXPECT_EQ(path_of(u"my_dir"), u"/etc/hostname");
}

TEST_F(SearchDirs, CurrentDirComponentFollowsTheCurrentDirectory) {
  std::filesystem::current_path(root_);
  EXPECT_EQ(zel_search_component_set(u"CURRENT_DIR", u"", SEARCH_KIND_CURRENT, nullptr), 1);
  // The stored path is empty; the answer is worked out from the current directory at the time of
  // the call.
  EXPECT_EQ(path_of(u"current_dir"), W(root_));
  std::filesystem::current_path("sub");
  EXPECT_EQ(path_of(u"Current_Dir"), W(root_ + "/sub"));
  search_component* entry = zel_search_component_lookup(u"CURRENT_DIR", 0);
  ASSERT_NE(entry, nullptr);
  std::filesystem::current_path("..");
  // The entry was fetched while "sub" was current; the refresh updates that same entry in place
  // after the move up.
  zel_search_component_refresh(entry);
  EXPECT_EQ(std::u16string(entry->path), W(root_));
}

TEST(SearchComponents, EntriesKeepTheirAddressAndExtra) {
  int extra = 0;
  // The extra value is kept as a bare address, which the test compares below.
  ASSERT_EQ(zel_search_component_set(u"NESTED", u"/x/", SEARCH_KIND_NESTED, &extra), 1);
  search_component* first = zel_search_component_lookup(u"NESTED", 0);
  ASSERT_NE(first, nullptr);
  // Many more names land in the same buckets; the entry does not move.
  for (int i = 0; i < 2000; ++i) {
    std::u16string name = u"C" + W(std::to_string(i));
    // The second argument 1 creates a missing entry, where 0 only looks it up.
    ASSERT_NE(zel_search_component_lookup(name.c_str(), 1), nullptr);
  }
  // Compares addresses, not contents: a caller may hold on to an entry while the table grows.
  EXPECT_EQ(zel_search_component_lookup(u"nested", 0), first);
  EXPECT_EQ(first->kind, SEARCH_KIND_NESTED);
  EXPECT_EQ(first->extra, &extra);
  EXPECT_EQ(std::u16string(first->path), u"/x/");
  // A created entry is zero-filled.
  search_component* fresh = zel_search_component_lookup(u"C7", 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->kind, 0);
  EXPECT_EQ(fresh->extra, nullptr);
  EXPECT_EQ(fresh->path[0], 0);
  // Names longer than 31 characters are not kept.
  std::u16string long_name(32, u'N');
  // 32 characters is one over the limit, so even a lookup that may create gives null.
  EXPECT_EQ(zel_search_component_lookup(long_name.c_str(), 1), nullptr);
  EXPECT_EQ(zel_search_component_set_path(long_name.c_str(), u"/x/"), 0);
  EXPECT_EQ(zel_search_component_lookup(nullptr, 1), nullptr);

  // A path that does not fit is refused, and the old one stays.
  std::u16string long_path = u"/" + std::u16string(259, u'p');
  // "/" and 259 letters make 260 characters, which leave no room for the terminator. With one
  // letter less, 259 + 1 = 260 fits.
  EXPECT_EQ(zel_search_component_set_path(u"NESTED", long_path.c_str()), 0);
  EXPECT_EQ(std::u16string(first->path), u"/x/");
  long_path.pop_back();
  EXPECT_EQ(zel_search_component_set_path(u"NESTED", long_path.c_str()), 1);
  EXPECT_EQ(std::u16string(first->path), long_path);
}

TEST(SearchComponents, WorkspaceIsSet) {
  // Needs a process in which the component has not been set before.
  EXPECT_EQ(zel_search_workspace_is_set(), 0);
  // An entry with an empty path does not count as a set workspace.
  zel_search_component_set_path(u"PDM_WORKSPACE", u"");
  EXPECT_EQ(zel_search_workspace_is_set(), 0);
  zel_search_component_set_path(u"pdm_workspace", u"/ws/");
  EXPECT_EQ(zel_search_workspace_is_set(), 1);
}

// Only the four numbers name a path; a path is kept as given, and one too
// long for its slot leaves the slot as it was.
TEST(SearchComponents, NumberedPathsKeepWhatWasSet) {
  // One unit of the slot is left for the terminator, so this is the longest path that fits.
  const std::u16string longest(SEARCH_PATH_SIZE - 1, u'p');
  const std::u16string too_long = longest + u"q";
  // The rows depend on their order: the too long path expects to read back the one stored by the
  // row before it.
  const struct {
    int kind;
    const WCHAR* path;
    int want_set;
    std::u16string want_get;  // "<bad>" when the number is refused
  } rows[] = {
      {SEARCH_PATH_TEXT, u"/cad/text/usascii", 0, u"/cad/text/usascii"},
      {SEARCH_PATH_MENUS, u"rel/menus", 0, u"rel/menus"},
      {SEARCH_PATH_FULLHELP, longest.c_str(), 0, longest},
      {SEARCH_PATH_FULLHELP, too_long.c_str(), SEARCH_ERR_BAD_ARG, longest},
      {SEARCH_PATH_RESOURCE, nullptr, 0, u""},
      {3, u"/x", SEARCH_ERR_BAD_ARG, u"<bad>"},
      {0, u"/x", SEARCH_ERR_BAD_ARG, u"<bad>"},
      {8, u"/x", SEARCH_ERR_BAD_ARG, u"<bad>"},
      {-1, u"/x", SEARCH_ERR_BAD_ARG, u"<bad>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(set_search_path(r.kind, r.path), r.want_set);
    // The "#" tells an untouched buffer from an empty path, which is what the null row has to
    // deliver.
    WCHAR out[SEARCH_PATH_SIZE] = u"#";
    const int got = get_search_path(r.kind, out);
    EXPECT_EQ(got == 0 ? std::u16string(out) : u"<bad>", r.want_get);
  }
  // Reads the first row's path again after the other numbers were written, to show that the slots
  // are separate.
  WCHAR out[SEARCH_PATH_SIZE];
  EXPECT_EQ(get_search_path(SEARCH_PATH_TEXT, out), 0);
  EXPECT_EQ(std::u16string(out), u"/cad/text/usascii") << "a later number leaves the others alone";
  EXPECT_EQ(get_search_path(SEARCH_PATH_TEXT, nullptr), SEARCH_ERR_BAD_ARG);
}

int g_changes = 0;
void on_change(int, void*) { ++g_changes; }

TEST(SearchComponents, EverySetNotifies) {
  g_changes = 0;
  int key = zel_search_change_notify_key();
  ASSERT_GE(key, 0);
  ASSERT_GE(zel_notification_add(key, 0, on_change, nullptr, nullptr), 0);
  zel_search_component_set_path(u"A", u"/a/");
  // Sets the same value again on purpose: the notice goes out even when nothing changes, so the
  // count is 2 + 1 = 3.
  zel_search_component_set_path(u"A", u"/a/");
  zel_search_component_set(u"B", u"/b/", SEARCH_KIND_CATALOG, nullptr);
  EXPECT_EQ(g_changes, 3);
  // Unhooked by key and function, so sets made by later tests no longer reach the counter.
  zel_notification_remove_func(key, 0, on_change);
}

TEST(SearchComponents, TracesInRunMode1958) {
  // The trace is printed during the set call, so both the mode and the capture have to be in place
  // before it.
  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  zel_search_component_set_path(u"TRACED", u"/t/");
  EXPECT_EQ(capture.text(), "zel_search_component_set:\n  TRACED set to /t/\n");
}

TEST(PathMatch, DuplicatesAndDirectoriesInsideSearchedCatalogs) {
  search_path_match* list = nullptr;
  // The flag 1 hands out a list and 0 gives it back; the caller's pointer is written either way.
  ASSERT_EQ(init_or_clear_path_match_info(&list, 1), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(xar_count(&list), 0);

  EXPECT_EQ(add_check_path_match(u"/w", SEARCH_KIND_CURRENT, 1, &list), 0);
  EXPECT_EQ(add_check_path_match(u"/w", SEARCH_KIND_DIR, 1, &list), 1);  // kind 4 counts as 0
  // The same path under another kind is a new record here, since a plain directory does not stand
  // for a catalog search.
  EXPECT_EQ(add_check_path_match(u"/w", SEARCH_KIND_CATALOG_ALL, 1, &list), 0);
  EXPECT_EQ(add_check_path_match(u"/lib", SEARCH_KIND_CATALOG_ALL, 1, &list), 0);
  // A directory below a CATALOG_ALL entry is still new and gets recorded, whereas below a CATALOG
  // entry, as with /cat/bolts, it counts as already searched.
  EXPECT_EQ(add_check_path_match(u"/lib/bolts", SEARCH_KIND_DIR, 1, &list), 0);
  EXPECT_EQ(add_check_path_match(u"/cat", SEARCH_KIND_CATALOG, 1, &list), 0);
  EXPECT_EQ(add_check_path_match(u"/cat/bolts", SEARCH_KIND_DIR, 1, &list), 1);
  // Answers 1 although the kind differs from the recorded one, and adds nothing.
  EXPECT_EQ(add_check_path_match(u"/cat", SEARCH_KIND_CATALOG_ALL, 1, &list), 1);
  // Without add nothing is recorded.
  EXPECT_EQ(add_check_path_match(u"/new", SEARCH_KIND_DIR, 0, &list), 0);
  // Asked a second time, the path is still new, which proves that the first call did not record
  // it.
  EXPECT_EQ(add_check_path_match(u"/new", SEARCH_KIND_DIR, 0, &list), 0);
  // The five calls that answered 0 with the add flag on: /w twice, /lib, /lib/bolts and /cat.
  ASSERT_EQ(xar_count(&list), 5);
  EXPECT_EQ(std::u16string(list[0].path), u"/w");
  EXPECT_EQ(list[0].kind, SEARCH_KIND_DIR);
  EXPECT_EQ(list[4].kind, SEARCH_KIND_CATALOG);

  ASSERT_EQ(init_or_clear_path_match_info(&list, 0), 1);
  EXPECT_EQ(list, nullptr);
  // The pooled list comes back empty.
  ASSERT_EQ(init_or_clear_path_match_info(&list, 1), 1);
  EXPECT_EQ(xar_count(&list), 0);
  // /w is new again, so no record from the earlier use survives in the reused list.
  EXPECT_EQ(add_check_path_match(u"/w", SEARCH_KIND_DIR, 1, &list), 0);
  init_or_clear_path_match_info(&list, 0);
  EXPECT_EQ(init_or_clear_path_match_info(nullptr, 1), 0);
}

TEST(PathMatch, TracesInRunMode19582) {
  search_path_match* list = nullptr;
  init_or_clear_path_match_info(&list, 1);
  RunModeScope mode(19582);
  zvt::CaptureStd capture(1);
  add_check_path_match(u"/lib", SEARCH_KIND_CATALOG, 1, &list);
  add_check_path_match(u"/lib", SEARCH_KIND_CATALOG, 1, &list);
  add_check_path_match(u"/lib/x", SEARCH_KIND_DIR, 1, &list);
  // The number after the path is the kind. Both ways of answering 1 have their own message, so the
  // trace tells a duplicate from a covered directory.
  EXPECT_EQ(capture.text(),
            "add_check_path_match:adding: /lib 6 (INFO MESSAGE)\n"
            "add_check_path_match:duplicate: /lib 6 (INFO MESSAGE)\n"
            "add_check_path_match:subdir of searched db: /lib/x 0 (INFO MESSAGE)\n");
  init_or_clear_path_match_info(&list, 0);
}

TEST(PathMatch, PoolKeepsFourListsAndFreesMore) {
  // Six are held at the same time, so the pool cannot serve two of them with one list.
  search_path_match* lists[6] = {};
  for (auto& list : lists) ASSERT_EQ(init_or_clear_path_match_info(&list, 1), 1);
  // One record in each, so that a list handed out again without being emptied would show a count
  // of 1.
  for (auto& list : lists) add_check_path_match(u"/p", SEARCH_KIND_DIR, 1, &list);
  // Releasing all six pools four and frees two (the leak checker would see
  // anything lost).
  for (auto& list : lists) ASSERT_EQ(init_or_clear_path_match_info(&list, 0), 1);
  search_path_match* again[4] = {};
  for (auto& list : again) {
    ASSERT_EQ(init_or_clear_path_match_info(&list, 1), 1);
    EXPECT_EQ(xar_count(&list), 0);
  }
  for (auto& list : again) init_or_clear_path_match_info(&list, 0);
}

TEST(DefaultSearchPath, TextOfTheSwitchedOnParts) {
  search_part_flags* defaults = zel_search_default_part_flags();
  // Needs a process in which the default text has not been built yet, because building it clears
  // the flag.
  EXPECT_EQ(defaults->changed, 1);
  // Copied while changed is still 1; that flag is what lets the copy build its own text later.
  search_part_flags copy = *defaults;
  const std::string expected =
      "USR_OBJECT_DIR,PDM_WORKSPACE,PDM_COMMONSPACE,CURRENT_DIR,ZEL_PROJECT_DIR,ZEL_PIP_FITT_DIR,";
  EXPECT_EQ(zel_search_default_path_text(defaults), expected);
  EXPECT_EQ(defaults->changed, 0);
  // A copy switched differently builds its own text; the kept default text
  // serves records that did not change.
  copy.parts[6] = 1;  // part 7
  // Part numbers start at 1 and the array at 0. Switching part 7 on adds two names, ZEL_FORMAT_DIR
  // and SYS_FORMAT_DIR, and switching part 2 off removes USR_OBJECT_DIR.
  copy.parts[1] = 0;  // part 2
  EXPECT_EQ(std::string(zel_search_default_path_text(&copy)),
            "PDM_WORKSPACE,PDM_COMMONSPACE,CURRENT_DIR,ZEL_FORMAT_DIR,SYS_FORMAT_DIR,"
            "ZEL_PROJECT_DIR,ZEL_PIP_FITT_DIR,");
  EXPECT_EQ(copy.changed, 0);
  // Its parts differ from the defaults, but with changed at 0 they are not looked at and the kept
  // default text comes back.
  search_part_flags unchanged = copy;
  EXPECT_EQ(zel_search_default_path_text(&unchanged), expected);

  search_part_flags all{};
  // Without this flag the call would return the kept text and ignore the parts set below.
  all.changed = 1;
  for (int& part : all.parts) part = 1;
  EXPECT_EQ(std::string(zel_search_default_path_text(&all)),
            "TRY_OUT_FS,USR_OBJECT_DIR,PDM_WORKSPACE,PDM_COMMONSPACE,TEMP_OVERRIDE_DIR,CURRENT_DIR,"
            "ZEL_FORMAT_DIR,SYS_FORMAT_DIR,TRAIL_EXECUTION_DIR,TRAIN_FILE_PATH,SYS_TRAIN_DIR,"
            "ZEL_PROJECT_DIR,ZEL_DEF_SEARCH,ZEL_LIBRARY_DIR,VRQ_EFFIGON_LIBRARY_PATH,"
            "ZEL_TEXTURE_LIBRARY,ZEL_PIP_FITT_DIR,SYS_TEMPLATE_DIR,SYS_VIEW_SYM_DIR,");
}

// The name is the last directory component with its dots turned into underscores, then ".ctg.1". A
// trailing slash is not doubled, and a backslash also separates components although the join uses
// "/".
TEST(Catalog, FileNameAndRecordOffsets) {
  struct Case {
    const char16_t* dir;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"/lib/bolts.v2", u"/lib/bolts.v2/bolts_v2.ctg.1"},
      {u"/lib/bolts.v2/", u"/lib/bolts.v2/bolts_v2.ctg.1"},
      {u"lib", u"lib/lib.ctg.1"},
      {u"C:\\lib\\a.b.c", u"C:\\lib\\a.b.c/a_b_c.ctg.1"},
  };
  for (const Case& c : cases) {
    WCHAR out[260];
    ASSERT_EQ(zel_search_catalog_name(c.dir, out), 1);
    EXPECT_EQ(std::u16string(out), c.name);
  }
  WCHAR out[260];
  // The root has no last component to build a name from.
  EXPECT_EQ(zel_search_catalog_name(u"/", out), 0);
  EXPECT_EQ(zel_search_catalog_name(nullptr, out), 0);
  // The component appears twice in the result: 251 + 1 + 250 + 6 = 508 characters, too many for
  // the 260 of the buffer.
  std::u16string deep = u"/" + std::u16string(250, u'd');
  EXPECT_EQ(zel_search_catalog_name(deep.c_str(), out), 0);

  // Record 2 starts at 65 and later ones follow at a fixed stride, 65 + (n - 2) * stride. The
  // stride is the first argument plus one for 200 and 260, but 257 for 150 and 261. So 200 with
  // record 4 gives 65 + 2 * 201 = 467.
  EXPECT_EQ(zel_search_catalog_record_offset(150, 2), 65);
  EXPECT_EQ(zel_search_catalog_record_offset(150, 3), 65 + 257);
  EXPECT_EQ(zel_search_catalog_record_offset(261, 3), 65 + 257);
  EXPECT_EQ(zel_search_catalog_record_offset(200, 4), 65 + 2 * 201);
  EXPECT_EQ(zel_search_catalog_record_offset(260, 3), 65 + 261);
}

}  // namespace
