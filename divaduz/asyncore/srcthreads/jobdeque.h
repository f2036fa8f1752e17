// A pool thread's deque of jobs: the owner pushes and pops at one end,
// thieves take from the other. Storage is a ring in 64-KB regions; a full
// ring is copied into one twice its size, and the old rings stay until the
// deque ends because a thief may still be reading one.
#pragma once

#include <atomic>
#include <cstdint>

struct btkThrJob;

class alignas(64) btkJobDeque {
 public:
  enum class Steal { kGot, kEmpty, kLost };

  btkJobDeque();
  ~btkJobDeque();
  btkJobDeque(const btkJobDeque&) = delete;
  btkJobDeque& operator=(const btkJobDeque&) = delete;

  /// Owner only; false when no larger ring could be had.
  bool Push(btkThrJob* job);
  /// Owner only; the newest job, or null.
  btkThrJob* Pop();
  /// Any thread: kGot with the oldest job, kEmpty when the deque was seen
  /// empty, kLost when another taker won the race.
  Steal Take(btkThrJob** job);
  bool Valid() const { return ring_.load() != nullptr; }

 private:
  struct Ring;
  static Ring* NewRing(size_t bytes);

  alignas(64) std::atomic<int64_t> top_{0};
  alignas(64) std::atomic<int64_t> bottom_{0};
  std::atomic<Ring*> ring_;
};
