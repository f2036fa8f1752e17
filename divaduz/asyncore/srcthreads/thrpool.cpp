// Jobs and the work-stealing pool. Every pool thread owns a deque; a worker
// goes round its victims in its own random order, runs what it steals,
// empties its own deque and comes back to the same victim until a pass
// over all of them finds nothing. Idle workers yield, and after 100 idle
// rounds block for at most 5 ms at a time while no thread waits for a job.
// Workers and the timer thread are plain system threads, joined when the
// pool ends: the run time may end right after, and nothing of a worker
// must still be running then.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "asyncore/asyncore.h"
#include "asyncore/btkevent.h"
#include "rtlcore/status.h"
#include "srcaevents/mpscqueue.h"
#include "asyncore/btkthr.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/timer.h"
#include "plat/virtmem.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/thread_record.h"
#include "srcaevents/asyncore_internal.h"
#include "srcthreads/jobdeque.h"

namespace {

// Bounds the worker handles. The tables of pool threads have one place more, for the thread that
// starts the pool and takes part itself, so btkThrPoolSize may be 65 at the highest.
constexpr int kMaxWorkers = 64;
constexpr int kIdleRoundsBeforeBlocking = 100;
constexpr DWORD kIdleBlockMs = 5;

// Frees plain memory and runs no destructor. Both stacks of spare records use it, for jobs and for
// continuations, since both kinds are allocated with btk_pvtheap_alloc.
void free_job_record(void* record) { btk_pvtheap_free(record); }

}  // namespace

struct btkThrJobChild {
  btkThrJobChild* link;
  btkThrJobChildRoutine routine;
  void* arg;
};

