// Envelopes of the message transport: the header, the two peer sections,
// user data and the message or its side-band reference, as one record that
// starts with its own length.
#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

#include "asyncore/btkmsgtp.h"
#include "srcmsgtpimpl/mtpkept.h"
#include "srcmsgtpimpl/mtprecord.h"
#include "srcmsgtpimpl/mtprefs.h"

namespace {

void envelope_mark_malformed(btkIStream* in) {
  if (!in->HasError()) in->SetState(BTK_STREAM_FORMAT);
}

// The head's fields of fixed size: its length, the marker, the header
// word, the eight words, six reserved ones, and four one-byte fields.
constexpr int64_t kFixedHead = 4 + 4 + 2 + 8 * 8 + 6 * 8 + 4;
// Messages up to this size are copied into the record's head buffer.
constexpr int kWholeWrite = 16384;

}  // namespace

void* btkMsgEnvelope::operator new(size_t size) noexcept {
  return btk_mtp_kept::Take(btk_mtp_kept::kEnvelope, size, sizeof(btkMsgEnvelope));
}
void btkMsgEnvelope::operator delete(void* block, size_t size) {
  btk_mtp_kept::Give(btk_mtp_kept::kEnvelope, block, size, sizeof(btkMsgEnvelope));
}

btkMsgEnvelope::btkMsgEnvelope(uint8_t type, bool recoverable)
    : class_(1), type_(type), recoverable_(recoverable ? 1 : 0) {}

btkMsgEnvelope::~btkMsgEnvelope() {
  Clear();
  btk_mtp_refs::Release(source_);
  btk_mtp_refs::Release(destination_);
}

bool btkMsgEnvelope::Keep(btkMsgPeer** slot, btkMsgPeer* peer, bool copy) {
  if (*slot != nullptr) (*slot)->Release();
  *slot = nullptr;
  if (peer == nullptr) return true;
  if (copy) {
    *slot = peer->Clone();
    return *slot != nullptr;
  }
  peer->AddRef();
  *slot = peer;
  return true;
}

bool btkMsgEnvelope::SetDestination(btkMsgPeer* peer, bool copy) { return Keep(&destination_, peer, copy); }
bool btkMsgEnvelope::SetSource(btkMsgPeer* peer, bool copy) { return Keep(&source_, peer, copy); }

const char* btkMsgEnvelope::GetDestinationName(btkString* name) {
  if (destination_ != nullptr) return destination_->GetName(name);
  if (name != nullptr) *name = btkString("");
  return "";
}

const char* btkMsgEnvelope::GetSourceName(btkString* name) {
  if (source_ != nullptr) return source_->GetName(name);
  if (name != nullptr) *name = btkString("");
  return "";
}

void btkMsgEnvelope::GetDestinationId(uint8_t out[16]) {
  if (destination_ != nullptr) return destination_->GetId(out);
  std::memset(out, 0, 16);
}

void btkMsgEnvelope::GetSourceId(uint8_t out[16]) {
  if (source_ != nullptr) return source_->GetId(out);
  std::memset(out, 0, 16);
}

bool btkMsgEnvelope::CreateReply(btkMsgEnvelope** out) {
  if (out == nullptr) return false;
  auto* reply = new btkMsgEnvelope();
  if (reply == nullptr) return false;
  reply->SetDestination(source_, false);
  reply->words_[1] = words_[0];
  reply->words_[3] = words_[2];
  reply->words_[5] = words_[4];
  if (*out != nullptr) (*out)->Release();
  *out = reply;
  return true;
}

int btkMsgEnvelope::GetMessageSize() {
  if (!sb_request_.IsEmpty()) return sb_size_;
  return message_ != nullptr ? message_->Size() : 0;
}

int btkMsgEnvelope::SetMessage(btkMessage* message) {
  if (message == nullptr) return BTK_MTP_E_NULL;
  message->AddRef();
  Clear();
  message_ = message;
  return 0;
}

int btkMsgEnvelope::TakeMessage(btkMessage** out) {
  if (out != nullptr && *out != nullptr) return BTK_MTP_E_NULL;
  if (out != nullptr) {
    *out = message_;
    message_ = nullptr;
  }
  Clear();
  return 0;
}

