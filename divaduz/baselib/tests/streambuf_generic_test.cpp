// The generic stream buffers over scripted transports: fills that wait for
// data, partial and failing writes, resizing live buffers, the
// input/output buffer's ordering, the misuse stops, the transport
// interface and the Win32 error map.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "baselib/btkstreambuf.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"

namespace {

// Answers reads from a script: each entry is either a count of "nothing
// yet" answers or a piece of data; -1 pieces fail.
class ScriptedIn : public btkIStreamBuf {
 public:
  struct Step {
    int result;  // 0 nothing yet, -1 failure, 1 data
    std::string data;
  };
  std::deque<Step> steps;
  int calls = 0;

  int RawRead(char* destination, int count) override {
    ++calls;
    if (steps.empty()) return -1;
    Step& s = steps.front();
    if (s.result <= 0) {
      const int r = s.result;
      steps.pop_front();
      return r;
    }
    const int n = std::min<int>(count, static_cast<int>(s.data.size()));
    s.data.copy(destination, static_cast<size_t>(n));
    s.data.erase(0, static_cast<size_t>(n));
    if (s.data.empty()) steps.pop_front();
    return n;
  }
  std::string read_all() {
    std::string out;
    for (int c; (c = sbumpc()) != EOF;) out += static_cast<char>(c);
    return out;
  }
};

// Takes at most `chunk` bytes a call, answering "nothing yet" every other
// call, and fails once `fail_after` bytes were taken.
class ScriptedOut : public btkOStreamBuf {
 public:
  std::string written;
  int chunk = 3;
  int fail_after = -1;
  int calls = 0;

