// Reading and writing Zfa objects with transcoding.
//
// The first transfer decides the file's encoding: a read looks at the
// first four bytes (a byte-order mark, or the mark of a coded body), a write
// takes the requested or default encoding and writes its mark. When the
// file's encoding is the native one, bytes pass through the location
// untouched (a mark is skipped); otherwise raw bytes are converted into a
// pivot of UTF-16 units, each remembering the file offset it came from, and
// delivered as native text, so that positions stay byte-accurate.
#include <cstdarg>
#include <cstring>

#include "coreservices/dbg.h"
#include "ctwcfun/services.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "intl/conv.h"
#include "intl/lang.h"
#include "intl/uconverter.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/scan.h"
#include "rtlcore/status.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"
#include "zfaio_internal.h"

namespace {

// Size in elements of the pivot, its offset table and the raw and output buffers. Offsets are
// indexed in step with pivot units, so those two arrays must keep the same length.
constexpr int kIoChunk = 1025;
constexpr int kDefaultOptions = 26;
constexpr unsigned char kCodedMark[4] = {0x1D, 0x9F, 0xA5, 0xA6};

btkUConverter* file_cnv(ZfaStream* s) { return static_cast<btkUConverter*>(s->file_converter); }
btkUConverter* native_cnv(ZfaStream* s) { return static_cast<btkUConverter*>(s->native_converter); }
bool transcoding(ZfaStream* s) { return s->file_converter != nullptr; }

// The mere presence of the variable counts, not its value. The answer is fixed at the first call,
// so later changes to the environment have no effect.
bool always_transcode() {
  static const bool on = btk_getenv("ZFA_ALWAYS_TRANSCODE") != nullptr;
  return on;
}

// Consulted for writes without a requested encoding: when set, such a file becomes UTF-8 even if
// Unicode is otherwise disabled. Like the switch above, it is looked up once.
bool write_unicode() {
  static const bool on = btk_getenv("ZFA_WRITE_UNICODE") != nullptr;
  return on;
}

// Leftover bytes are native text already taken from the file but not yet handed out. Two null
// pointers mean there are none.
int leftover_count(ZfaStream* s) {
  return s->leftover_start != nullptr ? static_cast<int>(s->leftover_end - s->leftover_start) : 0;
}

void clear_leftover(ZfaStream* s) { s->leftover_start = s->leftover_end = nullptr; }

// The read, write and end pointers point into the pivot, so they are cleared together with it.
// Other methods test s->pivot for null to learn whether a pivot exists.
void free_pivot(ZfaStream* s) {
  freemem_clear(&s->pivot);
  freemem_clear(&s->offsets);
  s->pivot_read = s->pivot_write = s->pivot_end = nullptr;
}

// Keeps an existing pivot with its unread text, so calling it again does no harm. Pivot and
// offsets exist together or not at all: if one allocation fails, the other is released.
bool make_pivot(ZfaStream* s) {
  if (s->pivot != nullptr) return true;
  s->pivot = static_cast<WCHAR*>(getmem(sizeof(WCHAR) * kIoChunk));
  s->offsets = static_cast<int32_t*>(getmem(sizeof(int32_t) * kIoChunk));
  if (s->pivot == nullptr || s->offsets == nullptr) {
    free_pivot(s);
    return false;
  }
  s->pivot_read = s->pivot_write = s->pivot;
  s->pivot_end = s->pivot + kIoChunk;
  return true;
}

// The converters are C++ objects and go through delete, while the pivot arrays come from getmem.
// With null converters the stream counts as pass-through from here on.
void free_converters(ZfaStream* s) {
  delete file_cnv(s);
  delete native_cnv(s);
  s->file_converter = s->native_converter = nullptr;
  free_pivot(s);
}

// Stores the decision; opens converters unless bytes can pass through.
void finish_setup(ZfaStream* s, int encoding, bool reading) {
  s->encoding = encoding;
  // Set before any of the early returns, so the decision is made once per stream even when no
  // converter is needed or none can be opened.
  s->set_up = 1;
  int native = zfa_native_encoding();
  // Neither value may reach zfa_normalize_encoding below: an undetermined encoding is reported
  // there as an error, and raw bytes need no conversion.
  if (encoding == ZFA_ENC_RAW || encoding == ZFA_ENC_UNDETERMINED) return;
  // Both sides are normalized because different codes can mean the same encoding. With Unicode
  // enabled, ZFA_ENC_UNICODE_OR_NATIVE and ZFA_ENC_NATIVE both become ZFA_ENC_UTF8 and match the
  // native encoding, so no converters are opened.
  if (!always_transcode() && (encoding == native || zfa_normalize_encoding(encoding) == zfa_normalize_encoding(native)))
    return;
  int options = s->converter_options != 0 ? s->converter_options : kDefaultOptions;
  auto* file = new btkUConverter(zfa_normalize_encoding(encoding), options);
  auto* text = new btkUConverter(zfa_normalize_encoding(native), kDefaultOptions);
  // Converters are installed as a pair or not at all. Without them transcoding() stays false and
  // the bytes pass through unconverted.
  if (!file->Ok() || !text->Ok()) {
    dbg_err_crash("zfa_setup_converters", "no converter for encoding %d", encoding);
    delete file;
    delete text;
    return;
  }
  s->file_converter = file;
  s->native_converter = text;
  if (reading) make_pivot(s);
}

// Order matters: a raw request comes first, so raw files are not searched for marks, then the
// coded mark, then a byte-order mark. A byte-order mark outranks the requested encoding: a file
// asked for as native that starts with a UTF-8 mark is read as UTF-8.
void decide_read(Zfa* z, ZfaStream* s, const unsigned char* bytes, int n) {
  int requested = z->encoding;
  if (requested == ZFA_ENC_RAW || (requested == ZFA_ENC_UNDETERMINED && s->raw)) {
    finish_setup(s, ZFA_ENC_RAW, true);
    return;
  }
  if (n >= 4 && std::memcmp(bytes, kCodedMark, 4) == 0) {
    // The encoding stays undetermined while set_up becomes 1. That combination is what
    // zfa_read_file_low recognizes to report the end of the file at once.
    finish_setup(s, ZFA_ENC_UNDETERMINED, true);
    return;
  }
  int type = 0;
  int length = btk_bom_detect(&type, bytes, n);
  s->mark_length = length;
  int encoding = length > 0 ? type : (requested == ZFA_ENC_UNDETERMINED ? ZFA_ENC_NATIVE : requested);
  finish_setup(s, encoding, true);
}

// Chooses the encoding and, if wanted, places the mark in the caller's buffer; nothing is written
// here. The caller must send the mark ahead of the first data. *mark_length is left alone when no
// mark applies, so callers start it at 0.
void decide_write(Zfa* z, ZfaStream* s, char* mark, int* mark_length, bool with_mark, int requested) {
  if (requested == ZFA_ENC_RAW || (requested == ZFA_ENC_UNDETERMINED && s->raw)) {
    finish_setup(s, ZFA_ENC_RAW, false);
    return;
  }
  if (requested == ZFA_ENC_UNDETERMINED)
    requested = btk_unicode_enabled() || write_unicode() ? ZFA_ENC_UTF8 : zfa_native_encoding();
  // The range test relies on the Unicode encodings having consecutive codes from ZFA_ENC_UTF8 to
  // ZFA_ENC_UTF32BE. Encodings outside it get no mark.
  if (with_mark && mark != nullptr && requested >= ZFA_ENC_UTF8 && requested <= ZFA_ENC_UTF32BE)
    *mark_length = btk_bom_write(mark, 8, requested);
  (void)z;
  finish_setup(s, requested, false);
}

// Converts raw file bytes into the pivot, giving every unit its offset.
int convert_raw(Zfa* z, ZfaStream* s, const char* raw, int n, bool flush) {
  btkUConverter* cnv = file_cnv(s);
  // Must be asked before converting: these are bytes of an unfinished character from the previous
  // chunk, which the conversion is about to use up.
  int pending = cnv->PendingTo();
  const char* src = raw;
  WCHAR* start = s->pivot_write;
  int32_t* offsets = s->offsets + (start - s->pivot);
  int status = cnv->ToUnicodeWithOffsets(&s->pivot_write, s->pivot_end, &src, raw + n, offsets, flush ? 1 : 0);
  // A negative offset marks a unit whose first byte came in an earlier chunk. With pivot_position
  // 1024 and one pending byte, such a unit gets 1023, while a unit with offset 5 gets 1029.
  for (int i = 0; i < s->pivot_write - start; ++i)
    offsets[i] = offsets[i] < 0 ? s->pivot_position - pending : s->pivot_position + offsets[i];
  int consumed = static_cast<int>(src - raw);
  s->pivot_position += consumed;
  if (consumed < n) {
    // Never expected: reads are sized to the pivot's room. Go back to the
    // first byte not converted so that nothing is lost.
    dbg_err_crash("zfa_read_and_convert", "pivot buffer too small");
    int position = s->pivot_position;
    zfaloc_call_FLP(z, ZfaSetFilePosition, &position);
  }
  return status == BTK_E_BUFFER_OVERFLOW ? ZFA_OK : status;
}

// Encodes one character, given as one unit or a surrogate pair, and returns its byte count. The
// caller must provide at least 8 bytes in out.
int encode_native(ZfaStream* s, const WCHAR* units, int n, char* out) {
  if (zfa_native_encoding() == ZFA_ENC_UTF8) {
    uint32_t cp = units[0];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
    // written below as F0 9F 98 80.
    if (n == 2) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[1] - 0xDC00);
    // Only a lone surrogate can still be in this range, since a joined pair is at least 0x10000.
    // It has no valid UTF-8 form and becomes the replacement character EF BF BD.
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      return 1;
    }
    if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      return 2;
    }
    if (cp < 0x10000) {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
  }
  char* target = out;
  const WCHAR* src = units;
  native_cnv(s)->FromUnicode(&target, out + 8, &src, units + n, 1);
  return static_cast<int>(target - out);
}

