// One TCP connection of the socket link, made by its acceptor or connector.
// Output: each sub-stream collects one whole message in memory and, when
// its last reference goes, the message is written to the socket in one
// go under the connection's write lock (not the lock its reader needs),
// so messages never interleave. Input: a socket event wakes the network
// reader, which moves every byte that arrived into one pipe buffer; one
// reader takes them from there, and the network reader waits (without the
// connection's lock) while more than 2 MiB lie unread.
//
//   btkSockOSubStream* out = nullptr;
//   connection->OpenOStream(&out, false, nullptr, nullptr, false, 0);
//   out->Stream().PutInt(42);
//   out->Release();                       // sends
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <streambuf>
#include <vector>

#include "asyncore/btkcomm.h"
#include "baselib/btksockstream.h"

class btkSockConnectionPoint;
class btkSockConnection;
struct btkSidebandState;

/// Reads a side-band request "port|id|use": three decimal fields and
/// nothing else, port 1 to 65535, id and use number non-negative.
bool btk_sideband_parse(const char* request, int* port, int* id, int* use);
class btkEvBaseEvent;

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

/// One message being written; its last Release sends it.
class btkSockOSubStream : public btkConnectionImpl::OStream {
 public:
  /// counted: the stream holds a reference on the connection.
  btkSockOSubStream(btkSockConnection* connection, bool notify_when_sent, int notify_word, bool counted = true);
  ~btkSockOSubStream() override;
  btkOStream& Stream() override { return memory_; }
  btkMemStream& Memory() { return memory_; }
  /// Memory for the message, in steps of 65536 bytes; false when out.
  bool Open();
  void Destroy() override;

 private:
  friend class btkSockConnection;
  btkSockConnection* connection_;
  bool notify_when_sent_;
  int32_t notify_word_;
  bool counted_;
  btkMemStream memory_;
};

class btkSockConnection : public btkConnectionImpl {
 public:
  /// owner: the dispatch mode of its events.
  explicit btkSockConnection(void* owner);
  ~btkSockConnection() override;

  /// The socket stream; writes go through it one at a time, outside the
  /// connection's lock.
  btkSocketStream& Stream() { return stream_; }
  /// What OpenIStream hands a reader of the socket itself (handler mode 1).
  btkSockInputStream& InputStream() { return in_stream_; }
  /// After the socket is attached: the peer becomes the remote endpoint and
  /// the socket event is made.
  void AfterAttach();
  /// The peer's point ("net://host:port"), or null before AfterAttach.
  btkSockConnectionPoint* RemoteEndpoint() const { return remote_; }

  /// A new message; with sideband and a request holder, the output stream of
  /// the next transfer on the tunnel of that name, whose request text the
  /// receiver passes to OpenIStream. 112 when it cannot be made.
  int OpenOStream(btkSockOSubStream** out, bool sideband, const char* name, btkString* request,
                  bool notify_when_sent, int notify_word);
  /// Copies the source's content to the socket: 0, or 225 when writing
  /// failed. With sideband and a request holder it goes over a tunnel: a
  /// length not -1 is read from the source during the send (the tunnel
  /// takes the caller's reference to it); 112 without a tunnel.
  int WriteBlock(btkIStream* source, int64_t length, bool sideband, const char* name, btkString* request);
  /// The input stream: 0 with one more use of the connection (given back by
  /// CloseIStream); 166 when nothing has arrived yet, 226 once the peer closed.
  /// With a request: the side-band transfer it names, 43 when it cannot be had.
  int OpenIStream(btkIStream** out, const char* name, const char* request);
  void CloseIStream(btkIStream* stream);

  /// Drops a use, then fails as every link does.
  void Fail(void* arg) override;
  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  void DetachEventHandler() override;
  /// The network reader, run by the socket event under the lock.
  int NetworkReader();
  btkMemPipeBuf& Pipe() { return pipe_; }
  /// Sending tunnels of that name waiting for their next transfer.
  int IdleTunnels(const char* name);

 protected:
  void Activate() override;
  void Deactivate() override;
  /// Drops a use and closes the socket: 0. While a reader of the socket
  /// itself is inside a read, the socket is only shut down, which ends
  /// that read; the last such reader to leave closes it.
  int DoShutdown() override;
  // The connection's face: OpenOStream, WriteBlock, OpenIStream, CloseIStream.
  int OpenRawOutputStream(OStream** out, bool sideband, const char* name, btkString* request, bool notify_when_sent,
                          int notify_word) override;
  int SendRaw(btkIStream* source, int64_t length, bool sideband, const char* name, btkString* request) override;
  int OpenRawInputStream(btkIStream** out, const char* name, const char* request) override;
  void CloseRawInputStream(btkIStream* stream) override { CloseIStream(stream); }

 private:
  friend class btkSockOSubStream;
  enum class Peek { kData, kNothing, kEnded };
  Peek TryRead();
  void Transmit(btkSockOSubStream* message);
  void SelectEvents(bool on);
  /// Writes block: a send never fails for want of room.
  void BlockWrites();
  /// Makes writes block under the lock; whether the socket is open.
  bool BeginWrite();
  /// Emptied memory of a sent message, else new memory (null when out).
  std::streambuf* TakeMemory();
  /// Keeps the memory of a sent message for the next one.
  void KeepMemory(btkMemStream& memory);
  /// The socket is open and not shut down: writers may write and the
  /// network reader read on (under the lock or the send lock).
  bool Usable() const { return stream_.IsOpen() && !shut_; }
  /// Lets the socket and its reader's buffer go, under the lock.
  void CloseSocket();

  btkEvHandler* bus_handler_ = nullptr;
  btkMemPipeBuf pipe_;
  btkPipeIStream input_{&pipe_};
  btkSocketStream stream_;
  // One writer at a time on stream_, without the connection's lock, which
  // the socket's reader needs; a writer takes no other lock while it holds this.
  std::mutex send_lock_;
  btkSockInputStream in_stream_;  // every read of the socket
  btkSockConnectionPoint* remote_ = nullptr;
  HANDLE socket_event_ = nullptr;
  btkEvBaseEvent* reader_ = nullptr;
  std::atomic<bool> closed_{false};
  bool input_ended_ = false;
  // Readers of in_stream_ between OpenIStream and CloseIStream, under the
  // lock: the socket and the buffer they read stay until the last leaves.
  int direct_reads_ = 0;
  // Shut down, the close left to the last direct reader: written under
  // the lock and the send lock, read under either.
  bool shut_ = false;
  // Under the lock. While the direct reader hands the socket to its user,
  // selecting is only noted (wanted) and settled once at the end of its turn.
  bool selected_ = false;
  bool direct_turn_ = false;
  bool select_wanted_ = false;
  btkSidebandState* sideband_ = nullptr;
  std::mutex memory_lock_;
  std::vector<std::streambuf*> spare_memory_;
};