void btkMsgEnvelope::Clear() {
  sb_request_ = btkString("");
  sb_size_ = 0;
  if (message_ != nullptr) message_->Release();
  message_ = nullptr;
}

void btkMsgEnvelope::SetSideBand(const char* request, int size) {
  sb_request_ = btkString(request != nullptr ? request : "");
  sb_size_ = size;
}

int btkMsgEnvelope::SetUserData(const void* bytes, int length) {
  return btkMsgCopyUserData(user_data_, bytes, length);
}

const uint8_t* btkMsgEnvelope::GetUserData(int* length) const {
  if (length != nullptr) *length = static_cast<int>(user_data_.size());
  return user_data_.empty() ? nullptr : user_data_.data();
}

int btkMsgEnvelope::Write(btkOStream* out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (out->Failed()) return (out->State() & BTK_STREAM_EOF) != 0 ? BTK_MTP_E_AT_END : BTK_MTP_E_FAILED;
  const bool side_band = !sb_request_.IsEmpty();
  // What surely does not fit is not even put together.
  if (static_cast<int64_t>(user_data_.size()) + (side_band ? int64_t{sb_request_.Length()} : GetMessageSize()) >
      BTK_MTP_MAX_ENVELOPE)
    return BTK_MTP_E_COUNT;
  // One buffer for the record (with a small message, all of it): its
  // lengths are filled in once the parts after them are written. Kept per
  // thread, so that a record costs no fresh memory.
  thread_local btkMsgRecordWriter all;
  using W = btkMsgRecordWriter;
  std::string& bytes = all.Bytes();
  bytes.clear();
  // The total and the fixed head in one piece; the room comes zeroed, so
  // the lengths filled in later and the reserved words are written already.
  char* b = all.Extend(4 + kFixedHead) + 12;
  b = W::Place16(b, static_cast<int16_t>(header_word));
  for (int64_t w : words_) b = W::Place64(b, w);
  b += 6 * 8;
  b[0] = static_cast<char>(class_);
  b[1] = static_cast<char>(type_);
  b[2] = static_cast<char>(side_band ? 1 : 0);
  b[3] = static_cast<char>(recoverable_);
  const size_t head_at = 8;
  for (btkMsgPeer* peer : {source_, destination_}) {
    if (peer == nullptr) {
      W::Place32(all.Extend(4), -1);
      continue;
    }
    const size_t length_at = bytes.size();
    all.Extend(8);  // the length and the section's own first word
    peer->WriteRecord(all);
    all.Put32(length_at, static_cast<int32_t>(bytes.size() - length_at - 4));
  }
  if (user_data_.empty()) {
    W::Place32(all.Extend(4), -1);
  } else {
    b = all.Extend(4 + user_data_.size());
    W::PlaceRaw(W::Place32(b, static_cast<int32_t>(user_data_.size())), user_data_.data(), user_data_.size());
  }
  const int64_t head_length = static_cast<int64_t>(bytes.size() - head_at);
  const int message_size = GetMessageSize();
  const int64_t total =
      head_length + (side_band ? int64_t{sb_request_.Length()} + 16 : int64_t{message_size} + 12);
  if (total > BTK_MTP_MAX_ENVELOPE) return BTK_MTP_E_COUNT;  // no reader takes it
  all.Put32(0, static_cast<int32_t>(total));
  all.Put32(4, static_cast<int32_t>(head_length));
  // A small message of the plain kind goes out with the head and the
  // trailer in one write; one of another kind writes itself.
  const bool whole = !side_band && message_ != nullptr && message_size != 0 &&
                     message_size <= kWholeWrite && typeid(*message_) == typeid(btkMessage);
  if (whole) {
    b = W::Place32(all.Extend(4 + static_cast<size_t>(message_size) + 4), message_size);
    W::PlaceRaw(b, message_->Bytes(), static_cast<size_t>(message_size));
  } else {
    W::Place32(all.Extend(4), side_band ? sb_size_ : message_size);
    if (side_band) all.Text(sb_request_);
  }
  // The head's total counts every byte after it: what is still to come
  // (the message writing itself, the trailer) and what stands here.
  const int64_t to_come = whole ? 0 : (side_band ? 0 : int64_t{message_size}) + 4;
  btk_assert(static_cast<int64_t>(bytes.size()) + to_come == total + 4, "the envelope's total matches its bytes");
  out->Write(bytes.data(), static_cast<int>(bytes.size()));
  if (bytes.capacity() > 65536) std::string().swap(bytes);  // a large head's memory is not kept
  if (!whole) {
    if (!side_band && message_ != nullptr && message_size != 0) {
      int status = message_->WriteTo(out);
      if (status != 0) return status;
    }
    const char trailer[4] = {};
    out->Write(trailer, 4);
  }
  if (out->Failed()) return BTK_MTP_E_STREAM;
  out->Flush();
  return out->Failed() ? BTK_MTP_E_STREAM : 0;
}

