// Private to the UUID sources: the identifier object, the random source and
// the wide-integer helpers.
#pragma once

#include <cstdint>

#include "baselib/digest.h"

namespace btk_uuid {

// Results of the internal operations (status_of maps them).
constexpr int kOk = 0;
constexpr int kBadArgument = 1;
constexpr int kNoMemory = 2;
constexpr int kSystemError = 3;
constexpr int kInternalError = 4;
constexpr int kNotImplemented = 5;

int status_of(int result);

// Mode bits of make.
constexpr int kModeV1 = 1;
constexpr int kModeV3 = 2;
constexpr int kModeV4 = 4;
constexpr int kModeV5 = 8;
constexpr int kModeMulticast = 16;

/// One per random source user: its own system source (-1 when none), a
/// descriptor that this system never opens (-1), the running MD5 of the mix
/// and a counter.
struct Random {
  int source;
  int fd;
  btk_md5_ctx* md5;
  uint32_t counter;
};

/// The identifier's fields in host order and its working state.
struct Object {
  uint32_t time_low;
  uint16_t time_mid;
  uint16_t time_hi_and_version;
  uint8_t clock_seq_hi_and_reserved;
  uint8_t clock_seq_low;
  uint8_t node[6];
  Random* random;
  btk_md5_ctx* md5;
  btk_sha1_ctx* sha1;
  uint8_t mac[6];
  uint32_t last_time[2];
  uint32_t time_sequence;
};

int object_create(Object** out);
void object_destroy(Object* o);
void import_binary(Object* o, const uint8_t* bytes);
void export_binary(const Object* o, uint8_t* bytes);
bool load_predefined(Object* o, const char* name);
int make(Object* o, int mode, const Object* name_space, const char* name);

int random_create(Random** out);
void random_destroy(Random* r);
/// XORs n bytes of the mix into buffer, after filling it from the system
/// source when there is one.
int random_bytes(Random* r, uint8_t* buffer, int n);

// Unsigned integers as text in bases 2 to 36: digits "0-9A-Z" (either case on
// input), leading white space skipped, reading stops at the first character
// that is no digit of the base. False for a bad base, no digit, or overflow.
bool u64_from_text(uint64_t* out, const char* text, int base);
/// Reads digits until one would overflow 128 bits; end gets the position
/// after the last digit read. False when there is no digit.
bool u128_from_text(unsigned __int128* out, const char* text, int length, int base, const char** end);
/// Upper-case digits; false for a bad base, a buffer shorter than 2, or a
/// number that does not fit with its terminator. length gets the digits.
bool u128_to_text(unsigned __int128 value, int base, char* buffer, int size, int* length);

}  // namespace btk_uuid
