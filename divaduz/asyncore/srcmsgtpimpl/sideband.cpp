// Side-band tunnels: large payloads bypass a connection's main stream over
// a second loopback TCP connection that the receiver opens to the sender's
// side-band port. The request text "port|id|use" travels on the main stream.
//
// Wire (XDR integers): receiver -> sender the tunnel id, sender echoes it
// once; then per transfer the use number, the length (or -1 for chunks
// "n bytes ... 0") and the payload. Ids are drawn at random so that another
// local process cannot guess one and take a payload meant for the peer.
#include "srcmsgtpimpl/sideband.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "asyncore/btkevent.h"
#include "asyncore/btkthr.h"
#include "plat/handle.h"
#include "plat/random.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"

namespace btk_sideband_impl {

constexpr int kTransferBuffer = 262144;
constexpr int kBodyPart = 65536;
// A sending tunnel keeps the memory of payloads up to this size.
constexpr int64_t kKeptPayload = 4194304;

bool sb_payload_open(btkMemStream& memory) {
  btkPayloadMemory* store = btkPayloadMemory::Make();
  if (store == nullptr) return false;
  memory.Attach(store, btk_binary_serializer());
  return true;
}

struct Tunnel;
struct Job;

// A block of a source stream waiting for its tunnel's connection.
struct Parked {
  btkIStream* source;  // counted through its btkObject use
  int64_t length;
  int32_t use;
};

// The thread a tunnel's transfers run on, one after the other, for as long
// as the tunnel lives. A transfer waits on its socket for as long as the
// peer takes, and a reader of the body may be a pool job itself: on the
// pool (or the bus's thread) it could wait for the very thread it holds.
// Shared by the tunnel and the thread: the last job may end the tunnel on
// this thread.
struct Worker {
  std::atomic<int> refs{2};  // the tunnel's and the thread's
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Job*> jobs;
  bool stopping = false;
  bool running = false;  // a job is under way
  // A reader reads a transfer on its own thread: jobs wait till it is done.
  bool claimed = false;

  void Release() {
    if (refs.fetch_sub(1) == 1) delete this;
  }
};

// The input stream of one transfer; recycled through the connection's free stack.
class SidebandInput : public btkPipeIStream {
 public:
  explicit SidebandInput(btkSidebandState* st) : btkPipeIStream(&pipe_), state(st) {}
  btkMemPipeBuf pipe_;
  std::atomic<int> refs{1};
  btkSidebandState* state;
};

// The output stream of a sending tunnel: released down to the tunnel's own
// reference, it sends.
class SidebandOutput : public btkSockOSubStream {
 public:
  // Not counted: the connection ends its tunnels.
  SidebandOutput(btkSockConnection* c, Tunnel* t) : btkSockOSubStream(c, false, 0, false), tunnel(t) {}
  LONG Release() override;
  void Destroy() override { delete this; }
  Tunnel* tunnel;
};

struct Tunnel {
  std::atomic<int> refs{1};
  btkSockConnection* connection = nullptr;
  btkSidebandState* state = nullptr;
  int32_t port = -1;
  int32_t id = -1;
  int32_t use = 0;
  std::string name;
  btkIStream* source = nullptr;  // counted through its btkObject use
  SidebandOutput* out = nullptr;
  std::mutex lock;
  std::map<int32_t, SidebandInput*> inputs;
  std::set<int32_t> ahead;
  std::atomic<btkSocketStream*> stream{nullptr};
  std::atomic<bool> ready{false};  // a transfer waits to be sent
  std::atomic<bool> broken{false};  // its connection failed: never used again
  Worker* worker = nullptr;
  std::vector<char> buffer;
  int64_t remaining = -1;
  // Blocks of source streams given to this tunnel and not yet sent (under
  // the connection's output side-band mutex): while there are any, more
  // blocks of the name queue behind them on this tunnel.
  int queued = 0;
  std::deque<Parked> parked;  // worker thread only

  void AddRef() { refs.fetch_add(1); }
  void Release();
};

}  // namespace btk_sideband_impl

using namespace btk_sideband_impl;

struct btkSidebandState {
  btkSockConnection* connection = nullptr;
  std::mutex out_lock;
  std::mutex in_lock;
  btkServerSocket* server = nullptr;
  std::map<std::string, std::vector<Tunnel*>> idle;
  std::map<std::string, Tunnel*> queueing;  // the tunnel blocks of a name queue on
  std::map<std::string, std::map<int32_t, Tunnel*>> inputs;
  std::map<int32_t, Tunnel*> waiting;
  std::set<int32_t> ids;
  std::vector<Tunnel*> all;  // every tunnel made, released at the end
  std::mutex free_lock;      // taken last: records are dropped under tunnel locks
  std::vector<btk_sideband_impl::SidebandInput*> free_inputs;
  std::atomic<int> waiting_count{0};
  std::atomic<bool> stopping{false};
  btkThread* activation = nullptr;
};

