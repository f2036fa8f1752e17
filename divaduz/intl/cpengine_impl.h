// The conversion engine as one template over source form, destination form,
// segment converter and output (fixed buffer, counting, accumulator).
// Private to this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "intl/segconv.h"
#include "intl/utf8.h"
#include "intl_rt.h"

namespace cvt {

/// Bytes: one byte per character (code-page or native bytes); Utf8; Wide.
enum class Form { Bytes, Utf8, Wide };
template <Form F>
using unit_t = std::conditional_t<F == Form::Wide, char16_t, uint8_t>;

constexpr size_t kNone = SIZE_MAX;

struct Opts {
  bool esc_b = false;  // decode "=%%%" triples "%="
  bool euro = false;   // the euro rule
  unsigned e1 = 0;     // the row's euro byte (0: none)
  unsigned e2 = 0;     // the byte that also stands for U+20AC (0: none)
  int flags = 0;
  int esc_a_max = 17;  // content characters of an escape A
  bool opaque = false;  // no scanning: the whole source is one segment
};

template <class D>
struct FixedSink {
  D* d;
  size_t limit;  // units the text may take (the terminator's are beyond)
  size_t probe;  // units beyond limit that a converter may fill and take back
  size_t pos = 0;
};
struct CountSink {
  size_t n = 0;
};
template <class D>
struct GrowSink {
  btkCvtAccumulator<D>* acc;
};

/// Position of a character in the 64-letter alphabet of escape B, or -1.
inline int esc_digit(unsigned c) {
  if (c == '-') return 0;
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 1;
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 11;
  if (c == '_') return 37;
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 38;
  return -1;
}

// ---- finding the next character the scan must look at -----------------------

/// What stops a run: up to four exact values, and optionally any value of
/// 0x80 and above. The scan of plain ASCII stops at 0x80 and above, 0x01
/// and '='; the scan of pending text at 0x01, '=' and the euro bytes.
struct StopSet {
  unsigned v[4];
  int n = 0;
  bool high = false;
  void Add(unsigned x) { v[n++] = x; }
  bool Has(unsigned c) const {
    if (high && c >= 0x80) return true;
    for (int k = 0; k < n; ++k)
      if (c == v[k]) return true;
    return false;
  }
};

#if defined(__SSE2__)
// The lanes of one vector that hold a stop (all ones), bytes or units.
template <int kUnit>
inline __m128i stops_in(__m128i x, const __m128i* want, int n, bool high) {
  __m128i hit = _mm_setzero_si128();
  if (high) {
    if constexpr (kUnit == 1) {
      hit = _mm_cmplt_epi8(x, _mm_setzero_si128());  // 0x80 and above
    } else {
      const __m128i ascii =
          _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(static_cast<short>(0xFF80))),
                          _mm_setzero_si128());
      hit = _mm_andnot_si128(ascii, _mm_set1_epi16(-1));
    }
  }
  for (int k = 0; k < n; ++k)
    hit = _mm_or_si128(hit, kUnit == 1 ? _mm_cmpeq_epi8(x, want[k]) : _mm_cmpeq_epi16(x, want[k]));
  return hit;
}

// Four vectors a turn while nothing stops: plain and pending text are long.
template <int kUnit, class T>
inline size_t find_stop_sse(const T* s, size_t i, size_t n, const StopSet& set) {
  constexpr size_t kLanes = 16 / kUnit;
  __m128i want[4];
  for (int k = 0; k < set.n; ++k)
    want[k] = kUnit == 1 ? _mm_set1_epi8(static_cast<char>(set.v[k]))
                         : _mm_set1_epi16(static_cast<short>(set.v[k]));
  auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
  while (i + 4 * kLanes <= n) {
    const __m128i a = stops_in<kUnit>(load(i), want, set.n, set.high);
    const __m128i b = stops_in<kUnit>(load(i + kLanes), want, set.n, set.high);
    const __m128i c = stops_in<kUnit>(load(i + 2 * kLanes), want, set.n, set.high);
    const __m128i d = stops_in<kUnit>(load(i + 3 * kLanes), want, set.n, set.high);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
    i += 4 * kLanes;
  }
  while (i + kLanes <= n) {
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(stops_in<kUnit>(load(i), want, set.n, set.high)));
    if (mask) return i + static_cast<size_t>(__builtin_ctz(mask)) / kUnit;
    i += kLanes;
  }
  return i;
}
#endif

