// The walks behind every UTF-8 converter: one writer and one counter per
// direction. ASCII runs go sixteen at a time where the target has room;
// escapes are copied character for character; multibyte characters are
// written whole or not at all.
#include "utf8_core.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "intl_rt.h"
#include "plat/sysinfo.h"

namespace intl {

int to_status(int internal) {
  if (internal >= 0) return BTK_E_OK;
  if (internal == kFull) return BTK_E_BUFFER_OVERFLOW;
  if (internal == kNoMem) return BTK_E_NO_MEMORY;
  return BTK_E_INVALID_CHAR_SEQUENCE;
}

size_t native_escape(const uint8_t* s, size_t n, bool c1_single, size_t* units) {
  size_t i = 1, chars = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b == 0x02) {
      *units = chars + 2;
      return i + 1;
    }
    if (chars == 17) return 0;
    if (b >= 0x20 && b <= 0x7F) {
      ++i;
    } else if (c1_single && b >= 0x80 && b <= 0x9F) {
      ++i;
    } else if (!c1_single && b == 0xC2 && i + 1 < n && s[i + 1] >= 0x80 && s[i + 1] <= 0x9F) {
      i += 2;
    } else {
      return 0;
    }
    ++chars;
  }
  return 0;
}

size_t wide_escape(const char16_t* s, size_t n, bool c1_single, size_t* bytes) {
  size_t i = 1, len = 2;
  while (i < n) {
    const char16_t u = s[i];
    if (u == 0x0002) {
      *bytes = len;
      return i + 1;
    }
    if (i == 18 || u < 0x20 || u > 0x9F) return 0;
    len += (u >= 0x80 && !c1_single) ? 2 : 1;
    ++i;
  }
  return 0;
}

#ifdef __x86_64__
namespace {

const bool kAvx2 = plat::cpu_supports(plat::CpuFeature::avx2);

// Thirty-two units a step while the bound leaves room: where the steps
// stop (at the step holding the terminator, or short of the bound), the
// eight at a time go on.
[[gnu::target("avx2")]] size_t wide_length32(const char16_t* s, size_t max) {
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  while (max - i >= 32) {
    const __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), zero);
    const __m256i b = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 16)), zero);
    if (!_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) break;
    i += 32;
  }
  return i;
}

}  // namespace
#endif

size_t wide_length(const char16_t* s, size_t max) {
  size_t i = 0;
#ifdef __x86_64__
  if (kAvx2 && max != SIZE_MAX) i = wide_length32(s, max);
#endif
#ifdef __SSE2__
  // Eight at a time only within a bound the caller vouches for; without one
  // nothing past the terminator may be read.
  const __m128i zero = _mm_setzero_si128();
  while (max != SIZE_MAX && max - i >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
    if (m) return i + (__builtin_ctz(m) >> 1);
    i += 8;
  }
#endif
  while (i < max && s[i] != 0) ++i;
  return i;
}


#ifdef __x86_64__
// g++ 12's AVX-512 headers fill unused lanes from a self-initialised
// variable, which its own flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace {

// Mixed text converts a whole block at a time where the processor can
// gather the bytes of each character in one step (AVX-512 with VBMI2).
// A block with an escape or anything ill-formed is declined, and the
// character roads below take it, so that they alone decide the errors.
// Asked while statics are set up: the features the loader found are there
// already.
const bool kUtf8Blocks = plat::cpu_supports(plat::CpuFeature::avx512bw) &&
                         plat::cpu_supports(plat::CpuFeature::avx512vbmi2) &&
                         plat::cpu_supports(plat::CpuFeature::bmi2) && plat::cpu_supports(plat::CpuFeature::popcnt);

// The constants a block loop makes before its first block: none where
// the registers hold them all.
struct NoConsts {};

// Bytes the native block reads, and units it may write.
constexpr size_t kN2wBlockIn = 66;
constexpr size_t kN2wBlockOut = 64;

#define UTF8_BLOCK_TARGET gnu::target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")

// Writes the wide units of up to 32 characters (half 0 or 1 of the
// gathered ones) given each character's first three bytes. A start on a
// continuation byte is the second half of a four-byte character: its low
// surrogate.
[[UTF8_BLOCK_TARGET, gnu::always_inline]] inline void utf8_units32(const __m512i* first, const __m512i* second,
                                                                   const __m512i* third, int half, char16_t* d) {
  const __m256i f = half == 0 ? _mm512_castsi512_si256(*first) : _mm512_extracti64x4_epi64(*first, 1);
  const __m256i g = half == 0 ? _mm512_castsi512_si256(*second) : _mm512_extracti64x4_epi64(*second, 1);
  const __m256i h = half == 0 ? _mm512_castsi512_si256(*third) : _mm512_extracti64x4_epi64(*third, 1);
  const __m512i b0 = _mm512_cvtepu8_epi16(f);
  const __m512i t1 = _mm512_and_si512(_mm512_cvtepu8_epi16(g), _mm512_set1_epi16(0x3F));
  const __m512i t2 = _mm512_and_si512(_mm512_cvtepu8_epi16(h), _mm512_set1_epi16(0x3F));
  const __mmask32 from80 = _mm512_cmpge_epu16_mask(b0, _mm512_set1_epi16(0x80));
  const __mmask32 fromC0 = _mm512_cmpge_epu16_mask(b0, _mm512_set1_epi16(0xC0));
  const __mmask32 fromE0 = _mm512_cmpge_epu16_mask(b0, _mm512_set1_epi16(0xE0));
  const __mmask32 fromF0 = _mm512_cmpge_epu16_mask(b0, _mm512_set1_epi16(0xF0));
  const __m512i low6 = _mm512_slli_epi16(_mm512_and_si512(b0, _mm512_set1_epi16(0x0F)), 6);
  __m512i r = b0;
  r = _mm512_mask_mov_epi16(r, from80 & ~fromC0,
                            _mm512_or_si512(_mm512_or_si512(low6, t1), _mm512_set1_epi16(static_cast<short>(0xDC00))));
  r = _mm512_mask_mov_epi16(
      r, fromC0 & ~fromE0,
      _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b0, _mm512_set1_epi16(0x1F)), 6), t1));
  r = _mm512_mask_mov_epi16(
      r, fromE0 & ~fromF0,
      _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(b0, 12), _mm512_slli_epi16(t1, 6)), t2));
  const __m512i high = _mm512_or_si512(
      _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b0, _mm512_set1_epi16(7)), 8), _mm512_slli_epi16(t1, 2)),
      _mm512_srli_epi16(t2, 4));
  _mm512_storeu_si512(d, _mm512_mask_add_epi16(r, fromF0, high, _mm512_set1_epi16(static_cast<short>(0xD7C0))));
}

