// Streaming conversion between the bytes of one encoding-table row and
// UTF-16, with the text rules of native text on top of ICU: the two
// escapes, the euro rule, the substitution policy and the mapping
// corrections of the Chinese and Japanese rows. And the per-row cache of
// ICU converters that every converter of the text layer draws from.
#pragma once

#include <unicode/ucnv.h>

#include <cstdint>

#include "intl/encconv.h"
#include "plat/types.h"

// ---- the converter cache ----------------------------------------------------

/// The cached converter of the selected row (the slot is emptied), or a
/// new one with the row's defaults when the slot is empty. Null with *err.
UConverter* btk_converter_take(int selector, UErrorCode* err);
/// The same, with the from-Unicode callback chosen by the substitution
/// value (0 stop, -1 escape, others substitute) and ctx as its context,
/// unless the row is stateful. Give it back with btk_converter_release.
UConverter* btk_converter_take_for_encoding(int selector, int subst, btk_from_u_context* ctx,
                                            UErrorCode* err);

// ---- the streaming converter ------------------------------------------------

class btkUConverter {
 public:
  /// Takes a converter of the row from the cache; Ok() tells whether one
  /// could be had.
  btkUConverter(int row, int subst);
  virtual ~btkUConverter();
  btkUConverter(const btkUConverter&) = delete;
  btkUConverter& operator=(const btkUConverter&) = delete;

  /// A converter for the same row and substitution, or null.
  virtual btkUConverter* Clone() const;

  bool Ok() const { return cnv_ != nullptr; }
  int Row() const { return row_; }

  /// Clears both directions.
  void Reset();
  /// Bytes to UTF-16. Advances *target and *src; 68 when the target is full
  /// (all state kept for the next call), 33 without an ICU converter.
  int ToUnicode(WCHAR** target, const WCHAR* target_limit, const char** src,
                const char* src_limit, int flush);
  /// The same, with the source index of every unit written (counted from
  /// the call's source start; -1 for units of text from an earlier call).
  int ToUnicodeWithOffsets(WCHAR** target, const WCHAR* target_limit, const char** src,
                           const char* src_limit, int32_t* offsets, int flush);
  /// UTF-16 to bytes.
  int FromUnicode(char** target, const char* target_limit, const WCHAR** src,
                  const WCHAR* src_limit, int flush);

  /// Units held on each side (escape text, or what ICU holds).
  int PendingFrom() const;
  int PendingTo() const;

 private:
  // Rows whose text is not scanned (UTF-8/16/32 and the stateful ones).
  bool Plain() const;
  int ScanToUnicode(WCHAR** target, const WCHAR* target_limit, const char** src,
                    const char* src_limit, int32_t* offsets, bool flush);
  int ScanFromUnicode(char** target, const char* target_limit, const WCHAR** src,
                      const WCHAR* src_limit, bool flush);
  // The row's mapping corrections over units ICU just wrote.
  void Correct(WCHAR* from, WCHAR* to) const;

  UConverter* cnv_ = nullptr;
  int32_t row_ = 0;
  uint8_t multibyte_ = 0;
  int32_t subst_ = 0;
  uint8_t euro_ = 0;
  uint8_t euro_alt_ = 0;
  btk_to_u_context* to_ctx_ = nullptr;
  btk_from_u_context* from_ctx_ = nullptr;

  // To Unicode. Escape text carried over from earlier calls (state 2 an
  // escape A, 3 an escape B, 1 ordinary text still to go to ICU), and units
  // made here that the target could not take yet.
  int32_t to_state_ = 0;
  uint8_t to_carry_[80];
  int32_t to_carry_n_ = 0;
  UChar to_units_[32];
  int32_t to_units_r_ = 0, to_units_w_ = 0;
  bool to_icu_overflow_ = false;

  // From Unicode likewise (state 2 an escape A, 1 ordinary units).
  int32_t from_state_ = 0;
  UChar from_carry_[18];
  int32_t from_carry_n_ = 0;
  uint8_t from_bytes_[32];
  int32_t from_bytes_r_ = 0, from_bytes_w_ = 0;
  bool from_icu_overflow_ = false;
};

/// From one converter's bytes to another's through a pivot of UTF-16 (512
/// units on the stack unless the caller gives one). A null source limit
/// reads to the source's terminator.
int btk_uconverter_convert_pivot(btkUConverter* to, char** target, const char* target_limit,
                                 btkUConverter* from, const char** src, const char* src_limit,
                                 int reset, int flush, int terminate);
int btk_uconverter_convert_pivot_ex(btkUConverter* to, char** target, const char* target_limit,
                                    btkUConverter* from, const char** src, const char* src_limit,
                                    WCHAR* pivot_start, WCHAR** pivot_source, WCHAR** pivot_target,
                                    const WCHAR* pivot_limit, int reset, int flush,
                                    int terminate);
