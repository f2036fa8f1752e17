// The ICU side of the text layer: the converter of each encoding-table row,
// the error callbacks installed on those converters, ICU errors as status
// codes, and the public C functions that convert between the legacy
// encoding, native text, wide text and legacy wide text and that drive the
// streaming converters and break iterators.
//
// Row selectors: -4 the native encoding (row 0); -2 UTF-8 (row 1) in Unicode
// mode, else the legacy row; -1 the legacy row (the current language's
// legacy encoding); 0-62 that row.
//
// Buffer functions: (destination or null, capacity, used length out or null,
// source, source length[, ...]) -> status. A source length of -1 reads to
// the terminator. Statuses: 0, 35 bad argument (capacity 0 with a non-empty
// source), 68 destination too small (retry larger, or count first with a
// null destination), 112 no memory, 368 invalid or unmappable character;
// failures of ICU as btk_status_of_icu_error says. Allocated forms
// (memory manager, freed with freemem) never report 68.
//
// Functions towards an encoding take a substitution value and a lossy flag:
// 0 stops at an unmappable character (368); -1 writes it as the escape
// "=%%%...%=" of native text; -2 writes the bytes 01 6F 02; any other value
// writes its low byte. The lossy flag (may be null) is cleared first and set
// when something was replaced. U+20AC always becomes the row's euro byte
// when the row has one, without counting as a loss.
#pragma once

#include <unicode/ucnv.h>

#include <cstdint>

#include "plat/types.h"

// ---- rows and converters ----------------------------------------------------

constexpr int BTK_ROW_NATIVE = -4;
constexpr int BTK_ROW_NATIVE_TEXT = -2;
constexpr int BTK_ROW_LEGACY = -1;

/// The row a selector stands for, or -1 when it names none.
int btk_encoding_row(int selector);

/// ICU error code as a status code (0 for success and warnings).
int btk_status_of_icu_error(int icu_error);

/// A new converter for a row (not a selector) with the row's defaults: the
/// stop callbacks unless the row is stateful, fallback mappings when the row
/// or BTK_UNICODE_ALWAYS_USE_FALLBACK asks for them. Null with *status set
/// (a row without a name gives U_FILE_ACCESS_ERROR).
UConverter* btk_converter_open(int row, UErrorCode* status);

/// Gives a converter back to the cache of the selected row: kept when the
/// row's slot is empty, closed otherwise. The row's default callbacks are
/// put back first. Null does nothing.
void btk_converter_release(UConverter* cnv, int selector);

// ---- callback contexts ------------------------------------------------------

/// Context of the from-Unicode callbacks.
struct btk_from_u_context {
  uint8_t subst[4];    // substitute bytes
  int32_t subst_len;   // 0 to 4
  int32_t* lossy;      // set to 1 on a replacement; may be null
  int32_t row;         // the row whose euro byte stands for U+20AC
};

/// Context of the to-Unicode callbacks.
struct btk_to_u_context {
  int32_t subst;      // substitute unit; BTK_SUBST_FFFD means U+FFFD
  int32_t reserved;
  int32_t subst_len;  // 0 or 1
  int32_t* lossy;     // may be null
};
constexpr int32_t BTK_SUBST_FFFD = -3;

// ---- error callbacks (ICU reasons 0 unassigned, 1 illegal, 2 irregular) -----

/// From Unicode. stop: U+20AC to the euro byte, anything else stays an error
/// (needs a context; sets the lossy flag). substitute: the context's bytes
/// for unassigned characters (nothing without a context). substitute_all:
/// the same for illegal input too. escape: the character as escape B.
void btk_cb_from_u_stop(const void* ctx, UConverterFromUnicodeArgs* args, const UChar* units,
                        int32_t length, UChar32 cp, UConverterCallbackReason reason,
                        UErrorCode* err);