// One block of native text at s (kN2wBlockIn bytes readable, kN2wBlockOut
// units writable at d), starting on a character: the bytes consumed (61 to
// 64, whole characters) and the units written, or 0 when declined.
[[UTF8_BLOCK_TARGET, gnu::always_inline]] inline size_t utf8_n2w_block(const uint8_t* s, char16_t* d, size_t* units,
                                                                          const NoConsts&) {
  const __m512i v = _mm512_loadu_si512(s);
  if (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(1)) != 0) return 0;
  const uint64_t high = _mm512_movepi8_mask(v);
  if (high == 0) {
    _mm512_storeu_si512(d, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)));
    _mm512_storeu_si512(d + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)));
    *units = 64;
    return 64;
  }
  // Characters that start below 61 end in the block; the block ends where
  // the first one starting from 61 does.
  const uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(0xC0)));
  const uint64_t leads = ~cont;
  constexpr uint64_t kStartsIn = (uint64_t{1} << 61) - 1;
  const uint64_t lead = leads & kStartsIn;
  const uint64_t later = leads & ~kStartsIn;
  const unsigned end = later != 0 ? static_cast<unsigned>(__builtin_ctzll(later)) : 64;
  const uint64_t inside = end == 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
#define UTF8_FROM(b) _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(b)))
#define UTF8_IS(b) _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(b)))
  const uint64_t two = UTF8_FROM(0xC0) & lead, three = UTF8_FROM(0xE0) & lead, four = UTF8_FROM(0xF0) & lead;
  const uint64_t need = (two << 1) | (three << 2) | (four << 3);
  if ((need & ~inside) != 0 || (cont & inside) != need) return 0;
  // Leads that never start a character, then the second bytes that make a
  // character overlong, a surrogate or beyond U+10FFFF.
  const uint64_t below_a0 = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xA0))) >> 1;
  const uint64_t below_90 = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0x90))) >> 1;
  const uint64_t bad = (UTF8_FROM(0xC0) & ~UTF8_FROM(0xC2)) | UTF8_FROM(0xF5) | (UTF8_IS(0xE0) & below_a0) |
                       (UTF8_IS(0xED) & ~below_a0) | (UTF8_IS(0xF0) & below_90) | (UTF8_IS(0xF4) & ~below_90);
#undef UTF8_FROM
#undef UTF8_IS
  if ((bad & lead) != 0) return 0;
  const uint64_t starts = lead | (four << 2);
  const size_t k = static_cast<size_t>(__builtin_popcountll(starts));
  const __m512i c0 = _mm512_maskz_compress_epi8(starts, v);
  const __m512i c1 = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(s + 1));
  const __m512i c2 = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(s + 2));
  utf8_units32(&c0, &c1, &c2, 0, d);
  if (k > 32) utf8_units32(&c0, &c1, &c2, 1, d + 32);
  *units = k;
  return end;
}

// Units the wide block reads, and bytes it may write.
constexpr size_t kW2nBlockIn = 33;
constexpr size_t kW2nBlockOut = 64;

// One block of wide text at s (kW2nBlockIn units readable, kW2nBlockOut
// bytes writable at d), not starting on a low surrogate: the units consumed
// (15, 16 or 32, whole characters) and the bytes written, or 0 when declined.
[[UTF8_BLOCK_TARGET, gnu::always_inline]] inline size_t utf8_w2n_block(const char16_t* s, uint8_t* d, size_t* bytes,
                                                                          const NoConsts&) {
  const __m512i w = _mm512_loadu_si512(s);
  if (_mm512_cmple_epu16_mask(w, _mm512_set1_epi16(1)) != 0) return 0;  // an escape or the end
  if (_mm512_cmpge_epu16_mask(w, _mm512_set1_epi16(0x80)) == 0) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm512_cvtepi16_epi8(w));
    *bytes = 32;
    return 32;
  }
  // Sixteen units, each in a word of its own with the unit after it.
  const __m512i u = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(w));
  const __m512i next = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 1)));
  const __m512i kind = _mm512_and_si512(u, _mm512_set1_epi32(0xFC00));
  const __mmask16 hi = _mm512_cmpeq_epi32_mask(kind, _mm512_set1_epi32(0xD800));
  const __mmask16 lo = _mm512_cmpeq_epi32_mask(kind, _mm512_set1_epi32(0xDC00));
  if (static_cast<__mmask16>(hi << 1) != lo) return 0;
  const __mmask16 from80 = _mm512_cmpge_epu32_mask(u, _mm512_set1_epi32(0x80));
  const __mmask16 from800 = _mm512_cmpge_epu32_mask(u, _mm512_set1_epi32(0x800));
  const __m512i c80 = _mm512_set1_epi32(0x80), low6 = _mm512_set1_epi32(0x3F);