// Delivers pivot text as native text. A line read stops behind '\n' (or a
// NUL) and never splits a character: one that does not fit waits in the
// leftover area for the next read.
void deliver(ZfaStream* s, char* out, int limit, int* n, bool line, bool* line_done, bool final) {
  while (*n < limit && leftover_count(s) > 0) out[(*n)++] = *s->leftover_start++;
  if (leftover_count(s) == 0) clear_leftover(s);
  while (*n < limit && !*line_done && s->pivot_read < s->pivot_write) {
    WCHAR u = *s->pivot_read;
    int units = 1;
    // A high surrogate as the last unit in the pivot cannot be encoded yet, as its partner may
    // arrive with the next fill. Once final is set no partner can come, and it is delivered alone.
    if (u >= 0xD800 && u < 0xDC00) {
      if (s->pivot_read + 1 < s->pivot_write) {
        WCHAR next = s->pivot_read[1];
        if (next >= 0xDC00 && next < 0xE000) units = 2;
      } else if (!final) {
        break;  // the low half is still in the file
      }
    }
    char bytes[8];
    int len = encode_native(s, s->pivot_read, units, bytes);
    int room = limit - *n;
    if (line && len > room && *n > 0) break;
    s->pivot_read += units;
    int take = len < room ? len : room;
    std::memcpy(out + *n, bytes, static_cast<size_t>(take));
    *n += take;
    // The character did not fit whole. Its unit has left the pivot, so the remaining bytes are
    // parked for the next call: with room for 2 of 3 bytes, one byte goes to the leftover area.
    if (take < len) {
      std::memcpy(s->leftover, bytes + take, static_cast<size_t>(len - take));
      s->leftover_start = s->leftover;
      s->leftover_end = s->leftover + (len - take);
    }
    if (line && (u == '\n' || u == 0)) *line_done = true;
  }
  // A drained pivot restarts at its beginning, which gives the next fill full room without moving
  // anything.
  if (s->pivot_read == s->pivot_write) s->pivot_read = s->pivot_write = s->pivot;
}