inline size_t find_stop(const uint8_t* s, size_t i, size_t n, const StopSet& set) {
#if defined(__SSE2__)
  i = find_stop_sse<1>(s, i, n, set);
#endif
  while (i < n && !set.Has(s[i])) ++i;
  return i;
}

inline size_t find_stop(const char16_t* s, size_t i, size_t n, const StopSet& set) {
#if defined(__SSE2__)
  i = find_stop_sse<2>(s, i, n, set);
#endif
  while (i < n && !set.Has(s[i])) ++i;
  return i;
}

template <class Seg>
constexpr bool kMapsAscii = requires(const Seg& s) { s.Ascii(char16_t{}); };

template <Form SF, Form DF, class Seg, class Sink>
class Scanner {
 public:
  using S = unit_t<SF>;
  using D = unit_t<DF>;

  Scanner(const S* s, size_t n, Seg& seg, Sink& out, const Opts& o)
      : s_(s), n_(n), seg_(seg), out_(out), o_(o) {}

  /// The whole walk; the status code.
  int Run() {
    if (o_.opaque) {
      Flush(0, n_);
      return st_;
    }
    bool direct = true;
    if constexpr (kMapsAscii<Seg>) direct = seg_.AsciiDirect();
    StopSet plain, pending;
    plain.high = true;
    plain.Add(0x01);
    pending.Add(0x01);
    if (o_.esc_b) {
      plain.Add('=');
      pending.Add('=');
    }
    if (o_.euro) {
      if (o_.e1) pending.Add(o_.e1);
      if (o_.e2 && o_.e2 != o_.e1) pending.Add(o_.e2);
    }
    size_t i = 0, pend = 0;
    while (i < n_) {
      if (pend == i) {
        if (direct) {
          // A run of plain ASCII goes straight through.
          const size_t j = find_stop(s_, i, n_, plain);
          if (j > i) {
            if (!PutAscii(i, j)) return st_;
            pend = i = j;
            if (i >= n_) break;
          }
        }
      } else {
        // Pending text runs on to the next escape or euro byte.
        i = find_stop(s_, i, n_, pending);
        if (i >= n_) break;
      }
      const unsigned c = s_[i];
      if (c >= 0x80) {
        if (o_.euro && (c == o_.e1 || c == o_.e2)) {
          if (!Flush(pend, i) || !PutCp(0x20AC)) return st_;
          pend = ++i;
          continue;
        }
        ++i;
        continue;
      }
      if (c == 0x01) {
        const EscA e = ScanA(i);
        if (e.complete) {
          if (!Flush(pend, i) || !PutEscA(i, e)) return st_;
          pend = i = e.end;
        } else {
          // Not an escape: what was scanned stays pending text.
          i = (o_.esc_b && e.eq != kNone) ? e.eq : e.end;
        }
        continue;
      }
      if (o_.esc_b && c == '=' && i + 3 < n_ && s_[i + 1] == '%' && s_[i + 2] == '%' &&
          s_[i + 3] == '%') {
        if (!Flush(pend, i)) return st_;
        pend = i;
        size_t resume;
        if (!EscB(i, &resume)) return st_;
        if (resume != kNone) {
          pend = i = resume;
        } else {
          i = resume_at_;
        }
        continue;
      }
      if (pend == i && direct) {
        if (!PutAscii(i, i + 1)) return st_;
        pend = ++i;
        continue;
      }
      ++i;
    }
    Flush(pend, n_);
    return st_;
  }

 private:
  struct EscA {
    bool complete;
    size_t end;  // after the 0x02, or where the scan stopped
    size_t eq;   // the first '=' inside, or kNone
    size_t dlen;  // destination units of the whole escape
  };

  static constexpr size_t DLen(unsigned v) {
    if constexpr (DF == Form::Utf8) return v < 0x80 ? 1 : 2;
    return 1;
  }

