// Envelopes of the message transport: the header, the two peer sections,
// user data and the message or its side-band reference, as one record that
// starts with its own length.
#include <cstring>
#include <new>

#include "asyncore/btkmsgtp.h"
#include "srcmsgtpimpl/mtprecord.h"

namespace {

void envelope_mark_malformed(btkIStream* in) {
  if (!in->HasError()) in->SetState(BTK_STREAM_FORMAT);
}

}  // namespace

btkMsgEnvelope::btkMsgEnvelope(uint8_t type, bool recoverable)
    : class_(1), type_(type), recoverable_(recoverable ? 1 : 0) {}

btkMsgEnvelope::~btkMsgEnvelope() {
  Clear();
  if (source_ != nullptr) source_->Release();
  if (destination_ != nullptr) destination_->Release();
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
  btkMsgRecordWriter head;
  head.I32(0);
  head.I16(static_cast<int16_t>(header_word));
  for (int64_t w : words_) head.I64(w);
  for (int i = 0; i < 6; ++i) head.I64(0);
  head.U8(class_);
  head.U8(type_);
  head.U8(side_band ? 1 : 0);
  head.U8(recoverable_);
  for (btkMsgPeer* peer : {source_, destination_}) {
    if (peer == nullptr) {
      head.I32(-1);
      continue;
    }
    btkMsgRecordWriter section;
    section.I32(0);
    peer->WriteRecord(section);
    head.I32(static_cast<int32_t>(section.Bytes().size()));
    head.Raw(section.Bytes().data(), section.Bytes().size());
  }
  if (user_data_.empty()) {
    head.I32(-1);
  } else {
    head.I32(static_cast<int32_t>(user_data_.size()));
    head.Raw(user_data_.data(), user_data_.size());
  }
  const int64_t head_length = static_cast<int64_t>(head.Bytes().size());
  const int message_size = GetMessageSize();
  const int64_t total =
      head_length + (side_band ? int64_t{sb_request_.Length()} + 16 : int64_t{message_size} + 12);
  if (total > BTK_MTP_MAX_ENVELOPE) return BTK_MTP_E_COUNT;  // no reader takes it
  btkMsgRecordWriter all;
  all.I32(static_cast<int32_t>(total));
  all.I32(static_cast<int32_t>(head_length));
  std::string& bytes = all.Bytes();
  bytes += head.Bytes();
  all.I32(side_band ? sb_size_ : message_size);
  if (side_band) all.Text(sb_request_);
  out->Write(bytes.data(), static_cast<int>(bytes.size()));
  if (!side_band && message_ != nullptr && message_size != 0) {
    int status = message_->WriteTo(out);
    if (status != 0) return status;
  }
  btkMsgRecordWriter trailer;
  trailer.I32(0);
  out->Write(trailer.Bytes().data(), 4);
  if (out->Failed()) return BTK_MTP_E_STREAM;
  out->Flush();
  return out->Failed() ? BTK_MTP_E_STREAM : 0;
}

void btkMsgEnvelope::Read(btkIStream* in) {
  if (in == nullptr || in->HasError()) return;
  int32_t total = 0;
  btkMsgRecordReader first(in, 4);
  if (!first.I32(&total)) return;
  if (total > BTK_MTP_MAX_ENVELOPE) return envelope_mark_malformed(in);
  // Nothing below reads or allocates past the bytes the total covers.
  btkMsgRecordReader r(in, total);
  int32_t head_length = 0, marker = 0;
  int16_t word = 0;
  int64_t reserved = 0;
  uint8_t tail_kind = 0;
  if (!r.Fits(total) || !r.I32(&head_length) || !r.I32(&marker) || !r.I16(&word)) return;
  header_word = static_cast<uint16_t>(word);
  for (int64_t& w : words_)
    if (!r.I64(&w)) return;
  for (int i = 0; i < 6; ++i)
    if (!r.I64(&reserved)) return;
  if (!r.U8(&class_) || !r.U8(&type_) || !r.U8(&tail_kind) || !r.U8(&recoverable_)) return;
  for (btkMsgPeer** slot : {&source_, &destination_}) {
    int32_t length = 0;
    if (!r.I32(&length)) return;
    // A zero length ends the record.
    if (length == 0) return envelope_mark_malformed(in);
    if (length < 0) continue;
    if (length < 4 || !r.Fits(length) || !r.I32(&marker)) return envelope_mark_malformed(in);
    btkMsgRecordReader record(in, length - 4);
    auto* peer = new btkMsgPeer();
    if (peer == nullptr) return envelope_mark_malformed(in);
    int status = peer->ReadRecord(record);
    r.Consumed(length - 4 - record.Left());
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
      int status = message->ReadFrom(in, size);
      if (status != 0) {
        message->Release();
        return envelope_mark_malformed(in);
      }
      r.Consumed(size);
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
