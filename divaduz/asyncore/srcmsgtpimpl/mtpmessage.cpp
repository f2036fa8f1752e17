// Messages and peers of the message transport, and the bounded record
// reader they are read with.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "asyncore/btkmsgtp.h"
#include "rtlcore/rtlcore.h"
#include "srcmsgtpimpl/mtpidentity.h"
#include "srcmsgtpimpl/mtpkept.h"
#include "srcmsgtpimpl/mtprecord.h"
#include "srcmsgtpimpl/mtprefs.h"

namespace {

constexpr int kMessageChunk = 8192;
// A message read from a stream starts with this much room and doubles it
// as the bytes come, so that large reads go straight into it while memory
// stays within twice what arrived.
constexpr int64_t kMessageFirstRoom = 65536;

// Large message memory is kept for the next large message: the allocator
// maps blocks of this size and more afresh each time and returns them when
// freed, so every page would be faulted in again.
constexpr size_t kKeptSmallest = 131072;
constexpr size_t kKeptLargest = 8388608;
constexpr size_t kKeptTotal = 16777216;

struct KeptBlock {
  uint8_t* bytes;
  size_t capacity;
};

struct KeptBlocks {
  std::mutex lock;
  std::vector<KeptBlock> blocks;
  size_t total = 0;
};

KeptBlocks& kept_blocks() {
  static auto* kept = new KeptBlocks();  // never destroyed: buffers may outlive static destruction
  return *kept;
}

// Keeps the block for a later buffer, or frees it.
void block_let_go(uint8_t* bytes, size_t capacity) {
  if (bytes == nullptr) return;
  if (capacity >= kKeptSmallest && capacity <= kKeptLargest) {
    KeptBlocks& kept = kept_blocks();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.total + capacity <= kKeptTotal) {
      kept.blocks.push_back(KeptBlock{bytes, capacity});
      kept.total += capacity;
      return;
    }
  }
  delete[] bytes;
}

// The smallest kept block of at least n bytes ({null, 0} when none).
KeptBlock block_take_kept(size_t n) {
  KeptBlocks& kept = kept_blocks();
  std::lock_guard<std::mutex> hold(kept.lock);
  auto best = kept.blocks.end();
  for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
    if (it->capacity >= n && (best == kept.blocks.end() || it->capacity < best->capacity)) best = it;
  }
  if (best == kept.blocks.end()) return KeptBlock{nullptr, 0};
  const KeptBlock taken = *best;
  *best = kept.blocks.back();
  kept.blocks.pop_back();
  kept.total -= taken.capacity;
  return taken;
}

void message_mark_malformed(btkIStream* in) {
  if (!in->HasError()) in->SetState(BTK_STREAM_FORMAT);
}

}  // namespace

// ---- kept memory ------------------------------------------------------------

namespace btk_mtp_kept {
namespace {

// A thread keeps up to kLocalMost blocks of a kind and trades kBatch at a
// time with the shared store, which holds up to kSharedBytes of each kind:
// enough for the messages a busy connection has under way at once (a
// reader may be thousands ahead of its user). The store keeps the chains
// it is given whole and hands one out whole: the blocks come from another
// processor's cache, and walking a chain under the lock would wait for
// each of them in turn.
constexpr int kLocalMost = 64;
constexpr int kBatch = 32;
constexpr size_t kSharedBytes = 4194304;

struct Node {
  Node* next;        // within a chain
  Node* next_chain;  // the store's next chain (its first block only)
  int count;         // the blocks of the chain (its first block only)
};

struct Store {
  std::mutex lock;
  Node* chains = nullptr;
  std::atomic<int> count{0};  // blocks; written under the lock, read without it to skip an empty store
};

Store* stores() {
  static auto* all = new Store[kKinds];  // never destroyed: blocks may go after static destruction
  return all;
}

// The store takes the chain of count blocks whole when it has room; else
// it is freed.
void store_put(Kind kind, size_t size, Node* chain, int count) {
  Store& s = stores()[kind];
  const int most = size > 0 ? static_cast<int>(kSharedBytes / size) : 0;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.count.load(std::memory_order_relaxed) + count <= most) {
      chain->count = count;
      chain->next_chain = s.chains;
      s.chains = chain;
      s.count.store(s.count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
      return;
    }
  }
  while (chain != nullptr) {
    Node* next = chain->next;
    btk_free(chain);
    chain = next;
  }
}

thread_local bool t_gone = false;
struct Local {
  Node* chain[kKinds] = {};
  int count[kKinds] = {};
  size_t size[kKinds] = {};
  Local() = default;
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  ~Local() {
    t_gone = true;
    for (int k = 0; k < kKinds; ++k)
      if (chain[k] != nullptr) store_put(static_cast<Kind>(k), size[k], chain[k], count[k]);
  }
};
thread_local Local t_local;

}  // namespace

