// The work-stealing deque. Sequentially consistent operations on the two
// ends order the owner's pop against a thief's take; the last job is won
// by whoever moves the thieves' end first.
#include "srcthreads/jobdeque.h"

#include <new>

#include "plat/virtmem.h"

struct btkJobDeque::Ring {
  Ring* retired;  // the ring this one replaced
  size_t bytes;
  int64_t capacity;
  std::atomic<btkThrJob*> slots[1];

  std::atomic<btkThrJob*>& at(int64_t i) { return slots[i % capacity]; }
};

namespace {
constexpr size_t kRegion = 64 * 1024;
}

btkJobDeque::Ring* btkJobDeque::NewRing(size_t bytes) {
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
