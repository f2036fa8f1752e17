// Victim orders, and the job pool with its workers running: start barrier,
// nested jobs stolen across threads, cancelling and skipping. The pool
// suites run alone, each with the core count that its name says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <thread>
#include <vector>

#include "asyncore/asyncore.h"
#include "asyncore/btkevbus.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkthr.h"
#include "plat/thread.h"
#include "plat/virtmem.h"
#include "testkit/eventually.h"

namespace {

// Sorting a copy turns the check into one comparison per slot: a duplicate or a missing index
// shifts some sorted[i] away from i. The seeds include 0 and the largest 32-bit value, so the
// order must also hold at both ends of the seed range.
TEST(VictimOrder, EveryOrderIsAPermutation) {
  for (int size : {2, 3, 7, 16, 65}) {
    for (uint32_t seed : {0u, 1974u, 12345u * 1974u, 0xFFFFFFFFu}) {
      // Prefilled with -1, which is no valid index, so a slot the call leaves unwritten sorts to
      // the front and fails at i = 0.
      std::vector<int> order(size, -1);
      btkThrVictimOrder(order.data(), size, seed);
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < size; ++i) ASSERT_EQ(sorted[i], i) << "size " << size << " seed " << seed;
    }
  }
  // Different seeds give different orders somewhere among a few sizes.
  std::vector<int> a(16), b(16);
  btkThrVictimOrder(a.data(), 16, 1974u);
  btkThrVictimOrder(b.data(), 16, 2 * 1974u);
  // Both vectors hold the same 16 indices, so they can differ only in order; an implementation
  // that ignores the seed fails here.
  EXPECT_NE(a, b);
}

// Waits (yielding) until the pool has ended this many jobs.
bool ended_at_least(uint64_t count) {
  // The bound counts yields, not time. Running out gives false, which the callers turn into a
  // failed assertion instead of a hang.
  for (int i = 0; i < 20000000; ++i) {
    btkThrPoolStats s = btkThrPoolStatistics();
    // A job that was cancelled is counted as skipped, not as executed, so only the sum tells how
    // many have ended.
    if (s.executed + s.skipped >= count) return true;
    SwitchToThread();
  }
  return false;
}

// The pool's totals run on from test to test, so a caller takes this as a baseline before
// submitting and then waits for baseline + n in ended_at_least.
uint64_t ended_now() {
  btkThrPoolStats s = btkThrPoolStatistics();
  return s.executed + s.skipped;
}

// The assertions only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well. The size must already match the cores the process runs with; nothing here sets it.
void start_pool(int expected_size) {
  ASSERT_EQ(btkThrPoolSize, expected_size);
  ASSERT_EQ(btkThrPoolStart(), 0);
  EXPECT_EQ(btkThrPoolStart(), 0) << "later calls attach";
  btkThrPoolStats s = btkThrPoolStatistics();
  // The main thread is one of the pool's members, so a pool of 3 starts 2 workers. The second
  // start above must not have added more.
  EXPECT_EQ(s.workers_started, expected_size - 1);
}

void wait_for_barrier(int expected_size) {
  // A job that the main thread waits for runs once the workers are in.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (!btkThrPoolStatistics().start_open && std::chrono::steady_clock::now() < limit) SwitchToThread();
  // The loop also ends at the time limit, so the flag is checked again, and all three expectations
  // use this one snapshot.
  btkThrPoolStats s = btkThrPoolStatistics();
  EXPECT_TRUE(s.start_open);
  EXPECT_EQ(s.registered, expected_size);
  // Registered counts the main thread as well, running only the workers: 3 and 2 for a pool of 3.
  EXPECT_EQ(s.running, expected_size - 1);
}

TEST(JobPoolPairTest, OneWorkerOpensTheStartBarrierItself) {
  ASSERT_NO_FATAL_FAILURE(start_pool(2));
  wait_for_barrier(2);
}

// A tree of jobs: each inner job submits two children on the thread that
// runs it and returns; the root ends when every leaf has.
struct Tree {
  // Leaves counts only the jobs at depth 0, runs counts every job of the tree. Both are atomic
  // because jobs on several threads add to them.
  std::atomic<int> leaves{0};
  std::atomic<int> runs{0};
};
// Each job owns its own Node on the heap. The Tree is only borrowed: it lives on the test's stack
// and must outlast every job, which the wait for the root ensures.
struct Node {
  Tree* tree;
  int depth;
};
// Handed to btkThrJobCreate along with the Node, so jobs never delete their own argument. The
// shared Tree is left alone.
void free_node(btkThrJob*, void* arg) { delete static_cast<Node*>(arg); }

