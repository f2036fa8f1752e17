// Volumes as mount points, owners as SIDs and the kernel's access check,
// judged by findmnt, stat, test and id.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "plat/access.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/owner.h"
#include "plat/volume.h"
#include "test_util.h"

namespace {

// Calls the volume, owner and access functions and compares most answers with what system commands
// print for the same files and accounts, so the expected values follow the machine. trimmed()
// removes the newline that ends a command's output, and volume_of() turns a result or its error
// into text, so both sides compare as strings. In the SIDs, SubAuthority[0] tells a user (1) from
// a group (2) and SubAuthority[1] holds the numeric id. The last test covers file descriptors,
// with fixed values instead of a command as judge.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string volume_of(const std::u16string& path) {
  WCHAR out[MAX_PATH];
  // A failure becomes "!" and the error number, which cannot be mistaken for a path, since those
  // begin with a slash.
  if (!GetVolumePathNameW(path.c_str(), out, MAX_PATH)) return "!" + std::to_string(GetLastError());
  return plat::to_utf8(out);
}

TEST(Volume, MountPointsAreVolumes) {
  Scratch dir;
  dir.write("f", "x");
  ASSERT_TRUE(have_program("findmnt"));
  const std::string expected = trimmed(run_capture("findmnt -n -o TARGET --target '" + dir.path("f") + "'"));
  // The volume name ends in one slash. The root already has it, so only other mount points get one
  // added.
  EXPECT_EQ(volume_of(dir.wpath("f")), expected == "/" ? "/" : expected + "/");
  EXPECT_EQ(volume_of(u"/dev/shm"), "/dev/shm/");
  EXPECT_EQ(volume_of(u"/dev/shm/"), "/dev/shm/");
  EXPECT_EQ(volume_of(dir.wpath("missing")), "!" + std::to_string(ERROR_FILE_NOT_FOUND));
  WCHAR tiny[3];
  // "/dev/shm/" needs ten units with its terminator, so three cannot hold it.
  EXPECT_FALSE(GetVolumePathNameW(u"/dev/shm", tiny, 3));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

  // The memory file system is a RAM disk; a plain directory is no root.
  EXPECT_EQ(GetDriveTypeW(u"/dev/shm"), DRIVE_RAMDISK);
  EXPECT_EQ(GetDriveTypeW(u"/dev/shm/"), DRIVE_RAMDISK);
  EXPECT_EQ(GetDriveTypeW(dir.wpath("").c_str()), DRIVE_NO_ROOT_DIR);
  WCHAR type[32];
  ASSERT_TRUE(GetVolumeInformationW(u"/dev/shm/", nullptr, 0, nullptr, nullptr, nullptr, type, 32));
  // Mounts can be stacked on one directory, and findmnt then prints a line for each; tail keeps
  // the last.
  EXPECT_EQ(plat::to_utf8(type), trimmed(run_capture("findmnt -n -o FSTYPE /dev/shm | tail -n 1")));

  // Local mounts have no remote name.
  DWORD length = 64;
  WCHAR remote[64];
  for (const char16_t* local : {u"/dev/shm", u"/", u"C:", u""})
    EXPECT_EQ(WNetGetConnectionW(local, remote, &length), ERROR_NOT_CONNECTED) << plat::to_utf8(local);
}