void btk_cb_from_u_substitute(const void* ctx, UConverterFromUnicodeArgs* args,
                              const UChar* units, int32_t length, UChar32 cp,
                              UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_from_u_substitute_all(const void* ctx, UConverterFromUnicodeArgs* args,
                                  const UChar* units, int32_t length, UChar32 cp,
                                  UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_from_u_escape(const void* ctx, UConverterFromUnicodeArgs* args, const UChar* units,
                          int32_t length, UChar32 cp, UConverterCallbackReason reason,
                          UErrorCode* err);

/// To Unicode. stop_mark: the error stays (lossy flag set). byte_as_unit:
/// each byte becomes the unit of its value. substitute_unit: the context's
/// unit, or nothing. eucjp_lenient / eucjp_strict: an unassigned EUC-JP
/// sequence is retried as Shift_JIS through "windows-932"; when that fails
/// the lenient form writes the bytes as units, the strict form stops.
void btk_cb_to_u_stop_mark(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                           int32_t length, UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_to_u_byte_as_unit(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                              int32_t length, UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_to_u_substitute_unit(const void* ctx, UConverterToUnicodeArgs* args,
                                 const char* bytes, int32_t length,
                                 UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_to_u_eucjp_lenient(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                               int32_t length, UConverterCallbackReason reason, UErrorCode* err);
void btk_cb_to_u_eucjp_strict(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                              int32_t length, UConverterCallbackReason reason, UErrorCode* err);

/// Escape B of one character's UTF-16 units into out (room for 12 bytes):
/// "=%%%", three alphabet letters per unit, "%=". Returns the length.
int btk_escape_b_write(const UChar* units, int count, char* out);

// ---- public conversion functions --------------------------------------------

int btk_legacy_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
int btk_legacy_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len);
int btk_legacy_to_native(char* dst, int capacity, int* used, const char* src, int src_len);
int btk_encoding_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                         int row);
int btk_encoding_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len, int row);
int btk_encoding_to_native(char* dst, int capacity, int* used, const char* src, int src_len,
                           int row);
/// Native code-page bytes (row 0); in a Unicode locale native text itself.
int btk_codepage_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
int btk_codepage_to_native(char* dst, int capacity, int* used, const char* src, int src_len);
int btk_codepage_to_native_alloc(char** out, int* len, const char* src, int src_len);

int btk_wide_to_legacy(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                       int subst, int* lossy);
int btk_wide_to_encoding(char* dst, int capacity, int* used, int row, const WCHAR* src,
                         int src_len, int subst, int* lossy);
int btk_wide_to_codepage(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                         int subst, int* lossy);
int btk_native_to_legacy(char* dst, int capacity, int* used, const char* src, int src_len,
                         int subst, int* lossy);
int btk_native_to_encoding(char* dst, int capacity, int* used, int row, const char* src,
                           int src_len, int subst, int* lossy);
int btk_native_to_codepage(char* dst, int capacity, int* used, const char* src, int src_len,
                           int subst, int* lossy);

/// Case mapping by the full Unicode mappings of the current language.
int btk_wide_to_lower(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len);
int btk_wide_to_upper(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len);
int btk_wide_to_lower_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
int btk_wide_to_upper_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
int btk_native_to_lower(char* dst, int capacity, int* used, const char* src, int src_len);
int btk_native_to_upper(char* dst, int capacity, int* used, const char* src, int src_len);
int btk_native_to_lower_alloc(char** out, int* len, const char* src, int src_len);
int btk_native_to_upper_alloc(char** out, int* len, const char* src, int src_len);

/// Legacy wide text (the C library's wide values of the native code page)
/// and Unicode. The substitution here is a unit: -1 escapes, 0 stops.
int btk_unicode_to_legacy_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                               int src_len, int subst, int* lossy);
int btk_native_to_legacy_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                              int subst, int* lossy);
int btk_native_to_legacy_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                    int subst, int* lossy);
int btk_legacy_wide_to_unicode(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                               int src_len);
int btk_legacy_wide_to_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
/// Legacy wide text to UTF-8 native text. (The name of this direction is
/// taken by the legacy default converter of the conversion table.)
int btk_legacy_wide_to_utf8(char* dst, int capacity, int* used, const WCHAR* src, int src_len);

/// The Legacy-mode conversion-table entries: native code-page bytes and the
/// C library's wide values through the native character tables.
int btk_table_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
int btk_table_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src,
                                   int src_len, int flags);
int btk_table_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len);
int btk_table_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len);
int btk_table_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src,
                                   int src_len, int flags);
int btk_table_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len);
/// The toolkit's mbstowcs and wcstombs entries of a locale that is not
/// UTF-8 are btk_mbstowcs_table and btk_wcstombs_table (intl/cpengine.h).

// ---- streaming converters ---------------------------------------------------

class btkUConverter;

/// 35 for a null result pointer, 112 without memory, 371 when no ICU
/// converter can be had for the row; else 0 and the object.
int btk_uconverter_open(btkUConverter** out, int row, int subst);
void btk_uconverter_free(btkUConverter** p);
int btk_uconverter_from_unicode(btkUConverter* cnv, char** target, const char* target_end,
                                const WCHAR** src, const WCHAR* src_end, int flush);
int btk_uconverter_to_unicode_offsets(btkUConverter* cnv, WCHAR** target,
                                      const WCHAR* target_end, const char** src,
                                      const char* src_end, int32_t* offsets, int flush);
void btk_uconverter_reset(btkUConverter* cnv);
/// From one object's encoding into another's through UTF-16; a null source
/// limit reads to the source's terminator.
int btk_uconverter_convert(btkUConverter* to, char** target, const char* target_limit,
                           btkUConverter* from, const char** src, const char* src_limit,
                           int reset, int flush, int terminate);
int btk_uconverter_convert_ex(btkUConverter* to, char** target, const char* target_limit,
                              btkUConverter* from, const char** src, const char* src_limit,
                              WCHAR* pivot_start, WCHAR** pivot_source, WCHAR** pivot_target,
                              const WCHAR* pivot_limit, int reset, int flush, int terminate);
int btk_uconverter_pending_from(const btkUConverter* cnv);
int btk_uconverter_pending_to(const btkUConverter* cnv);

// ---- break iterators --------------------------------------------------------

class btkUBreakIter;

/// Language 1-20 (any other value: the current language); kind 0 character,
/// 1 word, 2 line, 3 sentence. 35 for a null holder or a kind outside 0-3,
/// 112 without memory, 44 when ICU opens no iterator; else 0.
int btk_ubreakiter_open(btkUBreakIter** holder, int language, int kind);
/// 1 when an object was destroyed, else 0.
int btk_ubreakiter_close(btkUBreakIter** holder);
/// ICU's ubrk_first, ubrk_next and ubrk_following; -1 (done) without an iterator.
int32_t btk_ubreakiter_first(btkUBreakIter* it);
int32_t btk_ubreakiter_next(btkUBreakIter* it);
int32_t btk_ubreakiter_following(btkUBreakIter* it, int32_t offset);
/// Sets terminated wide text (which must outlive its use); 33 without an
/// ICU iterator.
int btk_ubreakiter_set_text(btkUBreakIter* it, const WCHAR* text);