void tree_job(void* arg) {
  auto* node = static_cast<Node*>(arg);
  ++node->tree->runs;
  if (node->depth == 0) {
    ++node->tree->leaves;
    return;
  }
  // The running job becomes the parent of what it creates. That link is what keeps the root from
  // ending while any descendant is still to run.
  btkThrJob* self = btkThrJobCurrent();
  ASSERT_NE(self, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* child = new Node{node->tree, node->depth - 1};
    btkThrJob* job = btkThrJobCreate(tree_job, child, free_node, self);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(btkThrJobSubmit(job), 0);
    // Nobody waits for a child by itself, so the creator's reference goes right after the
    // submission; waiting for the root covers the whole tree.
    btkThrJobRelease(job);
  }
}

TEST(JobPoolTest, NestedJobsAreStolenAndTheRootEndsLast) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  wait_for_barrier(3);
#if defined(ZV_ASAN_RUNTIME) || defined(ZV_TSAN_RUNTIME)
  constexpr int kRounds = 10, kDepth = 10;
#else
  // Depth 12 gives 4096 leaves and 8191 jobs a round, 327640 in all; the sanitizer setting comes
  // to 20470.
  constexpr int kRounds = 40, kDepth = 12;
#endif
  // Earlier tests in the same process have added to this total, so only the difference is compared
  // at the end.
  uint64_t executed_before = btkThrPoolStatistics().executed;
  for (int round = 0; round < kRounds; ++round) {
    Tree tree;
    auto* root_node = new Node{&tree, kDepth};
    btkThrJob* root = btkThrJobCreate(tree_job, root_node, free_node, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(btkThrJobSubmit(root), 0);
    // The counts below are read without polling, which is right only because this returns after
    // the last descendant has ended.
    btkThrJobWait(root);
    EXPECT_EQ(root->state.load(), BTK_JOB_DONE);
    EXPECT_EQ(tree.leaves.load(), 1 << kDepth) << round;
    // A full binary tree has 2^(depth+1) - 1 nodes: at depth 12, 8192 - 1 = 8191. A lost job
    // lowers the count, one run twice raises it.
    EXPECT_EQ(tree.runs.load(), (2 << kDepth) - 1) << round;
    btkThrJobRelease(root);
  }
  EXPECT_EQ(btkThrPoolStatistics().executed - executed_before, uint64_t{kRounds} * ((2u << kDepth) - 1));
}

// Shared by all tests that use plain_job, so a test that checks it must set it to zero first.
std::atomic<int> g_plain_runs{0};
void plain_job(void*) { ++g_plain_runs; }

TEST(JobPoolTest, CancelledJobsAndTheirDescendantsDoNotRun) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  g_plain_runs = 0;
  uint64_t before = ended_now();
  // Grandparent, parent and child; the grandparent is cancelled first.
  btkThrJob* grand = btkThrJobCreate(plain_job, nullptr, nullptr, nullptr);
  // The last argument names the parent, which chains the three jobs so that one cancel at the top
  // has to reach two levels down.
  btkThrJob* parent = btkThrJobCreate(plain_job, nullptr, nullptr, grand);
  btkThrJob* child = btkThrJobCreate(plain_job, nullptr, nullptr, parent);
  EXPECT_EQ(btkThrJobCancel(grand), 0);
  EXPECT_EQ(btkThrJobCancel(grand), 164) << "cancelled already";
  // The child was never cancelled itself and goes in before its ancestors, so its final state can
  // only come from the cancelled grandparent.
  ASSERT_EQ(btkThrJobSubmit(child), 0);
  btkThrJobWait(child);
  EXPECT_EQ(child->state.load(), BTK_JOB_CANCELLED);
  // Cancelled jobs are still submitted: only when the pool takes and skips them do they enter the
  // skipped count awaited below.
  ASSERT_EQ(btkThrJobSubmit(parent), 0);
  ASSERT_EQ(btkThrJobSubmit(grand), 0);
  btkThrJobWait(parent);
  EXPECT_EQ(parent->state.load(), BTK_JOB_CANCELLED);
  // A wait ends when the job's state turns, which may be before the pool has counted it, so the
  // statistics are polled.
  ASSERT_TRUE(ended_at_least(before + 3));
  EXPECT_EQ(g_plain_runs.load(), 0);
  // At least 3 rather than exactly 3, as the count covers the whole life of the pool.
  EXPECT_EQ(btkThrPoolStatistics().skipped >= 3, true);

  // A finished job cannot be cancelled; a queued one ends without running.
  btkThrJob* done = btkThrJobCreate(plain_job, nullptr, nullptr, nullptr);
  ASSERT_EQ(btkThrJobSubmit(done), 0);
  btkThrJobWait(done);
  EXPECT_EQ(done->state.load(), BTK_JOB_DONE);
  // The same answer as for a second cancel: 164 means the job had already reached a final state.
  EXPECT_EQ(btkThrJobCancel(done), 164);
  btkThrJob* queued = btkThrJobCreate(plain_job, nullptr, nullptr, nullptr);
  EXPECT_EQ(btkThrJobCancel(queued), 0);
  // Counted before the submission: a worker may end the job at once.
  before = ended_now();
  ASSERT_EQ(btkThrJobSubmit(queued), 0);
  btkThrJobWait(queued);
  ASSERT_TRUE(ended_at_least(before + 1));
  // The single run is that of the finished job; the four cancelled ones added nothing.
  EXPECT_EQ(g_plain_runs.load(), 1);
  // The references were kept until here because the states are read straight from the job objects.
  for (btkThrJob* j : {grand, parent, child, done, queued}) btkThrJobRelease(j);
}

