// The message transport's virtual connections between two processes, in
// the same run as raw loopback TCP and (when built with it) ZeroMQ
// PUSH/PULL over tcp://127.0.0.1: 150-byte user messages, and 1 MiB
// messages (which travel over side-band streams). This process sends; a
// second one (this program, started with --receiver) counts what arrives
// and answers each run's end marker with the count, which must match.
// The raw route batches as a real sender and receiver do: small blocks
// gather in a buffer that goes out in one send, and the receiver reads
// what has arrived in one call and splits it. At the end: the time per
// message, ours over each competitor's (median of the repetitions, with
// the lowest and highest ratio of one repetition each). Floor rows,
// BM_HandOffs150 and BM_HandOffs1M, send the raw route's blocks across as
// many threads as a message of the transport crosses, through plain
// queues (each block copied into a string of its own by the sender, where
// the transport sends a 1 MiB message from the caller's buffer; a large
// block is read straight into its string, as the transport reads it into
// the message). A 150-byte message goes out in a record of the transport's
// format several times its size (the envelope's head and both peers): the
// rows named Record carry blocks of that size on the raw route, on
// ZeroMQ and through the hand-offs.
// Pinned to fewer cores than the machine has (taskset), give the job pool
// as many workers (R_NUM_PROCESSOR_CORES=n): idle workers yield in turn
// before they block, and a pool sized for the whole machine takes turns
// with the transport's threads on the pinned cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "asyncore/btksocktp.h"
#include "asyncore/btkthr.h"
#include "bench_rawsock.h"
#include "plat/handle.h"
#include "plat/winsock.h"
#include "plat/env.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/socktransport.h"
#include "testkit/bench_ratios.h"
#ifdef ZV_HAVE_ZMQ
#include <zmq.h>
#endif

namespace {

void* const kOwn = reinterpret_cast<void*>(intptr_t{2});  // the job pool
constexpr char kEnd = 'E';  // a one-byte message ends a run
constexpr char kQuit = 'Q';  // a one-byte message ends the receiving process

template <class F>
bool wait_until(F done, int ms = 30000) {
  for (int i = 0; i < ms; ++i) {
    if (done()) return true;
    Sleep(1);
  }
  return done();
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 % 251);
  return s;
}

btkMsgPeer* peer(const char* endpoint, const char* instance) {
  btkMsgPeer* p = nullptr;
  btkMsgTransport::Get()->CreatePeer(&p, endpoint, instance, "dev");
  return p;
}

btkMsgEnvelope* envelope_of(const std::string& bytes) {
  btkMemStream in;
  in.Open(static_cast<int>(bytes.size()) + 16, btk_xdr_serializer());
  in.Write(bytes.data(), static_cast<int>(bytes.size()));
  auto* e = new btkMsgEnvelope();
  auto* m = new btkMessage();
  m->ReadFrom(&in, static_cast<int>(bytes.size()));
  e->SetMessage(m);
  m->Release();
  return e;
}

// Sends the bytes; a new envelope each time (a sent one carries its id and peers).
bool send_bytes(btkMsgVChannel* ch, const std::string& bytes) {
  btkMsgEnvelope* e = envelope_of(bytes);
  const bool ok = ch->SendEnvelope(e) == 0;
  e->Release();
  return ok;
}

// Waits for a V-channel's input as its user would, on the channel's
// notice, rather than spinning beside the threads that deliver it (the
// other routes block in their receive calls too).
struct InputWaiter : btkMsgVChannel::EventSink {
  std::mutex lock;
  std::condition_variable arrived;
  // Each notice stands for one queued envelope: a user who has taken as
  // many envelopes as there were notices waits, and a notice wakes it only
  // when it brings one the user has not taken yet (the rest of a queued
  // run, already taken with its first, wakes nobody).
  int64_t inputs = 0;
  int64_t taken = 0;
  bool waiting = false;
  void OnInput(btkMsgVChannel*) override {
    bool wake;
    {
      std::lock_guard<std::mutex> hold(lock);
      wake = ++inputs > taken && waiting;
    }
    if (wake) arrived.notify_one();
  }
  // The next envelope, or null after about ms milliseconds without one.
  btkMsgEnvelope* Next(btkMsgVChannel* ch, int ms) {
    // The clock is read only once a wait begins: an envelope already
    // queued costs the receiver no clock read, as ZeroMQ's receive does not.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
      btkMsgEnvelope* e = nullptr;
      if (ch->ReceiveEnvelope(&e) == 0) {
        std::lock_guard<std::mutex> hold(lock);
        ++taken;
        return e;
      }
      const auto now = std::chrono::steady_clock::now();
      if (!deadline) deadline = now + std::chrono::milliseconds(ms);
      else if (now > *deadline) return nullptr;
      std::unique_lock<std::mutex> hold(lock);
      waiting = true;
      // A short bound: the count alone never misses a notice, the bound
      // only keeps a stray envelope without one from being waited past.
      arrived.wait_for(hold, std::chrono::milliseconds(2), [&] { return inputs > taken; });
      waiting = false;
    }
  }
};

