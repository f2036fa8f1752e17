// The directory cache: lending kept listings, second readers, invalidation
// and the auto-caching switch.

#include <algorithm>
#include <vector>

#include "fa_test_support.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

namespace {

// Checks on real temporary directories that a listing kept in memory is lent to one reader at a
// time and taken back on close. Each test registers a directory or turns auto-caching on, opens it
// through a directory object and compares zfa_dir_cache_count with a count taken earlier, since
// that count is not tied to one directory. ZFA_F_BORROWED_STREAM tells whether an open was served
// from the cache. The helper here drains a directory that is already open and sorts the names,
// because the order of a directory is not fixed.
std::vector<std::string> list(Zfa* dir) {
  std::vector<std::string> names;
  Zfa* entry = nullptr;
  zfa_alloc_zel_file(&entry);
  while (zfa_dir_read_next(dir, entry) == ZFA_OK) {
    char name[ZFA_NAME_SIZE];
    zfa_get_full_name_low(entry, name, 0, 0x18);
    names.push_back(name);
  }
  zfa_free_zel_file(&entry);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ZfaDirCache, ListedDirectoryIsLentAndGivenBack) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "a");
  zfa_dir_cache_list_add(dir.path().c_str());
  // Taken after the registration, so the one added by the open below is the listing itself and not
  // the registered name.
  int before = zfa_dir_cache_count();
  ZfaHolder first(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(first), ZFA_OK);
  EXPECT_EQ(zfa_dir_cache_count(), before + 1);
  EXPECT_TRUE(first->flags & ZFA_F_BORROWED_STREAM);
  EXPECT_EQ(list(first), (std::vector<std::string>{"a.txt"}));

  // A second reader while the first still reads lists on its own.
  write_bytes(dir.file("b.txt"), "b");
  // The notice about a second reader goes to standard output, so the run mode is set and the
  // capture begun before the open that prints it.
  RunModeScope mode(1);
  zvt::CaptureStd capture(1);
  ZfaHolder second(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(second), ZFA_OK);
  EXPECT_NE(capture.text().find("two people reading the same dir, second one the hard way"), std::string::npos);
  EXPECT_FALSE(second->flags & ZFA_F_BORROWED_STREAM);
  EXPECT_EQ(list(second), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(zfa_close(second), ZFA_OK);

  // Given back, the kept listing serves the next reader (without b.txt).
  EXPECT_EQ(zfa_close(first), ZFA_OK);
  ZfaHolder third(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(third), ZFA_OK);
  EXPECT_TRUE(third->flags & ZFA_F_BORROWED_STREAM);
  // The first reader had read to the end, so seeing a.txt again shows that a kept listing starts
  // from the top for its next borrower.
  EXPECT_EQ(list(third), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(zfa_close(third), ZFA_OK);

  // A change made through the layer drops the entry.
  ZfaHolder made(zfa_open_by_name(dir.file("c.txt").c_str(), "w", 0));
  ASSERT_NE(made.z, nullptr);
  zfa_close(made);
  EXPECT_EQ(zfa_dir_cache_count(), before);
  // With the entry gone, the same object reads the directory afresh and both later files appear.
  ASSERT_EQ(zfa_open_dir(third), ZFA_OK);
  EXPECT_EQ(list(third), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  zfa_close(third);
}

TEST(ZfaDirCache, InvalidatedWhileLentGoesAwayOnReturn) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "a");
  zfa_dir_cache_list_add(dir.path().c_str());
  ZfaHolder reader(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(reader), ZFA_OK);
  int with_entry = zfa_dir_cache_count();
  // The name carries a trailing slash here but was registered without one; both have to lead to
  // the same entry.
  zfa_dir_cache_invalidate_name((dir.path() + "/").c_str());
  EXPECT_EQ(zfa_dir_cache_count(), with_entry);  // still lent
  EXPECT_EQ(list(reader), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(zfa_close(reader), ZFA_OK);
  EXPECT_EQ(zfa_dir_cache_count(), with_entry - 1);
}

TEST(ZfaDirCache, AutoCachingOffDropsUnlistedEntries) {
  zvt::TempDir dir;
  // This new folder is not registered, so its listing can be kept only by auto-caching.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("auto")));
  int before = zfa_dir_cache_count();
  // The call returns the setting it replaces: 0 here, 1 when it is switched off below.
  EXPECT_EQ(zfa_set_autocache(1), 0);
  ZfaHolder d(zfa_new_from_dir_name(dir.file("auto").c_str()));
  ASSERT_EQ(zfa_open_dir(d), ZFA_OK);
  EXPECT_EQ(zfa_close(d), ZFA_OK);
  EXPECT_EQ(zfa_dir_cache_count(), before + 1);
  EXPECT_EQ(zfa_set_autocache(0), 1);
  EXPECT_EQ(zfa_dir_cache_count(), before);
}

TEST(ZfaDirCache, InvalidateByPath) {
  zvt::TempDir dir;
  zfa_dir_cache_list_add(dir.path().c_str());
  int before = zfa_dir_cache_count();
  ZfaHolder d(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(d), ZFA_OK);
  // Closed first, because an entry still lent would outlive the invalidation and the count would
  // not drop.
  ASSERT_EQ(zfa_close(d), ZFA_OK);
  EXPECT_EQ(zfa_dir_cache_count(), before + 1);
  zfa_dir_cache_invalidate_path(dir.path().c_str());  // an existing folder names itself
  EXPECT_EQ(zfa_dir_cache_count(), before);
}