// Entries are added on whichever thread ends the job while the test reads them, hence the lock
// around the vector.
struct Continuations {
  std::mutex lock;
  std::vector<std::pair<int, int>> ran;  // tag, state
};
// The argument of one continuation. It lies on the test's stack, so it has to stay in scope until
// the job has ended.
struct Tagged {
  Continuations* log;
  int tag;
};
void continuation(void* arg, int state) {
  auto* t = static_cast<Tagged*>(arg);
  std::lock_guard<std::mutex> guard(t->log->lock);
  t->log->ran.emplace_back(t->tag, state);
}

TEST(JobPoolTest, ContinuationsRunOnceWithTheFinalState) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  using Ran = std::vector<std::pair<int, int>>;
  // Tag 2 is expected before tag 1 although it is added second: continuations run last added,
  // first run.
  const struct {
    bool cancel;
    Ran expected;
  } cases[] = {{false, {{2, BTK_JOB_DONE}, {1, BTK_JOB_DONE}}}, {true, {{2, BTK_JOB_CANCELLED}, {1, BTK_JOB_CANCELLED}}}};
  for (const auto& c : cases) {
    Continuations log;
    Tagged first{&log, 1}, second{&log, 2}, late{&log, 3}, never{&log, 4};
    btkThrJob* job = btkThrJobCreate(plain_job, nullptr, nullptr, nullptr);
    // A missing function is refused with 112 and leaves nothing behind; otherwise the log would
    // hold a third entry.
    EXPECT_EQ(btkThrJobAddChild(job, nullptr, &first, false), 112);
    ASSERT_EQ(btkThrJobAddChild(job, continuation, &first, false), 0);
    ASSERT_EQ(btkThrJobAddChild(job, continuation, &second, false), 0);
    if (c.cancel) {
      ASSERT_EQ(btkThrJobCancel(job), 0);
      // The log is complete as soon as the cancel returns, so the continuations must have run
      // inside that call and not at the later submission.
      EXPECT_EQ(log.ran, c.expected) << "at the cancel";
    }
    ASSERT_EQ(btkThrJobSubmit(job), 0);
    btkThrJobWait(job);
    // The state turns before the continuations run, on the thread that ends the job.
    for (int i = 0; i < 20000000; ++i) {
      std::lock_guard<std::mutex> guard(log.lock);
      if (log.ran.size() >= 2) break;
      SwitchToThread();
    }
    {
      std::lock_guard<std::mutex> guard(log.lock);
      EXPECT_EQ(log.ran, c.expected) << "once";
    }
    // Added after the end: at once when asked, else never.
    ASSERT_EQ(btkThrJobAddChild(job, continuation, &never, false), 0);
    ASSERT_EQ(btkThrJobAddChild(job, continuation, &late, true), 0);
    // Taken only after the late continuation was added: that one runs inside the call above and
    // locks the same mutex, which cannot be locked twice by one thread.
    std::lock_guard<std::mutex> guard(log.lock);
    ASSERT_EQ(log.ran.size(), 3u);
    // The late one gets the state the job ended with, so it is DONE in the first case and
    // CANCELLED in the second.
    EXPECT_EQ(log.ran.back(), std::make_pair(3, c.expected.front().second));
    btkThrJobRelease(job);
  }
}

