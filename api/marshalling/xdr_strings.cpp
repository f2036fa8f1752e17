// Wide and narrow text on the API wire. New releases get UTF-16 units and
// counted bytes; old ones narrow text in 80-character chunks, one unit at a
// time, or one XDR char per byte. Received counts never write past the
// record's buffer: a count larger than the buffer fails the routine first.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "intl/encconv.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"

static_assert(std::endian::native == std::endian::little,
              "UTF-16 units travel low byte first: a big-endian build must swap them");

using namespace zelxdr;

namespace {

constexpr int kWideFromRelease = 282006280;       // xdr_wchar_str_new: above
constexpr int kWideAllocFromRelease = 282006391;  // xdr_wchar_str_alloc: from
constexpr int kPathWideAbove = 240000000;
constexpr int kCharBufCountedAbove = 252002190;
constexpr int kChunkChars = 80;
constexpr int kChunkBytes = 324;
constexpr int kPathChars = 260;
constexpr uint32_t kCharArrayMax = 100000;

// ---- wide text: the UTF-16 form --------------------------------------------

// Encodes text (count units with the terminator; text may lack it, then a
// terminated copy goes out).
bool put_wide_units(XDR* x, const char16_t* text, int count) {
  if (text[count - 1] == 0) {
    return xdr_opaque(x, reinterpret_cast<char*>(const_cast<char16_t*>(text)),
                      static_cast<u_int>(count) * 2) != 0;
  }
  std::u16string copy(text, static_cast<size_t>(count - 1));
  return xdr_opaque(x, reinterpret_cast<char*>(copy.data()), static_cast<u_int>(count) * 2) != 0;
}

// ---- wide text: the chunk form ---------------------------------------------

// One piece of wide text as narrow bytes (with the NUL) into out; false when
// it does not convert.
bool piece_to_narrow(const char16_t* text, int length, bool transcode, char* out, int* bytes) {
  int used = 0;
  int lossy = 0;
  int status = transcode ? btk_wide_to_legacy(out, kChunkBytes, &used, text, length, 0, &lossy)
                         : btk_wide_to_native(out, kChunkBytes, &used, text, length);
  if (!converted(status)) return false;
  *bytes = used + 1;
  return true;
}

bool put_chunks(XDR* x, const char16_t* text, int count, bool transcode) {
  char narrow[kChunkBytes + 4];
  for (int remaining = count; remaining > 1; remaining -= kChunkChars, text += kChunkChars) {
    int piece = remaining > kChunkChars + 1 ? kChunkChars : remaining - 1;
    int bytes = 0;
    if (!piece_to_narrow(text, piece, transcode, narrow, &bytes)) {
      // Without transcoding the piece goes empty; a transcoded one follows
      // the lenient rule.
      if (transcode && !get_xdr_lenient_strings()) return false;
      bytes = 0;
    }
    int length = bytes;
    if (!xdr_int(x, &length)) return false;
    if (length > 0 && !xdr_opaque(x, narrow, static_cast<u_int>(length))) return false;
  }
  return true;
}

enum class chunk_failure { silent, reported };

// Reads the pieces of count characters into target (capacity units).
bool get_chunks(XDR* x, char16_t* target, int capacity, int count, bool transcode,
                chunk_failure report) {
  target[0] = 0;
  char narrow[kChunkBytes + 1];
  int at = 0;
  for (int remaining = count; remaining > 1; remaining -= kChunkChars, at += kChunkChars) {
    int length = 0;
    if (!xdr_int(x, &length)) return false;
    if (length > kChunkBytes) return false;
    narrow[0] = 0;
    if (length > 0) {
      if (!xdr_opaque(x, narrow, static_cast<u_int>(length))) return false;
      narrow[length] = 0;
    }
    int used = 0;
    int status = transcode
                     ? btk_legacy_to_wide(target + at, capacity - at, &used, narrow, -1)
                     : btk_native_to_wide(target + at, capacity - at, &used, narrow, -1);
    if (converted(status)) continue;
    if (transcode && get_xdr_lenient_strings() && status != 68) {
      target[at] = 0;
      continue;
    }
    if (!transcode && report == chunk_failure::reported) {
      dbg_err_crash("xdr_wchar_str_new", "received invalid string '%s'\n", narrow);
    }
    return false;
  }
  return true;
}

// Count (with the terminator) of the text to send; 0 for none.
int wide_count(const char16_t* text, int capacity) {
  if (text == nullptr || capacity <= 0) return 0;
  int length = wide_length(text, capacity);
  if (length == capacity) length = capacity - 1;  // no terminator inside: cut
  return length + 1;
}

// The buffer side of both wide routines once the count is known.
bool wide_text(XDR* x, char16_t* buffer, int capacity, int count, bool wide, bool transcode,
               chunk_failure report) {
  if (encoding(x)) {
    if (count <= 0) return true;
    // Wide text is UTF-16 already: transcoding leaves the wide form as it is.
    if (wide) return put_wide_units(x, buffer, count);
    return put_chunks(x, buffer, count, transcode);
  }
  // Decoding.
  if (count <= 0) return true;
  if (count > capacity) return false;
  if (wide) {
    if (!xdr_opaque(x, reinterpret_cast<char*>(buffer), static_cast<u_int>(count) * 2))
      return false;
    buffer[count - 1] = 0;
    return true;
  }
  return get_chunks(x, buffer, capacity, count, transcode, report);
}

// ---- narrow text -------------------------------------------------------------

// Text to the wire form: a legacy copy when transcoding. Gives false on a
// conversion failure.
bool narrow_out(const char* text, size_t length, bool transcode, std::string* out) {
  if (!transcode) {
    out->assign(text, length);
    return true;
  }
  out->assign(length * 2 + 4, '\0');
  int used = 0;
  int lossy = 0;
  int status = native_to_legacy(out->data(), static_cast<int>(out->size()), &used, text,
                                static_cast<int>(length), &lossy);
  if (!converted(status)) return false;
  out->resize(static_cast<size_t>(used));
  return true;
}

// Wire bytes back to native text into out (capacity bytes); 68 accepted
// where a fixed buffer may be too small.
bool narrow_in(const char* wire, char* out, int capacity, bool accept_short) {
  std::string copy(wire);
  int used = 0;
  int status = legacy_to_native(out, capacity, &used, copy.c_str(), -1);
  return converted(status) || (accept_short && status == 68);
}

bool cmd_byte_form(int release) {
  return release > 262004050 || (release >= 252004031 && release <= 259999999);
}

}  // namespace