namespace btk_sideband_impl {

void sb_stream_drop(btkSocketStream* s) {
  if (s == nullptr) return;
  btk_stream_close(s);
  delete s;
}

void Tunnel::Release() {
  const auto before = refs.fetch_sub(1);
  btk_assert(before >= 1, "a tunnel released no more often than it was held");
  if (before != 1) return;
  // No job is left (each holds the tunnel): the worker just ends.
  if (worker != nullptr) {
    {
      std::lock_guard<std::mutex> hold(worker->lock);
      worker->stopping = true;
    }
    worker->ready.notify_one();
    worker->Release();
  }
  if (out != nullptr) {
    SidebandOutput* o = out;
    out = nullptr;
    o->tunnel = nullptr;
    o->Release();
  }
  if (source != nullptr) source->Release();
  for (Parked& p : parked) p.source->Release();
  for (auto& entry : inputs) {
    entry.second->pipe_.End();
    if (entry.second->refs.fetch_sub(1) == 1) delete entry.second;
  }
  sb_stream_drop(stream.exchange(nullptr));
  delete this;
}

// A job of a tunnel's worker; holds the connection while it waits.
struct Job {
  Tunnel* tunnel;
  SidebandInput* record;  // receive jobs
  int32_t use;
  bool ran = false;
  btkIStream* source = nullptr;  // block jobs: the source and its length
  int64_t length = 0;
};

void sb_record_drop(SidebandInput* r);

void sb_job_destroy(void* user, void*) {
  auto* job = static_cast<Job*>(user);
  if (!job->ran && job->record != nullptr) {
    job->record->pipe_.End();
    sb_record_drop(job->record);
  }
  if (job->source != nullptr) job->source->Release();
  job->tunnel->connection->Release();
  job->tunnel->Release();
  delete job;
}

bool sb_post(Tunnel* t, SidebandInput* record, int32_t use, btkIStream* source = nullptr, int64_t length = 0) {
  auto* job = new Job{t, record, use};
  job->source = source;
  job->length = length;
  t->AddRef();
  t->connection->AddRef();
  Worker* w = t->worker;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    if (!w->stopping) {
      w->jobs.push_back(job);
      job = nullptr;
    }
  }
  if (job != nullptr) {
    job->ran = true;       // the caller takes the record back
    job->source = nullptr;  // and the source
    sb_job_destroy(job, nullptr);
    return false;
  }
  w->ready.notify_one();
  return true;
}

LONG SidebandOutput::Release() {
  Tunnel* t = tunnel;
  LONG n = btkRefCountable::Release();
  // Down to the tunnel's own reference: the writer is done.
  if (n == 1 && t != nullptr) {
    t->ready = true;
    if (t->stream.load() != nullptr) sb_post(t, nullptr, 0);
  }
  return n;
}

// ---- sending -------------------------------------------------------------------

enum class Gathered { kNotInPlace, kSent, kFailed };

// Sends the transfer's head (use number and length) and then its payload
// from the pieces with one gathering call each round.
bool sb_send_pieces(SOCKET socket, int32_t use, int64_t count, const WSABUF* payload, DWORD pieces_count) {
  constexpr DWORD kGatherPieces = 64;
  // The tunnel's integers are 32-bit big-endian.
  ULONG head[2] = {winsock::htonl(static_cast<ULONG>(use)), winsock::htonl(static_cast<ULONG>(count))};
  WSABUF pieces[kGatherPieces];
  int64_t head_left = sizeof head;
  DWORD first = 0;         // the payload piece sending goes on in
  int64_t first_done = 0;  // bytes of it sent
  while (head_left > 0 || first < pieces_count) {
    DWORD n = 0;
    if (head_left > 0) {
      pieces[n++] = WSABUF{static_cast<ULONG>(head_left), reinterpret_cast<CHAR*>(head) + (sizeof head - head_left)};
    }
    for (DWORD p = first; p < pieces_count && n < kGatherPieces; ++p) {
      const int64_t skip = p == first ? first_done : 0;
      pieces[n++] = WSABUF{static_cast<ULONG>(payload[p].len - skip), payload[p].buf + skip};
    }
    DWORD sent = 0;
    if (WSASend(socket, pieces, n, &sent, 0, nullptr, nullptr) != 0 || sent == 0) return false;
    const auto from_head = std::min<int64_t>(head_left, sent);
    head_left -= from_head;
    int64_t more = int64_t{sent} - from_head;
    while (more > 0 && first < pieces_count) {
      const int64_t left = int64_t{payload[first].len} - first_done;
      if (more < left) {
        first_done += more;
        more = 0;
      } else {
        more -= left;
        ++first;
        first_done = 0;
      }
    }
    while (first < pieces_count && payload[first].len == 0) ++first;
  }
  return true;
}

