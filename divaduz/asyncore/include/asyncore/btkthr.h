// The toolkit's thread object, jobs and the work-stealing job pool.
//
// The pool is btkThrPoolSize threads: the main thread (worker 0) and the
// workers that btkThrPoolStart starts. Each has its own deque of jobs; an
// idle worker steals from the others in its own random order and blocks
// only when no thread waits for a job.
#pragma once

#include <atomic>
#include <cstdint>

#include "plat/types.h"

class thrCThread;

// ---- btkThread --------------------------------------------------------------

struct btkThreadAttr {
  uint32_t magic;  // set by btkThreadAttrInit
  size_t stack_size;
};
void btkThreadAttrInit(btkThreadAttr* attr);

class btkThread {
 public:
  enum State : int { kIdle = 0, kRunning = 2, kFinished = 3, kChanging = 6, kJoining = 7, kFinishing = 8 };
  using Routine = void (*)(void* arg);
  using ArgDestructor = void (*)(void* arg);

  /// A new idle thread object with one reference, or null.
  static btkThread* Create();
  void AddRef() { users_.fetch_add(1); }
  void Release();

  /// False unless idle.
  bool SetRoutine(Routine routine, void* arg, ArgDestructor destructor);
  /// 0; 35 for attributes not initialised, 45 when not idle, 112 without a
  /// thread object, else the thread library's failure (1).
  int Start(const btkThreadAttr* attr);
  /// Waits for the routine's end and makes the thread idle again: 0, or 45
  /// when it was never started (or is asked on its own thread).
  int Join();
  int State() const { return state_.load(); }

 private:
  btkThread() = default;
  ~btkThread();
  static void Entry(thrCThread* thread);

  std::atomic<int> state_{kIdle};
  Routine routine_ = nullptr;
  void* arg_ = nullptr;
  ArgDestructor destructor_ = nullptr;
  thrCThread* thread_ = nullptr;
  std::atomic<int> users_{1};
};

// ---- jobs -------------------------------------------------------------------

enum : int { BTK_JOB_QUEUED = 1, BTK_JOB_RUNNING = 2, BTK_JOB_DONE = 3, BTK_JOB_CANCELLED = 4 };

struct btkThrJob;
using btkThrJobRoutine = void (*)(void* arg);
using btkThrJobCleanup = void (*)(btkThrJob* job, void* arg);
/// A continuation: runs once the job has ended, with its final state.
using btkThrJobChildRoutine = void (*)(void* arg, int state);
struct btkThrJobChild;

struct btkThrJob {
  btkThrJob* link;            // memory-list link while recycled
  std::atomic<int> state;
  std::atomic<int> pending;   // the job itself plus unfinished children
  std::atomic<int> users;
  btkThrJob* parent;
  btkThrJobRoutine routine;
  void* arg;
  btkThrJobCleanup cleanup;
  std::atomic<int> child_lock;  // 0 free, 1 taken by an adder, 2 the job has ended
  btkThrJobChild* children;     // newest first
};

/// A queued job with two uses (the caller's and the pool's); a parent counts
/// it as a pending child until it ends. Null without memory.
btkThrJob* btkThrJobCreate(btkThrJobRoutine routine, void* arg, btkThrJobCleanup cleanup, btkThrJob* parent);
/// Pushes the job on the calling thread's deque: 0, 292 when the calling
/// thread is not a pool thread, 35 for a null job.
int btkThrJobSubmit(btkThrJob* job);
/// Runs jobs (own deque first, then stolen ones) until this one has ended.
void btkThrJobWait(btkThrJob* job);
/// 0, or 164 when the job is neither queued nor running; the job's
/// continuations then run with the cancelled state.
int btkThrJobCancel(btkThrJob* job);
/// Adds a continuation that runs with the job's final state (done or
/// cancelled) on the thread that ends it; continuations run newest first.
/// Added to a job that has ended already, it runs at once when run_now,
/// else never. 0, or 112 for a null routine or without memory.
int btkThrJobAddChild(btkThrJob* job, btkThrJobChildRoutine routine, void* arg, bool run_now);
/// The job running on the calling thread, or null.
btkThrJob* btkThrJobCurrent();
/// Drops the caller's use.
void btkThrJobRelease(btkThrJob* job);
inline bool btkThrJobIsFinished(const btkThrJob* job) { return job->state.load() > BTK_JOB_RUNNING; }

// ---- the pool ---------------------------------------------------------------

/// Once per process, from a static initialiser of the library: starts the
/// base library's asynchronous module when nothing has yet, and takes the
/// page masks the job deques are laid out with. The first call answers the
/// module start's result, every later one 0.
int btkThrJobStaticsInit();

/// The first call makes the calling thread pool thread 0 (when the core's
/// start did not) and starts btkThrPoolSize - 1 workers: 0, or 2 without a
/// run-time record. Later calls are btkThrPoolAttachThread.
int btkThrPoolStart();
/// 2 when the calling thread has no run-time record, else 0.
int btkThrPoolAttachThread();

/// Fills order[0..size) with a permutation of 0..size-1 drawn from a 15-bit
/// generator seeded with seed (the thread id x 1974 for a worker).
void btkThrVictimOrder(int* order, int size, uint32_t seed);

struct btkThrPoolStats {
  int registered;       // pool threads registered, the main thread among them
  int workers_started;  // worker threads started
  int running;          // workers past the start barrier and not ended
  bool start_open;      // the start barrier was opened
  uint64_t executed;    // jobs run, all threads
  uint64_t skipped;     // jobs ended without running
};
btkThrPoolStats btkThrPoolStatistics();

/// Made and ended by the core (btkAsyncoreInit / the last release).
class btkThrPool {
 public:
  btkThrPool();
  ~btkThrPool();  // stops the workers and frees every deque
  btkThrPool(const btkThrPool&) = delete;
  btkThrPool& operator=(const btkThrPool&) = delete;
};
