// The streaming converter: bytes of one encoding row and UTF-16 in
// successive pieces, with the escapes of native text, the euro rule, the
// substitution policy and the mapping corrections of the Chinese and
// Japanese rows on top of ICU.
//
// Whatever a call has looked at it consumes: escape text whose end is not
// in sight is carried in the object, units made here that the target
// cannot take are queued, and what ICU cannot deliver it keeps itself. A
// call after a full target hands these out first, in order.
#include "intl/uconverter.h"

#include <unicode/utf16.h>

#include <cstring>
#include <new>

#include "cpengine_impl.h"
#include "intl_rt.h"
#include "lang_internal.h"

using intl::g_encodings;

namespace {

// A whole escape A is at most 0x01, 16 characters and 0x02, 18 in all, which is what the local
// arrays of 20 elements below rely on.
constexpr int kEscAMax = 16;    // content characters of an escape A here
// The longest escape B is 4 + 24 * 3 + 2 = 78 bytes, so an unfinished one leaves at most 77 to
// carry. Raising either limit means checking the carry and queue buffers too.
constexpr int kEscBUnits = 24;  // units of an escape B the buffers hold
constexpr size_t kNoPos = SIZE_MAX;

enum class Match { Complete, Broken, Incomplete };

struct MatchResult {
  Match m = Match::Incomplete;
  size_t v = 0;  // after the escape (complete) or the breaking character (broken)
  int units = 0;
  UChar u[kEscBUnits] = {};
};

MatchResult result(Match m, size_t v = 0) {
  MatchResult r;
  r.m = m;
  r.v = v;
  return r;
}

// Carried text followed by the source.
template <class T>
struct Joined {
  const T* p;
  size_t pn;
  const T* s;
  size_t sn;
  size_t size() const { return pn + sn; }
  // Reads are unchecked, so the matchers compare with size() first. With pn == 3, index 4 reads
  // s[1]. Bytes and UTF-16 units both widen to unsigned, so the same tests serve both directions.
  unsigned operator[](size_t v) const { return v < pn ? p[v] : s[v - pn]; }
};

// j[0] is 0x01.
template <class T>
MatchResult match_a(const Joined<T>& j) {
  int chars = 0;
  for (size_t v = 1;; ++v) {
    if (v >= j.size()) return result(Match::Incomplete);
    const unsigned c = j[v];
    // The end mark is tested before the length, so 16 characters and then 0x02 are complete with v
    // == 18, while a seventeenth character breaks the escape. An empty escape, 0x01 0x02, is
    // complete with v == 2.
    if (c == 0x02) return result(Match::Complete, v + 1);
    // The index is that of the breaking character itself, not the one after it: the callers look
    // at it again, so a second 0x01 that breaks one escape can begin the next.
    if (chars == kEscAMax || c < 0x20 || c > 0x9F) return result(Match::Broken, v);
    ++chars;
  }
}

// j[0] is '=': "%%%", one or more triples, "%=" right after the last one.
template <class T>
MatchResult match_b(const Joined<T>& j) {
  // The result starts out as Incomplete, so each plain return of r below means that the text ended
  // before a decision.
  MatchResult r;
  for (size_t v = 1; v < 4; ++v) {
    if (v >= j.size()) return r;
    if (j[v] != '%') return result(Match::Broken, v);
  }
  size_t v = 4;
  for (;;) {
    if (v >= j.size()) return r;
    // A '%' closes the escape only after at least one triple; before that it goes to the digit
    // test like any other character.
    if (j[v] == '%' && r.units > 0) {
      if (v + 1 >= j.size()) return r;
      if (j[v + 1] != '=') return result(Match::Broken, v + 1);
      // Units that are no UTF-16 make the text ordinary.
      for (int k = 0; k < r.units; ++k) {
        // A lead and its trail are stepped over together. D83D DE00 passes, while DE00 D83D is
        // refused at its first unit, and then the whole text including "%=" counts as ordinary.
        if (U16_IS_LEAD(r.u[k]) && k + 1 < r.units && U16_IS_TRAIL(r.u[k + 1])) {
          ++k;
        } else if (U16_IS_SURROGATE(r.u[k])) {
          return result(Match::Broken, v + 2);
        }
      }
      r.m = Match::Complete;
      r.v = v + 2;
      return r;
    }
    if (r.units == kEscBUnits) return result(Match::Broken, v);
    int d[3];
    for (size_t k = 0; k < 3; ++k) {
      if (v + k >= j.size()) return r;
      d[k] = cvt::esc_digit(j[v + k]);
      // Each digit is checked as soon as it is there, so a bad one breaks the escape at once
      // instead of waiting for the rest of the triple. The second and third digits carry five bits
      // each.
      if (d[k] < 0 || (k > 0 && d[k] > 31)) return result(Match::Broken, v + k);
    }
    // Digits 1, 2, 3 give 1024 + 64 + 3 = 0x0443. The largest unit, 0xFFFF, is 63, 31, 31.
    r.u[r.units++] = static_cast<UChar>(d[0] * 1024 + d[1] * 32 + d[2]);
    v += 3;
  }
}

// Overflow is singled out so that the rows ICU converts alone report a full target with the same
// code as the scanning path.
int icu_status(UErrorCode e) {
  return e == U_BUFFER_OVERFLOW_ERROR ? BTK_E_BUFFER_OVERFLOW : btk_status_of_icu_error(e);
}

}  // namespace

