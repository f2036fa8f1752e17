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
//
// Private to the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "asyncore/btksockconn.h"
#include "baselib/btksockstream.h"
#include "srcmsgtpimpl/commobject.h"

class btkEvBaseEvent;
class btkSockConnection;
class btkSockConnectionPoint;
struct btkSidebandState;

/// Where a side-band transfer read in place goes.
class btkSidebandSink {
 public:
  /// Room for the next bytes after the placed ones (*room > 0), or null
  /// when no more is wanted: the rest is read and dropped.
  virtual char* Room(int64_t placed, int64_t* room) = 0;

 protected:
  ~btkSidebandSink() = default;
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
  /// The side-band transfer the request names, read on the calling thread
  /// straight into the sink's room when its tunnel is idle: no job hands
  /// it over. 0 with *placed the bytes placed, 225 when the tunnel failed;
  /// 166 when the tunnel is busy or not connected yet, nothing read
  /// (OpenIStream then).
  int ReadSideBand(const char* name, const char* request, btkSidebandSink* sink, int64_t* placed);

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
