// Tracebacks of every thread: real threads parked in functions of their own,
// walked when signalled, each under its own title.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "baselib/btkstackwalk.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "plat/thread.h"
#include "plat/thread_stack.h"
#include "rtlcore/rtlcore.h"

namespace {

std::string read_stream(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// A thread parked in park<N>, a function of its own, which notes the
// address it returns to: that address is in the thread's stack and in no
// other thread's.
class Parked {
 public:
  template <int N>
  static Parked* Start() {
    auto* p = new Parked;
    p->thread_ = std::thread([p] { park<N>(p); });
    std::unique_lock<std::mutex> hold(p->lock_);
    p->ready_.wait(hold, [p] { return p->id_ != 0; });
    return p;
  }
  ~Parked() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  DWORD Id() const { return id_; }
  std::string Frame() const {
    char text[64];
    // As the frame lines print an address.
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(return_address_)));
    return text;
  }

 private:
  Parked() = default;
  template <int N>
  __attribute__((noinline)) static void park(Parked* self) {
    wait_here(self, __builtin_return_address(0));
    asm volatile("" ::: "memory");
  }
  __attribute__((noinline)) static void wait_here(Parked* self, void*) {
    std::unique_lock<std::mutex> hold(self->lock_);
    self->return_address_ = __builtin_return_address(0);
    self->id_ = GetCurrentThreadId();
    self->ready_.notify_all();
    self->wake_.wait(hold, [self] { return self->done_; });
    asm volatile("" ::: "memory");
  }

  std::mutex lock_;
  std::condition_variable ready_, wake_;
  bool done_ = false;
  DWORD id_ = 0;
  void* return_address_ = nullptr;
  std::thread thread_;
};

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
  std::unique_ptr<Parked> a(Parked::Start<1>()), b(Parked::Start<2>()), c(Parked::Start<3>());
  const Parked* all[] = {a.get(), b.get(), c.get()};
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(btkWinTraceback(nullptr, 0, f, GetCurrentProcess(), 50), 1);
  const std::string text = read_stream(f);
  std::fclose(f);
  const std::string main_title = "\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n=====================\n";
  ASSERT_EQ(text.rfind(main_title, 0), 0u) << text;
  for (const Parked* p : all) {
    const std::string block = block_of(text, title(p->Id()));
    ASSERT_FALSE(block.empty()) << text;
    EXPECT_EQ(block.find("Couldn't capture"), std::string::npos) << block;
    for (const Parked* q : all)
      EXPECT_EQ(block.find(q->Frame()) != std::string::npos, p == q) << q->Frame() << " " << q->Id() << "\n" << block;
  }

}

TEST_F(StackWalkThreads, FaultingThreadThatIsNotTheFirstComesFirst) {
  std::unique_ptr<Parked> a(Parked::Start<4>()), b(Parked::Start<5>());
  std::string text;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  btk_exception_info info{0xC0000005u, "access"};
  // Written by another thread, as the faulting one is b.
  ASSERT_EQ(btkWinTraceback(&info, b->Id(), f, GetCurrentProcess(), 50), 1);
  text = read_stream(f);
  std::fclose(f);
  ASSERT_EQ(text.rfind(title(b->Id()), 0), 0u) << text;
  EXPECT_NE(block_of(text, title(b->Id())).find(b->Frame()), std::string::npos) << text;
  EXPECT_EQ(text.find(title(b->Id()), 1), std::string::npos);  // printed once
  EXPECT_NE(text.find("\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n"), std::string::npos);
  EXPECT_NE(block_of(text, title(a->Id())).find(a->Frame()), std::string::npos) << text;
}

TEST_F(StackWalkThreads, ThreadsThatDoNotAnswerAreListedAndTheFileEnds) {
  std::unique_ptr<Parked> a(Parked::Start<6>()), b(Parked::Start<7>());
  // With the signal ignored no thread can answer.
  plat::set_signal_handler(plat::thread_stack_signal(), plat::kSigIgnore);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(btkWinTraceback(nullptr, 0, f, GetCurrentProcess(), 50), 1);
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string text = read_stream(f);
  std::fclose(f);
  ASSERT_TRUE(plat::prepare_thread_stacks());
  for (const Parked* p : {a.get(), b.get()})
    EXPECT_NE(text.find(title(p->Id()) + "btkWinTraceback: Couldn't capture the context of the thread ...\n"),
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
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(go, nullptr);
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID event) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); },
      go, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  int count = 0;
  EXPECT_TRUE(walker.CaptureStack(frames, 8, &count, thread));
  EXPECT_GT(count, 0);
  SetEvent(go);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  count = 5;
  CloseHandle(go);
  EXPECT_FALSE(walker.CaptureStack(nullptr, 8, &count, nullptr));
  EXPECT_FALSE(walker.CaptureStack(frames, 0, &count, nullptr));
}

}  // namespace
