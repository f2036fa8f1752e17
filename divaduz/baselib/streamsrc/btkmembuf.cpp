// The memory store: a chunk array and the stream buffer over it.
#include <algorithm>
#include <cstring>

#include "baselib/btkmembuf.h"
#include "rtlcore/rtlcore.h"

namespace {

constexpr int kHeader = sizeof(uint32_t);
// A chunk's bytes start on a cache line, a large chunk's on a page, the
// header word right before them. Four bytes past the allocator's alignment,
// a run copied in from an array on that alignment ran four bytes ahead of
// its source within each page, and every store held the next value's load
// back as if the two overlapped (a third slower); a cache line still left
// the bytes up to 64 ahead of an array that starts a page, the place of
// large arrays (5-7% slower). The 32 and 64 KB chunks stay in the same
// size step of the allocator with a page's lead.
constexpr uintptr_t kLineAlign = 64;
constexpr uintptr_t kPageAlign = 4096;
constexpr int kPageAlignFrom = 32 * 1024;

uintptr_t data_align(int chunk_size) { return chunk_size >= kPageAlignFrom ? kPageAlign : kLineAlign; }

// The bytes a chunk's block holds.
size_t block_size(int chunk_size) { return kHeader + data_align(chunk_size) - 1 + static_cast<size_t>(chunk_size); }

// The data of a chunk of that size allocated at block.
char* data_of(char* block, int chunk_size) {
  const uintptr_t align = data_align(chunk_size);
  const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + kHeader + align - 1) & ~(align - 1);
  return block + (at - reinterpret_cast<uintptr_t>(block));
}
uint32_t* header_of(char* data) { return reinterpret_cast<uint32_t*>(data - kHeader); }
// The most chunk pointers DropFront moves in one step.
constexpr int kDropStep = 64;
// Positions of the store are 32-bit.
constexpr int64_t kStoreLimit = int64_t{1} << 32;

}  // namespace

// ---- chunk array ------------------------------------------------------------

btkMemoryArray::~btkMemoryArray() {
  FreeRange(0, slots_);
  btk_free(chunks_);
}

void btkMemoryArray::ChunkCreated(int, char*, uint32_t*) {}
void btkMemoryArray::ChunkFreed(int, char*, uint32_t*) {}

char* btkMemoryArray::Existing(int index) const {
  if (index < 0 || index >= slots_ || chunks_[index] == nullptr) return nullptr;
  return data_of(chunks_[index], chunk_size_);
}

char* btkMemoryArray::Chunk(int index) {
  if (index < 0 || chunk_size_ <= 0) return nullptr;
  if (index >= slots_) {
    const int64_t want = 2 * int64_t{index} + 2;
    if (want > INT32_MAX) return nullptr;
    auto** grown = static_cast<char**>(btk_alloc(static_cast<size_t>(want) * sizeof(char*)));
    if (grown == nullptr) return nullptr;
    if (slots_ > 0) std::memcpy(grown, chunks_, static_cast<size_t>(slots_) * sizeof(char*));
    btk_free(chunks_);
    chunks_ = grown;
    slots_ = static_cast<int32_t>(want);
  }
  if (chunks_[index] == nullptr) {
    auto* block = static_cast<char*>(btk_alloc(block_size(chunk_size_)));
    if (block == nullptr) return nullptr;
    chunks_[index] = block;
    char* data = data_of(block, chunk_size_);
    ChunkCreated(index, data, header_of(data));
  }
  return data_of(chunks_[index], chunk_size_);
}

void btkMemoryArray::FreeChunk(int index) {
  char* block = chunks_[index];
  if (block == nullptr) return;
  char* data = data_of(block, chunk_size_);
  ChunkFreed(index, data, header_of(data));
  btk_free(block);
  chunks_[index] = nullptr;
}

void btkMemoryArray::SetChunkSize(int chunk_size) {
  // The chunks were laid out for the old size.
  if (chunk_size != chunk_size_) FreeRange(0, slots_);
  chunk_size_ = chunk_size;
}

void btkMemoryArray::FreeRange(int first, int count) {
  if (chunks_ == nullptr || count <= 0) return;
  const int begin = std::max(first, 0);
  const int end = static_cast<int>(std::min<int64_t>(int64_t{first} + count, slots_));
  for (int i = begin; i < end; ++i) FreeChunk(i);
}

