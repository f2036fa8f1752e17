// Directory scans: patterns, version filters, merging, sorting and the
// per-thread result pool.

#include <algorithm>
#include <vector>

#include "fa_test_support.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfascan.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

namespace {

// Copies the names into strings, so a list taken here stays readable after a later scan has freed
// the objects in the array. The names come back without their folder but with the version, as in
// "a.prt.3".
std::vector<std::string> names_of(Zfa** array, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[ZFA_NAME_SIZE];
    zfa_get_full_name_low(array[i], name, 0, 0x38);
    names.push_back(name);
  }
  return names;
}

class ZfaScan : public ::testing::Test {
 protected:
  // Seven files and one folder. The counts 7 and 8 in the tests below come from this list, so an
  // entry added here changes them. "x.prtx" is the near miss: it begins like a .prt name and must
  // not match "*.prt".
  void SetUp() override {
    for (const char* name : {"a.prt", "a.prt.3", "a.prt.1", "b.asm.2", "c.drw", "notes.txt", "x.prtx"})
      write_bytes(dir_.file(name), "x");
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file("sub")));
    d_ = zfa_new_from_dir_name(dir_.path().c_str());
    ASSERT_NE(d_, nullptr);
  }
  void TearDown() override { zfa_free_zel_file(&d_); }
  zvt::TempDir dir_;
  Zfa* d_ = nullptr;
};

}  // namespace

// "b.asm.2" fits "*.asm" and "a.prt.1" fits "*.prt", yet mode 0 drops both because they carry a
// version. Only the plain "a.prt" is left.
TEST_F(ZfaScan, PatternsWithModeZeroListUnversionedMatches) {
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir_pattern(d_, ZFA_SCAN_FILES | ZFA_SCAN_SORT, u"*.prt,*.asm", &count, &array, 0), ZFA_OK);
  EXPECT_EQ(names_of(array, count), (std::vector<std::string>{"a.prt"}));
}

// Taken literally, "*.prt*" would also match "x.prtx". With the last star dropped it reads as
// "*.prt", and mode 2 then keeps the versions, with the unversioned name sorted first.
TEST_F(ZfaScan, TrailingStarIsDroppedFromTypedPatterns) {
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir_pattern(d_, ZFA_SCAN_FILES | ZFA_SCAN_SORT, u"*.prt*", &count, &array, 2), ZFA_OK);
  EXPECT_EQ(names_of(array, count), (std::vector<std::string>{"a.prt", "a.prt.1", "a.prt.3"}));
}

// Mode 1 folds "a.prt", "a.prt.1" and "a.prt.3" into the one entry "a.prt.3". The call does not
// ask for sorting, but the expected list still has a before b.
TEST_F(ZfaScan, MergeKeepsOneEntryWithTheHighestVersion) {
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir_pattern(d_, ZFA_SCAN_FILES, u"*.prt,*.asm", &count, &array, 1), ZFA_OK);
  EXPECT_EQ(names_of(array, count), (std::vector<std::string>{"a.prt.3", "b.asm.2"}));
}

TEST_F(ZfaScan, FilesAndDirectoriesByFlag) {
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_DIRS, nullptr, nullptr, &count, &array), ZFA_OK);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(zfa_is_dir_object(array[0]));
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES | ZFA_SCAN_DIRS | ZFA_SCAN_SORT, nullptr, nullptr, &count, &array), ZFA_OK);
  // Seven files plus the folder "sub" from SetUp.
  EXPECT_EQ(count, 8);
  EXPECT_TRUE(zfa_is_dir_object(array[count - 1]));  // directories sort last
  char name[ZFA_NAME_SIZE];
  ASSERT_EQ(zfa_get_full_name(array[0], name), ZFA_OK);
  EXPECT_EQ(std::string(name), dir_.file("a.prt"));
  // The scan must leave the folder object closed, as it found it.
  EXPECT_FALSE(zfa_is_open(d_));
  EXPECT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES, nullptr, nullptr, nullptr, &array), ZFA_ERR_BAD_NAME);
  // Making an object for a folder that does not exist is no error here; the scan is what reports
  // it.
  ZfaHolder missing(zfa_new_from_dir_name(dir_.file("nothere").c_str()));
  EXPECT_EQ(zfa_scandir(missing, ZFA_SCAN_FILES, nullptr, nullptr, &count, &array), ZFA_ERR_CANT_OPEN);
}