namespace {

// What a pool thread keeps for itself.
struct PoolThread {
  // Thieves on other threads reach this deque through g_table, while Push and Pop stay with the
  // thread that owns the record.
  btkJobDeque deque;
  // Spare job records go to the thread that dropped the last use, which need not be the one that
  // created the job. btkThrJobCreate takes from here before it asks the heap.
  btkMemStackList finished_jobs{free_job_record};
  btkMemStackList child_records{free_job_record};
  // A permutation of the indices 0 to btkThrPoolSize - 1. It is a separate array, so whoever
  // deletes a PoolThread has to delete it first.
  int* victims = nullptr;
  int index = -1;
  // Like next_start, a position in victims and not a thread's index: the place where the last
  // steal succeeded, at which the next round begins.
  int last_victim = 0;
  int next_start = 0;
  int idle_rounds = 0;
  btkThrJob* current = nullptr;
  int nesting = 0;
  std::atomic<uint64_t> executed{0};
  std::atomic<uint64_t> skipped{0};
};

// Null on a thread that has not joined the pool. Such a thread cannot submit jobs, and records it
// gives up go straight back to the heap.
thread_local PoolThread* t_pool_thread = nullptr;

// An index is claimed in g_registered before its slot is filled, so a slot below the count can
// still be null for a moment. Readers have to test for that.
std::atomic<PoolThread*> g_table[kMaxWorkers + 1];
std::atomic<int> g_registered{0};
HANDLE g_workers[kMaxWorkers];
std::atomic<int> g_workers_started{0};
std::atomic<int> g_running{0};
// The number of threads now inside btkThrJobWait. While it is above zero no worker starts a timed
// block, so jobs are picked up without that delay.
std::atomic<int> g_outstanding{0};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_start_open{false};
std::atomic<int> g_pool_started{0};
HANDLE g_work_available = nullptr;
HANDLE g_start_barrier = nullptr;
HANDLE g_stop_barrier = nullptr;

// ---- the pool's event queue ---------------------------------------------------

HANDLE g_inbox_signal = nullptr;  // auto-reset: the queue went from idle to busy

class PoolInbox final : public btkMPSCQueueImpl {
 protected:
  void NotifyReader() override {
    // The signal is null until make_events has run and again once the pool has ended. An event
    // pushed before the start stays in the queue until a worker looks.
    if (g_inbox_signal != nullptr) SetEvent(g_inbox_signal);
  }
};

// Never destroyed: workers may look at it until the pool ends at exit.
PoolInbox& g_inbox_queue() {
  static auto* queue = new PoolInbox;
  return *queue;
}
std::atomic_flag g_inbox_reader = ATOMIC_FLAG_INIT;  // one reader at a time

// Takes one due event from the queue and dispatches it; false when there was none.
bool run_inbox_one() {
  // A false answer can also mean that another thread holds the reader flag. The caller goes on to
  // look for jobs instead of spinning here.
  if (g_inbox_reader.test_and_set(std::memory_order_acquire)) return false;
  btkQueueNode* node = nullptr;
  bool got = g_inbox_queue().Pop(&node);
  // The queue stays armed while it holds work, so writers wake nobody: the
  // next message would wait for a worker's idle time-out while this one runs.
  const bool more = got && g_inbox_queue().MoreQueued();
  // The flag is given back before the event is dispatched, so a long handler does not keep other
  // threads from reading the queue.
  g_inbox_reader.clear(std::memory_order_release);
  if (more && g_inbox_signal != nullptr) SetEvent(g_inbox_signal);
  // Undoes the Push of &event->link. The cast is right only while link lies at the very start of
  // EvEventT.
  if (got) btkEvRunDispatch(reinterpret_cast<EvEventT*>(node));
  return got;
}

PoolThread* new_pool_thread(uint32_t seed) {
  auto* me = new (std::nothrow) PoolThread;
  if (me == nullptr) return nullptr;
  me->victims = new (std::nothrow) int[btkThrPoolSize];
  // The deque's constructor cannot report a failure, so Valid tells whether it got its first ring.
  // Deleting a null victims array does nothing.
  if (me->victims == nullptr || !me->deque.Valid()) {
    delete[] me->victims;
    delete me;
    return nullptr;
  }
  btkThrVictimOrder(me->victims, btkThrPoolSize, seed);
  return me;
}

PoolThread* register_calling_thread() {
  // The thread id goes into the seed so that threads visit their victims in differing orders and
  // collide less on the same deque.
  PoolThread* me = new_pool_thread(GetCurrentThreadId() * 1974u);
  if (me == nullptr) return nullptr;
  int index = g_registered.load();
  do {
    // Tested before the count is raised, so g_registered stops at 65. With 64 registered a caller
    // gets index 64, the last slot; the next one finds 65 and is turned away. A failed exchange
    // reloads index, and the test is made again.
    if (index > kMaxWorkers) {
      delete[] me->victims;
      delete me;
      return nullptr;
    }
  } while (!g_registered.compare_exchange_weak(index, index + 1));
  me->index = index;
  // Published last, when index and victims are set, because thieves may use the record from here
  // on.
  g_table[index].store(me);
  t_pool_thread = me;
  return me;
}

void drop_use(btkThrJob* job) {
  // fetch_sub returns the old count, so 1 means this was the last use. The cleanup runs before the
  // record is recycled, as it still gets the job.
  if (job->users.fetch_sub(1) != 1) return;
  if (job->cleanup != nullptr) job->cleanup(job, job->arg);
  if (t_pool_thread != nullptr) t_pool_thread->finished_jobs.PutItem(job);
  else btk_pvtheap_free(job);
}

void recycle_child(btkThrJobChild* child) {
  if (t_pool_thread != nullptr) t_pool_thread->child_records.PutItem(child);
  else btk_pvtheap_free(child);
}

// Runs the continuations once, with the job's final state; an adder that
// holds the word is waited for.
void finish_children(btkThrJob* job, int state) {
  // child_lock is 0 when free, 1 while an adder links a continuation in, and 2 once the job has
  // ended. The 2 is not taken back, so one caller gets the list and a second one returns.
  int expected = 0;
  while (!job->child_lock.compare_exchange_weak(expected, 2)) {
    if (expected == 2) return;
    expected = 0;
    SwitchToThread();
  }
  btkThrJobChild* child = job->children;
  job->children = nullptr;
  while (child != nullptr) {
    // Read before the routine runs and the record is recycled, after which the link may no longer
    // be this list's.
    btkThrJobChild* next = child->link;
    // An exception is swallowed here so that the remaining continuations still run and their
    // records are recycled.
    try {
      child->routine(child->arg, state);
    } catch (...) {
    }
    recycle_child(child);
    child = next;
  }
}

// The job's own part, or a child's, has ended; the last part ends the job
// and then counts as the end of one child of its parent.
void complete(btkThrJob* job, int expected, int next) {
  while (job != nullptr) {
    // pending counts the job's own part and its unfinished children. A job with two children
    // starts at 1 and rises to 3; its routine's end and the children's ends bring it to 0, in
    // whatever order they come.
    if (job->pending.fetch_sub(1) != 1) return;
    // The exchange fails when btkThrJobCancel has set the state already. That call runs the
    // continuations itself, so they do not run twice.
    if (job->state.compare_exchange_strong(expected, next)) finish_children(job, next);
    // Has to be read before drop_use, which may recycle the job's record. The parent is still
    // there, because this child is counted in its pending.
    btkThrJob* parent = job->parent;
    drop_use(job);
    job = parent;
    expected = BTK_JOB_RUNNING;
    next = BTK_JOB_DONE;
  }
}

bool ancestor_cancelled(const btkThrJob* job) {
  for (const btkThrJob* up = job->parent; up != nullptr; up = up->parent) {
    // Takes states numbered above BTK_JOB_DONE as cancelled, so the order of the state values
    // matters. The ancestors' records last through the walk, since each still counts an unfinished
    // descendant.
    if (up->state.load() > BTK_JOB_DONE) return true;
  }
  return false;
}

void execute(PoolThread* me, btkThrJob* job) {
  int queued = BTK_JOB_QUEUED;
  // Fails for a job cancelled while it lay in a deque. Its routine is skipped, but complete must
  // still run to lower the parent's count and drop the use held for the run.
  if (!job->state.compare_exchange_strong(queued, BTK_JOB_RUNNING)) {
    me->skipped.fetch_add(1, std::memory_order_relaxed);
    complete(job, BTK_JOB_RUNNING, BTK_JOB_DONE);
    return;
  }
  if (ancestor_cancelled(job)) {
    me->skipped.fetch_add(1, std::memory_order_relaxed);
    complete(job, BTK_JOB_RUNNING, BTK_JOB_CANCELLED);
    return;
  }
  // A routine that calls btkThrJobWait runs other jobs on this same thread, so calls nest and the
  // outer job has to be put back afterwards.
  btkThrJob* previous = me->current;
  me->current = job;
  // A routine that throws ends its job as DONE all the same. Were the exception to pass, complete
  // would be skipped and the waiters would not see an end.
  try {
    job->routine(job->arg);
  } catch (...) {
  }
  me->current = previous;
  complete(job, BTK_JOB_RUNNING, BTK_JOB_DONE);
  // Counted after complete, so a waiter can see its job finished a moment before the statistics
  // include it.
  me->executed.fetch_add(1, std::memory_order_relaxed);
}

void drain_own(PoolThread* me) {
  while (btkThrJob* job = me->deque.Pop()) execute(me, job);
}

enum class Round { kNothing, kLostRace, kWaitedDone };

// One pass round the victims from the round's start; a victim with work is
// emptied and the pass goes on until a whole pass finds nothing.
Round steal_round(PoolThread* me, const btkThrJob* waited) {
  const int size = btkThrPoolSize;
  int position = me->next_start;
  int end = position;
  int first_lost = -1;
  do {
    // Read anew for each victim, so threads that join during the pass are seen. Indices at or
    // above the count have no thread yet.
    int registered = g_registered.load();
    int v = me->victims[position];
    PoolThread* victim = v < registered ? g_table[v].load() : nullptr;
    for (int attempts = 0; victim != nullptr;) {
      // Tested before each steal, so a waiting thread takes on no further work once its own job is
      // finished.
      if (waited != nullptr && btkThrJobIsFinished(waited)) return Round::kWaitedDone;
      btkThrJob* job = nullptr;
      btkJobDeque::Steal taken = victim->deque.Take(&job);
      if (taken == btkJobDeque::Steal::kEmpty) break;
      if (taken == btkJobDeque::Steal::kLost) {
        // Gives up on a victim after as many lost races in a row as there are registered threads,
        // for example 8 with 8 registered. A successful steal starts the count again.
        if (++attempts >= registered) {
          if (first_lost < 0) first_lost = position;
          break;
        }
        continue;
      }
      execute(me, job);
      drain_own(me);
      me->last_victim = position;
      // The pass now ends when it comes round to here. With 4 victims, a start at position 1 and a
      // steal at 3, the order is 1, 2, 3, 0, 1, 2.
      end = position;
      attempts = 0;
    }
    position = (position + 1) % size;
  } while (position != end);
  // A lost race means that there was work, so the next round begins at the first victim given up
  // on and the worker does not count itself idle.
  if (first_lost >= 0) {
    me->next_start = first_lost;
    return Round::kLostRace;
  }
  me->next_start = me->last_victim;
  return Round::kNothing;
}

void worker_loop(PoolThread* me) {
  HANDLE wakers[2] = {g_work_available, g_inbox_signal};
  while (!g_stop.load()) {
    // Events go before jobs, one at a time, with g_stop looked at in between.
    if (run_inbox_one()) {
      me->idle_rounds = 0;
      continue;
    }
    if (steal_round(me, nullptr) == Round::kLostRace) {
      me->idle_rounds = 0;
      SwitchToThread();
      continue;
    }
    if (++me->idle_rounds >= kIdleRoundsBeforeBlocking && g_outstanding.load() == 0) {
      // btkThrJobSubmit signals nothing, so the time-out is what makes a blocked worker find new
      // jobs when nobody waits. idle_rounds is kept, so the next empty round blocks again.
      WaitForMultipleObjects(2, wakers, FALSE, kIdleBlockMs);
      continue;
    }
    SwitchToThread();
  }
}

DWORD worker_main(LPVOID) {
  PoolThread* me = register_calling_thread();
  const int last = btkThrPoolSize - 1;
  // The starting thread has index 0. With a pool size of 8 and nobody else joined, the workers get
  // 1 to 7, and the one with 7 knows that all are registered and lets them go.
  if (me != nullptr && me->index == last) {
    // Stored before the barrier opens, because each worker counts it down on its way out and the
    // one that reaches zero opens the stop barrier.
    g_running.store(last);
    g_start_open.store(true);
    SetEvent(g_start_barrier);
  } else {
    WaitForSingleObject(g_start_barrier, INFINITE);
  }
  if (me != nullptr) worker_loop(me);
  // Nobody frees a deque while another worker may still steal from it.
  if (g_running.fetch_sub(1) == 1) SetEvent(g_stop_barrier);
  else WaitForSingleObject(g_stop_barrier, INFINITE);
  return 0;
}

bool make_events() {
  if (g_work_available != nullptr) return true;
  // The first three events are manual-reset: a barrier stays open for whoever comes later, and
  // g_work_available wakes all blocked workers. The inbox signal is auto-reset and wakes one,
  // which passes it on if more is queued.
  g_work_available = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_start_barrier = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_stop_barrier = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_inbox_signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return g_work_available != nullptr && g_start_barrier != nullptr && g_stop_barrier != nullptr &&
         g_inbox_signal != nullptr;
}


// ---- the pool's timed events ------------------------------------------------

constexpr int64_t kEpoch1970Units = 116444736000000000LL;

struct TimedEntry {
  int64_t due;
  EvEventT* event;
  // The standard heap functions keep the largest element in front. Ordering with std::greater
  // through this operator turns that round, so the earliest due time is in front.
  bool operator>(const TimedEntry& other) const { return due > other.due; }
};

// lock guards heap, waits and stop. The handles are set before g_timers shows the service to other
// threads.
struct TimerService {
  std::mutex lock;
  std::vector<TimedEntry> heap;  // earliest first
  std::vector<EvEventT*> waits;  // events waiting for their handle (kind)
  HANDLE timer = nullptr;
  HANDLE wake = nullptr;
  HANDLE thread = nullptr;
  bool stop = false;
};

std::mutex g_timer_start_lock;
TimerService* g_timers = nullptr;

// The handle travels in the event's kind as a number. A kind of -1 stands for no handle, as
// btk_thr_pool_timed_event tests.
HANDLE wait_handle_of(const EvEventT* e) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(e->kind)); }

