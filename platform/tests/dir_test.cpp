// Directories, searches, drives and volumes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "test_util.h"

namespace {

// Every name a search finds; "!<error>" when it finds nothing.
std::set<std::string> find_all(const std::u16string& pattern) {
  // A set forgets order, so callers can compare results however the file system happens to list
  // its entries.
  std::set<std::string> names;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(pattern.c_str(), &d);
  // The last error is read before any other call can replace it. A missing file (error 2) gives
  // {"!2"}, so a table of expected names can hold failures as well.
  if (h == INVALID_HANDLE_VALUE) return {"!" + std::to_string(GetLastError())};
  // FindFirstFileW has already filled d with the first entry, so the body must run once before the
  // first FindNextFileW or that entry would be lost.
  do names.insert(plat::to_utf8(d.cFileName));
  while (FindNextFileW(h, &d));
  // FindNextFileW returns false both at the end and on failure. The last error tells them apart,
  // and it must be read before FindClose can change it.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return names;
}

// One directory is created, filled, emptied, made read-only and removed; each step depends on the
// state the previous one left.
TEST(Directory, CreateAndRemove) {
  Scratch dir;
  const std::u16string d = dir.wpath("d");
  ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesW(d.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CreateDirectoryW(d.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The parent "a" was never made, which is reported as a missing path, unlike the missing last
  // component further down.
  EXPECT_FALSE(CreateDirectoryW(dir.wpath("a/b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  dir.write("d/f", "x");
  EXPECT_FALSE(RemoveDirectoryW(d.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectoryW(dir.wpath("d/f").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(RemoveDirectoryA(dir.path("none").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // With the directory empty again, the refusal below can come only from the read-only bit and not
  // from ERROR_DIR_NOT_EMPTY.
  ASSERT_TRUE(DeleteFileW(dir.wpath("d/f").c_str()));

  // A read-only directory stays, as on Windows; its read-only bit passes to
  // a directory made from it as a template.
  ASSERT_TRUE(SetFileAttributesW(d.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(d.c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(CreateDirectoryExW(d.c_str(), dir.wpath("e").c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesW(dir.wpath("e").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(RemoveDirectoryW(d.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // FILE_ATTRIBUTE_NORMAL clears the read-only bit, which is what lets the same call succeed on
  // the next line.
  ASSERT_TRUE(SetFileAttributesW(d.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(RemoveDirectoryW(d.c_str()));
  EXPECT_EQ(GetFileAttributesW(d.c_str()), INVALID_FILE_ATTRIBUTES);

  // A link to a directory is removed itself, never what it points to.
  ASSERT_TRUE(CreateDirectoryA(dir.path("target").c_str(), nullptr));
  std::filesystem::create_symlink(dir.path("target"), dir.path("link"));
  EXPECT_TRUE(RemoveDirectoryW(dir.wpath("link").c_str()));
  EXPECT_EQ(GetFileAttributesW(dir.wpath("target").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Directory, FindPatterns) {
  Scratch dir;
  // Five bytes in each file, which the size check further down counts on. The names differ in
  // case, dots and extension so that each pattern has something to leave out.
  for (const char* name : {"a.kcf", "b.KCF", "a.txt", "abc", ".hidden", "x.kcf.bak"}) dir.write(name, "12345");
  ASSERT_TRUE(std::filesystem::create_directory(dir.path("sub")));
  using Names = std::set<std::string>;
  // The expected set is complete, so an extra match fails just as a missing one does. Case counts
  // ("*.kcf" leaves out b.KCF), while "*.*" and "abc.*" also match names without a dot. A pattern
  // that matches nothing in an existing directory gives file not found; a missing directory gives
  // path not found.
  struct Case {
    std::string pattern;
    Names expected;
  } cases[] = {
      {"*.kcf", {"a.kcf"}},
      {"*.KCF", {"b.KCF"}},
      {"a*", {"a.kcf", "a.txt", "abc"}},
      {"?.txt", {"a.txt"}},
      {"abc.*", {"abc"}},
      {"*.kcf*", {"a.kcf", "x.kcf.bak"}},
      {"*", {".", "..", "a.kcf", "b.KCF", "a.txt", "abc", ".hidden", "x.kcf.bak", "sub"}},
      {"*.*", {".", "..", "a.kcf", "b.KCF", "a.txt", "abc", ".hidden", "x.kcf.bak", "sub"}},
      {"a.kcf", {"a.kcf"}},
      {"sub", {"sub"}},
      {"zz*", {"!" + std::to_string(ERROR_FILE_NOT_FOUND)}},
      {"nothing", {"!" + std::to_string(ERROR_FILE_NOT_FOUND)}},
      {"missing/*", {"!" + std::to_string(ERROR_PATH_NOT_FOUND)}},
  };
  for (const Case& c : cases) EXPECT_EQ(find_all(dir.wpath(c.pattern)), c.expected) << c.pattern;

  // What a search reports about an entry agrees with stat.
  WIN32_FIND_DATAW d;
  // Only a.txt fits this pattern, so the first result is known and the next call must report the
  // end.
  HANDLE h = FindFirstFileW(dir.wpath("*.txt").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_EQ(d.nFileSizeHigh, 0u);
  EXPECT_EQ(d.cAlternateFileName[0], 0);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  ULONGLONG w = (static_cast<ULONGLONG>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  // File times count 100 ns units from 1601. Dividing by ten million gives seconds, and the
  // subtraction moves the start to 1970: 116444736000000000 becomes 0. The newline matches the one
  // that ends stat's output.
  EXPECT_EQ(std::to_string(w / 10000000ull - 11644473600ull) + "\n", run_capture("stat -c %Y '" + dir.path("a.txt") + "'"));
  EXPECT_FALSE(FindNextFileW(h, &d));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(h);
  h = FindFirstFileW(dir.wpath("s*").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // A directory's size is reported as zero, whatever size stat would give for it.
  EXPECT_EQ(d.nFileSizeLow, 0u);
  FindClose(h);
  // Cleared first, so that the error read below must come from FindClose itself. The handle passed
  // is a process, not a search.
  SetLastError(0);
  EXPECT_FALSE(FindClose(GetCurrentProcess()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // The A form: UTF-8 names as they are, whole characters only when cut.
  std::string long_name;
  for (int i = 0; i < 127; ++i) long_name += "\xC3\xA9";  // 254 bytes, the longest a name may be here
  dir.write(long_name, "");
  WIN32_FIND_DATAA a;
  h = FindFirstFileA(dir.path("\xC3\xA9*").c_str(), &a);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // cFileName has room for 260 chars, so 254 bytes and the terminator fit and the name must come
  // back whole.
  EXPECT_EQ(std::string(a.cFileName), long_name);
  EXPECT_FALSE(FindNextFileA(h, &a));
  FindClose(h);
  EXPECT_EQ(find_all(dir.wpath("?") + std::u16string(126, u'\u00E9')), (Names{long_name}))
      << "'?' takes one character, not one byte";
}

// Symbolic links report FILE_ATTRIBUTE_REPARSE_POINT by name and in a
// search, as Windows reports its links, with the target's directory and
// read-only bits; the file system library judges which entries are links.
// A directory and files whose names are not UTF-8 are found, opened,
// listed, entered and named again in W text (their bytes as U+DC80-U+DCFF),
// and the names come back as the same bytes.
TEST(Directory, NamesThatAreNotUtf8RoundTrip) {
  Scratch dir;
  // Neither byte is valid here: E9 would need continuation bytes but a space follows, and FF never
  // occurs in UTF-8.
  const std::string sub = dir.path("inst\xE9 \xFF");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // search.
  std::ofstream(sub + "/caf\xE9.kcf") << "x";
  const std::u16string wsub = plat::name_to_utf16(sub);
  // Each bad byte becomes 0xDC00 plus its value, so E9 gives DCE9. Such a unit standing alone is
  // not valid UTF-16, so it cannot be confused with a real character. Only the last four units are
  // compared, as the front is the scratch path.
  const std::u16string tail = {u't', char16_t(0xDCE9), u' ', char16_t(0xDCFF)};
  EXPECT_EQ(wsub.substr(wsub.size() - tail.size()), tail);
  EXPECT_NE(GetFileAttributesW(wsub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((wsub + u"/*.kcf").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::string found;
  EXPECT_TRUE(plat::name_to_bytes(d.cFileName, found));
  EXPECT_EQ(found, "caf\xE9.kcf");
  FindClose(h);
  // Opening the file by the name the search returned shows that the text works as input too, not
  // just as output.
  HANDLE f = CreateFileW((wsub + u"/" + std::u16string(d.cFileName)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);

  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end; otherwise later tests would start inside this scratch directory.
  std::vector<WCHAR> before(4096);
  ASSERT_GT(GetCurrentDirectoryW(4096, before.data()), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(wsub.c_str()));
  std::vector<WCHAR> here(4096);
  ASSERT_GT(GetCurrentDirectoryW(4096, here.data()), 0u);
  EXPECT_EQ(std::u16string(here.data()), wsub);
  WCHAR full[4096];
  // A bare name is resolved against the current directory, so this must run before the old one is
  // restored.
  ASSERT_GT(GetFullPathNameW(d.cFileName, 4096, full, nullptr), 0u);
  std::string full_bytes;
  EXPECT_TRUE(plat::name_to_bytes(full, full_bytes));
  EXPECT_EQ(full_bytes, sub + "/caf\xE9.kcf");
  ASSERT_TRUE(SetCurrentDirectoryW(before.data()));
}

TEST(Directory, SymbolicLinksAreReparsePoints) {
  Scratch dir;
  dir.write("file", "12345");
  dir.write("locked", "x");
  // With no write permission left, the file reports read-only, and so does the link to it.
  std::filesystem::permissions(dir.path("locked"), std::filesystem::perms(0444));
  ASSERT_TRUE(std::filesystem::create_directory(dir.path("sub")));
  // The exact attributes expected of each link. A dangling link has no target bits to add, the
  // hidden bit comes from the link's own leading dot and not from its target, and
  // FILE_ATTRIBUTE_NORMAL never appears since it is valid only alone.
  struct Link {
    const char* name;
    const char* target;
    DWORD attributes;
  } links[] = {
      {"to_file", "file", FILE_ATTRIBUTE_REPARSE_POINT},
      {"to_locked", "locked", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY},
      {"to_sub", "sub", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
      {"to_nothing", "missing", FILE_ATTRIBUTE_REPARSE_POINT},
      {".hidden_link", "file", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN},
  };
  // The targets are relative, so they resolve from the directory that holds the link.
  for (const Link& l : links) std::filesystem::create_symlink(l.target, dir.path(l.name));

  // Three plain entries, joined by the five links below, make the eight that the search must
  // count.
  std::map<std::string, DWORD> expected = {{"file", FILE_ATTRIBUTE_NORMAL},
                                           {"locked", FILE_ATTRIBUTE_READONLY},
                                           {"sub", FILE_ATTRIBUTE_DIRECTORY}};
  for (const Link& l : links) expected[l.name] = l.attributes;
  for (const auto& [name, attributes] : expected) {
    const bool is_link = std::filesystem::is_symlink(dir.path(name));
    // Checks the table itself against the file system library before the table is used to judge
    // the calls.
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, is_link) << name;
    EXPECT_EQ(GetFileAttributesW(dir.wpath(name).c_str()), attributes) << name;
    EXPECT_EQ(GetFileAttributesA(dir.path(name).c_str()), attributes) << name;
    WIN32_FILE_ATTRIBUTE_DATA ex{};
    ASSERT_TRUE(GetFileAttributesExW(dir.wpath(name).c_str(), GetFileExInfoStandard, &ex)) << name;
    EXPECT_EQ(ex.dwFileAttributes, attributes) << name;
    // One name, no wildcard: the entry itself.
    WIN32_FIND_DATAW one;
    HANDLE h = FindFirstFileW(dir.wpath(name).c_str(), &one);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(one.dwFileAttributes, attributes) << name;
    // When the reparse bit is set, this field carries the reparse tag; for other entries zero is
    // expected.
    EXPECT_EQ(one.dwReserved0, is_link ? IO_REPARSE_TAG_SYMLINK : 0u) << name;
    FindClose(h);
  }
  // A search reports every entry as by name.
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(dir.wpath("*").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  size_t seen = 0;
  do {
    const std::string name = plat::to_utf8(d.cFileName);
    // In a do-while loop, continue goes to the condition, so the search still advances. These two
    // names are not in the map, and at() would throw on them.
    if (name == "." || name == "..") continue;
    ++seen;
    EXPECT_EQ(d.dwFileAttributes, expected.at(name)) << name;
    EXPECT_EQ(d.dwReserved0, (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? IO_REPARSE_TAG_SYMLINK : 0u);
  } while (FindNextFileW(h, &d));
  FindClose(h);
  // at() catches unexpected names; the count catches entries the search left out.
  EXPECT_EQ(seen, expected.size());
  // Size and time of a link are its target's.
  WIN32_FILE_ATTRIBUTE_DATA ex{};
  ASSERT_TRUE(GetFileAttributesExW(dir.wpath("to_file").c_str(), GetFileExInfoStandard, &ex));
  // Five is the length of "12345"; the link's own size would be four, the length of the path
  // "file".
  EXPECT_EQ(ex.nFileSizeLow, 5u);
  // Removing a link leaves what it names.
  EXPECT_TRUE(DeleteFileW(dir.wpath("to_file").c_str()));
  EXPECT_TRUE(DeleteFileW(dir.wpath("to_nothing").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(dir.wpath("to_sub").c_str()));
  EXPECT_EQ(GetFileAttributesW(dir.wpath("file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(dir.wpath("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(dir.wpath("to_nothing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Directory, DrivesAndVolumesOfASingleRoot) {
  // Zero from GetLogicalDrives can also mean failure. Setting an error first shows that the call
  // itself resets it to success, meaning there are no drive letters.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(GetLogicalDrives(), 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // The root's type as the system names it.
  std::string fs = run_capture("stat -f -c %T /");
  // File system types not listed here count as fixed, so "ext2/ext3" expects DRIVE_FIXED.
  UINT expected = fs == "tmpfs\n" || fs == "ramfs\n" ? DRIVE_RAMDISK
                  : fs == "nfs\n" || fs == "smb2\n" || fs == "cifs\n" ? DRIVE_REMOTE
                                                                       : DRIVE_FIXED;
  EXPECT_EQ(GetDriveTypeW(u"/"), expected) << fs;
  EXPECT_EQ(GetDriveTypeW(nullptr), expected);
  EXPECT_EQ(GetDriveTypeA("/"), expected);
  EXPECT_EQ(GetDriveTypeW(u"C:\\"), DRIVE_NO_ROOT_DIR);
  Scratch plain;  // a directory that is no mount point
  EXPECT_EQ(GetDriveTypeW(plain.wpath("").c_str()), DRIVE_NO_ROOT_DIR);

  WCHAR label[64], type[32];
  DWORD serial = 0, longest = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformationW(u"/", label, 64, &serial, &longest, &flags, type, 32));
  // Without findmnt there is nothing to compare the type with, so that check is skipped.
  if (have_program("findmnt")) {
    EXPECT_EQ(plat::to_utf8(type) + "\n", run_capture("findmnt -n -o FSTYPE /"));
  }
  EXPECT_EQ(std::to_string(longest) + "\n", run_capture("stat -f -c %l /"));
  EXPECT_TRUE(flags & FILE_CASE_SENSITIVE_SEARCH);
  // One unit has room for the terminator alone, so no type name fits. The null outputs are ones
  // the caller does not want.
  WCHAR tiny[1];
  EXPECT_FALSE(GetVolumeInformationW(nullptr, nullptr, 0, nullptr, nullptr, nullptr, tiny, 1));
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  EXPECT_FALSE(GetVolumeInformationW(plain.wpath("").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_ROOT);
  char narrow_type[32];
  ASSERT_TRUE(GetVolumeInformationA(nullptr, nullptr, 0, nullptr, nullptr, nullptr, narrow_type, 32));
  EXPECT_EQ(plat::to_utf16(narrow_type), std::u16string(type));

  // Space in clusters and bytes, against the file system's own counts.
  DWORD spc = 0, bps = 0, free_clusters = 0, total_clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(u"/tmp", &spc, &bps, &free_clusters, &total_clusters));
  EXPECT_EQ(bps, 512u);
  unsigned long long block = 0, blocks = 0, avail = 0;
  ASSERT_EQ(std::sscanf(run_capture("stat -f -c '%S %b %a' /tmp").c_str(), "%llu %llu %llu", &block, &blocks, &avail), 3);
  // Sectors per cluster times 512 must give the block size: a 4096-byte block means 8 sectors.
  EXPECT_EQ(static_cast<ULONGLONG>(spc) * bps, block);
  // The cluster count is a 32-bit DWORD, so larger totals cannot be compared exactly; the 64-bit
  // byte counts below cover them.
  if (blocks < 0xFFFFFFFFull) {
    EXPECT_EQ(total_clusters, blocks);
  }
  ULARGE_INTEGER mine, total, all_free;
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"/tmp", &mine, &total, &all_free));
  EXPECT_EQ(total.QuadPart, blocks * block);
  // Other programs may write to /tmp between stat and this call, so free space may differ by up to
  // 64 MiB, while the total must match exactly.
  EXPECT_NEAR(static_cast<double>(mine.QuadPart), static_cast<double>(avail * block), 64.0 * 1024 * 1024);
  // The overall free space includes blocks reserved for the superuser, so it may exceed what the
  // caller can use.
  EXPECT_GE(all_free.QuadPart, mine.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceW(u"C:\\", &spc, &bps, &free_clusters, &total_clusters));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Directory, ComputerNameInWideText) {
  char narrow[256];
  // On input the buffer's capacity, on return the name's length without the terminator, which is
  // why the strings below are built from pointer and count.
  DWORD n = sizeof narrow;
  ASSERT_TRUE(GetComputerNameA(narrow, &n));
  WCHAR wide[256];
  // Counted in WCHARs, not bytes, so sizeof would overstate the room.
  DWORD w = 256;
  ASSERT_TRUE(GetComputerNameW(wide, &w));
  EXPECT_EQ(std::u16string(wide, w), plat::to_utf16(std::string(narrow, n)));
  DWORD small = 1;
  EXPECT_FALSE(GetComputerNameW(wide, &small));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  // On failure the size needed includes the terminator: a four-letter name gives w = 4 and small =
  // 5.
  EXPECT_EQ(small, w + 1);
}

}  // namespace