// The transfer's head and the writer's message, out of the memory's own
// chunks with few system calls.
Gathered sb_send_gathered(btkSocketStream* s, int32_t use, btkMemStream& memory, int64_t count) {
  auto* store = dynamic_cast<btkMemoryBuf*>(memory.InputBuffer());
  if (store == nullptr || !store->Initialised() || count < 0 || count > int64_t{store->StoredSize()} ||
      s->Socket() == nullptr)
    return Gathered::kNotInPlace;
  btkMemoryArray& chunks = store->Array();
  const int64_t step = chunks.ChunkSize();
  if (step <= 0) return Gathered::kNotInPlace;
  std::vector<WSABUF> payload;
  for (int64_t at = 0; at < count; at += step) {
    char* chunk = chunks.Existing(static_cast<int>(at / step));
    if (chunk == nullptr) return Gathered::kNotInPlace;
    payload.push_back(WSABUF{static_cast<ULONG>(std::min(step, count - at)), chunk});
  }
  // Anything the stream still holds goes first.
  s->Flush();
  if (s->Failed()) return Gathered::kFailed;
  const auto socket = static_cast<SOCKET>(s->Socket()->Handle());
  return sb_send_pieces(socket, use, count, payload.data(), static_cast<DWORD>(payload.size())) ? Gathered::kSent
                                                                                                 : Gathered::kFailed;
}

// A source over bytes held in one piece goes out straight from them.
Gathered sb_send_view(btkSocketStream* s, int32_t use, btkIStream* source, int64_t count) {
  auto* view = dynamic_cast<btkBytesView*>(source->InputBuffer());
  if (view == nullptr || count < 0 || count > INT32_MAX || s->Socket() == nullptr) return Gathered::kNotInPlace;
  int64_t held = 0;
  const char* bytes = view->Unread(&held);
  if (held < count) return Gathered::kNotInPlace;
  s->Flush();
  if (s->Failed()) return Gathered::kFailed;
  const auto socket = static_cast<SOCKET>(s->Socket()->Handle());
  WSABUF payload{static_cast<ULONG>(count), const_cast<CHAR*>(bytes)};
  if (!sb_send_pieces(socket, use, count, &payload, count > 0 ? 1 : 0)) return Gathered::kFailed;
  view->Consume(count);
  return Gathered::kSent;
}

void sb_send(Tunnel* t) {
  btkSocketStream* s = t->stream.load();
  // Sent once per release, and never while the writer still writes.
  if (s == nullptr || !t->ready.exchange(false)) return;
  if (s->Failed()) return;
  btkIStream* source = t->source;
  btkMemStream& memory = t->out->Memory();
  if (source == nullptr) {
    memory.Seek(0, std::ios_base::in);
    t->remaining = memory.Size();
    memory.Seek(0, std::ios_base::in);
    source = &memory;
  }
  bool failed = false;
  Gathered gathered = Gathered::kNotInPlace;
  // The writer's message, or a source over bytes in one piece, goes out of
  // its own memory, without a copy.
  if (source == &memory) gathered = sb_send_gathered(s, t->use, memory, t->remaining);
  else gathered = sb_send_view(s, t->use, source, t->remaining);
  if (gathered != Gathered::kNotInPlace) {
    failed = gathered == Gathered::kFailed;
    t->remaining = 0;
  } else {
    s->PutInt(t->use);
    s->PutInt(static_cast<int32_t>(t->remaining));
  }
  while (t->remaining > 0 && !s->Failed()) {
    int want = static_cast<int>(std::min<int64_t>(kTransferBuffer, t->remaining));
    int got = source->Read(t->buffer.data(), want);
    if (got <= 0) break;
    s->Write(t->buffer.data(), got);
    t->remaining -= got;
  }
  // A source that ended early leaves the receiver short: the tunnel ends.
  bool short_source = t->remaining > 0;
  t->remaining = 0;
  s->Flush();
  if (failed || s->Failed() || short_source) {
    t->broken = true;
    sb_stream_drop(t->stream.exchange(nullptr));
    return;
  }
  if (t->source != nullptr) {
    t->source->Release();
    t->source = nullptr;
  } else {
    auto* store = dynamic_cast<btkPayloadMemory*>(memory.InputBuffer());
    if (store == nullptr || memory.Failed() || !store->Empty(kKeptPayload)) {
      btk_stream_close(&memory);
      sb_payload_open(memory);
    }
  }
  t->remaining = -1;
  btkSidebandState* st = t->state;
  std::lock_guard<std::mutex> lock(st->out_lock);
  st->idle[t->name].push_back(t);
}

