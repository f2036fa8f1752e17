// Random-access stream buffers and the memory store.
//
// btkRandomBuf is a character stream buffer over a store that hands out
// windows of contiguous bytes at any position: the get and put areas are
// the store's own memory (nothing is copied between stream and store), and
// the input and output positions are separate unless tied.
// btkMemoryBuf is its in-memory store: a growing sequence of equal chunks
// (btkMemoryArray), allocated on first touch and never moved, whose logical
// size is the highest position written. Bytes never written read as zero
// up to the size. Memory buffers stay below 4 GB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

class btkRandomBuf : public std::streambuf {
 public:
  btkRandomBuf() = default;
  ~btkRandomBuf() override = default;

  /// When set, every seek moves both positions.
  void SetTied(bool tied) { tied_ = tied ? 1 : 0; }
  bool Tied() const { return tied_ != 0; }

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

 protected:
  /// The count bytes at position were written into the store.
  virtual bool Commit(int64_t position, const char* data, int64_t count) = 0;
  /// A writable run of bytes at position.
  virtual bool WriteWindow(int64_t position, char** pointer, int64_t* available) = 0;
  /// A readable run: the window starts at *start, position is at
  /// *start + *offset, *available bytes from there. False at or beyond the end.
  virtual bool ReadWindow(int64_t position, char** start, int64_t* offset, int64_t* available) = 0;
  /// The store's logical end becomes position.
  virtual void SetEnd(int64_t position) = 0;
  /// The logical end.
  virtual int64_t Size() = 0;

  int_type underflow() override;
  int_type overflow(int_type c) override;
  int_type pbackfail(int_type c) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;

  int64_t InputPosition() const { return in_base_ + (gptr() - eback()); }
  int64_t OutputPosition() const { return out_base_ + (pptr() - pbase()); }
  /// Resets both positions and areas to 0.
  void ResetPositions();

 private:
  /// Writes the put area's bytes into the store; the put area is emptied.
  bool CommitPending();
  /// The get area becomes the store's window at position.
  bool MapForReading(int64_t position);

  int32_t tied_ = 0;
  int64_t in_base_ = 0;   // store position of eback()
  int64_t out_base_ = 0;  // store position of pbase()
};

/// Equal chunks of zeroed memory, each allocated on first use as a 32-bit
/// header word (0) followed by the chunk's bytes, which start on a 64-byte
/// boundary, or on a 4096-byte one from a chunk size of 32 KB.
class btkMemoryArray {
 public:
  explicit btkMemoryArray(int chunk_size = 0) : chunk_size_(chunk_size) {}
  virtual ~btkMemoryArray();
  btkMemoryArray(const btkMemoryArray&) = delete;
  btkMemoryArray& operator=(const btkMemoryArray&) = delete;

  /// Called after a chunk is allocated and before it is freed; empty here.
  virtual void ChunkCreated(int index, char* data, uint32_t* header);
  virtual void ChunkFreed(int index, char* data, uint32_t* header);

  /// The chunk's bytes, allocated when missing; the slots grow to
  /// 2 * index + 2 when index lies beyond them. Null when memory is out.
  char* Chunk(int index);
  /// Frees the chunks at and beyond slots, then (unless slots is 0) keeps
  /// exactly that many slots. False when memory is out.
  bool Reserve(int slots);
  /// Frees the existing chunks in [first, first + count).
  void FreeRange(int first, int count);
  /// The byte at position (its chunk allocated when missing) and the bytes
  /// left in that chunk.
  bool Locate(int64_t position, char** pointer, int64_t* available);
  /// With chunk size c: when position / c is at least 1 and below the slot
  /// count, the first position / c chunks move to the end of the array, so
  /// the chunk holding position becomes the first; position becomes
  /// position mod c.
  void DropFront(int64_t* position);

  int ChunkSize() const { return chunk_size_; }
  /// A new size frees the existing chunks first.
  void SetChunkSize(int chunk_size);
  int Slots() const { return slots_; }
  /// The chunk's bytes when allocated, else null (nothing is allocated).
  char* Existing(int index) const;

 private:
  void FreeChunk(int index);

  int32_t chunk_size_;
  char** chunks_ = nullptr;  // each the block as allocated, the header word inside
  int32_t slots_ = 0;
};

class btkMemoryBuf : public btkRandomBuf {
 public:
  btkMemoryBuf() = default;
  ~btkMemoryBuf() override;

  /// Frees existing chunks, takes the chunk size, reserves room for the
  /// initial capacity, size 0, both positions 0. Null (everything freed)
  /// when the chunk size is not positive or memory is out.
  btkMemoryBuf* Init(int chunk_size, int initial_capacity);
  /// Frees every chunk; the buffer is uninitialised again.
  void Release();

  bool Initialised() const { return initialised_; }
  /// The logical size, without bytes still in the put area.
  uint32_t StoredSize() const { return size_; }
  btkMemoryArray& Array() { return array_; }

 protected:
  bool Commit(int64_t position, const char* data, int64_t count) override;
  bool WriteWindow(int64_t position, char** pointer, int64_t* available) override;
  bool ReadWindow(int64_t position, char** start, int64_t* offset, int64_t* available) override;
  void SetEnd(int64_t position) override;
  int64_t Size() override;

 private:
  bool initialised_ = false;
  btkMemoryArray array_;
  uint32_t size_ = 0;
  int32_t chunk_size_ = 0;
};
