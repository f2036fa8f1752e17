// Runs of fixed-size values (ints, handles, enums, floats, bools, doubles
// and groups of doubles such as points)
// through room the stream lends for many at once, the words byte-swapped on
// the way; the element routine takes over where the stream lends none (a
// pipe, or a record stream at the edge of its buffer or of a fragment). The
// bytes, and what a failure leaves behind, are the element routine's.
#include <algorithm>
#include <cstring>

#include "xdr_internal.h"

namespace zelxdr {

namespace {

using run_byte = unsigned char;

// How an element travels: one word as it is, one word holding 0 or 1, or
// eight bytes high word first (xdr_double's order on this machine).
enum class run_form : uint8_t { none, word, flag, wide };

run_form run_form_of(zel_xdr_proc element, int64_t size) {
  struct group {
    zel_xdr_proc proc;
    int64_t size;
  };
  static constexpr group kDoubles[] = {{zel_xdr_double, 8},
                                       {zel_xdr_elem_uv, 16},
                                       {zel_xdr_elem_pnt3, 24},
                                       {zel_xdr_elem_doubles4, 32},
                                       {zel_xdr_elem_matrix, 128}};
  for (const group& g : kDoubles) {
    if (element == g.proc) return size == g.size ? run_form::wide : run_form::none;
  }
  if (size != 4) return run_form::none;
  if (element == zel_xdr_int || element == zel_xdr_u_int || element == zel_xdr_enum ||
      element == zel_xdr_float || element == zel_xdr_elem_handle) {
    return run_form::word;
  }
  return element == zel_xdr_bool ? run_form::flag : run_form::none;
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

void run_put_words(run_byte* wire, const run_byte* values, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  i = run_swap_blocks<2>(wire, values, 4 * n) / 4;
#endif
  for (; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, values + 4 * i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(wire + 4 * i, &v, 4);
  }
}

void run_put_wides(run_byte* wire, const run_byte* values, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  i = run_swap_blocks<4>(wire, values, 8 * n) / 8;
#endif
  for (; i < n; ++i) {
    uint64_t v;
    std::memcpy(&v, values + 8 * i, 8);
    v = __builtin_bswap64(v);
    std::memcpy(wire + 8 * i, &v, 8);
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
    case run_form::word: encode ? run_put_words(wire, values, n) : run_put_words(values, wire, n); return;
    case run_form::wide: encode ? run_put_wides(wire, values, n) : run_put_wides(values, wire, n); return;
    case run_form::flag: encode ? run_put_flags(wire, values, n) : run_get_flags(values, wire, n); return;
    case run_form::none: return;
  }
}

// Asks stay well inside what a length can say and a buffer may hold.
constexpr int64_t kRunMostBytes = 1 << 16;

}  // namespace

bool xdr_run(XDR* x, void* base, int64_t count, int64_t size, zel_xdr_proc element) {
  auto* values = static_cast<run_byte*>(base);
  const run_form form = run_form_of(element, size);
  int64_t done = 0;
  if (form != run_form::none && freeing(x)) return true;  // the primitives hold nothing
  if (form != run_form::none && (encoding(x) || decoding(x))) {
    const bool encode = encoding(x);
    auto lent = [&](int64_t n) {
      auto* wire = reinterpret_cast<run_byte*>(xdr_inline(x, static_cast<u_int>(n * size)));
      if (wire == nullptr) return false;
      run_move(encode, form, values + done * size, wire, n * size);
      done += n;
      return true;
    };
    bool refused_last = false;
    while (done < count) {
      const int64_t n = std::min(count - done, kRunMostBytes / size);
      if (lent(n)) {
        refused_last = false;
        continue;
      }
      if (n > 1 && lent(1)) {
        // Room for fewer than n: fill it in halves.
        for (int64_t half = n / 2; half >= 1 && done < count; half /= 2) {
          lent(std::min(half, count - done));
        }
        refused_last = false;
        continue;
      }
      // No room for one: the element routine crosses the edge (flushing or
      // filling the buffer); twice in a row means the stream lends none.
      if (refused_last) break;
      if (!element(x, values + done * size)) return false;
      ++done;
      refused_last = true;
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
