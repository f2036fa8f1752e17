// File-system operations of entries on a scratch directory: type and access
// tests, directory creation, copies, recursive removal, read-only, absolute
// paths, special directories and the status codes (from real errors and
// from faults injected through the run-time wrapper table). The C++
// library's filesystem functions set up and judge the results.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "baselib/btkfsentry.h"
#include "baselib/btkfsinfo.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/file.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch directory of its own and a started runtime, whose wrapper table the
// fault tests may replace. The tests act through btkFSEntry or the btk_fs functions, then judge
// the disk with std::filesystem, so the code under test does not vouch for itself. The helpers
// take names relative to the scratch directory.
class Scratch : public testing::Test {
 protected:
  void SetUp() override {
    // Started before any test installs hooks: the start fills the table.
    ASSERT_EQ(rtlcore_acquire(), 0);
  }
  // The hooks go first, so that a test which stops halfway leaves no replaced functions to the
  // next one. Then every entry gets its owner bits back, since tests leave read-only files behind.
  // The loop body runs before the iterator steps into a directory, so a locked one is opened up in
  // time. Failures of the permission calls land in ec and do not throw.
  void TearDown() override {
    btk_wrappers_restore();
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(dir_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const { zvt::FileText(dir_ / name) << text; }
  std::string read(const std::string& name) const {
    return zvt::file_bytes(dir_ / name);
  }
  // Lists direct children only. A set makes the comparison independent of the order in which the
  // directory is read.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  // True when none of the three write bits is set; one left for group or others is enough to make
  // it false. fs::status follows links, so for a link this tells about the target.
  static bool read_only(const fs::path& p) {
    return (fs::status(p).permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
           fs::perms::none;
  }

  // Must stay above dir_: members are initialised in the order of declaration, and dir_ reads its
  // path from here.
  zvt::TempDir scratch_{"zv_fsentry"};
  fs::path dir_ = scratch_.path();
};

TEST(FsStatus, Win32ErrorsAndErrnoMapToTheirCodes) {
  struct E {
    DWORD error;
    int status;
  };
  // Many errors share a status: 2 (no such file) and 3 (no such path) both give 261. Full HRESULT
  // values are taken as well as plain codes, so 0x80070005 gives 264 just as 5 does. Error 0 gives
  // 266, not 0, so the mapping cannot serve as a test for success.
  for (E e : {E{995, 256}, E{1117, 256}, E{0x80028CA2u, 256}, E{1816, 257}, E{39, 258}, E{112, 258},
              E{0x80030070u, 258}, E{32, 260}, E{206, 260}, E{2, 261}, E{3, 261}, E{267, 261}, E{1751, 261},
              E{80, 262}, E{145, 262}, E{183, 262}, E{5, 264}, E{12, 264}, E{65, 264}, E{994, 264},
              E{0x80030005u, 264}, E{0x80070005u, 264}, E{162, 265}, E{111, 266}, E{0, 266}, E{87, 266}})
    EXPECT_EQ(btk_fs_status_from_error(e.error), e.status) << e.error;
  struct X {
    int err;
    int status;
  };
  for (X x : {X{ENOENT, 261}, X{EEXIST, 262}, X{ENOTEMPTY, 262}, X{EACCES, 264}, X{EPERM, 264}, X{ENOSPC, 258},
              X{EBUSY, 260}, X{ENAMETOOLONG, 260}}) {
    // Takes the whole way of a failed system call: errno becomes a Win32 error, that becomes the
    // thread's last error, and the status is read from there. ENOENT must so arrive at 261, the
    // status that errors 2 and 3 have in the table above.
    SetLastError(plat_error_from_errno(x.err));
    EXPECT_EQ(btk_fs_status_from_last_error(), x.status) << x.err;
  }
}

TEST_F(Scratch, CreateDirectoryOnAnExistingOneFailsWith262) {
  btkFSEntry d(dir_.string().c_str());
  EXPECT_FALSE(d.CreateDirectory(false));
  EXPECT_EQ(d.Status(), BTK_FS_EXISTS);
  // With false, missing parents are not created: "no" does not exist, so the call fails and
  // "no/parent" is reported as not found.
  btkFSEntry orphan(path("no/parent").c_str());
  EXPECT_FALSE(orphan.CreateDirectory(false));
  EXPECT_EQ(orphan.Status(), BTK_FS_NOT_FOUND);
  btkFSEntry deep(path("a/b/c").c_str());
  // Sets a status that no success would produce, so that the check below can tell a kept status
  // from one reset to 0.
  deep.SetStatus(BTK_FS_NOT_FOUND);
  EXPECT_TRUE(deep.CreateDirectory(true));
  EXPECT_TRUE(fs::is_directory(dir_ / "a/b/c"));
  EXPECT_EQ(deep.Status(), BTK_FS_NOT_FOUND);  // a success keeps the previous status
  EXPECT_TRUE(deep.IsDirectory());
  EXPECT_FALSE(deep.IsFile());
  // A directory that is not empty cannot go by itself.
  EXPECT_EQ(btk_fs_remove_one(path("a").c_str()), BTK_FS_EXISTS);
}

TEST_F(Scratch, InjectedFaultsGiveTheirStatus) {
  btk_wrapper_record hooks{};
  // The table holds plain function pointers, so a replacement must be a lambda without captures.
  // It sets the last error before it returns FALSE because the status is derived from that error.
  hooks.CreateDirectoryA = [](LPCSTR, LPSECURITY_ATTRIBUTES) -> BOOL {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  btk_wrappers_hook(&hooks);
  btkFSEntry full(path("full").c_str());
  EXPECT_FALSE(full.CreateDirectory(false));
  EXPECT_EQ(full.Status(), BTK_FS_DISK_FULL);
  hooks.CreateDirectoryA = [](LPCSTR, LPSECURITY_ATTRIBUTES) -> BOOL {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  };
  // The changed record is handed over again, so that the next call meets the second fault.
  btk_wrappers_hook(&hooks);
  EXPECT_FALSE(full.CreateDirectory(true));
  EXPECT_EQ(full.Status(), BTK_FS_ACCESS_DENIED);
  btk_wrappers_restore();
  // The same entry now succeeds with the real function. An existing directory would make this call
  // fail, so it also shows that the two faulted attempts created nothing.
  EXPECT_TRUE(full.CreateDirectory(false));
}

TEST_F(Scratch, TypesOfEmptyAndDriveEntries) {
  // A bare drive in Windows style is neither file nor directory, like the entry with no path at
  // all.
  btkFSEntry empty, drive("C:", btkPathStyle::windows);
  EXPECT_FALSE(empty.IsFile());
  EXPECT_FALSE(empty.IsDirectory());
  EXPECT_FALSE(empty.Exists());
  EXPECT_FALSE(drive.IsFile());
  EXPECT_FALSE(drive.IsDirectory());
  write("f", "x");
  btkFSEntry f(path("f").c_str());
  EXPECT_TRUE(f.IsFile());
  EXPECT_TRUE(f.IsFileUncached());
  EXPECT_FALSE(f.IsDirectory());
  EXPECT_TRUE(f.Exists());
  EXPECT_TRUE(f.IsReadable());
  EXPECT_FALSE(f.IsLink());
  // A plain entry carries no cached information and answers null; btkFSEntryInfo returns itself
  // here.
  EXPECT_EQ(f.AsInfo(), nullptr);
}

TEST_F(Scratch, CopyFilesAndTrees) {
  write("src.txt", "payload");
  fs::create_directory(dir_ / "into");
  btkFSEntry src(path("src.txt").c_str());
  // The target is an existing directory, so the file goes into it. For a target that does not
  // exist, as copy.txt below, the target's path is the name of the copy.
  EXPECT_TRUE(src.CopyTo(btkFSEntry(path("into").c_str())));
  EXPECT_EQ(read("into/src.txt"), "payload");  // inside the directory, under its name
  // A read-only source gives a read-only copy.
  fs::permissions(dir_ / "src.txt", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(src.CopyTo(btkFSEntry(path("copy.txt").c_str())));
  EXPECT_TRUE(read_only(dir_ / "copy.txt"));
  EXPECT_EQ(read("copy.txt"), "payload");
  // Copied onto itself, the file is not emptied.
  fs::permissions(dir_ / "src.txt", fs::perms::owner_all);
  // The source is writable again by now, so the refusal comes from source and target being the
  // same file and not from its permissions.
  EXPECT_FALSE(src.CopyTo(src));
  EXPECT_EQ(src.Status(), BTK_FS_SHARING);
  EXPECT_EQ(read("src.txt"), "payload");
  btkFSEntry missing(path("missing").c_str());
  // The status is left on the source entry, on which CopyTo was called, and not on the target.
  EXPECT_FALSE(missing.CopyTo(btkFSEntry(path("x").c_str())));
  EXPECT_EQ(missing.Status(), BTK_FS_NOT_FOUND);

  fs::create_directories(dir_ / "tree/sub");
  write("tree/a", "A");
  write("tree/sub/b", "B");
  btkFSEntry tree(path("tree").c_str());
  // btk_fs_copy returns the status itself, with 0 for success. Neither tree2 nor deeper exists, so
  // both are created, and deeper becomes the copy of tree: tree/a arrives as tree2/deeper/a, not
  // as tree2/deeper/tree/a.
  EXPECT_EQ(btk_fs_copy(tree, btkFSEntry(path("tree2/deeper").c_str())), 0);
  EXPECT_EQ(read("tree2/deeper/a"), "A");
  EXPECT_EQ(read("tree2/deeper/sub/b"), "B");
  // Into itself it would never end.
  EXPECT_EQ(btk_fs_copy(tree, btkFSEntry(path("tree/sub/again").c_str())), BTK_FS_ERROR);
  // The refusal must come before anything is written, so not even the target directory may be
  // there.
  EXPECT_FALSE(fs::exists(dir_ / "tree/sub/again"));
}

TEST_F(Scratch, RemoveTakesReadOnlyFilesAndNeverFollowsLinks) {
  fs::create_directories(dir_ / "tree/sub");
  write("tree/sub/locked", "x");
  fs::permissions(dir_ / "tree/sub/locked", fs::perms::owner_read);
  fs::create_directories(dir_ / "outside/deeper");
  write("outside/keep", "precious");
  write("outside/locked", "also precious");
  fs::permissions(dir_ / "outside/locked", fs::perms::owner_read);
  // Links to the outside directory stand both at the top of the tree and one level down, so the
  // first step and the recursion are both tried. Following either would delete the files in
  // outside.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree/link");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree/sub/deep_link");
  fs::create_symlink(dir_ / "outside/locked", dir_ / "tree/file_link");
  // A link whose target does not exist still occupies its directory. Were it skipped as missing,
  // tree would not be empty and could not be removed.
  fs::create_symlink(dir_ / "nowhere", dir_ / "tree/dangling");
  btkFSEntry tree(path("tree").c_str());
  EXPECT_TRUE(tree.Remove());
  // symlink_status looks at the name itself. Plain fs::exists on the path would follow a link and
  // could report a remaining one as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "tree")));
  EXPECT_EQ(read("outside/keep"), "precious");
  EXPECT_EQ(read("outside/locked"), "also precious");
  EXPECT_TRUE(read_only(dir_ / "outside/locked"));  // the link's target was not made writable
  EXPECT_TRUE(fs::is_directory(dir_ / "outside/deeper"));
  EXPECT_FALSE(tree.Remove());  // nothing left to remove
  write("plain", "x");
  EXPECT_TRUE(btkFSEntry(path("plain").c_str()).Remove());
  EXPECT_EQ(btk_fs_remove_tree(path("plain").c_str()), BTK_FS_NOT_FOUND);
  // A link named itself goes, and only the link.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "top_link");
  EXPECT_TRUE(btkFSEntry(path("top_link").c_str()).Remove());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "top_link")));
  EXPECT_EQ(read("outside/keep"), "precious");
}

// Links are told as such (the attributes carry the reparse-point bit) and
// keep their target's type for the plain tests, as Windows links do.
TEST_F(Scratch, LinksAreToldAsLinks) {
  write("file", "12345");
  fs::create_directory(dir_ / "dir");
  fs::create_symlink(dir_ / "file", dir_ / "file_link");
  fs::create_directory_symlink(dir_ / "dir", dir_ / "dir_link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  // For each name, the expected answers of a plain entry. A dangling link counts as a file as well
  // as a link, while a missing name is none of the three.
  struct Case {
    const char* name;
    bool link, file, directory;
  } cases[] = {
      {"file", false, true, false},     {"dir", false, false, true},      {"file_link", true, true, false},
      {"dir_link", true, false, true},  {"dangling", true, true, false},  {"missing", false, false, false},
  };
  for (const Case& c : cases) {
    // Checks the table's own claim against the library first, so a scratch directory set up
    // wrongly is not blamed on the entry.
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir_ / c.name)), c.link) << c.name;
    btkFSEntry e(path(c.name).c_str());
    EXPECT_EQ(e.IsLink(), c.link) << c.name;
    EXPECT_EQ(e.IsFile(), c.file) << c.name;
    EXPECT_EQ(e.IsDirectory(), c.directory) << c.name;
    // Entry information answers live until it is refreshed, then from its
    // cache, where a link is neither a file nor a directory.
    btkFSEntryInfo info(path(c.name).c_str());
    EXPECT_EQ(info.IsLink(), c.link) << c.name;
    // Refresh fails for "missing", which skips the cached checks. For "file_link" the plain entry
    // says link and file, but the refreshed information says link only: c.file && !c.link is
    // false.
    if (info.Refresh()) {
      EXPECT_EQ(info.IsLink(), c.link) << c.name;
      EXPECT_EQ(info.IsFile(), c.file && !c.link) << c.name;
      EXPECT_EQ(info.IsDirectory(), c.directory && !c.link) << c.name;
    }
  }
  btkFSList list(btkFSEntry(dir_.string().c_str()));
  std::set<std::string> links;
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetAt(i)->IsLink()) links.insert(list.GetAt(i)->GetName().Text());
  EXPECT_EQ(links, (std::set<std::string>{"file_link", "dir_link", "dangling"}));
  EXPECT_FALSE(btkFSEntry().IsLink());
}