// Reads more raw bytes into the pivot: 0 when it read some, 5 at the end.
int fill(Zfa* z, ZfaStream* s) {
  int remaining = static_cast<int>(s->pivot_write - s->pivot_read);
  // Unread units move to the front to make room behind them. The offsets must move by the same
  // amount, or logical_position would report the place of another character.
  if (s->pivot_read != s->pivot) {
    std::memmove(s->pivot, s->pivot_read, sizeof(WCHAR) * static_cast<size_t>(remaining));
    std::memmove(s->offsets, s->offsets + (s->pivot_read - s->pivot), sizeof(int32_t) * static_cast<size_t>(remaining));
    s->pivot_read = s->pivot;
    s->pivot_write = s->pivot + remaining;
  }
  // At most this many raw bytes are read, so input giving up to one unit per byte fits with two
  // units to spare. An empty pivot allows 1025 - 2 = 1023 bytes.
  int room = static_cast<int>(s->pivot_end - s->pivot_write) - 2;
  if (room <= 0) return ZFA_OK;
  char raw[kIoChunk];
  int got = 0;
  int status = zfaloc_call_FLPPI(z, ZfaReadFile, raw, &got, room < kIoChunk ? room : kIoChunk);
  if (status != ZFA_OK && status != ZFA_EOF) return status;
  if (got > 0) {
    s->raw_consumed += got;
    return convert_raw(z, s, raw, got, false);
  }
  // At the end of the file the converter is flushed, because it may still hold the start of a
  // cut-off character. If that yields units, success is reported so they get delivered; the end is
  // then found by the next call.
  WCHAR* before = s->pivot_write;
  convert_raw(z, s, raw, 0, true);
  return s->pivot_write != before ? ZFA_OK : ZFA_EOF;
}

// Alternates deliver and fill until the buffer is full, a line ends or the file does. In a line
// read one byte of the buffer is kept back for the terminating NUL that zfa_read_file_low adds.
int read_convert(Zfa* z, ZfaStream* s, int size, int* count, char* buffer, bool line) {
  int limit = line ? size - 1 : size;
  int n = 0;
  bool line_done = false, final = false;
  int status = ZFA_OK;
  while (limit > 0) {
    deliver(s, buffer, limit, &n, line, &line_done, final);
    if (n == limit || line_done || final) break;
    status = fill(z, s);
    // The end of the file does not leave the loop at once: one more deliver with final set hands
    // out a high surrogate that was waiting for its partner.
    if (status == ZFA_EOF) final = true;
    else if (status != ZFA_OK) break;
  }
  *count = n;
  // Text already delivered outranks an error or the end of the file, so a caller can get ZFA_OK
  // with fewer bytes than it asked for.
  if (n > 0) return ZFA_OK;
  return status == ZFA_OK ? ZFA_EOF : status;
}

