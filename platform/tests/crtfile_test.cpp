/*
 * Checks descriptors, streams, paths and whole files handled through plat against what fcntl,
 * stat, realpath and errno say about the same objects. The fixture's scratch directory supplies
 * the file names through at(), and many tests set their files up with plain system calls, so that
 * the calls under test are not their own witness. errno is compared straight after the failing
 * call, before another call can change it. The descriptor limit and the working directory belong
 * to the whole process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "plat/crtfile.h"
#include "plat/fdio.h"
#include "testkit/hostile_files.h"
#include "testkit/tempdir.h"

namespace {

// A scratch directory of its own, removed afterwards.
class CrtFile : public ::testing::Test {
 protected:
  // Only builds the path and creates nothing, so at("none") serves as a name that does not exist.
  std::string at(const char* name) const { return dir_.file(name); }
  // googletest builds a new fixture for each test, so short names such as "f" and "d" can be used
  // again without meeting old files.
  const zvt::TempDir dir_{"zv_crtfile"};
};

// The C library judges: what open_descriptor made is what fcntl and stat see.
TEST_F(CrtFile, OpenModesAndTheirFailures) {
  const std::string f = at("f");
  plat::OpenMode create;
  // Reading is on by default and has to be switched off for a write-only descriptor; the append
  // case below leaves it on and gets O_RDWR.
  create.read = false;
  create.write = true;
  create.create = true;
  create.exclusive = true;
  create.no_inherit = true;
  int fd = plat::open_descriptor(f.c_str(), create, 0640 | 0170000);  // type bits are dropped
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY);
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(write(fd, "abc", 3), 3);
  EXPECT_EQ(plat::close_descriptor(fd), 0);
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  // The umask can only be read by setting it, so the lambda sets 0 and puts the old value back at
  // once. With a umask of 077, for example, 0640 becomes 0600.
  EXPECT_EQ(st.st_mode & 07777, 0640u & ~[] { mode_t m = umask(0); umask(m); return m; }());
  EXPECT_EQ(plat::open_descriptor(f.c_str(), create, 0600), -1) << "exclusive";
  EXPECT_EQ(errno, EEXIST);

  plat::OpenMode append;
  append.write = true;
  append.append = true;
  fd = plat::open_descriptor(f.c_str(), append, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & (O_ACCMODE | O_APPEND), O_RDWR | O_APPEND);
  EXPECT_FALSE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  // The file held "abc" and the descriptor starts at its beginning; only appending brings the size
  // to 4, as a plain write would overwrite the "a".
  EXPECT_EQ(write(fd, "d", 1), 1);
  plat::close_descriptor(fd);
  EXPECT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4);

  plat::OpenMode truncate_temporary;
  truncate_temporary.truncate = true;
  truncate_temporary.write = true;
  truncate_temporary.temporary = true;
  fd = plat::open_descriptor(f.c_str(), truncate_temporary, 0);
  ASSERT_GE(fd, 0);
  EXPECT_NE(access(f.c_str(), F_OK), 0) << "a temporary file leaves the directory at once";
  // The name is gone by now, so the size can be asked only through the descriptor, which keeps the
  // file alive until it is closed.
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  plat::close_descriptor(fd);

  plat::OpenMode neither;
  neither.read = false;
  EXPECT_EQ(plat::open_descriptor(f.c_str(), neither, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(plat::open_descriptor(at("none").c_str(), plat::OpenMode{}, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::close_descriptor(-1), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(CrtFile, DuplicatesShareThePositionAndTakeTheLowestFreeNumber) {
  plat::OpenMode rw;
  rw.write = rw.create = true;
  const int fd = plat::open_descriptor(at("dup").c_str(), rw, 0600);
  ASSERT_GE(fd, 0);
  // The second argument is the lowest number wanted, not an exact one, so a result above 200 is
  // right when 200 is in use.
  const int taken = plat::duplicate_descriptor(fd, 200);
  ASSERT_GE(taken, 200);
  const int next = plat::duplicate_descriptor(fd, taken);
  EXPECT_GT(next, taken) << "a number in use stays as it is";
  EXPECT_EQ(fcntl(next, F_GETFD) & FD_CLOEXEC, 0);
  // Duplicates share one open file and its offset: three bytes written through one descriptor put
  // the other at position 3.
  ASSERT_EQ(write(taken, "abc", 3), 3);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
  struct stat one {}, two {};
  ASSERT_EQ(fstat(fd, &one), 0);
  ASSERT_EQ(fstat(next, &two), 0);
  EXPECT_EQ(one.st_ino, two.st_ino);

  EXPECT_EQ(plat::duplicate_descriptor(-1, 10), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(plat::duplicate_descriptor(fd, -1), -1);
  EXPECT_EQ(errno, EINVAL);
  rlimit lim{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
  if (lim.rlim_cur < static_cast<rlim_t>(INT_MAX)) {
    // Numbers run from 0 to one below the soft limit, so the limit itself is the first that cannot
    // be had. The check around it keeps the cast to int in range.
    EXPECT_EQ(plat::duplicate_descriptor(fd, static_cast<int>(lim.rlim_cur)), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  for (int d : {fd, taken, next}) plat::close_descriptor(d);
}

TEST_F(CrtFile, TheDescriptorLimitOnlyRises) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // An unlimited value cannot be lowered by 16 in a meaningful way, and a very small one would
  // leave too few descriptors for the test.
  if (saved.rlim_cur == RLIM_INFINITY || saved.rlim_cur < 64) GTEST_SKIP() << "no usable limit";
  // Lowered first, so that there is room to rise under the hard limit.
  rlimit before = saved;
  before.rlim_cur -= 16;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  const int soft = static_cast<int>(before.rlim_cur);
  rlimit now{};
  EXPECT_EQ(plat::raise_descriptor_limit(soft / 2), 0);
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, before.rlim_cur) << "never lowered";
  // The limit is a count, so soft + 1 makes number soft usable. With a limit of 1008, asking for
  // 1009 allows descriptor 1008.
  EXPECT_EQ(plat::raise_descriptor_limit(soft + 1), 0);
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, before.rlim_cur + 1);
  EXPECT_EQ(now.rlim_max, before.rlim_max);
  plat::OpenMode create;
  create.write = create.create = true;
  const int fd = plat::open_descriptor(at("limit").c_str(), create, 0600);
  ASSERT_GE(fd, 0);
  // Only one number is both at least soft and below the new limit, so the duplicate must be
  // exactly soft.
  const int high = plat::duplicate_descriptor(fd, soft);
  EXPECT_EQ(high, soft) << "the new number can be opened";
  if (high >= 0) plat::close_descriptor(high);
  plat::close_descriptor(fd);
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max < static_cast<rlim_t>(INT_MAX)) {
    // One above the hard limit must be refused. The condition before it also keeps the + 1 from
    // overflowing int.
    EXPECT_EQ(plat::raise_descriptor_limit(static_cast<int>(before.rlim_max) + 1), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(plat::raise_descriptor_limit(-1), -1);
  EXPECT_EQ(errno, EINVAL);
  // Going back up to the saved soft limit needs no privilege, as the hard limit was never changed.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

TEST_F(CrtFile, StatusAndTimesAgreeWithStat) {
  const std::string f = at("s");
  // When open fails, close gets -1 and fails as well, so this one check covers both calls.
  ASSERT_EQ(close(open(f.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  ASSERT_EQ(truncate(f.c_str(), 12345), 0);
  // Access time first, then modification time. They differ by seven seconds so that mixing them up
  // would be noticed.
  const int64_t times[2] = {1000000000, 1000000007};
  ASSERT_EQ(plat::set_file_times(f.c_str(), &times), 0);
  plat::FileStatus fs;
  ASSERT_EQ(plat::file_status(f.c_str(), fs), 0);
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(fs.device, st.st_dev);
  EXPECT_EQ(fs.inode, st.st_ino);
  EXPECT_EQ(fs.mode, st.st_mode);
  EXPECT_EQ(fs.links, 1u);
  EXPECT_EQ(fs.user, getuid());
  EXPECT_EQ(fs.group, st.st_gid);
  EXPECT_EQ(fs.size, 12345);
  EXPECT_EQ(fs.accessed, 1000000000);
  EXPECT_EQ(fs.modified, 1000000007);
  // The change time is set by the kernel and cannot be chosen, so it is compared with stat and not
  // with a fixed number.
  EXPECT_EQ(fs.changed, st.st_ctim.tv_sec);

  ASSERT_EQ(plat::set_file_times(f.c_str(), nullptr), 0);  // now
  ASSERT_EQ(plat::file_status(f.c_str(), fs), 0);
  // The clock moves on between the two calls and file times are coarse, so a few seconds of
  // difference are allowed.
  EXPECT_NEAR(static_cast<double>(fs.modified), static_cast<double>(time(nullptr)), 5.0);

  // The target is relative and is looked up from the link's own directory, so "s" finds the file
  // beside it.
  ASSERT_EQ(symlink("s", at("link").c_str()), 0);
  ASSERT_EQ(plat::file_status(at("link").c_str(), fs), 0);
  EXPECT_TRUE(S_ISREG(fs.mode)) << "links are followed";
  EXPECT_EQ(plat::file_status(at("none").c_str(), fs), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::file_status(nullptr, fs), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(plat::set_file_times(at("none").c_str(), &times), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtFile, DirectoriesNamesAndPermissions) {
  const std::string d = at("d"), f = at("d/f");
  ASSERT_EQ(plat::make_directory(d.c_str()), 0);
  EXPECT_EQ(plat::make_directory(d.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(close(open(f.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  EXPECT_EQ(plat::remove_directory(d.c_str()), -1);
  EXPECT_EQ(errno, ENOTEMPTY);
  // Only the failure is checked, since the errno for unlinking a directory differs: EISDIR on
  // Linux, EPERM in POSIX.
  EXPECT_EQ(plat::remove_file(d.c_str()), -1) << "not for directories";

  EXPECT_EQ(plat::check_access(f.c_str(), 0), 0);
  // The bits are those of access(2): 4 for reading plus 2 for writing makes 6, 1 is execution and
  // 0 asks only whether the name exists.
  EXPECT_EQ(plat::check_access(f.c_str(), 6), 0);
  // The file was made with 0600. Without any execute bit this is refused even to root, so the test
  // does not depend on the user.
  EXPECT_EQ(plat::check_access(f.c_str(), 1), -1);
  EXPECT_EQ(errno, EACCES);
  ASSERT_EQ(plat::change_permissions(f.c_str(), 0755 | 0170000), 0);
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Unlike creation, chmod does not apply the umask, so the bits must be exactly 0755.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(plat::check_access(f.c_str(), 1), 0);

  const auto before = plat::working_directory();
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(plat::change_directory(d.c_str()), 0);
  // The system reports the working directory with links resolved, and the scratch path may go
  // through one, so the expected name is resolved too.
  char real[4096];
  ASSERT_NE(realpath(d.c_str(), real), nullptr);
  EXPECT_EQ(plat::working_directory(), std::string(real));
  // Leaves the directory before it is removed further down, and gives later tests the working
  // directory they started with.
  ASSERT_EQ(plat::change_directory(before->c_str()), 0);
  EXPECT_EQ(plat::change_directory(f.c_str()), -1);
  EXPECT_EQ(errno, ENOTDIR);

  ASSERT_EQ(plat::remove_file(f.c_str()), 0);
  EXPECT_EQ(plat::remove_file(f.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::remove_directory(d.c_str()), 0);
  EXPECT_EQ(plat::check_access(d.c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

// realpath(3) judges the resolved names; missing parts fail with ENOENT.
TEST_F(CrtFile, RealPathsFollowLinksAndDots) {
  const std::string d = at("d");
  ASSERT_EQ(plat::make_directory(d.c_str()), 0);
  const std::string f = d + "/f";
  std::fclose(std::fopen(f.c_str(), "w"));
  ASSERT_EQ(symlink(f.c_str(), at("link").c_str()), 0);
  char real[4096];
  ASSERT_NE(realpath(f.c_str(), real), nullptr);
  EXPECT_EQ(plat::real_path(at("link").c_str()), std::string(real));
  // Resolves step by step: "." stays in d, ".." goes up to its parent, "d" comes back down, and
  // the double slash counts as one, which ends at d/f.
  EXPECT_EQ(plat::real_path((d + "/./../d//f").c_str()), std::string(real));
  EXPECT_EQ(plat::real_path(at("missing/f").c_str()), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::real_path(nullptr), std::nullopt);
  EXPECT_EQ(errno, EINVAL);
}

// A stream over a descriptor reads and writes through it, and closing the
// stream closes the descriptor.
TEST_F(CrtFile, StreamsOverDescriptors) {
  const std::string f = at("s");
  plat::OpenMode rw;
  rw.write = true;
  rw.create = true;
  const int fd = plat::open_descriptor(f.c_str(), rw, 0600);
  ASSERT_GE(fd, 0);
  std::FILE* s = plat::open_stream(fd, "w+");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(plat::stream_descriptor(s), fd);
  EXPECT_TRUE(plat::descriptor_waits(fd));
  // The current flags are read and written back with one added, as F_SETFL replaces the whole set.
  // descriptor_waits must follow the change, since it is true only for a blocking descriptor.
  ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
  EXPECT_FALSE(plat::descriptor_waits(fd));
  // The value 1 is what glibc returns on success; the C standard promises only a non-negative
  // number.
  ASSERT_EQ(std::fputs("line", s), 1);
  // Between writing and reading on one stream C requires a flush or a repositioning; this also
  // goes back to the start of the text.
  std::rewind(s);
  char buf[8] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "line");
  ASSERT_EQ(std::fclose(s), 0);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed with the stream
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(plat::descriptor_waits(fd));

  EXPECT_EQ(plat::open_stream(fd, "r"), nullptr);
  // Descriptor 0 is used with a null mode, so that the mode is what gets refused and not a bad
  // number.
  EXPECT_EQ(plat::open_stream(0, nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(plat::stream_descriptor(nullptr), -1);
  EXPECT_EQ(errno, EBADF);
  // A memory stream is a valid FILE with no descriptor behind it, which is a different case from
  // the null stream above.
  std::FILE* memory = fmemopen(buf, sizeof buf, "r");
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(plat::stream_descriptor(memory), -1);
  std::fclose(memory);
}

// Streams by name: the mode's 'e' alone keeps the descriptor from
// children, a reopened stream writes to its new file, and the temporary
// file has no name (fstat counts no link).
TEST_F(CrtFile, StreamsByName) {
  const std::string f = at("named");
  std::FILE* s = plat::open_file_stream(f.c_str(), "wbe");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(fcntl(fileno(s), F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(std::fputs("first", s), 1);
  ASSERT_EQ(std::fclose(s), 0);
  s = plat::open_file_stream(f.c_str(), "r+");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(fcntl(fileno(s), F_GETFD) & FD_CLOEXEC);
  char buf[16] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "first");

  const std::string other = at("other");
  // The stream is not closed first, since reopening does that and gives back the same FILE
  // pointer. Closing it before would leave s dangling.
  ASSERT_EQ(plat::reopen_stream(other.c_str(), "w", s), s);
  ASSERT_EQ(std::fputs("second", s), 1);
  ASSERT_EQ(std::fclose(s), 0);
  struct stat st;
  ASSERT_EQ(stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6);
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5) << "the first file stays as it was";

  EXPECT_EQ(plat::open_file_stream(at("none").c_str(), "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::open_file_stream(f.c_str(), nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(plat::reopen_stream(f.c_str(), "r", nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);

  std::FILE* t = plat::temporary_stream();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(fstat(fileno(t), &st), 0);
  EXPECT_EQ(st.st_nlink, 0u);
  ASSERT_EQ(std::fputs("scratch", t), 1);
  std::rewind(t);
  ASSERT_NE(std::fgets(buf, sizeof buf, t), nullptr);
  EXPECT_STREQ(buf, "scratch");
  std::fclose(t);
}

// Whole files: what write_file wrote (or added) is what stat and
// read_file see; the failures keep errno.
TEST_F(CrtFile, WholeFiles) {
  const std::string f = at("whole");
  std::string bytes(70000, '\0');
  // As 7 is odd, the pattern runs through all 256 byte values before it repeats, zero included, so
  // content cut at a zero byte would be noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(plat::write_file(f.c_str(), bytes));
  ASSERT_TRUE(plat::write_file(f.c_str(), "tail", true));
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 70004);
  EXPECT_EQ(plat::read_file(f.c_str()), bytes + "tail");
  ASSERT_TRUE(plat::write_file(f.c_str(), ""));
  // An empty file gives an empty string, which is not the same as the nullopt that stands for a
  // failed read.
  EXPECT_EQ(plat::read_file(f.c_str()), std::string());

  EXPECT_EQ(plat::read_file(at("none").c_str()), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(plat::write_file(at("none/f").c_str(), "x"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::read_file(dir_.path().c_str()), std::nullopt) << "a directory";
  EXPECT_EQ(errno, EISDIR);
  if (access("/dev/full", W_OK) == 0) {
    // /dev/full can be opened but fails writes with ENOSPC, so the error appears only after the
    // open and must still reach the caller.
    EXPECT_FALSE(plat::write_file("/dev/full", bytes));
    EXPECT_EQ(errno, ENOSPC);
  }
}

// Capped reads of regular files: the whole file up to the cap, one byte
// more refused before a read, and a file that grows past the cap while it
// is read refused too; a missing file keeps errno.
TEST_F(CrtFile, RegularFilesAreReadUpToTheirCap) {
  const std::string f = at("capped");
  ASSERT_TRUE(plat::write_file(f.c_str(), std::string(40000, 'x')));
  // The text already there shows that the read appends to the string and does not replace it.
  std::string bytes = "kept:";
  EXPECT_EQ(plat::read_regular_file(f.c_str(), 40000, &bytes), plat::FileRefusal::none);
  EXPECT_EQ(bytes, "kept:" + std::string(40000, 'x'));
  bytes.clear();
  EXPECT_EQ(plat::read_regular_file(f.c_str(), 39999, &bytes), plat::FileRefusal::too_big);
  EXPECT_EQ(bytes, "") << "refused before a read";
  EXPECT_EQ(plat::file_refusal_text(plat::FileRefusal::too_big, 39999, 0), "holds more than 39999 bytes");

  plat::FileRefusal why = plat::FileRefusal::none;
  // Opening and reading are split here so that the file can grow in between. Its 40000 bytes pass
  // the check at the open, then five more are added and only the capped read can notice them.
  std::FILE* stream = plat::open_regular_stream(f.c_str(), 40000, &why);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(why, plat::FileRefusal::none);
  ASSERT_TRUE(plat::write_file(f.c_str(), "grown", true));
  bytes.clear();
  EXPECT_EQ(plat::read_stream_capped(stream, 40000, &bytes), plat::FileRefusal::too_big);
  // Even when the read is refused, the string never holds more than the cap.
  EXPECT_LE(bytes.size(), 40000u);
  std::fclose(stream);

  EXPECT_EQ(plat::open_regular_stream(at("none").c_str(), 10, &why), nullptr);
  EXPECT_EQ(why, plat::FileRefusal::cannot_open);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::file_refusal_text(why, 10, ENOENT), std::strerror(ENOENT));
}

// Every row of the hostile table is refused at once, nothing read: a FIFO
// without a writer would hold a blocking open, /dev/zero and the sparse
// file would be read until memory ran out.
TEST_F(CrtFile, HostileFilesAreRefusedWithoutWaitingOrReading) {
  zvt::for_each_hostile_file(dir_.path(), [](const zvt::HostileFile& row, const std::string& path) {
    SCOPED_TRACE(row.kind);
    std::string bytes;
    const plat::FileRefusal why = plat::read_regular_file(path.c_str(), int64_t{1} << 30, &bytes);
    // A regular row must be larger than the 1 GiB cap to be refused by size; the other rows are
    // refused for their kind, whatever size they report.
    EXPECT_EQ(why, row.regular ? plat::FileRefusal::too_big : plat::FileRefusal::not_regular);
    EXPECT_EQ(bytes, "");
    // rfind with position 0 tests for a prefix: the row's words must begin the text, and what
    // follows them may differ. The added space matches the leading space in the row's words.
    EXPECT_EQ((" " + plat::file_refusal_text(why, 1, 0)).rfind(row.refusal(), 0), 0u) << "the words readers say";
  });
}

// rename(2)'s and remove(3)'s answers, judged by stat: a rename replaces a
// file, a removal takes files and empty directories.
TEST_F(CrtFile, RenamesAndRemovals) {
  const std::string a = at("a"), b = at("b"), d = at("d");
  ASSERT_EQ(close(open(a.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  ASSERT_EQ(close(open(b.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  // Three bytes mark the file that was a, so the size found under the name b tells which of the
  // two is left.
  ASSERT_EQ(truncate(a.c_str(), 3), 0);
  ASSERT_EQ(plat::rename_name(a.c_str(), b.c_str()), 0);
  struct stat st;
  EXPECT_EQ(stat(a.c_str(), &st), -1);
  ASSERT_EQ(stat(b.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3) << "the file named b was replaced";
  EXPECT_EQ(plat::rename_name(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);

  ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  ASSERT_EQ(plat::rename_name(b.c_str(), (d + "/b").c_str()), 0);
  EXPECT_EQ(plat::remove_name(d.c_str()), -1);
  EXPECT_EQ(errno, ENOTEMPTY);
  EXPECT_EQ(plat::remove_name((d + "/b").c_str()), 0);
  EXPECT_EQ(plat::remove_name(d.c_str()), 0);
  EXPECT_EQ(stat(d.c_str(), &st), -1);
  EXPECT_EQ(plat::remove_name(d.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Readiness of pipes: nothing yet (the time-out), data, the writer gone,
// and a descriptor that is not open; the descriptors of a poll list.
TEST_F(CrtFile, WaitingForReadableDescriptors) {
  int a[2], b[2];
  ASSERT_EQ(pipe(a), 0);
  ASSERT_EQ(pipe(b), 0);
  const int fds[] = {a[0], b[0]};
  // 7 is neither of the two answers, so an entry that the call does not fill in would show.
  int ready[] = {7, 7};
  EXPECT_EQ(plat::wait_readable(fds, 2, 0, ready), 0);
  ASSERT_EQ(write(b[1], "x", 1), 1);
  // A negative time-out waits without limit. It returns here because b already has a byte, with 1
  // as the number of ready descriptors.
  EXPECT_EQ(plat::wait_readable(fds, 2, -1, ready), 1);
  EXPECT_EQ(ready[0], 0);
  EXPECT_EQ(ready[1], 1);
  close(a[1]);  // the end of the data counts as readable
  // b's byte was never read, so b still counts, and together with the ended pipe a that makes 2.
  EXPECT_EQ(plat::wait_readable(fds, 2, 1000, ready), 2);
  EXPECT_EQ(ready[0], 1);
  EXPECT_EQ(ready[1], 1);
  close(a[0]);
  // One closed descriptor fails the whole call, although b is still readable. Nothing may open a
  // descriptor after the close above, or the number could be in use again.
  EXPECT_EQ(plat::wait_readable(fds, 2, 0, ready), -1);
  EXPECT_EQ(errno, EBADF);
  // A null list is fine with a count of 0, where there is nothing to look at, but is refused with
  // a count of 1.
  EXPECT_EQ(plat::wait_readable(nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(plat::wait_readable(nullptr, 1, 0, ready), -1);
  EXPECT_EQ(errno, EINVAL);
  close(b[0]);
  close(b[1]);

  // These numbers are only listed, never used. The negative entry is left out, as poll ignores it,
  // while the one with no events asked for still counts, which gives 5, 9, 7 in list order.
  const pollfd list[] = {{5, POLLIN, 0}, {-1, POLLIN, 0}, {9, POLLIN, 0}, {7, 0, 0}};
  int out[4] = {};
  EXPECT_EQ(plat::polled_descriptors(list, 4, out, 4), 3);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[2], 7);
  // With room for one, the answer is the number stored and not the three that the list holds.
  EXPECT_EQ(plat::polled_descriptors(list, 4, out, 1), 1);
  EXPECT_EQ(plat::polled_descriptors(nullptr, 0, out, 4), 0);
}

// A descriptor beyond select's fixed set of 1024 is waited for like any
// other (a process with many connections gets such numbers).
TEST_F(CrtFile, WaitingForADescriptorAboveTheSelectLimit) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlim_t want = 2100;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < want) GTEST_SKIP() << "descriptor limit " << limit.rlim_max;
  const rlimit before = limit;
  // Only the soft limit is raised, which the hard limit permits after the check above; the old
  // values are kept for the end.
  if (limit.rlim_cur < want) {
    limit.rlim_cur = want;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int high = 2050;
  // dup2 gives exactly this number, where a plain duplicate would take a low one. 2050 is below
  // the limit of 2100 and far beyond 1024.
  ASSERT_EQ(dup2(p[0], high), high);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  int ready[] = {7, 7};
  const int fds[] = {p[0], high};
  // Both numbers refer to the same read end, so the single byte makes both of them ready.
  EXPECT_EQ(plat::wait_readable(fds, 2, -1, ready), 2);
  EXPECT_EQ(ready[0], 1);
  EXPECT_EQ(ready[1], 1);
  close(high);
  close(p[0]);
  close(p[1]);
  setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