// ---- construction -----------------------------------------------------------

btkUConverter::btkUConverter(int row, int subst) : subst_(subst) {
  row_ = btk_encoding_row(row);
  if (row_ < 0) return;
  const intl::EncodingRecord& rec = g_encodings[row_];
  multibyte_ = rec.multibyte;
  euro_ = rec.euro_byte;
  // Zero switches a euro test off in the scan, so rows with multibyte characters do not treat 0xA4
  // as a euro byte of its own.
  euro_alt_ = rec.multibyte ? 0 : 0xA4;
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = btk_converter_take(row_, &e);
  if (cnv == nullptr) return;
  to_ctx_ = static_cast<btk_to_u_context*>(getmem_null(sizeof(btk_to_u_context)));
  from_ctx_ = static_cast<btk_from_u_context*>(getmem_null(sizeof(btk_from_u_context)));
  if (to_ctx_ == nullptr || from_ctx_ == nullptr) {
    // The destructor releases only cnv_, which is not set yet, so the converter has to go back
    // here. The contexts are members already and are left to the destructor.
    btk_converter_release(cnv, row_);
    return;
  }
  *to_ctx_ = {};
  *from_ctx_ = {};
  from_ctx_->row = row_;
  UConverterToUCallback to_cb = btk_cb_to_u_byte_as_unit;
  UConverterFromUCallback from_cb = btk_cb_from_u_substitute_all;
  if (row_ == 1) {
    from_ctx_->subst[0] = static_cast<uint8_t>(subst);
    from_ctx_->subst_len = 1;
  } else if (row_ >= 2 && row_ <= 5) {
    static const uint8_t kFffd[4][4] = {
        {0xFD, 0xFF}, {0xFF, 0xFD}, {0xFD, 0xFF, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0xFD}};
    to_cb = btk_cb_to_u_substitute_unit;
    to_ctx_->subst = BTK_SUBST_FFFD;
    to_ctx_->subst_len = 1;
    // Four bytes are copied for each of these rows, but subst_len limits rows 2 and 3 to the first
    // two. Row 4, for example, takes kFffd[2] with length 4.
    std::memcpy(from_ctx_->subst, kFffd[row_ - 2], 4);
    from_ctx_->subst_len = row_ <= 3 ? 2 : 4;
  } else {
    // This concerns bytes to Unicode only, so it applies whatever substitution was asked for in
    // the other direction.
    if (row_ == 49 || row_ == 50) to_cb = btk_cb_to_u_eucjp_lenient;
    if (subst == 0) {
      from_cb = btk_cb_from_u_stop;
    } else if (subst == -1) {
      from_cb = btk_cb_from_u_escape;
    } else if (subst == -2) {
      // These three bytes are themselves a complete escape A with one content character, so
      // match_a accepts the replacement when the output is read back.
      from_ctx_->subst[0] = 0x01;
      from_ctx_->subst[1] = 0x6F;
      from_ctx_->subst[2] = 0x02;
      from_ctx_->subst_len = 3;
    } else {
      from_ctx_->subst[0] = static_cast<uint8_t>(subst);
      from_ctx_->subst_len = 1;
    }
  }
  // Stateful rows keep the callbacks the converter came with, so subst has no effect on them.
  if (!rec.stateful) {
    e = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv, to_cb, to_ctx_, nullptr, nullptr, &e);
    if (U_SUCCESS(e)) ucnv_setFromUCallBack(cnv, from_cb, from_ctx_, nullptr, nullptr, &e);
    if (U_FAILURE(e)) {
      btk_converter_release(cnv, row_);
      return;
    }
  }
  cnv_ = cnv;
}

