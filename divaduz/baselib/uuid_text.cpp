// The three text forms of a UUID and the wide-integer text conversions
// beneath the decimal form.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "baselib/uuid.h"
#include "rtlcore/status.h"
#include "uuid_internal.h"

namespace btk_uuid {

namespace {

// Converts identifiers to and from dashed, plain hexadecimal and decimal text. The hexadecimal
// forms work byte by byte, while the decimal form treats the 16 bytes as one big-endian 128-bit
// number and goes through the u128 helpers. Those helpers and u64_from_text share digit_value,
// which decides where a number ends.
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  // 99 is above every permitted base, so the digit loops stop here, also at the terminating zero.
  return 99;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int hex_value(char c) {
  int v = digit_value(c);
  return v < 16 ? v : -1;
}

}  // namespace

// Only a successful read writes *out.
bool u64_from_text(uint64_t* out, const char* text, int base) {
  if (out == nullptr || text == nullptr || base < 2 || base > 36) return false;
  while (is_space(*text)) ++text;
  uint64_t value = 0;
  bool any = false;
  for (int d; (d = digit_value(*text)) < base; ++text) {
    // Tests before multiplying, since the product would wrap silently. In base 10,
    // 1844674407370955161 may still take a 5, giving UINT64_MAX, but not a 6.
    if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    any = true;
  }
  if (!any) return false;
  *out = value;
  return true;
}

// The text needs no terminator, as reading is bounded by length, which must not be negative. end
// is set even when no digit was found.
bool u128_from_text(unsigned __int128* out, const char* text, int length, int base, const char** end) {
  if (base < 2 || base > 36) return false;
  const char* p = text;
  const char* limit = text + length;
  while (p < limit && is_space(*p)) ++p;
  const unsigned __int128 max = ~static_cast<unsigned __int128>(0);
  unsigned __int128 value = 0;
  bool any = false;
  for (int d; p < limit && (d = digit_value(*p)) < base; ++p) {
    auto ud = static_cast<unsigned __int128>(d);
    // Unlike u64_from_text, overflow is no failure here: the digits so far count, and end points
    // at the digit that was refused.
    if (value > (max - ud) / static_cast<unsigned>(base)) break;  // the next digit would overflow
    value = value * static_cast<unsigned>(base) + ud;
    any = true;
  }
  if (end != nullptr) *end = p;
  if (!any) return false;
  *out = value;
  return true;
}

bool u128_to_text(unsigned __int128 value, int base, char* buffer, int size, int* length) {
  if (base < 2 || base > 36 || buffer == nullptr || size < 2) return false;
  // The longest case is base 2 with 128 digits.
  char reversed[130];
  int n = 0;
  // Digits come out lowest first, 26 as '6' then '2', and are reversed below. Testing at the end
  // lets zero produce one digit.
  do {
    reversed[n++] = kDigits[static_cast<int>(value % static_cast<unsigned>(base))];
    value /= static_cast<unsigned>(base);
  } while (value != 0);
  // Checked before the first write, so a buffer that is too small stays untouched.
  if (n + 1 > size) return false;
  for (int i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
  buffer[n] = 0;
  if (length != nullptr) *length = n;
  return true;
}

}  // namespace btk_uuid

using namespace btk_uuid;

int btk_uuid_format(char* text, int size, int* length, const uint8_t uuid[BTK_UUID_SIZE], int form, int upper) {
  // Cleared first, so every error reports a length of 0.
  if (length != nullptr) *length = 0;
  if (text == nullptr || uuid == nullptr) return BTK_E_INVALID_ARG;
  switch (form) {
    case BTK_UUID_TEXT_DASHED:
    case BTK_UUID_TEXT_HEX: {
      bool dashed = form == BTK_UUID_TEXT_DASHED;
      // 32 digits and the terminator, plus four dashes in the dashed form.
      int needed = dashed ? 37 : 33;
      if (size < needed) return BTK_E_BUFFER_OVERFLOW;
      const char* digits = upper != 0 ? "0123456789ABCDEF" : "0123456789abcdef";
      int n = 0;
      for (int i = 0; i < 16; ++i) {
        // These are byte positions, giving groups of 8, 4, 4, 4 and 12 digits.
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10)) text[n++] = '-';
        text[n++] = digits[uuid[i] >> 4];
        text[n++] = digits[uuid[i] & 0xF];
      }
      text[n] = 0;
      if (length != nullptr) *length = n;
      return BTK_E_OK;
    }
    case BTK_UUID_TEXT_DECIMAL: {
      unsigned __int128 value = 0;
      for (int i = 0; i < 16; ++i) value = value << 8 | uuid[i];
      int n = 0;
      if (!u128_to_text(value, 10, text, size, &n)) {
        if (size > 0) text[0] = 0;
        return BTK_E_BUFFER_OVERFLOW;
      }
      if (length != nullptr) *length = n;
      return BTK_E_OK;
    }
    default:
      return BTK_E_INVALID_ARG;
  }
}

int btk_uuid_parse(uint8_t out[BTK_UUID_SIZE], const char* text, int length, const char** end, int form) {
  // Set before any check, so on failure end shows that nothing was consumed.
  if (end != nullptr) *end = text;
  if (out == nullptr || text == nullptr) return BTK_E_INVALID_ARG;
  // A negative length means terminated text.
  if (length < 0) length = static_cast<int>(std::strlen(text));
  switch (form) {
    case BTK_UUID_TEXT_DASHED:
    case BTK_UUID_TEXT_HEX: {
      bool dashed = form == BTK_UUID_TEXT_DASHED;
      int span = dashed ? 36 : 32;
      if (length < span) return BTK_E_INVALID_SIZE;
      // Collected aside, so a bad character halfway leaves out unchanged.
      uint8_t bytes[16];
      int b = 0;
      for (int i = 0; i < span;) {
        // These are character positions. Each group between them has an even number of digits, so
        // a pair never straddles a dash and i + 1 stays inside the span.
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
          if (text[i] != '-') return BTK_E_INVALID_ARG;
          ++i;
          continue;
        }
        int hi = hex_value(text[i]);
        int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) return BTK_E_INVALID_ARG;
        bytes[b++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
      }
      std::memcpy(out, bytes, 16);
      if (end != nullptr) *end = text + span;
      return BTK_E_OK;
    }
    case BTK_UUID_TEXT_DECIMAL: {
      if (length < 1) return BTK_E_INVALID_SIZE;
      unsigned __int128 value = 0;
      const char* stop = text;
      if (!u128_from_text(&value, text, length, 10, &stop)) return BTK_E_INVALID_ARG;
      // Filled from the last byte backwards: 258 gives out[15] = 2 and out[14] = 1, with zeros
      // before them.
      for (int i = 15; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value);
        value >>= 8;
      }
      if (end != nullptr) *end = stop;
      return BTK_E_OK;
    }
    default:
      return BTK_E_INVALID_ARG;
  }
}