// The next message's size (-1 when none comes in time); its first byte to
// first. The first message of each size is compared with the pattern the
// sender sends; a difference clears *intact.
int64_t receive_size(btkMsgVChannel* ch, InputWaiter* waiter, char* first, bool* intact) {
  static std::vector<int64_t> checked;
  btkMsgEnvelope* e = waiter->Next(ch, 60000);  // a minute without a message: the sender is gone
  if (e == nullptr) return -1;
  btkMessage* m = e->Message();
  int64_t size = m != nullptr ? m->Size() : 0;
  if (first != nullptr) *first = size > 0 ? static_cast<char>(m->Bytes()[0]) : 0;
  if (size > 1 && std::find(checked.begin(), checked.end(), size) == checked.end()) {
    checked.push_back(size);
    const std::string expected = pattern(static_cast<size_t>(size));
    if (std::memcmp(m->Bytes(), expected.data(), expected.size()) != 0) *intact = false;
  }
  e->Release();
  return size;
}

struct Accepting : btkChannelAcceptorImpl::EventSink {
  std::atomic<int> pending{0};
  void OnPending(btkChannelAcceptorImpl*) override { ++pending; }
};
struct Connecting : btkChannelConnectorImpl::EventSink {
  std::atomic<int> pending{0};
  void OnPending(btkChannelConnectorImpl*) override { ++pending; }
};

// ---- raw sockets ------------------------------------------------------------------------

SOCKET listen_loopback(int* port) {
  SOCKET l = winsock::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.S_un.S_addr = winsock::htonl(0x7f000001);
  winsock::bind(l, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr);
  winsock::listen(l, 1);
  int length = sizeof addr;
  winsock::getsockname(l, reinterpret_cast<SOCKADDR*>(&addr), &length);
  *port = winsock::ntohs(addr.sin_port);
  return l;
}

SOCKET connect_loopback(int port) {
  SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.S_un.S_addr = winsock::htonl(0x7f000001);
  addr.sin_port = winsock::htons(static_cast<uint16_t>(port));
  return winsock::connect(s, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr) == 0 ? s : INVALID_SOCKET;
}

// ---- the receiving process ----------------------------------------------------------------

// Whether a message is the first of its size on a route and differs from
// the pattern the sender sends; later ones are counted only, as comparing
// each would add to what is timed.
bool first_differs(std::vector<size_t>* checked, const char* bytes, size_t size) {
  if (size <= 1 || std::find(checked->begin(), checked->end(), size) != checked->end()) return false;
  checked->push_back(size);
  return pattern(size) != std::string(bytes, size);
}

// The raw route's buffers: small blocks gather up to this many bytes.
constexpr size_t kRawBuffer = 64 * 1024;

// What a receiver does that reads whatever has arrived at once: blocks of
// one size are split out of each read, and only one cut by a read's end
// is put together in a block of its own.
class RawReader {
 public:
  explicit RawReader(SOCKET s) : s_(s), buffer_(kRawBuffer) {}
  // The next n bytes: where they lie in the buffer, or assembled in *whole.
  const char* Next(size_t n, std::string* whole) {
    if (end_ - at_ >= n) {
      const char* p = buffer_.data() + at_;
      at_ += n;
      return p;
    }
    whole->assign(buffer_.data() + at_, end_ - at_);
    at_ = end_ = 0;
    while (whole->size() < n) {
      if (n - whole->size() >= kRawBuffer) {
        // A large block goes straight into its place.
        const size_t had = whole->size();
        whole->resize(n);
        if (!bench_recv_all(s_, &(*whole)[had], n - had)) return nullptr;
        break;
      }
      const int k = winsock::recv(s_, buffer_.data(), static_cast<int>(buffer_.size()), 0);
      if (k <= 0) return nullptr;
      const size_t take = std::min(static_cast<size_t>(k), n - whole->size());
      whole->append(buffer_.data(), take);
      at_ = take;
      end_ = static_cast<size_t>(k);
    }
    return whole->data();
  }
  // Whether bytes of an earlier read wait in the buffer (the next call may not block).
  bool Buffered() const { return end_ > at_; }

 private:
  SOCKET s_;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;
};