btkUConverter::~btkUConverter() {
  // The release must come before the contexts are freed, because the converter's callbacks still
  // point at them and it may be handed to another user.
  if (cnv_) btk_converter_release(cnv_, row_);  // resets it and puts the defaults back
  freemem(to_ctx_);
  freemem(from_ctx_);
}

// The copy has the same row and substitution but starts a fresh stream: carried text, queued
// output and ICU's state stay behind. Null stands for a bad row, lack of memory or a failed
// construction alike.
btkUConverter* btkUConverter::Clone() const {
  if (row_ < 0) return nullptr;
  auto* c = new (std::nothrow) btkUConverter(row_, subst_);
  if (c && !c->Ok()) {
    delete c;
    return nullptr;
  }
  return c;
}

// These rows go straight to ICU, with no escapes, euro rule, corrections or queue. row_ indexes
// the table here, so callers check cnv_ first.
bool btkUConverter::Plain() const {
  return (row_ >= 1 && row_ <= 5) || g_encodings[row_].stateful;
}

// Both directions start over, and output still waiting in the queues is dropped. The row, the
// callbacks and the substitution stay.
void btkUConverter::Reset() {
  to_state_ = 0;
  to_carry_n_ = 0;
  to_units_r_ = to_units_w_ = 0;
  to_icu_overflow_ = false;
  from_state_ = 0;
  from_carry_n_ = 0;
  from_bytes_r_ = from_bytes_w_ = 0;
  from_icu_overflow_ = false;
  if (cnv_) {
    ucnv_resetToUnicode(cnv_);
    ucnv_resetFromUnicode(cnv_);
  }
}

void btkUConverter::Correct(WCHAR* from, WCHAR* to) const {
  // Row 45 and the rows below move the dash in opposite directions. Each correction replaces one
  // unit by one unit, so lengths and offsets stay valid.
  if (row_ == 45) {
    for (WCHAR* p = from; p < to; ++p)
      if (*p == 0x2015) *p = 0x2014;
  } else if (row_ == 49 || row_ == 50) {
    for (WCHAR* p = from; p < to; ++p) {
      switch (*p) {
        case 0x00A6: *p = 0xFFE4; break;
        case 0x2014: *p = 0x2015; break;
        case 0x2016: *p = 0x2225; break;
        case 0x2212: *p = 0xFF0D; break;
        case 0x301C: *p = 0xFF5E; break;
        default: break;
      }
    }
  }
}

int btkUConverter::PendingFrom() const {
  // This counts input held back, either the carry or what ICU holds, never their sum. Output
  // waiting in the queue is not included, and a failed count reads as 0.
  if (from_carry_n_ > 0) return from_carry_n_;
  if (cnv_ == nullptr) return 0;
  UErrorCode e = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUCountPending(cnv_, &e);
  return U_SUCCESS(e) ? n : 0;
}

int btkUConverter::PendingTo() const {
  if (to_carry_n_ > 0) return to_carry_n_;
  if (cnv_ == nullptr) return 0;
  UErrorCode e = U_ZERO_ERROR;
  const int32_t n = ucnv_toUCountPending(cnv_, &e);
  return U_SUCCESS(e) ? n : 0;
}

// ---- to Unicode -------------------------------------------------------------

int btkUConverter::ToUnicode(WCHAR** target, const WCHAR* target_limit, const char** src,
                             const char* src_limit, int flush) {
  return ToUnicodeWithOffsets(target, target_limit, src, src_limit, nullptr, flush);
}