// Service lock held: takes out the waiting events whose handle is signalled
// (into ready) or no longer waitable, or that were stopped (into dropped).
void collect_waits(TimerService* service, EvEventT* woken, std::vector<EvEventT*>& ready,
                   std::vector<EvEventT*>& dropped) {
  auto& waits = service->waits;
  for (size_t i = 0; i < waits.size();) {
    EvEventT* e = waits[i];
    bool armed;
    {
      // The event's mutex is taken inside the service lock. Code that held an event's mutex while
      // asking for the service lock would risk a deadlock.
      std::lock_guard<std::mutex> lock(e->mutex);
      armed = (e->state & 1) != 0;
    }
    // The wait that woke took the signal of an auto-reset handle already.
    DWORD now = !armed ? WAIT_FAILED : e == woken ? WAIT_OBJECT_0 : WaitForSingleObject(wait_handle_of(e), 0);
    if (now == WAIT_TIMEOUT) {
      ++i;
      continue;
    }
    (now == WAIT_FAILED ? dropped : ready).push_back(e);
    // The index stays where it is, because erasing moves the next event into this place. Of A, B
    // and C, when B at 1 goes, C is looked at next at 1.
    waits.erase(waits.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

DWORD timer_main(LPVOID arg) {
  auto* service = static_cast<TimerService*>(arg);
  std::vector<EvEventT*> due_now;
  std::vector<EvEventT*> dropped;
  std::vector<HANDLE> handles;
  std::vector<EvEventT*> waited;
  EvEventT* woken = nullptr;
  for (;;) {
    int64_t next = 0;
    {
      std::lock_guard<std::mutex> lock(service->lock);
      if (service->stop) return 0;
      int64_t now = btkEvNow();
      // Takes out all that is due at once, but only collects it. Scheduling follows when the lock
      // is free, since std::mutex is not recursive and a call that came back into this service
      // would hang.
      while (!service->heap.empty() && service->heap.front().due <= now) {
        std::pop_heap(service->heap.begin(), service->heap.end(), std::greater<>());
        due_now.push_back(service->heap.back().event);
        service->heap.pop_back();
      }
      if (!service->heap.empty()) next = service->heap.front().due;
      collect_waits(service, woken, due_now, dropped);
      // wake and timer hold places 0 and 1, and the index arithmetic after the wait relies on
      // that.
      handles.assign({service->wake, service->timer});
      waited.clear();
      for (EvEventT* e : service->waits) {
        // Windows waits for at most 64 handles, which leaves room for 62 events. Those further
        // back are looked at by collect_waits whenever the thread wakes.
        if (handles.size() == MAXIMUM_WAIT_OBJECTS) break;
        handles.push_back(wait_handle_of(e));
        waited.push_back(e);
      }
    }
    for (EvEventT* e : due_now) btk_ev_schedule_due(e);
    due_now.clear();
    for (EvEventT* e : dropped) {
      // A stopped event, or one whose handle went away: its queued use ends.
      {
        std::lock_guard<std::mutex> lock(e->mutex);
        e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
      }
      e->handler->Release();
    }
    dropped.clear();
    // Zero means that no timed event is left. A positive time is absolute for SetWaitableTimer,
    // which fits the due times kept in the heap.
    if (next != 0) {
      LARGE_INTEGER when;
      when.QuadPart = next;
      SetWaitableTimer(service->timer, &when, 0, nullptr, nullptr, FALSE);
    }
    DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    // Index 4, for example, gives waited[2]. A wake or a timer names no event, and collect_waits
    // then polls them all.
    woken = woke >= WAIT_OBJECT_0 + 2 && woke < WAIT_OBJECT_0 + handles.size() ? waited[woke - WAIT_OBJECT_0 - 2]
                                                                               : nullptr;
    if (woke == WAIT_FAILED) Sleep(1);  // a handle closed under the wait: the next pass drops its event
  }
}

TimerService* timer_service() {
  std::lock_guard<std::mutex> guard(g_timer_start_lock);
  if (g_timers != nullptr) return g_timers;
  auto* service = new (std::nothrow) TimerService;
  if (service == nullptr) return nullptr;
  service->timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  service->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (service->timer != nullptr && service->wake != nullptr)
    service->thread = CreateThread(nullptr, 0, timer_main, service, 0, nullptr);
  // Catches all three failures: without the timer or the wake event no thread is started, so the
  // handle is still null. g_timers is set only for a complete service.
  if (service->thread == nullptr) {
    if (service->timer != nullptr) CloseHandle(service->timer);
    if (service->wake != nullptr) CloseHandle(service->wake);
    delete service;
    return nullptr;
  }
  g_timers = service;
  return service;
}

void timer_service_stop() {
  TimerService* service = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_timer_start_lock);
    service = g_timers;
    g_timers = nullptr;
  }
  if (service == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(service->lock);
    service->stop = true;
  }
  // The thread may be in an endless wait and reads stop at the start of a pass, so the flag has to
  // be set before this wakes it.
  SetEvent(service->wake);
  WaitForSingleObject(service->thread, INFINITE);
  CloseHandle(service->thread);
  CloseHandle(service->timer);
  CloseHandle(service->wake);
  // Events still waiting for their time will never run: they give back the
  // references their arming and their queueing took.
  for (EvEventT* e : service->waits) service->heap.push_back(TimedEntry{0, e});
  for (TimedEntry& entry : service->heap) {
    EvEventT* e = entry.event;
    // One reference belongs to the queued use and a second to the arming, so an event still armed
    // gives back two and a stopped one gives back one.
    int drops = 1;
    {
      std::lock_guard<std::mutex> lock(e->mutex);
      e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
      if ((e->state & 1) != 0) {
        e->state = btkEvBumpState(e->state);
        ++drops;
      }
    }
    for (int i = 0; i < drops; ++i) e->handler->Release();
  }
  delete service;
}

}  // namespace

