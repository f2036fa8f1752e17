// UTF-16 to strict UTF-8 for the segment converters: into a buffer (whole
// characters only), measured, or into an accumulator. A high surrogate at
// the end of the units is carried to the next pass when more follow.
// Private to this folder.
#pragma once

#include <unicode/utf16.h>

#include <cstddef>
#include <cstdint>

#include "intl/segconv.h"

namespace utf {

inline int unit_length(char16_t u, char16_t next, size_t* consumed) {
  *consumed = 1;
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (U16_IS_SURROGATE(u)) {
    if (U16_IS_LEAD(u) && U16_IS_TRAIL(next)) {
      *consumed = 2;
      return 4;
    }
    return BTK_CVT_INVALID;
  }
  return 3;
}

inline void put(uint8_t* d, char16_t u, char16_t next, int len) {
  switch (len) {
    case 1:
      d[0] = static_cast<uint8_t>(u);
      break;
    case 2:
      d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      break;
    case 3:
      d[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
      d[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
      d[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      break;
    default: {
      const uint32_t cp = U16_GET_SUPPLEMENTARY(u, next);
      d[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
      d[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      d[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      d[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
  }
}

/// Encodes u[0..k) into d[0..room). *carry becomes 1 when the last unit is
/// a high surrogate kept for the next pass (more is true).
inline int encode_utf8(const char16_t* u, size_t k, bool more, uint8_t* d, size_t room,
                       size_t* used, size_t* carry) {
  size_t i = 0, pos = 0;
  *carry = 0;
  while (i < k) {
    const char16_t c = u[i];
    if (c < 0x80) {
      if (pos == room) {
        *used = pos;
        return BTK_CVT_FULL;
      }
      d[pos++] = static_cast<uint8_t>(c);
      ++i;
      continue;
    }
    if (U16_IS_LEAD(c) && i + 1 == k && more) {
      *carry = 1;
      break;
    }
    size_t consumed;
    const int len = unit_length(c, i + 1 < k ? u[i + 1] : 0, &consumed);
    if (len < 0) {
      *used = pos;
      return len;
    }
    if (room - pos < static_cast<size_t>(len)) {
      *used = pos;
      return BTK_CVT_FULL;
    }
    put(d + pos, c, i + 1 < k ? u[i + 1] : 0, len);
    pos += static_cast<size_t>(len);
    i += consumed;
  }
  *used = pos;
  return 0;
}

inline int measure_utf8(const char16_t* u, size_t k, bool more, size_t* bytes, size_t* carry) {
  size_t i = 0, total = 0;
  *carry = 0;
  while (i < k) {
    const char16_t c = u[i];
    if (U16_IS_LEAD(c) && i + 1 == k && more) {
      *carry = 1;
      break;
    }
    size_t consumed;
    const int len = unit_length(c, i + 1 < k ? u[i + 1] : 0, &consumed);
    if (len < 0) {
      *bytes = total;
      return len;
    }
    total += static_cast<size_t>(len);
    i += consumed;
  }
  *bytes = total;
  return 0;
}

inline int grow_utf8(const char16_t* u, size_t k, bool more, btkCvtAccumulator<uint8_t>& acc,
                     size_t* carry) {
  size_t i = 0;
  *carry = 0;
  while (i < k) {
    const char16_t c = u[i];
    if (U16_IS_LEAD(c) && i + 1 == k && more) {
      *carry = 1;
      break;
    }
    size_t consumed;
    const int len = unit_length(c, i + 1 < k ? u[i + 1] : 0, &consumed);
    if (len < 0) return len;
    uint8_t b[4];
    put(b, c, i + 1 < k ? u[i + 1] : 0, len);
    if (!acc.Append(b, static_cast<size_t>(len))) return BTK_CVT_NOMEM;
    i += consumed;
  }
  return 0;
}

}  // namespace utf
