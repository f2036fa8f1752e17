// The wide text accumulator and the bucket list.
#include <cstring>

#include "btkslist.h"
#include "btkwstracc.h"
#include "rtlcore/memmgr.h"

// ---- wide text accumulator --------------------------------------------------

void btkWStrAccumulator::Init() {
  for (char16_t*& chunk : chunks_) chunk = nullptr;
  chunks_[0] = inline_;
  current_ = 0;
  last_ = 0;
  size_ = kInlineUnits;
  failed_ = false;
}

char16_t* btkWStrAccumulator::AddChunk() {
  if (current_ + 1 >= kChunks) {
    failed_ = true;
    return nullptr;
  }
  if (chunks_[current_ + 1] == nullptr) {
    auto* chunk = static_cast<char16_t*>(getmem(size_ * 2 * sizeof(char16_t)));
    if (chunk == nullptr) {
      failed_ = true;
      return nullptr;
    }
    chunks_[current_ + 1] = chunk;
    last_ = current_ + 1;
  }
  ++current_;
  size_ *= 2;
  return chunks_[current_];
}

char16_t* btkWStrAccumulator::Collect(size_t free_units, size_t reserve, size_t* length, bool* failed) {
  if (failed_) {
    *failed = true;
    *length = 0;
    return btk_wstr_new_empty();
  }
  const size_t in_current = size_ - free_units;
  size_t written = in_current;
  for (int i = 0; i < current_; ++i) written += static_cast<size_t>(kInlineUnits) << i;
  auto* out = static_cast<char16_t*>(getmem((reserve + written + 1) * sizeof(char16_t)));
  *length = written;
  if (out == nullptr) {
    *failed = true;
    return nullptr;
  }
  char16_t* p = out + reserve;
  for (int i = 0; i < current_; ++i) {
    const size_t n = static_cast<size_t>(kInlineUnits) << i;
    std::memcpy(p, chunks_[i], n * sizeof(char16_t));
    p += n;
  }
  std::memcpy(p, chunks_[current_], in_current * sizeof(char16_t));
  p[in_current] = 0;
  return out;
}

void btkWStrAccumulator::Reset() {
  for (int i = last_; i >= 1; --i) {
    freemem(chunks_[i]);
    chunks_[i] = nullptr;
  }
  Init();
}

char16_t* btk_wstr_new_empty() { return static_cast<char16_t*>(getmem(sizeof(char16_t))); }

// ---- bucket list ------------------------------------------------------------

bool btk_slist_push(btk_slist* list, const void* payload) {
  auto* node = static_cast<btk_slist_node*>(btk_alloc(sizeof(btk_slist_node) + list->payload_size));
  if (node == nullptr) return false;
  std::memcpy(btk_slist_payload(node), payload, list->payload_size);
  node->next = list->head;
  list->head = node;
  return true;
}

void btk_slist_clear(btk_slist* list) {
  while (btk_slist_node* node = list->head) {
    list->head = node->next;
    btk_free(node);
  }
}