#define UTF8_TRAIL(x, shift) _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(x, shift), low6), c80)
  __m512i val = u;
  __m512i keep = _mm512_set1_epi32(0xFF);
  val = _mm512_mask_mov_epi32(
      val, from80 & ~from800,
      _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 6), _mm512_set1_epi32(0xC0)),
                      _mm512_slli_epi32(UTF8_TRAIL(u, 0), 8)));
  keep = _mm512_mask_mov_epi32(keep, from80 & ~from800, _mm512_set1_epi32(0xFFFF));
  val = _mm512_mask_mov_epi32(
      val, from800 & ~hi & ~lo,
      _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 12), _mm512_set1_epi32(0xE0)),
                      _mm512_or_si512(_mm512_slli_epi32(UTF8_TRAIL(u, 6), 8), _mm512_slli_epi32(UTF8_TRAIL(u, 0), 16))));
  keep = _mm512_mask_mov_epi32(keep, from800 & ~hi & ~lo, _mm512_set1_epi32(0xFFFFFF));
  const __m512i cp = _mm512_sub_epi32(_mm512_add_epi32(_mm512_slli_epi32(u, 10), next), _mm512_set1_epi32(0x35FDC00));
  val = _mm512_mask_mov_epi32(
      val, hi,
      _mm512_or_si512(
          _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(cp, 18), _mm512_set1_epi32(0xF0)),
                          _mm512_slli_epi32(UTF8_TRAIL(cp, 12), 8)),
          _mm512_or_si512(_mm512_slli_epi32(UTF8_TRAIL(cp, 6), 16), _mm512_slli_epi32(UTF8_TRAIL(cp, 0), 24))));
  keep = _mm512_mask_mov_epi32(keep, hi, _mm512_set1_epi32(-1));
  keep = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~lo), keep);
#undef UTF8_TRAIL
  uint64_t wanted = _mm512_movepi8_mask(keep);
  // A high surrogate in the last word waits for the next block. A branch,
  // not a select: the next block's loads then need not wait for this
  // block's compares.
  size_t took = 16;
  if (__builtin_expect((hi & 0x8000) != 0, 0)) {
    wanted &= ~(uint64_t{0xF} << 60);
    took = 15;
    asm volatile("" ::: "memory");
  }
  _mm512_storeu_si512(d, _mm512_maskz_compress_epi8(wanted, val));
  *bytes = static_cast<size_t>(__builtin_popcountll(wanted));
  return took;
}

// name(s, n, dst, space, i, o): block after block from *i and *o while
// they fit; false when one was declined (*i is then where it starts).
// Consts are made once, before the first block.
#define UTF8_BLOCK_LOOP(target, name, Src, Dst, block, in_size, out_size, Consts)                        \
  [[target]] bool name(const Src* s, size_t n, Dst* dst, size_t space, size_t* i, size_t* o) {          \
    size_t in = *i, out = *o, made = 0, took = 1;                                                        \
    const Consts k{};                                                                                    \
    while (n - in >= in_size && space - out >= out_size && (took = block(s + in, dst + out, &made, k)) != 0) { \
      in += took;                                                                                        \
      out += made;                                                                                       \
    }                                                                                                    \
    *i = in;                                                                                             \
    *o = out;                                                                                            \
    return took != 0;                                                                                    \
  }

UTF8_BLOCK_LOOP(UTF8_BLOCK_TARGET, utf8_n2w_blocks, uint8_t, char16_t, utf8_n2w_block, kN2wBlockIn, kN2wBlockOut,
                NoConsts)
UTF8_BLOCK_LOOP(UTF8_BLOCK_TARGET, utf8_w2n_blocks, char16_t, uint8_t, utf8_w2n_block, kW2nBlockIn, kW2nBlockOut,
                NoConsts)

#undef UTF8_BLOCK_TARGET

// Without VBMI2 the blocks go half as wide on AVX2, each character's bytes
// gathered by byte shuffles picked from a table by eight bits of the start
// mask at a time.
const bool kUtf8Blocks256 = kAvx2 && plat::cpu_supports(plat::CpuFeature::popcnt);

// The widest road the processor has, unless a test chose another.
std::atomic<int> g_block_width{kUtf8Blocks ? 512 : kUtf8Blocks256 ? 256 : 0};

constexpr size_t kN2wBlock256In = 34;
constexpr size_t kN2wBlock256Out = 32;
constexpr size_t kW2nBlock256In = 32;
constexpr size_t kW2nBlock256Out = 56;

// For each eight-bit mask, the shuffle that packs the picked 16-bit words
// of eight to the front (words); the rest become zero.
// For four characters of one to three bytes, each in a word of four (two
// bits a character: its byte count less one), the shuffle that packs their
// bytes (chars), with how many there are in its last byte: that byte of
// the shuffle's result is never one of them.
struct PickTables {
  alignas(16) uint8_t words[256][16];
  alignas(16) uint8_t chars[256][16];
};
constexpr PickTables make_pick_tables() {
  PickTables t{};
  for (int m = 0; m < 256; ++m) {
    int b = 0;
    for (int j = 0; j < 4; ++j) {
      const int n = std::min((m >> (2 * j) & 3) + 1, 3);
      for (int k = 0; k < n; ++k) t.chars[m][b++] = static_cast<uint8_t>(4 * j + k);
    }
    t.chars[m][15] = static_cast<uint8_t>(b);
    while (b < 15) t.chars[m][b++] = 0x80;
  }
  for (int m = 0; m < 256; ++m) {
    int w = 0;
    for (int j = 0; j < 8; ++j) {
      if ((m >> j & 1) == 0) continue;
      t.words[m][w++] = static_cast<uint8_t>(2 * j);
      t.words[m][w++] = static_cast<uint8_t>(2 * j + 1);
    }
    while (w < 16) t.words[m][w++] = 0x80;
  }
  return t;
}
constexpr PickTables kPick = make_pick_tables();