namespace zelxdr {

bool xdr_char_run(XDR* x, char* bytes, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    char c = bytes[i];
    if (!xdr_one_char(x, &c)) return false;
    if (decoding(x)) bytes[i] = c;
  }
  return true;
}

int native_to_legacy(char* out, int capacity, int* used, const char* text, int length,
                     int* lossy) {
  return btk_native_to_legacy(out, capacity, used, text, length, 0, lossy);
}

int legacy_to_native(char* out, int capacity, int* used, const char* text, int length) {
  return btk_legacy_to_native(out, capacity, used, text, length);
}

}  // namespace zelxdr

// ---- wide routines ---------------------------------------------------------------

namespace {

// The UTF-16 form written straight into the stream's buffer where the
// stream lends room for the longest text: the count word, the units and
// the padding, then the position moved back to the text's real end.
// Answers false (nothing written) where the stream lends no room.
bool put_wide_inline(XDR* x, const char16_t* text, int capacity, int* result) {
  u_int room = 4 + ((static_cast<u_int>(capacity) * 2 + 3) & ~3u);
  u_int start = xdr_getpos(x);
  auto* words = reinterpret_cast<char*>(xdr_inline(x, static_cast<int>(room)));
  if (words == nullptr) return false;
  auto* units = reinterpret_cast<char16_t*>(words + 4);
  int length = wide_length(text, capacity);
  if (length == capacity) length = capacity - 1;  // no terminator inside: cut
  std::memcpy(units, text, static_cast<size_t>(length) * 2);
  int count = length + 1;
  units[length] = 0;
  if (count % 2 != 0) units[count] = 0;  // the padding
  for (int i = 0; i < 4; ++i) words[i] = static_cast<char>(static_cast<uint32_t>(count) >> (24 - 8 * i));
  u_int end = start + 4 + ((static_cast<u_int>(count) * 2 + 3) & ~3u);
  *result = end == start + room || xdr_setpos(x, end) ? 1 : 0;
  return true;
}

}  // namespace

