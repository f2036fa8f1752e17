// Doorbells: rings from this process and, where python3 is installed, from
// an outside process that knows only the name's place in the local socket
// space.
#include <gtest/gtest.h>

#include <string>

#include "plat/doorbell.h"
#include "plat/process.h"
#include "test_util.h"

namespace {

// A name of this test run's own.
std::string bell_name(const char* what) {
  return std::string("doorbell-test.") + std::to_string(GetCurrentProcessId()) + "." + what;
}

constexpr long kHangGuardUs = 60L * 1000000;

TEST(Doorbell, RingsReachTheListenerAndPendingOnesAreOne) {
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

TEST(Doorbell, ANameHasOneListenerAndIsFreedWithIt) {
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
  plat::Doorbell again;
  EXPECT_TRUE(again.listen(name.c_str()));
  const std::string long_name(101, 'x');
  EXPECT_FALSE(again.listen(long_name.c_str()));
  EXPECT_FALSE(ringer.open(long_name.c_str()));
}

TEST(Doorbell, AnOutsideProcessRingsByName) {
  if (!have_program("python3")) GTEST_SKIP() << "no python3";
  const std::string name = bell_name("outside");
  plat::Doorbell bell;
  ASSERT_TRUE(bell.listen(name.c_str()));
  const std::string script = "import os,socket; s=socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM); "
                             "s.sendto(b'x', b'\\0zelvo-%d/" + name + "' % os.getuid()); print('sent')";
  EXPECT_EQ(run_capture("python3 -c \"" + script + "\""), "sent\n");
  EXPECT_TRUE(bell.wait_us(kHangGuardUs));
}

}  // namespace