  int RawWrite(const char* source, int count) override {
    ++calls;
    if (calls % 2 == 1) return 0;
    if (fail_after >= 0 && static_cast<int>(written.size()) >= fail_after) return -1;
    const int n = std::min(count, chunk);
    written.append(source, static_cast<size_t>(n));
    return n;
  }
};

// A loop-back: what is written becomes readable, in order.
class Loopback : public btkIOStreamBuf {
 public:
  std::string pipe;
  int RawRead(char* destination, int count) override {
    if (pipe.empty()) return -1;
    const int n = std::min<int>(count, static_cast<int>(pipe.size()));
    pipe.copy(destination, static_cast<size_t>(n));
    pipe.erase(0, static_cast<size_t>(n));
    return n;
  }
  int RawWrite(const char* source, int count) override {
    pipe.append(source, static_cast<size_t>(count));
    return count;
  }
};

TEST(GenericStreamBuf, FillWaitsThroughNothingYetAnswers) {
  ScriptedIn in;
  in.SetSize(16);
  in.steps = {{0, ""}, {0, ""}, {0, ""}, {1, "hello"}};
  char got[5];
  EXPECT_EQ(in.sgetn(got, 5), 5);
  EXPECT_EQ(std::string(got, 5), "hello");
  EXPECT_EQ(in.calls, 4);  // one fill: three waits and the data
  EXPECT_EQ(in.sgetc(), EOF);
}

TEST(GenericStreamBuf, InputAcrossFillsAndFailure) {
  ScriptedIn in;
  in.SetSize(4);
  in.steps = {{1, "abcdefghij"}, {-1, ""}};
  EXPECT_EQ(in.read_all(), "abcdefghij");
  // Seeking is not offered.
  EXPECT_EQ(in.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(-1));
  EXPECT_EQ(in.pubsync(), 0);
}

TEST(GenericStreamBuf, ResizingInputKeepsUnreadBytes) {
  ScriptedIn in;
  in.SetSize(32);
  in.steps = {{1, "0123456789ab"}};
  EXPECT_EQ(in.sbumpc(), '0');
  EXPECT_EQ(in.sbumpc(), '1');
  // Ten bytes are unread.
  EXPECT_FALSE(in.SetSize(8));
  EXPECT_EQ(in.Size(), 32);
  EXPECT_TRUE(in.SetSize(10));
  EXPECT_EQ(in.Size(), 10);
  EXPECT_EQ(in.read_all(), "23456789ab");
}

TEST(GenericStreamBuf, OutputSurvivesPartialWritesAndWaits) {
  ScriptedOut out;
  out.SetSize(8);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  EXPECT_EQ(out.sputn(text.data(), static_cast<std::streamsize>(text.size())),
            static_cast<std::streamsize>(text.size()));
  EXPECT_EQ(out.pubsync(), 0);
  EXPECT_EQ(out.written, text);
}

TEST(GenericStreamBuf, FailedWriteFailsSync) {
  ScriptedOut out;
  out.SetSize(8);
  out.chunk = 100;
  out.fail_after = 0;
  out.sputn("abc", 3);
  EXPECT_EQ(out.pubsync(), -1);
  EXPECT_TRUE(out.written.empty());
}

TEST(GenericStreamBuf, ResizingOutputKeepsPendingBytes) {
  ScriptedOut out;
  out.SetSize(16);
  out.chunk = 100;
  out.sputn("0123456789", 10);
  EXPECT_FALSE(out.SetSize(9));
  EXPECT_TRUE(out.SetSize(10));
  out.sputn("xyz", 3);
  EXPECT_EQ(out.pubsync(), 0);
  EXPECT_EQ(out.written, "0123456789xyz");
}

TEST(GenericStreamBuf, InputOutputWritesPendingOutputBeforeEachFill) {
  Loopback io;
  io.SetSize(4);
  io.sputn("ping-pong", 9);
  // Nothing was flushed yet except what overflowed; the fill flushes the rest.
  std::string got;
  for (int c; (c = io.sbumpc()) != EOF;) got += static_cast<char>(c);
  EXPECT_EQ(got, "ping-pong");

  // Resizing keeps both unread input and pending output.
  io.sputn("ab", 2);
  io.pipe = "wxyz";
  EXPECT_EQ(io.sbumpc(), 'w');  // the fill wrote "ab" behind "wxyz"
  io.sputn("cd", 2);
  EXPECT_FALSE(io.SetSize(1));
  EXPECT_TRUE(io.SetSize(6));
  EXPECT_EQ(io.Size(), 6);
  got.clear();
  for (int c; (c = io.sbumpc()) != EOF;) got += static_cast<char>(c);
  EXPECT_EQ(got, "xyzabcd");
}

// Reads and writes larger than the buffer go past it to the transport:
// after what is buffered, in order, and a failure there ends them short.
TEST(GenericStreamBuf, LargeTransfersGoStraightToTheTransport) {
  ScriptedOut out;
  out.SetSize(8);
  out.chunk = 100;
  out.sputn("abc", 3);
  const std::string large = "0123456789ABCDEFGHIJ";
  EXPECT_EQ(out.sputn(large.data(), 20), 20);
  EXPECT_EQ(out.written, "abc" + large);  // nothing left pending
  out.sputn("xy", 2);
  EXPECT_EQ(out.written, "abc" + large);  // small writes are buffered
  EXPECT_EQ(out.pubsync(), 0);
  EXPECT_EQ(out.written, "abc" + large + "xy");

  ScriptedOut failing;
  failing.SetSize(8);
  failing.chunk = 6;
  failing.fail_after = 6;
  EXPECT_EQ(failing.sputn(large.data(), 20), 6);
  EXPECT_EQ(failing.written, "012345");

  ScriptedIn in;
  in.SetSize(4);
  in.steps = {{1, "abcdefghijkl"}, {0, ""}, {1, "mnop"}, {-1, ""}};
  EXPECT_EQ(in.sbumpc(), 'a');  // one fill of four bytes
  char got[16] = {};
  EXPECT_EQ(in.sgetn(got, 10), 10);
  EXPECT_EQ(std::string(got, 10), "bcdefghijk");
  EXPECT_EQ(in.calls, 2);  // the fill and one read into the destination
  EXPECT_EQ(in.sgetn(got, 16), 5);  // through "nothing yet" to the failure
  EXPECT_EQ(std::string(got, 5), "lmnop");

  // The input/output buffer writes its pending output before such a read.
  Loopback io;
  io.SetSize(4);
  io.sputn("ab", 2);
  io.pipe = "wxyz";
  EXPECT_EQ(io.sgetn(got, 10), 6);
  EXPECT_EQ(std::string(got, 6), "wxyzab");
  EXPECT_EQ(io.sputn(large.data(), 20), 20);
  EXPECT_EQ(io.pipe, large);
}

int g_cancelled = 0;
std::string g_function;
int cancelling_hook(const char*, const char*, int, const char* function) {
  ++g_cancelled;
  g_function = function;
  return 0;
}

// overflow and underflow are not reachable through the public interface
// of the wrong direction except by these calls.
struct OverflowIn : ScriptedIn {
  int_type Overflow(int c) { return overflow(c); }
};
struct UnderflowOut : ScriptedOut {
  int_type Underflow() { return underflow(); }
};

TEST(GenericStreamBuf, MisuseStopIsCancelledByAnAbortHook) {
  ASSERT_EQ(rtlcore_acquire(), 0);
  btk_get_libs_ctx()->abort_hook[0] = cancelling_hook;
  OverflowIn in;
  EXPECT_EQ(in.Overflow('x'), 0);
  EXPECT_EQ(g_function, "btkIStreamBuf::overflow");
  UnderflowOut out;
  EXPECT_EQ(out.Underflow(), 0);
  EXPECT_EQ(g_function, "btkOStreamBuf::underflow");
  EXPECT_EQ(g_cancelled, 2);
  btk_get_libs_ctx()->abort_hook[0] = nullptr;
  rtlcore_release();
}

TEST(GenericStreamBufDeathTest, MisuseStopsTheProgram) {
  ASSERT_EQ(rtlcore_acquire(), 0);
  EXPECT_EXIT(
      {
        OverflowIn in;
        in.Overflow('x');
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        UnderflowOut out;
        out.Underflow();
      },
      testing::ExitedWithCode(1), "");
  rtlcore_release();
}

class Transport : public xstreambuf {
 public:
  Loopback buffer;
  int acquired = 0, released = 0;
  bool give = true;