// Length of a UTF-8 sequence cut off at the end of text (0 when whole).
int cut_utf8_tail(const char* text, int n) {
  for (int back = 1; back <= 4 && back <= n; ++back) {
    auto c = static_cast<unsigned char>(text[n - back]);
    if ((c & 0xC0) == 0x80) continue;
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Pass-through reading: leftover bytes first, then straight from the location into the caller's
// buffer. Leftovers stem from the probe or from a character cut at the end of an earlier line
// read.
int read_pass(Zfa* z, ZfaStream* s, int size, int* count, char* buffer, bool line) {
  int limit = line ? size - 1 : size;
  int n = 0;
  while (n < limit && leftover_count(s) > 0) {
    char c = *s->leftover_start++;
    buffer[n++] = c;
    // A short first line can lie wholly within the probed bytes. Stopping here leaves the
    // following bytes in the leftover area for the next read.
    if (line && c == '\n') {
      *count = n;
      return ZFA_OK;
    }
  }
  if (leftover_count(s) == 0) clear_leftover(s);
  int status = ZFA_OK;
  if (line) {
    if (n < limit) {
      int got = 0;
      // The extra byte is for the NUL: limit is size - 1, so n + (limit - n + 1) comes to exactly
      // size.
      status = zfaloc_call_FLPPI(z, ZfaFgets, buffer + n, &got, limit - n + 1);
      if (status == ZFA_OK || status == ZFA_EOF) n += got;
    }
    // A character can be cut only when the buffer filled up before the end of the line, so a
    // complete or short line skips this check.
    if (n == limit && n > 0 && buffer[n - 1] != '\n' && zfa_native_encoding() == ZFA_ENC_UTF8) {
      int cut = cut_utf8_tail(buffer, n);
      int pending = leftover_count(s);
      if (cut > 0 && cut + pending > static_cast<int>(sizeof s->leftover)) {
        dbg_err_crash("zfa_read_file_low", "too many partial output chars in buffer case");
      } else if (cut > 0) {
        zfa_trace("zfa_read_file_low", "partial output char");
        // The cut bytes precede the leftovers still pending, so they must be put in front of them.
        // The pending bytes may lie in the same array, so both parts are assembled in a separate
        // buffer first.
        char held[sizeof s->leftover];
        std::memcpy(held, buffer + n - cut, static_cast<size_t>(cut));
        if (pending > 0) std::memcpy(held + cut, s->leftover_start, static_cast<size_t>(pending));
        std::memcpy(s->leftover, held, static_cast<size_t>(cut + pending));
        s->leftover_start = s->leftover;
        s->leftover_end = s->leftover + cut + pending;
        n -= cut;
        // The buffer cannot hold even one character: with size 3 the limit is 2, and a three-byte
        // character leaves nothing to return. An error prevents a caller from looping on empty
        // reads, and the bytes stay in the leftover area for a larger buffer.
        if (n == 0) {
          buffer[0] = '\0';
          *count = 0;
          return ZFA_ERR_INVALID;
        }
      }
    }
  } else {
    // The location may return less than asked without being at its end, so reading goes on until
    // the buffer is full. A read of nothing also stops the loop, which could otherwise run
    // forever.
    while (n < limit) {
      int got = 0;
      status = zfaloc_call_FLPPI(z, ZfaReadFile, buffer + n, &got, limit - n);
      if (status != ZFA_OK && status != ZFA_EOF) break;
      n += got;
      if (status == ZFA_EOF || got == 0) break;
    }
  }
  *count = n;
  if (n > 0) return ZFA_OK;
  return status == ZFA_OK ? ZFA_EOF : status;
}

// Reads the first bytes and decides the encoding; the bytes behind a mark
// are kept for delivery (pass-through) or converted (transcoding).
int probe(Zfa* z, ZfaStream* s) {
  unsigned char bytes[4];
  int got = 0;
  int status = zfaloc_call_FLPPI(z, ZfaReadFile, bytes, &got, 4);
  // A failed read leaves set_up at 0, so the next read probes again.
  if (status != ZFA_OK && status != ZFA_EOF) return status;
  decide_read(z, s, bytes, got);
  if (s->encoding == ZFA_ENC_UNDETERMINED) return ZFA_OK;
  // For a file starting EF BB BF 41 the mark is 3 bytes and got is 4, so one byte is kept: it
  // becomes leftover text, or a pivot unit with file offset 3. Without a mark, or for raw files,
  // everything read is kept.
  int skip = s->mark_length < got ? s->mark_length : got;
  int keep = got - skip;
  s->raw_consumed = got;
  if (transcoding(s)) {
    // Must be set before convert_raw, which adds it to the offset of every unit.
    s->pivot_position = skip;
    if (keep > 0) convert_raw(z, s, reinterpret_cast<const char*>(bytes) + skip, keep, false);
  } else if (keep > 0) {
    std::memcpy(s->leftover, bytes + skip, static_cast<size_t>(keep));
    s->leftover_start = s->leftover;
    s->leftover_end = s->leftover + keep;
  }
  return ZFA_OK;
}

// Drops buffered text and converter state but does not move the file; callers do that. The given
// position must be where the next raw byte will come from, and a negative one means the location
// is asked. The chosen encoding and the converters stay.
void reset_conversion(Zfa* z, ZfaStream* s, int position) {
  clear_leftover(s);
  if (transcoding(s)) {
    file_cnv(s)->Reset();
    native_cnv(s)->Reset();
    if (s->pivot != nullptr) s->pivot_read = s->pivot_write = s->pivot;
  }
  s->raw_consumed = 0;
  if (position < 0) {
    int at = 0;
    if (zfaloc_call_FLP(z, ZfaGetFilePosition, &at) == ZFA_OK) position = at;
    else position = 0;
  }
  s->pivot_position = position;
  s->direction = ZFA_DIR_NEUTRAL;
}

// The file offset of the next undelivered text, which lies behind the location's own position
// whenever text is buffered.
int logical_position(Zfa* z, ZfaStream* s, int* out) {
  if (transcoding(s) && s->pivot != nullptr) {
    if (s->pivot_read < s->pivot_write) {
      // The first unread unit knows its origin, so its offset answers directly, however far ahead
      // the file has been read.
      int offset = s->offsets[s->pivot_read - s->pivot];
      if (offset < 0) dbg_err_crash("zfa_get_file_position", "UConverter did not supply offsets");
      *out = offset;
      return ZFA_OK;
    }
    int pending = file_cnv(s)->PendingTo();
    if (pending > 0) dbg_err_crash("zfa_get_file_position", "(partial?) chars buffered, returned filepos not reliable");
    *out = s->pivot_position - pending;
    return ZFA_OK;
  }
  int at = 0;
  int status = zfaloc_call_FLP(z, ZfaGetFilePosition, &at);
  if (status != ZFA_OK) return status;
  *out = at - leftover_count(s);
  return ZFA_OK;
}

void set_direction(Zfa* z, ZfaStream* s, int direction) {
  if (s->direction == direction) return;
  if (s->direction != ZFA_DIR_NEUTRAL) {
    // The file must agree with what was delivered before turning round.
    int position = 0;
    // The position must be worked out before the reset, which discards the pivot and pending bytes
    // it is computed from. The seek then puts the file at the first undelivered character.
    if (logical_position(z, s, &position) == ZFA_OK) {
      reset_conversion(z, s, position);
      zfaloc_call_FLP(z, ZfaSetFilePosition, &position);
    }
  }
  if (direction == ZFA_DIR_READ && transcoding(s)) make_pivot(s);
  // Writing uses a pivot of its own. Without the read pivot, logical_position asks the location
  // instead of using offsets left from reading. A later switch to reading creates it again.
  if (direction == ZFA_DIR_WRITE) free_pivot(s);
  s->direction = direction;
}

// A mark belongs at the start of an empty file only: never into the middle
// of existing data (a file opened "r+") or onto a standard stream.
bool at_empty_start(Zfa* z) {
  int position = -1;
  if (zfaloc_call_FLP(z, ZfaGetFilePosition, &position) != ZFA_OK || position != 0) return false;
  int size = -1;
  zfa_loc_fn fn = nullptr;
  Zfa* target = z;
  if (zfaloc_get_func(&target, ZfaGetFileSize, PLM_CALL_FP, &fn) != 1) return false;
  // The cast must name the same call shape, PLM_CALL_FP, that was passed to the lookup. The lookup
  // gets target by address, so the call uses target rather than z.
  if (reinterpret_cast<zfa_plm<PLM_CALL_FP>::type>(fn)(target, &size) != ZFA_OK) return false;
  return size == 0;
}

// Common checks; the object whose stream carries the transfer.
int stream_checks(Zfa** zp) {
  Zfa* z = *zp;
  if (!zfa_valid(z) || z->obj_type == ZFA_TYPE_DIR) return ZFA_ERR_INVALID;
  if (!(z->flags & ZFA_F_OPEN)) return ZFA_ERR_NOT_OPEN;
  // A substituted file passes its transfers to the object in its stream handle. Substitutes can be
  // chained, so this follows them to the last valid one.
  while ((z->flags & ZFA_F_SUBSTITUTE) && z->stream != nullptr && zfa_valid(static_cast<Zfa*>(z->stream->handle)))
    z = static_cast<Zfa*>(z->stream->handle);
  if (z->stream == nullptr) {
    dbg_err_crash("zfa_stream", "zfa_stream missing");
    return ZFA_ERR_NO_STREAM;
  }
  *zp = z;
  return ZFA_OK;
}

}  // namespace

// ---- records ----------------------------------------------------------------

ZfaStream* zfa_stream_new() {
  auto* s = static_cast<ZfaStream*>(getmem(sizeof(ZfaStream)));
  if (s == nullptr) return nullptr;
  // Zeroing makes set_up 0, so the first transfer decides the encoding, and leaves no mark,
  // leftovers, converters or pivot. Fields whose starting value must be explicit follow.
  std::memset(s, 0, sizeof *s);
  s->direction = ZFA_DIR_NEUTRAL;
  s->encoding = ZFA_ENC_UNDETERMINED;
  s->read_method = ZfaReadFile;
  return s;
}

void zfa_stream_free(ZfaStream** s) {
  if (s == nullptr || *s == nullptr) return;
  free_converters(*s);
  freemem_clear(s);
}

// Opens the file for reading before it is appended to, so that new text matches what is already
// there. If it cannot be opened, for instance because it does not exist yet, nothing is decided
// and the first write does it.
void zfa_detect_append_encoding(Zfa* z, char* name) {
  ZfaStream* s = z->stream;
  if (s == nullptr || zfaloc_call_FLPPIPII(z, name, const_cast<char*>("r"), z->version, nullptr, 0, 0) != ZFA_OK)
    return;
  int encoding = z->encoding;
  if (encoding == ZFA_ENC_UNDETERMINED) {
    unsigned char bytes[4];
    int got = 0;
    zfaloc_call_FLPPI(z, ZfaReadFile, bytes, &got, 4);
    int type = 0;
    int length = btk_bom_detect(&type, bytes, got);
    // An unmarked file is continued in the native encoding, not in the default that decide_write
    // would pick for a new one.
    encoding = length >= 2 ? type : zfa_native_encoding();
  }
  zfaloc_call_FL(z, ZfaCloseFile);
  s->handle = nullptr;
  int ignored = 0;
  // Passes no mark buffer, since a mark must not land behind existing data. This sets set_up, so
  // the first write keeps the decision.
  decide_write(z, s, nullptr, &ignored, false, encoding);
}

// ---- encodings --------------------------------------------------------------

int zfa_native_encoding() { return btk_unicode_enabled() ? ZFA_ENC_UTF8 : btk_encoding_property(0); }

// Maps symbolic codes to a concrete encoding; others are returned as they are. An undetermined
// value is reported and then treated like ZFA_ENC_UNICODE_OR_NATIVE.
int zfa_normalize_encoding(int encoding) {
  switch (encoding) {
    case ZFA_ENC_ALTERNATE:
      return 0;
    case ZFA_ENC_UNDETERMINED:
      dbg_err_crash("zfa_normalize_encoding", "ENC_T_UNKNOWN not allowed");
      [[fallthrough]];
    case ZFA_ENC_UNICODE_OR_NATIVE:
      if (btk_unicode_enabled()) return ZFA_ENC_UTF8;
      [[fallthrough]];
    case ZFA_ENC_NATIVE:
      return zfa_native_encoding();
    default:
      return encoding;
  }
}

int zfa_put_encode(Zfa* z, int encoding) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  ZfaStream* s = z->stream;
  if (s != nullptr && s->set_up) {
    // Going raw is the one change allowed after setup. Turning to neutral comes first because it
    // needs the converters and pivot to find the logical position; buffered text is dropped and
    // read again as plain bytes.
    if (encoding == ZFA_ENC_RAW) {
      set_direction(z, s, ZFA_DIR_NEUTRAL);
      free_converters(s);
      s->encoding = ZFA_ENC_RAW;
      z->encoding = ZFA_ENC_RAW;
      return ZFA_OK;
    }
    dbg_err_crash("zfa_put_encode", "can't change encoding in mid-stream");
    return ZFA_ERR_BUSY;
  }
  if (z->obj_type == ZFA_TYPE_DIR) return ZFA_ERR_BAD_NAME;
  z->encoding = encoding;
  // An explicit encoding cancels the raw flag, which would otherwise win when the stored encoding
  // is undetermined.
  if (s != nullptr && encoding != ZFA_ENC_RAW) s->raw = 0;
  return ZFA_OK;
}

