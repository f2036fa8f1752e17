// The legacy converters: native text through the C library's multibyte
// functions of the current locale, escapes copied unit for unit. They fill
// the conversion table until the internationalisation module replaces them,
// when it is absent, and for good after btk_unicode_disable.
//
// Bytes below 0x80 are copied without the C library while no multibyte run
// is pending; once a run has started every byte joins it up to the next
// escape or the end, since trail bytes of double-byte encodings can lie in
// the ASCII range. The restartable C functions are used with a state of the
// call's own, so any thread may convert.
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "conv_internal.h"
#include "intl/conv.h"
#include "intl_rt.h"
#include "utf8_core.h"

using namespace intl;

// ---- the accumulator --------------------------------------------------------

template <typename Ch>
void btkAccumulator<Ch>::Reset() {
  // Chunk i (i >= 1) holds kInline << i units and is ours to free.
  for (int i = 1; i < kChunks; ++i) {
    // last_ is the highest chunk allocated so far, so nothing beyond it needs freeing. An entry up
    // to it can still be null, because Collect hands chunk 1 over to its caller.
    if (i <= last_ && chunks_[i] != nullptr) freemem(chunks_[i]);
  }
  chunks_[0] = inline_;
  for (int i = 1; i < kChunks; ++i) chunks_[i] = nullptr;
  current_ = 0;
  last_ = 0;
  size_ = kInline;
  used_ = 0;
  filled_ = 0;
}

// Moves on to the next chunk, twice the size of the one before, and allocates it only if it is not
// there yet. It may be called only when the current chunk is full, since Collect takes every
// earlier chunk to hold its full size. On failure the state is unchanged.
template <typename Ch>
bool btkAccumulator<Ch>::AddChunk() {
  const int next = current_ + 1;
  if (next >= kChunks) return false;
  const size_t size = kInline << next;
  if (chunks_[next] == nullptr) {
    chunks_[next] = static_cast<Ch*>(getmem_null(size * sizeof(Ch)));
    if (chunks_[next] == nullptr) return false;
    if (next > last_) last_ = next;
  }
  // filled_ counts the units in the chunks left behind, and used_ starts again for the new one.
  filled_ += used_;
  current_ = next;
  size_ = size;
  used_ = 0;
  return true;
}

// Splits the input over chunks as needed: with 3 units of room and n = 5, three go into the
// current chunk and two into the next. When memory runs out it returns false, and the part already
// copied stays in place.
template <typename Ch>
bool btkAccumulator<Ch>::Append(const Ch* units, size_t n) {
  while (n > 0) {
    if (used_ == size_ && !AddChunk()) return false;
    const size_t k = size_ - used_ < n ? size_ - used_ : n;
    std::memcpy(chunks_[current_] + used_, units, k * sizeof(Ch));
    used_ += k;
    units += k;
    n -= k;
  }
  return true;
}

template <typename Ch>
Ch* btkAccumulator<Ch>::Collect(size_t* len, bool* out_of_memory) {
  const size_t total = Length();
  *out_of_memory = false;
  Ch* result;
  // With a single heap chunk, resizing it avoids a second buffer and one copy. The new size, total
  // + 1, covers the used_ units the chunk holds, so they survive even if the block gets smaller.
  if (current_ == 1) {
    // One heap chunk: grow it in place and put the inline part in front.
    result = static_cast<Ch*>(relocmem(chunks_[1], (total + 1) * sizeof(Ch)));
    if (result != nullptr) {
      // The block now belongs to the result; clearing the entry keeps Reset from freeing it.
      chunks_[1] = nullptr;
      // The order matters: the heap part must first move up by kInline units, or copying the
      // inline part would overwrite its start. The two ranges can overlap, hence memmove.
      std::memmove(result + kInline, result, used_ * sizeof(Ch));
      std::memcpy(result, inline_, kInline * sizeof(Ch));
    }
  } else {
    result = static_cast<Ch*>(getmem_null((total + 1) * sizeof(Ch)));
    if (result != nullptr) {
      size_t at = 0;
      for (int i = 0; i <= current_; ++i) {
        // Only the last chunk can be partly filled; every one before it counts with its full size.
        const size_t k = i == current_ ? used_ : kInline << i;
        std::memcpy(result + at, chunks_[i], k * sizeof(Ch));
        at += k;
      }
    }
  }
  if (result == nullptr) {
    *out_of_memory = true;
    *len = 0;
    return static_cast<Ch*>(getmem_null(sizeof(Ch)));
  }
  result[total] = 0;
  *len = total;
  return result;
}

