// Private to the marshalling core: libtirpc's streams and primitives, and
// small helpers shared by its sources.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <rpc/types.h>
#include <rpc/xdr.h>
// libtirpc's TRUE and FALSE macros would hide the platform layer's constants.
#undef TRUE
#undef FALSE

#include "zelmarshal/zel_xdr.h"

namespace zelxdr {

inline bool encoding(const XDR* x) { return x->x_op == XDR_ENCODE; }
inline bool decoding(const XDR* x) { return x->x_op == XDR_DECODE; }
inline bool freeing(const XDR* x) { return x->x_op == XDR_FREE; }

/// The release the direct gates compare (the free direction reads it
/// through the wrapper, as the peers do).
inline int direct_release(const XDR* x) {
  return freeing(x) ? get_cur_frnpgm_version_wrap() : get_cur_frnpgm_version();
}

/// Length of a wide text in a buffer of capacity units (all of them
/// readable). Paths are measured on every send: eight units at a time where
/// the processor has SSE2.
inline int wide_length(const char16_t* text, int capacity) {
  int n = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)); };
  for (; n + 32 <= capacity; n += 32) {
    __m128i a = _mm_or_si128(_mm_cmpeq_epi16(at(n), zero), _mm_cmpeq_epi16(at(n + 8), zero));
    __m128i b = _mm_or_si128(_mm_cmpeq_epi16(at(n + 16), zero), _mm_cmpeq_epi16(at(n + 24), zero));
    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
  }
  for (; n + 8 <= capacity; n += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0) break;
  }
#endif
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

/// count elements of size bytes at base through element. Runs of the
/// fixed-size primitives (zel_xdr_int, zel_xdr_u_int, zel_xdr_enum,
/// zel_xdr_float, zel_xdr_elem_handle, zel_xdr_bool at 4 bytes,
/// zel_xdr_double at 8, and the groups of doubles at their sizes) go through
/// room the stream lends, the rest one element at a time; the bytes are
/// the same.
bool xdr_run(XDR* x, void* base, int64_t count, int64_t size, zel_xdr_proc element);

/// n doubles in a row.
inline bool doubles(XDR* x, double* values, int n) {
  return xdr_run(x, values, n, sizeof(double), zel_xdr_double);
}

/// One byte as an XDR char (a 4-byte word), through libtirpc's xdr_char.
inline bool xdr_one_char(XDR* x, char* c) { return xdr_char(x, c) != 0; }

/// n bytes as n XDR chars; encodes from a copy of each byte, since
/// libtirpc's xdr_char writes its value back while encoding.
bool xdr_char_run(XDR* x, char* bytes, uint32_t n);

/// Native text to the legacy code page (transcoding); status 0 or 65
/// succeeded. out has room for capacity bytes with the terminator.
int native_to_legacy(char* out, int capacity, int* used, const char* text, int length,
                     int* lossy);
int legacy_to_native(char* out, int capacity, int* used, const char* text, int length);

/// A fixed narrow text of n bytes: from release 282006341 xdr_char_buf,
/// before n XDR chars (in the legacy code page when the peer converts).
bool narrow_text(XDR* x, char* buffer, int n);

/// The three pointer-sized slots of an output file record, by its type: in
/// the older form the second (an optional int) then the first (ints it
/// counts for type 28, else a text); in the newer one type 28 as before
/// (the count after the ints when freeing), type 30 a handle and a text,
/// any other a text and an optional int. The third: an optional int for
/// type 25, else two doubles behind a presence int when the second is null,
/// else a handle.
bool output_file_slots(XDR* x, int type, bool older, void** first, void** second, void** third);

inline bool converted(int status) { return status == 0 || status == 65; }

}  // namespace zelxdr
