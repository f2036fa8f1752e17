// Segment converters: the character work for one run of text that a
// conversion engine has cut out between escapes. Six classes, each bound to
// the engines of one family: ICU decoding of code-page bytes, ICU encoding
// with the caller's substitution policy, case mapping, the native character
// tables, and legacy wide text to and from Unicode.
//
// Every class has Open (a status code, 0 when ready), Close, and per
// direction Fixed (into a buffer), Count and, where an allocating engine
// needs it, Grow (into an accumulator). Fixed, Count and Grow return an
// internal result: 0, BTK_CVT_FULL (the output is cut at a character
// boundary), BTK_CVT_INVALID or BTK_CVT_NOMEM; Status() gives the status
// code of the last failure. Byte text is uint8_t: code-page bytes or UTF-8.
#pragma once

#include <unicode/ucnv.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "intl/encconv.h"
#include "rtlcore/memmgr.h"

namespace intl {
struct SbcsTable;
}

// ---- internal results -------------------------------------------------------

constexpr int BTK_CVT_FULL = -7;
constexpr int BTK_CVT_INVALID = -42;
constexpr int BTK_CVT_NOMEM = -12;

/// 0 for 0 and above, 68 for BTK_CVT_FULL, 112 for BTK_CVT_NOMEM, else 368.
int btk_cvt_status(int internal);

// ---- shared primitives (units written, BTK_CVT_FULL or BTK_CVT_INVALID) -----

/// One UTF-16 unit, or the pair unit/next when unit is a high surrogate,
/// as UTF-8 into room bytes. A lone or reversed surrogate is invalid.
int btk_utf16_to_utf8_unit(char16_t unit, char16_t next, uint8_t* out, int room);
/// A code point from 0xD800 up as one or two UTF-16 units.
int btk_cp_to_utf16(uint32_t cp, char16_t* out, int room);
/// A code point from 0x80 up as two to four UTF-8 bytes.
int btk_cp_to_utf8(uint32_t cp, uint8_t* out, int room);
/// One strict UTF-8 sequence (an ASCII byte counts 1) within n bytes: its
/// length and code point, or BTK_CVT_INVALID (also for a cut sequence).
int btk_utf8_decode(const uint8_t* s, int n, uint32_t* cp);
/// One native byte sequence to its wide value through the bytes-by-bytes
/// table: bytes used, or BTK_CVT_INVALID.
int btk_table_bytes_to_wide(const uint8_t* s, int n, char16_t* out);
/// One wide value to its native bytes through the bytes-by-wide table.
int btk_table_wide_to_bytes(char16_t w, uint8_t* out, int room);
/// One EUC-JP sequence of 1 to 3 bytes packed into a 16-bit code.
uint16_t btk_euc_jp_pack(const uint8_t* s, int len);

// ---- the growing output of the allocating engines ---------------------------

/// Text of unknown length in chunks: 512 units inline, then chunks twice as
/// large as the one before, at most 16 in all; joined once at the end.
/// Writers fill [pos, end) and call Next when it is full.
template <typename T>
class btkCvtAccumulator {
 public:
  static constexpr int kChunks = 16;
  static constexpr size_t kFirst = 512;

  btkCvtAccumulator() : pos(first_), end(first_ + kFirst) { chunks_[0] = first_; }
  ~btkCvtAccumulator() {
    for (int i = 1; i <= last_; ++i) freemem(chunks_[i]);
  }
  btkCvtAccumulator(const btkCvtAccumulator&) = delete;
  btkCvtAccumulator& operator=(const btkCvtAccumulator&) = delete;

  T* pos;
  T* end;

  /// Moves on to the next chunk; false when no chunk can be had.
  bool Next() {
    if (cur_ + 1 >= kChunks) return false;
    if (chunks_[cur_ + 1] == nullptr) {
      chunks_[cur_ + 1] = static_cast<T*>(getmem_null((kFirst << (cur_ + 1)) * sizeof(T)));
      if (chunks_[cur_ + 1] == nullptr) return false;
      last_ = cur_ + 1;
    }
    used_[cur_] = static_cast<size_t>(pos - chunks_[cur_]);
    done_ += used_[cur_];
    ++cur_;
    pos = chunks_[cur_];
    end = pos + (kFirst << cur_);
    return true;
  }
  bool Put(T v) {
    if (pos == end && !Next()) return false;
    *pos++ = v;
    return true;
  }
  bool Append(const T* s, size_t n) {
    while (n > 0) {
      if (pos == end && !Next()) return false;
      size_t k = static_cast<size_t>(end - pos);
      if (k > n) k = n;
      std::memcpy(pos, s, k * sizeof(T));
      pos += k;
      s += k;
      n -= k;
    }
    return true;
  }
  size_t Length() const { return done_ + static_cast<size_t>(pos - chunks_[cur_]); }
  /// The text and a terminator in one block (memory manager); null when it
  /// cannot be allocated.
  T* Collect(size_t* len) {
    const size_t total = Length();
    *len = total;
    T* out = static_cast<T*>(getmem_null((total + 1) * sizeof(T)));
    if (out == nullptr) return nullptr;
    T* p = out;
    for (int i = 0; i < cur_; ++i) {
      std::memcpy(p, chunks_[i], used_[i] * sizeof(T));
      p += used_[i];
    }
    const size_t k = static_cast<size_t>(pos - chunks_[cur_]);
    std::memcpy(p, chunks_[cur_], k * sizeof(T));
    p[k] = 0;
    return out;
  }

 private:
  T first_[kFirst];
  T* chunks_[kChunks] = {};
  size_t used_[kChunks] = {};
  int cur_ = 0;
  int last_ = 0;
  size_t done_ = 0;
};