// A tunnel done with a block: with no more blocks given to it, it waits for
// reuse on the idle stack of its name; a failed one is not used again.
void sb_block_done(Tunnel* t, bool failed) {
  btkSidebandState* st = t->state;
  std::lock_guard<std::mutex> lock(st->out_lock);
  --t->queued;
  auto q = st->queueing.find(t->name);
  if (failed) {
    if (q != st->queueing.end() && q->second == t) st->queueing.erase(q);
    return;
  }
  if (t->queued > 0) return;
  if (q != st->queueing.end() && q->second == t) st->queueing.erase(q);
  st->idle[t->name].push_back(t);
}

// Sends one block of a source stream: its bytes in one piece straight from
// them, else through the transfer buffer.
void sb_send_block(Tunnel* t, Parked block) {
  btkSocketStream* s = t->stream.load();
  bool failed = s == nullptr || s->Failed();
  if (!failed) {
    const Gathered gathered = sb_send_view(s, block.use, block.source, block.length);
    int64_t remaining = block.length;
    if (gathered != Gathered::kNotInPlace) {
      failed = gathered == Gathered::kFailed;
      remaining = 0;
    } else {
      s->PutInt(block.use);
      s->PutInt(static_cast<int32_t>(remaining));
    }
    while (remaining > 0 && !s->Failed()) {
      const int want = static_cast<int>(std::min<int64_t>(kTransferBuffer, remaining));
      const int got = block.source->Read(t->buffer.data(), want);
      if (got <= 0) break;
      s->Write(t->buffer.data(), got);
      remaining -= got;
    }
    s->Flush();
    // A source that ended early leaves the receiver short: the tunnel ends.
    failed = failed || s->Failed() || remaining > 0;
  }
  if (failed) {
    t->broken = true;
    sb_stream_drop(t->stream.exchange(nullptr));
  }
  block.source->Release();
  sb_block_done(t, failed);
}

// A block job: the blocks parked before the tunnel was connected go first.
void sb_send_blocks(Tunnel* t, Job* job) {
  if (job->source != nullptr) {
    t->parked.push_back(Parked{job->source, job->length, job->use});
    job->source = nullptr;  // the tunnel's now
  }
  // Before the peer connects the blocks wait; on a tunnel that failed they
  // go nowhere.
  if (t->stream.load() == nullptr && !t->broken.load()) return;
  while (!t->parked.empty()) {
    Parked block = t->parked.front();
    t->parked.pop_front();
    sb_send_block(t, block);
  }
}

// ---- receiving ---------------------------------------------------------------

// The last reference gone, the record waits on the free stack for the next transfer.
void sb_record_drop(SidebandInput* r) {
  if (r->refs.fetch_sub(1) != 1) return;
  r->pipe_.Reset();
  r->Rebind(&r->pipe_);
  btkSidebandState* st = r->state;
  std::lock_guard<std::mutex> lock(st->free_lock);
  st->free_inputs.push_back(r);
}

// A record with one reference: from the free stack, else new.
SidebandInput* sb_record_take(btkSidebandState* st) {
  {
    std::lock_guard<std::mutex> lock(st->free_lock);
    if (!st->free_inputs.empty()) {
      SidebandInput* r = st->free_inputs.back();
      st->free_inputs.pop_back();
      r->refs = 1;
      return r;
    }
  }
  return new SidebandInput(st);
}

bool sb_read_int(btkSocketStream* s, int32_t& value) {
  s->GetInt(value);
  return !s->Failed();
}