void* Take(Kind kind, size_t size, size_t own) {
#if defined(__SANITIZE_ADDRESS__)
  // Blocks freed for good let the address checker see a late use.
  (void)kind, (void)own;
  return btk_alloc(size);
#else
  if (size != own || size < sizeof(Node) || t_gone) return btk_alloc(size);
  Local& l = t_local;
  l.size[kind] = size;
  Store& s = stores()[kind];
  if (l.count[kind] == 0 && s.count.load(std::memory_order_relaxed) > 0) {
    std::lock_guard<std::mutex> hold(s.lock);
    if (Node* chain = s.chains) {
      s.chains = chain->next_chain;
      s.count.store(s.count.load(std::memory_order_relaxed) - chain->count, std::memory_order_relaxed);
      l.chain[kind] = chain;
      l.count[kind] = chain->count;
    }
  }
  Node* n = l.chain[kind];
  if (n == nullptr) return btk_alloc(size);
  Node* next = n->next;
  l.chain[kind] = next;
  --l.count[kind];
  // The next block is fetched for writing now, while this one is used,
  // rather than when it is needed.
  if (next != nullptr)
    for (size_t at = 0; at < size; at += 64) __builtin_prefetch(reinterpret_cast<char*>(next) + at, 1);
  std::memset(static_cast<void*>(n), 0, size);
  return n;
#endif
}

void Give(Kind kind, void* block, size_t size, size_t own) {
  if (block == nullptr) return;
#if defined(__SANITIZE_ADDRESS__)
  (void)kind, (void)size, (void)own;
  btk_free(block);
#else
  if (size != own || size < sizeof(Node)) return btk_free(block);
  auto* n = static_cast<Node*>(block);
  if (t_gone) {
    n->next = nullptr;
    return store_put(kind, size, n, 1);
  }
  Local& l = t_local;
  l.size[kind] = size;
  n->next = l.chain[kind];
  l.chain[kind] = n;
  if (++l.count[kind] <= kLocalMost) return;
  // A batch goes to the store: this thread frees more than it makes.
  Node* batch = l.chain[kind];
  Node* last = batch;
  for (int i = 1; i < kBatch; ++i) last = last->next;
  l.chain[kind] = last->next;
  last->next = nullptr;
  l.count[kind] -= kBatch;
  store_put(kind, size, batch, kBatch);
#endif
}

}  // namespace btk_mtp_kept

void* btkMessage::operator new(size_t size) noexcept {
  return btk_mtp_kept::Take(btk_mtp_kept::kMessage, size, sizeof(btkMessage));
}
void btkMessage::operator delete(void* block, size_t size) {
  btk_mtp_kept::Give(btk_mtp_kept::kMessage, block, size, sizeof(btkMessage));
}
void* btkMsgBuffer::operator new(size_t size) noexcept {
  return btk_mtp_kept::Take(btk_mtp_kept::kBuffer, size, sizeof(btkMsgBuffer));
}
void btkMsgBuffer::operator delete(void* block, size_t size) {
  btk_mtp_kept::Give(btk_mtp_kept::kBuffer, block, size, sizeof(btkMsgBuffer));
}

// ---- the record reader ------------------------------------------------------

bool btkMsgRecordReader::Fits(int64_t n) {
  // Bytes in memory stay readable after the stream's end that cut them short.
  if (bytes_ == nullptr && in_->HasError()) return false;
  if (n < 0 || n > left_) {
    message_mark_malformed(in_);
    return false;
  }
  return true;
}

