// The work-stealing deque. Sequentially consistent operations on the two
// ends order the owner's pop against a thief's take; the last job is won
// by whoever moves the thieves' end first.
#include "srcthreads/jobdeque.h"

#include <atomic>
#include <new>

#include "asyncore/btkthr.h"
#include "baselib/sysinfo.h"
#include "plat/virtmem.h"
#include "rtlcore/rtlcore.h"

struct btkJobDeque::Ring {
  Ring* retired;  // the ring this one replaced
  size_t bytes;
  int64_t capacity;
  std::atomic<btkThrJob*> slots[1];

  std::atomic<btkThrJob*>& at(int64_t i) { return slots[i % capacity]; }
};

namespace {
constexpr size_t kRegion = 64 * 1024;

// Set once by the statics' start; zero before it.
std::atomic<size_t> g_page_offset_mask{0};

int job_statics_first_start() {
  int result = 0;
  if (baselib_module_state() == 33) result = asyncore_once();
  size_t page = btk_page_size();
  g_page_offset_mask.store(page > 0 ? page - 1 : 0);
  return result;
}
}  // namespace

int btkThrJobStaticsInit() {
  static std::atomic<bool> answered{false};
  static const int first = job_statics_first_start();
  return answered.exchange(true) ? 0 : first;
}

btkJobDeque::Ring* btkJobDeque::NewRing(size_t bytes) {
  // Whole pages: the slots reach the end of the last one.
  size_t offset_mask = g_page_offset_mask.load(std::memory_order_relaxed);
  bytes = (bytes + offset_mask) & ~offset_mask;
  void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) return nullptr;
  auto* ring = static_cast<Ring*>(block);
  ring->retired = nullptr;
  ring->bytes = bytes;
  ring->capacity = static_cast<int64_t>((bytes - sizeof(Ring)) / sizeof(std::atomic<btkThrJob*>)) + 1;
  // Fresh pages are zero, which is a null job in every slot.
  return ring;
}

btkJobDeque::btkJobDeque() : ring_(NewRing(kRegion)) {}

btkJobDeque::~btkJobDeque() {
  Ring* ring = ring_.load();
  while (ring != nullptr) {
    Ring* older = ring->retired;
    VirtualFree(ring, 0, MEM_RELEASE);
    ring = older;
  }
}

bool btkJobDeque::Push(btkThrJob* job) {
  int64_t b = bottom_.load(std::memory_order_relaxed);
  int64_t t = top_.load();
  Ring* ring = ring_.load(std::memory_order_relaxed);
  if (b - t >= ring->capacity) {
    Ring* bigger = NewRing(ring->bytes * 2);
    if (bigger == nullptr) return false;
    for (int64_t i = t; i < b; ++i) bigger->at(i).store(ring->at(i).load(std::memory_order_relaxed), std::memory_order_relaxed);
    bigger->retired = ring;
    ring_.store(bigger);
    ring = bigger;
  }
  ring->at(b).store(job, std::memory_order_relaxed);
  bottom_.store(b + 1);
  return true;
}

btkThrJob* btkJobDeque::Pop() {
  int64_t b = bottom_.load(std::memory_order_relaxed) - 1;
  Ring* ring = ring_.load(std::memory_order_relaxed);
  bottom_.store(b);
  int64_t t = top_.load();
  if (t > b) {
    bottom_.store(b + 1);
    return nullptr;
  }
  btkThrJob* job = ring->at(b).load(std::memory_order_relaxed);
  if (t == b) {
    // The last job: a thief may be taking it at the same moment.
    if (!top_.compare_exchange_strong(t, t + 1)) job = nullptr;
    bottom_.store(b + 1);
  }
  return job;
}

btkJobDeque::Steal btkJobDeque::Take(btkThrJob** job) {
  int64_t t = top_.load();
  int64_t b = bottom_.load();
  if (t >= b) return Steal::kEmpty;
  Ring* ring = ring_.load();
  btkThrJob* candidate = ring->at(t).load(std::memory_order_relaxed);
  if (!top_.compare_exchange_strong(t, t + 1)) return Steal::kLost;
  *job = candidate;
  return Steal::kGot;
}
