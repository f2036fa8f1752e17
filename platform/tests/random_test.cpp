// Random bytes: every byte of odd sizes is written, fills differ, the values
// spread, and a fill interrupted by signals still completes.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "plat/random.h"

namespace {

TEST(RandomBytes, FillsOddSizesWhole) {
  for (size_t size : {size_t{1}, size_t{3}, size_t{17}, size_t{255}, size_t{257}, size_t{4097}, size_t{100003}}) {
    // Guards on both sides show that nothing outside the range is written.
    std::vector<unsigned char> a(size + 2, 0xA5), b(size + 2, 0xA5);
    ASSERT_TRUE(plat::random_bytes(a.data() + 1, size)) << size;
    ASSERT_TRUE(plat::random_bytes(b.data() + 1, size)) << size;
    EXPECT_EQ(a.front(), 0xA5);
    EXPECT_EQ(a.back(), 0xA5);
    if (size >= 16) {
      EXPECT_NE(std::memcmp(a.data() + 1, b.data() + 1, size), 0) << size;
      // The last 16 bytes are not left as they were (odds 2^-128).
      EXPECT_FALSE(std::all_of(a.end() - 17, a.end() - 1, [](unsigned char c) { return c == 0xA5; })) << size;
    }
  }
  EXPECT_TRUE(plat::random_bytes(nullptr, 0));
  EXPECT_FALSE(plat::random_bytes(nullptr, 8));
}

TEST(RandomBytes, EveryValueTurnsUpAboutEquallyOften) {
  std::vector<unsigned char> bytes(1 << 20);
  ASSERT_TRUE(plat::random_bytes(bytes.data(), bytes.size()));
  std::vector<int> count(256);
  for (unsigned char c : bytes) ++count[c];
  // 4096 expected each; six standard deviations (64) either way.
  for (int v = 0; v < 256; ++v) {
    EXPECT_GT(count[v], 4096 - 384) << v;
    EXPECT_LT(count[v], 4096 + 384) << v;
  }
}

std::atomic<int> g_interruptions{0};
void count_interruption(int) { ++g_interruptions; }

TEST(RandomBytes, SignalsDuringALargeFillDoNotCutItShort) {
  struct sigaction action{};
  struct sigaction before{};
  action.sa_handler = count_interruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the kernel returns what it has
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);

  std::vector<unsigned char> bytes(32 << 20);
  std::atomic<bool> done{false};
  const pthread_t filler = pthread_self();
  std::thread pester([&] {
    while (!done) {
      pthread_kill(filler, SIGUSR1);
      std::this_thread::yield();
    }
  });
  bool ok = true;
  for (int round = 0; round < 4 && ok; ++round) {
    std::fill(bytes.begin(), bytes.end(), 0);
    ok = plat::random_bytes(bytes.data(), bytes.size());
    // Every 4 KiB block received bytes: a zero block has odds 2^-32768.
    for (size_t at = 0; ok && at < bytes.size(); at += 4096)
      EXPECT_FALSE(std::all_of(bytes.begin() + at, bytes.begin() + at + 4096, [](unsigned char c) { return c == 0; }))
          << "block at " << at << " of round " << round;
  }
  done = true;
  pester.join();
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_GT(g_interruptions.load(), 0);
}

}  // namespace