int xdr_wchar_str_new_n(XDR* xdrs, char16_t* buffer, int capacity) {
  if (freeing(xdrs)) return 1;
  bool wide = get_cur_frnpgm_version() > kWideFromRelease;
  int count = 0;
  if (encoding(xdrs)) {
    int result = 0;
    if (wide && buffer != nullptr && capacity > 0 && capacity <= kPathChars * 16 &&
        buffer[0] != 0xFFFF && put_wide_inline(xdrs, buffer, capacity, &result)) {
      return result;
    }
    count = (buffer != nullptr && capacity > 0 && buffer[0] == 0xFFFF)
                ? 0
                : wide_count(buffer, capacity);
  }
  if (!xdr_int(xdrs, &count)) return 0;
  if (decoding(xdrs) && count > 0 && buffer == nullptr) return 0;
  bool transcode = !wide && get_cur_frnpgm_transcode() == 1;  // only chunks convert
  return wide_text(xdrs, buffer, capacity, count, wide, transcode, chunk_failure::reported) ? 1
                                                                                           : 0;
}

int xdr_wchar_str_new(XDR* xdrs, char16_t* buffer) {
  return xdr_wchar_str_new_n(xdrs, buffer, kPathChars);
}

namespace {

// Allocated wide string; capacity < 0: the string is the record's own
// allocation (or none), else a buffer of the record of that many units.
int wide_alloc(XDR* xdrs, char16_t** text, int capacity) {
  if (freeing(xdrs)) {
    if (capacity < 0) freemem_clear(text);
    return 1;
  }
  bool wide = zel_xdr_registered_release() >= kWideAllocFromRelease;
  bool transcode = zel_xdr_registered_transcode() == 1;
  int count = 0;
  if (encoding(xdrs) && *text != nullptr) {
    // An allocated string is bounded by its terminator alone.
    count = capacity < 0 ? static_cast<int>(std::char_traits<char16_t>::length(*text)) + 1
                         : wide_count(*text, capacity);
  }
  if (!xdr_int(xdrs, &count)) return 0;
  if (count <= 0) return 1;
  if (encoding(xdrs)) {
    return wide_text(xdrs, *text, count, count, wide, transcode, chunk_failure::silent) ? 1 : 0;
  }
  // Decoding: into the record's buffer, the string already there, or a new one.
  int room = capacity;
  if (capacity < 0) {
    if (*text == nullptr) {
      if (count > ZEL_XDR_ARRAY_MAX_BYTES / 2) return 0;
      *text = static_cast<char16_t*>(getmem(static_cast<size_t>(count) * 2));
      if (*text == nullptr) return 0;
    }
    room = static_cast<int>(memmgr_block_size(*text) / 2);
  }
  (*text)[0] = 0;
  return wide_text(xdrs, *text, room, count, wide, transcode, chunk_failure::silent) ? 1 : 0;
}

}  // namespace

int xdr_wchar_str_alloc(XDR* xdrs, char16_t** text) { return wide_alloc(xdrs, text, -1); }