// Reads n body bytes from the tunnel straight into the pipe's blocks (into
// a scratch block once the pipe has ended: the tunnel must stay in step);
// false when the tunnel failed.
bool sb_copy_body(btkSocketStream* s, btkMemPipeBuf& pipe, int64_t n) {
  std::unique_ptr<char[]> scratch;
  while (n > 0) {
    size_t room = 0;
    char* at = pipe.Space(room);
    if (at == nullptr) {
      if (!scratch) scratch.reset(new char[kBodyPart]);
      at = scratch.get();
      room = kBodyPart;
    }
    int want = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(room), n));
    int got = s->Read(at, want);
    // Committed even when nothing came: the space may be a reader's memory.
    if (at != scratch.get()) pipe.Commit(static_cast<size_t>(std::max(got, 0)));
    if (got <= 0) return false;
    n -= got;
  }
  return true;
}

// Reads a transfer's body of that length (-1: chunks, ended by a chunk of
// 0) through fill(n), which takes n bytes from the tunnel; false when the
// tunnel failed.
template <class Fill>
bool sb_body(btkSocketStream* s, int32_t length, Fill fill) {
  if (length != -1) return length <= 0 || fill(length);
  for (;;) {
    int32_t chunk = 0;
    if (!sb_read_int(s, chunk) || chunk < 0) return false;
    if (chunk == 0) return true;
    if (!fill(chunk)) return false;
  }
}

// A reader's own room for its transfer: bytes beyond what its sink wants
// are read and dropped, so that the tunnel stays in step.
struct Flat {
  btkSidebandSink* sink;
  char* at = nullptr;
  int64_t room = 0;
  int64_t placed = 0;
  bool full = false;
};

bool sb_copy_flat(btkSocketStream* s, Flat& flat, int64_t n) {
  std::unique_ptr<char[]> scratch;
  while (n > 0) {
    if (flat.room == 0 && !flat.full) {
      flat.at = flat.sink->Room(flat.placed, &flat.room);
      flat.full = flat.at == nullptr || flat.room <= 0;
      if (flat.full) flat.room = 0;
    }
    char* at = flat.at;
    int64_t room = flat.room;
    if (flat.full) {
      if (!scratch) scratch.reset(new char[kBodyPart]);
      at = scratch.get();
      room = kBodyPart;
    }
    const int want = static_cast<int>(std::min<int64_t>({room, n, INT32_MAX}));
    const int got = s->Read(at, want);
    if (got <= 0) return false;
    if (!flat.full) {
      flat.at += got;
      flat.room -= got;
      flat.placed += got;
    }
    n -= got;
  }
  return true;
}

bool sb_connect(Tunnel* t) {
  auto* s = new btkSocketStream;
  if (!s->Connect(btkNetAddress(t->port, "127.0.0.1"), btkTimeVal{10, 0})) {
    delete s;
    return false;
  }
  s->Buffer()->SetReadTimeout(30, 0);
  s->PutInt(t->id);
  s->Flush();
  int32_t echo = -1;
  if (!sb_read_int(s, echo) || echo != t->id) {
    sb_stream_drop(s);
    return false;
  }
  s->Buffer()->SetReadTimeout(btkTimeVal::kForever, 0);
  t->stream = s;
  return true;
}

// Reads transfers until the one of own_use is in: into own's pipe, or with
// own null into flat (the tunnel connected and claimed by the caller). A
// transfer for a use not asked for yet goes into a record kept for its
// request.
bool sb_read_transfers(Tunnel* t, SidebandInput* own, int32_t own_use, Flat* flat) {
  btkSocketStream* s = t->stream.load();
  if (s == nullptr || s->Failed()) return false;
  for (;;) {
    int32_t use = 0, length = 0;
    if (!sb_read_int(s, use) || !sb_read_int(s, length)) return false;
    if (own == nullptr && use == own_use) {
      return sb_body(s, length, [&](int64_t n) { return sb_copy_flat(s, *flat, n); });
    }
    SidebandInput* r;
    {
      std::lock_guard<std::mutex> lock(t->lock);
      auto found = t->inputs.find(use);
      if (found != t->inputs.end()) {
        // Its map reference passes to this fill.
        r = found->second;
        t->inputs.erase(found);
        if (r != own) t->ahead.insert(use);
      } else {
        r = new SidebandInput(t->state);
        r->refs = 2;  // the map's (until its request) and this fill's
        t->inputs[use] = r;
        t->ahead.insert(use);
      }
    }
    // Another transfer's reader may be waiting for this job's own transfer,
    // which lies behind this one on the tunnel: this body goes in whole.
    if (r != own) r->pipe_.SetUnlimited();
    const bool ok = sb_body(s, length, [&](int64_t n) { return sb_copy_body(s, r->pipe_, n); });
    r->pipe_.End();
    sb_record_drop(r);  // the fill's
    if (!ok) return false;
    if (r == own) {
      sb_record_drop(own);  // the job's
      return true;
    }
  }
}

