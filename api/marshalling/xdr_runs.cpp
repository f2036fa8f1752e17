// Runs of fixed-size values (ints, handles, enums, floats, bools, doubles
// and groups of doubles such as points) through room the stream lends for
// many at once, the words byte-swapped on the way; the element routine
// takes over where the stream lends none (the pipe stream, or a record
// stream at the edge of its buffer or of a fragment). The bytes, and what
// a failure leaves behind, are the element routine's.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "xdr_internal.h"

namespace zelxdr {

namespace {

using run_byte = unsigned char;

// How an element travels: one word as it is, one word holding 0 or 1, or
// eight bytes high word first (xdr_double's order on this machine).
enum class run_form : uint8_t { none, word, flag, wide };

run_form run_form_of(zel_xdr_proc element, int64_t size) {
  switch (size) {
    case 4:
      if (element == zel_xdr_int || element == zel_xdr_u_int || element == zel_xdr_enum ||
          element == zel_xdr_float || element == zel_xdr_elem_handle) {
        return run_form::word;
      }
      return element == zel_xdr_bool ? run_form::flag : run_form::none;
    case 8: return element == zel_xdr_double ? run_form::wide : run_form::none;
    case 16: return element == zel_xdr_elem_uv ? run_form::wide : run_form::none;
    case 24: return element == zel_xdr_elem_pnt3 ? run_form::wide : run_form::none;
    case 32: return element == zel_xdr_elem_doubles4 ? run_form::wide : run_form::none;
    case 128: return element == zel_xdr_elem_matrix ? run_form::wide : run_form::none;
    default: return run_form::none;
  }
}

#if defined(__SSE2__)
// Swaps the bytes of each 16-bit lane, then the lanes within each word
// (lanes shuffle: words of four bytes, or of eight).
template <int Lanes>
__m128i run_swap(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  constexpr int order = Lanes == 2 ? _MM_SHUFFLE(2, 3, 0, 1) : _MM_SHUFFLE(0, 1, 2, 3);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, order), order);
}

// Whole blocks of 32 bytes; returns the bytes done.
template <int Lanes>
int64_t run_swap_blocks(run_byte* to, const run_byte* from, int64_t bytes) {
  int64_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), run_swap<Lanes>(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16), run_swap<Lanes>(b));
  }
  return i;
}
#endif

// Elements of one word (4 bytes) or of words of eight, swapped.
template <typename Word>
void run_put_swapped(run_byte* wire, const run_byte* values, int64_t n) {
  constexpr int64_t kBytes = sizeof(Word);
  int64_t i = 0;
#if defined(__SSE2__)
  i = run_swap_blocks<kBytes / 2>(wire, values, kBytes * n) / kBytes;
#endif
  for (; i < n; ++i) {
    Word v;
    std::memcpy(&v, values + kBytes * i, kBytes);
    if constexpr (kBytes == 4) {
      v = __builtin_bswap32(v);
    } else {
      v = __builtin_bswap64(v);
    }
    std::memcpy(wire + kBytes * i, &v, kBytes);
  }
}

// xdr_bool sends any set value as 1 and reads any non-zero word as 1.
void run_put_flags(run_byte* wire, const run_byte* values, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    int32_t v;
    std::memcpy(&v, values + 4 * i, 4);
    const uint32_t word = v != 0 ? __builtin_bswap32(1u) : 0u;
    std::memcpy(wire + 4 * i, &word, 4);
  }
}

void run_get_flags(run_byte* values, const run_byte* wire, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    uint32_t word;
    std::memcpy(&word, wire + 4 * i, 4);
    const int32_t v = word != 0 ? 1 : 0;
    std::memcpy(values + 4 * i, &v, 4);
  }
}