TEST_F(Scratch, ReadOnlyAndWritable) {
  write("f", "x");
  btkFSEntry f(path("f").c_str());
  // Writability is tried out by creating a probe file next to the entry, hence the check of the
  // names that follows.
  EXPECT_TRUE(f.IsWritable());
  EXPECT_EQ(names(), (std::set<std::string>{"f"}));  // the probe is gone again
  ASSERT_TRUE(f.SetReadOnly(true));
  EXPECT_TRUE(read_only(dir_ / "f"));
  EXPECT_FALSE(f.IsWritable());
  EXPECT_EQ(names(), (std::set<std::string>{"f"}));
  ASSERT_TRUE(f.SetReadOnly(false));
  EXPECT_FALSE(read_only(dir_ / "f"));
  EXPECT_TRUE(btkFSEntry(dir_.string().c_str()).IsWritable());
  EXPECT_FALSE(btkFSEntry(path("none").c_str()).IsWritable());
  EXPECT_FALSE(btkFSEntry(path("none").c_str()).SetReadOnly(true));
}

// The probe is a name the system makes unique by creating it; the probe is
// then only opened as it exists, so no file that was there before is ever
// opened, emptied or deleted.
TEST_F(Scratch, WritabilityProbeIsAFreshUniqueFile) {
  // Static because the lambdas below capture nothing and can reach only objects of static storage.
  static btk_wrapper_record real{};
  static int probes = 0, opens = 0, other_dispositions = 0;
  // Must run before the hooks are installed. Read afterwards, the record would hold the
  // replacements, and each would call itself without end.
  btk_wrappers_current(&real);
  btk_wrapper_record hooks{};
  hooks.GetTempFileNameA = [](LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR buffer) {
    ++probes;
    EXPECT_STREQ(prefix, "wtest");
    EXPECT_EQ(unique, 0u);
    return real.GetTempFileNameA(dir, prefix, unique, buffer);
  };
  hooks.CreateFileA = [](LPCSTR p, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                         DWORD flags, HANDLE templ) {
    ++opens;
    // Other dispositions can create a file or empty an existing one; OPEN_EXISTING does neither.
    if (disposition != OPEN_EXISTING) ++other_dispositions;
    return real.CreateFileA(p, access, share, sa, disposition, flags, templ);
  };
  btk_wrappers_hook(&hooks);
  write("f", "keep me");
  btkFSEntry f(path("f").c_str());
  EXPECT_TRUE(f.IsWritable());
  EXPECT_TRUE(btkFSEntry(dir_.string().c_str()).IsWritable());
  btk_wrappers_restore();
  // Two IsWritable calls, on a file and on a directory, make one probe and one open each.
  EXPECT_EQ(probes, 2);
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(other_dispositions, 0);
  EXPECT_EQ(read("f"), "keep me");
  EXPECT_EQ(names(), (std::set<std::string>{"f"}));
}