int btkUConverter::ToUnicodeWithOffsets(WCHAR** target, const WCHAR* target_limit,
                                        const char** src, const char* src_limit,
                                        int32_t* offsets, int flush) {
  if (cnv_ == nullptr) return BTK_E_NOT_INITIALIZED;
  // A target with no room is allowed, and so is a null source with a null limit, which is an empty
  // piece for flushing or fetching waiting output.
  if (target == nullptr || src == nullptr || *target == nullptr || *target > target_limit ||
      (*src == nullptr && src_limit != nullptr) || *src > src_limit)
    return BTK_E_INVALID_ARG;
  if (Plain()) {
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv_, target, target_limit, src, src_limit, offsets, flush != 0, &e);
    return icu_status(e);
  }
  return ScanToUnicode(target, target_limit, src, src_limit, offsets, flush != 0);
}

int btkUConverter::ScanToUnicode(WCHAR** target, const WCHAR* tl, const char** srcp,
                                 const char* sl, int32_t* offsets, bool flush) {
  WCHAR* t = *target;
  int32_t* offs = offsets;
  const auto* S = reinterpret_cast<const uint8_t*>(*srcp);
  const size_t n = static_cast<size_t>(sl - *srcp);

  // All exits pass through here, so the caller's pointers are moved on errors and overflow too and
  // the next call can resume.
  auto finish = [&](size_t consumed, int st) {
    *target = t;
    *srcp = reinterpret_cast<const char*>(S + consumed);
    return st;
  };
  auto put = [&](UChar u, int32_t off) {
    if (t == tl) return false;
    *t++ = u;
    if (offs) *offs++ = off;
    return true;
  };
  // Units of an escape: what the target cannot take waits in the queue.
  auto emit = [&](const UChar* u, int k, int32_t off) {
    int m = 0;
    while (m < k && put(u[m], off)) ++m;
    // With room for one of four units, one is written and three are queued. The queue is empty at
    // the start of the scan, and a false result ends the call, so one escape at most waits in it.
    for (int q = m; q < k; ++q) to_units_[to_units_w_++] = u[q];
    return m == k;
  };
  // Bytes to ICU; *stop is where ICU stopped reading.
  auto icu = [&](const uint8_t* a, const uint8_t* b, bool fl, int64_t base, const uint8_t** stop) {
    const char* s = reinterpret_cast<const char*>(a);
    WCHAR* t0 = t;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_toUnicode(cnv_, &t, tl, &s, reinterpret_cast<const char*>(b), offs, fl, &e);
    if (offs) {
      // ICU counts offsets from the start of the range it was given and does not move offs itself.
      // A range starting at source index 5 turns offset 2 into 7; a base of -1 marks text from an
      // earlier call.
      for (WCHAR* p = t0; p < t; ++p, ++offs)
        *offs = (*offs >= 0 && base >= 0) ? static_cast<int32_t>(*offs + base) : -1;
    }
    Correct(t0, t);
    *stop = reinterpret_cast<const uint8_t*>(s);
    if (e == U_BUFFER_OVERFLOW_ERROR) {
      // ICU keeps the units that did not fit. The flag makes the next call fetch them before
      // anything newer is written.
      to_icu_overflow_ = true;
      return BTK_E_BUFFER_OVERFLOW;
    }
    return U_FAILURE(e) ? btk_status_of_icu_error(e) : 0;
  };
  // Carried text to ICU as ordinary text; what it does not take stays.
  auto replay_carry = [&]() {
    const uint8_t* stop;
    // No flush here, since the source that follows may complete a character whose first bytes are
    // in the carry.
    const int st = icu(to_carry_, to_carry_ + to_carry_n_, false, -1, &stop);
    const auto used = static_cast<int32_t>(stop - to_carry_);
    std::memmove(to_carry_, to_carry_ + used, static_cast<size_t>(to_carry_n_ - used));
    to_carry_n_ -= used;
    // State 1 means that the rest is known to be ordinary text, so a later call replays it without
    // matching it again.
    to_state_ = to_carry_n_ > 0 ? 1 : 0;
    return st;
  };
  auto icu_partial = [&]() {
    UErrorCode e = U_ZERO_ERROR;
    return ucnv_toUCountPending(cnv_, &e) > 0;
  };

  // What earlier calls left: queued units, ICU's own overflow, carried
  // ordinary text.
  while (to_units_r_ < to_units_w_) {
    // The read index moves only after a successful write, so a queue drained in part goes on at
    // the right unit in the next call.
    if (!put(to_units_[to_units_r_], -1)) return finish(0, BTK_E_BUFFER_OVERFLOW);
    ++to_units_r_;
  }
  to_units_r_ = to_units_w_ = 0;
  if (to_icu_overflow_) {
    // The flag is cleared first because the empty conversion sets it again if the target is still
    // too small.
    to_icu_overflow_ = false;
    const uint8_t* stop;
    if (const int st = icu(S, S, false, -1, &stop)) return finish(0, st);
  }
  if (to_state_ == 1) {
    if (const int st = replay_carry()) return finish(0, st);
  }

  size_t i = 0, pend = kNoPos;
  if (to_state_ == 2 || to_state_ == 3) {
    // An escape begun in an earlier call.
    const Joined<uint8_t> j{to_carry_, static_cast<size_t>(to_carry_n_), S, n};
    // The match starts again from the first carried byte, so the carry needs no parser state
    // beyond the kind of escape.
    const MatchResult r = to_state_ == 2 ? match_a(j) : match_b(j);
    const size_t carried = static_cast<size_t>(to_carry_n_);
    if (r.m == Match::Complete) {
      bool ok;
      if (to_state_ == 2) {
        UChar u[20];
        // An escape A crosses unit for unit with both marks, including its bytes 0x80 to 0x9F,
        // which ICU never sees.
        for (size_t v = 0; v < r.v; ++v) u[v] = static_cast<UChar>(j[v]);
        ok = emit(u, static_cast<int>(r.v), -1);
      } else {
        ok = emit(r.u, r.units, -1);
      }
      to_carry_n_ = 0;
      to_state_ = 0;
      // Only the part that came from the source counts as consumed. Carried 01 41 and source 42 02
      // match with v == 4, so i becomes 4 - 2 = 2.
      i = r.v - carried;
      if (!ok) return finish(i, BTK_E_BUFFER_OVERFLOW);
    } else if (r.m == Match::Broken || flush) {
      if (const int st = replay_carry()) return finish(0, st);
      // The source bytes that belonged to the failed escape become the start of the pending run,
      // right behind the replayed carry. Scanning goes on at the breaking character, or ends at n
      // on a flush.
      pend = 0;
      i = r.m == Match::Broken ? r.v - carried : n;
    } else {
      std::memcpy(to_carry_ + to_carry_n_, S, n);
      to_carry_n_ += static_cast<int32_t>(n);
      return finish(n, 0);
    }
  }
  // When ICU holds the first byte of a character, the next byte must reach ICU even if it looks
  // like ASCII. Otherwise a trail byte 0x41 would come out as the letter A.
  if (pend == kNoPos && icu_partial()) pend = i;

  const uint8_t* stop = S;
  auto flush_pending = [&](size_t upto, bool fl) {
    if (pend == kNoPos) return 0;
    // pend doubles as the offset base, which turns ICU's range offsets into source offsets.
    const int st = icu(S + pend, S + upto, fl, static_cast<int64_t>(pend), &stop);
    pend = kNoPos;
    return st;
  };

  while (i < n) {
    const unsigned c = S[i];
    const bool euro = c >= 0x80 && ((euro_ && c == euro_) || (euro_alt_ && c == euro_alt_));
    if (c >= 0x80 && !euro) {
      // Bytes that need ICU are gathered from here into one run, which ends at a euro byte, 0x01,
      // '=' or the end of the source.
      if (pend == kNoPos) pend = i;
      ++i;
      continue;
    }
    if (c < 0x80 && c != 0x01 && c != '=') {
      // ASCII is copied directly only while no run is open. Inside a run it may be a trail byte,
      // and writing it now would also put it ahead of the pending text.
      if (pend == kNoPos && !put(static_cast<UChar>(c), static_cast<int32_t>(i)))
        return finish(i, BTK_E_BUFFER_OVERFLOW);
      ++i;
      continue;
    }
    // The euro byte and the escapes: the pending text goes first.
    if (const int st = flush_pending(i, false)) return finish(static_cast<size_t>(stop - S), st);
    if (icu_partial()) {
      pend = i++;  // it belongs to the character ICU holds
      continue;
    }
    if (euro) {
      // Nothing was written, so the byte stays unconsumed and the next call meets it again.
      if (!put(0x20AC, static_cast<int32_t>(i))) return finish(i, BTK_E_BUFFER_OVERFLOW);
      ++i;
      continue;
    }
    const Joined<uint8_t> j{nullptr, 0, S + i, n - i};
    const MatchResult r = c == 0x01 ? match_a(j) : match_b(j);
    if (r.m == Match::Complete) {
      bool ok;
      if (c == 0x01) {
        UChar u[20];
        for (size_t v = 0; v < r.v; ++v) u[v] = S[i + v];
        ok = emit(u, static_cast<int>(r.v), static_cast<int32_t>(i));
      } else {
        ok = emit(r.u, r.units, static_cast<int32_t>(i));
      }
      // The whole escape counts as consumed even when the target filled up, because its remaining
      // units are in the queue.
      i += r.v;
      if (!ok) return finish(i, BTK_E_BUFFER_OVERFLOW);
      continue;
    }
    if (r.m == Match::Broken) {
      // Broken text joins a new run as ordinary bytes. v is at least 1, so the loop always
      // advances.
      pend = i;
      i += r.v;
      continue;
    }
    if (flush) {
      // No more input will come, so an unfinished escape is converted as ordinary text by the
      // final flush below.
      pend = i;
      i = n;
      break;
    }
    // The pending run was flushed above, so only the escape's beginning is left to carry and the
    // output order holds.
    std::memcpy(to_carry_, S + i, n - i);
    to_carry_n_ = static_cast<int32_t>(n - i);
    to_state_ = c == 0x01 ? 2 : 3;
    return finish(n, 0);
  }
  if (pend != kNoPos) {
    // Without a flush ICU keeps a split character for the next call; with one it has to settle it.
    // For an empty source the range is empty, but the flush still reaches ICU.
    if (const int st = flush_pending(n, flush)) return finish(static_cast<size_t>(stop - S), st);
  } else if (flush && icu_partial()) {
    if (const int st = icu(S + n, S + n, true, -1, &stop)) return finish(n, st);
  }
  return finish(n, 0);
}