// Moves bytes between values and the room; a swap is its own inverse.
void run_move(bool encode, run_form form, run_byte* values, run_byte* wire, int64_t bytes) {
  const int64_t n = form == run_form::wide ? bytes / 8 : bytes / 4;
  switch (form) {
    case run_form::word:
      encode ? run_put_swapped<uint32_t>(wire, values, n) : run_put_swapped<uint32_t>(values, wire, n);
      return;
    case run_form::wide:
      encode ? run_put_swapped<uint64_t>(wire, values, n) : run_put_swapped<uint64_t>(values, wire, n);
      return;
    case run_form::flag: encode ? run_put_flags(wire, values, n) : run_get_flags(values, wire, n); return;
    case run_form::none: return;
  }
}

// Asks stay well inside what a length can say and a buffer may hold.
constexpr int64_t kRunMostBytes = 1 << 16;
// Elements the element routine moves after a refusal before asking again.
constexpr int64_t kRunStretch = 16;

// The lending routine of the last stream seen to lend nothing at all (it
// refused even no bytes, as the pipe's does): its runs go element by
// element without asking. A stream that lends at all never lands here.
using run_lender = int32_t* (*)(XDR*, u_int);
std::atomic<run_lender> g_lends_none{nullptr};

// Moves what it can of the run through lent room, the element routine
// crossing the edges: the elements done, or -1 when the routine failed.
__attribute__((noinline)) int64_t run_lent(XDR* x, run_byte* values, int64_t count, int64_t size,
                                           run_form form, zel_xdr_proc element) {
  const bool encode = encoding(x);
  int64_t done = 0;
  auto lent = [&](int64_t n) {
    auto* wire = reinterpret_cast<run_byte*>(xdr_inline(x, static_cast<u_int>(n * size)));
    if (wire == nullptr) return false;
    run_move(encode, form, values + done * size, wire, n * size);
    done += n;
    return true;
  };
  bool refused_last = false;
  bool probed = false;
  while (done < count) {
    const int64_t n = std::min(count - done, kRunMostBytes / size);
    if (lent(n)) {
      refused_last = false;
      continue;
    }
    if (!probed) {
      probed = true;
      if (xdr_inline(x, 0) == nullptr) {
        g_lends_none.store(x->x_ops->x_inline, std::memory_order_relaxed);
        break;
      }
    }
    // Refused. A long run probes for some room and fills it in halves; a
    // short one (or one with no room) goes a stretch by the element
    // routine, which crosses the edge (flushing or filling the buffer);
    // refused again past a stretch, the rest goes that way too.
    if (n > kRunStretch && lent(1)) {
      for (int64_t half = n / 2; half >= 1 && done < count; half /= 2) {
        lent(std::min(half, count - done));
      }
      refused_last = false;
      continue;
    }
    if (refused_last) break;
    for (const int64_t end = done + std::min(n, kRunStretch); done < end; ++done) {
      if (!element(x, values + done * size)) return -1;
    }
    refused_last = true;
  }
  return done;
}

}  // namespace

bool xdr_run(XDR* x, void* base, int64_t count, int64_t size, zel_xdr_proc element) {
  auto* values = static_cast<run_byte*>(base);
  int64_t done = 0;
  if (count > 1) {  // one element asks as much as it moves
    if (freeing(x)) {
      if (run_form_of(element, size) != run_form::none) return true;  // they hold nothing
    } else if ((encoding(x) || decoding(x)) &&
               x->x_ops->x_inline != g_lends_none.load(std::memory_order_relaxed)) {
      const run_form form = run_form_of(element, size);
      if (form != run_form::none) done = run_lent(x, values, count, size, form, element);
      if (done < 0) return false;
    }
  }
  for (; done < count; ++done) {
    if (!element(x, values + done * size)) return false;
  }
  return true;
}

}  // namespace zelxdr

int zel_xdr_run(XDR* xdrs, void* elements, int count, int size, zel_xdr_proc element) {
  return zelxdr::xdr_run(xdrs, elements, count, size, element) ? 1 : 0;
}