// The member functions are defined in this unit only, so the two character types in use are
// instantiated here for other units to link against.
template class btkAccumulator<char>;
template class btkAccumulator<char16_t>;

namespace {

// ---- where a walk's output goes ---------------------------------------------

// Into a caller's buffer: whole characters only, escapes whole or cut.
template <typename Ch>
struct BufSink {
  Ch* d;
  size_t space;
  Fit fit;
  size_t o = 0;

  // Writes all k units or none, so a surrogate pair or a multibyte character is never split at the
  // end of the buffer.
  bool put(const Ch* u, size_t k) {
    if (space - o < k) return false;
    std::memcpy(d + o, u, k * sizeof(Ch));
    o += k;
    return true;
  }
  // An escape that does not fit whole may be shortened, but the result is still false, so the walk
  // stops there. In Rollback mode, or with too little room, nothing of it is written.
  bool escape(const Ch* e, size_t k, bool ends_source) {
    const size_t left = space - o;
    if (escape_fits(k, left, fit, ends_source)) return put(e, k);
    const CutRoom room = cut_room(left, fit);
    if (fit == Fit::Rollback || room.r <= 3) return false;
    const size_t keep = room.t - 2;  // characters kept between 0x01 and 0x02
    // Copies the leading 0x01 and the kept characters, then closes with 0x02. With room.t = 6,
    // keep is 4: five units are copied, 0x02 goes to index 5 and o grows by 6.
    std::memcpy(d + o, e, (keep + 1) * sizeof(Ch));
    d[o + keep + 1] = 0x02;
    o += keep + 2;
    return false;
  }
  bool failed_memory() const { return false; }
};

template <typename Ch>
struct AccSink {
  btkAccumulator<Ch>& acc;
  // Records that Append failed, so the walk can tell lack of memory from a full buffer.
  bool nomem = false;

