// The ICU segment converters: encoding bytes to Unicode and back through
// the row's cached converter.
#include <unicode/utf16.h>

#include "intl/segconv.h"
#include "intl/uconverter.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/text.h"
#include "sbcs_table.h"
#include "segconv_utf.h"

using intl::g_encodings;

namespace {

constexpr size_t kMid = 512;        // intermediate UTF-16 of the decoder
constexpr size_t kScratch = 1024;   // counting scratch
constexpr size_t kChunk = 256;      // source units per ICU call of the encoder
constexpr size_t kOffsets = kChunk * 16 + 64;  // bytes one chunk can yield, escapes included

bool opaque_row(int row) {
  const intl::EncodingRecord& r = g_encodings[row];
  return r.stateful || (r.is_unicode && !r.multibyte);
}

int unicode_width(int row) {
  const intl::EncodingRecord& r = g_encodings[row];
  if (!r.is_unicode || r.multibyte) return 1;
  return row == 4 || row == 5 ? 4 : 2;
}

}  // namespace

// ---- decoder ----------------------------------------------------------------

bool btkCvtIcuDecoder::Opaque() const { return opaque_row(row); }
int btkCvtIcuDecoder::SourceWidth() const { return unicode_width(row); }

int btkCvtIcuDecoder::Open() {
  status = U_ZERO_ERROR;
  UErrorCode e = U_ZERO_ERROR;
  cnv = btk_converter_take(row, &e);
  if (cnv == nullptr) {
    status = U_FAILURE(e) ? e : U_FILE_ACCESS_ERROR;
    return Status();
  }
  if (!g_encodings[row].stateful) {
    e = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv,
                        row == 49 || row == 50 ? btk_cb_to_u_eucjp_strict : btk_cb_to_u_stop_mark,
                        nullptr, nullptr, nullptr, &e);
  }
  table = intl::sbcs_table(row);
  return 0;
}

bool btkCvtIcuDecoder::MapsToEuro(unsigned byte) {
  if (cnv == nullptr || g_encodings[row].multibyte) return false;
  const char b = static_cast<char>(byte);
  UChar u[2];
  UErrorCode e = U_ZERO_ERROR;
  const int32_t k = ucnv_toUChars(cnv, u, 2, &b, 1, &e);
  return U_SUCCESS(e) && k == 1 && u[0] == 0x20AC;
}

void btkCvtIcuDecoder::Close() {
  if (cnv == nullptr) return;
  ucnv_resetToUnicode(cnv);
  btk_converter_release(cnv, row);
  cnv = nullptr;
}

int btkCvtIcuDecoder::Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t,
                            size_t* w) {
  if (table && intl::sbcs_to_utf16(*table, s, n, d, room, w)) return 0;
  UChar* t = d;
  const char* src = reinterpret_cast<const char*>(s);
  UErrorCode e = U_ZERO_ERROR;
  ucnv_toUnicode(cnv, &t, d + room, &src, src + n, nullptr, true, &e);
  size_t k = static_cast<size_t>(t - d);
  if (e == U_BUFFER_OVERFLOW_ERROR) {
    // A pair is never split: its first half goes back too.
    if (k > 0 && U16_IS_LEAD(d[k - 1])) --k;
    *w = k;
    status = e;
    return BTK_CVT_FULL;
  }
  *w = k;
  if (U_FAILURE(e)) {
    status = e;
    return BTK_CVT_INVALID;
  }
  return 0;
}

namespace {

// Length of UTF-8 text without a sequence cut off at its end.
size_t whole_utf8(const uint8_t* d, size_t k) {
  size_t p = k;
  while (p > 0 && (d[p - 1] & 0xC0) == 0x80) --p;
  if (p == 0) return 0;
  const size_t need = static_cast<size_t>(plat::utf8_sequence_length(d[p - 1]));
  return k - (p - 1) < need ? p - 1 : k;
}

}  // namespace

