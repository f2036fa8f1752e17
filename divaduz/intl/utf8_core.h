// What the UTF-8 converters share besides the strict decoder (in
// plat/text.h): the escape parsers, the counting walks and the writers
// behind every buffer form.
// Private to this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plat/text.h"

namespace intl {

// Internal statuses of one walk; to_status() turns them into status codes.
constexpr int kOk = 0;
constexpr int kFull = -7;
constexpr int kBad = -42;
constexpr int kNoMem = -12;

int to_status(int internal);

/// The block road the UTF-8 walks take: 512 (AVX-512 with VBMI2), 256
/// (AVX2) or 0 (character by character). The widest the processor has
/// unless set; setting one it lacks does nothing and answers false.
int utf8_block_width();
bool utf8_set_block_width(int width);

/// Text seen as the bytes it is made of.
inline const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
inline uint8_t* bytes(char* s) { return reinterpret_cast<uint8_t*>(s); }
inline uint8_t** bytes(char** s) { return reinterpret_cast<uint8_t**>(s); }

/// Bytes of UTF-8 that one code point needs (no validity check).
inline int utf8_size(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

/// Writes a code point as UTF-8 (caller checked room and validity).
inline int put_utf8(uint8_t* d, uint32_t cp) {
  if (cp < 0x80) {
    d[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    d[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    d[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    d[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    d[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    d[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  d[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  d[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  d[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  d[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

/// Length in bytes of the well-formed escape at s (s[0] == 0x01) within n
/// bytes, 0 when it is none; units receives its length in wide units.
size_t native_escape(const uint8_t* s, size_t n, bool c1_single, size_t* units);
/// Length in units of the well-formed wide escape at s (s[0] == 1) within n
/// units, 0 when it is none; bytes receives its length in native bytes.
size_t wide_escape(const char16_t* s, size_t n, bool c1_single, size_t* bytes);

/// Length of narrow text up to its terminator, at most max bytes.
inline size_t native_length(const char* s, size_t max) {
  const void* end = std::memchr(s, 0, max);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - s) : max;
}

/// Length of wide text up to its terminator, at most max units; SIZE_MAX
/// for no bound.
size_t wide_length(const char16_t* s, size_t max);

// How a writer treats the end of the destination.
enum class Fit {
  Term,      // one position kept for the terminator
  NoTerm,    // the whole space may be filled
  Rollback,  // as Term, but an escape that does not fit is left out whole
  CLib,      // mbstowcs/wcstombs: space is the count; an escape that fills
             // it exactly counts as complete only at the end of the source
};

// Room for a cut escape: the positions left including the terminator's
// (r) and those its text may take (t).
struct CutRoom {
  size_t r, t;
};

inline CutRoom cut_room(size_t left, Fit fit) {
  switch (fit) {
    case Fit::Term:
      return {left + 1, left};
    case Fit::CLib:
      return {left, left == 0 ? 0 : left - 1};
    default:
      return {left, left};
  }
}

/// Whether an escape of need units goes whole into left positions.
inline bool escape_fits(size_t need, size_t left, Fit fit, bool ends_source) {
  return need < left || (need == left && (fit != Fit::CLib || ends_source));
}

struct Walk {
  int status;  // kOk, kFull or kBad
  size_t in;   // source position reached
  size_t out;  // units or bytes written
};

/// Native to wide into dst[0..space); writes no terminator.
Walk n2w_write(char16_t* dst, size_t space, const uint8_t* s, size_t n, bool c1_single, Fit fit);
/// Wide to native into dst[0..space); writes no terminator. The text ends
/// at n or at its first terminator, so a bounded source need not be
/// measured first (all n units must be readable).
Walk w2n_write(uint8_t* dst, size_t space, const char16_t* s, size_t n, bool c1_single, Fit fit);
/// Units (bytes) the whole source needs, up to the first invalid sequence.
Walk n2w_count(const uint8_t* s, size_t n, bool c1_single);
Walk w2n_count(const char16_t* s, size_t n, bool c1_single);

}  // namespace intl
