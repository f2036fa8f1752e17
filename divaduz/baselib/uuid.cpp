// UUIDs: the identifier object, the ways of making one, and the public
// functions on 16-byte binary identifiers. Text forms are in uuid_text.cpp,
// the random source in uuid_random.cpp.
#include "baselib/uuid.h"

#include <cstring>

#include "baselib/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/status.h"
#include "uuid_internal.h"

namespace btk_uuid {

// Makes 16-byte identifiers of versions 1, 3, 4 and 5 and compares them. The public functions
// build a temporary Object, let make choose the generator by mode, export the fields in network
// byte order and destroy the Object again. Each generator fills the fields first and calls mark
// last, because mark overwrites the version and variant bits. Internal results stay in the kOk
// family until status_of turns them into public codes.
int status_of(int result) {
  switch (result) {
    case kOk: return BTK_E_OK;
    case kBadArgument: return BTK_E_INVALID_ARG;
    case kNoMemory: return BTK_E_NO_MEMORY;
    case kSystemError: return BTK_E_SYSTEM_ERROR;
    case kInternalError: return BTK_E_INTERNAL_ERROR;
    case kNotImplemented: return BTK_E_NOT_IMPLEMENTED;
    default: return BTK_E_ERROR;
  }
}

// On success the caller owns the object and ends it with object_destroy; on failure *out stays
// null and whatever was allocated has been released.
int object_create(Object** out) {
  *out = nullptr;
  auto* o = static_cast<Object*>(btk_alloc(sizeof(Object)));
  if (o == nullptr) return kNoMemory;
  // Zeroing comes before the first step that can fail, so object_destroy finds a null random
  // pointer, which random_destroy accepts. It also leaves the clock sequence at 0, which makes
  // make_v1 draw a random one first.
  std::memset(o, 0, sizeof *o);
  o->md5 = static_cast<btk_md5_ctx*>(btk_alloc(sizeof(btk_md5_ctx)));
  o->sha1 = static_cast<btk_sha1_ctx*>(btk_alloc(sizeof(btk_sha1_ctx)));
  int result = o->md5 == nullptr || o->sha1 == nullptr ? kNoMemory : random_create(&o->random);
  if (result != kOk) {
    object_destroy(o);
    return result;
  }
  btk_md5_reset(o->md5);
  btk_sha1_reset(o->sha1);
  // An absent hardware address: version-1 identifiers take a random node.
  o->mac[0] = 0x80;
  *out = o;
  return kOk;
}

void object_destroy(Object* o) {
  if (o == nullptr) return;
  random_destroy(o->random);
  btk_free(o->md5);
  btk_free(o->sha1);
  btk_free(o);
}

// Bytes are taken most significant first whatever the machine's own order: 00 00 01 02 gives a
// time_low of 0x102. export_binary is the exact inverse.
void import_binary(Object* o, const uint8_t* b) {
  o->time_low = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  o->time_mid = static_cast<uint16_t>(b[4] << 8 | b[5]);
  o->time_hi_and_version = static_cast<uint16_t>(b[6] << 8 | b[7]);
  o->clock_seq_hi_and_reserved = b[8];
  o->clock_seq_low = b[9];
  std::memcpy(o->node, b + 10, 6);
}

void export_binary(const Object* o, uint8_t* b) {
  b[0] = static_cast<uint8_t>(o->time_low >> 24);
  b[1] = static_cast<uint8_t>(o->time_low >> 16);
  b[2] = static_cast<uint8_t>(o->time_low >> 8);
  b[3] = static_cast<uint8_t>(o->time_low);
  b[4] = static_cast<uint8_t>(o->time_mid >> 8);
  b[5] = static_cast<uint8_t>(o->time_mid);
  b[6] = static_cast<uint8_t>(o->time_hi_and_version >> 8);
  b[7] = static_cast<uint8_t>(o->time_hi_and_version);
  b[8] = o->clock_seq_hi_and_reserved;
  b[9] = o->clock_seq_low;
  std::memcpy(b + 10, o->node, 6);
}

namespace {

struct Predefined {
  const char* name;
  uint8_t bytes[16];
};

// The name spaces of RFC 4122, appendix C.
const Predefined kPredefined[] = {
    {"nil", {}},
    {"ns:DNS", {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}},
    {"ns:URL", {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}},
    {"ns:OID", {0x6b, 0xa7, 0xb8, 0x12, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}},
    {"ns:X500", {0x6b, 0xa7, 0xb8, 0x14, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}},
};

// Replaces the top four bits of time_hi_and_version and the top two of the clock sequence byte,
// keeping the rest: for version 4, 0xABCD becomes 0x4BCD, and a byte 0xFF becomes 0xBF.
void mark(Object* o, int version) {
  o->time_hi_and_version = static_cast<uint16_t>((o->time_hi_and_version & 0x0FFF) | (version << 12));
  o->clock_seq_hi_and_reserved = static_cast<uint8_t>((o->clock_seq_hi_and_reserved & 0x3F) | 0x80);
}

// Compares clock readings as pairs, seconds first and then microseconds.
bool earlier(const uint32_t a[2], const uint32_t b[2]) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); }