int btkCvtIcuDecoder::Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe,
                            size_t* w) {
  if (table && intl::sbcs_to_utf8(*table, s, n, d, room, w)) return 0;
  // A long segment goes through ICU's own path to UTF-8. ICU keeps back
  // what it converted before a bad character, so then the segment is done
  // again the slow way below, which gives that text.
  if (n >= 256) {
    UErrorCode e = U_ZERO_ERROR;
    UConverter* utf8 = btk_converter_take(1, &e);
    if (utf8) {
      UChar pivot[1024];
      UChar* ps = pivot;
      UChar* pt = pivot;
      char* t = reinterpret_cast<char*>(d);
      const char* src = reinterpret_cast<const char*>(s);
      e = U_ZERO_ERROR;
      ucnv_convertEx(utf8, cnv, &t, reinterpret_cast<const char*>(d + room), &src, src + n, pivot,
                     &ps, &pt, pivot + 1024, true, true, &e);
      btk_converter_release(utf8, 1);
      if (U_SUCCESS(e)) {
        *w = static_cast<size_t>(reinterpret_cast<uint8_t*>(t) - d);
        return 0;
      }
      if (e == U_BUFFER_OVERFLOW_ERROR) {
        *w = whole_utf8(d, static_cast<size_t>(reinterpret_cast<uint8_t*>(t) - d));
        status = e;
        return BTK_CVT_FULL;
      }
      ucnv_resetToUnicode(cnv);
    }
  }
  return FixedPivot(s, n, d, room, probe, w);
}

int btkCvtIcuDecoder::FixedPivot(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t,
                                 size_t* w) {
  UChar mid[kMid];
  size_t carry = 0, pos = 0;
  const char* src = reinterpret_cast<const char*>(s);
  const char* end = src + n;
  for (;;) {
    UChar* t = mid + carry;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &t, mid + kMid, &src, end, nullptr, true, &e);
    const bool more = e == U_BUFFER_OVERFLOW_ERROR;
    const size_t k = static_cast<size_t>(t - mid);
    size_t used = 0;
    const int r = utf::encode_utf8(mid, k, more, d + pos, room - pos, &used, &carry);
    pos += used;
    if (r != 0) {
      *w = pos;
      status = r == BTK_CVT_FULL ? U_BUFFER_OVERFLOW_ERROR : U_ILLEGAL_CHAR_FOUND;
      return r;
    }
    if (carry) mid[0] = mid[k - 1];
    if (!more) {
      *w = pos;
      if (U_FAILURE(e)) {
        status = e;
        return BTK_CVT_INVALID;
      }
      return 0;
    }
  }
}

int btkCvtIcuDecoder::Count(const uint8_t* s, size_t n, char16_t, size_t* count) {
  UChar scratch[kScratch];
  const char* src = reinterpret_cast<const char*>(s);
  const char* end = src + n;
  size_t total = 0;
  for (;;) {
    UChar* t = scratch;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &t, scratch + kScratch, &src, end, nullptr, true, &e);
    total += static_cast<size_t>(t - scratch);
    if (e == U_BUFFER_OVERFLOW_ERROR) continue;
    *count = total;
    if (U_FAILURE(e)) {
      status = e;
      return BTK_CVT_INVALID;
    }
    return 0;
  }
}

int btkCvtIcuDecoder::Count(const uint8_t* s, size_t n, uint8_t, size_t* count) {
  UChar mid[kMid];
  const char* src = reinterpret_cast<const char*>(s);
  const char* end = src + n;
  size_t total = 0, carry = 0;
  for (;;) {
    UChar* t = mid + carry;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &t, mid + kMid, &src, end, nullptr, true, &e);
    const bool more = e == U_BUFFER_OVERFLOW_ERROR;
    const size_t k = static_cast<size_t>(t - mid);
    size_t bytes = 0;
    const int r = utf::measure_utf8(mid, k, more, &bytes, &carry);
    total += bytes;
    if (r != 0) {
      *count = total;
      status = U_ILLEGAL_CHAR_FOUND;
      return r;
    }
    if (carry) mid[0] = mid[k - 1];
    if (!more) {
      *count = total;
      if (U_FAILURE(e)) {
        status = e;
        return BTK_CVT_INVALID;
      }
      return 0;
    }
  }
}

int btkCvtIcuDecoder::Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc) {
  const char* src = reinterpret_cast<const char*>(s);
  const char* end = src + n;
  for (;;) {
    if (acc.pos == acc.end && !acc.Next()) {
      status = U_MEMORY_ALLOCATION_ERROR;
      return BTK_CVT_NOMEM;
    }
    UChar* t = acc.pos;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &t, acc.end, &src, end, nullptr, true, &e);
    acc.pos = t;
    if (e == U_BUFFER_OVERFLOW_ERROR) {
      if (!acc.Next()) {
        status = U_MEMORY_ALLOCATION_ERROR;
        return BTK_CVT_NOMEM;
      }
      continue;
    }
    if (U_FAILURE(e)) {
      status = e;
      return BTK_CVT_INVALID;
    }
    return 0;
  }
}

