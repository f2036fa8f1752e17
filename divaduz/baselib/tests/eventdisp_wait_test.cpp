// The legacy event dispatcher: time-outs, the four kinds of events,
// confirmation, slices and the last polling pass after the deadline.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "baselib/btkprocess.h"
#include "baselib/eventdisp.h"
#include "baselib/procutil.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "thr_support.h"

using thr_test::seconds_since;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread. Set against the elapsed time it tells a wait that sleeps from
// one that spins, as both last equally long.
double thread_cpu_seconds() { return plat::thread_cpu_seconds(); }

btkTimeVal tv(int seconds, int microseconds) { return btkTimeVal{seconds, microseconds}; }

// Confirms only when told to; counts the questions.
class Choosy : public btkEvent {
 public:
  Choosy(btkBaseEvent* base, bool confirm) : btkEvent(base), confirm_(confirm) {}
  // Refusing here keeps an event out of the result although its base event fired; the count shows
  // how often the wait came back to ask.
  bool Confirm() override {
    ++asked;
    return confirm_;
  }
  int asked = 0;

 private:
  bool confirm_;
};

// Polled with the current wait; records what it was given.
class Poller : public btkAppEvent {
 public:
  explicit Poller(std::function<bool(int, int)> poll) : poll_(std::move(poll)) {}
  bool Poll(int seconds, int microseconds) override {
    // Recorded before the callback runs, so the list also holds the call that ends the wait.
    waits.push_back(tv(seconds, microseconds));
    return poll_(seconds, microseconds);
  }
  std::vector<btkTimeVal> waits;

 private:
  std::function<bool(int, int)> poll_;
};

// Two connected sockets over loopback.
struct Sockets {
  // The checks here are EXPECT and not ASSERT, because a fatal assertion returns from its function
  // and cannot be used in a constructor.
  Sockets() {
    SOCKET pair[2];
    EXPECT_TRUE(plat::socket_pair(pair));
    fd[0] = static_cast<btk_sock>(pair[0]);
    fd[1] = static_cast<btk_sock>(pair[1]);
  }
  ~Sockets() {
    winsock::closesocket(static_cast<SOCKET>(fd[0]));
    winsock::closesocket(static_cast<SOCKET>(fd[1]));
  }
  // Writes at fd[1], which makes fd[0] the readable end; the tests watch fd[0].
  void Send() { EXPECT_EQ(winsock::send(static_cast<SOCKET>(fd[1]), "x", 1, 0), 1); }
  btk_sock fd[2];
};

struct Pipe {
  Pipe() { EXPECT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0)); }
  ~Pipe() {
    CloseHandle(read_end);
    if (write_end != nullptr) CloseHandle(write_end);
  }
  void CloseWriter() {
    CloseHandle(write_end);
    // Cleared so that the destructor does not close the same handle a second time.
    write_end = nullptr;
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
};

TEST(EventWaitTest, WithNothingToWaitForTheCallSleepsOutTheTimeOut) {
  btkEvent::List empty;
  auto start = Clock::now();
  EXPECT_EQ(btkEvent::Wait(empty, tv(0, 200000), tv(0, 10000)), 0);
  // Lower bounds sit a little under the time-out to allow for coarse clocks. The upper bounds of
  // 60 s are only there to catch a wait that hangs, so a slow machine does not fail the test.
  EXPECT_GT(seconds_since(start), 0.18);
  start = Clock::now();
  // An endless wait on an empty list could never be ended by an event, so it has to return at once
  // instead of sleeping.
  EXPECT_EQ(btkEvent::Wait(empty, btkTimeVal::Forever(), tv(0, 10000)), 0);  // at once
  EXPECT_LT(seconds_since(start), 60.0) << "not for ever";

  btkEvent bare;  // takes no part in waits
  btkEvent::List list;
  list.Append(&bare);
  start = Clock::now();
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 250000), tv(0, 10000)), 0);
  double took = seconds_since(start);
  EXPECT_GT(took, 0.23);
  EXPECT_LT(took, 60.0) << "ended with its time-out";
}

