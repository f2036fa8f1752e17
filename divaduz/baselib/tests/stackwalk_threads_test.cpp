// Tracebacks of every thread: real threads parked in functions of their own,
// walked when signalled, each under its own title.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "baselib/btkstackwalk.h"
#include "plat/crtfile.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "plat/thread.h"
#include "plat/thread_stack.h"
#include "rtlcore/rtlcore.h"
#include "testkit/parked.h"
#include "testkit/tempdir.h"

namespace {

using Parked = zvt::ParkedThread;

// A thread's noted return address as the frame lines print an address.
std::string frame_of(const Parked& p) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%016llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p.return_address())));
  return text;
}

// The text from a thread's title to the next title.
std::string block_of(const std::string& text, const std::string& title) {
  const size_t at = text.find(title);
  if (at == std::string::npos) return "";
  const size_t end = text.find("\nThread ", at + title.size());
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string title(DWORD id) { return "\nThread " + std::to_string(id) + "\n=====================\n"; }

class StackWalkThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    ASSERT_TRUE(plat::prepare_thread_stacks());
  }
};

TEST_F(StackWalkThreads, EveryTitleIsFollowedByThatThreadsOwnFrames) {
  auto a = Parked::Start<1>(), b = Parked::Start<2>(), c = Parked::Start<3>();
  const Parked* all[] = {a.get(), b.get(), c.get()};
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(btkWinTraceback(nullptr, 0, f, GetCurrentProcess(), 50), 1);
  const std::string text = zvt::stream_bytes(f);
  std::fclose(f);
  const std::string main_title = "\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n=====================\n";
  ASSERT_EQ(text.rfind(main_title, 0), 0u) << text;
  for (const Parked* p : all) {
    const std::string block = block_of(text, title(p->id()));
    ASSERT_FALSE(block.empty()) << text;
    EXPECT_EQ(block.find("Couldn't capture"), std::string::npos) << block;
    for (const Parked* q : all)
      EXPECT_EQ(block.find(frame_of(*q)) != std::string::npos, p == q) << frame_of(*q) << " " << q->id() << "\n" << block;
  }

}

TEST_F(StackWalkThreads, FaultingThreadThatIsNotTheFirstComesFirst) {
  auto a = Parked::Start<4>(), b = Parked::Start<5>();
  std::string text;
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  btk_exception_info info{0xC0000005u, "access"};
  // Written by another thread, as the faulting one is b.
  ASSERT_EQ(btkWinTraceback(&info, b->id(), f, GetCurrentProcess(), 50), 1);
  text = zvt::stream_bytes(f);
  std::fclose(f);
  ASSERT_EQ(text.rfind(title(b->id()), 0), 0u) << text;
  EXPECT_NE(block_of(text, title(b->id())).find(frame_of(*b)), std::string::npos) << text;
  EXPECT_EQ(text.find(title(b->id()), 1), std::string::npos);  // printed once
  EXPECT_NE(text.find("\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n"), std::string::npos);
  EXPECT_NE(block_of(text, title(a->id())).find(frame_of(*a)), std::string::npos) << text;
}

TEST_F(StackWalkThreads, ThreadsThatDoNotAnswerAreListedAndTheFileEnds) {
  auto a = Parked::Start<6>(), b = Parked::Start<7>();
  // With the signal ignored no thread can answer.
  plat::set_signal_handler(plat::thread_stack_signal(), plat::kSigIgnore);
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(btkWinTraceback(nullptr, 0, f, GetCurrentProcess(), 50), 1);
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string text = zvt::stream_bytes(f);
  std::fclose(f);
  ASSERT_TRUE(plat::prepare_thread_stacks());
  for (const Parked* p : {a.get(), b.get()})
    EXPECT_NE(text.find(title(p->id()) + "btkWinTraceback: Couldn't capture the context of the thread ...\n"),
              std::string::npos)
        << text;
  // A second a thread, at most, and the calling thread still walked.
  EXPECT_LT(took, std::chrono::seconds(30));
  const std::string main_title = "\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n=====================\n0x";
  EXPECT_EQ(text.rfind(main_title, 0), 0u) << text;
}

TEST_F(StackWalkThreads, TheWalkerTakesAThreadHandle) {
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  btkStackFrame frames[8];
  // The thread is asked only once it runs its own code: a thread still being
  // set up (slow under ThreadSanitizer on a loaded machine) may not take the
  // request within the walker's second.
  struct Events {
    HANDLE running, go;
  } events{CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  ASSERT_NE(events.running, nullptr);
  ASSERT_NE(events.go, nullptr);
  HANDLE go = events.go;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* e = static_cast<Events*>(p);
        SetEvent(e->running);
        return WaitForSingleObject(e->go, INFINITE);
      },
      &events, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(events.running, INFINITE), WAIT_OBJECT_0);
  int count = 0;
  EXPECT_TRUE(walker.CaptureStack(frames, 8, &count, thread));
  EXPECT_GT(count, 0);
  SetEvent(go);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  count = 5;
  CloseHandle(go);
  CloseHandle(events.running);
  EXPECT_FALSE(walker.CaptureStack(nullptr, 8, &count, nullptr));
  EXPECT_FALSE(walker.CaptureStack(frames, 0, &count, nullptr));
}

}  // namespace