bool btkMsgRecordReader::FillSlow(void* out, int64_t n) {
  if (bytes_ != nullptr) {
    if (n < 0 || n > left_) {
      message_mark_malformed(in_);
      return false;
    }
    if (n > available_) return false;  // the stream ended or failed before them
    if (n > 0) std::memcpy(out, bytes_, static_cast<size_t>(n));
    bytes_ += n;
    available_ -= n;
    left_ -= n;
    return true;
  }
  if (!Fits(n)) return false;
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    int got = in_->Read(p, static_cast<int>(std::min<int64_t>(n, kMessageChunk)));
    if (got <= 0) return false;
    p += got;
    n -= got;
    left_ -= got;
  }
  return true;
}

bool btkMsgRecordReader::Bytes(std::vector<uint8_t>* out, int32_t n) {
  out->clear();
  if (!Fits(n)) return false;
  // Grown as the bytes come: a length alone never reserves memory.
  while (static_cast<int32_t>(out->size()) < n) {
    size_t have = out->size();
    size_t step = std::min<size_t>(static_cast<size_t>(n) - have, kMessageChunk);
    out->resize(have + step);
    if (!Fill(out->data() + have, static_cast<int64_t>(step))) return false;
  }
  return true;
}

bool btkMsgRecordReader::Text(btkString* out) {
  int32_t n = 0;
  std::vector<uint8_t> bytes;
  if (!I32(&n) || !Bytes(&bytes, n)) return false;
  *out = btkString(reinterpret_cast<const char*>(bytes.data()), n);
  return true;
}

// ---- the peer memo ----------------------------------------------------------

btkMsgPeerMemo::~btkMsgPeerMemo() {
  for (Entry& e : entries_)
    if (e.peer != nullptr) e.peer->Release();
}

btkMsgPeer* btkMsgPeerMemo::Find(int slot, const uint8_t* bytes, int size) {
  Entry& e = entries_[slot];
  if (e.peer == nullptr || e.size != size || std::memcmp(e.bytes, bytes, static_cast<size_t>(size)) != 0)
    return nullptr;
  return e.peer;
}

void btkMsgPeerMemo::Keep(int slot, const uint8_t* bytes, int size, btkMsgPeer* peer) {
  if (size < 0 || size > kLargest) return;
  Entry& e = entries_[slot];
  // Its identifier is worked out now: a shared peer is never written again.
  uint8_t id[16];
  peer->GetId(id);
  peer->AddRef();
  if (e.peer != nullptr) e.peer->Release();
  e.peer = peer;
  e.size = size;
  if (size > 0) std::memcpy(e.bytes, bytes, static_cast<size_t>(size));
}

