// What the socket link's connections read and write through: a pipe
// buffer with flow control between one writer and one reader, its reading
// stream, and the socket's own reading stream. The connections themselves
// are private to the library (srcmsgtpimpl/sockconn.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <streambuf>

#include "baselib/btksockstream.h"

/// Reads a side-band request "port|id|use": three decimal fields and
/// nothing else, port 1 to 65535, id and use number non-negative.
bool btk_sideband_parse(const char* request, int* port, int* id, int* use);

/// Bytes from one writer to one reader, with flow control: the writer waits
/// while more than 2097152 bytes are unread and goes on once the reader has
/// brought them below 524288. The bytes lie in a chain of blocks that the
/// reader reads in place; a writer may also fill the last block directly
/// (Space, then Commit), so that nothing is moved or cleared on the way. A
/// reader waiting for a large run with nothing buffered hands the writer its
/// own destination instead: Space then answers the reader's memory.
class btkMemPipeBuf : public std::streambuf {
 public:
  static constexpr size_t kStopAbove = 2097152;
  static constexpr size_t kResumeBelow = 524288;
  // Reads at least this large may be filled by the writer in place.
  static constexpr size_t kDirectRead = 65536;
  // Large reads, yet below the allocators' large-block threshold (128 KiB):
  // a block of that size or more would be mapped and unmapped each time.
  static constexpr size_t kBlockSize = 126976;

  btkMemPipeBuf() = default;
  ~btkMemPipeBuf() override;
  btkMemPipeBuf(const btkMemPipeBuf&) = delete;
  btkMemPipeBuf& operator=(const btkMemPipeBuf&) = delete;

  /// Appends, first waiting for room. False once ended.
  bool Append(const char* bytes, size_t count);
  /// Waits for room, then space for the one writer to fill (room > 0
  /// bytes): the free end of the last block, or the memory of a reader
  /// waiting for a large run; null once ended.
  char* Space(size_t& room);
  /// The first count bytes of the space last handed out hold data now; a
  /// writer that gives up on that space commits 0.
  void Commit(size_t count);
  /// Waits while more than kStopAbove bytes are unread. False once ended.
  bool WaitForRoom();
  /// Whether an append would go on at once.
  bool HasRoom();
  /// No more bytes will come: a waiting reader sees the end.
  void End();
  /// Unread bytes.
  size_t Unread();
  bool Ended();
  /// Empty and not ended again (a buffer handed to a new transfer).
  void Reset();
  /// Whether the writer is waiting for room (for tests and diagnostics).
  bool WriterWaiting();
  /// Without a limit the writer never waits (Reset puts the limit back).
  void SetUnlimited();

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;
  std::streamsize xsgetn(char* into, std::streamsize count) override;

 private:
  struct Block {
    Block* next;
    size_t begin;  // first byte not yet handed to the reader
    size_t end;    // first byte not yet written
    char bytes[kBlockSize];
  };
  /// The last block with room, under the lock (null when memory is out).
  Block* WritableLocked();
  void RecycleLocked(Block* block);

  std::mutex lock_;
  std::condition_variable data_;
  std::condition_variable space_;
  Block* first_ = nullptr;  // the reader's end of the chain
  Block* last_ = nullptr;   // the writer's end
  Block* spare_ = nullptr;  // emptied blocks kept for the writer
  int spares_ = 0;
  size_t queued_ = 0;  // written and not yet handed to the reader
  bool ended_ = false;
  bool writer_waiting_ = false;
  bool unlimited_ = false;
  // The reader's own destination while it waits for a large run; bytes
  // go there only while nothing is queued, so they follow every queued one.
  char* direct_ = nullptr;
  size_t direct_room_ = 0;
  size_t direct_filled_ = 0;
  bool writer_in_direct_ = false;  // the writer holds a part of it
};

/// The reading face of a pipe: a stream in the binary serialization.
class btkPipeIStream : public btkIStream {
 public:
  explicit btkPipeIStream(btkMemPipeBuf* pipe);
  bool CloseImpl() override { return true; }
  /// Good and open again over this pipe (a stream handed to a new transfer).
  void Rebind(btkMemPipeBuf* pipe);
};

/// The connection's socket as a reader of the socket itself reads it: a
/// buffer of its own over the same socket, so that a read outside the
/// connection's lock shares no buffer, flag or state with the writers'
/// stream. It does not write.
class btkSockInputStream : public btkCLStream {
 public:
  btkSockInputStream() = default;
  ~btkSockInputStream() override;
  btkSockInputStream(const btkSockInputStream&) = delete;
  btkSockInputStream& operator=(const btkSockInputStream&) = delete;

  /// Reads the socket (not owned; it must outlive the stream's opening).
  void Attach(btkStreamSocket* socket, btkIOSerializer* serializer);
  /// Lets the buffer go: later reads fail without touching the socket.
  bool CloseImpl() override;
  /// A peer's close while the socket reports a failure is a failure.
  void SetState(uint32_t bits) override;
  xsocketbuf* Buffer() const { return buffer_; }

 private:
  xsocketbuf* buffer_ = nullptr;
};