// Names whose bytes are not UTF-8, of a file and of a folder, are left out
// alone: every other entry of the folder is listed.
TEST_F(ZfaScan, ANameThatIsNoTextLeavesTheRestListed) {
  // The bytes ff and fe occur nowhere in UTF-8. The name on the next line is a lead byte without
  // its continuation byte, and the folder below it ends in a continuation byte without a lead.
  write_bytes(dir_.file("bad\xff\xfe.prt"), "x");
  write_bytes(dir_.file("\xc3("), "x");
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("dir\x80")));
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES | ZFA_SCAN_SORT, nullptr, nullptr, &count, &array), ZFA_OK);
  EXPECT_EQ(names_of(array, count),
            (std::vector<std::string>{"a.prt", "a.prt.1", "a.prt.3", "b.asm.2", "c.drw", "notes.txt", "x.prtx"}));
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_DIRS, nullptr, nullptr, &count, &array), ZFA_OK);
  ASSERT_EQ(count, 1);
  char name[ZFA_NAME_SIZE];
  ASSERT_EQ(zfa_get_full_name(array[0], name), ZFA_OK);
  EXPECT_EQ(std::string(name), dir_.file("sub/"));
  // "bad\xff\xfe.prt" ends in .prt too, so a pattern scan must skip it just as the plain scan
  // does.
  ASSERT_EQ(zfa_scandir_pattern(d_, ZFA_SCAN_FILES | ZFA_SCAN_SORT, u"*.prt", &count, &array, 0), ZFA_OK);
  EXPECT_EQ(names_of(array, count), (std::vector<std::string>{"a.prt"}));
}

// A name whose entry would name another thing is left out: "notes.txt."
// reads as the listed "notes.txt", "..." as the parent folder.
TEST_F(ZfaScan, ANameThatReadsAsAnotherThingIsLeftOut) {
  // "lone." has no listed twin, so a trailing dot alone is enough to leave a file out.
  for (const char* name : {"notes.txt.", "...", "lone."}) write_bytes(dir_.file(name), "x");
  // A folder's name is its last path element, which keeps its dots.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("sub.")));
  int count = 0;
  Zfa** array = nullptr;
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES | ZFA_SCAN_SORT, nullptr, nullptr, &count, &array), ZFA_OK);
  EXPECT_EQ(names_of(array, count),
            (std::vector<std::string>{"a.prt", "a.prt.1", "a.prt.3", "b.asm.2", "c.drw", "notes.txt", "x.prtx"}));
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_DIRS | ZFA_SCAN_SORT, nullptr, nullptr, &count, &array), ZFA_OK);
  std::vector<std::string> folders;
  for (int i = 0; i < count; ++i) {
    char name[ZFA_NAME_SIZE];
    ASSERT_EQ(zfa_get_full_name(array[i], name), ZFA_OK);
    folders.push_back(name);
  }
  EXPECT_EQ(folders, (std::vector<std::string>{dir_.file("sub/"), dir_.file("sub./")}));
}

// A scan without ZFA_SCAN_CALLER_OWNS frees the objects of the pooled scan before it. Two such
// scans follow, and the first list must outlive both, since its owner is the caller.
TEST_F(ZfaScan, CallerOwnedResultsSurviveTheNextScan) {
  int count = 0, other = 0;
  Zfa** mine = nullptr;
  Zfa** pooled = nullptr;
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES | ZFA_SCAN_CALLER_OWNS, nullptr, nullptr, &count, &mine), ZFA_OK);
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES, nullptr, nullptr, &other, &pooled), ZFA_OK);
  ASSERT_EQ(zfa_scandir(d_, ZFA_SCAN_FILES, nullptr, nullptr, &other, &pooled), ZFA_OK);  // frees the first pool
  EXPECT_EQ(count, 7);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(zfa_valid(mine[i]));
  // Frees the list and sets the caller's pointer to null.
  zfa_free_list(&mine);
  EXPECT_EQ(mine, nullptr);
}

TEST_F(ZfaScan, PrintsTheList) {
  int count = 0;
  Zfa** array = nullptr;
  // The capture has to exist before the scan, because the list is printed during the call.
  zvt::CaptureStd capture(1);
  ASSERT_EQ(zfa_scandir_pattern(d_, ZFA_SCAN_FILES | ZFA_SCAN_PRINT, u"c*", &count, &array, 2), ZFA_OK);
  std::string out = capture.text();
  // rfind with position 0 can match only at the start, so this checks that the output begins with
  // the heading. "c*" fits "c.drw" alone, hence 1 entry.
  EXPECT_EQ(out.rfind("\nA list of 1 entries from zfa_scandir():\n" + std::string(40, '-') + "\n", 0), 0u) << out;
  EXPECT_NE(out.find("      name: c\n"), std::string::npos);
}