TEST_F(Scratch, ExecutableByPermissionHereAndByExtensionInWindowsStyle) {
  write("tool", "#!/bin/sh\n");
  write("data", "x");
  fs::permissions(dir_ / "tool", fs::perms::owner_exec, fs::perm_options::add);
  // Mode 1 asks for execution. Here the permission bit decides, and a directory is refused
  // although its own execute bits are set.
  EXPECT_TRUE(btkFSEntry(path("tool").c_str()).TestAccess(1));
  EXPECT_FALSE(btkFSEntry(path("data").c_str()).TestAccess(1));
  EXPECT_FALSE(btkFSEntry(dir_.string().c_str()).TestAccess(1));
  for (const char* n : {"x.exe", "x.Bat", "x.com", "x.dll", "x"}) write(n, "");
  // The Windows-style names below are relative, so they are looked up in the current directory.
  fs::current_path(dir_);
  // The extension counts regardless of case, as x.Bat shows, but is not enough alone: none.exe
  // does not exist and is refused.
  for (auto [name, runs] : {std::pair{"x.exe", true}, std::pair{"x.Bat", true}, std::pair{"x.com", true},
                            std::pair{"x.dll", false}, std::pair{"x", false}, std::pair{"none.exe", false}})
    EXPECT_EQ(btkFSEntry(name, btkPathStyle::windows).TestAccess(1), runs) << name;
}

