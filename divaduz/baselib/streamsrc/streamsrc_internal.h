// Private to the stream sources: small values stored straight into a
// buffer's areas (btkBufferAreas) without a call per value, and byte
// strings grown in place.
#pragma once

#include <cstdint>
#include <streambuf>

#include "baselib/btkserializer.h"
#include "baselib/btkstring.h"

/// Stores n bytes (n small) straight into the put area when they fit,
/// else through sputn; true when all were taken.
inline bool btk_put_bytes(std::streambuf* sb, const char* bytes, int n) {
  char* p = btkBufferAreas::PutNext(sb);
  if (btkBufferAreas::PutEnd(sb) - p >= n) {
    std::char_traits<char>::copy(p, bytes, static_cast<size_t>(n));
    btkBufferAreas::PutSkip(sb, n);
    return true;
  }
  return sb->sputn(bytes, n) == n;
}

/// Takes n bytes (n small) straight from the get area when they are there,
/// else through sgetn; true when all came.
inline bool btk_get_bytes(std::streambuf* sb, char* bytes, int n) {
  char* p = btkBufferAreas::GetNext(sb);
  if (btkBufferAreas::GetEnd(sb) - p >= n) {
    std::char_traits<char>::copy(bytes, p, static_cast<size_t>(n));
    btkBufferAreas::GetSkip(sb, n);
    return true;
  }
  return sb->sgetn(bytes, n) == n;
}

/// Makes s length characters long, keeping what it holds (Resize would
/// take a text that begins with a zero byte for empty and drop it).
inline void btk_string_set_length(btkString& s, int length) {
  s.MakeUnique(static_cast<uint32_t>(length) + 1);
  s.Buffer()[length] = 0;
}

/// Appends n bytes (zeros included) to s.
inline void btk_string_append_bytes(btkString& s, const char* bytes, int n) {
  if (n <= 0) return;
  const int old = s.Length();
  btk_string_set_length(s, old + n);
  std::char_traits<char>::copy(s.Buffer() + old, bytes, static_cast<size_t>(n));
}

/// Stores the place of each LF of text[0, n) (n at most 65535) in ends,
/// followed by btkFileBuf::kNoLineEnd, and their number in count; ends
/// needs room for n + 8 places; with ends null only the answer is wanted.
/// Tells whether a CR, or with end_byte a byte 1A, is among the bytes.
/// text must have room up to the next multiple of 64, which is cleared.
/// Two widths of the same pass; the second only where the processor has
/// AVX2, BMI and POPCNT.
bool btk_mark_lines_sse2(char* text, int n, uint16_t* ends, int* count, bool end_byte);
bool btk_mark_lines_avx2(char* text, int n, uint16_t* ends, int* count, bool end_byte);