TEST(EventWaitTest, ATimeOutOfZeroPollsOnce) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  btkProcess running, ended;
  const char* sleeper[] = {"sleep", "600"};  // killed below
  const char* quick[] = {"true"};
  ASSERT_TRUE(running.StartArgsDefault(sleeper, 2, nullptr, 0));
  ASSERT_TRUE(ended.StartArgsDefault(quick, 1, nullptr, 0));
  // Makes sure the quick child is over before it is polled with a time-out of zero, which leaves
  // no time for it to end. The 120 s are a ceiling, not a delay.
  ASSERT_TRUE(ended.WaitTimeout(120, 0));

  btkEvent on_running(new btkPROCESSEvent(running.Handle()));
  btkEvent on_ended(new btkPROCESSEvent(ended.Handle()));
  auto start = Clock::now();
  EXPECT_FALSE(btkEvent::WaitOne(on_running, 0, 0));
  EXPECT_TRUE(btkEvent::WaitOne(on_ended, 0, 0));
  EXPECT_LT(seconds_since(start), 60.0) << "not until the child ends";

  // A dead child never looks alive, however often it is asked.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(btkEvent::WaitOne(on_ended, 0, 0));
  btk_process_kill(running.Handle());
  // The same event that was not ready above now has to fire. The kill may take a moment to show,
  // hence a real time-out.
  EXPECT_TRUE(btkEvent::WaitOne(on_running, 120, 0));
}

TEST(EventWaitTest, AnEndedPipeDoesNotFireNorSpin) {
  Pipe pipe;
  pipe.CloseWriter();  // signalled for ever, but holds no data
  // Checks the premise: the plain wait returns immediately on this handle, so a dispatcher that
  // relied on it alone would either report the event or loop without pause.
  ASSERT_EQ(WaitForSingleObject(pipe.read_end, 0), WAIT_OBJECT_0);
  btkEvent event(new btkMOEvent(pipe.read_end, BTK_MO_PIPE, pipe.read_end));
  btkEvent::List list;
  list.Append(&event);
  auto start = Clock::now();
  double cpu = thread_cpu_seconds();
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 500000), tv(0, 10000)), 0);
  EXPECT_GT(seconds_since(start), 0.48);
  // A loop that kept coming straight back from the signalled handle would use close to the full
  // 0.5 s of CPU time.
  EXPECT_LT(thread_cpu_seconds() - cpu, 0.25);
  EXPECT_FALSE(event.Base()->Fired());
}

TEST(EventWaitTest, APipeFiresWhenItHoldsData) {
  Pipe pipe;
  btkEvent event(new btkMOEvent(pipe.read_end, BTK_MO_PIPE, pipe.read_end));
  // The writer is still open and nothing has been written, so the wait runs out.
  EXPECT_FALSE(btkEvent::WaitOne(event, 0, 100000));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(pipe.write_end, "data", 4, &written, nullptr));
  // The wait only looks at the pipe; nobody reads the four bytes.
  EXPECT_TRUE(btkEvent::WaitOne(event, 5, 0));
  EXPECT_TRUE(event.Base()->Fired());

  // A console-input event fires while input is pending.
  Pipe input;
  btkEvent key(new btkMOEvent(input.read_end, BTK_MO_CONSOLE, input.read_end));
  EXPECT_FALSE(btkEvent::WaitOne(key, 0, 50000));
  ASSERT_TRUE(WriteFile(input.write_end, "k", 1, &written, nullptr));
  EXPECT_TRUE(btkEvent::WaitOne(key, 5, 0));
}

TEST(EventWaitTest, ASignalledHandleThatDoesNotFireLetsTheOthersThrough) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  Pipe pipe;
  pipe.CloseWriter();
  btkProcess child;
  const char* args[] = {"sleep", "0.3"};
  ASSERT_TRUE(child.StartArgsDefault(args, 2, nullptr, 0));
  btkEvent on_pipe(new btkMOEvent(pipe.read_end, BTK_MO_PIPE, pipe.read_end));
  btkEvent on_child(new btkPROCESSEvent(child.Handle()));
  btkEvent::List list;
  list.Append(&on_pipe);  // first, and always signalled
  list.Append(&on_child);
  auto start = Clock::now();
  // The child ends after about 0.3 s. A wait held up by the first handle would miss it and run to
  // the full 120 s, which the bound of 100 s below would show.
  EXPECT_EQ(btkEvent::Wait(list, tv(120, 0), tv(0, 10000)), 1);
  EXPECT_LT(seconds_since(start), 100.0) << "before the time-out";
  EXPECT_FALSE(on_pipe.Base()->Fired());
  EXPECT_TRUE(on_child.Base()->Fired());
}

