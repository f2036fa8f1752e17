// Wide text accumulator: builds wide text of unknown length without moving
// what was written. The first chunk of 512 units is inline; chunk n holds
// 512 * 2^n units, so 16 chunks hold 512 * (2^16 - 1) units in all. Heap
// chunks stay allocated for reuse until Reset.
//
// The writer fills the current chunk itself (Chunk(), ChunkSize()) and calls
// AddChunk when it is full; Collect joins everything into one string.
#pragma once

#include <cstddef>
#include <cstdint>

class btkWStrAccumulator {
 public:
  static constexpr int kChunks = 16;
  static constexpr uint32_t kInlineUnits = 512;

  btkWStrAccumulator() { Init(); }
  ~btkWStrAccumulator() { Reset(); }
  btkWStrAccumulator(const btkWStrAccumulator&) = delete;
  btkWStrAccumulator& operator=(const btkWStrAccumulator&) = delete;

  /// First slot on the inline chunk, size 512, current = last = first.
  void Init();
  /// Moves to the next slot and doubles the size, allocating a chunk when the
  /// slot has none; the chunk to write into, or null (the failure is kept
  /// and reported by Collect).
  char16_t* AddChunk();
  /// One new zero-terminated string (memory manager): reserve units left for
  /// the caller, then every unit written, in order. free_units is what is
  /// still unused in the current chunk. *length gets the units written
  /// (reserve not counted); *failed is set when the allocation fails or a
  /// chunk allocation failed before (then the result is a new empty string).
  char16_t* Collect(size_t free_units, size_t reserve, size_t* length, bool* failed);
  /// Frees every heap chunk and returns to the state after Init.
  void Reset();

  char16_t* Chunk() const { return chunks_[current_]; }
  size_t ChunkSize() const { return size_; }
  int CurrentSlot() const { return current_; }
  int LastSlot() const { return last_; }

 private:
  char16_t inline_[kInlineUnits];
  char16_t* chunks_[kChunks];
  int current_;
  int last_;
  size_t size_;
  bool failed_;
};

/// A new empty wide string (one unit, 0) from the memory manager.
char16_t* btk_wstr_new_empty();