  // One content character of an escape A at j: its value and length.
  bool CharAt(size_t j, unsigned* v, size_t* len) const {
    const unsigned c = s_[j];
    if constexpr (SF == Form::Utf8) {
      if (c >= 0x20 && c < 0x80) {
        *v = c;
        *len = 1;
        return true;
      }
      if (c == 0xC2 && j + 1 < n_ && s_[j + 1] >= 0x80 && s_[j + 1] <= 0x9F) {
        *v = s_[j + 1];
        *len = 2;
        return true;
      }
      return false;
    } else {
      if (c >= 0x20 && c <= 0x9F) {
        *v = c;
        *len = 1;
        return true;
      }
      return false;
    }
  }

  EscA ScanA(size_t i) const {
    EscA e{false, i + 1, kNone, 1};
    size_t j = i + 1;
    int chars = 0;
    for (;;) {
      if (j >= n_) {
        e.end = j;
        return e;
      }
      if (s_[j] == 0x02) {
        e.complete = true;
        e.end = j + 1;
        e.dlen += 1;
        return e;
      }
      unsigned v = 0;
      size_t len = 0;
      if (chars == o_.esc_a_max || !CharAt(j, &v, &len)) {
        e.end = j;
        return e;
      }
      if (v == '=' && e.eq == kNone) e.eq = j;
      ++chars;
      e.dlen += DLen(v);
      j += len;
    }
  }

  void PutRaw(unsigned v) {
    if constexpr (std::is_same_v<Sink, CountSink>) {
      out_.n += DLen(v);
    } else if constexpr (std::is_same_v<Sink, FixedSink<D>>) {
      if constexpr (DF == Form::Utf8) {
        if (v >= 0x80) out_.d[out_.pos++] = 0xC2;
      }
      out_.d[out_.pos++] = static_cast<D>(v);
    } else {
      // The caller checks the accumulator's result through Grow().
      if constexpr (DF == Form::Utf8) {
        if (v >= 0x80 && !out_.acc->Put(0xC2)) grow_failed_ = true;
      }
      if (!out_.acc->Put(static_cast<D>(v))) grow_failed_ = true;
    }
  }

  bool PutEscA(size_t i, const EscA& e) {
    if constexpr (std::is_same_v<Sink, FixedSink<D>>) {
      if (out_.pos + e.dlen > out_.limit) {
        st_ = BTK_E_BUFFER_OVERFLOW;
        if (o_.flags & BTK_CONV_FULL_LENGTH) return false;
        // A shortened escape, closed, when at least one character fits.
        const size_t budget = out_.limit - out_.pos;
        size_t used = 2, chars = 0, j = i + 1;
        unsigned v = 0;
        size_t len = 0;
        while (s_[j] != 0x02 && CharAt(j, &v, &len) && used + DLen(v) <= budget) {
          used += DLen(v);
          ++chars;
          j += len;
        }
        if (chars == 0) return false;
        PutRaw(0x01);
        j = i + 1;
        for (size_t k = 0; k < chars; ++k) {
          CharAt(j, &v, &len);
          PutRaw(v);
          j += len;
        }
        PutRaw(0x02);
        return false;
      }
    }
    PutRaw(0x01);
    size_t j = i + 1;
    while (s_[j] != 0x02) {
      unsigned v = 0;
      size_t len = 1;
      CharAt(j, &v, &len);
      PutRaw(v);
      j += len;
    }
    PutRaw(0x02);
    return Grown();
  }

  bool Grown() {
    if (grow_failed_) {
      st_ = BTK_E_NO_MEMORY;
      return false;
    }
    return true;
  }

  // Units of D, all or nothing.
  bool Put(const D* u, size_t k) {
    if constexpr (std::is_same_v<Sink, CountSink>) {
      out_.n += k;
      return true;
    } else if constexpr (std::is_same_v<Sink, FixedSink<D>>) {
      if (out_.pos + k > out_.limit) {
        st_ = BTK_E_BUFFER_OVERFLOW;
        return false;
      }
      std::memcpy(out_.d + out_.pos, u, k * sizeof(D));
      out_.pos += k;
      return true;
    } else {
      if (!out_.acc->Append(u, k)) {
        st_ = BTK_E_NO_MEMORY;
        return false;
      }
      return true;
    }
  }