// True as soon as btkThrPoolStart begins, which is before a worker runs.
bool btk_thr_pool_running() { return g_pool_started.load() != 0; }

// The queue links the event through its own member and allocates nothing here, so the event has to
// stay alive until it is dispatched.
void btk_thr_pool_queue_event(EvEventT* event) { g_inbox_queue().Push(&event->link); }

void btk_thr_pool_wake_waits() {
  // timer_service_stop takes the pointer away under this same lock before it closes the handle, so
  // the wake event is still open here.
  std::lock_guard<std::mutex> guard(g_timer_start_lock);
  if (g_timers != nullptr) SetEvent(g_timers->wake);
}

void btk_thr_pool_timed_event(EvEventT* event) {
  if (event->kind != -1 && !event->IsTimer()) {
    // Waits for its handle to be signalled.
    TimerService* service = timer_service();
    if (service == nullptr) {
      btk_ev_schedule_due(event);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(service->lock);
      service->waits.push_back(event);
    }
    SetEvent(service->wake);
    return;
  }
  int64_t due = event->due;
  // Times are in units of 100 ns. A due of 50000000 lies below the mark and means five seconds
  // from now; a value from the mark on is taken as a point in time.
  if (due < kEpoch1970Units) due += btkEvNow();  // a span, counted from now
  TimerService* service = timer_service();
  if (service == nullptr) {
    btk_ev_schedule_due(event);  // no timer thread: at once rather than never
    return;
  }
  bool earliest;
  {
    std::lock_guard<std::mutex> lock(service->lock);
    service->heap.push_back(TimedEntry{due, event});
    std::push_heap(service->heap.begin(), service->heap.end(), std::greater<>());
    // The thread needs waking only when the new entry comes first. Otherwise its timer is already
    // set for something no later.
    earliest = service->heap.front().event == event;
  }
  if (earliest) SetEvent(service->wake);
}