int make_v1(Object* o, bool multicast) {
  uint32_t now[2];
  for (;;) {
    btk_gettimeofday(now);
    // A new clock reading restarts the sequence. An unchanged one serves at most ten further
    // identifiers, told apart by time_sequence; after that the loop gives up its time slice until
    // the clock moves.
    if (now[0] != o->last_time[0] || now[1] != o->last_time[1]) {
      o->time_sequence = 0;
      break;
    }
    if (o->time_sequence < 10) {
      ++o->time_sequence;
      break;
    }
    Sleep(0);
  }
  uint64_t offset = 0;
  if (!u64_from_text(&offset, "01B21DD213814000", 16)) return kInternalError;
  // Microseconds times ten give the 100-nanosecond units of a version-1 time, so adding
  // time_sequence below shifts the result by single units.
  uint64_t t = (uint64_t{now[0]} * 1000000u + now[1]) * 10u + offset;
  if (o->time_sequence > 0) t += o->time_sequence;
  o->time_low = static_cast<uint32_t>(t);
  o->time_mid = static_cast<uint16_t>(t >> 32);
  o->time_hi_and_version = static_cast<uint16_t>((t >> 48) & 0x0FFF);

  uint32_t c = uint32_t(o->clock_seq_hi_and_reserved & 0x3F) << 8 | o->clock_seq_low;
  // A zero sequence, as in a new object, or a clock that went backwards calls for a random start;
  // otherwise the previous value is stepped by one. After 0x3FFF the mask below gives 0, so the
  // following call draws afresh.
  if (c == 0 || earlier(now, o->last_time)) {
    // Must start as zeros: random_bytes XORs its mix into the buffer even when no system source
    // filled it.
    uint8_t r[2] = {};
    if (random_bytes(o->random, r, 2) != kOk) return kInternalError;
    c = uint32_t{r[0]} << 8 | r[1];
  } else {
    ++c;
  }
  c &= 0x3FFF;
  o->clock_seq_hi_and_reserved = static_cast<uint8_t>((o->clock_seq_hi_and_reserved & 0xC0) | (c >> 8));
  o->clock_seq_low = static_cast<uint8_t>(c);

  if (multicast || (o->mac[0] & 0x80) != 0) {
    if (random_bytes(o->random, o->node, 6) != kOk) return kInternalError;
    // Sets the multicast and locally administered bits, so a random node cannot be mistaken for
    // the address of a real network card.
    o->node[0] |= 0x03;
  } else {
    std::memcpy(o->node, o->mac, 6);
  }
  // Kept for the next call on this object, which uses it to detect a repeated or backward clock.
  o->last_time[0] = now[0];
  o->last_time[1] = now[1];
  mark(o, 1);
  return kOk;
}

int make_named(Object* o, int version, const Object* name_space, const char* name) {
  if (name_space == nullptr || name == nullptr) return kBadArgument;
  uint8_t ns[16];
  // The name space is hashed in network order, not as the host-order fields, so the same name
  // gives the same identifier on every machine.
  export_binary(name_space, ns);
  size_t n = std::strlen(name);
  // Sized for the longer SHA-1 digest, which MD5 also fits. import_binary uses only the first 16
  // bytes. The name is hashed without its terminator.
  uint8_t digest[BTK_SHA1_SIZE];
  if (version == 3) {
    if (btk_md5_reset(o->md5) != 0 || btk_md5_input(o->md5, ns, 16) != 0 ||
        btk_md5_input(o->md5, name, n) != 0 || btk_md5_result(o->md5, digest) != 0)
      return kInternalError;
  } else {
    if (btk_sha1_reset(o->sha1) != 0 || btk_sha1_input(o->sha1, ns, 16) != 0 ||
        btk_sha1_input(o->sha1, name, n) != 0 || btk_sha1_result(o->sha1, digest) != 0)
      return kInternalError;
  }
  import_binary(o, digest);
  mark(o, version);
  return kOk;
}