// ---- reading ----------------------------------------------------------------

int zfa_read_file_low(Zfa* z, int size, int* count, char* buffer, int stop) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  if (count == nullptr || (buffer == nullptr && size > 0)) return ZFA_ERR_BAD_NAME;
  *count = 0;
  if (size <= 0) return ZFA_OK;
  ZfaStream* s = z->stream;
  if (!s->set_up) {
    status = probe(z, s);
    if (status != ZFA_OK) return status;
  }
  if (s->encoding == ZFA_ENC_UNDETERMINED) return ZFA_EOF;  // a coded body is never read as text
  set_direction(z, s, ZFA_DIR_READ);
  bool line = stop == '\n';
  status = transcoding(s) ? read_convert(z, s, size, count, buffer, line) : read_pass(z, s, size, count, buffer, line);
  // The NUL is added only where there is room. A block read that fills the buffer gets none, so
  // callers must go by count.
  if (*count < size) buffer[*count] = '\0';
  return status;
}

int zfa_read_file(Zfa* z, int size, int* count, char* buffer) { return zfa_read_file_low(z, size, count, buffer, 0); }
int zfa_fgets(Zfa* z, int size, int* count, char* buffer) { return zfa_read_file_low(z, size, count, buffer, '\n'); }

// Returns whole items, as fread does: 10 bytes with an item size of 4 give 2. The two odd bytes
// are in the buffer and have been consumed from the file.
int zfa_fread(void* buffer, int item_size, int count, Zfa* z) {
  if (buffer == nullptr || item_size <= 0 || count <= 0) return 0;
  // Multiplied in 64 bits because two int factors can exceed the int size used for reading; 65536
  // * 65536 would do so.
  long long total = static_cast<long long>(item_size) * count;
  if (total > 0x7fffffff) return 0;
  int got = 0;
  int status = zfa_read_file(z, static_cast<int>(total), &got, static_cast<char*>(buffer));
  if (status != ZFA_OK) return 0;
  return got / item_size;
}