int btkCvtIcuDecoder::Grow(const uint8_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc) {
  UChar mid[kMid];
  const char* src = reinterpret_cast<const char*>(s);
  const char* end = src + n;
  size_t carry = 0;
  for (;;) {
    UChar* t = mid + carry;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &t, mid + kMid, &src, end, nullptr, true, &e);
    const bool more = e == U_BUFFER_OVERFLOW_ERROR;
    const size_t k = static_cast<size_t>(t - mid);
    const int r = utf::grow_utf8(mid, k, more, acc, &carry);
    if (r != 0) {
      status = r == BTK_CVT_NOMEM ? U_MEMORY_ALLOCATION_ERROR : U_ILLEGAL_CHAR_FOUND;
      return r;
    }
    if (carry) mid[0] = mid[k - 1];
    if (!more) {
      if (U_FAILURE(e)) {
        status = e;
        return BTK_CVT_INVALID;
      }
      return 0;
    }
  }
}

// ---- encoder ----------------------------------------------------------------

btkCvtIcuEncoder::btkCvtIcuEncoder(int r, int substitution, int* lossy)
    : subst_rec{}, subst(substitution), row(r) {
  subst_rec.lossy = lossy;
  subst_rec.row = r;
  if (substitution == -2) {
    subst_rec.subst[0] = 0x01;
    subst_rec.subst[1] = 0x6F;
    subst_rec.subst[2] = 0x02;
    subst_rec.subst_len = 3;
  } else if (substitution != 0 && substitution != -1) {
    subst_rec.subst[0] = static_cast<uint8_t>(substitution);
    subst_rec.subst_len = 1;
  }
}

bool btkCvtIcuEncoder::Opaque() const { return opaque_row(row); }
int btkCvtIcuEncoder::TermWidth() const { return unicode_width(row); }

int btkCvtIcuEncoder::Open() {
  status = U_ZERO_ERROR;
  UErrorCode e = U_ZERO_ERROR;
  cnv = btk_converter_take_for_encoding(row, subst, &subst_rec, &e);
  if (cnv == nullptr) {
    status = U_FAILURE(e) ? e : U_FILE_ACCESS_ERROR;
    return Status();
  }
  table = intl::sbcs_table(row);
  return 0;
}

void btkCvtIcuEncoder::Close() {
  if (cnv == nullptr) return;
  ucnv_resetFromUnicode(cnv);
  btk_converter_release(cnv, row);
  cnv = nullptr;
}

namespace {

// What the encoder keeps across its ICU calls into one destination: the
// source index of the last bytes written, so that the output can be cut
// after a whole character. Offsets are asked of ICU only near the end of
// the destination, where the output can run over; before that a chunk
// cannot reach the end.
struct EncRun {
  static constexpr int kTail = 64;
  uint8_t* d;
  uint8_t* t;
  uint8_t* limit;
  int64_t tail[kTail];  // source index of the last tail_n bytes, -1 for bytes of no character
  int tail_n = 0;
  uint8_t* chunk_start;
  int32_t pending = 0;  // units ICU held after the previous chunk
  int64_t base = 0;     // source index of the chunk's first unit