  // One code point in the destination form (Utf8 or Wide).
  bool PutCp(uint32_t cp) {
    D buf[4];
    size_t k = 0;
    if constexpr (DF == Form::Wide) {
      if (cp < 0x10000) {
        buf[k++] = static_cast<D>(cp);
      } else {
        buf[k++] = static_cast<D>(0xD7C0 + (cp >> 10));
        buf[k++] = static_cast<D>(0xDC00 | (cp & 0x3FF));
      }
    } else if constexpr (DF == Form::Utf8) {
      if (cp < 0x80) {
        buf[k++] = static_cast<D>(cp);
      } else if (cp < 0x800) {
        buf[k++] = static_cast<D>(0xC0 | (cp >> 6));
        buf[k++] = static_cast<D>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        buf[k++] = static_cast<D>(0xE0 | (cp >> 12));
        buf[k++] = static_cast<D>(0x80 | ((cp >> 6) & 0x3F));
        buf[k++] = static_cast<D>(0x80 | (cp & 0x3F));
      } else {
        buf[k++] = static_cast<D>(0xF0 | (cp >> 18));
        buf[k++] = static_cast<D>(0x80 | ((cp >> 12) & 0x3F));
        buf[k++] = static_cast<D>(0x80 | ((cp >> 6) & 0x3F));
        buf[k++] = static_cast<D>(0x80 | (cp & 0x3F));
      }
    } else {
      buf[k++] = static_cast<D>(cp);
    }
    return Put(buf, k);
  }

  // ASCII from i to j, straight (or through the converter's ASCII mapping).
  bool PutAscii(size_t i, size_t j) {
    if constexpr (std::is_same_v<Sink, CountSink>) {
      out_.n += j - i;
      return true;
    } else if constexpr (std::is_same_v<Sink, FixedSink<D>>) {
      size_t room = out_.limit - out_.pos;
      const size_t k = j - i < room ? j - i : room;
      D* d = out_.d + out_.pos;
      for (size_t m = 0; m < k; ++m) {
        if constexpr (kMapsAscii<Seg>) {
          d[m] = static_cast<D>(seg_.Ascii(s_[i + m]));
        } else {
          d[m] = static_cast<D>(s_[i + m]);
        }
      }
      out_.pos += k;
      if (k < j - i) {
        st_ = BTK_E_BUFFER_OVERFLOW;
        return false;
      }
      return true;
    } else {
      for (size_t m = i; m < j; ++m) {
        D v;
        if constexpr (kMapsAscii<Seg>) {
          v = static_cast<D>(seg_.Ascii(s_[m]));
        } else {
          v = static_cast<D>(s_[m]);
        }
        if (!out_.acc->Put(v)) {
          st_ = BTK_E_NO_MEMORY;
          return false;
        }
      }
      return true;
    }
  }

  // The pending segment [from, to) to the converter.
  bool Flush(size_t from, size_t to) {
    if (to <= from) return true;
    int r;
    if constexpr (std::is_same_v<Sink, CountSink>) {
      size_t c = 0;
      r = seg_.Count(s_ + from, to - from, D{}, &c);
      out_.n += c;
    } else if constexpr (std::is_same_v<Sink, FixedSink<D>>) {
      size_t w = 0;
      r = seg_.Fixed(s_ + from, to - from, out_.d + out_.pos, out_.limit - out_.pos, out_.probe,
                     &w);
      out_.pos += w;
    } else {
      r = seg_.Grow(s_ + from, to - from, *out_.acc);
    }
    if (r == 0) return true;
    st_ = seg_.Status();
    if (st_ == 0) st_ = btk_cvt_status(r);
    return false;
  }

