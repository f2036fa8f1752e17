// Private to the marshalling core: small helpers shared by its sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelapi/zel_xdr.h"

namespace zelxdr {

inline bool encoding(const XDR* x) { return x->x_op == XDR_ENCODE; }
inline bool decoding(const XDR* x) { return x->x_op == XDR_DECODE; }
inline bool freeing(const XDR* x) { return x->x_op == XDR_FREE; }

/// The release the direct gates compare (the free direction reads it
/// through the wrapper, as the peers do).
inline int direct_release(const XDR* x) {
  return freeing(x) ? get_cur_frnpgm_version_wrap() : get_cur_frnpgm_version();
}

/// Length of a wide text of at most capacity units.
inline int wide_length(const char16_t* text, int capacity) {
  int n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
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

inline bool converted(int status) { return status == 0 || status == 65; }

}  // namespace zelxdr
