// Socket streams, their buffer, and the socket poller.
#include "baselib/btksockstream.h"

#include "baselib/procutil.h"
#include "plat/handle.h"
#include "plat/time.h"
#include "plat/timer.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

// ---- the buffer -------------------------------------------------------------

void btkSocketStreamBuf::NoteFailure() {
  if (WSAGetLastError() == WSAENOBUFS) {
    socket_->SetStatus(BTK_SOCKET_NO_BUFFERS);
    return;
  }
  // The run time's generic error shares its number with a socket's
  // success; a failed call must never read as one.
  int status = btk_last_error_status();
  socket_->SetStatus(status == BTK_SOCKET_OK ? BTK_E_IO_FAILURE : status);
}

int btkSocketStreamBuf::RawRead(char* destination, int count) {
  timed_out_ = false;
  btkTimeVal wait = read_timeout_;
  if (read_deadline_ != 0) {
    const uint64_t now = GetTickCount64();
    const uint64_t left = read_deadline_ > now ? read_deadline_ - now : 0;
    const uint64_t timeout =
        static_cast<uint64_t>(wait.seconds) * 1000 + static_cast<uint64_t>(wait.microseconds) / 1000;
    if (wait.IsForever() || left < timeout)
      wait = btkTimeVal{static_cast<int32_t>(left / 1000), static_cast<int32_t>(left % 1000 * 1000)};
  }
  if (!wait.IsForever() && !btk_socket_wait_readable(socket_->Handle(), wait.seconds, wait.microseconds)) {
    timed_out_ = true;
    return -1;
  }
  int received = 0;
  if (!socket_->Receive(destination, count, &received, false)) {
    NoteFailure();
    return -1;
  }
  return received > 0 ? received : -1;
}

int btkSocketStreamBuf::RawWrite(const char* source, int count) {
  int sent = 0;
  if (!socket_->Send(source, count, &sent, false)) {
    NoteFailure();
    return -1;
  }
  return sent;
}

xsocketbuf::xsocketbuf(btkStreamSocket* socket) : btkSocketStreamBuf(socket) {
  SetStreamBuf(static_cast<std::streambuf*>(this));
}

std::streambuf* xsocketbuf::TryReadArea() {
  bool failed = false;
  if (gptr() == egptr() && btk_socket_readable(Socket()->Handle()))
    failed = traits_type::eq_int_type(underflow(), traits_type::eof());
  // A peer that closed leaves nothing to read, which is no failure of the view.
  if (failed && Socket()->Status() != BTK_SOCKET_OK) return nullptr;
  try_view_.ViewForReading(gptr(), egptr());
  return &try_view_;
}

void xsocketbuf::ReleaseTryRead() {
  gbump(try_view_.Consumed());
  try_view_.ViewForReading(nullptr, nullptr);
}

std::streambuf* xsocketbuf::TryWriteArea() {
  if (buffer_ == nullptr && !AllocateBuffer()) return nullptr;
  char* put_base = buffer_ + size_;
  if (pptr() > pbase() && btk_socket_writable(Socket()->Handle()) && Drain(put_base) != 0) return nullptr;
  try_view_.ViewForWriting(pptr(), epptr());
  return &try_view_;
}

void xsocketbuf::ReleaseTryWrite() {
  pbump(try_view_.Produced());
  try_view_.ViewForWriting(nullptr, nullptr);
}

btkEvent* xsocketbuf::NewReadEvent() { return new btkEvent(new btkRdSOCKETEvent(Socket()->Handle())); }

btkEvent* xsocketbuf::NewWriteEvent() { return new btkEvent(new btkWrSOCKETEvent(Socket()->Handle())); }

// ---- the stream -------------------------------------------------------------

btkSocketStream::~btkSocketStream() {
  btk_stream_close(this);
  delete buffer_;
  delete socket_;
}

void btkSocketStream::Attach(btkStreamSocket* socket, btkIOSerializer* serializer) {
  if (socket_ != nullptr) btk_stream_close(this);
  delete buffer_;
  delete socket_;
  socket_ = socket;
  buffer_ = new xsocketbuf(socket);
  btkCLStream::Attach(buffer_, serializer != nullptr ? serializer : btk_xdr_serializer());
}

