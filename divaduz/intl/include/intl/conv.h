// The conversion table: every conversion between native text and wide text
// in the process goes through one of its fourteen entries. They start as
// lazy starters, hold the legacy converters (the C library's multibyte
// functions of the current locale) after the first use, and the running
// mode's converters once the internationalisation module has started.
//
// Contracts common to all converters (legacy and replacement): the source
// is read to its terminator or the given length, whichever comes first (-1
// or 0x7fffffff: to the terminator). Buffer forms: a null destination only
// counts; capacity 0 with a non-empty source is 35; a full destination 68
// (with BTK_CONV_FULL_LENGTH the used length is the whole length needed;
// with BTK_CONV_NO_TERMINATOR the whole capacity is filled). Allocated forms:
// a null out pointer only counts; a null source gives null; the result
// (memory manager) is always terminated; 112 when it cannot be allocated.
// 368 for an invalid sequence or a character the locale cannot represent.
#pragma once

#include <cstddef>

#include "intl/utf8.h"
#include "plat/types.h"
#include "rtlcore/lazy_table.h"

using btk_n2w_alloc_fn = int (*)(WCHAR** out, int* len, const char* src, int src_len);
using btk_n2w_buf_fn = int (*)(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
using btk_n2w_flags_fn = int (*)(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                                 int flags);
using btk_w2n_buf_fn = int (*)(char* dst, int capacity, int* used, const WCHAR* src, int src_len);
using btk_w2n_flags_fn = int (*)(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                                 int flags);
using btk_w2n_alloc_fn = int (*)(char** out, int* len, const WCHAR* src, int src_len);

/// The fourteen entries in their fixed order.
struct btk_conv_table {
  btk_slot<int(WCHAR**, int*, const char*, int)> n2w_alloc;               // 0
  btk_slot<int(WCHAR**, int*, const char*, int)> n2w_alloc_2;             // 1
  btk_slot<int(WCHAR*, int, int*, const char*, int)> n2w_buf;             // 2
  btk_slot<int(WCHAR*, int, int*, const char*, int, int)> n2w_buf_flags;  // 3
  btk_slot<int(WCHAR*, int, int*, const char*, int)> n2w_buf_2;           // 4
  btk_slot<int(char*, int, int*, const WCHAR*, int)> w2n_buf;             // 5
  btk_slot<int(char*, int, int*, const WCHAR*, int, int)> w2n_buf_flags;  // 6
  btk_slot<int(char*, int, int*, const WCHAR*, int)> w2n_buf_2;           // 7
  btk_slot<int(char**, int*, const WCHAR*, int)> w2n_alloc;               // 8
  btk_slot<int(char**, int*, const WCHAR*, int)> w2n_alloc_2;             // 9
  btk_slot<int(char*, int, int*, const WCHAR*, int)> module_w2n_buf;      // 10
  btk_slot<int(char**, int*, const WCHAR*, int)> module_w2n_alloc;        // 11
  btk_slot<int(WCHAR*, int, int*, const char*, int)> module_n2w_buf;      // 12
  btk_slot<int(WCHAR**, int*, const char*, int)> module_n2w_alloc;        // 13
};

extern btk_conv_table btk_conv_tbl;

// ---- public entries ---------------------------------------------------------

int btk_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len);  // entry 0
int btk_wide_to_native_buf(char* dst, int capacity, int* used, const WCHAR* src,
                           int src_len);                                            // entry 5
int btk_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len);  // entry 8

// ---- running mode -----------------------------------------------------------

/// 1 in Unicode mode. Does not start the run time.
int btk_unicode_enabled();
/// Switches to Legacy mode once and for good: the conversion table and the
/// wrapper table return to their legacy defaults.
void btk_unicode_disable();

// ---- fillers and installers -------------------------------------------------

/// The legacy default into all fourteen entries.
void btk_conv_fill_legacy();
/// The legacy default into entries 10 to 13.
void btk_conv_reset_module_entries();

// ---- the legacy converters (the C library's multibyte functions) ------------

int btk_legacy_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len);
int btk_legacy_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
int btk_legacy_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src,
                                    int src_len, int flags);
int btk_legacy_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len);
int btk_legacy_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src,
                                    int src_len, int flags);
int btk_legacy_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len);

// ---- direct converters that other tables take as defaults -------------------

/// mbstowcs and wcstombs over native text (the C library's contracts).
size_t btk_native_mbstowcs(WCHAR* dst, const char* src, size_t count);
size_t btk_native_wcstombs(char* dst, const WCHAR* src, size_t count);
/// Copies native text unchanged (escapes whole or cut).
int btk_native_copy_buf(char* dst, int capacity, int* used, const char* src, int src_len);
int btk_native_copy_alloc(char** out, int* len, const char* src, int src_len);
/// A new empty native text, or null when memory is exhausted.
char* btk_empty_native();

// ---- work buffer of the allocating converters -------------------------------

/// Text collected in chunks: 512 units inline, then chunks of twice the
/// previous size (at most 16 chunks in all), joined once at the end.
template <typename Ch>
class btkAccumulator {
 public:
  static constexpr int kChunks = 16;
  static constexpr size_t kInline = 512;

  btkAccumulator() { Reset(); }
  ~btkAccumulator() { Reset(); }
  btkAccumulator(const btkAccumulator&) = delete;
  btkAccumulator& operator=(const btkAccumulator&) = delete;

  /// Appends units; false when no chunk could be added.
  bool Append(const Ch* units, size_t n);
  /// Moves to the next chunk (reusing one already there); false when none
  /// can be had.
  bool AddChunk();
  /// One block (memory manager) of the text and a terminator; on failure a
  /// new empty text (or null) and out_of_memory set.
  Ch* Collect(size_t* len, bool* out_of_memory);
  /// Frees every heap chunk and returns to the inline buffer.
  void Reset();
  size_t Length() const { return filled_ + used_; }

 private:
  Ch inline_[kInline];
  Ch* chunks_[kChunks] = {};
  int current_ = 0;        // index of the chunk being filled
  int last_ = 0;           // index of the last chunk allocated
  size_t size_ = kInline;  // size of the chunk being filled
  size_t used_ = 0;        // units in the chunk being filled
  size_t filled_ = 0;      // units in the chunks before it
};

extern template class btkAccumulator<char>;
extern template class btkAccumulator<char16_t>;
using btkStrAccumulator = btkAccumulator<char>;