int xdr_wchar_str_alloc_into(XDR* xdrs, char16_t* buffer, int capacity) {
  char16_t* pointer = buffer;
  return wide_alloc(xdrs, &pointer, capacity);
}

int xdr_ZelPath_n(XDR* xdrs, char16_t* buffer, int capacity) {
  if (get_cur_frnpgm_version() > kPathWideAbove) {
    return xdr_wchar_str_new_n(xdrs, buffer, capacity) ? 1 : xdr_zeldev_fail();
  }
  if (freeing(xdrs)) return 1;
  if (encoding(xdrs)) {
    int length = wide_length(buffer, capacity);
    if (length == capacity) length = capacity - 1;
    for (int i = 0; i < length; ++i) {
      char16_t unit = buffer[i];
      if (!xdr_wchar16_vector(xdrs, &unit)) return 0;
    }
    char16_t end = 0;
    return xdr_wchar16_vector(xdrs, &end);
  }
  for (int i = 0; i < capacity; ++i) {
    if (!xdr_wchar16_vector(xdrs, &buffer[i])) return 0;
    if (buffer[i] == 0) return 1;
  }
  return 0;  // no terminator inside the buffer
}

int xdr_ZelPath(XDR* xdrs, char16_t* buffer) { return xdr_ZelPath_n(xdrs, buffer, kPathChars); }

// ---- narrow routines -----------------------------------------------------------

int xdr_char_str_transcode_n(XDR* xdrs, char* buffer, uint32_t capacity) {
  if (freeing(xdrs)) return 1;
  if (buffer == nullptr || capacity == 0) return 0;
  bool transcode = get_cur_frnpgm_transcode() == 1;
  if (encoding(xdrs)) {
    std::string wire;
    if (!narrow_out(buffer, strnlen(buffer, capacity - 1), transcode, &wire)) return 0;
    u_int length = static_cast<u_int>(wire.size() + 1);
    if (!xdr_u_int(xdrs, &length)) return 0;
    return xdr_opaque(xdrs, wire.data(), length);
  }
  u_int length = 0;
  if (!xdr_u_int(xdrs, &length)) return 0;
  if (length > capacity) return 0;
  if (length == 0) {
    buffer[0] = 0;
    return 1;
  }
  if (!transcode) {
    if (!xdr_opaque(xdrs, buffer, length)) return 0;
    buffer[length - 1] = 0;
    return 1;
  }
  std::string wire(length, '\0');
  if (!xdr_opaque(xdrs, wire.data(), length)) return 0;
  return narrow_in(wire.c_str(), buffer, static_cast<int>(capacity), true) ? 1 : 0;
}

int xdr_char_str_transcode(XDR* xdrs, char* buffer) {
  return xdr_char_str_transcode_n(xdrs, buffer, kPathChars);
}

int xdr_char_buf(XDR* xdrs, char* buffer, int n) {
  if (n <= 0 || buffer == nullptr) return 0;
  if (direct_release(xdrs) > kCharBufCountedAbove) {
    if (freeing(xdrs)) return 1;
    if (n > kPathChars) return 0;
    char local[kPathChars + 1];
    std::memcpy(local, buffer, static_cast<size_t>(n));
    local[n - 1] = 0;
    if (!xdr_char_str_transcode_n(xdrs, local, static_cast<uint32_t>(n))) return 0;
    if (decoding(xdrs)) {
      std::memcpy(buffer, local, static_cast<size_t>(n));
      buffer[n - 1] = 0;
    }
    return 1;
  }
  if (freeing(xdrs)) return 1;
  bool transcode = get_cur_frnpgm_transcode() == 1;
  std::string copy(buffer, static_cast<size_t>(n));
  if (encoding(xdrs) && transcode) {
    std::string wire;
    if (!narrow_out(buffer, strnlen(buffer, static_cast<size_t>(n)), transcode, &wire)) return 0;
    copy.assign(static_cast<size_t>(n), '\0');
    copy.replace(0, std::min(wire.size(), copy.size()), wire, 0, std::min(wire.size(), copy.size()));
  }
  if (!xdr_char_run(xdrs, copy.data(), static_cast<uint32_t>(n))) return 0;
  if (decoding(xdrs)) {
    if (transcode) {
      copy.push_back('\0');
      return narrow_in(copy.c_str(), buffer, n, true) ? 1 : 0;
    }
    std::memcpy(buffer, copy.data(), static_cast<size_t>(n));
  }
  return 1;
}

