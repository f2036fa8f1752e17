// The socket link's connection: whole messages out, a flow-controlled pipe in.
#include "asyncore/btksockconn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "asyncore/btkevent.h"
#include "asyncore/btksocktp.h"
#include "plat/handle.h"
#include "plat/wsaevent.h"
#include "srcmsgtpimpl/sideband.h"

namespace {

constexpr LONG kInputEvents = FD_READ | FD_OOB | FD_CLOSE;  // 37
constexpr int kSendChunk = 32768;
constexpr int kReadChunk = 65536;

void conn_network_reader(btkEvBaseHandler*, int, int, void*, void* user) {
  static_cast<btkSockConnection*>(user)->NetworkReader();
}

void conn_release(void* user) { static_cast<btkSockConnection*>(user)->Release(); }

SOCKET socket_of(btkSocketStream& s) {
  return s.Socket() != nullptr ? static_cast<SOCKET>(s.Socket()->Handle()) : INVALID_SOCKET;
}

}  // namespace

// ---- the pipe ------------------------------------------------------------------

bool btkMemPipeBuf::WaitForRoom() {
  std::unique_lock<std::mutex> lock(lock_);
  while (content_.size() - head_ > kStopAbove && !ended_ && !unlimited_) {
    writer_waiting_ = true;
    space_.wait(lock);
  }
  writer_waiting_ = false;
  return !ended_;
}

bool btkMemPipeBuf::HasRoom() {
  std::lock_guard<std::mutex> lock(lock_);
  return content_.size() - head_ <= kStopAbove || ended_ || unlimited_;
}

void btkMemPipeBuf::SetUnlimited() {
  std::lock_guard<std::mutex> lock(lock_);
  unlimited_ = true;
}

bool btkMemPipeBuf::Append(const char* bytes, size_t count) {
  if (!WaitForRoom()) return false;
  std::unique_lock<std::mutex> lock(lock_);
  if (ended_) return false;
  content_.insert(content_.end(), bytes, bytes + count);
  data_.notify_all();
  return true;
}

void btkMemPipeBuf::End() {
  std::lock_guard<std::mutex> lock(lock_);
  ended_ = true;
  data_.notify_all();
  space_.notify_all();
}

size_t btkMemPipeBuf::Unread() {
  std::lock_guard<std::mutex> lock(lock_);
  return content_.size() - head_ + static_cast<size_t>(egptr() - gptr());
}

bool btkMemPipeBuf::Ended() {
  std::lock_guard<std::mutex> lock(lock_);
  return ended_;
}

bool btkMemPipeBuf::WriterWaiting() {
  std::lock_guard<std::mutex> lock(lock_);
  return writer_waiting_;
}

void btkMemPipeBuf::Reset() {
  std::lock_guard<std::mutex> lock(lock_);
  content_.clear();
  content_.shrink_to_fit();
  head_ = 0;
  ended_ = false;
  writer_waiting_ = false;
  unlimited_ = false;
  setg(view_, view_, view_);
}

std::streamsize btkMemPipeBuf::showmanyc() {
  std::lock_guard<std::mutex> lock(lock_);
  size_t n = content_.size() - head_;
  return n > 0 ? static_cast<std::streamsize>(n) : (ended_ ? -1 : 0);
}

