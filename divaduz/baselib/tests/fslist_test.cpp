// Directory lists and entry information, judged by the C++ library's
// filesystem functions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "baselib/btkfsinfo.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Sets up one subdirectory and four files for each test, two of them with the extension the
// pattern test looks for.
class ListDir : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "sub");
    // Each file contains its own name, so its size is the length of the name: 5 bytes for a.kcf.
    for (const char* n : {"a.kcf", "b.kcf", "a.txt", "noext"}) zvt::FileText(dir_ / n) << n;
  }
  static std::set<std::string> names(const btkFSList& list) {
    std::set<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.insert(list.GetAt(i)->GetName().Text());
    return out;
  }
  zvt::TempDir scratch_{"zv_fslist"};
  fs::path dir_ = scratch_.path();
};

TEST_F(ListDir, PatternKeepsMatchingNamesOnly) {
  btkFSEntry d(dir_.string().c_str());
  btkFSList kcf(d, "*.kcf");
  EXPECT_EQ(names(kcf), (std::set<std::string>{"a.kcf", "b.kcf"}));
  // Without a pattern, names without an extension and directories are listed too, but not "." and
  // "..".
  btkFSList all(d);
  EXPECT_EQ(names(all), (std::set<std::string>{"a.kcf", "b.kcf", "a.txt", "noext", "sub"}));
  for (int i = 0; i < all.Count(); ++i) {
    btkFSEntryInfo* e = all.GetAt(i);
    EXPECT_FALSE(e->IsValid());  // nothing read yet
    EXPECT_EQ(std::string(e->GetParent().NativeText()), dir_.string());
    EXPECT_EQ(e->AsInfo(), e);
  }
  all.Clear();
  EXPECT_EQ(all.Count(), 0);
  // An empty entry, a missing directory and a plain file each give an empty list, so callers can
  // loop over the result without a check.
  EXPECT_EQ(btkFSList(btkFSEntry(), "*").Count(), 0);
  EXPECT_EQ(btkFSList(btkFSEntry((dir_ / "missing").string().c_str())).Count(), 0);
  EXPECT_EQ(btkFSList(btkFSEntry((dir_ / "a.txt").string().c_str())).Count(), 0);
}

TEST_F(ListDir, RefreshCachesTypeSizeAndTime) {
  btkFSEntryInfo file((dir_ / "a.kcf").string().c_str());
  ASSERT_TRUE(file.Refresh());
  EXPECT_TRUE(file.IsValid());
  EXPECT_TRUE(file.IsFile());
  EXPECT_FALSE(file.IsDirectory());
  EXPECT_FALSE(file.IsLink());
  EXPECT_EQ(file.Size(), 5u);
  const auto when = fs::last_write_time(dir_ / "a.kcf");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(when).time_since_epoch()).count();
  // Both sides are whole seconds since the Unix epoch; the library's finer fraction is cut off
  // before comparing.
  EXPECT_EQ(file.GetModifyTime().Seconds(), seconds);
  // The cache holds until the next Refresh.
  fs::remove(dir_ / "a.kcf");
  // A directory takes the file's name, so the cached and the live answer now differ.
  fs::create_directory(dir_ / "a.kcf");
  EXPECT_TRUE(file.IsFile());
  EXPECT_FALSE(file.IsFileUncached());
  ASSERT_TRUE(file.Refresh());
  EXPECT_TRUE(file.IsDirectory());
  fs::remove(dir_ / "a.kcf");
  // A failed Refresh also drops the old cache. Otherwise the entry would go on calling itself a
  // directory.
  EXPECT_FALSE(file.Refresh());
  EXPECT_FALSE(file.IsValid());
  EXPECT_FALSE(file.IsDirectory());  // asked live again

  btkFSEntryInfo info;
  EXPECT_TRUE(info.Update(btkFSEntry((dir_ / "noext").string().c_str())));
  const int64_t first = info.ModificationTime();
  // A second Update on an unchanged file succeeds again and yields the same time.
  EXPECT_TRUE(info.Update(btkFSEntry((dir_ / "noext").string().c_str())));
  EXPECT_EQ(info.ModificationTime(), first);
  EXPECT_FALSE(info.Update(btkFSEntry((dir_ / "gone").string().c_str())));
}

}  // namespace