// A receive job: the transfer of the job's use into its record.
bool sb_receive(Tunnel* t, SidebandInput* own, int32_t own_use) {
  {
    std::lock_guard<std::mutex> lock(t->lock);
    if (t->ahead.erase(own_use) != 0) {
      // An earlier job has read this transfer already.
      auto it = t->inputs.find(own_use);
      if (it != t->inputs.end()) {
        t->inputs.erase(it);
        sb_record_drop(own);  // the map's
      }
      sb_record_drop(own);  // the job's
      return true;
    }
  }
  if (t->stream.load() == nullptr && t->port != -1 && !sb_connect(t)) return false;
  return sb_read_transfers(t, own, own_use, nullptr);
}

void sb_job(Job* job) {
  job->ran = true;
  Tunnel* t = job->tunnel;
  if (job->record == nullptr) {
    sb_send_blocks(t, job);
    sb_send(t);
    return;
  }
  if (!sb_receive(t, job->record, job->use)) {
    job->record->pipe_.End();
    std::lock_guard<std::mutex> lock(t->lock);
    auto it = t->inputs.find(job->use);
    if (it != t->inputs.end() && it->second == job->record) {
      t->inputs.erase(it);
      sb_record_drop(job->record);  // the map's
    }
    sb_record_drop(job->record);  // the job's
  }
}

DWORD sb_worker_main(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  std::unique_lock<std::mutex> hold(w->lock);
  for (;;) {
    w->ready.wait(hold, [w] { return (!w->jobs.empty() && !w->claimed) || (w->stopping && w->jobs.empty()); });
    if (w->jobs.empty()) break;
    Job* job = w->jobs.front();
    w->jobs.pop_front();
    w->running = true;
    hold.unlock();
    sb_job(job);
    sb_job_destroy(job, nullptr);
    hold.lock();
    w->running = false;
  }
  hold.unlock();
  w->Release();
  return 0;
}

// The caller's claim ends: jobs queued meanwhile go on.
void sb_unclaim(Tunnel* t) {
  Worker* w = t->worker;
  bool queued;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->claimed = false;
    queued = !w->jobs.empty();
  }
  if (queued) w->ready.notify_one();
}

Tunnel* sb_tunnel_new(btkSidebandState* st, const std::string& name) {
  auto* t = new Tunnel;
  t->connection = st->connection;
  t->state = st;
  t->name = name;
  auto* w = new Worker;
  HANDLE thread = CreateThread(nullptr, 0, sb_worker_main, w, 0, nullptr);
  if (thread == nullptr) {
    delete w;
    t->Release();
    return nullptr;
  }
  CloseHandle(thread);
  t->worker = w;
  return t;
}

// ---- the activation thread ---------------------------------------------------

void sb_activation(void* arg) {
  auto* st = static_cast<btkSidebandState*>(arg);
  while (!st->stopping.load()) {
    btkTimeVal wait{0, 200000};
    if (!st->server->WaitForClient(&wait)) continue;
    auto* s = new btkSocketStream;
    if (!st->server->AcceptStream(*s, btkTimeVal{0, 0})) {
      delete s;
      continue;
    }
    // A client that says nothing does not hold up the tunnels behind it.
    s->Buffer()->SetReadTimeout(10, 0);
    int32_t id = -1;
    if (!sb_read_int(s, id)) {
      sb_stream_drop(s);
      continue;
    }
    Tunnel* t = nullptr;
    {
      std::lock_guard<std::mutex> lock(st->out_lock);
      auto found = st->waiting.find(id);
      if (found != st->waiting.end()) {
        t = found->second;
        st->waiting.erase(found);
      }
    }
    if (t == nullptr) {
      sb_stream_drop(s);
      continue;
    }
    s->PutInt(id);
    s->Flush();
    s->Buffer()->SetReadTimeout(btkTimeVal::kForever, 0);
    t->stream = s;
    sb_post(t, nullptr, 0);  // a transfer released before now goes out
    std::lock_guard<std::mutex> lock(st->out_lock);
    if (st->waiting_count.fetch_sub(1) == 1) return;
  }
}

int32_t sb_new_id(btkSidebandState* st) {
  for (;;) {
    uint32_t r = 0;
    if (!plat::random_bytes(&r, sizeof r)) return -1;
    auto id = static_cast<int32_t>(r & 0x7FFFFFFFu);
    if (st->ids.insert(id).second) return id;
  }
}

}  // namespace

