// The socket link's connection: whole messages out, a flow-controlled pipe in.
#include "srcmsgtpimpl/sockconn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "asyncore/btkevent.h"
#include "asyncore/btkmsgtp.h"
#include "asyncore/btksocktp.h"
#include "baselib/btkmembuf.h"
#include "plat/handle.h"
#include "plat/winsock.h"
#include "plat/wsaevent.h"
#include "rtlcore/status.h"
#include "srcmsgtpimpl/sideband.h"

namespace {

constexpr LONG kInputEvents = FD_READ | FD_OOB | FD_CLOSE;  // 37
constexpr int kSendChunk = 32768;
constexpr int kReadChunk = 65536;
// What one read of the socket by a reader of the socket itself may take.
constexpr int kSocketReadBuffer = 65536;
// Emptied message memories a connection keeps, and the largest message
// whose memory is kept.
constexpr size_t kSpareMemories = 2;
constexpr int64_t kKeptMessage = 65536;

void conn_network_reader(btkEvBaseHandler*, int, int, void*, void* user) {
  static_cast<btkSockConnection*>(user)->NetworkReader();
}

void conn_release(void* user) { static_cast<btkSockConnection*>(user)->Release(); }

SOCKET socket_of(btkSocketStream& s) {
  return s.Socket() != nullptr ? static_cast<SOCKET>(s.Socket()->Handle()) : INVALID_SOCKET;
}

}  // namespace

// ---- the pipe ------------------------------------------------------------------

namespace {
constexpr int kPipeSpares = 2;  // emptied blocks a pipe keeps for its writer
}  // namespace

btkMemPipeBuf::~btkMemPipeBuf() {
  for (Block* chain : {first_, spare_}) {
    while (chain != nullptr) {
      Block* next = chain->next;
      delete chain;
      chain = next;
    }
  }
}

void btkMemPipeBuf::RecycleLocked(Block* block) {
  if (spares_ >= kPipeSpares) {
    delete block;
    return;
  }
  block->next = spare_;
  spare_ = block;
  ++spares_;
}

btkMemPipeBuf::Block* btkMemPipeBuf::WritableLocked() {
  if (last_ != nullptr && last_->end < kBlockSize) return last_;
  // The block's bytes are left as they are: only written bytes are read.
  Block* block = spare_;
  if (block != nullptr) {
    spare_ = block->next;
    --spares_;
  } else {
    block = new (std::nothrow) Block;
    if (block == nullptr) return nullptr;
  }
  block->next = nullptr;
  block->begin = 0;
  block->end = 0;
  if (last_ != nullptr) {
    last_->next = block;
  } else {
    first_ = block;
  }
  last_ = block;
  return block;
}

bool btkMemPipeBuf::WaitForRoom() {
  std::unique_lock<std::mutex> lock(lock_);
  while (queued_ > kStopAbove && !ended_ && !unlimited_) {
    writer_waiting_ = true;
    space_.wait(lock);
  }
  writer_waiting_ = false;
  return !ended_;
}

bool btkMemPipeBuf::HasRoom() {
  std::lock_guard<std::mutex> lock(lock_);
  return queued_ <= kStopAbove || ended_ || unlimited_;
}

void btkMemPipeBuf::SetUnlimited() {
  std::lock_guard<std::mutex> lock(lock_);
  unlimited_ = true;
}

bool btkMemPipeBuf::Append(const char* bytes, size_t count) {
  // One wait for the whole run: a writer that found room goes on at once.
  if (!WaitForRoom()) return false;
  std::lock_guard<std::mutex> lock(lock_);
  if (ended_) return false;
  while (count > 0) {
    Block* block = WritableLocked();
    if (block == nullptr) return false;
    size_t n = std::min(count, kBlockSize - block->end);
    std::memcpy(block->bytes + block->end, bytes, n);
    block->end += n;
    queued_ += n;
    bytes += n;
    count -= n;
  }
  data_.notify_all();
  return true;
}

