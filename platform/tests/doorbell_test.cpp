// Doorbells: rings from this process, from an outside process (python3,
// where installed) that knows only the name's place in the runtime
// directory, and from another user, who must not get through.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "plat/doorbell.h"
#include "plat/process.h"
#include "test_util.h"
#include "testkit/env.h"

namespace {

// A name of this test run's own.
std::string bell_name(const char* what) {
  return std::string("doorbell-test.") + std::to_string(GetCurrentProcessId()) + "." + what;
}

constexpr long kHangGuardUs = 60L * 1000000;

// Each test has a runtime directory of its own that anyone may pass
// through: only the doorbells' own directory keeps others out.
class Doorbell : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755)); }
  std::string socket_of(const std::string& name) const { return dir_.path() + "/zelvo/bell/" + name + ".bell"; }

  Scratch dir_;
  zvt::ScopedEnv run_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
};

TEST_F(Doorbell, RingsReachTheListenerAndPendingOnesAreOne) {
  const std::string name = bell_name("one");
  plat::Doorbell bell;
  ASSERT_TRUE(bell.listen(name.c_str()));
  plat::DoorbellRinger ringer;
  ASSERT_TRUE(ringer.open(name.c_str()));
  // More rings than a socket queue holds: the sender never blocks.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(ringer.ring()) << i;
  EXPECT_TRUE(bell.wait_us(kHangGuardUs));
  EXPECT_FALSE(bell.wait_us(0)) << "a wait takes every pending ring";
  ASSERT_TRUE(ringer.ring());
  bell.clear();
  EXPECT_FALSE(bell.wait_us(0)) << "clear forgets the rings so far";
  ASSERT_TRUE(ringer.ring());
  EXPECT_TRUE(bell.wait_us(kHangGuardUs)) << "a ring after clear is kept";
}

// Rings are counted one by one while the queue never filled; once it has,
// rings may have been refused and the count says so for good.
TEST_F(Doorbell, RingsAreCountedUntilSomeMayHaveBeenRefused) {
  const std::string name = bell_name("count");
  plat::Doorbell bell;
  ASSERT_TRUE(bell.listen(name.c_str()));
  plat::DoorbellRinger ringer;
  ASSERT_TRUE(ringer.open(name.c_str()));
  EXPECT_EQ(bell.rings(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ringer.ring());
  EXPECT_TRUE(bell.clear());
  EXPECT_EQ(bell.rings(), 3);
  ASSERT_TRUE(ringer.ring());
  EXPECT_TRUE(bell.wait_us(kHangGuardUs));
  EXPECT_FALSE(bell.clear());
  EXPECT_EQ(bell.rings(), 4);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(ringer.ring()) << i;
  EXPECT_TRUE(bell.clear());
  EXPECT_EQ(bell.rings(), -1);
  ASSERT_TRUE(ringer.ring());
  EXPECT_TRUE(bell.clear());
  EXPECT_EQ(bell.rings(), -1) << "a short count became whole again";
  ASSERT_TRUE(bell.listen(name.c_str()));
  EXPECT_EQ(bell.rings(), 0) << "listening afresh starts a new count";
}

TEST_F(Doorbell, ANameHasOneListenerAndIsFreedWithIt) {
  const std::string name = bell_name("owner");
  plat::DoorbellRinger ringer;
  ASSERT_TRUE(ringer.open(name.c_str()));
  EXPECT_FALSE(ringer.ring()) << "nobody listens yet";
  {
    plat::Doorbell first, second;
    ASSERT_TRUE(first.listen(name.c_str()));
    EXPECT_FALSE(second.listen(name.c_str()));
    EXPECT_FALSE(second.listening());
    EXPECT_FALSE(second.wait_us(0));
    EXPECT_TRUE(ringer.ring());
  }
  EXPECT_FALSE(ringer.ring()) << "the listener is gone";
  EXPECT_FALSE(std::filesystem::exists(socket_of(name))) << "a closed doorbell leaves nothing";
  plat::Doorbell again;
  EXPECT_TRUE(again.listen(name.c_str()));
  for (const std::string& bad : {std::string(65, 'x'), std::string("a/b"), std::string()}) {
    EXPECT_FALSE(again.listen(bad.c_str())) << bad;
    EXPECT_FALSE(ringer.open(bad.c_str())) << bad;
  }
}

TEST_F(Doorbell, AnOutsideProcessRingsByNameAndADeadListenersNameIsFree) {
  if (!have_program("python3")) GTEST_SKIP() << "no python3";
  const std::string name = bell_name("outside");
  // A listener that died leaves its socket behind; the name is free all the same.
  ASSERT_TRUE(make_dir(dir_.path() + "/zelvo", 0700));
  ASSERT_TRUE(make_dir(dir_.path() + "/zelvo/bell", 0700));
  EXPECT_EQ(run_capture("python3 -c \"import socket,sys; socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)"
                        ".bind(sys.argv[1]); print('left')\" " +
                        socket_of(name)),
            "left\n");
  plat::Doorbell bell;
  ASSERT_TRUE(bell.listen(name.c_str()));
  EXPECT_EQ(run_capture("python3 -c \"import socket,sys; socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)"
                        ".sendto(b'x', sys.argv[1]); print('sent')\" " +
                        socket_of(name)),
            "sent\n");
  EXPECT_TRUE(bell.wait_us(kHangGuardUs));
}

// Another user tries every address a doorbell of ours could have: the
// socket in our runtime directory, and the abstract name of the user's id.
// Nothing reaches the listener; a ring of our own still does.
TEST_F(Doorbell, AnotherUserCannotRing) {
  if (getuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  const std::string name = bell_name("stranger");
  plat::Doorbell bell;
  ASSERT_TRUE(bell.listen(name.c_str()));
  sockaddr_un by_path{}, abstract{};
  by_path.sun_family = abstract.sun_family = AF_UNIX;
  std::snprintf(by_path.sun_path, sizeof by_path.sun_path, "%s", socket_of(name).c_str());
  const int n = std::snprintf(abstract.sun_path + 1, sizeof abstract.sun_path - 1, "zelvo-%u/%s",
                              static_cast<unsigned>(getuid()), name.c_str());
  const socklen_t abstract_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The stranger: nobody, with no groups of ours. 1 when a ring went out.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int s = socket(AF_UNIX, SOCK_DGRAM, 0);
    const char byte = 0;
    const bool through =
        sendto(s, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&by_path), sizeof by_path) == 1 ||
        sendto(s, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&abstract), abstract_length) == 1;
    _exit(through ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a ring of another user went out";
  // A datagram that went out is queued before its send returns.
  EXPECT_FALSE(bell.wait_us(0)) << "another user rang";
  plat::DoorbellRinger ours;
  ASSERT_TRUE(ours.open(name.c_str()));
  ASSERT_TRUE(ours.ring());
  EXPECT_TRUE(bell.wait_us(kHangGuardUs));
}

}  // namespace