namespace {
}  // namespace

bool btk_thr_pool_join_calling_thread() {
  if (t_pool_thread != nullptr) return true;
  return register_calling_thread() != nullptr;
}

void btkThrVictimOrder(int* order, int size, uint32_t seed) {
  // Sized for 65 threads, so size must lie between 1 and 65; zero would also divide by zero below.
  bool used[kMaxWorkers + 1] = {};
  uint32_t state = seed;
  const int step = 32767 / size;
  for (int i = size - 1; i >= 0; --i) {
    for (;;) {
      state = state * 214013u + 2531011u;
      // Draws run from 0 to 32767. For size 8 the step is 4095, so 32760 and above give 8 and are
      // drawn again, as are repeats. Seed 0 draws 38 first, which puts 0 into order[7].
      int drawn = static_cast<int>((state >> 16) & 0x7fff) / step;
      if (drawn < size && !used[drawn]) {
        used[drawn] = true;
        order[i] = drawn;
        break;
      }
    }
  }
}

btkThrJob* btkThrJobCreate(btkThrJobRoutine routine, void* arg, btkThrJobCleanup cleanup, btkThrJob* parent) {
  void* record = t_pool_thread != nullptr ? t_pool_thread->finished_jobs.GetItem() : nullptr;
  if (record == nullptr) record = btk_pvtheap_alloc(sizeof(btkThrJob));
  if (record == nullptr) return nullptr;
  auto* job = new (record) btkThrJob{};
  job->state.store(BTK_JOB_QUEUED);
  job->pending.store(1);
  // One use is the creator's, until btkThrJobRelease; the other is dropped by complete when the
  // job and its children have ended.
  job->users.store(2);
  job->parent = parent;
  job->routine = routine;
  job->arg = arg;
  job->cleanup = cleanup;
  // Raised at creation, before the child can run, so the parent cannot end without it. The parent
  // must still be unfinished here, and a created child has to be submitted or its parent stays
  // open.
  if (parent != nullptr) parent->pending.fetch_add(1);
  return job;
}