TEST(EventWaitTest, AnEventThatDoesNotConfirmIsNeverReported) {
  // The base event is always ready, so the refusal alone decides the outcome.
  Choosy refusing(new btkAlwaysEvent, false);
  btkEvent::List list;
  list.Append(&refusing);
  auto start = Clock::now();
  double cpu = thread_cpu_seconds();
  // With an interval of 20 ms there is room for about 15 passes in 0.3 s: enough to be asked more
  // than once, few enough to cost little CPU time.
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 300000), tv(0, 20000)), 0);
  EXPECT_GT(seconds_since(start), 0.28);
  EXPECT_LT(thread_cpu_seconds() - cpu, 0.2);
  EXPECT_GT(refusing.asked, 1);  // asked on every pass, refused every time
  EXPECT_FALSE(refusing.Base()->Fired());

  // A waitable handle that keeps firing unconfirmed: no spinning either.
  Pipe pipe;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(pipe.write_end, "data", 4, &written, nullptr));
  // The data is never read, so the handle stays ready for the whole wait and each pass meets the
  // same refusal.
  Choosy refusing_pipe(new btkMOEvent(pipe.read_end, BTK_MO_PIPE, pipe.read_end), false);
  btkEvent::List pipes;
  pipes.Append(&refusing_pipe);
  start = Clock::now();
  cpu = thread_cpu_seconds();
  EXPECT_EQ(btkEvent::Wait(pipes, tv(0, 300000), tv(0, 20000)), 0);
  EXPECT_GT(seconds_since(start), 0.28);
  EXPECT_LT(thread_cpu_seconds() - cpu, 0.2);
  EXPECT_GT(refusing_pipe.asked, 1);

  // Beside one that confirms, only that one counts.
  Choosy agreeing(new btkAlwaysEvent, true);
  list.Append(&agreeing);
  // The refusing event is still first in the list, so the result must be 1 and not 2, and it must
  // come without waiting out the 5 s.
  EXPECT_EQ(btkEvent::Wait(list, tv(5, 0), tv(0, 10000)), 1);
  EXPECT_TRUE(agreeing.Base()->Fired());
  EXPECT_FALSE(refusing.Base()->Fired());
}

TEST(EventWaitTest, SocketsFireByDirection) {
  Sockets s;
  btkEvent readable(new btkSelectEvent(s.fd[0], BTK_EV_READABLE));
  btkEvent writable(new btkSelectEvent(s.fd[0], BTK_EV_WRITABLE));
  btkEvent urgent(new btkSelectEvent(s.fd[0], BTK_EV_EXCEPTION));
  btkEvent::List list;
  list.Append(&readable);
  list.Append(&urgent);
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 100000), tv(0, 10000)), 0);
  s.Send();
  // Both flags are set by hand to the opposite of what the wait should leave, so neither check
  // below can pass on an old value.
  readable.Base()->SetFired(false);
  urgent.Base()->SetFired(true);  // left over from before: cleared by the wait
  EXPECT_EQ(btkEvent::Wait(list, tv(5, 0), tv(0, 10000)), 1);
  EXPECT_TRUE(readable.Base()->Fired());
  EXPECT_FALSE(urgent.Base()->Fired());
  list.Append(&writable);
  // The byte sent above is still unread and the socket has room to send, so readable and writable
  // both count while urgent does not. The zero time-out shows that one pass gathers all ready
  // events instead of stopping at the first.
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 0), tv(0, 0)), 2);
}

TEST(EventWaitTest, AppEventsArePolledWithTheirSliceOfTheWait) {
  int calls = 0;
  // Fires on the third call, which gives exactly three recorded waits. The plain pointer stays
  // usable for reading them while event is in scope.
  Poller* poller = new Poller([&calls](int, int) { return ++calls == 3; });
  btkEvent event(poller);
  EXPECT_TRUE(btkEvent::WaitOne(event, 5, 0));
  ASSERT_EQ(poller->waits.size(), 3u);
  EXPECT_EQ(poller->waits[0].seconds, 0);  // the first pass only polls
  EXPECT_EQ(poller->waits[0].microseconds, 0);
  // WaitOne is given no interval, so the 10000 is the one it uses by itself.
  EXPECT_EQ(poller->waits[1].microseconds, 10000);  // one kind: the whole interval
  // Two app events share an interval of 0.1 s.
  Poller* a = new Poller([](int, int) { return false; });
  Poller* b = new Poller([](int, int) { return false; });
  btkEvent ea(a), eb(b);
  btkEvent::List list;
  list.Append(&ea);
  list.Append(&eb);
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 200000), tv(0, 100000)), 0);
  ASSERT_GE(a->waits.size(), 2u);
  // Index 1 is the first pass that really waits, as index 0 is the poll with zero. The interval is
  // split evenly: 100000 / 2 = 50000.
  EXPECT_EQ(a->waits[1].microseconds, 50000);
}