  bool put(const Ch* u, size_t k) {
    if (!acc.Append(u, k)) nomem = true;
    return !nomem;
  }
  bool escape(const Ch* e, size_t k, bool) { return put(e, k); }
  bool failed_memory() const { return nomem; }
};

template <typename Ch>
struct CountSink {
  // Only the length is added up. This sink never refuses anything, so a walk over it cannot end in
  // kFull.
  size_t o = 0;
  bool put(const Ch*, size_t k) {
    o += k;
    return true;
  }
  bool escape(const Ch*, size_t k, bool) { return put(nullptr, k); }
  bool failed_memory() const { return false; }
};

constexpr size_t kNoRun = static_cast<size_t>(-1);

// The walks. They return kOk, kFull, kBad (running out of work memory
// counts as kBad) or the negated errno of the C library; stop receives the
// source position where the output filled up.
template <typename Sink>
int walk_n2w(Sink& out, const uint8_t* s, size_t n, size_t* stop) {
  size_t i = 0, run = kNoRun;
  // One conversion state lasts for the whole walk, so a shift state set in one run still holds in
  // the next run after an escape.
  mbstate_t st{};
  auto convert_run = [&](size_t end) -> int {
    size_t j = run;
    run = kNoRun;
    while (j < end) {
      wchar_t wc;
      const size_t r = std::mbrtowc(&wc, reinterpret_cast<const char*>(s) + j, end - j, &st);
      // Here mbrtowc saw a valid start but not the whole character. Since no further bytes can
      // join the run, this is an error and not a request for more input.
      if (r == static_cast<size_t>(-2)) return -EILSEQ;  // cut by the end of the run
      if (r == static_cast<size_t>(-1)) return -errno;
      const uint32_t cp = static_cast<uint32_t>(wc);
      char16_t u[2];
      size_t k = 1;
      if (cp >= 0xD800 && cp <= 0xDFFF) return -EILSEQ;
      if (cp < 0x10000) {
        u[0] = static_cast<char16_t>(cp);
      } else if (cp <= 0x10FFFF) {
        // Splits a character above U+FFFF into a surrogate pair. U+1F600 gives 0xD7C0 + 0x7D =
        // 0xD83D and 0xDC00 | 0x200 = 0xDE00. The constant 0xD7C0 is 0xD800 less 0x40, which takes
        // off the 0x10000 offset.
        u[0] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
        u[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        k = 2;
      } else {
        return -EILSEQ;
      }
      if (!out.put(u, k)) {
        *stop = j;
        return out.failed_memory() ? kBad : kFull;
      }
      // mbrtowc returns 0 for a null character although it takes up one byte; without the 1 the
      // loop would never move on.
      j += r == 0 ? 1 : r;
    }
    return kOk;
  };
  while (i < n) {
    const uint8_t b = s[i];
    if (b == 0x01) {
      size_t units;
      const size_t len = native_escape(s + i, n - i, true, &units);
      if (len) {
        // Text waiting in front of the escape must be converted first, or the output would be out
        // of order.
        if (run != kNoRun) {
          const int rs = convert_run(i);
          if (rs != kOk) return rs;
        }
        // The code relies on an escape being at most 19 units long, here and in walk_w2n.
        char16_t e[19];
        for (size_t k = 0; k < len; ++k) e[k] = s[i + k];
        if (!out.escape(e, len, i + len == n)) {
          *stop = i;
          return out.failed_memory() ? kBad : kFull;
        }
        i += len;
        continue;
      }
    }
    // A 0x01 that begins no valid escape is kept out of this shortcut; it joins or starts a run
    // and goes through the C library.
    if (run == kNoRun && b < 0x80 && b != 0x01) {
      const char16_t u = b;
      if (!out.put(&u, 1)) {
        *stop = i;
        return out.failed_memory() ? kBad : kFull;
      }
      ++i;
      continue;
    }
    if (run == kNoRun) run = i;
    ++i;
  }
  return run != kNoRun ? convert_run(n) : kOk;
}

template <typename Sink>
int walk_w2n(Sink& out, const char16_t* s, size_t n, size_t* stop) {
  size_t i = 0, run = kNoRun;
  mbstate_t st{};
  auto convert_run = [&](size_t end) -> int {
    size_t j = run;
    run = kNoRun;
    while (j < end) {
      uint32_t cp = s[j];
      size_t k = 1;
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        // A low surrogate on its own, or a high one without its partner inside the run, is an
        // error. The lower bound of the loop alone does not ensure a partner, hence the test of j
        // + 1.
        if (cp > 0xDBFF || j + 1 >= end || s[j + 1] < 0xDC00 || s[j + 1] > 0xDFFF) return -EILSEQ;
        // Joins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. Two units are
        // then skipped.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[j + 1] - 0xDC00u);
        k = 2;
      }
      char mb[MB_LEN_MAX];
      const size_t r = std::wcrtomb(mb, static_cast<wchar_t>(cp), &st);
      if (r == static_cast<size_t>(-1)) return -errno;
      if (!out.put(mb, r)) {
        *stop = j;
        return out.failed_memory() ? kBad : kFull;
      }
      j += k;
    }
    return kOk;
  };
  while (i < n) {
    const char16_t u = s[i];
    if (u == 0x0001) {
      size_t bytes;
      const size_t len = wide_escape(s + i, n - i, true, &bytes);
      if (len) {
        if (run != kNoRun) {
          const int rs = convert_run(i);
          if (rs != kOk) return rs;
        }
        char e[19];
        for (size_t k = 0; k < len; ++k) e[k] = static_cast<char>(s[i + k]);
        if (!out.escape(e, len, i + len == n)) {
          *stop = i;
          return out.failed_memory() ? kBad : kFull;
        }
        i += len;
        continue;
      }
    }
    if (run == kNoRun && u < 0x80 && u != 0x0001) {
      const char c = static_cast<char>(u);
      if (!out.put(&c, 1)) {
        *stop = i;
        return out.failed_memory() ? kBad : kFull;
      }
      ++i;
      continue;
    }
    if (run == kNoRun) run = i;
    ++i;
  }
  return run != kNoRun ? convert_run(n) : kOk;
}

// A negative length or INT_MAX means the text runs to its terminator; any other length is an upper
// limit passed on to native_length.
size_t native_source_length(const char* src, int src_len) {
  if (src_len < 0 || src_len == INT_MAX) return std::strlen(src);
  return native_length(src, static_cast<size_t>(src_len));
}

size_t wide_source_length(const WCHAR* src, int src_len) {
  if (src_len < 0 || src_len == INT_MAX) return wide_length(src, SIZE_MAX);
  return wide_length(src, static_cast<size_t>(src_len));
}

Fit fit_of(int flags) {
  // The full-length flag takes precedence over the no-terminator flag. buffer_form depends on
  // that, because its count of the rest needs an escape left out whole and not cut.
  if (flags & BTK_CONV_FULL_LENGTH) return Fit::Rollback;
  return (flags & BTK_CONV_NO_TERMINATOR) ? Fit::NoTerm : Fit::Term;
}

// The buffer forms of both directions over a walk.
template <typename In, typename Out, typename Walker>
int buffer_form(Out* dst, int capacity, int* used, const In* src, size_t n, int flags,
                Walker walker) {
  int ignored;
  if (used == nullptr) used = &ignored;
  *used = 0;
  const bool term = !(flags & BTK_CONV_NO_TERMINATOR);
  // An empty source succeeds even with no capacity, and writes a terminator only if there is room
  // and one is wanted.
  if (n == 0) {
    if (dst && capacity > 0 && term) dst[0] = 0;
    return BTK_E_OK;
  }
  if (n > static_cast<size_t>(INT_MAX)) return BTK_E_INVALID_ARG;
  size_t stop = 0;
  // Without a buffer the call only measures: used receives the length without a terminator, and
  // capacity is not looked at.
  if (dst == nullptr) {
    CountSink<Out> count;
    const int st = walker(count, src, n, &stop);
    if (count.o > static_cast<size_t>(INT_MAX)) return BTK_E_OVERFLOW;
    *used = static_cast<int>(count.o);
    return to_status(st);
  }
  if (capacity <= 0) return BTK_E_INVALID_ARG;
  // One unit is held back for the terminator. With capacity 1 the space is 0, so no text fits and
  // only the terminator is written.
  BufSink<Out> out{dst, static_cast<size_t>(capacity) - (term ? 1 : 0), fit_of(flags)};
  int st = walker(out, src, n, &stop);
  size_t total = out.o;
  // Walks the remainder again from stop, counting only, so that used reports the length of the
  // whole result. Nothing at or after stop was written, so no unit is counted twice. The status
  // stays kFull unless the remainder itself has an error.
  if (st == kFull && (flags & BTK_CONV_FULL_LENGTH)) {
    CountSink<Out> rest;
    size_t ignore_stop;
    const int rs = walker(rest, src + stop, n - stop, &ignore_stop);
    total += rest.o;
    if (rs != kOk) st = rs;
  }
  // Written after a failed conversion too, so the part already in the buffer is terminated. The
  // index stays in range because of the unit held back above.
  if (term) dst[out.o] = 0;
  if (total > static_cast<size_t>(INT_MAX)) return BTK_E_OVERFLOW;
  *used = static_cast<int>(total);
  return to_status(st);
}

template <typename In, typename Out, typename Walker>
int alloc_form(Out** result, int* len, const In* src, size_t n, Walker walker) {
  int ignored;
  if (len == nullptr) len = &ignored;
  *len = 0;
  size_t stop;
  if (result == nullptr) {
    CountSink<Out> count;
    const int st = walker(count, src, n, &stop);
    if (count.o > static_cast<size_t>(INT_MAX)) return BTK_E_OVERFLOW;
    *len = static_cast<int>(count.o);
    return to_status(st);
  }
  btkAccumulator<Out> acc;
  AccSink<Out> out{acc};
  // The accumulator grows as needed, so this walk ends in kOk or an error, never in kFull. After
  // an error the caller still receives the text converted up to that point, along with the status.
  const int st = walker(out, src, n, &stop);
  size_t got;
  bool oom;
  *result = acc.Collect(&got, &oom);
  if (oom) return BTK_E_NO_MEMORY;
  *len = static_cast<int>(got);
  return to_status(st);
}

// A function template cannot be passed as an argument, so these generic lambdas wrap the walks and
// let each form choose its own sink.
auto n2w_walker = [](auto& sink, const char* s, size_t n, size_t* stop) {
  return walk_n2w(sink, bytes(s), n, stop);
};
auto w2n_walker = [](auto& sink, const WCHAR* s, size_t n, size_t* stop) {
  return walk_w2n(sink, s, n, stop);
};

}  // namespace