bool btk_sideband_parse(const char* request, int* port, int* id, int* use) {
  if (request == nullptr) return false;
  long values[3];
  const char* p = request;
  for (int i = 0; i < 3; ++i) {
    if (*p < '0' || *p > '9') return false;
    errno = 0;
    char* end = nullptr;
    values[i] = std::strtol(p, &end, 10);
    if (errno != 0 || values[i] > 0x7FFFFFFFL) return false;
    p = end;
    if (i < 2) {
      if (*p != '|') return false;
      ++p;
    }
  }
  if (*p != 0 || values[0] < 1 || values[0] > 65535) return false;
  *port = static_cast<int>(values[0]);
  *id = static_cast<int>(values[1]);
  *use = static_cast<int>(values[2]);
  return true;
}

namespace btk_sideband_impl {

// An idle tunnel of the name for one more transfer, else (for a block, when
// one is queueing blocks) the tunnel blocks of the name queue on, else a
// new one; null on failure. Called under the output side-band mutex.
Tunnel* sb_output_tunnel(btkSockConnection* c, btkSidebandState* st, const std::string& key, bool block) {
  Tunnel* t = nullptr;
  if (st->server == nullptr) {
    st->server = new btkServerSocket;
    // Only the peer on this machine connects: loopback alone.
    if (!st->server->Listen(0, "127.0.0.1")) {
      delete st->server;
      st->server = nullptr;
      return nullptr;
    }
  }
  auto& stack = st->idle[key];
  auto queueing = st->queueing.find(key);
  if (!stack.empty()) {
    t = stack.back();
    stack.pop_back();
    ++t->use;
  } else if (block && queueing != st->queueing.end() && !queueing->second->broken.load()) {
    t = queueing->second;
    ++t->use;
  } else {
    t = sb_tunnel_new(st, key);
    if (t == nullptr) return nullptr;
    t->buffer.resize(kTransferBuffer);
    t->out = new SidebandOutput(c, t);
    if (!sb_payload_open(t->out->Memory())) {
      t->Release();
      return nullptr;
    }
    t->id = sb_new_id(st);
    if (t->id < 0) {
      t->Release();
      return nullptr;
    }
    st->waiting[t->id] = t;
    st->all.push_back(t);
    if (st->waiting_count.fetch_add(1) == 0) {
      if (st->activation != nullptr) {
        st->activation->Join();
        st->activation->Release();
      }
      st->activation = btkThread::Create();
      if (st->activation == nullptr || !st->activation->SetRoutine(sb_activation, st, nullptr) ||
          st->activation->Start(nullptr) != 0) {
        st->waiting.erase(t->id);
        st->all.pop_back();
        st->waiting_count.fetch_sub(1);
        t->Release();
        return nullptr;
      }
    }
  }
  return t;
}

}  // namespace btk_sideband_impl

