// Socket streams: a connected stream socket as a base-library connection
// stream, serialized (XDR by default) through a 4096-byte buffer per
// direction with an optional read time-out; and the socket poller thread.
//
//   btkSocketStream s;
//   if (s.Connect(btkNetAddress(port, "localhost"), btkTimeVal{10, 0})) {
//     s.PutInt(42);
//     s.Flush();
//   }
//
// A peer that closes ends the stream (BTK_STREAM_EOF); a failed socket call
// (a reset, no buffers) sets the socket's status and the stream reports an
// input/output error (BTK_STREAM_IO) instead.
#pragma once

#include <atomic>
#include <cstdint>

#include "baselib/btkprocess.h"
#include "baselib/btksocket.h"
#include "baselib/btkstream.h"
#include "baselib/btkstreambuf.h"
#include "baselib/eventdisp.h"
#include "baselib/thr.h"

/// The legacy dispatcher's events for a socket that becomes readable or writable.
class btkRdSOCKETEvent : public btkSelectEvent {
 public:
  explicit btkRdSOCKETEvent(btk_sock socket) : btkSelectEvent(socket, BTK_EV_READABLE) {}
};
class btkWrSOCKETEvent : public btkSelectEvent {
 public:
  explicit btkWrSOCKETEvent(btk_sock socket) : btkSelectEvent(socket, BTK_EV_WRITABLE) {}
};

/// The buffer over a stream socket (not owned).
class btkSocketStreamBuf : public btkIOStreamBuf {
 public:
  explicit btkSocketStreamBuf(btkStreamSocket* socket) : socket_(socket) {}

  /// Waits for the read time-out and the deadline (when set), then receives: the bytes
  /// read, or -1 for a time-out (TimedOut), the peer's close (status kept)
  /// or a failure (status set).
  int RawRead(char* destination, int count) override;
  /// Sends once: the bytes sent, or -1 with the status set.
  int RawWrite(const char* source, int count) override;

  /// Forever (2147483647 s) is no time-out.
  void SetReadTimeout(int seconds, int microseconds) { read_timeout_ = btkTimeVal{seconds, microseconds}; }
  btkTimeVal ReadTimeout() const { return read_timeout_; }
  /// A moment (GetTickCount64, in milliseconds) after which no read waits,
  /// however often bytes arrived before; 0 for none.
  void SetReadDeadline(uint64_t tick) { read_deadline_ = tick; }
  /// Whether the last fill ran out of time.
  bool TimedOut() const { return timed_out_; }
  btkStreamSocket* Socket() const { return socket_; }

 private:
  void NoteFailure();

  btkStreamSocket* socket_;
  btkTimeVal read_timeout_ = btkTimeVal::Forever();
  uint64_t read_deadline_ = 0;
  bool timed_out_ = false;
};

/// A fixed area as a stream buffer: reads take from it, writes fill it,
/// and neither goes beyond it.
class xtrystreambuf : public std::streambuf {
 public:
  void ViewForReading(char* begin, char* end) {
    setg(begin, begin, end);
    setp(nullptr, nullptr);
  }
  void ViewForWriting(char* begin, char* end) {
    setg(nullptr, nullptr, nullptr);
    setp(begin, end);
  }
  /// Bytes taken from or put into the area since it was set.
  int Consumed() const { return static_cast<int>(gptr() - eback()); }
  int Produced() const { return static_cast<int>(pptr() - pbase()); }
};

/// The socket buffer as a connection stream's transport.
class xsocketbuf : public xstreambuf, public btkSocketStreamBuf {
 public:
  explicit xsocketbuf(btkStreamSocket* socket);

  /// Without blocking: a fill when the socket is readable now, then a view
  /// of the unread input (empty when there is none). What is read from the
  /// view is consumed by ReleaseTryRead. Null when the fill failed.
  std::streambuf* TryReadArea();
  void ReleaseTryRead();
  /// Without blocking: one write of the pending output when the socket is
  /// writable now, then a view of the free output room. What is written
  /// into the view is committed by ReleaseTryWrite. Null when the write failed.
  std::streambuf* TryWriteArea();
  void ReleaseTryWrite();

  /// New events (caller owns them) on the socket's handle.
  btkEvent* NewReadEvent();
  btkEvent* NewWriteEvent();
  /// The read time-out of the buffer.
  void SetTimeout(int seconds, int microseconds) override { SetReadTimeout(seconds, microseconds); }

 protected:
  std::streambuf* DoAcquireInput() override { return this; }
  void DoReleaseInput() override {}
  std::streambuf* DoAcquireOutput() override { return this; }
  void DoReleaseOutput() override {}

 private:
  xtrystreambuf try_view_;
};

class btkSocketStream : public btkCLStream, public btkProcess::IStream, public btkProcess::OStream {
 public:
  btkSocketStream() = default;
  ~btkSocketStream() override;

  /// Takes a connected socket (owned from now on) and serializes with the
  /// serializer (null: the process-wide XDR serializer). A socket already
  /// attached is closed first.
  virtual void Attach(btkStreamSocket* socket, btkIOSerializer* serializer);
  virtual void Attach(btkStreamSocket* socket) { Attach(socket, nullptr); }
  /// Connects a new socket to the address within the time-out and attaches it.
  virtual bool Connect(btkNetAddress address, btkTimeVal timeout);
  /// A new unconnected socket.
  virtual btkStreamSocket* NewSocket();

  /// The peer's numeric-or-named host and its port; out is unchanged on failure.
  bool PeerAddress(btkNetAddress& out) const;
  /// Flushes, then releases buffer and socket.
  bool CloseImpl() override;
  /// End of data while the socket's status is not success is a failure.
  void SetState(uint32_t bits) override;

  btkStreamSocket* Socket() const { return socket_; }
  xsocketbuf* Buffer() const { return buffer_; }

 private:
  btkStreamSocket* socket_ = nullptr;
  xsocketbuf* buffer_ = nullptr;
};

/// Connect as a plain function.
bool btk_socket_stream_connect(btkSocketStream* stream, const btkNetAddress& address, btkTimeVal timeout);

// ---- the socket poller ------------------------------------------------------

/// Runs fn(argument) on the host's main thread, some time later.
using btk_post_fn = void (*)(void (*fn)(void* argument), void* argument);
/// Polls the pending socket operations.
using btk_poll_fn = void (*)();

/// Installs the hooks of the poller (null: none).
void btk_poller_set_hooks(btk_post_fn post, btk_poll_fn poll);
/// What the poller posts: the poll hook, when one is installed and the
/// caller is the main thread (or no main thread is recorded).
void btk_poller_trampoline(void* argument);

/// Every 10 ms while operations are pending it posts the poll; without
/// pending operations it stops once its wake requests are used up (one
/// per idle pass).
class AsyncPollerThread : public thrThread {
 public:
  void Run() override;

  void AddWakeRequests(int n) { wake_requests_.fetch_add(n); }
  void OperationStarted() { pending_.fetch_add(1); }
  void OperationFinished() { pending_.fetch_sub(1); }
  int WakeRequests() const { return wake_requests_.load(); }
  int Pending() const { return pending_.load(); }

 private:
  std::atomic<int32_t> wake_requests_{0};
  std::atomic<int32_t> pending_{0};
};

/// The process-wide poller (never started by the toolkit itself).
AsyncPollerThread& btk_socket_poller();