#define UTF8_BLOCK256_TARGET gnu::target("avx2,popcnt")
#define UTF8_LOAD16(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))

// A block loop's constant words, each in every lane, made before the loop
// and hidden from the compiler. Short of vector registers, g++ would
// rebuild each constant from a general register at every use, three
// instructions a time; hidden, one that finds no register is kept on the
// stack and read by the instruction using it. Bytes are words of two.
template <uint16_t... V>
struct Splats {
  static constexpr uint16_t kAll[] = {V...};
  __m256i v[sizeof...(V)];
  [[UTF8_BLOCK256_TARGET]] Splats() {
    for (size_t j = 0; j < sizeof...(V); ++j) {
      v[j] = _mm256_set1_epi16(static_cast<short>(kAll[j]));
      asm("" : "+x"(v[j]));
    }
  }
  template <uint16_t X>
  [[UTF8_BLOCK256_TARGET, gnu::always_inline]] __m256i at() const {
    constexpr size_t j = static_cast<size_t>(std::find(std::begin(kAll), std::end(kAll), X) - std::begin(kAll));
    static_assert(j < sizeof...(V), "a constant its loop does not make");
    return v[j];
  }
};
#define UTF8_W(x) k.template at<static_cast<uint16_t>(x)>()
#define UTF8_B(x) k.template at<static_cast<uint16_t>((x) * 0x101)>()

using N2wConsts = Splats<0x3F, 0x7F, 0xBF, 0xDF, 0xEF, 0x0F, 0xDC00, 0x1F, 7, 0xD7C0, 0x0101, 0x0F0F, 0x6060, 0x7070,
                         0x8080, 0xC0C0, 0xF0F0>;
using W2nConsts = Splats<0xFFFE, 0xFF80, 0xFC00, 0xD800, 0xDC00, 0x80, 0x800, 0x3F, 0xC0, 0xE0, 0x3FF, 0x40, 0xF0, 3, 0xF>;
#define UTF8_PICK(table, m) _mm_load_si128(reinterpret_cast<const __m128i*>(kPick.table[m]))

// The units of the sixteen places from p (two bytes readable past them)
// whose bits are set in starts, written from d (sixteen units writable), as
// utf8_units32 makes them; their count.
[[UTF8_BLOCK256_TARGET, gnu::always_inline]] inline size_t utf8_units16(const uint8_t* p, uint32_t starts,
                                                                        char16_t* d, const N2wConsts& k) {
  const __m256i b0 = _mm256_cvtepu8_epi16(UTF8_LOAD16(p));
  const __m256i t1 = _mm256_and_si256(_mm256_cvtepu8_epi16(UTF8_LOAD16(p + 1)), UTF8_W(0x3F));
  const __m256i t2 = _mm256_and_si256(_mm256_cvtepu8_epi16(UTF8_LOAD16(p + 2)), UTF8_W(0x3F));
  const __m256i from80 = _mm256_cmpgt_epi16(b0, UTF8_W(0x7F));
  const __m256i fromC0 = _mm256_cmpgt_epi16(b0, UTF8_W(0xBF));
  const __m256i fromE0 = _mm256_cmpgt_epi16(b0, UTF8_W(0xDF));
  const __m256i fromF0 = _mm256_cmpgt_epi16(b0, UTF8_W(0xEF));
  const __m256i low6 = _mm256_slli_epi16(_mm256_and_si256(b0, UTF8_W(0x0F)), 6);
  __m256i r = b0;
  r = _mm256_blendv_epi8(
      r, _mm256_or_si256(_mm256_or_si256(low6, t1), UTF8_W(0xDC00)),
      _mm256_andnot_si256(fromC0, from80));
  r = _mm256_blendv_epi8(r, _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(b0, UTF8_W(0x1F)), 6), t1),
                         _mm256_andnot_si256(fromE0, fromC0));
  r = _mm256_blendv_epi8(
      r, _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(b0, 12), _mm256_slli_epi16(t1, 6)), t2),
      _mm256_andnot_si256(fromF0, fromE0));
  const __m256i high = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(b0, UTF8_W(7)), 8), _mm256_slli_epi16(t1, 2)),
      _mm256_srli_epi16(t2, 4));
  r = _mm256_blendv_epi8(r, _mm256_add_epi16(high, UTF8_W(0xD7C0)), fromF0);
  const uint32_t m0 = starts & 0xFF, m1 = (starts >> 8) & 0xFF;
  const __m256i pick = _mm256_inserti128_si256(_mm256_castsi128_si256(UTF8_PICK(words, m0)), UTF8_PICK(words, m1), 1);
  const __m256i packed = _mm256_shuffle_epi8(r, pick);
  const size_t n0 = static_cast<size_t>(__builtin_popcount(m0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n0), _mm256_extracti128_si256(packed, 1));
  return n0 + static_cast<size_t>(__builtin_popcount(m1));
}