// ---- from Unicode -----------------------------------------------------------

int btkUConverter::FromUnicode(char** target, const char* target_limit, const WCHAR** src,
                               const WCHAR* src_limit, int flush) {
  if (cnv_ == nullptr) return BTK_E_NOT_INITIALIZED;
  if (target == nullptr || src == nullptr || *target == nullptr || *target > target_limit ||
      (*src == nullptr && src_limit != nullptr) || *src > src_limit)
    return BTK_E_INVALID_ARG;
  if (Plain()) {
    UErrorCode e = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv_, target, target_limit, src, src_limit, nullptr, flush != 0, &e);
    return icu_status(e);
  }
  return ScanFromUnicode(target, target_limit, src, src_limit, flush != 0);
}

int btkUConverter::ScanFromUnicode(char** target, const char* tl, const WCHAR** srcp,
                                   const WCHAR* sl, bool flush) {
  char* t = *target;
  const UChar* S = *srcp;
  const size_t n = static_cast<size_t>(sl - S);

  auto finish = [&](size_t consumed, int st) {
    *target = t;
    *srcp = S + consumed;
    return st;
  };
  auto put = [&](uint8_t b) {
    if (t == tl) return false;
    *t++ = static_cast<char>(b);
    return true;
  };
  auto emit = [&](const uint8_t* b, int k) {
    int m = 0;
    while (m < k && put(b[m])) ++m;
    for (int q = m; q < k; ++q) from_bytes_[from_bytes_w_++] = b[q];
    return m == k;
  };
  auto icu = [&](const UChar* a, const UChar* b, bool fl, const UChar** stop) {
    const UChar* s = a;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv_, &t, tl, &s, b, nullptr, fl, &e);
    *stop = s;
    if (e == U_BUFFER_OVERFLOW_ERROR) {
      from_icu_overflow_ = true;
      return BTK_E_BUFFER_OVERFLOW;
    }
    return U_FAILURE(e) ? btk_status_of_icu_error(e) : 0;
  };
  auto replay_carry = [&]() {
    const UChar* stop;
    const int st = icu(from_carry_, from_carry_ + from_carry_n_, false, &stop);
    const auto used = static_cast<int32_t>(stop - from_carry_);
    // The counts are in units here, hence the factor that the byte direction does not need.
    std::memmove(from_carry_, from_carry_ + used,
                 static_cast<size_t>(from_carry_n_ - used) * sizeof(UChar));
    from_carry_n_ -= used;
    from_state_ = from_carry_n_ > 0 ? 1 : 0;
    return st;
  };
  auto icu_partial = [&]() {
    UErrorCode e = U_ZERO_ERROR;
    return ucnv_fromUCountPending(cnv_, &e) > 0;
  };

  while (from_bytes_r_ < from_bytes_w_) {
    if (!put(from_bytes_[from_bytes_r_])) return finish(0, BTK_E_BUFFER_OVERFLOW);
    ++from_bytes_r_;
  }
  from_bytes_r_ = from_bytes_w_ = 0;
  if (from_icu_overflow_) {
    from_icu_overflow_ = false;
    const UChar* stop;
    if (const int st = icu(S, S, false, &stop)) return finish(0, st);
  }
  if (from_state_ == 1) {
    if (const int st = replay_carry()) return finish(0, st);
  }

  size_t i = 0, pend = kNoPos;
  // This direction knows only escape A. Escape B is not looked for, so '=' is written like other
  // ASCII.
  if (from_state_ == 2) {
    const Joined<UChar> j{from_carry_, static_cast<size_t>(from_carry_n_), S, n};
    const MatchResult r = match_a(j);
    const size_t carried = static_cast<size_t>(from_carry_n_);
    if (r.m == Match::Complete) {
      uint8_t b[20];
      // The narrowing loses nothing, since match_a admits no character above 0x9F.
      for (size_t v = 0; v < r.v; ++v) b[v] = static_cast<uint8_t>(j[v]);
      from_carry_n_ = 0;
      from_state_ = 0;
      i = r.v - carried;
      if (!emit(b, static_cast<int>(r.v))) return finish(i, BTK_E_BUFFER_OVERFLOW);
    } else if (r.m == Match::Broken || flush) {
      if (const int st = replay_carry()) return finish(0, st);
      pend = 0;
      i = r.m == Match::Broken ? r.v - carried : n;
    } else {
      std::memcpy(from_carry_ + from_carry_n_, S, n * sizeof(UChar));
      from_carry_n_ += static_cast<int32_t>(n);
      return finish(n, 0);
    }
  }
  // ICU may hold a lead surrogate from the last piece, and its trail has to follow it there.
  if (pend == kNoPos && icu_partial()) pend = i;

  const UChar* stop = S;
  auto flush_pending = [&](size_t upto, bool fl) {
    if (pend == kNoPos) return 0;
    const int st = icu(S + pend, S + upto, fl, &stop);
    pend = kNoPos;
    return st;
  };

  while (i < n) {
    const UChar c = S[i];
    if (c >= 0x80) {
      // The euro sign has no special case in this direction and goes to ICU with the rest of the
      // run.
      if (pend == kNoPos) pend = i;
      ++i;
      continue;
    }
    if (c != 0x01) {
      if (pend == kNoPos && !put(static_cast<uint8_t>(c))) return finish(i, BTK_E_BUFFER_OVERFLOW);
      ++i;
      continue;
    }
    if (const int st = flush_pending(i, false)) return finish(static_cast<size_t>(stop - S), st);
    if (icu_partial()) {
      // After an unpaired lead surrogate the 0x01 goes to ICU as ordinary text, so that ICU can
      // settle the lead first.
      pend = i++;
      continue;
    }
    const Joined<UChar> j{nullptr, 0, S + i, n - i};
    const MatchResult r = match_a(j);
    if (r.m == Match::Complete) {
      uint8_t b[20];
      for (size_t v = 0; v < r.v; ++v) b[v] = static_cast<uint8_t>(S[i + v]);
      i += r.v;
      if (!emit(b, static_cast<int>(r.v))) return finish(i, BTK_E_BUFFER_OVERFLOW);
      continue;
    }
    if (r.m == Match::Broken) {
      pend = i;
      i += r.v;
      continue;
    }
    if (flush) {
      pend = i;
      i = n;
      break;
    }
    std::memcpy(from_carry_, S + i, (n - i) * sizeof(UChar));
    from_carry_n_ = static_cast<int32_t>(n - i);
    from_state_ = 2;
    return finish(n, 0);
  }
  if (pend != kNoPos) {
    if (const int st = flush_pending(n, flush)) return finish(static_cast<size_t>(stop - S), st);
  } else if (flush && icu_partial()) {
    if (const int st = icu(S + n, S + n, true, &stop)) return finish(n, st);
  }
  return finish(n, 0);
}