TEST(EventWaitTest, AfterTheDeadlineALastPassStillReportsAReadyEvent) {
  // The app event oversleeps its first real slice past the whole timeout and
  // only then makes the socket readable: the final polling pass must still
  // see it. Sleeping past the timeout, not near it, keeps this independent
  // of the clock's resolution.
  Sockets s;
  bool sent = false;
  Poller* poller = new Poller([&](int seconds, int microseconds) {
    // The opening pass polls with 0 and 0 and must not trigger the send, or the socket would be
    // ready long before the deadline. The flag sent keeps later calls from sleeping again.
    if (!sent && (seconds != 0 || microseconds != 0)) {
      Sleep(250);
      s.Send();
      sent = true;
    }
    // The app event never fires itself, so the 1 returned by the wait can only be the socket.
    return false;
  });
  btkEvent app(poller);
  btkEvent readable(new btkSelectEvent(s.fd[0], BTK_EV_READABLE));
  btkEvent::List list;
  list.Append(&readable);
  list.Append(&app);
  EXPECT_EQ(btkEvent::Wait(list, tv(0, 200000), tv(0, 100000)), 1);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(readable.Base()->Fired());
  EXPECT_FALSE(app.Base()->Fired());
}

TEST(EventWaitTest, ExitEventsFollowTheirProcess) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  btkProcess p;
  // Made before the process is started, so there is no handle to bind to yet and the event has no
  // base.
  btkProcess::ExitEvent idle(&p);
  EXPECT_EQ(idle.Base(), nullptr);
  EXPECT_EQ(idle.BoundHandle(), INVALID_HANDLE_VALUE);

  const char* args[] = {"sleep", "0.2"};
  ASSERT_TRUE(p.StartArgsDefault(args, 2, nullptr, 0));
  btkProcess::ExitEvent bound(&p);
  ASSERT_NE(bound.Base(), nullptr);
  EXPECT_EQ(bound.BoundHandle(), p.Handle());
  EXPECT_TRUE(bound.Confirm());
  // Preparing re-binds the unbound event to the now running process.
  idle.Prepare();
  EXPECT_EQ(idle.BoundHandle(), p.Handle());
  // Works through the binding that Prepare made; the child sleeps only 0.2 s, so 10 s are ample.
  EXPECT_TRUE(btkEvent::WaitOne(idle, 10, 0));
  int code = -1;
  // Collecting the process comes after the wait on idle, since bound is expected to drop its
  // handle from here on.
  ASSERT_TRUE(p.Wait(code));
  // The process is collected: the event lets go of its handle.
  bound.Prepare();
  EXPECT_EQ(bound.Base(), nullptr);
  // An event without a base takes no part in the wait and simply counts as not fired.
  EXPECT_FALSE(btkEvent::WaitOne(bound, 0, 0));
}

TEST(EventWaitTest, KindNumbersCountUp) {
  // CurrentKind is shared by the whole program, so the test compares with the value it finds and
  // assumes no starting number.
  int before = btkEvent::CurrentKind;
  int first = btkEvent::NewKind();
  EXPECT_EQ(first, before + 1);
  EXPECT_EQ(btkEvent::NewKind(), first + 1);
  EXPECT_EQ(btkEvent::CurrentKind, first + 1);
}

TEST(EventWaitTest, SocketSetsHoldWhatWasAdded) {
  Sockets s;
  btk_socket_set set;
  btk_ev_fd_zero(&set);
  EXPECT_EQ(set.fd_count, 0u);
  btk_ev_fd_set(s.fd[0], &set);
  // Adding the same socket again must not take a second place: the count stays 1.
  btk_ev_fd_set(s.fd[0], &set);
  EXPECT_EQ(set.fd_count, 1u);
  TIMEVAL zero{0, 0};
  EXPECT_EQ(btk_ev_select(&set, nullptr, nullptr, &zero), 0);
  s.Send();
  // A select call leaves only the ready sockets in the set. The one above found none and emptied
  // it, so the socket has to be added again before the next call.
  btk_ev_fd_set(s.fd[0], &set);
  TIMEVAL second{1, 0};
  EXPECT_EQ(btk_ev_select(&set, nullptr, nullptr, &second), 1);
}

}  // namespace