// The faults a pair of bytes can show, by the nibble each table is looked
// up with (both lanes alike).
enum : uint8_t {
  kTooShort = 1 << 0,      // a lead, then no continuation
  kTooLong = 1 << 1,       // a continuation after ASCII
  kOverlong3 = 1 << 2,     // E0 80-9F
  kTooLarge = 1 << 3,      // F4 90-BF, F5-FF then 90-BF
  kSurrogate = 1 << 4,     // ED A0-BF
  kOverlong2 = 1 << 5,     // C0 or C1, then a continuation
  kTooLarge1000 = 1 << 6,  // F5-FF 80-8F
  kOverlong4 = 1 << 6,     // F0 80-8F (its leads never meet the other's)
  kTwoConts = 1 << 7,      // a continuation after a continuation
  kCarry = kTooShort | kTooLong | kTwoConts,
};
struct FaultTables {
  alignas(32) uint8_t first_high[32], first_low[32], second_high[32];
};
constexpr FaultTables make_fault_tables() {
  constexpr uint8_t high1[16] = {kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                                 kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                                 kTooShort | kOverlong3 | kSurrogate,
                                 kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
  constexpr uint8_t big = kCarry | kTooLarge | kTooLarge1000;
  constexpr uint8_t low1[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                                kCarry | kTooLarge, big, big, big, big, big, big, big, big, big | kSurrogate, big, big};
  constexpr uint8_t cont = kTooLong | kOverlong2 | kTwoConts;
  constexpr uint8_t high2[16] = {kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                 kTooShort, cont | kOverlong3 | kTooLarge1000 | kOverlong4,
                                 cont | kOverlong3 | kTooLarge, cont | kSurrogate | kTooLarge,
                                 cont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort};
  FaultTables t{};
  for (int i = 0; i < 32; ++i) {
    t.first_high[i] = high1[i % 16];
    t.first_low[i] = low1[i % 16];
    t.second_high[i] = high2[i % 16];
  }
  return t;
}
constexpr FaultTables kFaults = make_fault_tables();
#define UTF8_TABLE(t) _mm256_load_si256(reinterpret_cast<const __m256i*>(t))
constexpr const uint8_t* kFirstHigh = kFaults.first_high;
constexpr const uint8_t* kFirstLow = kFaults.first_low;
constexpr const uint8_t* kSecondHigh = kFaults.second_high;

// utf8_n2w_block over 32 bytes (kN2wBlock256In readable, kN2wBlock256Out
// units writable): 29 to 32 bytes consumed, or 0 when declined.
[[UTF8_BLOCK256_TARGET, gnu::always_inline]] inline size_t utf8_n2w_block256(const uint8_t* s, char16_t* d,
                                                                             size_t* units, const N2wConsts& k) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
#define UTF8_MASK(x) static_cast<uint32_t>(_mm256_movemask_epi8(x))
#define UTF8_FROM(b) UTF8_MASK(_mm256_cmpeq_epi8(_mm256_max_epu8(v, UTF8_B(b)), v))
#define UTF8_IS(b) UTF8_MASK(_mm256_cmpeq_epi8(v, UTF8_B(b)))
  if (UTF8_IS(1) != 0) return 0;
  if (UTF8_MASK(v) == 0) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
    *units = 32;
    return 32;
  }
  // Each byte is judged with the three before it (the block starts on a
  // character, so before it is as if ASCII). A pair of bytes is at fault
  // where the faults its first byte's high nibble can open, those its low
  // nibble can, and those the second byte's high nibble can close share a
  // bit. A third or fourth byte of a sequence is a continuation that the
  // pairs alone call at fault: the bit 0x80 it is owed clears that. A
  // character cut by the window's end shows no fault; the block ends
  // before it.
  const __m256i from_zero = _mm256_permute2x128_si256(v, v, 0x08);
  const __m256i prev1 = _mm256_alignr_epi8(v, from_zero, 15);
  const __m256i prev2 = _mm256_alignr_epi8(v, from_zero, 14);
  const __m256i prev3 = _mm256_alignr_epi8(v, from_zero, 13);
  const __m256i faults = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(UTF8_TABLE(kFirstHigh), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), UTF8_B(0x0F))),
          _mm256_shuffle_epi8(UTF8_TABLE(kFirstLow), _mm256_and_si256(prev1, UTF8_B(0x0F)))),
      _mm256_shuffle_epi8(UTF8_TABLE(kSecondHigh), _mm256_and_si256(_mm256_srli_epi16(v, 4), UTF8_B(0x0F))));
  const __m256i longer = _mm256_or_si256(_mm256_subs_epu8(prev2, UTF8_B(0xE0 - 0x80)),
                                         _mm256_subs_epu8(prev3, UTF8_B(0xF0 - 0x80)));
  const __m256i wrong = _mm256_xor_si256(_mm256_and_si256(longer, UTF8_B(0x80)), faults);
  if (!_mm256_testz_si256(wrong, wrong)) return 0;
  const uint32_t leads = ~UTF8_MASK(_mm256_cmpgt_epi8(UTF8_B(0xC0), v));
  constexpr uint32_t kStartsIn = (uint32_t{1} << 29) - 1;
  const uint32_t lead = leads & kStartsIn;
  const uint32_t later = leads & ~kStartsIn;
  const unsigned end = later != 0 ? static_cast<unsigned>(__builtin_ctz(later)) : 32;
  const uint32_t four = UTF8_FROM(0xF0) & lead;
#undef UTF8_MASK
#undef UTF8_FROM
#undef UTF8_IS
  const uint32_t starts = lead | (four << 2);
  const size_t first = utf8_units16(s, starts & 0xFFFF, d, k);
  *units = first + utf8_units16(s + 16, starts >> 16, d + first, k);
  return end;
}