btkSockOSubStream* btk_sideband_open_output(btkSockConnection* c, btkSidebandState*& st, const char* name,
                                            btkString* request, btkIStream* source, int64_t length) {
  if (st == nullptr) {
    st = new btkSidebandState;
    st->connection = c;
  }
  std::lock_guard<std::mutex> lock(st->out_lock);
  Tunnel* t = sb_output_tunnel(c, st, name != nullptr ? name : "", false);
  if (t == nullptr) return nullptr;
  if (source != nullptr && length >= 0) {
    t->source = source;  // the caller's reference passes to the tunnel
    t->remaining = length;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%d|%d|%d", st->server->Port(), t->id, t->use);
  if (request != nullptr) *request = text;
  t->out->AddRef();  // the caller's
  return t->out;
}

bool btk_sideband_send_block(btkSockConnection* c, btkSidebandState*& st, const char* name, btkString* request,
                             btkIStream* source, int64_t length) {
  if (st == nullptr) {
    st = new btkSidebandState;
    st->connection = c;
  }
  std::lock_guard<std::mutex> lock(st->out_lock);
  const std::string key = name != nullptr ? name : "";
  Tunnel* t = sb_output_tunnel(c, st, key, true);
  if (t == nullptr) return false;
  // Posted under the mutex: blocks go out in the order of their use numbers.
  if (!sb_post(t, nullptr, t->use, source, length)) {
    // The tunnel is ending with its connection: it takes no more blocks.
    t->broken = true;
    return false;
  }
  ++t->queued;
  st->queueing[key] = t;
  char text[48];
  std::snprintf(text, sizeof text, "%d|%d|%d", st->server->Port(), t->id, t->use);
  if (request != nullptr) *request = text;
  return true;
}

btkIStream* btk_sideband_open_input(btkSockConnection* c, btkSidebandState*& st, const char* name,
                                    const char* request) {
  int port = 0, id = 0, use = 0;
  if (!btk_sideband_parse(request, &port, &id, &use)) return nullptr;
  if (st == nullptr) {
    st = new btkSidebandState;
    st->connection = c;
  }
  std::string key = name != nullptr ? name : "";
  std::lock_guard<std::mutex> lock(st->in_lock);
  auto& by_id = st->inputs[key];
  Tunnel* t = nullptr;
  auto found = by_id.find(id);
  if (found != by_id.end()) {
    t = found->second;
  } else {
    t = sb_tunnel_new(st, key);
    if (t == nullptr) return nullptr;
    t->port = port;
    t->id = id;
    by_id[id] = t;
    st->all.push_back(t);
  }
  SidebandInput* r;
  {
    std::lock_guard<std::mutex> tunnel_lock(t->lock);
    auto existing = t->inputs.find(use);
    if (existing != t->inputs.end()) {
      r = existing->second;
    } else {
      r = sb_record_take(st);  // the map's reference
      t->inputs[use] = r;
    }
  }
  r->refs.fetch_add(2);  // the caller's and the job's
  if (!sb_post(t, r, use)) {
    r->refs.fetch_sub(2);
    return nullptr;
  }
  return r;
}

btkSidebandTurn* btk_sideband_claim(btkSidebandState* st, const char* name, const char* request) {
  int port = 0, id = 0, use = 0;
  if (st == nullptr || !btk_sideband_parse(request, &port, &id, &use)) return nullptr;
  Tunnel* t = nullptr;
  {
    std::lock_guard<std::mutex> lock(st->in_lock);
    auto by_id = st->inputs.find(name != nullptr ? name : "");
    if (by_id == st->inputs.end()) return nullptr;
    auto found = by_id->second.find(id);
    if (found == by_id->second.end()) return nullptr;
    t = found->second;
    // Held like a job's: the tunnel and the connection stay while it reads.
    t->AddRef();
    t->connection->AddRef();
  }
  Worker* w = t->worker;
  bool claimed = false;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    if (!w->stopping && !w->running && !w->claimed && w->jobs.empty()) claimed = w->claimed = true;
  }
  if (claimed) {
    // Its connect and a transfer read ahead of its request stay the job's.
    btkSocketStream* s = t->stream.load();
    std::lock_guard<std::mutex> lock(t->lock);
    if (s == nullptr || s->Failed() || t->ahead.count(use) != 0 || t->inputs.count(use) != 0) {
      sb_unclaim(t);
      claimed = false;
    }
  }
  if (!claimed) {
    t->connection->Release();
    t->Release();
    return nullptr;
  }
  return new btkSidebandTurn{t, use};
}

bool btk_sideband_read_claimed(btkSidebandTurn* turn, btkSidebandSink* sink, int64_t* placed) {
  auto* t = static_cast<Tunnel*>(turn->tunnel);
  Flat flat{sink};
  const bool ok = sb_read_transfers(t, nullptr, turn->use, &flat);
  *placed = flat.placed;
  sb_unclaim(t);
  btkSockConnection* c = t->connection;
  t->Release();
  c->Release();
  delete turn;
  return ok;
}

bool btk_sideband_close_input(btkIStream* stream) {
  auto* r = dynamic_cast<SidebandInput*>(stream);
  if (r == nullptr) return false;
  sb_record_drop(r);
  return true;
}

int btk_sideband_idle(btkSidebandState* st, const char* name) {
  if (st == nullptr) return 0;
  std::lock_guard<std::mutex> lock(st->out_lock);
  auto found = st->idle.find(name != nullptr ? name : "");
  return found == st->idle.end() ? 0 : static_cast<int>(found->second.size());
}

void btk_sideband_stop(btkSidebandState* st) {
  if (st != nullptr) st->stopping = true;
}

void btk_sideband_shutdown(btkSidebandState*& st) {
  if (st == nullptr) return;
  st->stopping = true;
  if (st->activation != nullptr) {
    st->activation->Join();
    st->activation->Release();
  }
  for (Tunnel* t : st->all) t->Release();
  for (SidebandInput* r : st->free_inputs) delete r;
  delete st->server;
  delete st;
  st = nullptr;
}