  // Escape B at i ("=%%%" seen). Decodes it when "%=" follows; *resume is
  // then the position after it. Otherwise *resume is kNone and resume_at_
  // where the scan goes on (the text stays ordinary).
  bool EscB(size_t i, size_t* resume) {
    size_t j = i + 4, triples = 0;
    while (j + 2 < n_) {
      const int x = esc_digit(s_[j]), y = esc_digit(s_[j + 1]), z = esc_digit(s_[j + 2]);
      if (x < 0 || y < 0 || y > 31 || z < 0 || z > 31) break;
      j += 3;
      ++triples;
    }
    size_t close = kNone, first01 = kNone;
    if (j < no_close_from_) {
      for (size_t k = j; k + 1 < n_; ++k) {
        if (s_[k] == '%' && s_[k + 1] == '=') {
          close = k;
          break;
        }
        if (s_[k] == 0x01 && first01 == kNone) first01 = k;
      }
      if (close == kNone) no_close_from_ = j;
    }
    if (close == kNone) {
      // No closing "%=" anywhere after j: go on at the first 0x01, if any.
      if (first01 == kNone) {
        size_t k = j;
        while (k < n_ && s_[k] != 0x01) ++k;
        first01 = k < n_ ? k : kNone;
      }
      *resume = kNone;
      resume_at_ = first01 != kNone ? first01 : n_;
      return true;
    }
    for (size_t t = 0; t < triples; ++t) {
      const uint32_t u = Triple(i + 4 + 3 * t);
      if (u >= 0xD800 && u <= 0xDBFF) {
        const uint32_t lo = t + 1 < triples ? Triple(i + 4 + 3 * (t + 1)) : 0;
        if (lo < 0xDC00 || lo > 0xDFFF) {
          st_ = BTK_E_INVALID_CHAR_SEQUENCE;
          return false;
        }
        if (!PutCp(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00))) return false;
        ++t;
        continue;
      }
      if (u >= 0xDC00 && u <= 0xDFFF) {
        st_ = BTK_E_INVALID_CHAR_SEQUENCE;
        return false;
      }
      if (!PutCp(u)) return false;
    }
    *resume = close + 2;
    return true;
  }

  uint32_t Triple(size_t j) const {
    return static_cast<uint32_t>(esc_digit(s_[j]) * 1024 + esc_digit(s_[j + 1]) * 32 +
                                 esc_digit(s_[j + 2]));
  }

  const S* s_;
  size_t n_;
  Seg& seg_;
  Sink& out_;
  const Opts& o_;
  int st_ = 0;
  bool grow_failed_ = false;
  size_t no_close_from_ = kNone;  // no "%=" follows this position
  size_t resume_at_ = 0;
};

// ---- drivers ----------------------------------------------------------------

/// Source length: to the terminator, within len (-1 or 0x7fffffff: no
/// bound). width > 1 (UTF-16/32 bytes): the terminator is a zero unit.
template <class S>
size_t source_length(const S* s, int len, int width) {
  const size_t max = (len < 0 || len == 0x7fffffff) ? SIZE_MAX : static_cast<size_t>(len);
  if constexpr (sizeof(S) == 1) {
    if (width <= 1) {
      if (max != SIZE_MAX) {
        const void* z = std::memchr(s, 0, max);
        return z ? static_cast<size_t>(static_cast<const S*>(z) - s) : max;
      }
      return std::strlen(reinterpret_cast<const char*>(s));
    }
    const size_t w = static_cast<size_t>(width);
    size_t i = 0;
    while (i + w <= max) {
      size_t k = 0;
      while (k < w && s[i + k] == 0) ++k;
      if (k == w) return i;
      i += w;
    }
    return max;
  } else {
    (void)width;
    size_t i = 0;
    while (i < max && s[i] != 0) ++i;
    return i;
  }
}

template <class D>
void write_terminator(D* d, size_t cap, size_t pos, size_t width) {
  for (size_t k = 0; k < width && pos + k < cap; ++k) d[pos + k] = 0;
}

template <class D>
D* new_empty() {
  return static_cast<D*>(getmem_null(sizeof(D)));
}

template <class Seg>
int source_width(const Seg& seg) {
  if constexpr (requires { seg.SourceWidth(); }) return seg.SourceWidth();
  return 1;
}

template <class Seg>
bool seg_opaque(const Seg& seg) {
  if constexpr (requires { seg.Opaque(); }) return seg.Opaque();
  return false;
}

/// A single-byte row whose code page already maps a euro byte to U+20AC
/// needs no flush there: the byte may stay in the pending text. Asked only
/// for longer sources, where the saved flushes pay for the question.
template <class Seg>
void drop_native_euro(Seg& seg, Opts& o, size_t n) {
  if constexpr (requires { seg.MapsToEuro(0u); }) {
    if (!o.euro || n < 64) return;
    if (o.e1 && seg.MapsToEuro(o.e1)) o.e1 = 0;
    if (o.e2 && seg.MapsToEuro(o.e2)) o.e2 = 0;
    o.euro = o.e1 || o.e2;
  }
}