// The bytes of sixteen units w, written from d (52 bytes writable); their
// count. Each unit's bytes are made in a word of their own, four words to
// a shuffle. Every high surrogate is followed by its low one within w but
// for the last unit, and each unit of a pair makes two of its character's
// four bytes (the low one takes two bits of the high).
[[UTF8_BLOCK256_TARGET, gnu::always_inline]] inline size_t utf8_bytes16(__m256i w, uint8_t* d, const W2nConsts& k) {
#define UTF8_FROM16(c) _mm256_cmpeq_epi16(_mm256_max_epu16(w, UTF8_W(c)), w)
  const __m256i two = UTF8_FROM16(0x80);
  __m256i three = UTF8_FROM16(0x800);
#undef UTF8_FROM16
  const __m256i kind = _mm256_and_si256(w, UTF8_W(0xFC00));
  const __m256i high = _mm256_cmpeq_epi16(kind, UTF8_W(0xD800));
  const __m256i low = _mm256_cmpeq_epi16(kind, UTF8_W(0xDC00));
  three = _mm256_andnot_si256(_mm256_or_si256(high, low), three);
  const __m256i low6 = UTF8_W(0x3F), c80 = UTF8_W(0x80);
  const __m256i last = _mm256_or_si256(_mm256_and_si256(w, low6), c80);
  const __m256i middle = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(w, 6), low6), c80);
  __m256i lead = _mm256_blendv_epi8(w, _mm256_or_si256(_mm256_srli_epi16(w, 6), UTF8_W(0xC0)), two);
  lead = _mm256_blendv_epi8(lead, _mm256_or_si256(_mm256_srli_epi16(w, 12), UTF8_W(0xE0)), three);
  __m256i second = _mm256_blendv_epi8(last, middle, three);
  // A high unit's ten bits and 0x40 are the code point's bits 10-20.
  const __m256i top = _mm256_add_epi16(_mm256_and_si256(w, UTF8_W(0x3FF)), UTF8_W(0x40));
  lead = _mm256_blendv_epi8(lead, _mm256_or_si256(_mm256_srli_epi16(top, 8), UTF8_W(0xF0)), high);
  second = _mm256_blendv_epi8(second, _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(top, 2), low6), c80), high);
  // Each unit's predecessor: the high unit before a low one.
  const __m256i before = _mm256_alignr_epi8(w, _mm256_permute2x128_si256(w, w, 0x08), 14);
  const __m256i third = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(before, UTF8_W(3)), 4),
                      _mm256_and_si256(_mm256_srli_epi16(w, 6), UTF8_W(0xF))),
      c80);
  lead = _mm256_blendv_epi8(lead, third, low);  // its second is its last byte already
  const __m256i first2 = _mm256_or_si256(lead, _mm256_slli_epi16(second, 8));
  // Units 0-3 and 8-11, then 4-7 and 12-15, each as a word of its bytes.
  const __m256i words_lo = _mm256_unpacklo_epi16(first2, last);
  const __m256i words_hi = _mm256_unpackhi_epi16(first2, last);
  const uint32_t m2 = static_cast<uint32_t>(_mm256_movemask_epi8(two));
  const uint32_t m3 = static_cast<uint32_t>(_mm256_movemask_epi8(three));
  const uint32_t code = (m2 & ~(m3 >> 1) & 0x55555555u) | (m3 & 0xAAAAAAAAu);
  // Each group's row by its offset in the table, found without scaling.
  const uint8_t* rows = kPick.chars[0];
  const uint8_t *r0 = rows + ((code << 4) & 0xFF0), *r1 = rows + ((code >> 4) & 0xFF0);
  const uint8_t *r2 = rows + ((code >> 12) & 0xFF0), *r3 = rows + ((code >> 20) & 0xFF0);
#define UTF8_ROW(r) _mm_load_si128(reinterpret_cast<const __m128i*>(r))
  const __m256i lo =
      _mm256_shuffle_epi8(words_lo, _mm256_inserti128_si256(_mm256_castsi128_si256(UTF8_ROW(r0)), UTF8_ROW(r2), 1));
  const __m256i hi =
      _mm256_shuffle_epi8(words_hi, _mm256_inserti128_si256(_mm256_castsi128_si256(UTF8_ROW(r1)), UTF8_ROW(r3), 1));
#undef UTF8_ROW
  size_t o = 0;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(lo));
  o += r0[15];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm256_castsi256_si128(hi));
  o += r1[15];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm256_extracti128_si256(lo, 1));
  o += r2[15];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm256_extracti128_si256(hi, 1));
  return o + r3[15];
}

// utf8_w2n_block over sixteen units (kW2nBlock256In readable,
// kW2nBlock256Out bytes writable): 15, 16 or 32 units consumed, or 0 when
// declined.
[[UTF8_BLOCK256_TARGET, gnu::always_inline]] inline size_t utf8_w2n_block256(const char16_t* s, uint8_t* d,
                                                                             size_t* bytes, const W2nConsts& k) {
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
#define UTF8_MASK(x) static_cast<uint32_t>(_mm256_movemask_epi8(x))
  // An escape or the end of the text (a unit of 1 or 0) is declined.
#define UTF8_BELOW2(x) _mm256_cmpeq_epi16(_mm256_and_si256(x, UTF8_W(0xFFFE)), _mm256_setzero_si256())
  if (UTF8_MASK(UTF8_BELOW2(w)) != 0) return 0;
  // Thirty-two ASCII units go at once; shorter ASCII runs take the road of
  // all other text, as a branch on each block's kind would be mispredicted
  // wherever scripts mix.
  const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16));
  if (UTF8_MASK(_mm256_andnot_si256(UTF8_BELOW2(w2),
                                    _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_or_si256(w, w2), UTF8_W(0xFF80)),
                                                       _mm256_setzero_si256()))) == ~uint32_t{0}) {
#undef UTF8_BELOW2
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w2), 0xD8));
    *bytes = 32;
    return 32;
  }
  // Two mask bits a unit: a high surrogate's pair must be the next unit's.
  const __m256i kind = _mm256_and_si256(w, UTF8_W(0xFC00));
  const uint32_t hi = UTF8_MASK(_mm256_cmpeq_epi16(kind, UTF8_W(0xD800)));
  const uint32_t lo = UTF8_MASK(_mm256_cmpeq_epi16(kind, UTF8_W(0xDC00)));