TEST(JobPoolTest, SubmittingNeedsAPoolThread) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  btkThrJob* job = btkThrJobCreate(plain_job, nullptr, nullptr, nullptr);
  // No status the test expects, so a thread whose routine never ran cannot pass for one that was
  // refused.
  int status = -1;
  btkThread* t = btkThread::Create();
  struct Args {
    btkThrJob* job;
    int* status;
  } args{job, &status};
  t->SetRoutine([](void* a) {
    auto* p = static_cast<Args*>(a);
    *p->status = btkThrJobSubmit(p->job);
  }, &args, nullptr);
  ASSERT_EQ(t->Start(nullptr), 0);
  // Joining orders the thread's write before the read of status below, so a plain int is enough.
  ASSERT_EQ(t->Join(), 0);
  t->Release();
  EXPECT_EQ(status, 292);
  EXPECT_EQ(btkThrJobSubmit(nullptr), 35);
  // The refusal left the job unsubmitted, so this pool thread can still submit it. Cancelled
  // first, it ends without running.
  EXPECT_EQ(btkThrJobCancel(job), 0);
  // Its pool use goes when it is taken and skipped.
  uint64_t before = ended_now();
  ASSERT_EQ(btkThrJobSubmit(job), 0);
  btkThrJobWait(job);
  ASSERT_TRUE(ended_at_least(before + 1));
  btkThrJobRelease(job);
}

}  // namespace

// ---- events on the pool -----------------------------------------------------

namespace {

// The thread id is taken when the object is built, so it must be built on the test's main thread.
struct PoolSeen {
  std::atomic<int> received{0};
  std::atomic<int> off_main{0};
  DWORD main_thread = GetCurrentThreadId();
};

void pool_message(btkEvHandler*, int, btkEvMessage* m, void*) {
  auto* seen = static_cast<PoolSeen*>(m->user);
  // Counted before received: once the test sees the full number received, off_main is final too.
  if (GetCurrentThreadId() != seen->main_thread) ++seen->off_main;
  ++seen->received;
}

// Yields until done answers true; the bound only guards a hang.
bool eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (std::chrono::steady_clock::now() < limit) {
    if (done()) return true;
    SwitchToThread();
  }
  // One last look after the limit, for a condition that came true during the final yield.
  return done();
}

TEST(JobPoolTest, MessagesToAPoolHandlerFromManyThreads) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
#if defined(ZV_ASAN_RUNTIME) || defined(ZV_TSAN_RUNTIME)
  constexpr int kPerPoster = 5000;
#else
  constexpr int kPerPoster = 50000;
#endif
  PoolSeen seen;
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, pool_message, nullptr, nullptr, btkEvModeOption(2), true));
  EXPECT_EQ(btkEvDispatchMode(h), 2);
  std::vector<std::thread> posters;
  for (int p = 0; p < 4; ++p) {
    posters.emplace_back([&] {
      // A failed post ends only this poster's lambda; the total then stays short of the 4 *
      // kPerPoster awaited below.
      for (int i = 0; i < kPerPoster; ++i) ASSERT_TRUE(btkEvPost(h, nullptr, 7, 0, &seen, nullptr, 0, nullptr));
    });
  }
  for (auto& t : posters) t.join();
  // Received rises inside the callback, while the message still holds the handler. A use count
  // back at 1 shows that the pool is done with it as well.
  ASSERT_TRUE(eventually([&] { return seen.received.load() == 4 * kPerPoster && btkEvUseCount(h) == 1; }));
  EXPECT_EQ(seen.off_main.load(), 4 * kPerPoster) << "the workers ran them";
  h->Release();
}

void pool_timer(btkEvBaseHandler*, int, void* user) { ++*static_cast<std::atomic<int>*>(user); }