int btk_legacy_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src,
                                    int src_len, int flags) {
  // A null source counts as empty, so it gives an empty result and success.
  const size_t n = src ? native_source_length(src, src_len) : 0;
  return buffer_form(dst, capacity, used, src, n, flags, n2w_walker);
}

int btk_legacy_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len) {
  return btk_legacy_native_to_wide_flags(dst, capacity, used, src, src_len, 0);
}

int btk_legacy_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src,
                                    int src_len, int flags) {
  const size_t n = src ? wide_source_length(src, src_len) : 0;
  return buffer_form(dst, capacity, used, src, n, flags, w2n_walker);
}

int btk_legacy_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return btk_legacy_wide_to_native_flags(dst, capacity, used, src, src_len, 0);
}

int btk_legacy_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len) {
  if (out) *out = nullptr;
  // A null source leaves the result null, whereas an empty one goes through alloc_form and yields
  // an allocated string holding just the terminator.
  if (src == nullptr) {
    if (len) *len = 0;
    return BTK_E_OK;
  }
  return alloc_form(out, len, src, native_source_length(src, src_len), n2w_walker);
}

int btk_legacy_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len) {
  if (out) *out = nullptr;
  if (src == nullptr) {
    if (len) *len = 0;
    return BTK_E_OK;
  }
  return alloc_form(out, len, src, wide_source_length(src, src_len), w2n_walker);
}