// ---- pivot conversion -------------------------------------------------------

int btk_uconverter_convert_pivot_ex(btkUConverter* to, char** target, const char* target_limit,
                                    btkUConverter* from, const char** src, const char* src_limit,
                                    WCHAR* pivot_start, WCHAR** pivot_source, WCHAR** pivot_target,
                                    const WCHAR* pivot_limit, int reset, int flush,
                                    int terminate) {
  if (to == nullptr || from == nullptr || target == nullptr || *target == nullptr ||
      src == nullptr || *src == nullptr || pivot_start == nullptr || pivot_source == nullptr ||
      pivot_target == nullptr || pivot_limit <= pivot_start)
    return BTK_E_INVALID_ARG;
  if (!to->Ok() || !from->Ok()) return BTK_E_NOT_INITIALIZED;
  // A null limit means that the source ends at its zero byte, which is not converted.
  if (src_limit == nullptr) src_limit = *src + std::strlen(*src);
  if (reset) {
    from->Reset();
    to->Reset();
    *pivot_source = *pivot_target = pivot_start;
  }
  for (;;) {
    // An emptied pivot is rewound so that the next round has the whole buffer.
    if (*pivot_source == *pivot_target) *pivot_source = *pivot_target = pivot_start;
    // A pivot with no room left skips the reading step and counts as full, so its units are
    // written out first.
    int st = BTK_E_BUFFER_OVERFLOW;
    if (*pivot_target < pivot_limit) {
      st = from->ToUnicode(pivot_target, pivot_limit, src, src_limit, flush);
      // Units made before the error stay between the two pivot pointers and are not written by
      // this call.
      if (st != 0 && st != BTK_E_BUFFER_OVERFLOW) return st;
    }
    const bool pivot_full = st == BTK_E_BUFFER_OVERFLOW;
    const bool done = !pivot_full && *src == src_limit;
    const WCHAR* ps = *pivot_source;
    // The writer is told to flush only in the last round; an earlier flush would end the text at a
    // pivot boundary, perhaps between two surrogates.
    st = to->FromUnicode(target, target_limit, &ps, *pivot_target, flush && done);
    *pivot_source = const_cast<WCHAR*>(ps);
    // A full target leaves the unwritten units in the pivot, so the caller resumes with the same
    // pointers and without reset.
    if (st != 0) return st;
    if (done) break;
  }
  if (flush && terminate) {
    // The terminator needs a free byte of its own, so a target filled exactly by the text still
    // reports overflow.
    if (*target == target_limit) return BTK_E_BUFFER_OVERFLOW;
    **target = 0;  // not counted: the target stays before it
  }
  return 0;
}

int btk_uconverter_convert_pivot(btkUConverter* to, char** target, const char* target_limit,
                                 btkUConverter* from, const char** src, const char* src_limit,
                                 int reset, int flush, int terminate) {
  WCHAR pivot[512];
  // Equal pointers mean an empty pivot. Its 512 units do not limit the text, which passes through
  // in rounds.
  WCHAR* ps = pivot;
  WCHAR* pt = pivot;
  return btk_uconverter_convert_pivot_ex(to, target, target_limit, from, src, src_limit, pivot,
                                         &ps, &pt, pivot + 512, reset, flush, terminate);
}