#undef UTF8_MASK
  if ((hi << 2) != lo) return 0;
  // A high surrogate in the last unit waits for the next block: its two
  // bytes, made last, are not counted.
  const bool last_high = (hi >> 30) != 0;
  *bytes = utf8_bytes16(w, d, k) - (last_high ? 2 : 0);
  return last_high ? 15 : 16;
}

#undef UTF8_LOAD16
#undef UTF8_PICK
#undef UTF8_TABLE
#undef UTF8_W
#undef UTF8_B

UTF8_BLOCK_LOOP(UTF8_BLOCK256_TARGET, utf8_n2w_blocks256, uint8_t, char16_t, utf8_n2w_block256, kN2wBlock256In,
                kN2wBlock256Out, N2wConsts)
UTF8_BLOCK_LOOP(UTF8_BLOCK256_TARGET, utf8_w2n_blocks256, char16_t, uint8_t, utf8_w2n_block256, kW2nBlock256In,
                kW2nBlock256Out, W2nConsts)
#undef UTF8_BLOCK_LOOP

#undef UTF8_BLOCK256_TARGET

}  // namespace
#pragma GCC diagnostic pop

int utf8_block_width() { return g_block_width.load(std::memory_order_relaxed); }

bool utf8_set_block_width(int width) {
  const bool have = width == 0 || (width == 512 && kUtf8Blocks) || (width == 256 && kUtf8Blocks256);
  if (have) g_block_width.store(width, std::memory_order_relaxed);
  return have;
}
#else
int utf8_block_width() { return 0; }
bool utf8_set_block_width(int width) { return width == 0; }
#endif

Walk n2w_write(char16_t* dst, size_t space, const uint8_t* s, size_t n, bool c1_single, Fit fit) {
  size_t i = 0, o = 0;
#ifdef __x86_64__
  const int width = g_block_width.load(std::memory_order_relaxed);
  size_t blocks_from = width != 0 ? 0 : SIZE_MAX;  // a declined block is left to the characters
#endif
  while (i < n) {
#ifdef __x86_64__
    if (i >= blocks_from && n - i >= kN2wBlockIn && space - o >= kN2wBlockOut) {
      const bool whole = width == 512 ? utf8_n2w_blocks(s, n, dst, space, &i, &o)
                                      : utf8_n2w_blocks256(s, n, dst, space, &i, &o);
      if (!whole) blocks_from = i + 64;
      continue;
    }
#endif
    const uint32_t b = s[i];
    if (b < 0x80) {
      if (b != 0x01) {
#ifdef __SSE2__
        if (n - i >= 16 && space - o >= 16) {
          const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
          do {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // Stored whole: the target has room for sixteen, and only the
            // clean prefix is counted as written.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o + 8), _mm_unpackhi_epi8(v, zero));
            const unsigned m =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, one))));
            if (m) {
              const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
              i += k;
              o += k;
              break;
            }
            i += 16;
            o += 16;
          } while (n - i >= 16 && space - o >= 16);
          continue;
        }
#endif
        if (o >= space) return {kFull, i, o};
        dst[o++] = static_cast<char16_t>(b);
        ++i;
        continue;
      }
      size_t units;
      const size_t len = native_escape(s + i, n - i, c1_single, &units);
      if (len == 0) {  // a plain U+0001
        if (o >= space) return {kFull, i, o};
        dst[o++] = 0x0001;
        ++i;
        continue;
      }
      const size_t left = space - o;
      size_t keep = units - 2;
      bool whole = escape_fits(units, left, fit, i + len == n);
      if (!whole) {
        const CutRoom room = cut_room(left, fit);
        if (fit == Fit::Rollback || room.r <= 3) return {kFull, i, o};
        keep = room.t - 2;
      }
      dst[o++] = 0x0001;
      size_t j = i + 1;
      for (size_t c = 0; c < keep; ++c) {
        if (!c1_single && s[j] == 0xC2) ++j;
        dst[o++] = s[j++];
      }
      dst[o++] = 0x0002;
      if (!whole) return {kFull, i, o};
      i += len;
      continue;
    }
    char32_t cp = 0;
    const int len = plat::utf8_decode_valid(s + i, n - i, &cp);
    if (len == 0) return {kBad, i, o};
    if (cp < 0x10000) {
      if (o >= space) return {kFull, i, o};
      dst[o++] = static_cast<char16_t>(cp);
    } else {
      if (space - o < 2) return {kFull, i, o};
      dst[o++] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
      dst[o++] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
    i += static_cast<size_t>(len);
  }
  return {kOk, i, o};
}