TEST_F(Scratch, AbsolutePathsAndAncestors) {
  fs::current_path(dir_);
  btkFSEntry rel("a/b");
  EXPECT_TRUE(rel.MakeAbsolute());
  // Compared with the current directory as the system reports it, which may be spelled differently
  // from dir_ if that path contains a link.
  EXPECT_EQ(std::string(rel.NativeText()), (fs::current_path() / "a/b").string());
  btkFSEntry abs("/x");
  EXPECT_TRUE(abs.MakeAbsolute());
  EXPECT_STREQ(abs.NativeText(), "/x");
  btkFSEntry cwd;
  EXPECT_TRUE(cwd.SetToCurrentDirectory());
  EXPECT_EQ(std::string(cwd.NativeText()), fs::current_path().string());
  // None of the three last parts exists, so the search climbs from dir through such and no to the
  // scratch directory.
  btkFSEntry deep(path("no/such/dir").c_str());
  EXPECT_EQ(std::string(deep.FindExistingAncestor().Text()), dir_.string());
  btkString out;
  btkFSEntry("/no/such/place").NearestExisting(out);
  EXPECT_STREQ(out.Text(), "/");
  // In Windows style the climb ends at the drive, which does not exist here either, so the result
  // is empty.
  EXPECT_TRUE(btkFSEntry("C:\\no\\such", btkPathStyle::windows).FindExistingAncestor().IsEmpty());
}