void btkMsgEnvelope::Read(btkIStream* in) { Read(in, nullptr); }

void btkMsgEnvelope::Read(btkIStream* in, btkMsgPeerMemo* memo) {
  if (in == nullptr || in->HasError()) return;
  int32_t total = 0;
  btkMsgRecordReader first(in, 4);
  if (!first.I32(&total)) return;
  if (total > BTK_MTP_MAX_ENVELOPE) return envelope_mark_malformed(in);
  if (memo != nullptr && total >= 0 && total <= btkMsgPeerMemo::kWholeRecord) {
    // A small record is taken whole and read in memory; its total frames it.
    uint8_t* bytes = memo->Record(total);
    if (bytes == nullptr) return envelope_mark_malformed(in);
    int64_t got = 0;
    while (got < total) {
      const int n = in->Read(bytes + got, static_cast<int>(total - got));
      if (n <= 0) break;
      got += n;
    }
    // Short only with the stream's end or failure on it: the fields before stay.
    btkMsgRecordReader r(bytes, got, total, in);
    ReadBody(r, in, memo);
    return;
  }
  // Nothing below reads or allocates past the bytes the total covers.
  btkMsgRecordReader r(in, total);
  if (!r.Fits(total)) return;
  ReadBody(r, in, memo);
}

void btkMsgEnvelope::ReadBody(btkMsgRecordReader& r, btkIStream* in, btkMsgPeerMemo* memo) {
  int32_t head_length = 0, marker = 0;
  int16_t word = 0;
  int64_t reserved = 0;
  uint8_t tail_kind = 0;
  static_assert(sizeof words_ / sizeof words_[0] == 8);
  if (r.InMemory() && r.Available() >= kFixedHead && r.Left() >= kFixedHead) {
    // All of them in memory: decoded in place, with one check.
    const uint8_t* b = r.Take(kFixedHead);
    header_word = static_cast<uint16_t>(btkMsgRecordReader::BigEndian(b + 8, 2));
    for (int i = 0; i < 8; ++i) words_[i] = static_cast<int64_t>(btkMsgRecordReader::BigEndian(b + 10 + 8 * i, 8));
    b += kFixedHead - 4;
    class_ = b[0];
    type_ = b[1];
    tail_kind = b[2];
    recoverable_ = b[3];
  } else {
    // Field by field: those before a cut stay read.
    if (!r.I32(&head_length) || !r.I32(&marker) || !r.I16(&word)) return;
    header_word = static_cast<uint16_t>(word);
    for (int64_t& w : words_)
      if (!r.I64(&w)) return;
    for (int i = 0; i < 6; ++i)
      if (!r.I64(&reserved)) return;
    if (!r.U8(&class_) || !r.U8(&type_) || !r.U8(&tail_kind) || !r.U8(&recoverable_)) return;
  }
  for (int index = 0; index < 2; ++index) {
    btkMsgPeer** slot = index == 0 ? &source_ : &destination_;
    int32_t length = 0;
    if (!r.I32(&length)) return;
    // A zero length ends the record.
    if (length == 0) return envelope_mark_malformed(in);
    if (length < 0) continue;
    if (length < 4 || !r.Fits(length) || !r.I32(&marker)) return envelope_mark_malformed(in);
    const int size = length - 4;
    if (memo != nullptr && (r.InMemory() || size <= btkMsgPeerMemo::kLargest)) {
      // The section whole, then the peer read from the same bytes before.
      uint8_t copy[btkMsgPeerMemo::kLargest];
      const uint8_t* bytes = r.InMemory() ? r.Take(size) : (r.Raw(copy, size) ? copy : nullptr);
      if (bytes == nullptr) return;
      btkMsgPeer* peer = memo->Find(index, bytes, size);
      if (peer != nullptr) {
        Keep(slot, peer, false);
        continue;
      }
      peer = new btkMsgPeer();
      if (peer == nullptr) return envelope_mark_malformed(in);
      btkMsgRecordReader record(bytes, size, size, in);
      if (peer->ReadRecord(record) != 0 || record.Left() != 0) {
        peer->Release();
        return envelope_mark_malformed(in);
      }
      memo->Keep(index, bytes, size, peer);
      Keep(slot, peer, false);
      peer->Release();
      continue;
    }
    btkMsgRecordReader record(in, size);
    auto* peer = new btkMsgPeer();
    if (peer == nullptr) return envelope_mark_malformed(in);
    int status = peer->ReadRecord(record);
    r.Consumed(size - record.Left());
    if (status != 0 || record.Left() != 0) {
      peer->Release();
      return envelope_mark_malformed(in);
    }
    Keep(slot, peer, false);
    peer->Release();
  }
  int32_t user_length = 0;
  if (!r.I32(&user_length)) return;
  if (user_length > 0 && !r.Bytes(&user_data_, user_length)) return;
  if (tail_kind == 0) {
    int32_t size = 0;
    if (!r.I32(&size)) return;
    if (size > 0) {
      if (!r.Fits(size)) return;
      auto* message = new btkMessage();
      if (message == nullptr) return envelope_mark_malformed(in);
      int status = 0;
      if (r.InMemory()) {
        const uint8_t* bytes = r.Take(size);
        if (bytes == nullptr) {
          message->Release();
          return;
        }
        status = message->SetBytes(bytes, size);
      } else {
        status = message->ReadFrom(in, size);
        if (status == 0) r.Consumed(size);
      }
      if (status != 0) {
        message->Release();
        return envelope_mark_malformed(in);
      }
      SetMessage(message);
      message->Release();
    }
  } else if (tail_kind == 1) {
    int32_t size = 0;
    btkString request;
    if (!r.I32(&size) || !r.Text(&request)) return;
    SetSideBand(request.Text(), size);
  } else {
    return envelope_mark_malformed(in);
  }
  int32_t trailer = 0;
  r.I32(&trailer);
}