int make_v4(Object* o) {
  uint8_t b[16] = {};
  if (random_bytes(o->random, b, 16) != kOk) return kInternalError;
  import_binary(o, b);
  mark(o, 4);
  return kOk;
}

}  // namespace

// The match is exact, including case. When it fails the object is left unchanged, so the caller
// may try another reading of the name.
bool load_predefined(Object* o, const char* name) {
  for (const auto& p : kPredefined) {
    if (std::strcmp(p.name, name) == 0) {
      import_binary(o, p.bytes);
      return true;
    }
  }
  return false;
}

int make(Object* o, int mode, const Object* name_space, const char* name) {
  if (o == nullptr) return kBadArgument;
  bool multicast = (mode & kModeMulticast) != 0;
  // With the multicast bit removed, exactly one version bit must remain: V1 and V4 together make 5
  // and are refused. Only version 1 uses the multicast flag.
  switch (mode & ~kModeMulticast) {
    case kModeV1: return make_v1(o, multicast);
    case kModeV3: return make_named(o, 3, name_space, name);
    case kModeV4: return make_v4(o);
    case kModeV5: return make_named(o, 5, name_space, name);
    default: return kBadArgument;
  }
}

}  // namespace btk_uuid

using namespace btk_uuid;

int btk_uuid_create(uint8_t out[BTK_UUID_SIZE], int kind, int multicast) {
  if (out == nullptr || (kind != BTK_UUID_TIME && kind != BTK_UUID_RANDOM)) return BTK_E_INVALID_ARG;
  // The object lives for this one call, so no clock sequence or last time carries over to the next
  // identifier. out is written only on success.
  Object* o = nullptr;
  int result = object_create(&o);
  if (result == kOk) {
    int mode = kind == BTK_UUID_TIME ? kModeV1 : kModeV4;
    if (multicast != 0) mode |= kModeMulticast;
    result = make(o, mode, nullptr, nullptr);
    if (result == kOk) export_binary(o, out);
  }
  object_destroy(o);
  return status_of(result);
}

int btk_uuid_create_named(uint8_t out[BTK_UUID_SIZE], int kind, const char* name_space, const char* name) {
  if (out == nullptr || name_space == nullptr || name == nullptr ||
      (kind != BTK_UUID_MD5 && kind != BTK_UUID_SHA1))
    return BTK_E_INVALID_ARG;
  Object* ns = nullptr;
  Object* o = nullptr;
  int result = object_create(&ns);
  if (result == kOk && !load_predefined(ns, name_space)) {
    // Otherwise exactly the 36-character dashed text.
    uint8_t bytes[16];
    // The length is checked here because btk_uuid_parse accepts text that continues after the 36th
    // character.
    if (std::strlen(name_space) == 36 &&
        btk_uuid_parse(bytes, name_space, 36, nullptr, BTK_UUID_TEXT_DASHED) == BTK_E_OK)
      import_binary(ns, bytes);
    else
      result = kBadArgument;
  }
  if (result == kOk) result = object_create(&o);
  if (result == kOk) {
    result = make(o, kind == BTK_UUID_MD5 ? kModeV3 : kModeV5, ns, name);
    if (result == kOk) export_binary(o, out);
  }
  // Either pointer may still be null after an earlier failure; object_destroy returns at once for
  // that.
  object_destroy(o);
  object_destroy(ns);
  return status_of(result);
}

int btk_uuid_compare(const uint8_t* a, const uint8_t* b) {
  if (a == b) return 0;
  static const uint8_t nil[16] = {};
  // A null pointer counts as the nil identifier: equal to sixteen zero bytes and below everything
  // else.
  if (a == nullptr) return std::memcmp(b, nil, 16) == 0 ? 0 : -1;
  if (b == nullptr) return std::memcmp(a, nil, 16) == 0 ? 0 : 1;
  // Field by field in host order is byte by byte in network order.
  int c = std::memcmp(a, b, 16);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool btk_uuid_equal(const uint8_t* a, const uint8_t* b) {
  if (a == b) return true;
  if (a != nullptr && b != nullptr) return std::memcmp(a, b, 16) == 0;
  return btk_uuid_compare(a, b) == 0;
}