 protected:
  std::streambuf* DoAcquireInput() override {
    ++acquired;
    return give ? &buffer : nullptr;
  }
  void DoReleaseInput() override { ++released; }
  std::streambuf* DoAcquireOutput() override {
    ++acquired;
    return give ? &buffer : nullptr;
  }
  void DoReleaseOutput() override { ++released; }
};

TEST(StreamTransport, AcquireMarksInUseAndCarriedBufferClearsEndOfInput) {
  Transport t;
  EXPECT_FALSE(t.InUse());
  EXPECT_EQ(t.AcquireInput(), &t.buffer);
  EXPECT_TRUE(t.InUse());
  t.ReleaseInput();
  EXPECT_FALSE(t.InUse());
  t.give = false;
  EXPECT_EQ(t.AcquireOutput(), nullptr);
  EXPECT_FALSE(t.InUse());
  t.ReleaseOutput();
  EXPECT_EQ(t.acquired, 2);
  EXPECT_EQ(t.released, 2);

  t.SetEndOfInput(true);
  t.SetStreamBuf(&t.buffer);
  EXPECT_FALSE(t.EndOfInput());
  EXPECT_EQ(t.StreamBuf(), &t.buffer);
  EXPECT_FALSE(t.IsClosed());
  const btkTimeVal d = t.DefaultTimeout();
  EXPECT_EQ(d.seconds, 2147483647);
  EXPECT_EQ(d.microseconds, 0);
}

TEST(Win32ErrorMap, LastErrorsMapToInputOutputCodes) {
  struct Case {
    uint32_t error;
    int code;
  };
  const Case cases[] = {
      {2, 5},        {3, 34},          {10004, 22},      {12345, 4},          {38, 3},   {183, 7},
      {5, 8},        {0x80070005u, 8}, {1816, 9},        {206, 11},           {112, 12}, {19, 13},
      {267, 14},     {87, 16},         {6, 17},          {0x80080009u, 17},   {36, 19},  {0x8007000Eu, 20},
      {1361, 21},    {162, 22},        {33, 23},         {1131, 24},          {0x80030020u, 25},
      {158, 26},     {1307, 30},       {148, 32},        {145, 33},           {1005, 35}, {0, 4},
      {997, 6},      {0x80028CA2u, 6},
  };
  for (const Case& c : cases) {
    SetLastError(c.error);
    EXPECT_EQ(btk_win32_error_code(), c.code) << c.error;
  }
}

}  // namespace