namespace {

// Reads length opaque bytes a piece at a time: without a maximum the length
// is the peer's word alone, and one the stream cannot back must fail at the
// stream's end, not size an allocation first. Pieces are whole words, so
// the padding is the single opaque's.
bool opaque_in_pieces(XDR* xdrs, u_int length, std::string* out) {
  constexpr u_int kPiece = 64 * 1024;
  while (length > 0) {
    const u_int n = std::min(length, kPiece);
    const size_t at = out->size();
    out->resize(at + n);
    if (!xdr_opaque(xdrs, out->data() + at, n)) return false;
    length -= n;
  }
  return true;
}

}  // namespace

int xdr_char_str_alloc(XDR* xdrs, char** text, int maximum) {
  if (freeing(xdrs) && *text == nullptr) return 1;
  bool transcode = get_cur_frnpgm_transcode() == 1;
  std::string wire;
  u_int length = 0;
  if (!decoding(xdrs)) {
    const char* source = *text != nullptr ? *text : "";
    if (!narrow_out(source, std::strlen(source), transcode && encoding(xdrs), &wire)) {
      if (!get_xdr_lenient_strings()) return 0;
      wire.clear();
    }
    length = static_cast<u_int>(wire.size());
  }
  if (freeing(xdrs)) {
    // Released whatever its length: a text above the maximum would leak.
    std::free(*text);
    *text = nullptr;
    return 1;
  }
  if (!xdr_u_int(xdrs, &length)) return 0;
  if (length > static_cast<u_int>(maximum)) return 0;
  if (encoding(xdrs)) return xdr_opaque(xdrs, wire.data(), length) ? 1 : xdr_zeldev_fail();
  std::string received;
  if (!opaque_in_pieces(xdrs, length, &received)) return xdr_zeldev_fail();
  size_t bytes = static_cast<size_t>(length) + 1;
  auto* out = static_cast<char*>(std::malloc(transcode ? bytes * 2 : bytes));
  if (out == nullptr) return 0;
  if (!transcode) {
    std::memcpy(out, received.data(), length);
    out[length] = 0;
    *text = out;
    return 1;
  }
  if (!narrow_in(received.c_str(), out, static_cast<int>(bytes * 2), false)) {
    if (!get_xdr_lenient_strings()) {
      std::free(out);
      return 0;
    }
    out[0] = 0;
  }
  *text = out;
  return 1;
}

int xdr_char_str_any(XDR* xdrs, char** text) {
  return xdr_char_str_alloc(xdrs, text, -1) ? 1 : xdr_zeldev_fail();
}