char* btkMemPipeBuf::Space(size_t& room) {
  room = 0;
  if (!WaitForRoom()) return nullptr;
  std::lock_guard<std::mutex> lock(lock_);
  if (ended_) return nullptr;
  if (direct_ != nullptr && queued_ == 0 && direct_filled_ < direct_room_) {
    // Straight into the waiting reader's memory: nothing is queued before it.
    writer_in_direct_ = true;
    room = direct_room_ - direct_filled_;
    return direct_ + direct_filled_;
  }
  Block* block = WritableLocked();
  if (block == nullptr) return nullptr;
  // The reader never looks beyond end, and only the writer moves it.
  room = kBlockSize - block->end;
  return block->bytes + block->end;
}

void btkMemPipeBuf::Commit(size_t count) {
  std::lock_guard<std::mutex> lock(lock_);
  if (writer_in_direct_) {
    writer_in_direct_ = false;
    direct_filled_ += std::min(count, direct_room_ - direct_filled_);
    // The reader wakes once for the whole run, or to see the writer gone.
    if (direct_filled_ == direct_room_ || count == 0 || ended_) data_.notify_all();
    return;
  }
  if (count == 0 || last_ == nullptr) return;
  count = std::min(count, kBlockSize - last_->end);
  last_->end += count;
  queued_ += count;
  data_.notify_all();
}

void btkMemPipeBuf::End() {
  std::lock_guard<std::mutex> lock(lock_);
  ended_ = true;
  data_.notify_all();
  space_.notify_all();
}

size_t btkMemPipeBuf::Unread() {
  std::lock_guard<std::mutex> lock(lock_);
  return queued_ + static_cast<size_t>(egptr() - gptr());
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
  while (first_ != nullptr) {
    Block* next = first_->next;
    RecycleLocked(first_);
    first_ = next;
  }
  last_ = nullptr;
  queued_ = 0;
  ended_ = false;
  writer_waiting_ = false;
  unlimited_ = false;
  direct_ = nullptr;
  direct_room_ = 0;
  direct_filled_ = 0;
  writer_in_direct_ = false;
  setg(nullptr, nullptr, nullptr);
}

std::streamsize btkMemPipeBuf::xsgetn(char* into, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (gptr() < egptr()) {
      std::streamsize n = std::min<std::streamsize>(egptr() - gptr(), count - done);
      std::memcpy(into + done, gptr(), static_cast<size_t>(n));
      gbump(static_cast<int>(n));
      done += n;
      continue;
    }
    const auto want = static_cast<size_t>(count - done);
    if (want >= kDirectRead) {
      std::unique_lock<std::mutex> lock(lock_);
      if (queued_ == 0 && !ended_) {
        setg(nullptr, nullptr, nullptr);
        direct_ = into + done;
        direct_room_ = want;
        direct_filled_ = 0;
        // Blocks committed meanwhile came first: the reader takes them
        // instead. The writer's memory access ends before it lets go.
        data_.wait(lock, [&] {
          return !writer_in_direct_ &&
                 (ended_ || direct_filled_ == direct_room_ || (direct_filled_ == 0 && queued_ > 0));
        });
        done += static_cast<std::streamsize>(direct_filled_);
        direct_ = nullptr;
        direct_room_ = 0;
        direct_filled_ = 0;
        continue;
      }
    }
    if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
  }
  return done;
}

std::streamsize btkMemPipeBuf::showmanyc() {
  std::lock_guard<std::mutex> lock(lock_);
  return queued_ > 0 ? static_cast<std::streamsize>(queued_) : (ended_ ? -1 : 0);
}