// Scans a single line, so a format cannot reach into the next one, and the line is consumed even
// if nothing matches. The result is a status, not the number of matches; zero matches give
// ZFA_ERR_FAIL.
int zfa_fscanf(Zfa* z, const char* format, ...) {
  char line[ZFA_NAME_SIZE];
  int got = 0;
  int status = zfa_fgets(z, ZFA_NAME_SIZE, &got, line);
  if (status != ZFA_OK && status != ZFA_EOF) return status;
  if (format == nullptr) return ZFA_ERR_INVALID;
  va_list args;
  va_start(args, format);
  int matched = btk_vsscanf(line, format, args);
  va_end(args);
  if (matched <= 0) return ZFA_ERR_FAIL;
  return status;
}

// ---- writing ----------------------------------------------------------------

int zfa_write_file(Zfa* z, int count, const char* data) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  // An empty write returns before the setup, so it neither fixes the encoding nor produces a mark.
  if (count == 0) return ZFA_OK;
  if (data == nullptr || count < 0) return ZFA_ERR_BAD_NAME;
  ZfaStream* s = z->stream;
  int remote = zfa_is_remote_mounted(z);
  char mark[8];
  int mark_length = 0;
  if (!s->set_up) decide_write(z, s, mark, &mark_length, at_empty_start(z), z->encoding);
  set_direction(z, s, ZFA_DIR_WRITE);
  if (!transcoding(s)) {
    if (mark_length > 0) {
      status = zfaloc_call_FLPII(z, ZfaWriteFile, mark, mark_length, remote);
      if (status != ZFA_OK) return status;
      s->mark_length = mark_length;
    }
    return zfaloc_call_FLPII(z, ZfaWriteFile, const_cast<char*>(data), count, remote);
  }
  char out[kIoChunk];
  int used = 0;
  if (mark_length > 0) {
    // The mark goes in front of the first converted bytes and leaves in the same write. It is
    // already in the file's encoding and must not pass through the converters.
    std::memcpy(out, mark, static_cast<size_t>(mark_length));
    used = mark_length;
    s->mark_length = mark_length;
  }
  WCHAR pivot[kIoChunk];
  // These pointers live outside the loop so that units converted but not yet written out survive a
  // full output buffer. 3000 ASCII characters become 6000 bytes of UTF-16, which takes at least
  // six rounds of 1025 bytes.
  WCHAR* ps = pivot;
  WCHAR* pt = pivot;
  const char* src = data;
  for (;;) {
    char* target = out + used;
    // Partial characters at the end stay in the converter for the next write.
    int result = btk_uconverter_convert_pivot_ex(file_cnv(s), &target, out + kIoChunk, native_cnv(s), &src,
                                                 data + count, pivot, &ps, &pt, pivot + kIoChunk, 0, 0, 0);
    if (result != 0 && result != BTK_E_BUFFER_OVERFLOW) zfa_trace("zfa_write_file", "uerr = %d", result);
    int produced = static_cast<int>(target - out);
    if (produced == 0 && result != 0 && result != BTK_E_BUFFER_OVERFLOW) return ZFA_ERR_BAD_NAME;
    if (produced > 0) {
      status = zfaloc_call_FLPII(z, ZfaWriteFile, out, produced, remote);
      if (status != ZFA_OK) return status;
    }
    used = 0;
    if (result != BTK_E_BUFFER_OVERFLOW) break;
  }
  return ZFA_OK;
}