int btkThrJobSubmit(btkThrJob* job) {
  if (job == nullptr) return BTK_E_INVALID_ARG;
  PoolThread* me = t_pool_thread;
  // Only a deque's owner may push, so a thread outside the pool has to join before it can submit.
  if (me == nullptr) return BTK_E_NOT_CONNECTED;
  return me->deque.Push(job) ? 0 : BTK_E_NO_MEMORY;
}

void btkThrJobWait(btkThrJob* job) {
  PoolThread* me = t_pool_thread;
  // The first waiter sets the event and the last one resets it, which keeps workers awake in
  // between. The caller needs a use of its own, as the job is read until the wait ends.
  if (g_outstanding.fetch_add(1) == 0 && g_work_available != nullptr) SetEvent(g_work_available);
  if (me != nullptr) ++me->nesting;
  while (!btkThrJobIsFinished(job)) {
    if (me == nullptr) {
      SwitchToThread();
      continue;
    }
    // Waiting threads work instead of blocking: the awaited job may lie in this very deque, and
    // with a single thread nobody else would run it.
    if (btkThrJob* own = me->deque.Pop()) {
      execute(me, own);
      continue;
    }
    if (run_inbox_one()) continue;
    if (steal_round(me, job) != Round::kWaitedDone && !btkThrJobIsFinished(job)) SwitchToThread();
  }
  if (me != nullptr) --me->nesting;
  if (g_outstanding.fetch_sub(1) == 1 && g_work_available != nullptr) ResetEvent(g_work_available);
}