bool btkMemoryArray::Reserve(int slots) {
  if (slots < 0) return false;
  if (slots < slots_) FreeRange(slots, slots_ - slots);
  if (slots == 0) return true;
  auto** fresh = static_cast<char**>(btk_alloc(static_cast<size_t>(slots) * sizeof(char*)));
  if (fresh == nullptr) return false;
  if (chunks_ != nullptr)
    std::memcpy(fresh, chunks_, static_cast<size_t>(std::min(slots, slots_)) * sizeof(char*));
  btk_free(chunks_);
  chunks_ = fresh;
  slots_ = slots;
  return true;
}

bool btkMemoryArray::Locate(int64_t position, char** pointer, int64_t* available) {
  if (position < 0 || chunk_size_ <= 0) return false;
  const int64_t index = position / chunk_size_;
  if (index > INT32_MAX) return false;
  char* chunk = Chunk(static_cast<int>(index));
  if (chunk == nullptr) return false;
  const int64_t offset = position % chunk_size_;
  *pointer = chunk + offset;
  *available = chunk_size_ - offset;
  return true;
}

void btkMemoryArray::DropFront(int64_t* position) {
  if (position == nullptr || chunk_size_ <= 0 || *position < 0) return;
  const int64_t drop = *position / chunk_size_;
  if (drop < 1 || drop >= slots_) return;
  char* moved[kDropStep];
  for (int64_t left = drop; left > 0;) {
    const int step = static_cast<int>(std::min<int64_t>(left, kDropStep));
    std::memcpy(moved, chunks_, static_cast<size_t>(step) * sizeof(char*));
    std::memmove(chunks_, chunks_ + step, static_cast<size_t>(slots_ - step) * sizeof(char*));
    std::memcpy(chunks_ + (slots_ - step), moved, static_cast<size_t>(step) * sizeof(char*));
    left -= step;
  }
  *position %= chunk_size_;
}

// ---- memory buffer ----------------------------------------------------------

btkMemoryBuf::~btkMemoryBuf() { Release(); }

btkMemoryBuf* btkMemoryBuf::Init(int chunk_size, int initial_capacity) {
  array_.Reserve(0);
  if (chunk_size <= 0 || initial_capacity < 0) {
    Release();
    return nullptr;
  }
  chunk_size_ = chunk_size;
  array_.SetChunkSize(chunk_size);
  const int64_t slots = (int64_t{initial_capacity} + chunk_size - 1) / chunk_size;
  if (!array_.Reserve(static_cast<int>(slots))) {
    Release();
    return nullptr;
  }
  size_ = 0;
  initialised_ = true;
  ResetPositions();
  return this;
}

void btkMemoryBuf::Release() {
  array_.Reserve(0);
  chunk_size_ = 0;
  array_.SetChunkSize(0);
  initialised_ = false;
  size_ = 0;
  ResetPositions();
}

bool btkMemoryBuf::Commit(int64_t position, const char*, int64_t count) {
  const int64_t end = position + count;
  if (end > int64_t{size_}) size_ = static_cast<uint32_t>(std::min(end, kStoreLimit - 1));
  return true;
}

bool btkMemoryBuf::WriteWindow(int64_t position, char** pointer, int64_t* available) {
  if (!initialised_ || position < 0 || position >= kStoreLimit - 1) return false;
  if (!array_.Locate(position, pointer, available)) return false;
  // The store ends below 4 GB.
  *available = std::min(*available, kStoreLimit - 1 - position);
  return true;
}

bool btkMemoryBuf::ReadWindow(int64_t position, char** start, int64_t* offset, int64_t* available) {
  if (!initialised_ || position < 0 || position >= int64_t{size_}) return false;
  if (position / chunk_size_ > INT32_MAX) return false;
  char* chunk = array_.Chunk(static_cast<int>(position / chunk_size_));
  if (chunk == nullptr) return false;
  *start = chunk;
  *offset = position % chunk_size_;
  *available = std::min<int64_t>(int64_t{size_} - position, chunk_size_ - *offset);
  return true;
}

void btkMemoryBuf::SetEnd(int64_t position) {
  size_ = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, kStoreLimit - 1));
}

int64_t btkMemoryBuf::Size() { return size_; }