template <class Seg>
size_t term_width(const Seg& seg) {
  if constexpr (requires { seg.TermWidth(); }) return static_cast<size_t>(seg.TermWidth());
  return 1;
}

template <Form SF, Form DF, class Seg>
int count(const unit_t<SF>* src, size_t n, Seg& seg, Opts o, size_t* total) {
  CountSink c;
  Scanner<SF, DF, Seg, CountSink> sc(src, n, seg, c, o);
  const int st = sc.Run();
  *total = c.n;
  return st;
}

/// The fixed-buffer engine.
template <Form SF, Form DF, class Seg>
int fixed(unit_t<DF>* dst, int capacity, int* used, const unit_t<SF>* src, int src_len, Seg& seg,
          Opts o) {
  using D = unit_t<DF>;
  int dummy;
  if (used == nullptr) used = &dummy;
  *used = 0;
  const bool term = !(o.flags & BTK_CONV_NO_TERMINATOR);
  const size_t tw = term ? term_width(seg) : 0;
  const size_t n = (src && src_len != 0) ? source_length(src, src_len, source_width(seg)) : 0;
  if (n == 0) {
    if (dst && capacity > 0) write_terminator(dst, static_cast<size_t>(capacity), 0, tw);
    return 0;
  }
  if (dst && capacity <= 0) return BTK_E_INVALID_ARG;
  int st = seg.Open();
  if (st != 0) {
    if (dst) write_terminator(dst, static_cast<size_t>(capacity), 0, tw);
    seg.Close();
    return st;
  }
  o.opaque = seg_opaque(seg);
  drop_native_euro(seg, o, n);
  if (dst == nullptr) {
    size_t total = 0;
    st = count<SF, DF>(src, n, seg, o, &total);
    *used = static_cast<int>(total);
    seg.Close();
    return st;
  }
  const size_t cap = static_cast<size_t>(capacity);
  const size_t limit = cap >= tw ? cap - tw : 0;
  FixedSink<D> f{dst, limit, cap - limit};
  {
    Scanner<SF, DF, Seg, FixedSink<D>> sc(src, n, seg, f, o);
    st = sc.Run();
  }
  *used = static_cast<int>(f.pos);
  if (term) write_terminator(dst, cap, f.pos, tw);
  seg.Close();
  if (st == BTK_E_BUFFER_OVERFLOW && (o.flags & BTK_CONV_FULL_LENGTH) && seg.Open() == 0) {
    size_t total = 0;
    count<SF, DF>(src, n, seg, o, &total);
    *used = static_cast<int>(total);
    seg.Close();
  }
  return st;
}

/// The allocating engine.
template <Form SF, Form DF, class Seg>
int alloc(unit_t<DF>** out, int* len, const unit_t<SF>* src, int src_len, Seg& seg, Opts o) {
  using D = unit_t<DF>;
  int dummy;
  if (len == nullptr) len = &dummy;
  *len = 0;
  const size_t n = (src && src_len != 0) ? source_length(src, src_len, source_width(seg)) : 0;
  if (out == nullptr) {
    if (n == 0) return 0;
    int st = seg.Open();
    if (st == 0) {
      o.opaque = seg_opaque(seg);
      drop_native_euro(seg, o, n);
      size_t total = 0;
      st = count<SF, DF>(src, n, seg, o, &total);
      *len = static_cast<int>(total);
    }
    seg.Close();
    return st;
  }
  if (src == nullptr) {
    *out = nullptr;
    return 0;
  }
  if (n == 0) {
    *out = new_empty<D>();
    return *out ? 0 : BTK_E_NO_MEMORY;
  }
  int st = seg.Open();
  if (st != 0) {
    seg.Close();
    *out = new_empty<D>();
    return st;
  }
  o.opaque = seg_opaque(seg);
  drop_native_euro(seg, o, n);
  btkCvtAccumulator<D> acc;
  GrowSink<D> g{&acc};
  {
    Scanner<SF, DF, Seg, GrowSink<D>> sc(src, n, seg, g, o);
    st = sc.Run();
  }
  seg.Close();
  size_t l = 0;
  D* r = acc.Collect(&l);
  if (r == nullptr) {
    *out = new_empty<D>();
    return BTK_E_NO_MEMORY;
  }
  *out = r;
  *len = static_cast<int>(l);
  return st;
}

}  // namespace cvt