btkStreamSocket* btkSocketStream::NewSocket() { return new btkStreamSocket(); }

bool btkSocketStream::Connect(btkNetAddress address, btkTimeVal timeout) {
  btkStreamSocket* socket = NewSocket();
  btkString host = address.Host();
  btk_endpoint record{};
  bool ok = btk_endpoint_make(&record, AF_UNSPEC, host.Text(), address.Port()) == BTK_EP_OK &&
            socket->ConnectTo(&record, timeout);
  btk_endpoint_release(&record);
  if (!ok) {
    delete socket;
    return false;
  }
  Attach(socket);
  return true;
}

bool btk_socket_stream_connect(btkSocketStream* stream, const btkNetAddress& address, btkTimeVal timeout) {
  return stream != nullptr && stream->Connect(address, timeout);
}

bool btkSocketStream::PeerAddress(btkNetAddress& out) const {
  if (socket_ == nullptr) return false;
  SOCKADDR_STORAGE peer{};
  int length = static_cast<int>(sizeof(SOCKADDR_IN6));
  if (btk_getpeername(socket_->Handle(), reinterpret_cast<SOCKADDR*>(&peer), &length) != 0) return false;
  int size;
  if (peer.ss_family == AF_INET)
    size = static_cast<int>(sizeof(SOCKADDR_IN));
  else if (peer.ss_family == AF_INET6 || peer.ss_family == AF_UNSPEC)
    size = static_cast<int>(sizeof(SOCKADDR_IN6));
  else
    return false;
  char host[NI_MAXHOST];
  const auto* address = reinterpret_cast<const SOCKADDR*>(&peer);
  if (btk_getnameinfo(address, size, host, sizeof host, nullptr, 0, 0) != 0) return false;
  // Both families keep the port in the same place.
  const int port = winsock::ntohs(reinterpret_cast<const SOCKADDR_IN*>(&peer)->sin_port);
  out.SetHost(host);
  out.SetPort(port);
  return true;
}

bool btkSocketStream::CloseImpl() {
  if (state_ == 0 && buffer_ != nullptr) buffer_->pubsync();
  delete buffer_;
  delete socket_;
  buffer_ = nullptr;
  socket_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  btkICLStream::transport_ = nullptr;
  btkOCLStream::transport_ = nullptr;
  return true;
}

void btkSocketStream::SetState(uint32_t bits) {
  if ((bits & BTK_STREAM_EOF) != 0 && socket_ != nullptr && socket_->Status() != BTK_SOCKET_OK)
    bits = (bits & ~BTK_STREAM_EOF) | BTK_STREAM_IO;
  btkCLStream::SetState(bits);
}

// ---- the socket poller ------------------------------------------------------

namespace {

std::atomic<btk_post_fn> post_hook{nullptr};
std::atomic<btk_poll_fn> poll_hook{nullptr};

}  // namespace

void btk_poller_set_hooks(btk_post_fn post, btk_poll_fn poll) {
  post_hook.store(post);
  poll_hook.store(poll);
}

void btk_poller_trampoline(void*) {
  btk_poll_fn poll = poll_hook.load();
  // Without threading every caller counts as the main thread.
  if (poll != nullptr && thr_is_main_thread()) poll();
}

void AsyncPollerThread::Run() {
  HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (timer == nullptr) return;
  for (;;) {
    LARGE_INTEGER due;
    due.QuadPart = -100000;  // 10 ms
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) break;
    WaitForSingleObject(timer, INFINITE);
    if (pending_.load() > 0) {
      if (btk_post_fn post = post_hook.load()) post(btk_poller_trampoline, nullptr);
      continue;
    }
    if (wake_requests_.fetch_sub(1) - 1 <= 0) break;
  }
  CloseHandle(timer);
}

AsyncPollerThread& btk_socket_poller() {
  static AsyncPollerThread* poller = new AsyncPollerThread();
  return *poller;
}