Walk n2w_count(const uint8_t* s, size_t n, bool c1_single) {
  size_t i = 0, u = 0;
  while (i < n) {
    const uint32_t b = s[i];
    if (b < 0x80) {
      if (b == 0x01) {
        size_t units;
        const size_t len = native_escape(s + i, n - i, c1_single, &units);
        if (len) {
          i += len;
          u += units;
          continue;
        }
      }
      ++i;
      ++u;
      continue;
    }
    char32_t cp = 0;
    const int len = plat::utf8_decode_valid(s + i, n - i, &cp);
    if (len == 0) return {kBad, i, u};
    u += len == 4 ? 2 : 1;
    i += static_cast<size_t>(len);
  }
  return {kOk, i, u};
}

Walk w2n_write(uint8_t* dst, size_t space, const char16_t* s, size_t n, bool c1_single, Fit fit) {
  size_t i = 0, o = 0;
#ifdef __x86_64__
  const int width = g_block_width.load(std::memory_order_relaxed);
  size_t blocks_from = width != 0 ? 0 : SIZE_MAX;  // a declined block is left to the characters
#endif
  while (i < n) {
#ifdef __x86_64__
    if (i >= blocks_from && n - i >= kW2nBlockIn && space - o >= kW2nBlockOut) {
      const bool whole = width == 512 ? utf8_w2n_blocks(s, n, dst, space, &i, &o)
                                      : utf8_w2n_blocks256(s, n, dst, space, &i, &o);
      if (!whole) blocks_from = i + 32;
      continue;
    }
#endif
    const uint32_t u = s[i];
    if (u < 0x80) {
      if (u == 0) break;
      if (u != 0x0001) {
#ifdef __SSE2__
        if (n - i >= 16 && space - o >= 16) {
          const __m128i zero = _mm_setzero_si128(), below2 = _mm_set1_epi16(static_cast<short>(0xFFFE));
          const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
          do {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_packus_epi16(v0, v1));
            // 0xFFFF for every unit below 0x80 other than U+0001 and the end.
            const __m128i c0 = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(v0, below2), zero),
                                                _mm_cmpeq_epi16(_mm_and_si128(v0, high), zero));
            const __m128i c1 = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(v1, below2), zero),
                                                _mm_cmpeq_epi16(_mm_and_si128(v1, high), zero));
            const unsigned m =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(c0, c1))) & 0xFFFFu;
            if (m) {
              const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
              i += k;
              o += k;
              break;
            }
            i += 16;
            o += 16;
          } while (n - i >= 16 && space - o >= 16);
          continue;
        }
#endif
        if (o >= space) return {kFull, i, o};
        dst[o++] = static_cast<uint8_t>(u);
        ++i;
        continue;
      }
      size_t bytes;
      const size_t len = wide_escape(s + i, n - i, c1_single, &bytes);
      if (len == 0) {
        if (o >= space) return {kFull, i, o};
        dst[o++] = 0x01;
        ++i;
        continue;
      }
      const size_t left = space - o;
      size_t limit = bytes;  // bytes the escape may take, 0x02 included
      const bool whole = escape_fits(bytes, left, fit, i + len == n || s[i + len] == 0);
      if (!whole) {
        const CutRoom room = cut_room(left, fit);
        if (fit == Fit::Rollback || room.r <= 3) return {kFull, i, o};
        limit = room.t;
      }
      dst[o++] = 0x01;
      size_t taken = 2;
      for (size_t j = i + 1; j < i + len - 1; ++j) {
        const uint32_t c = s[j];
        const size_t w = (c >= 0x80 && !c1_single) ? 2 : 1;
        if (taken + w > limit) break;
        if (w == 2) dst[o++] = 0xC2;
        dst[o++] = static_cast<uint8_t>(c);
        taken += w;
      }
      dst[o++] = 0x02;
      if (!whole) return {kFull, i, o};
      i += len;
      continue;
    }
    if (u < 0x800) {
      if (space - o < 2) return {kFull, i, o};
      dst[o] = static_cast<uint8_t>(0xC0 | (u >> 6));
      dst[o + 1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      o += 2;
      ++i;
    } else if (u - 0xD800 >= 0x800) {
      // Three-byte characters come in runs (CJK text): stay in the loop.
      uint32_t c = u;
      do {
        if (space - o < 3) return {kFull, i, o};
        dst[o] = static_cast<uint8_t>(0xE0 | (c >> 12));
        dst[o + 1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        dst[o + 2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        o += 3;
        ++i;
        if (i == n) break;
        c = s[i];
      } while (c >= 0x800 && c - 0xD800 >= 0x800);
    } else {
      if (u > 0xDBFF || i + 1 >= n || static_cast<uint32_t>(s[i + 1] - 0xDC00) >= 0x400)
        return {kBad, i, o};
      if (space - o < 4) return {kFull, i, o};
      const uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      put_utf8(dst + o, cp);
      o += 4;
      i += 2;
    }
  }
  return {kOk, i, o};
}

Walk w2n_count(const char16_t* s, size_t n, bool c1_single) {
  size_t i = 0, b = 0;
  while (i < n) {
    const uint32_t u = s[i];
    if (u < 0x80) {
      if (u == 0x0001) {
        size_t bytes;
        const size_t len = wide_escape(s + i, n - i, c1_single, &bytes);
        if (len) {
          i += len;
          b += bytes;
          continue;
        }
      }
      ++b;
      ++i;
    } else if (u < 0x800) {
      b += 2;
      ++i;
    } else if (u - 0xD800 >= 0x800) {
      b += 3;
      ++i;
    } else {
      if (u > 0xDBFF || i + 1 >= n || static_cast<uint32_t>(s[i + 1] - 0xDC00) >= 0x400)
        return {kBad, i, b};
      b += 4;
      i += 2;
    }
  }
  return {kOk, i, b};
}

}  // namespace intl