btkMsgEnvelope* btkMsgControlEnvelope(btkMsgPeer* source, btkMsgPeer* destination, uint8_t type) {
  auto* e = new btkMsgEnvelope(type, false);
  if (e == nullptr) return nullptr;
  e->SetSource(source, false);
  e->SetDestination(destination, false);
  return e;
}

btkMsgEnvelope* btkMsgVAccept(btkMsgPeer* source, bool recoverable) {
  auto* e = new btkMsgEnvelope(BTK_MTP_VACCEPT, recoverable);
  if (e == nullptr) return nullptr;
  e->SetSource(source, false);
  return e;
}

btkMsgEnvelope* btkMsgVAck(btkMsgPeer* source, btkMsgPeer* destination, bool recoverable) {
  auto* e = new btkMsgEnvelope(BTK_MTP_VACK, recoverable);
  if (e == nullptr) return nullptr;
  e->SetSource(source, false);
  e->SetDestination(destination, false);
  return e;
}

btkMsgEnvelope* btkMsgVConnect(btkMsgPeer* source, btkMsgPeer* destination, bool recoverable, const void* data,
                               int length) {
  auto* e = new btkMsgEnvelope(BTK_MTP_VCONNECT, recoverable);
  if (e == nullptr) return nullptr;
  e->SetSource(source, false);
  e->SetDestination(destination, false);
  if (data != nullptr && length > 0 && e->SetUserData(data, length) != 0) {
    e->Release();
    return nullptr;
  }
  return e;
}