TEST_F(Scratch, HomeAndTemporaryDirectories) {
  SetEnvironmentVariableA("HOME", "/home/someone");
  btkFSEntry home;
  EXPECT_TRUE(btk_home_dir(&home));
  EXPECT_STREQ(home.NativeText(), "/home/someone");
  // A null value removes the variable, and without HOME there is no fallback.
  SetEnvironmentVariableA("HOME", nullptr);
  EXPECT_FALSE(btk_home_dir(&home));
  EXPECT_EQ(home.Status(), BTK_FS_ERROR);
  btkFSEntry win("", btkPathStyle::windows);
  SetEnvironmentVariableA("HOMEDRIVE", "C:");
  SetEnvironmentVariableA("HOMEPATH", "\\Users\\u");
  EXPECT_TRUE(btk_home_dir(&win));
  EXPECT_STREQ(win.NativeText(), "C:\\Users\\u");
  // HOMEPATH is still good, so the overlong drive alone makes the call fail.
  SetEnvironmentVariableA("HOMEDRIVE", "TOOLONG");
  EXPECT_FALSE(btk_home_dir(&win));

  btkFSEntry temp;
  EXPECT_TRUE(temp.SetToTempFileIn(btkFSEntry(dir_.string().c_str()), "pre"));
  EXPECT_EQ(std::string(temp.GetParent().NativeText()), dir_.string());
  EXPECT_TRUE(std::string(temp.GetName().Text()).starts_with("pre"));
  EXPECT_FALSE(fs::exists(temp.NativeText()));  // claimed, then given up again
  SetEnvironmentVariableA("TEMP", dir_.string().c_str());
  EXPECT_TRUE(temp.SetToTempFile("zz"));
  EXPECT_EQ(std::string(temp.GetParent().NativeText()), dir_.string());
  // With all three variables gone, an entry in the native style falls back to /tmp. The Windows
  // one below has no such fallback and fails.
  SetEnvironmentVariableA("TEMP", nullptr);
  SetEnvironmentVariableA("TMP", nullptr);
  SetEnvironmentVariableA("TMPDIR", nullptr);
  EXPECT_TRUE(temp.SetToTempFile("zz"));
  EXPECT_EQ(std::string(temp.GetParent().NativeText()), "/tmp");
  btkFSEntry wtemp("", btkPathStyle::windows);
  // An arbitrary mark: SetToTempFile must fail without touching the status.
  wtemp.SetStatus(7);
  EXPECT_FALSE(wtemp.SetToTempFile("zz"));
  EXPECT_EQ(wtemp.Status(), 7);
  EXPECT_FALSE(temp.SetToTempFileIn(btkFSEntry(path("missing").c_str()), "pre"));
}

}  // namespace
