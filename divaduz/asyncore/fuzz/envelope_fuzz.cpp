// libFuzzer target for the message transport's readers: the input is what
// a peer sent on a connection. Envelopes are read from it one after another
// until one cannot be; each one read is written again, and what was written
// must read back whole with the same fields. (Not byte for byte: an address
// text without a host means this machine once written.) The side-band
// request text of each envelope is parsed as the receiving side parses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "asyncore/btkmsgtp.h"
#include "asyncore/btksockconn.h"
#include "baselib/btkstream.h"
#include "srcmsgtpimpl/mtprecord.h"

namespace {

// The bytes an envelope writes; empty when it cannot be written.
std::string written(btkMsgEnvelope* e) {
  btkMemStream out;
  if (!out.Open(1024, btk_xdr_serializer())) return {};
  if (e->Write(&out) != 0) return {};
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.Seek(0, std::ios_base::in);
  if (!bytes.empty() && out.Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
    return {};
  return bytes;
}

bool stream_of(btkMemStream* in, const void* data, size_t size) {
  if (!in->Open(1024, btk_xdr_serializer())) return false;
  if (size > 0) in->Write(static_cast<const char*>(data), static_cast<int>(size));
  in->Seek(0, std::ios_base::in);
  return !in->Failed();
}

int64_t position(btkMemStream* s) {
  return static_cast<int64_t>(s->InputBuffer()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

// The total a record at the offset gives itself: its first word (big-endian),
// which counts the bytes after it.
int64_t record_total(const uint8_t* data, size_t size, int64_t at) {
  if (at < 0 || static_cast<size_t>(at) + 4 > size) return 0;
  const uint8_t* p = data + at;
  return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
}

void look_at(btkMsgEnvelope* e) {
  volatile size_t seen = std::string(e->GetSourceName(nullptr)).size();
  seen = seen + std::string(e->GetDestinationName(nullptr)).size();
  uint8_t id[16];
  e->GetSourceId(id);
  e->GetDestinationId(id);
  seen = seen + static_cast<size_t>(e->GetMessageSize()) + id[0];
  int port = 0, tunnel = 0, use = 0;
  if (!e->SideBandRequest().IsEmpty()) btk_sideband_parse(e->SideBandRequest().Text(), &port, &tunnel, &use);
  for (btkMsgPeer* peer : {e->Source(), e->Destination()}) {
    if (peer == nullptr) continue;
    for (int i = 0; i < peer->ConnectionPointCount(); ++i) seen = seen + peer->ConnectionPoint(i)->Url().Length();
  }
  (void)seen;
}

bool same(btkMsgEnvelope* a, btkMsgEnvelope* b) {
  int la = 0, lb = 0;
  const uint8_t* ua = a->GetUserData(&la);
  const uint8_t* ub = b->GetUserData(&lb);
  if (la != lb || (la > 0 && std::memcmp(ua, ub, static_cast<size_t>(la)) != 0)) return false;
  for (int i = 0; i < 8; ++i)
    if (a->Word(i) != b->Word(i)) return false;
  if (a->GetClass() != b->GetClass() || a->GetType() != b->GetType() || a->Recoverable() != b->Recoverable() ||
      a->header_word != b->header_word || a->GetMessageSize() != b->GetMessageSize() ||
      !(a->SideBandRequest() == b->SideBandRequest()))
    return false;
  if (std::strcmp(a->GetSourceName(nullptr), b->GetSourceName(nullptr)) != 0 ||
      std::strcmp(a->GetDestinationName(nullptr), b->GetDestinationName(nullptr)) != 0)
    return false;
  if ((a->Source() == nullptr) != (b->Source() == nullptr) ||
      (a->Destination() == nullptr) != (b->Destination() == nullptr))
    return false;
  const btkMessage* ma = a->Message();
  const btkMessage* mb = b->Message();
  const int sa = ma != nullptr ? ma->Size() : 0;
  const int sb = mb != nullptr ? mb->Size() : 0;
  return sa == sb && (sa == 0 || std::memcmp(ma->Bytes(), mb->Bytes(), static_cast<size_t>(sa)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  btkMemStream in;
  if (!stream_of(&in, data, size)) return 0;
  // A channel reads with a memory of the peers it read last: the same
  // bytes read plainly give the same envelope, as long as both readers
  // stand at the same place (the channel frames a record by its total,
  // the plain reader by its fields).
  btkMemStream plain;
  if (!stream_of(&plain, data, size)) return 0;
  btkMsgPeerMemo memo;
  bool compared = true;
  while (!in.HasError()) {  // the end of the input ends it too
    const int64_t start = position(&in);
    auto* e = new btkMsgEnvelope();
    e->Read(&in, &memo);
    if (compared) {
      auto* p = new btkMsgEnvelope();
      p->Read(&plain);
      // A record whose fields end before its total, cut short by the end of
      // the input: the channel, which takes the total, meets the end; the
      // plain reader stops after the fields and does not.
      const int64_t end = start + 4 + record_total(data, size, start);
      const bool cut_after_fields =
          in.HasError() && !plain.HasError() && end > static_cast<int64_t>(size) && position(&plain) < end;
      if (!cut_after_fields && (in.HasError() != plain.HasError() || (!in.HasError() && !same(e, p)))) std::abort();
      p->Release();
      compared = !cut_after_fields && position(&in) == position(&plain);
    }
    if (in.HasError()) {
      e->Release();
      break;
    }
    look_at(e);
    // What was read is written whole, and reads back with the same fields.
    const std::string first = written(e);
    if (first.empty()) std::abort();
    btkMemStream again;
    if (!stream_of(&again, first.data(), first.size())) return 0;
    auto* back = new btkMsgEnvelope();
    back->Read(&again);
    if (again.HasError() || !same(e, back)) std::abort();
    back->Release();
    e->Release();
  }
  return 0;
}