int zfa_fputs(Zfa* z, const char* text) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  if (text == nullptr) return ZFA_ERR_BAD_NAME;
  ZfaStream* s = z->stream;
  // The location's own Fputs is used only once writing is under way without conversion. Otherwise
  // zfa_write_file has to decide the encoding, write a mark, turn the direction or convert.
  if (!s->set_up || transcoding(s) || s->direction != ZFA_DIR_WRITE)
    return zfa_write_file(z, static_cast<int>(std::strlen(text)), text);
  return zfaloc_call_FLP(z, ZfaFputs, const_cast<char*>(text));
}

int zfa_vfprintf(Zfa* z, const char* format, va_list args) {
  if (format == nullptr) return ZFA_ERR_INVALID;
  va_list copy;
  // Formatting consumes an argument list, and it is needed twice: once to measure and once to
  // write. The measuring pass therefore works on a copy.
  va_copy(copy, args);
  int length = btk_vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return ZFA_ERR_FAIL;
  // The extra byte holds the NUL, which is not part of the length and is not written to the file.
  auto* text = static_cast<char*>(getmem(static_cast<size_t>(length) + 1));
  if (text == nullptr) return ZFA_ERR_NO_MEMORY;
  int written = btk_vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
  int status = written < 0 ? ZFA_ERR_FAIL : zfa_write_file(z, written, text);
  freemem(text);
  return status;
}

int zfa_fprintf(Zfa* z, const char* format, ...) {
  if (format == nullptr) return ZFA_ERR_FAIL;
  va_list args;
  va_start(args, format);
  int status = zfa_vfprintf(z, format, args);
  va_end(args);
  return status;
}

int zfa_flush_file(Zfa* z) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  return zfaloc_call_FL(z, ZfaFlushFile);
}

// ---- positions --------------------------------------------------------------

int zfa_get_file_position(Zfa* z, int* out) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  if (out == nullptr) return ZFA_ERR_BAD_NAME;
  return logical_position(z, z->stream, out);
}

int zfa_set_file_position(Zfa* z, int position) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  if (position < 0) return ZFA_ERR_BAD_NAME;
  ZfaStream* s = z->stream;
  // Position 0 means the start of the text, so with a 3-byte mark it becomes 3. Other positions
  // are raw file offsets that include the mark.
  if (position == 0 && s->mark_length > 0) {
    zfa_trace("zfa_set_file_position", "not counting BOM");
    position = s->mark_length;
  }
  reset_conversion(z, s, position);
  return zfaloc_call_FLP(z, ZfaSetFilePosition, &position);
}

int zfa_rewind_file(Zfa* z) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  ZfaStream* s = z->stream;
  // The location's own rewind would stop in front of the mark and deliver it as text, so marked
  // files take the seek that skips it.
  if (s->mark_length > 0) return zfa_set_file_position(z, 0);
  status = zfaloc_call_FL(z, ZfaRewindFile);
  // After a failed rewind the position is unknown, and -1 makes the reset ask the location.
  reset_conversion(z, s, status == ZFA_OK ? 0 : -1);
  return status;
}

int zfa_unwind_file(Zfa* z) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  status = zfaloc_call_FL(z, ZfaUnwindFile);
  reset_conversion(z, z->stream, -1);
  return status;
}

// Gives the raw size from the location, mark included, so it can differ from the length of the
// converted text. It needs no open stream.
int zfa_get_file_size(Zfa* z, int* out) {
  if (!zfa_valid(z) || out == nullptr) return ZFA_ERR_INVALID;
  zfa_loc_fn fn = nullptr;
  Zfa* target = z;
  if (zfaloc_get_func(&target, ZfaGetFileSize, PLM_CALL_FP, &fn) != 1) return ZFA_NO_METHOD;
  return reinterpret_cast<zfa_plm<PLM_CALL_FP>::type>(fn)(target, out);
}

int zfa_setbuf(Zfa* z, char* buffer) {
  int status = stream_checks(&z);
  if (status != ZFA_OK) return status;
  return zfaloc_call_FLP(z, ZfaSetbuf, buffer);
}

int zfa_unbuffer(Zfa* z) { return zfa_setbuf(z, nullptr); }

// ---- whole files ------------------------------------------------------------

namespace {

// Native text from at most cap bytes of a file: a code page's byte becomes
// at most three bytes of UTF-8, as do two bytes of UTF-16.
constexpr int64_t kTextGrowth = 3;

}  // namespace