  // The offsets of the bytes [t0, t) just written (null: far from the end).
  void Note(const int32_t* offs, const uint8_t* t0, int64_t chunk_base) {
    const int k = static_cast<int>(t - t0);
    if (offs == nullptr) {
      tail_n = 0;
      return;
    }
    const int take = k < kTail ? k : kTail;
    const int keep = tail_n + take <= kTail ? tail_n : kTail - take;
    if (keep < tail_n) std::memmove(tail, tail + (tail_n - keep), static_cast<size_t>(keep) * sizeof tail[0]);
    tail_n = keep;
    for (int i = k - take; i < k; ++i) tail[tail_n++] = offs[i] >= 0 ? chunk_base + offs[i] : -1;
  }
  // Takes the last character back.
  void CutLast() {
    if (t == d || tail_n == 0) {
      t = d;
      return;
    }
    const int64_t last = tail[tail_n - 1];
    if (last < 0 && pending > 0) {
      t = chunk_start;
      tail_n = 0;
      return;
    }
    while (t > d && tail_n > 0 && tail[tail_n - 1] == last) {
      --t;
      --tail_n;
    }
  }
};

// One chunk of UTF-16 into the run; false on a failure or a full output
// (e tells which).
bool enc_feed(UConverter* cnv, EncRun& run, const UChar* s, size_t n, bool flush, UErrorCode* e) {
  int32_t offs[kOffsets];
  const UChar* src = s;
  const UChar* end = s + n;
  for (;;) {
    const bool near = static_cast<size_t>(run.limit - run.t) <= kOffsets;
    uint8_t* t0 = run.t;
    const UChar* s0 = src;
    *e = U_ZERO_ERROR;
    char* t = reinterpret_cast<char*>(run.t);
    ucnv_fromUnicode(cnv, &t, reinterpret_cast<const char*>(run.limit), &src, end,
                     near ? offs : nullptr, flush, e);
    run.t = reinterpret_cast<uint8_t*>(t);
    run.chunk_start = t0;
    run.Note(near ? offs : nullptr, t0, run.base + (s0 - s));
    if (U_FAILURE(*e)) return false;
    UErrorCode pe = U_ZERO_ERROR;
    run.pending = ucnv_fromUCountPending(cnv, &pe);
    if (src == end) break;
  }
  run.base += static_cast<int64_t>(n);
  return true;
}

// Up to cap UTF-16 units from strict UTF-8 (pairs never split); the bytes
// used, and *bad when an invalid sequence stopped it.
size_t utf8_chunk(const uint8_t* s, size_t n, UChar* out, size_t cap, size_t* units, bool* bad) {
  size_t i = 0, k = 0;
  *bad = false;
  while (i < n && k + 2 <= cap) {
    if (s[i] < 0x80) {
      out[k++] = s[i++];
      continue;
    }
    uint32_t cp;
    const int len = btk_utf8_decode(s + i, static_cast<int>(n - i), &cp);
    if (len < 0) {
      *bad = true;
      break;
    }
    if (cp < 0x10000) {
      out[k++] = static_cast<UChar>(cp);
    } else {
      out[k++] = static_cast<UChar>(0xD7C0 + (cp >> 10));
      out[k++] = static_cast<UChar>(0xDC00 | (cp & 0x3FF));
    }
    i += static_cast<size_t>(len);
  }
  *units = k;
  return i;
}

}  // namespace

namespace {

// Units that surely fit the room left: at most 16 bytes per unit (an escape
// B writes 9, a pair 12), less what ICU may still hold or add at the end.
size_t far_units(const EncRun& run) {
  const size_t left = static_cast<size_t>(run.limit - run.t);
  return left > 64 ? (left - 64) / 16 : 0;
}

}  // namespace

int btkCvtIcuEncoder::Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t probe,
                            size_t* w) {
  if (table && intl::sbcs_from_utf16(*table, s, n, d, room, w)) return 0;
  EncRun run;
  run.d = run.t = run.chunk_start = d;
  run.limit = d + room + (probe > 0 ? 1 : 0);
  UErrorCode e = U_ZERO_ERROR;
  bool ok = true;
  for (size_t i = 0; i < n && ok;) {
    // Far from the end in one call; near it in chunks, with offsets.
    const size_t far = far_units(run);
    size_t k = far > kChunk ? far : kChunk;
    if (k > n - i) k = n - i;
    ok = enc_feed(cnv, run, s + i, k, i + k == n, &e);
    i += k;
  }
  return Finish(run.d, run.t, room, ok, e, w, &run);
}