TEST(JobPoolTest, TimersOnThePool) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  std::atomic<int> fired{0};
  btkTimeVal zero{0, 0};
  btkEvTimer* idle = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&idle, &zero, pool_timer, &fired, nullptr, 2));
  // Starting a timer of zero length succeeds but never calls back; the later check for exactly one
  // firing would catch a call from it.
  EXPECT_TRUE(btkEvStart(idle, nullptr, false));
  EXPECT_EQ(btkEvStateOf(idle), 0) << "deactivated at once";
  EXPECT_EQ(btkEvUseCount(idle), 1);
  idle->Release();

  btkEvTimer* once = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&once, nullptr, pool_timer, &fired, nullptr, 2));
  // Seconds and microseconds: 1000 is one millisecond.
  btkTimeVal soon{0, 1000};
  ASSERT_TRUE(btkEvStart(once, &soon, false));
  ASSERT_TRUE(eventually([&] { return fired.load() == 1 && btkEvUseCount(once) == 1; }));
  once->Release();

  // Stopped before it is due: it never runs.
  btkEvTimer* later = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&later, nullptr, pool_timer, &fired, nullptr, 2));
  btkTimeVal ms20{0, 20000};
  ASSERT_TRUE(btkEvStart(later, &ms20, false));
  EXPECT_TRUE(btkEvStop(later));
  // Once only the test's reference is left, no firing can be pending, so the count checked next is
  // final.
  ASSERT_TRUE(eventually([&] { return btkEvUseCount(later) == 1; }));
  EXPECT_EQ(fired.load(), 1);
  later->Release();
}

}  // namespace

// ---- the event bus ----------------------------------------------------------