// ---- the six converters -----------------------------------------------------

/// Encoding bytes to Unicode through the row's cached ICU converter.
class btkCvtIcuDecoder {
 public:
  int32_t status = 0;  // ICU error code
  int32_t row = 0;     // encoding-table row (resolved)
  UConverter* cnv = nullptr;
  const intl::SbcsTable* table = nullptr;  // a single-byte row's own table

  explicit btkCvtIcuDecoder(int r) : row(r) {}
  int Open();
  void Close();
  int Status() const { return btk_status_of_icu_error(status); }
  /// Rows whose text the engines must not scan: stateful ones and UTF-16/32.
  bool Opaque() const;
  /// Bytes per code unit of the source (2 or 4 for UTF-16/32, else 1).
  int SourceWidth() const;
  /// Whether the (open) converter of a single-byte row decodes the byte to
  /// U+20AC by itself.
  bool MapsToEuro(unsigned byte);

  int Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Count(const uint8_t* s, size_t n, char16_t tag, size_t* count);
  int Count(const uint8_t* s, size_t n, uint8_t tag, size_t* count);
  int Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc);
  int Grow(const uint8_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc);

 private:
  // Into UTF-8 through an intermediate of UTF-16.
  int FixedPivot(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
};

/// Unicode (wide or UTF-8) to encoding bytes with a substitution policy.
class btkCvtIcuEncoder {
 public:
  int32_t status = 0;            // ICU error code
  btk_from_u_context subst_rec;  // the callbacks' context
  int32_t subst = 0;             // substitution value as given
  int32_t row = 0;
  UConverter* cnv = nullptr;
  const intl::SbcsTable* table = nullptr;  // a single-byte row's own table

  btkCvtIcuEncoder(int r, int substitution, int* lossy);
  int Open();
  void Close();
  int Status() const { return btk_status_of_icu_error(status); }
  bool Opaque() const;
  /// Terminator width in bytes: 2 or 4 for UTF-16/32 rows, else 1.
  int TermWidth() const;

  int Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Count(const char16_t* s, size_t n, uint8_t tag, size_t* count);
  int Count(const uint8_t* s, size_t n, uint8_t tag, size_t* count);

 private:
  // Ends a fixed conversion: an output that ran over the room loses its
  // last character (run is the conversion's own record).
  int Finish(uint8_t* d, uint8_t* t, size_t room, bool ok, UErrorCode e, size_t* w, void* run);
  int CountUnits(const char16_t* s, size_t n, bool flush, size_t* total);
};

/// Full Unicode case mapping of the current language.
class btkCvtCaseMapper {
 public:
  const void* props = nullptr;  // the case-mapping object in use
  char locale[32] = {};         // language part, or empty for the root
  int32_t loc_cache = 0;        // ICU's case locale
  int32_t reserved = 0;
  int32_t status = 0;  // internal result
  bool upper;

  explicit btkCvtCaseMapper(bool to_upper) : upper(to_upper) {}
  int Open();
  void Close() {}
  int Status() const { return btk_cvt_status(status); }
  /// ASCII that the engine may map itself; false where the locale has its
  /// own rules for ASCII letters (Turkish, Azeri, Lithuanian).
  bool AsciiDirect() const { return ascii_direct_; }
  char16_t Ascii(char16_t c) const {
    if (upper) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
  }

  int Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Count(const char16_t* s, size_t n, char16_t tag, size_t* count);
  int Count(const uint8_t* s, size_t n, uint8_t tag, size_t* count);
  int Grow(const char16_t* s, size_t n, btkCvtAccumulator<char16_t>& acc);
  int Grow(const uint8_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc);

 private:
  bool ascii_direct_ = true;
};

/// Native code-page bytes and the C library's wide values, through the
/// native character tables.
class btkCvtTableCodec {
 public:
  int32_t status = 0;
  uint8_t fill_to_end = 0;  // the destination may be filled to its end

  int Open();
  void Close() {}
  int Status() const { return btk_cvt_status(status); }

  int Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Count(const uint8_t* s, size_t n, char16_t tag, size_t* count);
  int Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc);
  int Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Count(const char16_t* s, size_t n, uint8_t tag, size_t* count);
  int Grow(const char16_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc);
};

/// Legacy wide text to Unicode through the code-point tables.
class btkCvtLegacyDecoder {
 public:
  int32_t status = 0;
  uint8_t fill_to_end = 0;

  int Open();
  void Close() {}
  int Status() const { return btk_cvt_status(status); }

  int Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t probe, size_t* w);
  int Count(const char16_t* s, size_t n, char16_t tag, size_t* count);
  int Count(const char16_t* s, size_t n, uint8_t tag, size_t* count);
  int Grow(const char16_t* s, size_t n, btkCvtAccumulator<char16_t>& acc);
};

/// Unicode to legacy wide text; a missing character is replaced by the
/// substitution unit, escaped (-1) or refused (0).
class btkCvtLegacyEncoder {
 public:
  int32_t status = 0;
  int* lossy = nullptr;
  int16_t subst = 0;

  btkCvtLegacyEncoder(int substitution, int* lossy_flag)
      : lossy(lossy_flag), subst(static_cast<int16_t>(substitution)) {}
  int Open();
  void Close() {}
  int Status() const { return btk_cvt_status(status); }

  int Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t probe, size_t* w);
  int Count(const char16_t* s, size_t n, char16_t tag, size_t* count);
  int Count(const uint8_t* s, size_t n, char16_t tag, size_t* count);
  int Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc);

  /// One code point (of the given UTF-16 units) to legacy wide units (at
  /// most 12): the count, or BTK_CVT_INVALID.
  int Map(uint32_t cp, const char16_t* units, int n_units, char16_t* out);
};