btkMemPipeBuf::int_type btkMemPipeBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  std::unique_lock<std::mutex> lock(lock_);
  data_.wait(lock, [this] { return content_.size() > head_ || ended_; });
  size_t n = std::min(content_.size() - head_, sizeof view_);
  if (n == 0) return traits_type::eof();
  std::memcpy(view_, content_.data() + head_, n);
  head_ += n;
  // The consumed front goes once it is most of the buffer.
  if (head_ == content_.size()) {
    content_.clear();
    head_ = 0;
  } else if (head_ > kResumeBelow && head_ * 2 > content_.size()) {
    content_.erase(content_.begin(), content_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  if (writer_waiting_ && content_.size() - head_ < kResumeBelow) space_.notify_all();
  setg(view_, view_, view_ + n);
  return traits_type::to_int_type(*gptr());
}

btkPipeIStream::btkPipeIStream(btkMemPipeBuf* pipe) {
  in_ = pipe;
  serializer_ = btk_binary_serializer();
  open_ = true;
}

void btkPipeIStream::Rebind(btkMemPipeBuf* pipe) {
  in_ = pipe;
  ClearState(~0u);
  open_ = true;
}

// ---- output sub-streams ------------------------------------------------------------

btkSockOSubStream::btkSockOSubStream(btkSockConnection* connection, bool notify_when_sent, int notify_word,
                                     bool counted)
    : connection_(connection), notify_when_sent_(notify_when_sent), notify_word_(notify_word), counted_(counted) {
  if (counted_) connection_->AddRef();
}

btkSockOSubStream::~btkSockOSubStream() {
  if (counted_) connection_->Release();
}

void btkSockOSubStream::Destroy() {
  connection_->Send(this);
  delete this;
}

// ---- the connection ----------------------------------------------------------

btkSockConnection::btkSockConnection(void* owner) : btkConnectionImpl(owner) {
  bus_handler_ = btk_sock_bus_handler(this);
}

btkSockConnection::~btkSockConnection() {
  btk_sideband_shutdown(sideband_);
  if (remote_ != nullptr) remote_->Release();
  if (socket_event_ != nullptr) CloseHandle(socket_event_);
}

void btkSockConnection::AfterAttach() {
  // Messages are built in host order (the sub-streams' serializer); a
  // reader of the socket itself must read them the same way.
  btk_stream_set_serializer(&stream_, btk_binary_serializer());
  btkNetAddress peer;
  if (stream_.PeerAddress(peer)) {
    auto* point = new btkSockConnectionPoint(peer);
    if (point != nullptr) {
      if (remote_ != nullptr) remote_->Release();
      remote_ = point;
    }
  }
  CreateEventHandler(nullptr);
}

bool btkSockConnection::CreateEventHandler(btkEvBaseHandler** out) {
  if (bus_handler_ == nullptr) return false;
  Lock();
  if (reader_ == nullptr) {
    if (socket_event_ == nullptr) socket_event_ = WSACreateEvent();
    int mode = static_cast<int>(reinterpret_cast<intptr_t>(Owner())) & 3;
    if (socket_event_ == nullptr ||
        !btkEvBaseEventCreate(&reader_, static_cast<int>(reinterpret_cast<intptr_t>(socket_event_)),
                              conn_network_reader, this, conn_release, BTK_EV_OPT_PERSISTENT | BTK_EV_OPT_MESSAGE,
                              mode)) {
      Unlock();
      return false;
    }
    AddRef();  // the event's user data
    if (Owner() != nullptr) btkEvStartDefault(reader_);
  }
  if (out != nullptr) {
    reader_->AddRef();
    *out = reader_;
  }
  btkEvStartDefault(bus_handler_);
  Unlock();
  return true;
}

btkEvBaseHandler* btkSockConnection::GetEventHandler() { return reader_; }

void btkSockConnection::DetachEventHandler() {
  Lock();
  btkEvBaseEvent* reader = reader_;
  reader_ = nullptr;
  Unlock();
  if (reader != nullptr) {
    btkEvStop(reader);
    reader->Release();
  }
  btk_sock_bus_handler_drop(bus_handler_);
}

void btkSockConnection::SelectEvents(bool on) {
  SOCKET s = socket_of(stream_);
  if (socket_event_ == nullptr || s == INVALID_SOCKET) return;
  WSAEventSelect(s, socket_event_, on ? kInputEvents : 0);
  // Writes block: a send never fails for want of room.
  if (!on && stream_.Socket()->NonBlocking()) stream_.Socket()->SetNonBlocking(false);
}

void btkSockConnection::Deactivate() { SelectEvents(false); }

void btkSockConnection::Activate() {
  // Unread input was announced when it came; a reader takes it when it likes.
  if (closed_) Closing(nullptr);
  else if (input_ended_) Fail(nullptr);
  else SelectEvents(true);
}

btkSockConnection::Peek btkSockConnection::TryRead() {
  xsocketbuf* buffer = stream_.Buffer();
  if (buffer != nullptr && buffer->in_avail() > 0) return Peek::kData;
  SOCKET s = socket_of(stream_);
  if (s == INVALID_SOCKET || !stream_.IsOpen()) return Peek::kEnded;
  if (stream_.Socket()->Wait(btkTimeVal{0, 0}, BTK_WAIT_READ) != BTK_WAIT_READY) return Peek::kNothing;
  char c;
  int n = winsock::recv(s, &c, 1, MSG_PEEK);
  return n > 0 ? Peek::kData : Peek::kEnded;
}

int btkSockConnection::NetworkReader() {
  Lock();
  int status = Status();
  // The socket event is level-triggered: a reader that takes nothing
  // unselects it, or an unread end would wake it again and again.
  if (status != 0 || State() < BTK_COMM_IN_PROGRESS || reader_ == nullptr) {
    SelectEvents(false);
    Unlock();
    return status;
  }
  WSANETWORKEVENTS what;
  WSAEnumNetworkEvents(socket_of(stream_), socket_event_, &what);
  if (closed_ || input_ended_) {
    SelectEvents(false);
    Unlock();
    return closed_ ? 226 : 1;
  }
  Peek peek = TryRead();
  if (peek == Peek::kNothing) {
    Unlock();
    return 162;
  }
  if (peek == Peek::kData && HandlerMode() == 1) {
    // The user reads the socket stream itself, on the notification.
    do {
      Unuse();
      InputReady(nullptr, true);
      if (Status() != 0 || State() < BTK_COMM_IN_PROGRESS || reader_ == nullptr) break;
    } while (TryRead() == Peek::kData);
    status = State() == BTK_COMM_FINISHED ? 164 : Status();
    Unlock();
    return status;
  }
  if (peek == Peek::kData) {
    if (State() != BTK_COMM_PENDING && Activations() > 0) {
      Unuse();
      InputReady(nullptr, false);
    }
    char chunk[kReadChunk];
    xsocketbuf* buffer = stream_.Buffer();
    for (;;) {
      std::streamsize buffered = buffer != nullptr ? buffer->in_avail() : 0;
      int got = 0;
      if (buffered > 0) {
        got = static_cast<int>(buffer->sgetn(chunk, std::min<std::streamsize>(buffered, kReadChunk)));
      } else if (stream_.Socket()->Wait(btkTimeVal{0, 0}, BTK_WAIT_READ) == BTK_WAIT_READY) {
        if (!stream_.Socket()->Receive(chunk, kReadChunk, &got, false)) got = -1;
        if (got <= 0) {
          peek = Peek::kEnded;
          break;
        }
      } else {
        break;
      }
      if (!pipe_.HasRoom()) {
        // Wait for the reader without the lock: it may need the connection
        // (a side-band open, a reply) before it reads on. The socket keeps
        // the rest meanwhile, so the peer is held back all the same.
        Unlock();
        bool room = pipe_.WaitForRoom();
        Lock();
        if (!room || !stream_.IsOpen() || State() < BTK_COMM_IN_PROGRESS || reader_ == nullptr) break;
      }
      pipe_.Append(chunk, static_cast<size_t>(got));
    }
  }
  if (peek == Peek::kEnded) {
    SelectEvents(false);
    pipe_.End();
    closed_ = true;
    if (Activations() > 0) {
      Unuse();
      Closing(nullptr);
    }
    Unlock();
    return 226;
  }
  status = State() == BTK_COMM_FINISHED ? 164 : Status();
  Unlock();
  return status;
}

int btkSockConnection::OpenOStream(btkSockOSubStream** out, bool sideband, const char* name, btkString* request,
                                   bool notify_when_sent, int notify_word) {
  if (out == nullptr) return 35;
  if (sideband && request != nullptr) {
    Lock();
    btkSockOSubStream* stream = btk_sideband_open_output(this, sideband_, name, request, nullptr, -1);
    Unlock();
    if (stream == nullptr) return 112;
    *out = stream;
    return 0;
  }
  auto* message = new btkSockOSubStream(this, notify_when_sent, notify_word);
  if (message == nullptr) return 112;
  if (!message->Open()) {
    delete message;
    return 112;
  }
  *out = message;
  return 0;
}

void btkSockConnection::Send(btkSockOSubStream* message) {
  Lock();
  bool active = Activations() > 0;
  if (active) SelectEvents(false);
  btkMemStream& memory = message->memory_;
  bool ok = !memory.Failed() && stream_.IsOpen() && !stream_.Failed();
  if (ok) {
    memory.Seek(0, std::ios_base::in);
    char chunk[kSendChunk];
    for (;;) {
      int n = memory.Read(chunk, kSendChunk);
      if (n > 0) stream_.Write(chunk, n);
      if (stream_.Failed()) {
        ok = false;
        break;
      }
      if (n < kSendChunk) break;
    }
    if (ok) {
      stream_.Flush();
      ok = !stream_.Failed();
    }
  }
  if (!ok) Fail(nullptr);
  else if (message->notify_when_sent_) PostOutput(reinterpret_cast<void*>(static_cast<intptr_t>(message->notify_word_)));
  if (active && Activations() > 0) SelectEvents(true);
  Unlock();
}

int btkSockConnection::WriteBlock(btkIStream* source, int64_t length, bool sideband, const char* name,
                                  btkString* request) {
  if (source == nullptr) return 35;
  if (sideband && request != nullptr) {
    Lock();
    btkSockOSubStream* out = btk_sideband_open_output(this, sideband_, name, request,
                                                      length != -1 ? source : nullptr, length);
    Unlock();
    if (out == nullptr) return 112;
    if (length == -1) btk_stream_copy(&out->Stream(), source, INT64_MAX, nullptr);
    out->Release();  // starts the transfer
    return 0;
  }
  Lock();
  bool active = Activations() > 0;
  if (active) SelectEvents(false);
  if (length < 0) {
    stream_.CopyFrom(*source);
  } else {
    int64_t copied = 0;
    btk_stream_copy(&stream_, source, length, &copied);
  }
  stream_.Flush();
  int status = stream_.Failed() ? 225 : 0;
  if (active && Activations() > 0) SelectEvents(true);
  Unlock();
  return status;
}

int btkSockConnection::OpenIStream(btkIStream** out, const char* name, const char* request) {
  if (out == nullptr) return 35;
  if (request != nullptr) {
    Lock();
    btkIStream* stream = btk_sideband_open_input(this, sideband_, name, request);
    Unlock();
    if (stream == nullptr) return 43;
    *out = stream;
    return 0;
  }
  int status;
  if (HandlerMode() == 1) {
    Lock();
    Peek peek = TryRead();
    Unlock();
    status = peek == Peek::kEnded ? 226 : peek == Peek::kNothing ? 166 : 0;
    if (status == 0) *out = &stream_;
  } else if (pipe_.Unread() > 0) {
    // Not under the lock: the network reader may hold it, waiting for room.
    status = 0;
    *out = &input_;
  } else {
    status = closed_.load() ? 226 : 166;
  }
  if (status == 0) AddRef();
  return status;
}

int btkSockConnection::IdleTunnels(const char* name) {
  Lock();
  int n = btk_sideband_idle(sideband_, name);
  Unlock();
  return n;
}

void btkSockConnection::CloseIStream(btkIStream* stream) {
  if (stream != nullptr && !btk_sideband_close_input(stream)) Release();
}

void btkSockConnection::Fail(void* arg) {
  Lock();
  Unuse();
  btkConnectionImpl::Fail(arg);
  Unlock();
}

int btkSockConnection::DoShutdown() {
  Unuse();
  Lock();
  btkEvBaseEvent* reader = reader_;
  if (reader != nullptr) btkEvStop(reader);
  btk_stream_close(&stream_);
  btk_sideband_stop(sideband_);
  Unlock();
  pipe_.End();  // a reader waiting for more sees the end
  return 0;
}