int zfa_read_whole_file_capped(Zfa* z, const char* mode, int kind, int64_t cap, char** buffer, int* length,
                               int* encoding, ZfaReadRefusal* refusal) {
  ZfaReadRefusal local;
  // Callers may pass no refusal record, so a local one stands in and the code below can write to
  // it without checking.
  ZfaReadRefusal* why = refusal != nullptr ? refusal : &local;
  *why = {};
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (buffer == nullptr || length == nullptr || cap < 0) return ZFA_ERR_BAD_NAME;
  *buffer = nullptr;
  *length = 0;
  if (cap > ZFA_WHOLE_FILE_CAP) cap = ZFA_WHOLE_FILE_CAP;
  zfafs_bound_reads(why, cap);
  int status = zfa_fopen(z, kind, mode != nullptr ? mode : "r");
  // The bound is lifted right after the open and before any return, because it refers to a record
  // that may be local to this call.
  zfafs_bound_reads(nullptr, 0);
  if (status != ZFA_OK) return status;
  int estimate = 0;
  if (z->location_type == ZfaStdFilesystem || z->location_type == ZfaUNC || z->location_type == ZfaZip) {
    // The size is just a hint for the first allocation. An unusable one becomes 0 and the buffer
    // grows as needed.
    if (zfa_get_file_size(z, &estimate) != ZFA_OK || estimate < 0 || estimate > cap) estimate = 0;
  }
  // What the file may give, converted; one more byte tells a file that grew.
  const bool raw = mode != nullptr && std::strchr(mode, 'b') != nullptr;
  const size_t most = static_cast<size_t>(raw ? cap : cap * kTextGrowth) + 1;
  constexpr int kRead = 4096;
  size_t capacity = static_cast<size_t>(estimate) + 1;
  auto* data = static_cast<char*>(getmem(capacity));
  if (data == nullptr) {
    zfa_close(z);
    return ZFA_ERR_NO_MEMORY;
  }
  size_t total = 0;
  for (;;) {
    if (total > most) {
      why->why = plat::FileRefusal::too_big;
      status = ZFA_ERR_FAIL;
      break;
    }
    // Before each read there is room for a full block plus one byte, which guarantees space for
    // the final NUL. With an estimate of 10000 the capacity is 10001; at total 8192 the need is
    // 12289, and doubling gives 20002.
    if (total + kRead + 1 > capacity) {
      // Doubling keeps the copies of a long read linear.
      size_t wanted = total + kRead + 1;
      if (wanted < capacity * 2) wanted = capacity * 2;
      // The result goes to a separate pointer so that data still refers to the old block when
      // growing fails and can be released at the end.
      auto* grown = static_cast<char*>(relocmem(data, wanted));
      if (grown == nullptr) {
        status = ZFA_ERR_NO_MEMORY;
        break;
      }
      data = grown;
      capacity = wanted;
    }
    // Starts at 0 because a read that fails its first checks returns without setting the count.
    int got = 0;
    status = zfa_read_file(z, kRead, &got, data + total);
    total += static_cast<size_t>(got);
    if (status != ZFA_OK) break;
  }
  if (status == ZFA_EOF) status = ZFA_OK;
  int in_use = zfa_get_encode(z);
  // Text gets a NUL that counts in the length, so a file holding abc gives 4; raw data gets none
  // and gives 3.
  if (status == ZFA_OK && in_use != ZFA_ENC_RAW) data[total++] = '\0';
  zfa_close(z);
  if (status != ZFA_OK) {
    freemem(data);
    return status;
  }
  *buffer = data;
  *length = static_cast<int>(total);
  if (encoding != nullptr) *encoding = in_use;
  return ZFA_OK;
}

int zfa_read_whole_file_low(Zfa* z, const char* mode, int kind, char** buffer, int* length, int* encoding) {
  return zfa_read_whole_file_capped(z, mode, kind, ZFA_WHOLE_FILE_CAP, buffer, length, encoding, nullptr);
}

int zfa_read_whole_path_capped(const char* path, const char* mode, int64_t cap, char** buffer, int* length,
                               int* encoding, ZfaReadRefusal* refusal) {
  // Cleared here as well, because a path that yields no file object returns before the reading
  // function would do it.
  if (refusal != nullptr) *refusal = {};
  Zfa* z = zfa_new_from_name_exact(path);
  if (z == nullptr) return ZFA_ERR_CANT_OPEN;
  int status = zfa_read_whole_file_capped(z, mode, 0, cap, buffer, length, encoding, refusal);
  // The file object was created here and is released on success and failure alike; the text buffer
  // is separate and stays with the caller.
  zfa_free_zel_file(&z);
  return status;
}

int zfa_read_whole_file(const char* path, const char* mode, char** buffer, int* length, int* encoding) {
  return zfa_read_whole_path_capped(path, mode, ZFA_WHOLE_FILE_CAP, buffer, length, encoding, nullptr);
}

int zfa_read_whole_wfile(const WCHAR* path, const char* mode, char** buffer, int* length, int* encoding) {
  Zfa* z = zfa_new_from_wname_exact(path);
  if (z == nullptr) return ZFA_ERR_CANT_OPEN;
  int status = zfa_read_whole_file_low(z, mode, 0, buffer, length, encoding);
  zfa_free_zel_file(&z);
  return status;
}

// ---- The older text layer's files -------------------------------------------

namespace {

int forget_directory_of(const char* path) {
  zfa_dir_cache_invalidate_path(path);
  return 0;
}

}  // namespace

// The older text layer sits below this one: it opens and reads its files
// (the language extension table) through file objects, so marks and
// encodings are honoured as everywhere else. Its reports come from the core
// services beneath this layer.
void zfa_ctw_services_start() {
  dbg_ctw_services_start();
  ctw_services services{};
  services.file_open = zfa_open_by_mode;
  // The low-level read is handed over, not a wrapper, so the older layer can choose between block
  // and line reads through the stop argument.
  services.file_read = zfa_read_file_low;
  services.file_full_name = zfa_get_full_name;
  services.file_dispose = zfa_dispose;
  services.dircache_forget = forget_directory_of;
  ctw_services_set(&services);
}