namespace {

// mbstowcs / wcstombs over a walk: the count is the room; an escape that
// fills it exactly counts as complete only at the end of the source.
template <typename In, typename Out, typename Walker>
size_t clib_form(Out* dst, const In* src, size_t n, size_t count, Walker walker) {
  constexpr size_t kError = static_cast<size_t>(-1);
  if (n == 0) {
    if (dst && count > 0) dst[0] = 0;
    return 0;
  }
  size_t stop;
  if (dst == nullptr) {
    CountSink<Out> c;
    const int st = walker(c, src, n, &stop);
    if (st != kOk) {
      // Lack of work memory is reported as EILSEQ too, because the walk returns kBad for it. Other
      // failures are negated errno values and are turned back here.
      errno = st == kBad ? EILSEQ : -st;
      return kError;
    }
    return c.o;
  }
  if (count == 0) return 0;
  // The whole count is room for text with no place held back for a terminator, as in mbstowcs.
  BufSink<Out> out{dst, count, Fit::CLib};
  const int st = walker(out, src, n, &stop);
  // A full buffer is a normal end here, not an error; the number of units written is returned.
  if (st != kOk && st != kFull) {
    errno = st == kBad ? EILSEQ : -st;
    return kError;
  }
  // Text that fills the buffer exactly is left without a terminator, so a caller must compare the
  // result with count before using it as a string.
  if (out.o < count) dst[out.o] = 0;
  return out.o;
}

}  // namespace

size_t btk_native_mbstowcs(WCHAR* dst, const char* src, size_t count) {
  return clib_form(dst, src, src ? std::strlen(src) : 0, count, n2w_walker);
}

size_t btk_native_wcstombs(char* dst, const WCHAR* src, size_t count) {
  return clib_form(dst, src, src ? wide_length(src, SIZE_MAX) : 0, count, w2n_walker);
}

namespace {

// A copy walk: bytes as they are, escapes whole or cut.
template <typename Sink>
int walk_copy(Sink& out, const char* src, size_t n, size_t* stop) {
  const uint8_t* s = bytes(src);
  size_t i = 0;
  while (i < n) {
    if (s[i] == 0x01) {
      size_t units;
      const size_t len = native_escape(s + i, n - i, true, &units);
      if (len) {
        if (!out.escape(src + i, len, i + len == n)) {
          *stop = i;
          return kFull;
        }
        i += len;
        continue;
      }
    }
    // A 0x01 that starts no valid escape also ends up here and is copied like any other byte.
    if (!out.put(src + i, 1)) {
      *stop = i;
      return kFull;
    }
    ++i;
  }
  return kOk;
}

auto copy_walker = [](auto& sink, const char* s, size_t n, size_t* stop) {
  return walk_copy(sink, s, n, stop);
};

}  // namespace

int btk_native_copy_buf(char* dst, int capacity, int* used, const char* src, int src_len) {
  const size_t n = src ? native_source_length(src, src_len) : 0;
  return buffer_form(dst, capacity, used, src, n, 0, copy_walker);
}

// Needs no walk, since the new block holds the whole source and no escape can be cut. With a null
// out only the length is reported; a null source gives a null result and success.
int btk_native_copy_alloc(char** out, int* len, const char* src, int src_len) {
  int ignored;
  if (len == nullptr) len = &ignored;
  *len = 0;
  const size_t n = src ? native_source_length(src, src_len) : 0;
  if (n > static_cast<size_t>(INT_MAX)) return BTK_E_INVALID_ARG;
  if (out == nullptr) {
    *len = static_cast<int>(n);
    return BTK_E_OK;
  }
  *out = nullptr;
  if (src == nullptr) return BTK_E_OK;
  char* r = static_cast<char*>(getmem_null(n + 1));
  if (r == nullptr) {
    *out = btk_empty_native();
    return BTK_E_NO_MEMORY;
  }
  std::memcpy(r, src, n);
  r[n] = 0;
  *out = r;
  *len = static_cast<int>(n);
  return BTK_E_OK;
}

char* btk_empty_native() { return static_cast<char*>(getmem_null(1)); }