// What a sender does that batches: blocks smaller than its buffer gather
// there and go out in one send when it is full or flushed; a larger one
// goes out from its own bytes.
class RawWriter {
 public:
  explicit RawWriter(SOCKET s) : s_(s) { buffer_.reserve(kRawBuffer); }
  bool Put(const char* p, size_t n) {
    if (n >= kRawBuffer) return Flush() && bench_send_all(s_, p, n);
    if (buffer_.size() + n > kRawBuffer && !Flush()) return false;
    buffer_.insert(buffer_.end(), p, p + n);
    return true;
  }
  bool Flush() {
    const bool ok = bench_send_all(s_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  SOCKET s_;
  std::vector<char> buffer_;
};

// The block size that starts the next batch, or 0 at the end.
int64_t next_batch(RawReader* in, std::string* whole) {
  int64_t size = 0;
  const char* head = in->Next(sizeof size, whole);
  if (head == nullptr) return 0;
  std::memcpy(&size, head, sizeof size);
  return size > 0 ? size : 0;
}

// Raw TCP: each batch starts with its block size (8 bytes); a block whose
// first byte is kEnd ends it and is answered with the count of blocks (-1
// when the first block of that size differed).
void receive_raw(int port) {
  SOCKET s = connect_loopback(port);
  RawReader in(s);
  std::string whole;
  std::vector<size_t> checked;
  bool intact = true;
  for (int64_t size; (size = next_batch(&in, &whole)) != 0;) {
    int64_t count = 0;
    const char* block;
    while ((block = in.Next(static_cast<size_t>(size), &whole)) != nullptr && block[0] != kEnd) {
      if (first_differs(&checked, block, static_cast<size_t>(size))) intact = false;
      ++count;
    }
    if (!intact) count = -1;
    bench_send_all(s, reinterpret_cast<const char*>(&count), sizeof count);
  }
  winsock::closesocket(s);
}

// A plain queue between threads: the taker gets everything queued in one
// go, and a put wakes it only when the queue was empty.
class PlainQueue {
 public:
  void Put(std::string item) {
    bool was_empty;
    {
      std::lock_guard<std::mutex> hold(lock_);
      was_empty = items_.empty();
      items_.push_back(std::move(item));
    }
    if (was_empty) ready_.notify_one();
  }
  void PutAll(std::vector<std::string>* items) {
    bool was_empty;
    {
      std::lock_guard<std::mutex> hold(lock_);
      was_empty = items_.empty();
      for (std::string& item : *items) items_.push_back(std::move(item));
    }
    items->clear();
    if (was_empty) ready_.notify_one();
  }
  // An item if there is one, without waiting.
  bool TakeOne(std::string* out) {
    std::lock_guard<std::mutex> hold(lock_);
    if (items_.empty()) return false;
    *out = std::move(items_.back());
    items_.pop_back();
    return true;
  }
  // Waits for one item at least; *out gets all there are.
  void TakeAll(std::vector<std::string>* out) {
    out->clear();
    std::unique_lock<std::mutex> hold(lock_);
    ready_.wait(hold, [&] { return !items_.empty(); });
    out->swap(items_);
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::vector<std::string> items_;
};

// Large blocks' strings go back to their filler once used: fresh memory of
// a megabyte costs page faults that the transport's kept memory does not.
constexpr size_t kRecycledBlock = 4096;

// A string holding the block, recycled from spares for a large one.
std::string block_copy(PlainQueue* spares, const char* bytes, size_t size) {
  std::string block;
  if (size > kRecycledBlock) spares->TakeOne(&block);
  block.assign(bytes, size);
  return block;
}

// Gives a taker's large strings back to their filler.
void recycle_blocks(PlainQueue* spares, std::vector<std::string>* taken) {
  std::vector<std::string> large;
  for (std::string& block : *taken) {
    if (block.size() > kRecycledBlock) large.push_back(std::move(block));
  }
  taken->clear();
  if (!large.empty()) spares->PutAll(&large);
}

// The floor of the transport's thread hand-offs: the raw route's blocks,
// each in a string of its own, cross as many threads as a message of the
// transport does (the sender's thread, a writer; a socket reader, a
// dispatcher, the receiver's thread), through plain queues.
void receive_handoffs(int port) {
  SOCKET s = connect_loopback(port);
  static PlainQueue read_queue, user_queue, spares;
  std::thread dispatcher([] {
    std::vector<std::string> taken;
    for (;;) {
      read_queue.TakeAll(&taken);
      user_queue.PutAll(&taken);
    }
  });
  dispatcher.detach();
  std::thread user([s] {
    std::vector<std::string> taken;
    std::vector<size_t> checked;
    bool intact = true;
    int64_t count = 0;
    for (;;) {
      user_queue.TakeAll(&taken);
      for (const std::string& block : taken) {
        if (block[0] == kEnd) {
          if (!intact) count = -1;
          bench_send_all(s, reinterpret_cast<const char*>(&count), sizeof count);
          count = 0;
          continue;
        }
        if (first_differs(&checked, block.data(), block.size())) intact = false;
        ++count;
      }
      recycle_blocks(&spares, &taken);
    }
  });
  user.detach();
  RawReader in(s);
  std::string whole;
  std::vector<std::string> read;
  for (int64_t size; (size = next_batch(&in, &whole)) != 0;) {
    for (bool end = false; !end;) {
      const char* block = in.Next(static_cast<size_t>(size), &whole);
      if (block == nullptr) return;
      end = block[0] == kEnd;
      if (block == whole.data() && static_cast<size_t>(size) > kRecycledBlock) {
        // Read straight into its own string, as the transport reads a
        // large message into the message: it goes on without a copy.
        read.push_back(std::move(whole));
        whole.clear();
        spares.TakeOne(&whole);
      } else {
        read.push_back(block_copy(&spares, block, static_cast<size_t>(size)));
      }
      // What one read brought goes on together.
      if (end || !in.Buffered()) read_queue.PutAll(&read);
    }
  }
}

#ifdef ZV_HAVE_ZMQ
// ZeroMQ: messages are taken as ZeroMQ holds them (no copy into a buffer
// of ours, as the transport hands over its envelopes).
void receive_zmq(const char* pull_at, const char* push_at) {
  void* context = zmq_ctx_new();
  void* pull = zmq_socket(context, ZMQ_PULL);
  void* push = zmq_socket(context, ZMQ_PUSH);
  zmq_connect(pull, pull_at);
  zmq_connect(push, push_at);
  std::vector<size_t> checked;
  bool intact = true;
  int64_t count = 0;
  for (;;) {
    zmq_msg_t m;
    zmq_msg_init(&m);
    const int n = zmq_msg_recv(&m, pull, 0);
    const auto* bytes = static_cast<const char*>(zmq_msg_data(&m));
    const bool end = n == 1 && bytes[0] == kEnd;
    if (n > 1 && first_differs(&checked, bytes, static_cast<size_t>(n))) intact = false;
    zmq_msg_close(&m);
    if (n <= 0) break;
    if (end) {
      if (!intact) count = -1;
      zmq_send(push, &count, sizeof count, 0);
      count = 0;
    } else {
      ++count;
    }
  }
  zmq_close(pull);
  zmq_close(push);
  zmq_ctx_term(context);
}
#endif

// The transport: a T-channel to the sender, and an acceptor of virtual
// connections announced over it; each end marker is answered with the count.
int receive_vc(const char* address) {
  btkMsgTransport* t = btkMsgTransport::Get();
  btkMsgPeer* me = peer("bench-receiver", "rcvinst");
  btkMsgPeer* sender = peer("bench-sender", "sndinst");
  btkCommEndpoint* point = nullptr;
  if (btkSockTransportGet()->CreateEndpoint(&point, address) != 0) return 1;
  sender->AddConnectionPoint(point);
  Connecting connecting;
  btkChannelConnectorImpl* c = nullptr;
  if (t->CreateConnector(&c, nullptr, sender, me, &connecting, nullptr, false) != 0 || c->Start() != 0) return 1;
  if (!wait_until([&] { return connecting.pending.load() == 1; })) return 1;
  btkLinkImpl* made = nullptr;
  if (c->TakeChannel(&made) != 0 || !made->CreateEventHandler(nullptr)) return 1;
  auto* tch = static_cast<btkMsgTChannelImpl*>(made);
  tch->MakeDefault();
  btkMsgPeer* sink = peer("bench-sink", "rcvinst");
  Accepting accepting;
  btkChannelAcceptorImpl* a = nullptr;
  if (t->CreateAcceptor(&a, nullptr, sink, &accepting, nullptr, false) != 0 || a->Start() != 0) return 1;
  if (!wait_until([&] { return accepting.pending.load() >= 1; })) return 1;
  btkLinkImpl* vmade = nullptr;
  if (a->AcceptChannel(&vmade) != 0) return 1;
  auto* v = static_cast<btkMsgVChannel*>(vmade);
  InputWaiter waiter;
  if (!v->SetEventSink(&waiter, false, nullptr)) return 1;
  int64_t count = 0;
  bool intact = true;
  for (;;) {
    char first = 0;
    const int64_t size = receive_size(v, &waiter, &first, &intact);
    if (size < 0) break;  // the sender is gone
    if (size == 1 && first == kQuit) break;
    if (size == 1 && first == kEnd) {
      // A message that arrived changed answers no count the sender expects.
      send_bytes(v, intact ? std::to_string(count) : std::string("corrupted"));
      count = 0;
    } else {
      ++count;
    }
  }
  return 0;
}

// ---- the sending process ------------------------------------------------------------------

btkMsgVChannel* g_v = nullptr;
InputWaiter g_v_waiter;
HANDLE g_receiver = nullptr;  // the receiving process
SOCKET g_raw = INVALID_SOCKET;
SOCKET g_handoff = INVALID_SOCKET;
PlainQueue g_to_writer;
PlainQueue g_writer_spares;  // the writer's sent large blocks
#ifdef ZV_HAVE_ZMQ
void* g_zmq_push = nullptr;
void* g_zmq_pull = nullptr;
#endif

bool vc_count_matches(int64_t sent) {
  if (!send_bytes(g_v, std::string(1, kEnd))) return false;
  btkMsgEnvelope* e = g_v_waiter.Next(g_v, 60000);
  if (e == nullptr) return false;
  btkMessage* m = e->Message();
  const std::string got = m != nullptr ? std::string(reinterpret_cast<const char*>(m->Bytes()), m->Size()) : "";
  e->Release();
  if (got != std::to_string(sent)) std::fprintf(stderr, "expected %lld, the receiver answered %s\n", static_cast<long long>(sent), got.c_str());
  return got == std::to_string(sent);
}

// Each iteration is a batch of messages and the receiver's count of them,
// so that what is timed is delivery, not queueing.
int64_t batch_of(size_t size) { return size <= 4096 ? 10000 : 8; }

void finish(benchmark::State& state, size_t size) {
  const int64_t n = static_cast<int64_t>(state.iterations()) * batch_of(size);
  state.SetItemsProcessed(n);
  state.SetBytesProcessed(n * static_cast<int64_t>(size));
}

// A message over counted bytes the sender keeps: sending the same bytes
// again shares them rather than copying them, as the raw route sends its
// one buffer again.
// An envelope over the shared bytes; null when the message cannot hold them.
btkMsgEnvelope* shared_envelope(btkMsgBuffer* data) {
  auto* e = new btkMsgEnvelope();
  auto* m = new btkMessage();
  const bool made = m->SetData(data, -1) == 0;
  e->SetMessage(m);
  m->Release();
  if (made) return e;
  e->Release();
  return nullptr;
}

bool send_shared(btkMsgVChannel* ch, btkMsgBuffer* data) {
  btkMsgEnvelope* e = shared_envelope(data);
  const bool ok = e != nullptr && ch->SendEnvelope(e) == 0;
  if (e != nullptr) e->Release();
  return ok;
}

void vchannel(benchmark::State& state, size_t size) {
  const std::string payload = pattern(size);
  auto* data = new btkMsgBuffer();
  data->Append(payload.data(), static_cast<int>(payload.size()));
  for (auto _ : state) {
    for (int64_t i = 0; i < batch_of(size); ++i) {
      if (!send_shared(g_v, data)) {
        state.SkipWithError("a send failed");
        data->Release();
        return;
      }
    }
    if (!vc_count_matches(batch_of(size))) {
      state.SkipWithError("the receiver's count differs");
      data->Release();
      return;
    }
  }
  data->Release();
  finish(state, size);
}

void raw(benchmark::State& state, size_t size) {
  const std::string payload = pattern(size);
  const std::string end(size, kEnd);
  const int64_t header = static_cast<int64_t>(size);
  RawWriter out(g_raw);
  for (auto _ : state) {
    bool sent = out.Put(reinterpret_cast<const char*>(&header), sizeof header);
    for (int64_t i = 0; i < batch_of(size); ++i) sent = out.Put(payload.data(), size) && sent;
    sent = out.Put(end.data(), size) && out.Flush() && sent;
    int64_t count = -1;
    if (!sent || !bench_recv_all(g_raw, reinterpret_cast<char*>(&count), sizeof count) || count != batch_of(size)) {
      state.SkipWithError("the receiver's count differs");
      return;
    }
  }
  finish(state, size);
}

// The hand-off floor's sender: each block copied into a string of its own
// and queued for a writer thread, which sends all it takes in one go.
void handoffs(benchmark::State& state, size_t size) {
  const std::string payload = pattern(size);
  const std::string end(size, kEnd);
  const int64_t header = static_cast<int64_t>(size);
  for (auto _ : state) {
    g_to_writer.Put(std::string(reinterpret_cast<const char*>(&header), sizeof header));
    for (int64_t i = 0; i < batch_of(size); ++i) g_to_writer.Put(block_copy(&g_writer_spares, payload.data(), size));
    g_to_writer.Put(block_copy(&g_writer_spares, end.data(), size));
    int64_t count = -1;
    if (!bench_recv_all(g_handoff, reinterpret_cast<char*>(&count), sizeof count) || count != batch_of(size)) {
      state.SkipWithError("the receiver's count differs");
      return;
    }
  }
  finish(state, size);
}

void handoff_writer() {
  RawWriter out(g_handoff);
  std::vector<std::string> taken;
  for (;;) {
    g_to_writer.TakeAll(&taken);
    bool sent = true;
    for (const std::string& block : taken) sent = out.Put(block.data(), block.size()) && sent;
    if (!out.Flush() || !sent) return;
    recycle_blocks(&g_writer_spares, &taken);
  }
}

#ifdef ZV_HAVE_ZMQ
// Large messages go from the payload's own bytes (ZeroMQ's zero-copy
// send), as the transport shares its buffer and the raw route sends its
// one buffer again; the bytes stay for the process's life, since ZeroMQ
// may still hold a message when a run is cut short.
bool zmq_send_payload(const std::string& payload) {
  if (payload.size() <= 4096) return zmq_send(g_zmq_push, payload.data(), payload.size(), 0) >= 0;
  zmq_msg_t m;
  if (zmq_msg_init_data(&m, const_cast<char*>(payload.data()), payload.size(), nullptr, nullptr) != 0) return false;
  if (zmq_msg_send(&m, g_zmq_push, 0) < 0) {
    zmq_msg_close(&m);
    return false;
  }
  return true;
}

void zmq(benchmark::State& state, size_t size) {
  static std::vector<std::string*> payloads;  // kept: see zmq_send_payload
  payloads.push_back(new std::string(pattern(size)));
  const std::string& payload = *payloads.back();
  for (auto _ : state) {
    for (int64_t i = 0; i < batch_of(size); ++i) {
      if (!zmq_send_payload(payload)) {
        state.SkipWithError("a send failed");
        return;
      }
    }
    int64_t count = -1;
    zmq_send(g_zmq_push, &kEnd, 1, 0);
    if (zmq_recv(g_zmq_pull, &count, sizeof count, 0) != sizeof count || count != batch_of(size)) {
      state.SkipWithError("the receiver's count differs");
      return;
    }
  }
  finish(state, size);
}
void BM_ZeroMQ150(benchmark::State& state) { zmq(state, 150); }
void BM_ZeroMQ1M(benchmark::State& state) { zmq(state, 1 << 20); }
#endif

// The bytes a 150-byte message takes on the transport's connection: one
// is sent, and once the receiver has counted it the envelope as the
// channel stamped it (id, source, destination) is written again by the
// transport's own writer. 0 when it cannot be measured.
size_t record_size_of_150() {
  const std::string payload = pattern(150);
  auto* data = new btkMsgBuffer();
  data->Append(payload.data(), static_cast<int>(payload.size()));
  btkMsgEnvelope* e = shared_envelope(data);
  data->Release();
  if (e == nullptr) return 0;
  btkMemStream out;
  const bool ok = g_v->SendEnvelope(e) == 0 && vc_count_matches(1) && out.Open(4096, btk_xdr_serializer()) &&
                  e->Write(&out) == 0;
  const int64_t size = ok ? out.Size() : 0;
  e->Release();
  return size > 150 ? static_cast<size_t>(size) : 0;
}

void BM_VChannel150(benchmark::State& state) { vchannel(state, 150); }
void BM_RawTcp150(benchmark::State& state) { raw(state, 150); }
void BM_HandOffs150(benchmark::State& state) { handoffs(state, 150); }
void BM_VChannel1M(benchmark::State& state) { vchannel(state, 1 << 20); }
void BM_RawTcp1M(benchmark::State& state) { raw(state, 1 << 20); }
void BM_HandOffs1M(benchmark::State& state) { handoffs(state, 1 << 20); }

BENCHMARK(BM_VChannel150)->Apply(zvt::interleaved_repetitions)->UseRealTime();
BENCHMARK(BM_RawTcp150)->Apply(zvt::interleaved_repetitions)->UseRealTime();
BENCHMARK(BM_HandOffs150)->Apply(zvt::interleaved_repetitions)->UseRealTime();
#ifdef ZV_HAVE_ZMQ
BENCHMARK(BM_ZeroMQ150)->Apply(zvt::interleaved_repetitions)->UseRealTime();
#endif
BENCHMARK(BM_VChannel1M)->Apply(zvt::interleaved_repetitions)->UseRealTime();
BENCHMARK(BM_RawTcp1M)->Apply(zvt::interleaved_repetitions)->UseRealTime();
BENCHMARK(BM_HandOffs1M)->Apply(zvt::interleaved_repetitions)->UseRealTime();
#ifdef ZV_HAVE_ZMQ
BENCHMARK(BM_ZeroMQ1M)->Apply(zvt::interleaved_repetitions)->UseRealTime();
#endif

// Listens for the receiver on each route and opens the virtual connection.
bool sender_setup(std::vector<std::string>* env) {
  btkMsgTransport* t = btkMsgTransport::Get();
  btkMsgPeer* me = peer("bench-sender", "sndinst");
  btkAcceptorImpl* socket = nullptr;
  if (btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kOwn, nullptr) != 0) return false;
  env->push_back(std::string("ZV_BENCH_VC=") +
                 static_cast<btkSockAcceptor*>(socket)->LocalEndpoint()->AddressText().Text());
  static Accepting accepting;
  btkChannelAcceptorImpl* a = nullptr;
  if (t->CreateAcceptor(&a, socket, me, &accepting, nullptr, false) != 0 || a->Start() != 0) return false;
  int port = 0;
  SOCKET l = listen_loopback(&port);
  env->push_back("ZV_BENCH_RAW=" + std::to_string(port));
  int handoff_port = 0;
  SOCKET handoff_listener = listen_loopback(&handoff_port);
  env->push_back("ZV_BENCH_HANDOFF=" + std::to_string(handoff_port));
#ifdef ZV_HAVE_ZMQ
  void* context = zmq_ctx_new();
  g_zmq_push = zmq_socket(context, ZMQ_PUSH);
  g_zmq_pull = zmq_socket(context, ZMQ_PULL);
  char at[256];
  size_t at_length = sizeof at;
  zmq_bind(g_zmq_push, "tcp://127.0.0.1:*");
  zmq_getsockopt(g_zmq_push, ZMQ_LAST_ENDPOINT, at, &at_length);
  env->push_back(std::string("ZV_BENCH_ZMQ_PULL=") + at);
  at_length = sizeof at;
  zmq_bind(g_zmq_pull, "tcp://127.0.0.1:*");
  zmq_getsockopt(g_zmq_pull, ZMQ_LAST_ENDPOINT, at, &at_length);
  env->push_back(std::string("ZV_BENCH_ZMQ_PUSH=") + at);
#endif
  // The receiver: this program again, with the addresses in its environment.
  for (const std::string& e : *env) {
    const size_t eq = e.find('=');
    SetEnvironmentVariableA(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
  }
  char self[4096] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string command = std::string("\"") + self + "\" --receiver";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return false;
  g_receiver = info.hProcess;
  g_raw = winsock::accept(l, nullptr, nullptr);
  winsock::closesocket(l);
  g_handoff = winsock::accept(handoff_listener, nullptr, nullptr);
  winsock::closesocket(handoff_listener);
  std::thread(handoff_writer).detach();
  if (!wait_until([&] { return accepting.pending.load() >= 1; })) return false;
  btkLinkImpl* made = nullptr;
  if (a->AcceptChannel(&made) != 0) return false;
  // The receiver's acceptor is learned from its announcement.
  if (!wait_until([&] { return t->FindAcceptor(nullptr, "bench-sink"); })) return false;
  btkMsgPeer* sink = peer("bench-sink", "server");
  static Connecting connecting;
  btkChannelConnectorImpl* c = nullptr;
  if (t->CreateConnector(&c, nullptr, sink, me, &connecting, nullptr, false) != 0 || c->Start() != 0) return false;
  if (!wait_until([&] { return connecting.pending.load() == 1; })) return false;
  btkLinkImpl* v = nullptr;
  if (c->TakeChannel(&v) != 0) return false;
  g_v = static_cast<btkMsgVChannel*>(v);
  return g_v->SetEventSink(&g_v_waiter, false, nullptr);
}

}  // namespace

// The console's table; keeps each benchmark's time per message of every
// repetition and whether one stopped on an error.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the table is read from files and logs.
  ComparingReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
  std::map<std::string, std::vector<double>> per_message;
  std::vector<std::string> failed;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed.push_back(run.benchmark_name());
      } else if (run.run_type == Run::RT_Iteration) {
        const auto items = run.counters.find("items_per_second");
        if (items != run.counters.end() && items->second > 0)
          per_message[run.run_name.function_name].push_back(1.0 / items->second);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints ours over each competitor of a size, and the floors over the
  // competitors; false when a benchmark failed or one of them did not run.
  bool Compare(const std::string& size) const {
    std::vector<std::string> rivals = {"BM_RawTcp" + size};
#ifdef ZV_HAVE_ZMQ
    rivals.push_back("BM_ZeroMQ" + size);
#endif
    const std::string ours = "BM_VChannel" + size;
    bool ok = true;
    for (const std::string& rival : rivals) ok = Ratio(ours, rival) && ok;
    // ZeroMQ carrying the transport's record, where the program has it.
    if (per_message.count("BM_ZeroMQRecord" + size) != 0) ok = Ratio(ours, "BM_ZeroMQRecord" + size) && ok;
    // The floors, and what they cost against the competitors.
    std::vector<std::string> floors;
    for (const char* name : {"BM_HandOffs", "BM_RawTcpRecord", "BM_HandOffsRecord"})
      if (per_message.count(name + size) != 0) floors.push_back(name + size);
    for (const std::string& floor : floors) ok = Ratio(ours, floor) && ok;
    for (const std::string& floor : floors)
      for (const std::string& rival : rivals) ok = Ratio(floor, rival) && ok;
    if (!ok) std::fprintf(stderr, "bench_vchannel: no comparison for %s messages\n", size.c_str());
    return ok;
  }

 private:
  // One row's time over another's: the medians' ratio, and the lowest and
  // highest of one repetition each.
  bool Ratio(const std::string& one, const std::string& other) const {
    const auto a = per_message.find(one);
    const auto b = per_message.find(other);
    if (a == per_message.end() || b == per_message.end() || a->second.size() != b->second.size()) return false;
    std::vector<double> r;
    for (size_t i = 0; i < a->second.size(); ++i) r.push_back(a->second[i] / b->second[i]);
    std::sort(r.begin(), r.end());
    std::printf("time %s / %s: %.2f (%.2f-%.2f)\n", one.c_str(), other.c_str(), median(a->second) / median(b->second),
                r.front(), r.back());
    return true;
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
};

// An address from the environment the sender gave the receiver ("" when none).
std::string from_env(const char* name) {
  char value[512] = {};
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

int main(int argc, char** argv) {
  if (btkThrPoolStart() != 0) return 1;
  if (argc > 1 && std::strcmp(argv[1], "--receiver") == 0) {
    std::thread raw_side([] { receive_raw(std::atoi(from_env("ZV_BENCH_RAW").c_str())); });
    std::thread handoff_side([] { receive_handoffs(std::atoi(from_env("ZV_BENCH_HANDOFF").c_str())); });
    handoff_side.detach();
#ifdef ZV_HAVE_ZMQ
    std::thread zmq_side(
        [] { receive_zmq(from_env("ZV_BENCH_ZMQ_PULL").c_str(), from_env("ZV_BENCH_ZMQ_PUSH").c_str()); });
    zmq_side.detach();
#endif
    raw_side.detach();
    std::_Exit(receive_vc(from_env("ZV_BENCH_VC").c_str()));
  }
  // Flags first: a wrong one ends the run before the receiver starts.
  if (!zvt::initialize_interleaved(argc, argv)) std::_Exit(1);
  std::vector<std::string> env;
  if (!sender_setup(&env)) {
    std::fprintf(stderr, "the receiving process could not be reached\n");
    std::_Exit(1);
  }
  // The record rows run after the rest, at the size measured here.
  const size_t record = record_size_of_150();
  if (record == 0) {
    std::fprintf(stderr, "bench_vchannel: the record of a 150-byte message could not be measured\n");
    std::_Exit(1);
  }
  std::printf("A 150-byte message takes %zu bytes on the transport's connection\n", record);
  benchmark::RegisterBenchmark("BM_RawTcpRecord150", [record](benchmark::State& s) { raw(s, record); })
      ->Apply(zvt::interleaved_repetitions)->UseRealTime();
#ifdef ZV_HAVE_ZMQ
  benchmark::RegisterBenchmark("BM_ZeroMQRecord150", [record](benchmark::State& s) { zmq(s, record); })
      ->Apply(zvt::interleaved_repetitions)->UseRealTime();
#endif
  benchmark::RegisterBenchmark("BM_HandOffsRecord150", [record](benchmark::State& s) { handoffs(s, record); })
      ->Apply(zvt::interleaved_repetitions)->UseRealTime();
  ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& name : reporter.failed) std::fprintf(stderr, "bench_vchannel: %s failed\n", name.c_str());
  std::printf("\nTime per message, ours over theirs (below 1 is faster):\n");
  const bool small = reporter.Compare("150");
  const bool large = reporter.Compare("1M");
  // Ending the raw route ends the receiver's raw side; the rest ends with the process.
  const int64_t none = 0;
  bench_send_all(g_raw, reinterpret_cast<const char*>(&none), sizeof none);
  // The receiver is told to end and waited for, so that it neither wakes on
  // these cores nor holds the output open while the next program runs.
  if (!send_bytes(g_v, std::string(1, kQuit)) || WaitForSingleObject(g_receiver, 30000) != WAIT_OBJECT_0)
    std::fprintf(stderr, "bench_vchannel: the receiving process did not end\n");
  std::fflush(stdout);  // _Exit flushes nothing
  std::_Exit(small && large && reporter.failed.empty() ? 0 : 1);
}