int xdr_char_array_str(XDR* xdrs, char** text) {
  if (freeing(xdrs)) {
    std::free(*text);
    *text = nullptr;
    return 1;
  }
  bool transcode = get_cur_frnpgm_transcode() == 1;
  if (encoding(xdrs)) {
    std::string wire;
    if (*text != nullptr) {
      if (!narrow_out(*text, std::strlen(*text), transcode, &wire)) return 0;
      wire.push_back('\0');
    }
    u_int length = static_cast<u_int>(wire.size());
    if (length > kCharArrayMax) return 0;
    if (!xdr_u_int(xdrs, &length)) return 0;
    if (length == 0) return 1;
    if (!xdr_u_int(xdrs, &length)) return 0;  // the array's own count
    return xdr_char_run(xdrs, wire.data(), length) ? 1 : 0;
  }
  u_int length = 0;
  if (!xdr_u_int(xdrs, &length)) return 0;
  if (length > kCharArrayMax) return 0;
  if (length == 0) return 1;
  u_int again = 0;
  if (!xdr_u_int(xdrs, &again) || again != length) return 0;
  auto* received = static_cast<char*>(std::malloc(length + 1));
  if (received == nullptr) return 0;
  if (!xdr_char_run(xdrs, received, length)) {
    std::free(received);
    return 0;
  }
  received[length] = 0;
  if (!transcode) {
    *text = received;
    return 1;
  }
  auto* native = static_cast<char*>(std::malloc(static_cast<size_t>(length) * 2 + 1));
  bool ok = native != nullptr && narrow_in(received, native, static_cast<int>(length) * 2 + 1, false);
  std::free(received);
  if (!ok) {
    std::free(native);
    return 0;
  }
  *text = native;
  return 1;
}

int xdr_char_str_dyn(XDR* xdrs, char** text) {
  bool byte_form = cmd_byte_form(direct_release(xdrs));
  if (freeing(xdrs)) {
    freemem_clear(text);
    return 1;
  }
  bool transcode = get_cur_frnpgm_transcode() == 1;
  if (encoding(xdrs) && byte_form && !transcode) {
    // the text and its NUL as they stand
    int length = *text != nullptr ? static_cast<int>(std::strlen(*text)) + 1 : 0;
    if (!xdr_int(xdrs, &length)) return 0;
    return length < 1 || xdr_opaque(xdrs, *text, static_cast<u_int>(length));
  }
  if (encoding(xdrs)) {
    std::string wire;
    if (*text != nullptr) {
      if (!narrow_out(*text, std::strlen(*text), transcode, &wire)) {
        if (!get_xdr_lenient_strings()) return 0;
        wire.clear();
      }
      wire.push_back('\0');
    }
    int length = static_cast<int>(wire.size());
    if (!xdr_int(xdrs, &length)) return 0;
    if (length < 1) return 1;
    if (byte_form) return xdr_opaque(xdrs, wire.data(), static_cast<u_int>(length));
    return xdr_char_run(xdrs, wire.data(), static_cast<uint32_t>(length)) ? 1 : 0;
  }
  int length = 0;
  if (!xdr_int(xdrs, &length)) return 0;
  if (length < 1) return 1;
  if (length > ZEL_XDR_ARRAY_MAX_BYTES) return 0;
  size_t bytes = static_cast<size_t>(length);
  auto* out = static_cast<char*>(getmem(transcode ? bytes * 2 : bytes));
  if (out == nullptr) return 0;
  std::string received;
  char* target = out;
  if (transcode) {
    received.assign(bytes, '\0');
    target = received.data();
  }
  bool ok = byte_form ? xdr_opaque(xdrs, target, static_cast<u_int>(length)) != 0
                      : xdr_char_run(xdrs, target, static_cast<uint32_t>(length));
  if (ok) {
    target[length - 1] = 0;
    if (transcode && !narrow_in(received.c_str(), out, length * 2, false)) {
      ok = get_xdr_lenient_strings() != 0;
      out[0] = 0;
    }
  }
  if (!ok) {
    freemem(out);
    return 0;
  }
  *text = out;
  return 1;
}

int xdr_ZelCmdString(XDR* xdrs, char** text) {
  int release = direct_release(xdrs);
  if (release > 262003500 || (release > 252003490 && release < 260000000)) {
    return xdr_char_str_dyn(xdrs, text);
  }
  return xdr_char_array_str(xdrs, text);
}

int xdr_presence_flag(XDR* xdrs, void* pointer, int* flag) {
  int value = 0;
  if (!decoding(xdrs)) value = pointer != nullptr ? 1 : 0;
  if (!xdr_int(xdrs, &value)) return 0;
  if (flag != nullptr) *flag = value;
  return 1;
}