TEST(Owner, FileOwnerAndGroupAsSids) {
  Scratch dir;
  dir.write("f", "x");
  const std::u16string f = dir.wpath("f");
  DWORD needed = 0;
  EXPECT_FALSE(GetFileSecurityW(f.c_str(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, nullptr, 0,
                                &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // A call without a buffer reports the whole size: the descriptor and one SID each for owner and
  // group.
  EXPECT_EQ(needed, sizeof(SECURITY_DESCRIPTOR) + 2 * sizeof(SID));
  EXPECT_FALSE(GetFileSecurityW(f.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  alignas(8) BYTE buffer[128];
  // 3 is OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, the same request as the sizing
  // call above.
  ASSERT_TRUE(GetFileSecurityW(f.c_str(), 3, buffer, sizeof buffer, &needed));
  PSID owner = nullptr, group = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorOwner(buffer, &owner, nullptr));
  ASSERT_TRUE(GetSecurityDescriptorGroup(buffer, &group, nullptr));
  // Prints ids and then names, for example "0 0 root root". The second space separates the halves:
  // the text before it is compared with the SIDs, the text after it with the looked-up names.
  const std::string ids = trimmed(run_capture("stat -c '%u %g %U %G' '" + dir.path("f") + "'"));
  EXPECT_EQ(std::to_string(static_cast<SID*>(owner)->SubAuthority[1]) + " " +
                std::to_string(static_cast<SID*>(group)->SubAuthority[1]),
            ids.substr(0, ids.find(' ', ids.find(' ') + 1)));

  WCHAR name[64], domain[256];
  std::string names;
  for (PSID sid : {owner, group}) {
    // Both counts are set anew for each SID, because the call overwrites them; on success n is the
    // length without the terminator.
    DWORD n = 64, d = 256;
    SID_NAME_USE use{};
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &n, domain, &d, &use));
    EXPECT_EQ(n, std::char_traits<char16_t>::length(name));
    names += (names.empty() ? "" : " ") + plat::to_utf8(name);
  }
  EXPECT_EQ(names, ids.substr(ids.find(' ', ids.find(' ') + 1) + 1));
  EXPECT_EQ(plat::to_utf8(domain), trimmed(run_capture("hostname")));

  DWORD n = 1, d = 256;
  EXPECT_FALSE(LookupAccountSidW(nullptr, owner, name, &n, domain, &d, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // After a failure for lack of room, n is the size needed with the terminator, so at least 2 for
  // a name of one letter.
  EXPECT_GE(n, 2u);
  // Its sub-authorities {1, 0} have the shape of user 0, but under authority 5 they name no
  // account here.
  SID other{1, 2, {0, 0, 0, 0, 0, 5}, {1, 0}};
  n = 64;
  EXPECT_FALSE(LookupAccountSidW(nullptr, &other, name, &n, domain, &d, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
}

TEST(Owner, AccountNamesToSids) {
  struct Row {
    const char16_t* account;
    DWORD kind;  // 0: none
    const char* id_command;
  };
  // A bare name prefers the user, so "root" gives a user although a group has that name too, while
  // "nogroup" falls through to the group. A prefix limits the search to one kind, and an unknown
  // prefix finds nothing even for a known name.
  const Row rows[] = {
      {u"root", 1, "id -u root"},
      {u"Unix Group\\root", 2, "getent group root | cut -d: -f3"},
      {u"Unix User\\nogroup", 0, nullptr},
      {u"nogroup", 2, "getent group nogroup | cut -d: -f3"},
      {u"nobody", 1, "id -u nobody"},
      {u"no-such-account-zv", 0, nullptr},
      {u"elsewhere\\root", 0, nullptr},
  };
  for (const Row& r : rows) {
    SID sid{};
    DWORD size = sizeof sid, d = 256;
    WCHAR domain[256];
    SID_NAME_USE use{};
    BOOL ok = LookupAccountNameW(nullptr, r.account, &sid, &size, domain, &d, &use);
    // These rows have no command to run, so the loop must move on before run_capture is reached.
    if (r.kind == 0) {
      EXPECT_FALSE(ok) << plat::to_utf8(r.account);
      EXPECT_EQ(GetLastError(), ERROR_NONE_MAPPED);
      continue;
    }
    ASSERT_TRUE(ok) << plat::to_utf8(r.account);
    EXPECT_EQ(sid.SubAuthority[0], r.kind);
    // The values of SID_NAME_USE for user and group are also 1 and 2, so one column checks both.
    EXPECT_EQ(static_cast<int>(use), static_cast<int>(r.kind));
    EXPECT_EQ(std::to_string(sid.SubAuthority[1]), trimmed(run_capture(r.id_command))) << plat::to_utf8(r.account);
  }
  DWORD size = 4, d = 0;
  SID sid{};
  EXPECT_FALSE(LookupAccountNameW(nullptr, u"root", &sid, &size, nullptr, &d, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The size asked for replaces the 4 passed in, so a caller can allocate and try again.
  EXPECT_EQ(size, sizeof(SID));
}

TEST(Owner, ChownGivesAFileAway) {
  Scratch dir;
  dir.write("f", "x");
  const std::u16string f = dir.wpath("f");
  SID user{}, group{};
  DWORD s1 = sizeof user, s2 = sizeof group, d = 256;
  WCHAR domain[256];
  ASSERT_TRUE(LookupAccountNameW(nullptr, u"nobody", &user, &s1, domain, &d, nullptr));
  // The lookup before this one has overwritten d, so the room in domain is stated again.
  d = 256;
  ASSERT_TRUE(LookupAccountNameW(nullptr, u"nogroup", &group, &s2, domain, &d, nullptr));
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, &user, FALSE));
  // Puts a user's SID in the place of the group. This is refused with its own error whether or not
  // the process is root.
  ASSERT_TRUE(SetSecurityDescriptorGroup(&sd, &user, FALSE));
  EXPECT_FALSE(SetFileSecurityW(f.c_str(), 3, &sd));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRIMARY_GROUP);
  ASSERT_TRUE(SetSecurityDescriptorGroup(&sd, &group, FALSE));
  BOOL done = SetFileSecurityW(f.c_str(), 3, &sd);
  // Only root may give a file to another user. Anyone else must get the access error, and the test
  // ends there.
  if (geteuid() != 0) {
    EXPECT_FALSE(done);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    return;
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(trimmed(run_capture("stat -c '%U:%G' '" + dir.path("f") + "'")), "nobody:nogroup");
}

TEST(Access, KernelCheckAgreesWithTest) {
  Scratch dir;
  for (unsigned mode : {0000u, 0400u, 0200u, 0644u}) {
    // to_string writes the mode in decimal, so 0400 gives the file name "m256" and 0644 gives
    // "m420".
    const std::string name = "m" + std::to_string(mode);
    dir.write(name, "x");
    std::filesystem::permissions(dir.path(name), static_cast<std::filesystem::perms>(mode));
    for (bool write : {false, true}) {
      // The answer depends on who runs the test: root may read and write even a file of mode 0.
      // Hence the comparison with the shell's own check instead of a fixed table.
      const std::string judge = run_capture(std::string("test -") + (write ? "w" : "r") + " '" + dir.path(name) +
                                            "' && echo yes || echo no");
      EXPECT_EQ(plat::effective_access(dir.wpath(name).c_str(), write) ? "yes\n" : "no\n", judge)
          << name << (write ? " write" : " read");
    }
  }
  EXPECT_FALSE(plat::effective_access(dir.wpath("missing").c_str(), false));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace


#include "plat/crtfile.h"
#include "plat/fdio.h"

namespace {

TEST(Descriptor, ReadWriteAndSeek) {
  Scratch dir;
  plat::OpenMode mode;
  mode.write = mode.create = true;
  int fd = plat::open_descriptor(dir.path("f").c_str(), mode, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(plat::write_descriptor(fd, "hello world", 11), 11);
  // The last argument is the origin: 0 for the start, 1 for the current position, 2 for the end.
  EXPECT_EQ(plat::seek_descriptor(fd, 6, 0), 6);
  char buffer[16] = {};
  // Sixteen bytes are asked for but five remain after position 6. The zeroed buffer ends the
  // string for the comparison below.
  EXPECT_EQ(plat::read_descriptor(fd, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(plat::read_descriptor(fd, buffer, sizeof buffer), 0);
  // Five back from the end at 11 is 6, and one back from there is 5. Ten back from 5 would lie
  // before the start, so that seek fails with EINVAL.
  EXPECT_EQ(plat::seek_descriptor(fd, -5, 2), 6);
  EXPECT_EQ(plat::seek_descriptor(fd, -1, 1), 5);
  EXPECT_EQ(plat::seek_descriptor(fd, -10, 1), -1);
  EXPECT_EQ(errno, EINVAL);
  plat::close_descriptor(fd);
  EXPECT_EQ(dir.read("f"), "hello world");
  // The descriptor was closed above, so the number no longer names an open file.
  EXPECT_EQ(plat::read_descriptor(fd, buffer, 1), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