namespace {

struct Inbox {
  std::atomic<int> count{0};
  std::atomic<DWORD> thread{0};
  std::atomic<intptr_t> last_user{0};
};

// The inbox comes in as the handler's own user pointer. The count is raised last, so whoever sees
// the new count also sees the matching thread and value.
void inbox_callback(btkEvHandler*, int, btkEvMessage* m, void* kind_or_user) {
  auto* inbox = static_cast<Inbox*>(kind_or_user);  // subscribed with kind -1
  inbox->thread = GetCurrentThreadId();
  inbox->last_user = reinterpret_cast<intptr_t>(m->user);
  ++inbox->count;
}

// A plain int is enough here, since the post that uses it destroys the data before returning;
// converted data goes after its delivery on another thread and needs the atomic.
int g_data_destroyed = 0;
std::atomic<int> g_converted_destroyed{0};
void destroy_int(void* data, void*) {
  ++g_data_destroyed;
  delete static_cast<int*>(data);
}
void destroy_converted(void* data, void*) {
  ++g_converted_destroyed;
  delete static_cast<int*>(data);
}
// On success the caller owns a new int, which destroy_converted deletes. A negative value reports
// failure and leaves the output untouched.
bool double_it(uint32_t, uint32_t, void* data, void** converted) {
  if (*static_cast<int*>(data) < 0) return false;
  *converted = new int(*static_cast<int*>(data) * 2);
  return true;
}

struct RecordingDispatcher final : btkEvRemoteDispatcher {
  std::atomic<int> sends{0};
  void* word = nullptr;
  uint32_t low = 0;
  // The counter goes up last, after the values that belong to the send are stored.
  void Send(uint32_t code_low, uint32_t, void*, uint32_t, void* w) override {
    low = code_low;
    word = w;
    ++sends;
  }
};

TEST(JobPoolTest, BusConvertersAndPostOptions) {
  btkEvBus* bus = btkEvBusGet();
  ASSERT_NE(bus, nullptr);
  int word = 0;
  EXPECT_EQ(bus->RegisterConverter(4711, &word, double_it, destroy_converted), 0);
  // One converter per code: the second registration is refused with 261 and the first stays, as
  // the unregistering below succeeds just once.
  EXPECT_EQ(bus->RegisterConverter(4711, &word, double_it, destroy_converted), 261);
  int data = 21;
  EXPECT_EQ(bus->Publish(4712, 0, &data, 0), 43) << "no converter";
  EXPECT_EQ(data, 21);
  int negative = -1;
  EXPECT_EQ(bus->Publish(4711, 0, &negative, 0), 1) << "the converter failed";
  g_data_destroyed = 0;
  // The bus takes over the new int and reports success even though nobody receives it; the destroy
  // call is what shows it did not leak.
  EXPECT_TRUE(bus->Post(99, 0, new int(5), destroy_int, nullptr, BTK_BUS_REMOTE_ONLY));
  EXPECT_EQ(g_data_destroyed, 1) << "remote only without remote sending: destroyed at once";
  EXPECT_TRUE(bus->UnregisterConverter(4711));
  EXPECT_FALSE(bus->UnregisterConverter(4711));
}

TEST(JobPoolTest, BusDeliversOnTheSubscribersThreadBySource) {
  ASSERT_NO_FATAL_FAILURE(start_pool(3));
  btkEvBus* bus = btkEvBusGet();
  ASSERT_NE(bus, nullptr);
  Inbox any, only_a;
  int source_a = 0, source_b = 0;
  btkEvHandler* h_any = nullptr;
  btkEvHandler* h_a = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h_any, inbox_callback, &any, nullptr, btkEvModeOption(1), true));
  ASSERT_TRUE(btkEvHandlerCreate(&h_a, inbox_callback, &only_a, nullptr, btkEvModeOption(1), true));
  // A null source takes notices from every source, while the next subscription takes only those
  // sent with the address of source_a.
  ASSERT_TRUE(bus->Subscribe(h_any, 87919040, 0, nullptr, -1, nullptr));
  ASSERT_TRUE(bus->Subscribe(h_a, 87919040, 0, &source_a, -1, nullptr));
  DWORD poster = 0;
  std::thread other([&] {
    poster = GetCurrentThreadId();
    EXPECT_TRUE(bus->Notify(87919040, 0, reinterpret_cast<void*>(1), &source_a));
    EXPECT_TRUE(bus->Notify(87919040, 0, reinterpret_cast<void*>(2), &source_b));
    // No handler here subscribed to this code. The call still succeeds, and the exact counts below
    // show that it reached neither inbox.
    EXPECT_TRUE(bus->Notify(77912112, 0, reinterpret_cast<void*>(3), &source_a));
  });
  // The join also makes the plain variable poster readable here.
  other.join();
  ASSERT_TRUE(eventually([&] { return any.count.load() == 2 && only_a.count.load() == 1; }));
  EXPECT_EQ(only_a.last_user.load(), 1);
  EXPECT_NE(any.thread.load(), poster);
  EXPECT_NE(any.thread.load(), GetCurrentThreadId());

  // A publication with a converter: both subscribers get the converted
  // data, and it is destroyed once after the last delivery.
  int word = 0;
  ASSERT_EQ(bus->RegisterConverter(87919040, &word, double_it, destroy_converted), 0);
  int data = 21;
  g_converted_destroyed = 0;
  ASSERT_EQ(bus->Publish(87919040, 0, &data, 0), 0);
  ASSERT_TRUE(eventually([&] { return any.count.load() == 3 && g_converted_destroyed.load() == 1; }));
  EXPECT_EQ(only_a.count.load(), 1) << "the publication has no source";

  // Sent to other processes too, with the converter's word.
  RecordingDispatcher remote;
  btkEvBusSetRemoteDispatcher(&remote);
  // Delivered locally as well, from a fresh conversion: the inbox goes to 4 and the destroyed
  // count to 2.
  ASSERT_EQ(bus->Publish(87919040, 0, &data, BTK_BUS_ALSO_REMOTE), 0);
  ASSERT_TRUE(eventually([&] { return any.count.load() == 4 && g_converted_destroyed.load() == 2; }));
  EXPECT_EQ(remote.sends.load(), 1);
  EXPECT_EQ(remote.word, &word);
  // The dispatcher is a local object, so the bus must let go of it before the test returns.
  btkEvBusSetRemoteDispatcher(nullptr);
  EXPECT_TRUE(bus->UnregisterConverter(87919040));

  ASSERT_TRUE(bus->Unsubscribe(h_any, 87919040, 0, nullptr));
  // The source has to be the one given when subscribing; code and source together name the
  // subscription.
  ASSERT_TRUE(bus->Unsubscribe(h_a, 87919040, 0, &source_a));
  // The bus holds a reference for each subscription, so counts of 1 show that both are really gone
  // before the next notice.
  ASSERT_TRUE(eventually([&] { return btkEvUseCount(h_any) == 1 && btkEvUseCount(h_a) == 1; }));
  ASSERT_TRUE(bus->NotifyCode(87919040, 0));
  EXPECT_TRUE(eventually([&] { return btkEvUseCount(h_any) == 1; }));
  EXPECT_EQ(any.count.load(), 4) << "no longer subscribed";
  h_any->Release();
  h_a->Release();
}

}  // namespace