uint8_t* btkMsgPeerMemo::Record(int32_t size) {
  if (size < 0 || size > kWholeRecord) return nullptr;
  try {
    if (record_.size() < static_cast<size_t>(size)) record_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return record_.data();
}

// ---- messages ---------------------------------------------------------------

btkMsgBuffer::~btkMsgBuffer() {
  if (bytes_ != small_) block_let_go(bytes_, capacity_);
}

bool btkMsgBuffer::TakeKept(size_t n) {
  if (bytes_ != nullptr) return false;
  const KeptBlock taken = block_take_kept(std::max(n, kKeptSmallest));
  if (taken.bytes == nullptr) return false;
  bytes_ = taken.bytes;
  capacity_ = taken.capacity;
  return true;
}

bool btkMsgBuffer::Reserve(size_t n) {
  if (n <= capacity_) return true;
  if (bytes_ == nullptr && n <= sizeof small_) {
    // A small message's bytes live in the buffer itself.
    bytes_ = small_;
    capacity_ = sizeof small_;
    return true;
  }
  const size_t room = std::max(n, capacity_ * 2);
  KeptBlock grown = room >= kKeptSmallest ? block_take_kept(room) : KeptBlock{nullptr, 0};
  if (grown.bytes == nullptr) {
    grown.bytes = new (std::nothrow) uint8_t[room];
    grown.capacity = room;
  }
  if (grown.bytes == nullptr) return false;
  if (size_ > 0) std::memcpy(grown.bytes, bytes_, size_);
  if (bytes_ != small_) block_let_go(bytes_, capacity_);
  bytes_ = grown.bytes;
  capacity_ = grown.capacity;
  return true;
}

uint8_t* btkMsgBuffer::Extend(int count) {
  const size_t at = size_;
  if (!Reserve(at + static_cast<size_t>(std::max(count, 0)))) return nullptr;
  size_ = at + static_cast<size_t>(std::max(count, 0));
  return bytes_ + at;
}

void btkMsgBuffer::Shrink(int size) {
  if (size >= 0 && static_cast<size_t>(size) < size_) size_ = static_cast<size_t>(size);
}

bool btkMsgBuffer::Append(const void* bytes, int count) {
  if (count <= 0) return true;
  uint8_t* at = Extend(count);
  if (at == nullptr) return false;
  std::memcpy(at, bytes, static_cast<size_t>(count));
  return true;
}

btkMessage::btkMessage(btkIStream* in, int size) { ReadFrom(in, size); }

btkMessage::~btkMessage() { Clear(); }

void btkMessage::Clear() {
  btk_mtp_refs::Release(data_);
  data_ = nullptr;
  size_ = 0;
}

int btkMessage::WriteTo(btkOStream* out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (out->Failed()) return BTK_MTP_E_STREAM;
  if (data_ == nullptr || size_ == 0) return 0;
  out->Write(data_->Bytes(), size_);
  return out->Failed() ? BTK_MTP_E_STREAM : 0;
}

int btkMessage::ReadFrom(btkIStream* in, int size) {
  if (in == nullptr) return BTK_MTP_E_NULL;
  Clear();
  auto* buffer = new btkMsgBuffer();
  if (buffer == nullptr) return BTK_MTP_E_NO_MEMORY;
  int64_t copied = 0;
  int64_t room = 0;
  uint8_t* base = nullptr;
  int status = 0;
  // Memory kept from an earlier large message is no allocation: a large
  // message takes all of it it needs at once, and its bytes can go
  // straight into it.
  if (size > kMessageFirstRoom) buffer->TakeKept(static_cast<size_t>(size));
  while (size < 0 || copied < size) {
    if (copied == room) {
      int64_t next = std::min<int64_t>(std::max(kMessageFirstRoom, room * 2), INT32_MAX);
      // Room already held is used whole.
      next = std::max<int64_t>(next, std::min<int64_t>(static_cast<int64_t>(buffer->Capacity()), INT32_MAX));
      if (size >= 0) next = std::min<int64_t>(next, size);
      if (next <= room) {
        // Full at the largest size a message has: more input is too much.
        char more = 0;
        if (in->Read(&more, 1) > 0) status = BTK_MTP_E_COUNT;
        break;
      }
      uint8_t* fresh = buffer->Extend(static_cast<int>(next - room));
      if (fresh == nullptr) {
        status = BTK_MTP_E_NO_MEMORY;
        break;
      }
      base = fresh - room;
      room = next;
    }
    int got = in->Read(base + copied, static_cast<int>(room - copied));
    if (got <= 0) break;
    copied += got;
  }
  if (status == 0 && size >= 0 && copied != size) status = BTK_MTP_E_COUNT;
  if (status != 0) {
    buffer->Release();
    return status;
  }
  buffer->Shrink(static_cast<int>(copied));
  data_ = buffer;
  size_ = static_cast<int32_t>(copied);
  return 0;
}

btkMessageFill::~btkMessageFill() {
  if (buffer_ != nullptr) buffer_->Release();
}

uint8_t* btkMessageFill::Room(int64_t placed, int64_t* room) {
  *room = 0;
  if (out_of_memory_ || placed < 0 || placed >= size_) return nullptr;
  if (placed < held_) {
    *room = held_ - placed;
    return base_ + placed;
  }
  if (buffer_ == nullptr) {
    buffer_ = new btkMsgBuffer();
    if (buffer_ == nullptr) {
      out_of_memory_ = true;
      return nullptr;
    }
    if (size_ > kMessageFirstRoom) buffer_->TakeKept(static_cast<size_t>(size_));
  }
  int64_t next = std::max(kMessageFirstRoom, held_ * 2);
  next = std::max<int64_t>(next, std::min<int64_t>(static_cast<int64_t>(buffer_->Capacity()), INT32_MAX));
  next = std::min<int64_t>(next, size_);
  uint8_t* fresh = buffer_->Extend(static_cast<int>(next - held_));
  if (fresh == nullptr) {
    out_of_memory_ = true;
    return nullptr;
  }
  base_ = fresh - held_;
  held_ = next;
  *room = held_ - placed;
  return base_ + placed;
}

int btkMessageFill::Finish(btkMessage* message, int64_t placed) {
  if (out_of_memory_) return BTK_MTP_E_NO_MEMORY;
  if (placed != size_) return BTK_MTP_E_COUNT;
  if (size_ == 0) {
    message->Clear();
    return 0;
  }
  return message->SetData(buffer_, size_);
}

int btkMessage::SetBytes(const uint8_t* bytes, int size) {
  if (size < 0 || (bytes == nullptr && size > 0)) return BTK_MTP_E_NULL;
  Clear();
  if (size == 0) return 0;
  auto* buffer = new btkMsgBuffer();
  if (buffer == nullptr || !buffer->Append(bytes, size)) {
    if (buffer != nullptr) buffer->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  data_ = buffer;
  size_ = size;
  return 0;
}

int btkMessage::SetData(btkMsgBuffer* buffer, int size) {
  if (buffer == nullptr || size < -1 || size > buffer->Size()) return BTK_MTP_E_NULL;
  Clear();
  if (size == -1) size = buffer->Size();
  if (size != 0) {
    buffer->AddRef();
    data_ = buffer;
  }
  size_ = size;
  return 0;
}

int btkMessage::TakeData(btkMsgBuffer** out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (*out != nullptr) (*out)->Release();
  *out = data_;
  data_ = nullptr;
  size_ = 0;
  return 0;
}

// ---- peers ------------------------------------------------------------------

btkMsgPeer::~btkMsgPeer() {
  for (btkCommEndpoint* p : points_) p->Release();
}

const char* btkMsgPeer::GetName(btkString* name) {
  const char* text = name_offset_ < 0 ? "" : url_.Text() + name_offset_;
  if (name != nullptr) *name = btkString(text);
  return text;
}

void btkMsgPeer::GetId(uint8_t out[16]) {
  if (!id_computed_) {
    mtp::id_from_text(GetName(nullptr), id_);
    id_computed_ = true;
  }
  std::memcpy(out, id_, 16);
}

int btkMsgPeer::CheckFlag(int32_t flag) { return flag != 0 ? 0 : BTK_MTP_E_NULL; }

int btkMsgPeer::SetURL(const char* url) {
  if (url == nullptr || *url == 0) return BTK_MTP_E_NULL;
  url_ = btkString(url);
  const char* slash = std::strrchr(url_.Text(), '/');
  name_offset_ = slash == nullptr ? 0 : static_cast<int32_t>(slash + 1 - url_.Text());
  return 0;
}

bool btkMsgPeer::AddConnectionPoint(btkCommEndpoint* point) {
  if (point == nullptr) return false;
  try {
    points_.push_back(point);
  } catch (const std::bad_alloc&) {
    return false;
  }
  point->AddRef();
  return true;
}

btkCommEndpoint* btkMsgPeer::FindConnectionPoint(btkCommTransport** link) {
  for (btkCommEndpoint* p : points_) {
    btkCommTransport* t = btkResolveTransport(p->Url().Text(), -1, -1, nullptr);
    if (t != nullptr) {
      if (link != nullptr) *link = t;
      return p;
    }
  }
  return nullptr;
}

int btkMsgPeer::SetUserData(const void* bytes, int length) {
  return btkMsgCopyUserData(user_data_, bytes, length);
}

const uint8_t* btkMsgPeer::UserData(int* length) const {
  if (length != nullptr) *length = static_cast<int>(user_data_.size());
  return user_data_.empty() ? nullptr : user_data_.data();
}

btkMsgPeer* btkMsgPeer::Clone() {
  auto* copy = new btkMsgPeer();
  if (copy == nullptr) return nullptr;
  copy->value_a = value_a;
  copy->value_b = value_b;
  copy->label = label;
  copy->url_ = url_;
  copy->name_offset_ = name_offset_;
  std::memcpy(copy->id_, id_, 16);
  copy->id_computed_ = id_computed_;
  if (copy->SetUserData(user_data_.data(), static_cast<int>(user_data_.size())) != 0) {
    copy->Release();
    return nullptr;
  }
  // Each point is made anew from its URL; the copies stop at the first
  // that cannot be made.
  for (btkCommEndpoint* p : points_) {
    btkCommEndpoint* point = nullptr;
    if (btkCreateEndpointFor(&point, p->Url().Text()) != 0) break;
    bool kept = copy->AddConnectionPoint(point);
    point->Release();
    if (!kept) break;
  }
  return copy;
}

void btkMsgPeer::WriteRecord(btkMsgRecordWriter& w) {
  // Sized first, then placed in one piece of the writer's memory.
  size_t size = 2 + 2 + 4 + static_cast<size_t>(label.Length()) + 4 + static_cast<size_t>(url_.Length()) + 4 + 4 +
                user_data_.size();
  for (btkCommEndpoint* p : points_) size += 4 + static_cast<size_t>(p->Url().Length());
  char* b = w.Extend(size);
  b = btkMsgRecordWriter::Place16(b, static_cast<int16_t>(value_a));
  b = btkMsgRecordWriter::Place16(b, static_cast<int16_t>(value_b));
  b = btkMsgRecordWriter::PlaceText(b, label);
  b = btkMsgRecordWriter::PlaceText(b, url_);
  b = btkMsgRecordWriter::Place32(b, static_cast<int32_t>(points_.size()));
  for (btkCommEndpoint* p : points_) b = btkMsgRecordWriter::PlaceText(b, p->Url());
  b = btkMsgRecordWriter::Place32(b, static_cast<int32_t>(user_data_.size()));
  btkMsgRecordWriter::PlaceRaw(b, user_data_.data(), user_data_.size());
}

int btkMsgPeer::WriteTo(btkOStream* out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (out->Failed()) return BTK_MTP_E_STREAM;
  btkMsgRecordWriter w;
  WriteRecord(w);
  out->Write(w.Bytes().data(), static_cast<int>(w.Bytes().size()));
  return out->Failed() ? BTK_MTP_E_STREAM : 0;
}

int btkMsgPeer::ReadFrom(btkIStream* in) {
  if (in == nullptr) return BTK_MTP_E_NULL;
  if (in->Failed()) return BTK_MTP_E_STREAM;
  btkMsgRecordReader reader(in, -1);
  return ReadRecord(reader);
}

int btkMsgPeer::ReadRecord(btkMsgRecordReader& reader) {
  int16_t a = 0, b = 0;
  int32_t count = 0;
  btkString url;
  if (!reader.I16(&a) || !reader.I16(&b) || !reader.Text(&label) || !reader.Text(&url) || !reader.I32(&count))
    return BTK_MTP_E_STREAM;
  value_a = static_cast<uint16_t>(a);
  value_b = static_cast<uint16_t>(b);
  SetURL(url.Text());
  // Every point takes at least its four-byte length.
  if (!reader.Fits(int64_t{count} * 4)) return BTK_MTP_E_STREAM;
  std::vector<btkCommEndpoint*> points;
  int status = 0;
  for (int32_t i = 0; i < count && status == 0; ++i) {
    btkString text;
    btkCommEndpoint* point = nullptr;
    if (!reader.Text(&text)) {
      status = BTK_MTP_E_STREAM;
    } else if ((status = btkCreateEndpointFor(&point, text.Text())) == 0) {
      points.push_back(point);
    }
  }
  int32_t length = 0;
  if (status == 0 && (!reader.I32(&length) || !reader.Bytes(&user_data_, length))) status = BTK_MTP_E_STREAM;
  for (btkCommEndpoint* p : points) {
    if (status == 0) AddConnectionPoint(p);
    p->Release();
  }
  return status;
}
