// Files by handle and by name; the standard handles and duplicates.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/console.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/text.h"
#include "test_util.h"
#include "testkit/env.h"
#include "testkit/eventually.h"

namespace {

// Checks a Win32-style file API that runs on a POSIX system: opens, sharing, locks, positions,
// attributes, copies, names, times and standard handles. Most tests build files in their own
// Scratch directory, make a call and compare both its result and the last error, which has to be
// read before another call can change it. Where possible an outside judge such as stat, cmp or
// python3 confirms what reached the disk. Some tests change state of the whole process (umask,
// current directory, descriptor 2), so the order of changing and restoring matters there.
HANDLE open_w(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Reads from the handle's current position, not from the start, and leaves the pointer at the end.
// A failed read and the end of the file both stop the loop, so the caller gets what was read so
// far either way.
std::string read_all(HANDLE h) {
  std::string out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

// A short write counts as failure, because n must equal the full size. The size goes through a
// DWORD, so the text has to be smaller than 4 GiB.
bool write_text(HANDLE h, const std::string& s) {
  DWORD n = 0;
  return WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr) && n == s.size();
}

// One file carries the whole test: it goes from "hello world" to "abc" to empty, and each step
// relies on the contents the step before left behind.
TEST(File, CreationDispositionsRoundTrip) {
  Scratch dir;
  const std::u16string f = dir.wpath("data.bin");

  // A stale error is planted first, so the ERROR_SUCCESS below proves that a successful CREATE_NEW
  // resets the last error instead of leaving it alone.
  SetLastError(ERROR_INVALID_DATA);
  HANDLE h = open_w(f, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(write_text(h, "hello world"));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(dir.read("data.bin"), "hello world");

  // Each row breaks one rule. A missing last name and a missing parent give different codes:
  // "nope" is ERROR_FILE_NOT_FOUND, while "no/such", whose directory is absent, is
  // ERROR_PATH_NOT_FOUND.
  struct Case {
    const char* name;
    DWORD access, disposition;
    std::u16string path;
    DWORD error;
  } failures[] = {
      {"new on existing", GENERIC_WRITE, CREATE_NEW, f, ERROR_FILE_EXISTS},
      {"existing missing", GENERIC_READ, OPEN_EXISTING, dir.wpath("nope"), ERROR_FILE_NOT_FOUND},
      {"missing directory", GENERIC_READ, OPEN_EXISTING, dir.wpath("no/such"), ERROR_PATH_NOT_FOUND},
      {"create in missing directory", GENERIC_WRITE, CREATE_ALWAYS, dir.wpath("no/such"), ERROR_PATH_NOT_FOUND},
      {"truncate missing", GENERIC_WRITE, TRUNCATE_EXISTING, dir.wpath("nope"), ERROR_FILE_NOT_FOUND},
      {"truncate without write", GENERIC_READ, TRUNCATE_EXISTING, f, ERROR_INVALID_PARAMETER},
      {"bad disposition", GENERIC_READ, 9, f, ERROR_INVALID_PARAMETER},
      {"directory without backup semantics", GENERIC_READ, OPEN_EXISTING, dir.wpath(), ERROR_ACCESS_DENIED},
  };
  for (const Case& c : failures) {
    // Cleared for each row so that a code left by the previous row cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(open_w(c.path, c.access, FILE_SHARE_READ, c.disposition), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // Several rows name the live file, one of them with TRUNCATE_EXISTING, so the arguments must be
  // refused before anything is cut.
  EXPECT_EQ(dir.read("data.bin"), "hello world") << "no failed open touched the file";

  // OPEN_ALWAYS keeps the contents and says the file was there.
  h = open_w(f, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(read_all(h), "hello world");
  CloseHandle(h);
  h = open_w(dir.wpath("fresh"), GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The handle alone does not say whether OPEN_ALWAYS made the file; the last error does,
  // ERROR_SUCCESS for a new one against ERROR_ALREADY_EXISTS above.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);

  // CREATE_ALWAYS and TRUNCATE_EXISTING empty it.
  h = open_w(f, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(write_text(h, "abc"));
  CloseHandle(h);
  // The new text is shorter than the old on purpose: without the cut, writing "abc" over "hello
  // world" would read back as "abclo world".
  EXPECT_EQ(dir.read("data.bin"), "abc");
  h = open_w(f, GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(dir.read("data.bin"), "");

  // The A form takes UTF-8 bytes as they are.
  const std::string narrow = dir.path("gr\xC3\xBC\xC3\x9F" "e.txt");
  // The name's literal is split before "e.txt" because a hex escape swallows all hex digits that
  // follow, so \x9F and e would merge into one number.
  h = CreateFileA(narrow.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The file made through its UTF-8 bytes is looked up by its UTF-16 name, so both forms must
  // arrive at the same name on disk.
  EXPECT_NE(GetFileAttributesW(dir.wpath("grüße.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  SetLastError(0);
  // 0xD800 is the first half of a surrogate pair with no second half, so the name has no valid
  // UTF-8 form. It must be refused as a bad name, not reported as a missing file.
  const WCHAR lone[] = {u'/', u't', u'm', u'p', u'/', 0xD800, 0};
  EXPECT_EQ(CreateFileW(lone, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

// Sharing is judged in both directions: the first handle's share mode must allow the second's
// access, and the second's share mode must allow the access the first already has. In the fourth
// row the first handle shares everything, yet the second is refused because it does not share
// writing while the first handle writes.
TEST(File, SharingAmongHandlesOfTheProcess) {
  Scratch dir;
  dir.write("s", "x");
  const std::u16string f = dir.wpath("s");
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second_opens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, false},  // the first writes
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {0, 0, GENERIC_READ, FILE_SHARE_READ, true},  // an attributes-only open refuses nobody
      {GENERIC_READ, FILE_SHARE_READ, 0, 0, true},
  };
  for (const Case& c : cases) {
    HANDLE a = open_w(f, c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    // Cleared because the error is checked in the refused cases, where it must come from the
    // second open.
    SetLastError(0);
    HANDLE b = open_w(f, c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens) << c.access1 << "/" << c.share1 << " then " << c.access2
                                                         << "/" << c.share2;
    if (b != INVALID_HANDLE_VALUE)
      CloseHandle(b);
    else
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The first handle has to go before the next row, or its access and share mode would still
    // count against that row's opens.
    CloseHandle(a);
  }
  // A file held without FILE_SHARE_DELETE is not removed or renamed under it.
  HANDLE a = open_w(f, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileW(f.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExW(f.c_str(), dir.wpath("t").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(a);
  a = open_w(f, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // With FILE_SHARE_DELETE the name can go while the handle is still open; the handle is closed
  // after it.
  EXPECT_TRUE(DeleteFileW(f.c_str()));
  CloseHandle(a);
}

// The last name taken as it stands: a link there (dangling or not) is
// neither followed nor created through, and a FIFO without a reader fails
// at once instead of holding the open.
TEST(File, OpenReparsePointTakesTheNameAsItStands) {
  Scratch dir;
  dir.write("target.txt", "keep\n");
  std::filesystem::create_symlink(dir.path("target.txt"), dir.path("link"));
  std::filesystem::create_symlink(dir.path("nowhere.txt"), dir.path("dangling"));
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "dangling"}) {
    // CREATE_ALWAYS is the telling one for the link with a target, since following it would empty
    // target.txt; OPEN_ALWAYS and CREATE_ALWAYS are the telling ones for the dangling link, since
    // following it would create nowhere.txt.
    for (DWORD disposition : {OPEN_ALWAYS, OPEN_EXISTING, CREATE_ALWAYS}) {
      HANDLE h = open_w(dir.wpath(name), FILE_APPEND_DATA, FILE_SHARE_READ, disposition, FILE_FLAG_OPEN_REPARSE_POINT);
      EXPECT_EQ(h, INVALID_HANDLE_VALUE) << name << " " << disposition;
      EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME) << name << " " << disposition;
    }
  }
  EXPECT_EQ(dir.read("target.txt"), "keep\n");
  // A nonzero result from access means the path does not exist, so nothing was created at the far
  // end of the dangling link.
  EXPECT_NE(access(dir.path("nowhere.txt").c_str(), F_OK), 0);
  EXPECT_EQ(open_w(dir.wpath("fifo"), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT),
            INVALID_HANDLE_VALUE);
  // A plain file opens and takes its writes, new or not.
  for (int round = 0; round < 2; ++round) {
    // The first round creates plain.log and the second finds it there, so the flag is tried on
    // both paths of OPEN_ALWAYS.
    HANDLE h = open_w(dir.wpath("plain.log"), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS,
                      FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    EXPECT_TRUE(write_text(h, "line\n"));
    CloseHandle(h);
  }
  // Two lines show that a handle with FILE_APPEND_DATA writes at the end: a second round writing
  // from position 0 would leave a single "line\n".
  EXPECT_EQ(dir.read("plain.log"), "line\nline\n");
}

// A file made for its owner alone has no other permission bits whatever
// the umask; an existing one keeps its own; the rest is CreateFileW's.
TEST(File, OwnerFilesAreTheOwnersAlone) {
  Scratch dir;
  // With a umask of 0 nothing is masked out, so the 0600 checked below must come from the call
  // itself. The umask belongs to the whole process and is put back before the checks.
  const mode_t saved = umask(0);
  HANDLE h = plat::create_owner_file(dir.wpath("own.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(write_text(h, "one\n"));
  CloseHandle(h);
  HANDLE plain = open_w(dir.wpath("plain.log"), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  CloseHandle(plain);
  // 0640 differs from the owner-only 0600, so an open that reset the mode of an existing file
  // would show up below.
  ASSERT_EQ(chmod(dir.path("plain.log").c_str(), 0640), 0);
  h = plat::create_owner_file(dir.wpath("plain.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(h);
  // own.log exists by now, so CREATE_NEW must fail here just as it does through CreateFileW.
  EXPECT_EQ(plat::create_owner_file(dir.wpath("own.log").c_str(), GENERIC_WRITE, 0, CREATE_NEW, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(dir.path("own.log").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits along with setuid,
  // setgid and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(dir.path("plain.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.read("own.log"), "one\n");
}

// An open by name never waits for a FIFO's other end: for reading it opens
// at once and shows what it is before a read could wait; for writing without
// a reader it fails.
TEST(File, AFifoOpensWithoutWaiting) {
  Scratch dir;
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  // A plain POSIX open of a FIFO for reading blocks until a writer comes, so a break of this rule
  // would show as a hang here rather than as a failed check.
  HANDLE h = open_w(dir.wpath("fifo"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_PIPE);
  CloseHandle(h);
  // The reading handle had to be closed first; while it was open the FIFO had a reader, and this
  // open would not test the case without one.
  EXPECT_EQ(open_w(dir.wpath("fifo"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

// Whole-file locks between open files, judged also by another process:
// python3's fcntl.lockf takes the system's record locks, which these hold
// off.
TEST(File, LocksOfWholeFilesBetweenOpenFiles) {
  Scratch dir;
  dir.write("locked.log", "");
  const std::u16string path = dir.wpath("locked.log");
  // A shared lock needs read access and an exclusive one needs write access, so a and b ask for
  // both and can change between the two kinds.
  const DWORD both = FILE_READ_DATA | FILE_APPEND_DATA;
  HANDLE a = open_w(path, both, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE b = open_w(path, both, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE write_only = open_w(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  ASSERT_NE(write_only, INVALID_HANDLE_VALUE);
  // Sharing takes read access, as taking it alone takes write access.
  EXPECT_FALSE(plat::lock_file(write_only, plat::FileLock::shared, false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(write_only);
  const bool python = have_program("python3");
  // Tells whether another process could take the given lock at this moment. LOCK_NB makes a held
  // lock fail at once instead of waiting, and the file is opened 'r+' because an exclusive record
  // lock needs a writable descriptor. Output other than "yes" counts as a refusal, a script that
  // fails to start included.
  auto other_process_may = [&](const char* kind) {
    const std::string script = "import fcntl,sys\nf=open(sys.argv[1],'r+')\ntry:\n fcntl.lockf(f,fcntl." +
                               std::string(kind) + "|fcntl.LOCK_NB)\n print('yes')\nexcept OSError:\n print('no')\n";
    return run_capture("python3 -c \"" + script + "\" '" + dir.path("locked.log") + "'") == "yes\n";
  };

  EXPECT_TRUE(plat::lock_file(a, plat::FileLock::exclusive, false));
  // Both handles belong to this process, where classic record locks do not conflict with each
  // other. The refusal therefore shows that a lock belongs to the open file and not to the
  // process.
  EXPECT_FALSE(plat::lock_file(b, plat::FileLock::shared, false));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  if (python) {
    EXPECT_FALSE(other_process_may("LOCK_SH"));
  }
  // Exclusive to shared in one step; then others may share, not take it.
  EXPECT_TRUE(plat::lock_file(a, plat::FileLock::shared, true));
  EXPECT_TRUE(plat::lock_file(b, plat::FileLock::shared, false));
  // Now b shares the lock too, but a's shared lock still stands in the way of taking it alone.
  EXPECT_FALSE(plat::lock_file(b, plat::FileLock::exclusive, false));
  if (python) {
    EXPECT_TRUE(other_process_may("LOCK_SH"));
    EXPECT_FALSE(other_process_may("LOCK_EX"));
  }
  // A duplicate holds the file's lock with it; closing the last one frees it.
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), a, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  CloseHandle(a);
  // Handle a is closed but its duplicate is not, so the shared lock taken through a still blocks
  // b.
  EXPECT_FALSE(plat::lock_file(b, plat::FileLock::exclusive, false));
  CloseHandle(dup);
  EXPECT_TRUE(plat::lock_file(b, plat::FileLock::exclusive, false));
  EXPECT_TRUE(plat::lock_file(b, plat::FileLock::none, false));
  if (python) {
    // Handle b is still open here, so it was the change to FileLock::none that let go of the lock,
    // not a close.
    EXPECT_TRUE(other_process_may("LOCK_EX"));
  }
  CloseHandle(b);
}

// Offsets are chosen above 4 GiB so that a size or position squeezed through 32 bits anywhere
// gives a visibly wrong number: 5 GiB would come out as 1 GiB.
TEST(File, SixtyFourBitSizesAndPositions) {
  Scratch dir;
  HANDLE h = open_w(dir.wpath("big"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const LONGLONG five_gib = 5LL << 30;
  LARGE_INTEGER d, pos;
  d.QuadPart = five_gib;
  ASSERT_TRUE(SetFilePointerEx(h, d, &pos, FILE_BEGIN));
  EXPECT_EQ(pos.QuadPart, five_gib);
  // Writing past the end extends the file over the gap; on file systems with sparse files the 5
  // GiB before these three bytes take next to no space.
  EXPECT_TRUE(write_text(h, "xyz"));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, five_gib + 3);
  // An outside program sees the same size.
  EXPECT_EQ(run_capture("stat -c %s '" + dir.path("big") + "'"), std::to_string(five_gib + 3) + "\n");
  DWORD high = 0;
  // 5 GiB + 3 is 1 * 2^32 + 0x40000003, so the high half is 1 and the low half is the remaining 1
  // GiB + 3.
  EXPECT_EQ(GetFileSize(h, &high), 0x40000003u);
  EXPECT_EQ(high, 1u);

  // Relative moves from the end and the current position.
  d.QuadPart = -3;
  ASSERT_TRUE(SetFilePointerEx(h, d, &pos, FILE_END));
  // The file is 5 GiB + 3 long, so three back from its end is where "xyz" starts.
  EXPECT_EQ(pos.QuadPart, five_gib);
  char buf[3];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "xyz");
  d.QuadPart = -1;
  ASSERT_TRUE(SetFilePointerEx(h, d, &pos, FILE_CURRENT));
  // Reading three bytes moved the pointer to 5 GiB + 3, and one back from there is 5 GiB + 2.
  EXPECT_EQ(pos.QuadPart, five_gib + 2);

  // The 32-bit form: the high half in and out, and no silent cut without it.
  LONG hi = 1;
  // A low half of 0xFFFFFFFF can be a valid position and looks the same as
  // INVALID_SET_FILE_POINTER. A caller tells them apart by the last error, so success has to clear
  // the stale one planted here.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The pointer stands at 2^32 + 16, which does not fit the return value, and with no place for
  // the high half the call must fail rather than answer 16.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Without a high half the 32-bit distance is taken as signed, so this is a move to 5 before the
  // start and not to a position near 4 GiB.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  d.QuadPart = 0;
  ASSERT_TRUE(SetFilePointerEx(h, d, &pos, FILE_CURRENT));
  EXPECT_EQ(pos.QuadPart, (1LL << 32) + 16) << "failed moves leave the pointer";

  // Cut it back to 4 GiB + 1 at the pointer.
  d.QuadPart = (1LL << 32) + 1;
  ASSERT_TRUE(SetFilePointerEx(h, d, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, (1LL << 32) + 1);
  // Unlike SetFilePointer, GetFileSize without a place for the high half simply gives the low one:
  // 2^32 + 1 comes out as 1.
  EXPECT_EQ(GetFileSize(h, nullptr), 1u);
  CloseHandle(h);

  // SetEndOfFile and writes need write access.
  h = open_w(dir.wpath("big"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(SetEndOfFile(h));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(WriteFile(h, "a", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
}

// The read-only attribute is kept in the file's permission bits, so it is checked from both sides:
// through the attribute calls and through the mode that stat prints.
TEST(File, ReadOnlyAttributeRoundTrip) {
  Scratch dir;
  dir.write("ro.txt", "keep");
  const std::u16string f = dir.wpath("ro.txt");
  EXPECT_EQ(GetFileAttributesW(f.c_str()), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(f.c_str()), FILE_ATTRIBUTE_READONLY);
  // Setting the attribute takes away the write bit of owner, group and others alike.
  EXPECT_EQ(run_capture("stat -c %A '" + dir.path("ro.txt") + "'"), "-r--r--r--\n");

  // Held as Windows holds it, even for a privileged caller.
  SetLastError(0);
  EXPECT_EQ(open_w(f, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Asking for GENERIC_READ does not help: CREATE_ALWAYS would empty the file, so it is refused on
  // a read-only one too.
  EXPECT_EQ(open_w(f, GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // POSIX lets a file be unlinked or renamed over by the rights on its directory, whatever the
  // file's own mode, so this refusal and the one for MoveFileExW below cannot be left to the
  // system.
  EXPECT_FALSE(DeleteFileW(f.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  dir.write("other", "new");
  EXPECT_FALSE(MoveFileExW(dir.wpath("other").c_str(), f.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileW(dir.wpath("other").c_str(), f.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // After the refused open, delete, move and copy the contents must still be the original ones.
  EXPECT_EQ(dir.read("ro.txt"), "keep");
  HANDLE h = open_w(f, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "reading is allowed";
  CloseHandle(h);

  // A copy of a read-only file is read-only; clearing the bit gives the owner write.
  ASSERT_TRUE(CopyFileW(f.c_str(), dir.wpath("copy").c_str(), TRUE));
  EXPECT_EQ(GetFileAttributesW(dir.wpath("copy").c_str()), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(f.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run_capture("stat -c %A '" + dir.path("ro.txt") + "'"), "-rw-r--r--\n");
  EXPECT_TRUE(DeleteFileW(f.c_str()));

  // A new file made read-only can still be written through the creating handle.
  h = open_w(dir.wpath("made_ro"), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write_text(h, "first"));
  CloseHandle(h);
  // The attribute is in force on disk although the write above went through, since access is
  // settled when a handle is opened.
  EXPECT_EQ(GetFileAttributesW(dir.wpath("made_ro").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(dir.read("made_ro"), "first");

  // Directories and hidden names.
  ASSERT_TRUE(std::filesystem::create_directory(dir.path("sub")));
  // The comparison is exact: FILE_ATTRIBUTE_NORMAL stands for no other attribute, so it is not
  // combined with the directory bit here or the hidden bit below.
  EXPECT_EQ(GetFileAttributesW(dir.wpath("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  dir.write(".hidden", "");
  // The hidden attribute follows from the leading dot in the name; nothing was set on the file.
  EXPECT_EQ(GetFileAttributesA(dir.path(".hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExW(dir.wpath("made_ro").c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
  // Five is the length of "first", written through the creating handle above.
  EXPECT_EQ(info.nFileSizeLow, 5u);
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(dir.wpath("none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Here the parent "none" is missing as well, which turns the code from file not found into path
  // not found, as it does for opens.
  EXPECT_EQ(GetFileAttributesW(dir.wpath("none/x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Progress callback for CopyFileExW. It records the reason of each call in the vector passed as
// data, which must be a std::vector<DWORD>, and cancels from the second call on, so the copy is
// stopped after it has begun.
DWORD count_chunks(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason, HANDLE, HANDLE,
                   LPVOID data) {
  auto* calls = static_cast<std::vector<DWORD>*>(data);
  calls->push_back(reason);
  return calls->size() >= 2 ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

TEST(File, CopyAndMove) {
  Scratch dir;
  std::string big(3 << 20, 'q');  // three chunks
  dir.write("src", big);
  dir.write("dst", "old contents");
  const std::u16string src = dir.wpath("src"), dst = dir.wpath("dst");

  EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // Opening the destination for writing first would empty the source, so the same file on both
  // sides must be noticed before anything is cut.
  EXPECT_FALSE(CopyFileW(src.c_str(), src.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(dir.read("src").size(), big.size()) << "a copy onto itself loses nothing";
  EXPECT_FALSE(CopyFileW(dir.wpath().c_str(), dir.wpath("d2").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileW(dir.wpath("none").c_str(), dir.wpath("d2").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // A cancelled copy leaves the destination as it was and no stray file.
  std::vector<DWORD> calls;
  EXPECT_FALSE(CopyFileExW(src.c_str(), dst.c_str(), count_chunks, &calls, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
  // The first call announces the stream and lets the copy go on; the second comes after one chunk
  // of the 3 MiB and cancels it with data still to copy.
  EXPECT_EQ(calls, (std::vector<DWORD>{CALLBACK_STREAM_SWITCH, CALLBACK_CHUNK_FINISHED}));
  EXPECT_EQ(dir.read("dst"), "old contents");
  // The flag is already TRUE when the copy starts, so this is a cancel without a callback.
  BOOL cancel = TRUE;
  EXPECT_FALSE(CopyFileExW(src.c_str(), dst.c_str(), nullptr, nullptr, &cancel, 0));
  // ls -A also lists names with a leading dot, so a temporary file left by either cancelled copy
  // would appear as an extra line.
  EXPECT_EQ(run_capture("ls -A '" + dir.path() + "'"), "dst\nsrc\n");

  // A full copy: bytes (judged by cmp) and last-write time.
  ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), FALSE));
  // cmp is silent and succeeds when the files are equal, so "same" is then the whole output; a
  // difference would print something else.
  EXPECT_EQ(run_capture("cmp '" + dir.path("src") + "' '" + dir.path("dst") + "' && echo same"), "same\n");
  EXPECT_EQ(run_capture("stat -c %Y '" + dir.path("src") + "'"), run_capture("stat -c %Y '" + dir.path("dst") + "'"));
  ASSERT_TRUE(CopyFileA(dir.path("src").c_str(), dir.path("third").c_str(), TRUE));

  // Moves: no replacing unless asked, and never a directory.
  EXPECT_FALSE(MoveFileExW(src.c_str(), dst.c_str(), 0));
  // The code differs from CopyFileW's ERROR_FILE_EXISTS for the same situation, and callers may
  // tell the two apart.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  dir.write("small", "s");
  ASSERT_TRUE(MoveFileExW(dir.wpath("small").c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(dir.read("dst"), "s");
  EXPECT_EQ(GetFileAttributesW(dir.wpath("small").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(std::filesystem::create_directory(dir.path("d")));
  // The replace flag covers files; an existing directory as destination is refused even though it
  // is empty.
  EXPECT_FALSE(MoveFileExW(src.c_str(), dir.wpath("d").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A directory can still be the thing moved, as long as the new name is free.
  ASSERT_TRUE(MoveFileW(dir.wpath("d").c_str(), dir.wpath("e").c_str()));
  EXPECT_EQ(GetFileAttributesW(dir.wpath("e").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(MoveFileExW(dir.wpath("gone").c_str(), dir.wpath("x").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(dir.wpath("e").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a directory is not deleted as a file";
}

TEST(File, FullTemporaryAndExpandedNames) {
  Scratch dir;
  const std::string cwd = std::filesystem::current_path().string();
  const std::u16string here = plat::to_utf16(cwd);
  // The paths are worked out as text. Repeated slashes fold into one, ".." at the root stays at
  // the root, and a slash at the end is kept and leaves no file part: "//a///b//" gives "/a/b/"
  // and "". Relative names are joined to the current directory, which is why the expected values
  // are built from it.
  struct Case {
    std::u16string in, out, file_part;
  } cases[] = {
      {u"/a/b/../c/./d.txt", u"/a/c/d.txt", u"d.txt"},
      {u"//a///b//", u"/a/b/", u""},
      {u"/../..", u"/", u""},
      {u"/a/b/..", u"/a", u"a"},
      {u"rel/x", here + u"/rel/x", u"x"},
      {u".", here, plat::to_utf16(cwd.substr(cwd.rfind('/') + 1))},
  };
  for (const Case& c : cases) {
    WCHAR buf[512];
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(c.in.c_str(), 512, buf, &part);
    EXPECT_EQ(std::u16string(buf, n), c.out) << plat::to_utf8(c.in);
    // The part points into buf at the last name and is null when the path ends in a slash, so it
    // has to be read while buf is alive.
    EXPECT_EQ(part == nullptr ? std::u16string() : std::u16string(part), c.file_part) << plat::to_utf8(c.in);
  }
  WCHAR small[4] = {u'#'};
  // "/abcdef" has 7 characters and needs 8 with the terminator. On success the result leaves the
  // terminator out, as the length n in the loop above does.
  EXPECT_EQ(GetFullPathNameW(u"/abcdef", 4, small, nullptr), 8u) << "size needed with the terminator";
  // A buffer that is too small is left untouched rather than filled with a cut-off path.
  EXPECT_EQ(small[0], u'#');
  char narrow[64];
  LPSTR npart = nullptr;
  // The two-byte é goes away with its "..", leaving "/x/y", which is 4 characters.
  EXPECT_EQ(GetFullPathNameA("/x/\xC3\xA9/../y", 64, narrow, &npart), 4u);
  EXPECT_STREQ(narrow, "/x/y");
  EXPECT_STREQ(npart, "y");

  // Temporary names: created when the number is left to the call, never twice.
  WCHAR name1[MAX_PATH], name2[MAX_PATH];
  UINT u1 = GetTempFileNameW(dir.wpath().c_str(), u"zvtest", 0, name1);
  UINT u2 = GetTempFileNameW(dir.wpath().c_str(), u"zvtest", 0, name2);
  ASSERT_NE(u1, 0u);
  ASSERT_NE(u2, 0u);
  // The first file exists by the time of the second call, and that is what keeps its number from
  // being handed out again.
  EXPECT_NE(std::u16string(name1), std::u16string(name2));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", u1);
  // Only three characters of the prefix are used, "zvtest" becoming "zvt", followed by the number
  // in uppercase hex without padding.
  EXPECT_EQ(plat::to_utf8(name1), dir.path("zvt") + hex + ".TMP");
  EXPECT_EQ(GetFileAttributesW(name1), FILE_ATTRIBUTE_NORMAL);
  // The name takes the low 16 bits of the given number, so 0x1BEEF becomes BEEF, while the result
  // is the number as it was passed.
  EXPECT_EQ(GetTempFileNameW(dir.wpath().c_str(), u"p", 0x1BEEF, name1), 0x1BEEFu);
  EXPECT_EQ(plat::to_utf8(name1), dir.path("pBEEF.TMP"));
  EXPECT_EQ(GetFileAttributesW(name1), INVALID_FILE_ATTRIBUTES) << "a given number only names";
  EXPECT_EQ(GetTempFileNameW(dir.wpath("missing").c_str(), u"p", 0, name1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // 300 characters do not fit in the MAX_PATH (260) characters the result buffer is taken to have.
  EXPECT_EQ(GetTempFileNameW(std::u16string(300, u'a').c_str(), u"p", 1, name1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);

  zvt::ScopedEnv tmp_env("TMP", dir.path().c_str());
  WCHAR tmp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, tmp);
  // GetTempPathW takes the directory from TMP and adds the slash at its end; the count leaves out
  // the terminator.
  EXPECT_EQ(std::u16string(tmp, n), dir.wpath() + u"/");

  zvt::ScopedEnv x_env("ZV_X", "ex");
  zvt::ScopedEnv unset_env("ZV_UNSET", nullptr);
  // An unknown name stays as written, and its closing percent sign may open the next one: in
  // "%ZV_UNSET%ZV_X%" the text "%ZV_UNSET" is copied, then "%ZV_X%" is found and becomes "ex".
  struct Expand {
    std::u16string in, out;
  } expands[] = {
      {u"a%ZV_X%b", u"aexb"},
      {u"%ZV_UNSET%", u"%ZV_UNSET%"},
      {u"%ZV_UNSET%ZV_X%", u"%ZV_UNSETex"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"%ZV_X%%ZV_X%", u"exex"},
  };
  for (const Expand& e : expands) {
    WCHAR out[64];
    // The count includes the terminator, unlike GetFullPathNameW's on success: "aexb" gives 5.
    EXPECT_EQ(ExpandEnvironmentStringsW(e.in.c_str(), out, 64), e.out.size() + 1) << plat::to_utf8(e.in);
    EXPECT_EQ(std::u16string(out), e.out);
  }
  WCHAR two[2] = {u'#', u'#'};
  // "ex!" needs 4 with its terminator and there is room for 2, so the needed size comes back and
  // the first character stays as it was.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%ZV_X%!", two, 2), 4u);
  EXPECT_EQ(two[0], u'#');
  char an[16];
  EXPECT_EQ(ExpandEnvironmentStringsA("<%ZV_X%>", an, sizeof an), 5u);
  EXPECT_STREQ(an, "<ex>");
}

TEST(File, DeleteOnCloseDuplicatesAndTimes) {
  Scratch dir;
  const std::u16string f = dir.wpath("temp");
  HANDLE h = open_w(f, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                    FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write_text(h, "0123456789"));
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  LARGE_INTEGER d, pos;
  d.QuadPart = 4;
  // The pointer is set through the duplicate and read through the original, so the 4 below can
  // only come from one shared position.
  ASSERT_TRUE(SetFilePointerEx(dup, d, nullptr, FILE_BEGIN));
  d.QuadPart = 0;
  ASSERT_TRUE(SetFilePointerEx(h, d, &pos, FILE_CURRENT));
  EXPECT_EQ(pos.QuadPart, 4) << "duplicates share the file pointer";
  CloseHandle(h);
  EXPECT_NE(GetFileAttributesW(f.c_str()), INVALID_FILE_ATTRIBUTES) << "still open through the duplicate";
  CloseHandle(dup);
  // Deletion waits for the last handle to the open file, so the name goes with the duplicate and
  // not with the handle that was opened with the flag.
  EXPECT_EQ(GetFileAttributesW(f.c_str()), INVALID_FILE_ATTRIBUTES);

  // Times: set through the handle, read by an outside program.
  dir.write("t", "x");
  h = open_w(dir.wpath("t"), GENERIC_WRITE, 0, OPEN_EXISTING);
  FILETIME ft;
  // A FILETIME counts 100 ns steps from 1601, and 11644473600 is the number of seconds from then
  // to 1970. Adding it to the Unix time and multiplying by 10^7 gives 126444736000000000.
  ULONGLONG v = (1000000000ull + 11644473600ull) * 10000000ull;  // 2001-09-09 01:46:40 UTC
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  // The null pointers leave the creation and access times alone; the last argument is the write
  // time.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
  EXPECT_EQ(written.dwLowDateTime, ft.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, ft.dwHighDateTime);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
  CloseHandle(h);
  EXPECT_EQ(run_capture("stat -c %Y '" + dir.path("t") + "'"), "1000000000\n");
  h = open_w(dir.wpath("t"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &ft));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);

  // A directory opens with backup semantics, for its times.
  h = open_w(dir.wpath(), 0, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  ULONGLONG w = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  std::string mtime = run_capture("stat -c %Y '" + dir.path() + "'");
  // The conversion runs backwards here, to whole Unix seconds. Nothing may be created or removed
  // in the directory between the two readings, as that would change its time.
  EXPECT_EQ(std::to_string(w / 10000000ull - 11644473600ull) + "\n", mtime);
  CloseHandle(h);
  h = CreateFileA("/dev/null", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_CHAR);
  CloseHandle(h);
}

TEST(File, StandardHandlesAndDebugOutput) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  HANDLE saved = nullptr;
  // Descriptor 2 now leads into the pipe, and saved keeps where it led before, so that it can be
  // put back below.
  ASSERT_TRUE(plat::redirect_standard(2, w, &saved));
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), err) << "the same handle every time";
  EXPECT_TRUE(write_text(err, "std:"));
  // Debug output is expected on standard error as well, the wide form turned into UTF-8.
  OutputDebugStringW(u"d\u00E9j\u00E0|");
  OutputDebugStringA("narrow");
  // Descriptor 2 must be put back and w closed before the reading loop: the pipe reports its end
  // when no write end is left, and the loop would otherwise wait for good. The few bytes written
  // fit in the pipe's buffer meanwhile.
  ASSERT_TRUE(plat::redirect_standard(2, saved, nullptr));
  CloseHandle(saved);
  CloseHandle(w);
  std::string got;
  char buf[64];
  DWORD n = 0;
  while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0) got.append(buf, n);
  CloseHandle(r);
  // The exact match shows that the three writes kept their order and that no line end or prefix
  // was added to the debug text.
  EXPECT_EQ(got, "std:d\xC3\xA9j\xC3\xA0|narrow");

  // Closing the handle leaves descriptor 2 open; the next call makes a new one.
  EXPECT_TRUE(CloseHandle(err));
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), nullptr) << "descriptor 2 is still open";
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), INVALID_HANDLE_VALUE);
  SetLastError(0);
  // 7 is not one of the three standard handle numbers.
  EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // An arbitrary value that is no open handle: SetStdHandle stores what it is given and
  // GetStdHandle gives it back without looking at it.
  HANDLE stored = reinterpret_cast<HANDLE>(0x1234);
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, stored));
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), stored);
  EXPECT_FALSE(AllocConsole());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Inheritance is recorded per handle.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  // Starts nonzero so that the 0 below must have been written by the call.
  DWORD flags = 7;
  ASSERT_TRUE(GetHandleInformation(in, &flags));
  EXPECT_EQ(flags, 0u);
  // The second argument picks the flags to change and the third gives their new values, so both
  // have to name the bit to turn it on.
  ASSERT_TRUE(SetHandleInformation(in, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
  ASSERT_TRUE(GetHandleInformation(in, &flags));
  EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
  EXPECT_FALSE(SetHandleInformation(in, HANDLE_FLAG_PROTECT_FROM_CLOSE, HANDLE_FLAG_PROTECT_FROM_CLOSE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  HANDLE dup = nullptr;
  // GetCurrentProcess gives a pseudo handle; duplicating it gives a real one, which has to be
  // closed. Its exit code reads STILL_ACTIVE because the process is the one running this test.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &dup, 0, FALSE, 0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(dup, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  CloseHandle(dup);
}

TEST(File, FileHandleAsChildOutput) {
  Scratch dir;
  // The TRUE makes the handle inheritable from its creation, without the SetHandleInformation call
  // used on a standard handle above.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileW(dir.wpath("out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_NEW, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(out, &flags));
  EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
  // Written before the child starts, so the file pointer stands at 7 when the child gets the
  // handle.
  EXPECT_TRUE(write_text(out, "parent\n"));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // Without this flag hStdOutput would be ignored and the child would write to the parent's own
  // output.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  PROCESS_INFORMATION pi{};
  // Kept in a string of its own because CreateProcessW takes the command line as a writable
  // buffer, not as a constant.
  std::u16string line = u"/bin/sh -c \"echo child\"";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  // The child has to be finished before the file is read, or its line might not be there yet.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(WaitForSingleObject(out, 0), WAIT_OBJECT_0) << "a file handle is always signalled";
  CloseHandle(out);
  // The child goes on at the position it shares with the parent. Starting at 0 instead, "child\n"
  // would overwrite the first six bytes and leave "child\n\n".
  EXPECT_EQ(dir.read("out.txt"), "parent\nchild\n");

  SetCurrentDirectoryW(dir.wpath().c_str());
  EXPECT_EQ(std::filesystem::current_path().string(), dir.path());
  // A name that exists but is no directory gives ERROR_DIRECTORY, while a missing one below gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(SetCurrentDirectoryW(dir.wpath("out.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(SetCurrentDirectoryA(dir.path("none").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The current directory belongs to the whole process, so the test steps out of its scratch
  // directory before it ends.
  std::filesystem::current_path("/");
}

}  // namespace
