// Helpers shared by the run-time core's tests.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memmgr_internal.h"
#include "plat/blocks.h"
#include "testkit/fatal.h"

/// The check byte a pool keeps in front of each slot.
inline unsigned char check_byte(const void* slot) {
  return static_cast<const unsigned char*>(slot)[-4];
}

/// The run time's text conversions follow the wrapper table, which holds
/// the C library's functions of the current locale until the text layer
/// puts its UTF-8 ones in. Tests of UTF-8 text hold a UTF-8 locale while
/// they run.
class Utf8Locale {
 public:
  Utf8Locale() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    EXPECT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  ~Utf8Locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  std::string saved_;
};

/// Swaps the memory manager's heap functions for watching ones while alive:
/// counts heap frees, keeps a copy of each freed block's bytes, and can be
/// told to refuse allocations.
class HeapWatch {
 public:
  HeapWatch() : saved_(memmgr_heap) {
    current_ = this;
    memmgr_set_heap({alloc, realloc, release});
  }
  ~HeapWatch() {
    memmgr_set_heap(saved_);
    current_ = nullptr;
  }
  HeapWatch(const HeapWatch&) = delete;
  HeapWatch& operator=(const HeapWatch&) = delete;

  int frees = 0;
  bool refuse = false;
  bool move_on_realloc = false;  // every resize moves; the old bytes read 0xEE
  size_t last_request = 0;
  // Bytes of the last freed heap block, from its start (the header) on.
  std::vector<unsigned char> last_freed;
  void* last_freed_raw = nullptr;
  size_t keep_bytes = 0;  // how many bytes of a freed block to keep

 private:
  static void* alloc(int index, size_t size, bool zero) {
    current_->last_request = size;
    if (current_->refuse) return nullptr;
    return current_->saved_.alloc(index, size, zero);
  }
  static void* realloc(int index, void* raw, size_t size) {
    HeapWatch* w = current_;
    w->last_request = size;
    if (w->refuse) return nullptr;
    if (!w->move_on_realloc) return w->saved_.realloc(index, raw, size);
    size_t old = plat::block_usable_size(plat::kDefaultBlocks, raw);
    void* moved = w->saved_.alloc(index, size, false);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, raw, old < size ? old : size);
    std::memset(raw, 0xEE, old);
    w->saved_.free(index, raw);
    return moved;
  }
  static void release(int index, void* raw) {
    HeapWatch* w = current_;
    ++w->frees;
    w->last_freed_raw = raw;
    auto* b = static_cast<unsigned char*>(raw);
    w->last_freed.assign(b, b + w->keep_bytes);
    w->saved_.free(index, raw);
  }

  memmgr_heap_ops saved_;
  static inline HeapWatch* current_ = nullptr;
};

/// Whether all n bytes at p hold value.
inline bool all_bytes(const void* p, size_t n, unsigned char value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

/// The manager's count of live blocks.
inline long live_blocks() {
  long blocks = 0;
  memmgr_statistics(&blocks, nullptr, nullptr, nullptr);
  return blocks;
}
