// The small UTF-8 and UTF-16 primitives the segment converters share, the
// table lookups of one character and the packing of EUC-JP sequences.
#include "intl/nattables.h"
#include "intl/segconv.h"
#include "intl_rt.h"
#include "plat/text.h"

// Converts single characters between UTF-8, UTF-16 and the native code page, and packs EUC-JP
// sequences into 16 bits. The converters share one result convention: a non-negative value is a
// length in units or bytes, a negative one is an internal BTK_CVT code that btk_cvt_status turns
// into a public status, with any code other than FULL and NOMEM reported as an invalid sequence.
// The table lookups pass ASCII straight through and search the shared btk_ntables for the rest.
int btk_cvt_status(int internal) {
  if (internal >= 0) return BTK_E_OK;
  if (internal == BTK_CVT_FULL) return BTK_E_BUFFER_OVERFLOW;
  if (internal == BTK_CVT_NOMEM) return BTK_E_NO_MEMORY;
  return BTK_E_INVALID_CHAR_SEQUENCE;
}

int btk_utf16_to_utf8_unit(char16_t unit, char16_t next, uint8_t* out, int room) {
  uint32_t cp = unit;
  int len;
  if (unit < 0x80) {
    len = 1;
  } else if (unit < 0x800) {
    len = 2;
  } else if (unit >= 0xD800 && unit <= 0xDFFF) {
    // A trail unit alone, or a lead unit with no trail in next, is refused. The pair D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the result 4 is the sign that next was
    // consumed too.
    if (unit > 0xDBFF || next < 0xDC00 || next > 0xDFFF) return BTK_CVT_INVALID;
    cp = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (next - 0xDC00u);
    len = 4;
  } else {
    len = 3;
  }
  if (room < len) return BTK_CVT_FULL;
  if (len == 1) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  return btk_cp_to_utf8(cp, out, room);
}

int btk_cp_to_utf16(uint32_t cp, char16_t* out, int room) {
  // Checked before room, so a bad value is reported as invalid even when the buffer is full.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return BTK_CVT_INVALID;
  if (cp < 0x10000) {
    if (room < 1) return BTK_CVT_FULL;
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  if (room < 2) return BTK_CVT_FULL;
  // 0xD7C0 is 0xD800 - 0x40, which removes the 0x10000 offset in the same addition: 0x1F600 >> 10
  // is 0x7D, giving D83D, and the low ten bits give DE00.
  out[0] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  return 2;
}

int btk_cp_to_utf8(uint32_t cp, uint8_t* out, int room) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return BTK_CVT_INVALID;
  if (cp < 0x80) {
    if (room < 1) return BTK_CVT_FULL;
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    if (room < 2) return BTK_CVT_FULL;
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    if (room < 3) return BTK_CVT_FULL;
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  if (room < 4) return BTK_CVT_FULL;
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

int btk_utf8_decode(const uint8_t* s, int n, uint32_t* cp) {
  if (n <= 0) return BTK_CVT_INVALID;
  char32_t c = 0;
  const int len = plat::utf8_decode(s, static_cast<size_t>(n), &c);
  if (len <= 0) return BTK_CVT_INVALID;
  *cp = c;
  return len;
}

namespace {

// A table row against the source bytes, position by position as signed
// bytes, until the row's sequence ends.
int compare_row(const btk_byte_entry& row, const uint8_t* s, int n) {
  for (int k = 0; k < 4; ++k) {
    // Tested before the source byte, so a row matches as a prefix and the text after the character
    // plays no part.
    if (row.bytes[k] == 0) return 0;
    const uint8_t sb = k < n ? s[k] : 0;
    // Bytes from 0x80 up count as negative and sort below ASCII, so bytes_by_bytes must be sorted
    // in that signed order for the binary search to work.
    const int d = static_cast<int8_t>(row.bytes[k]) - static_cast<int8_t>(sb);
    if (d != 0) return d;
  }
  return 0;
}

}  // namespace

int btk_table_bytes_to_wide(const uint8_t* s, int n, char16_t* out) {
  if (n <= 0) return BTK_CVT_INVALID;
  if (s[0] < 0x80) {
    *out = s[0];
    return 1;
  }
  const btk_byte_entry* t = btk_ntables.bytes_by_bytes;
  int lo = 0, hi = btk_ntables.byte_count - 1;
  while (t && lo <= hi) {
    // Rounds up, so rows 0 and 1 probe row 1 first; both branches below exclude mid, so the range
    // still shrinks.
    const int mid = (lo + hi + 1) / 2;
    const int c = compare_row(t[mid], s, n);
    if (c == 0) {
      int len = 0;
      while (len < 4 && t[mid].bytes[len] != 0) ++len;
      // An empty row compares equal to any source. Returning its length 0 would keep
      // native_to_wide on the same byte forever.
      if (len == 0) return BTK_CVT_INVALID;
      // The source must hold the whole sequence, with no terminator in it.
      for (int k = 0; k < len; ++k)
        if (k >= n || s[k] == 0) return BTK_CVT_INVALID;
      *out = t[mid].wide;
      return len;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return BTK_CVT_INVALID;
}

int btk_table_wide_to_bytes(char16_t w, uint8_t* out, int room) {
  if (w < 0x80) {
    if (room < 1) return BTK_CVT_FULL;
    out[0] = static_cast<uint8_t>(w);
    return 1;
  }
  const btk_byte_entry* e = btk_table_find_wide(btk_ntables.bytes_by_wide, btk_ntables.byte_count, w);
  if (e == nullptr) return BTK_CVT_INVALID;
  int len = 0;
  while (len < 4 && e->bytes[len] != 0) ++len;
  // The sequence is measured first, so a short buffer receives none of it.
  if (room < len) return BTK_CVT_FULL;
  for (int k = 0; k < len; ++k) out[k] = e->bytes[k];
  return len;
}

uint16_t btk_euc_jp_pack(const uint8_t* s, int len) {
  const unsigned lead = s[0];
  if (lead == 0x8E) {
    const unsigned last = s[len - 1];
    return static_cast<uint16_t>(len == 2 ? last | 0x80 : last);
  }
  if (lead == 0x8F) {
    if (len == 3) return static_cast<uint16_t>(s[1] * 256u + (s[2] & 0x7Fu) + 0x8000u);
    return static_cast<uint16_t>(len >= 2 ? s[1] : lead);
  }
  // Both high bits set: the bytes already carry them, so adding 0x8080
  // would carry into the row.
  if (len == 2) return static_cast<uint16_t>((lead * 256u + s[1]) | 0x8080u);
  return static_cast<uint16_t>(lead);
}