btkMemPipeBuf::int_type btkMemPipeBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  std::unique_lock<std::mutex> lock(lock_);
  data_.wait(lock, [this] { return queued_ > 0 || ended_; });
  // Blocks read to their end go, except the one the writer still fills.
  while (first_ != last_ && first_->begin == first_->end) {
    Block* next = first_->next;
    RecycleLocked(first_);
    first_ = next;
  }
  if (queued_ == 0) {
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  // The reader reads the block in place; it stays until the next underflow.
  Block* block = first_;
  char* begin = block->bytes + block->begin;
  size_t n = block->end - block->begin;
  block->begin = block->end;
  queued_ -= n;
  if (writer_waiting_ && queued_ < kResumeBelow) space_.notify_all();
  setg(begin, begin, begin + n);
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

// ---- the socket's reading face ------------------------------------------------------

btkSockInputStream::~btkSockInputStream() { btk_stream_close(this); }

void btkSockInputStream::Attach(btkStreamSocket* socket, btkIOSerializer* serializer) {
  btk_stream_close(this);
  buffer_ = new xsocketbuf(socket);
  // A busy link's small records come many to a read of the socket.
  buffer_->SetSize(kSocketReadBuffer);
  btkCLStream::Attach(buffer_, serializer);
  out_ = nullptr;  // the writers have a stream of their own
}

bool btkSockInputStream::CloseImpl() {
  delete buffer_;
  buffer_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  btkICLStream::transport_ = nullptr;
  btkOCLStream::transport_ = nullptr;
  return true;
}

void btkSockInputStream::SetState(uint32_t bits) {
  if ((bits & BTK_STREAM_EOF) != 0 && buffer_ != nullptr && buffer_->Socket()->Status() != BTK_SOCKET_OK)
    bits = (bits & ~BTK_STREAM_EOF) | BTK_STREAM_IO;
  btkCLStream::SetState(bits);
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

bool btkSockOSubStream::Open() {
  std::streambuf* store = connection_->TakeMemory();
  if (store == nullptr) return false;
  memory_.Attach(store, btk_binary_serializer());
  return true;
}

void btkSockOSubStream::Destroy() {
  connection_->Transmit(this);
  connection_->KeepMemory(memory_);
  delete this;
}

// ---- message memory ----------------------------------------------------------

btkPayloadMemory* btkPayloadMemory::Make() {
  auto* store = new btkPayloadMemory;
  if (store == nullptr) return nullptr;
  if (store->Init(kStep, 0) == nullptr) {
    delete store;
    return nullptr;
  }
  return store;
}

bool btkPayloadMemory::Empty(int64_t keep) {
  if (Size() > keep) return Init(kStep, 0) != nullptr;
  btkMemoryBuf::SetEnd(0);
  ResetPositions();
  return true;
}

bool btkPayloadMemory::WriteWindow(int64_t position, char** pointer, int64_t* available) {
  ClearGap(position);
  return btkMemoryBuf::WriteWindow(position, pointer, available);
}

void btkPayloadMemory::SetEnd(int64_t position) {
  ClearGap(position);
  btkMemoryBuf::SetEnd(position);
}

void btkPayloadMemory::ClearGap(int64_t to) {
  btkMemoryArray& chunks = Array();
  const int64_t step = chunks.ChunkSize();
  for (int64_t at = Size(); step > 0 && at < to;) {
    const int64_t offset = at % step;
    const int64_t n = std::min(step - offset, to - at);
    // A chunk not made yet is made zeroed.
    if (char* chunk = chunks.Existing(static_cast<int>(at / step))) std::memset(chunk + offset, 0, static_cast<size_t>(n));
    at += n;
  }
}

std::streambuf* btkSockConnection::TakeMemory() {
  {
    std::lock_guard<std::mutex> lock(memory_lock_);
    if (!spare_memory_.empty()) {
      std::streambuf* store = spare_memory_.back();
      spare_memory_.pop_back();
      return store;
    }
  }
  return btkPayloadMemory::Make();
}

void btkSockConnection::KeepMemory(btkMemStream& memory) {
  auto* store = dynamic_cast<btkPayloadMemory*>(memory.InputBuffer());
  if (store == nullptr || memory.Failed() || !store->Empty(kKeptMessage)) return;
  memory.Detach();
  std::lock_guard<std::mutex> lock(memory_lock_);
  if (spare_memory_.size() < kSpareMemories) {
    spare_memory_.push_back(store);
    return;
  }
  delete store;
}

bool btk_memory_write_in_place(btkMemStream& memory, btkOStream& out, int64_t count) {
  auto* store = dynamic_cast<btkMemoryBuf*>(memory.InputBuffer());
  if (store == nullptr || !store->Initialised() || count < 0 || count > int64_t{store->StoredSize()}) return false;
  btkMemoryArray& chunks = store->Array();
  const int64_t size = chunks.ChunkSize();
  if (size <= 0) return false;
  for (int64_t at = 0; at < count; at += size) {
    if (chunks.Existing(static_cast<int>(at / size)) == nullptr) return false;
  }
  for (int64_t at = 0; at < count && !out.Failed(); at += size) {
    out.Write(chunks.Existing(static_cast<int>(at / size)), static_cast<int>(std::min(size, count - at)));
  }
  return true;
}

// ---- the connection ----------------------------------------------------------

btkSockConnection::btkSockConnection(void* owner) : btkConnectionImpl(owner) {
  bus_handler_ = btk_sock_bus_handler(this);
}

btkSockConnection::~btkSockConnection() {
  for (std::streambuf* store : spare_memory_) delete store;
  btk_sideband_shutdown(sideband_);
  if (remote_ != nullptr) remote_->Release();
  if (socket_event_ != nullptr) CloseHandle(socket_event_);
}

void btkSockConnection::AfterAttach() {
  // Messages are built in host order (the sub-streams' serializer); a
  // reader of the socket itself must read them the same way.
  btk_stream_set_serializer(&stream_, btk_binary_serializer());
  if (stream_.Socket() != nullptr) {
    in_stream_.Attach(stream_.Socket(), btk_binary_serializer());
    // Records go out whole, already gathered: held back for the peer's
    // delayed acknowledgement, a burst's tail would wait up to 40 ms.
    const int on = 1;
    winsock::setsockopt(socket_of(stream_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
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
  // A shut socket is not watched again: it closes once its reader leaves.
  if (socket_event_ == nullptr || s == INVALID_SOCKET || (on && shut_)) return;
  WSAEventSelect(s, socket_event_, on ? kInputEvents : 0);
  selected_ = on;
  if (!on) BlockWrites();
}

void btkSockConnection::BlockWrites() {
  if (stream_.Socket() != nullptr && stream_.Socket()->NonBlocking()) stream_.Socket()->SetNonBlocking(false);
}

void btkSockConnection::Deactivate() {
  if (direct_turn_) {
    select_wanted_ = false;
    BlockWrites();
    return;
  }
  SelectEvents(false);
}

void btkSockConnection::Activate() {
  // Unread input was announced when it came; a reader takes it when it likes.
  if (closed_) Closing(nullptr);
  else if (input_ended_) Fail(nullptr);
  else if (direct_turn_) select_wanted_ = true;
  else SelectEvents(true);
}

btkSockConnection::Peek btkSockConnection::TryRead() {
  SOCKET s = socket_of(stream_);
  xsocketbuf* buffer = in_stream_.Buffer();
  if (s == INVALID_SOCKET || !Usable() || buffer == nullptr) return Peek::kEnded;
  // What the reader's buffer holds; only the socket itself is asked beyond it.
  if (buffer->in_avail() > 0) return Peek::kData;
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
    return closed_ ? BTK_E_EOF : BTK_E_ERROR;
  }
  Peek peek = TryRead();
  if (peek == Peek::kNothing) {
    Unlock();
    return BTK_E_IN_PROGRESS;
  }
  if (peek == Peek::kData && HandlerMode() == 1) {
    // The user reads the socket stream itself, on the notification. Each
    // notice drops a use and the user's read takes it again: unselecting and
    // selecting the socket for it would cost two system calls a message, and
    // this event waits for nothing while it runs, so only the end state counts.
    direct_turn_ = true;
    select_wanted_ = selected_;
    do {
      Unuse();
      // The sink runs on this thread at once: none of the lock may stay
      // held, or a sink with a lock of its own inverts the order.
      Unlock();
      InputReady(nullptr, true);
      Lock();
      if (Status() != 0 || State() < BTK_COMM_IN_PROGRESS || reader_ == nullptr) break;
    } while (TryRead() == Peek::kData);
    direct_turn_ = false;
    if (select_wanted_ != selected_) SelectEvents(select_wanted_);
    status = State() == BTK_COMM_FINISHED ? 164 : Status();
    Unlock();
    return status;
  }
  if (peek == Peek::kData) {
    if (State() != BTK_COMM_PENDING && Activations() > 0) {
      Unuse();
      InputReady(nullptr, false);
    }
    char scratch[kReadChunk];
    xsocketbuf* buffer = in_stream_.Buffer();
    for (;;) {
      std::streamsize buffered = buffer != nullptr ? buffer->in_avail() : 0;
      if (buffered <= 0 && stream_.Socket()->Wait(btkTimeVal{0, 0}, BTK_WAIT_READ) != BTK_WAIT_READY) break;
      if (!pipe_.HasRoom()) {
        // Wait for the reader without the lock: it may need the connection
        // (a side-band open, a reply) before it reads on. The socket keeps
        // the rest meanwhile, so the peer is held back all the same.
        Unlock();
        bool room = pipe_.WaitForRoom();
        Lock();
        if (!room || !Usable() || State() < BTK_COMM_IN_PROGRESS || reader_ == nullptr) break;
        buffered = buffer != nullptr ? buffer->in_avail() : 0;
      }
      // The bytes go straight into the pipe; into the scratch chunk (and
      // nowhere) once the pipe has ended.
      size_t room = 0;
      char* at = pipe_.Space(room);
      char* into = at != nullptr ? at : scratch;
      const int want = at != nullptr ? static_cast<int>(std::min<size_t>(room, kReadChunk)) : kReadChunk;
      int got = 0;
      if (buffered > 0) {
        got = static_cast<int>(buffer->sgetn(into, std::min<std::streamsize>(buffered, want)));
      } else if (!stream_.Socket()->Receive(into, want, &got, false)) {
        got = -1;
      }
      if (at != nullptr) pipe_.Commit(static_cast<size_t>(std::max(got, 0)));
      if (got <= 0 && buffered <= 0) {
        peek = Peek::kEnded;
        break;
      }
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
    return BTK_E_EOF;
  }
  status = State() == BTK_COMM_FINISHED ? 164 : Status();
  Unlock();
  return status;
}

int btkSockConnection::OpenOStream(btkSockOSubStream** out, bool sideband, const char* name, btkString* request,
                                   bool notify_when_sent, int notify_word) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (sideband && request != nullptr) {
    Lock();
    btkSockOSubStream* stream = btk_sideband_open_output(this, sideband_, name, request, nullptr, -1);
    Unlock();
    if (stream == nullptr) return BTK_MTP_E_NO_MEMORY;
    *out = stream;
    return 0;
  }
  auto* message = new btkSockOSubStream(this, notify_when_sent, notify_word);
  if (message == nullptr) return BTK_MTP_E_NO_MEMORY;
  if (!message->Open()) {
    delete message;
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = message;
  return 0;
}

void btkSockConnection::Transmit(btkSockOSubStream* message) {
  btkMemStream& memory = message->memory_;
  bool ok = !memory.Failed() && BeginWrite();
  if (ok) {
    // Not under the connection's lock: a blocked send must leave the
    // socket's reader free, or two ends writing at once stall each other.
    std::lock_guard<std::mutex> one(send_lock_);
    ok = Usable() && !stream_.Failed();
    if (ok) {
      memory.Seek(0, std::ios_base::in);
      // The message goes out of its own memory; a copy only when it cannot.
      if (!btk_memory_write_in_place(memory, stream_, memory.Size())) {
        char chunk[kSendChunk];
        for (;;) {
          int n = memory.Read(chunk, kSendChunk);
          if (n > 0) stream_.Write(chunk, n);
          if (stream_.Failed()) break;
          if (n < kSendChunk) break;
        }
      }
      ok = !stream_.Failed();
      if (ok) {
        stream_.Flush();
        ok = !stream_.Failed();
      }
    }
  }
  Lock();
  if (!ok) Fail(nullptr);
  else if (message->notify_when_sent_) PostOutput(reinterpret_cast<void*>(static_cast<intptr_t>(message->notify_word_)));
  Unlock();
}

bool btkSockConnection::BeginWrite() {
  Lock();
  // The socket stays selected: a reader waiting for it runs once the lock is free.
  if (Activations() > 0) BlockWrites();
  const bool open = Usable();
  Unlock();
  return open;
}

int btkSockConnection::WriteBlock(btkIStream* source, int64_t length, bool sideband, const char* name,
                                  btkString* request) {
  if (source == nullptr) return BTK_MTP_E_NULL;
  if (sideband && request != nullptr && length >= 0) {
    Lock();
    const bool queued = btk_sideband_send_block(this, sideband_, name, request, source, length);
    Unlock();
    return queued ? 0 : BTK_MTP_E_NO_MEMORY;
  }
  if (sideband && request != nullptr) {
    Lock();
    btkSockOSubStream* out = btk_sideband_open_output(this, sideband_, name, request, nullptr, length);
    Unlock();
    if (out == nullptr) return BTK_MTP_E_NO_MEMORY;
    if (length == -1) btk_stream_copy(&out->Stream(), source, INT64_MAX, nullptr);
    out->Release();  // starts the transfer
    return 0;
  }
  if (!BeginWrite()) return BTK_MTP_E_STREAM;
  std::lock_guard<std::mutex> one(send_lock_);
  if (!Usable()) return BTK_MTP_E_STREAM;
  if (length < 0) {
    stream_.CopyFrom(*source);
  } else {
    int64_t copied = 0;
    btk_stream_copy(&stream_, source, length, &copied);
  }
  stream_.Flush();
  return stream_.Failed() ? 225 : 0;
}

int btkSockConnection::OpenIStream(btkIStream** out, const char* name, const char* request) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (request != nullptr) {
    Lock();
    btkIStream* stream = btk_sideband_open_input(this, sideband_, name, request);
    Unlock();
    if (stream == nullptr) return BTK_E_NOT_FOUND;
    *out = stream;
    return 0;
  }
  int status;
  if (HandlerMode() == 1) {
    Lock();
    Peek peek = TryRead();
    status = peek == Peek::kEnded ? 226 : peek == Peek::kNothing ? 166 : 0;
    if (status == 0) ++direct_reads_;
    Unlock();
    if (status == 0) *out = &in_stream_;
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

int btkSockConnection::ReadSideBand(const char* name, const char* request, btkSidebandSink* sink, int64_t* placed) {
  *placed = 0;
  Lock();
  btkSidebandTurn* turn = btk_sideband_claim(sideband_, name, request);
  Unlock();
  if (turn == nullptr) return BTK_E_EMPTY;
  // Outside the lock: the body may take as long as its sender.
  return btk_sideband_read_claimed(turn, sink, placed) ? 0 : BTK_MTP_E_STREAM;
}

int btkSockConnection::IdleTunnels(const char* name) {
  Lock();
  int n = btk_sideband_idle(sideband_, name);
  Unlock();
  return n;
}

int btkSockConnection::OpenRawOutputStream(OStream** out, bool sideband, const char* name, btkString* request,
                                           bool notify_when_sent, int notify_word) {
  btkSockOSubStream* made = nullptr;
  const int status = OpenOStream(&made, sideband, name, request, notify_when_sent, notify_word);
  if (status == 0) *out = made;
  return status;
}

int btkSockConnection::SendRaw(btkIStream* source, int64_t length, bool sideband, const char* name,
                               btkString* request) {
  return WriteBlock(source, length, sideband, name, request);
}

int btkSockConnection::OpenRawInputStream(btkIStream** out, const char* name, const char* request) {
  return OpenIStream(out, name, request);
}

void btkSockConnection::CloseIStream(btkIStream* stream) {
  if (stream == nullptr) return;
  // The connection's own streams are known without asking the side-band
  // layer (a cast per message on the steady path).
  if (stream == &in_stream_) {
    Lock();
    if (--direct_reads_ == 0 && shut_) CloseSocket();
    Unlock();
  }
  if (stream == &input_ || stream == &in_stream_ || !btk_sideband_close_input(stream)) Release();
}

void btkSockConnection::Fail(void* arg) {
  Lock();
  Unuse();
  btkConnectionImpl::Fail(arg);
  Unlock();
}

void btkSockConnection::CloseSocket() {
  btk_stream_close(&in_stream_);  // before the socket it reads goes
  // A write under way finishes first; its writer takes no other lock.
  std::lock_guard<std::mutex> one(send_lock_);
  btk_stream_close(&stream_);
}

int btkSockConnection::DoShutdown() {
  Unuse();
  Lock();
  btkEvBaseEvent* reader = reader_;
  if (reader != nullptr) btkEvStop(reader);
  if (direct_reads_ == 0) {
    CloseSocket();
  } else if (!shut_) {
    // A reader inside a read of the socket uses its buffer and socket
    // without the lock: the shutdown ends that read (and tells the peer
    // now), the reader closes the socket when it leaves.
    std::lock_guard<std::mutex> one(send_lock_);
    const SOCKET s = socket_of(stream_);
    if (s != INVALID_SOCKET) winsock::shutdown(s, SD_BOTH);
    shut_ = true;
  }
  btk_sideband_stop(sideband_);
  Unlock();
  pipe_.End();  // a reader waiting for more sees the end
  return 0;
}