int btkThrJobCancel(btkThrJob* job) {
  int state = job->state.load();
  while (state == BTK_JOB_QUEUED || state == BTK_JOB_RUNNING) {
    // Changes the state but does not interrupt a routine that is running. Jobs below it are
    // skipped when they come up and find a cancelled ancestor; the record itself still ends
    // through complete.
    if (job->state.compare_exchange_weak(state, BTK_JOB_CANCELLED)) {
      finish_children(job, BTK_JOB_CANCELLED);
      return 0;
    }
  }
  return BTK_E_FINISHED;
}

int btkThrJobAddChild(btkThrJob* job, btkThrJobChildRoutine routine, void* arg, bool run_now) {
  if (job == nullptr || routine == nullptr) return BTK_E_NO_MEMORY;
  void* record = t_pool_thread != nullptr ? t_pool_thread->child_records.GetItem() : nullptr;
  if (record == nullptr) record = btk_pvtheap_alloc(sizeof(btkThrJobChild));
  if (record == nullptr) return BTK_E_NO_MEMORY;
  auto* child = new (record) btkThrJobChild{nullptr, routine, arg};
  int expected = 0;
  while (!job->child_lock.compare_exchange_weak(expected, 1)) {
    if (expected == 2) {
      // The job has ended: its continuations ran already.
      if (run_now) routine(arg, job->state.load());
      recycle_child(child);
      return 0;
    }
    expected = 0;
    SwitchToThread();
  }
  // Linked in at the head, so continuations run in the reverse of the order in which they were
  // added.
  child->link = job->children;
  job->children = child;
  job->child_lock.store(0);
  return 0;
}