int btkCvtIcuEncoder::Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe,
                            size_t* w) {
  if (table && intl::sbcs_from_utf8(*table, s, n, d, room, w)) return 0;
  EncRun run;
  run.d = run.t = run.chunk_start = d;
  run.limit = d + room + (probe > 0 ? 1 : 0);
  UErrorCode e = U_ZERO_ERROR;
  bool ok = true, bad = false;
  size_t i = 0;
  // Far from the end of the destination ICU converts from UTF-8 directly
  // (its fast path), in pieces that end on a character boundary. A UTF-8
  // byte yields at most 4.5 bytes (an escape B of a two-byte character).
  UConverter* utf8 = nullptr;
  UChar pivot[1024];
  UChar* ps = pivot;
  UChar* pt = pivot;
  for (bool first = true; i < n && ok; first = false) {
    const size_t left = static_cast<size_t>(run.limit - run.t);
    if (left < 64 + 5 * 1024) break;
    size_t end = i + (left - 64) / 5;
    if (end >= n) {
      end = n;
    } else {
      while (end > i && (s[end] & 0xC0) == 0x80) --end;
      if (end == i) break;
    }
    if (utf8 == nullptr) {
      UErrorCode te = U_ZERO_ERROR;
      utf8 = btk_converter_take(1, &te);
      if (utf8 == nullptr) break;
    }
    char* t = reinterpret_cast<char*>(run.t);
    const char* src = reinterpret_cast<const char*>(s + i);
    e = U_ZERO_ERROR;
    ucnv_convertEx(cnv, utf8, &t, reinterpret_cast<const char*>(run.limit), &src,
                   reinterpret_cast<const char*>(s + end), pivot, &ps, &pt, pivot + 1024, first,
                   end == n, &e);
    run.t = reinterpret_cast<uint8_t*>(t);
    run.tail_n = 0;
    ok = U_SUCCESS(e);
    i = end;
  }
  if (utf8) btk_converter_release(utf8, 1);
  if (!ok && e != U_BUFFER_OVERFLOW_ERROR) {
    // ICU may keep back what it converted before a bad character: the
    // segment is done again below, all of it the slow way.
    ucnv_resetFromUnicode(cnv);
    run.t = d;
    run.tail_n = 0;
    run.base = 0;
    run.pending = 0;
    i = 0;
    ok = true;
  }
  // Near the end: decoded here, converted with offsets for a clean cut.
  UChar mid[kChunk];
  while (i < n && ok && !bad) {
    size_t units = 0;
    i += utf8_chunk(s + i, n - i, mid, kChunk, &units, &bad);
    ok = enc_feed(cnv, run, mid, units, i == n || bad, &e);
  }
  if (ok && bad) {
    ok = false;
    e = U_ILLEGAL_CHAR_FOUND;
  }
  return Finish(run.d, run.t, room, ok, e, w, &run);
}

int btkCvtIcuEncoder::Finish(uint8_t* d, uint8_t* t, size_t room, bool ok, UErrorCode e,
                             size_t* w, void* run_ptr) {
  auto& run = *static_cast<EncRun*>(run_ptr);
  run.t = t;
  const bool over = (!ok && e == U_BUFFER_OVERFLOW_ERROR) || static_cast<size_t>(t - d) > room;
  if (over) {
    run.CutLast();
    while (static_cast<size_t>(run.t - d) > room) run.CutLast();
    *w = static_cast<size_t>(run.t - d);
    status = U_BUFFER_OVERFLOW_ERROR;
    return BTK_CVT_FULL;
  }
  *w = static_cast<size_t>(t - d);
  if (!ok) {
    status = e;
    return BTK_CVT_INVALID;
  }
  return 0;
}

int btkCvtIcuEncoder::CountUnits(const UChar* s, size_t n, bool flush, size_t* total) {
  char scratch[kScratch];
  const UChar* src = s;
  const UChar* end = s + n;
  for (;;) {
    char* t = scratch;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &t, scratch + kScratch, &src, end, nullptr, flush, &e);
    *total += static_cast<size_t>(t - scratch);
    if (e == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(e)) {
      status = e;
      return BTK_CVT_INVALID;
    }
    return 0;
  }
}

int btkCvtIcuEncoder::Count(const char16_t* s, size_t n, uint8_t, size_t* count) {
  size_t total = 0;
  int r = 0;
  for (size_t i = 0; i < n && r == 0;) {
    const size_t k = n - i > kChunk ? kChunk : n - i;
    r = CountUnits(s + i, k, i + k == n, &total);
    i += k;
  }
  *count = total;
  return r;
}

int btkCvtIcuEncoder::Count(const uint8_t* s, size_t n, uint8_t, size_t* count) {
  size_t total = 0;
  int r = 0;
  bool bad = false;
  UChar mid[kChunk];
  for (size_t i = 0; i < n && r == 0 && !bad;) {
    size_t units = 0;
    i += utf8_chunk(s + i, n - i, mid, kChunk, &units, &bad);
    r = CountUnits(mid, units, i == n || bad, &total);
  }
  *count = total;
  if (r == 0 && bad) {
    status = U_ILLEGAL_CHAR_FOUND;
    return BTK_CVT_INVALID;
  }
  return r;
}