btkThrJob* btkThrJobCurrent() { return t_pool_thread != nullptr ? t_pool_thread->current : nullptr; }

void btkThrJobRelease(btkThrJob* job) {
  if (job != nullptr) drop_use(job);
}

int btkThrPoolAttachThread() { return btk_thread_record() == nullptr ? 2 : 0; }

int btkThrPoolStart() {
  // The exchange lets one caller start the pool. Others get the answer of btkThrPoolAttachThread,
  // possibly while the workers are still being started.
  if (g_pool_started.exchange(1) != 0) return btkThrPoolAttachThread();
  if (btk_thread_record() == nullptr || !make_events() ||
      (g_registered.load() == 0 && !btk_thr_pool_join_calling_thread())) {
    g_pool_started.store(0);
    return BTK_E_INTERNAL_ERROR;
  }
  // The starting thread counts as one of the pool, so a size of 8 makes 7 workers.
  int workers = btkThrPoolSize - 1;
  if (workers > kMaxWorkers) workers = kMaxWorkers;
  for (int i = 0; i < workers; ++i) {
    HANDLE thread = CreateThread(nullptr, 0, worker_main, nullptr, 0, nullptr);
    if (thread == nullptr) break;
    g_workers[i] = thread;
    g_workers_started.fetch_add(1);
  }
  return 0;
}

btkThrPoolStats btkThrPoolStatistics() {
  btkThrPoolStats stats{};
  stats.registered = g_registered.load();
  stats.workers_started = g_workers_started.load();
  stats.running = g_running.load();
  stats.start_open = g_start_open.load();
  for (int i = 0; i < stats.registered && i <= kMaxWorkers; ++i) {
    if (PoolThread* t = g_table[i].load()) {
      // Read while jobs run, so the sums are a snapshot and may lag behind.
      stats.executed += t->executed.load(std::memory_order_relaxed);
      stats.skipped += t->skipped.load(std::memory_order_relaxed);
    }
  }
  return stats;
}

btkThrPool::btkThrPool() = default;

btkThrPool::~btkThrPool() {
  // The timer thread goes first, since it schedules events for the workers. g_stop is set before
  // the event so that a woken worker finds it.
  timer_service_stop();
  g_stop.store(true);
  if (g_work_available != nullptr) SetEvent(g_work_available);
  int started = g_workers_started.exchange(0);
  for (int i = 0; i < started; ++i) {
    WaitForSingleObject(g_workers[i], INFINITE);
    CloseHandle(g_workers[i]);
    g_workers[i] = nullptr;
  }
  // Follows the joins, because a worker could still be stealing from these deques before. A thread
  // that joined the pool without being a worker must be done with it by now.
  int registered = g_registered.exchange(0);
  for (int i = 0; i < registered && i <= kMaxWorkers; ++i) {
    PoolThread* t = g_table[i].exchange(nullptr);
    if (t == nullptr) continue;
    delete[] t->victims;
    delete t;
  }
  // Clears the pointer of the thread running this destructor; those of other threads are out of
  // its reach.
  t_pool_thread = nullptr;
  for (HANDLE* h : {&g_work_available, &g_start_barrier, &g_stop_barrier, &g_inbox_signal}) {
    if (*h != nullptr) CloseHandle(*h);
    *h = nullptr;
  }
}
