// The converter of each encoding-table row, ICU errors as status codes and
// the error callbacks installed on the converters.
#include "intl/encconv.h"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include "intl/conv.h"
#include "intl/lang.h"
#include "intl/segconv.h"
#include "intl_rt.h"
#include "lang_internal.h"

using intl::g_encodings;

// Turns a selector into an index into g_encodings, or -1 when a plain number lies outside 0 to
// kEncodings - 1. Native text takes row 1 only with Unicode enabled; otherwise it falls through
// and gets the same row as the legacy selector.
int btk_encoding_row(int selector) {
  switch (selector) {
    case BTK_ROW_NATIVE:
      return 0;
    case BTK_ROW_NATIVE_TEXT:
      if (btk_unicode_enabled()) return 1;
      [[fallthrough]];
    case BTK_ROW_LEGACY:
      return btk_encoding_property(0);
    default:
      return selector >= 0 && selector < intl::kEncodings ? selector : -1;
  }
}

int btk_status_of_icu_error(int e) {
  // ICU reports warnings as negative codes and success as zero, so a warning such as
  // U_USING_DEFAULT_WARNING also counts as OK.
  if (e <= 0) return BTK_E_OK;
  switch (e) {
    case U_ILLEGAL_ARGUMENT_ERROR:
      return BTK_E_INVALID_ARG;
    case U_MISSING_RESOURCE_ERROR:
    case U_FILE_ACCESS_ERROR:
    case U_INVALID_TABLE_FILE:
      return BTK_E_NOT_FOUND;
    case U_INVALID_FORMAT_ERROR:
    case U_INVALID_TABLE_FORMAT:
      return BTK_E_INVALID_FORMAT;
    case U_MESSAGE_PARSE_ERROR:
    case U_PARSE_ERROR:
      return BTK_E_PARSE_ERROR;
    case U_MEMORY_ALLOCATION_ERROR:
      return BTK_E_NO_MEMORY;
    case U_INDEX_OUTOFBOUNDS_ERROR:
      return BTK_E_OUT_OF_RANGE;
    case U_INVALID_CHAR_FOUND:
    case U_TRUNCATED_CHAR_FOUND:
    case U_ILLEGAL_CHAR_FOUND:
    case U_ILLEGAL_ESCAPE_SEQUENCE:
    case U_UNSUPPORTED_ESCAPE_SEQUENCE:
      return BTK_E_INVALID_CHAR_SEQUENCE;
    case U_BUFFER_OVERFLOW_ERROR:
    case U_NO_SPACE_AVAILABLE:
      return BTK_E_BUFFER_OVERFLOW;
    case U_UNSUPPORTED_ERROR:
      return BTK_E_UNSUPPORTED;
    case U_NO_WRITE_PERMISSION:
      return BTK_E_ACCESS_DENIED;
    default:
      return BTK_E_ERROR;
  }
}

namespace {

// The callbacks every converter of a row carries while nobody uses it.
void set_default_callbacks(UConverter* cnv, const intl::EncodingRecord& rec) {
  // Rows marked stateful keep whatever callbacks the converter already has.
  if (rec.stateful) return;
  UErrorCode e = U_ZERO_ERROR;
  // The null context makes the callback return at once with the error still set, so an idle
  // converter stops at the first bad sequence and holds no pointer into a caller's data.
  ucnv_setToUCallBack(cnv, btk_cb_to_u_stop_mark, nullptr, nullptr, nullptr, &e);
  e = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv, btk_cb_from_u_stop, nullptr, nullptr, nullptr, &e);
}

// Zero means that the row has no euro byte of its own. An out-of-range row gives zero too, so the
// callbacks can pass the row from their context unchecked.
uint8_t euro_byte_of(int row) {
  return row >= 0 && row < intl::kEncodings ? g_encodings[row].euro_byte : 0;
}

// Only ever sets the flag, so one mark survives the rest of the conversion; clearing it beforehand
// is up to the caller. Null means that the caller doesn't want to know.
void mark_lossy(int32_t* lossy) {
  if (lossy) *lossy = 1;
}

// 64 characters in ascending ASCII order, one for each value of a six-bit digit.
constexpr char kEscAlphabet[] =
    "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

}  // namespace

// Writes *status on every path, so its value on entry doesn't matter. The caller owns the
// converter and can hand it back through btk_converter_release.
UConverter* btk_converter_open(int row, UErrorCode* status) {
  if (row < 0 || row >= intl::kEncodings) {
    *status = U_ILLEGAL_ARGUMENT_ERROR;
    return nullptr;
  }
  const intl::EncodingRecord& rec = g_encodings[row];
  // A row without a name is no encoding; ICU would open its default.
  if (rec.name == nullptr || rec.name[0] == 0) {
    *status = U_FILE_ACCESS_ERROR;
    return nullptr;
  }
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(rec.name, &e);
  if (U_FAILURE(e)) {
    if (cnv) ucnv_close(cnv);
    *status = e;
    return nullptr;
  }
  set_default_callbacks(cnv, rec);
  if (rec.use_fallback || intl::g_locale.always_fallback) ucnv_setFallback(cnv, true);
  *status = U_ZERO_ERROR;
  return cnv;
}

// Takes ownership of cnv: it either becomes the row's cached converter or is closed, so the caller
// must not use it afterwards.
void btk_converter_release(UConverter* cnv, int selector) {
  if (cnv == nullptr) return;
  const int row = btk_encoding_row(selector);
  if (row < 0) {
    ucnv_close(cnv);
    return;
  }
  intl::EncodingRecord& rec = g_encodings[row];
  // Drops shift state and half-read characters, which would otherwise leak into the next user's
  // text.
  ucnv_reset(cnv);
  set_default_callbacks(cnv, rec);
  bool kept = false;
  if (rec.cached == nullptr) {
    intl::i18n_lock();
    // Checked again under the lock because another thread may have filled the slot since the first
    // test. The loser closes its own converter below.
    if (rec.cached == nullptr) {
      rec.cached = cnv;
      kept = true;
    }
    intl::i18n_unlock();
  }
  if (!kept) ucnv_close(cnv);
}

// Writes "=%%%", three characters per UTF-16 unit and "%=", then returns the length. No
// terminating zero is added. With at most two units, out needs 12 bytes.
int btk_escape_b_write(const UChar* units, int count, char* out) {
  int k = 0;
  for (char c : {'=', '%', '%', '%'}) out[k++] = c;
  for (int i = 0; i < count && i < 2; ++i) {
    const unsigned u = units[i];
    // Splits the 16 bits into digits of 6, 5 and 5 bits. U+4E2D gives 19, 17 and 13, written as
    // "IGC", so the whole escape is "=%%%IGC%=".
    out[k++] = kEscAlphabet[u / 1024];
    out[k++] = kEscAlphabet[(u / 32) % 32];
    out[k++] = kEscAlphabet[u % 32];
  }
  out[k++] = '%';
  out[k++] = '=';
  return k;
}

// ---- from Unicode -----------------------------------------------------------

void btk_cb_from_u_stop(const void* ctx, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                        UChar32 cp, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason != UCNV_UNASSIGNED || ctx == nullptr) return;
  const auto* c = static_cast<const btk_from_u_context*>(ctx);
  const uint8_t euro = euro_byte_of(c->row);
  // The row's own euro byte stands in for U+20AC when the ICU table has no mapping. This is not
  // counted as lossy.
  if (cp == 0x20AC && euro != 0) {
    *err = U_ZERO_ERROR;
    const char b = static_cast<char>(euro);
    ucnv_cbFromUWriteBytes(args, &b, 1, 0, err);
    return;
  }
  // The error stays set here, so the conversion stops at this character after marking the loss.
  mark_lossy(c->lossy);
}

void btk_cb_from_u_substitute_all(const void* ctx, UConverterFromUnicodeArgs* args,
                                  const UChar*, int32_t, UChar32 cp,
                                  UConverterCallbackReason reason, UErrorCode* err) {
  // Reasons above UCNV_IRREGULAR are reset, close and clone notices, not bad characters, and need
  // no output.
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  if (ctx == nullptr) return;  // the character is dropped
  const auto* c = static_cast<const btk_from_u_context*>(ctx);
  const uint8_t euro = euro_byte_of(c->row);
  if (cp == 0x20AC && euro != 0) {
    const char b = static_cast<char>(euro);
    ucnv_cbFromUWriteBytes(args, &b, 1, 0, err);
    return;
  }
  mark_lossy(c->lossy);
  // With an empty substitute the character vanishes from the output, but the loss has already been
  // marked.
  if (c->subst_len > 0)
    ucnv_cbFromUWriteBytes(args, reinterpret_cast<const char*>(c->subst), c->subst_len, 0, err);
}

void btk_cb_from_u_substitute(const void* ctx, UConverterFromUnicodeArgs* args,
                              const UChar* units, int32_t length, UChar32 cp,
                              UConverterCallbackReason reason, UErrorCode* err) {
  // Illegal input such as a lone surrogate keeps its error and stops the conversion; only
  // unmappable characters are substituted.
  if (reason != UCNV_UNASSIGNED) return;
  btk_cb_from_u_substitute_all(ctx, args, units, length, cp, reason, err);
}

void btk_cb_from_u_escape(const void* ctx, UConverterFromUnicodeArgs* args, const UChar* units,
                          int32_t length, UChar32 cp, UConverterCallbackReason reason,
                          UErrorCode* err) {
  if (reason != UCNV_UNASSIGNED) return;
  *err = U_ZERO_ERROR;
  // The context serves only the euro byte and the lossy flag; without one the escape is still
  // written.
  if (ctx) {
    const auto* c = static_cast<const btk_from_u_context*>(ctx);
    const uint8_t euro = euro_byte_of(c->row);
    if (cp == 0x20AC && euro != 0) {
      const char b = static_cast<char>(euro);
      ucnv_cbFromUWriteBytes(args, &b, 1, 0, err);
      return;
    }
    mark_lossy(c->lossy);
  }
  char text[16];
  // A character beyond U+FFFF arrives as two surrogate units and gets two three-character groups
  // in one escape.
  const int n = btk_escape_b_write(units, length, text);
  ucnv_cbFromUWriteBytes(args, text, n, 0, err);
}

// ---- to Unicode -------------------------------------------------------------

void btk_cb_to_u_stop_mark(const void* ctx, UConverterToUnicodeArgs*, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode*) {
  // Never touches the error, so ICU stops at the bad sequence; the callback only records the loss.
  if (reason > UCNV_IRREGULAR || ctx == nullptr) return;
  mark_lossy(static_cast<const btk_to_u_context*>(ctx)->lossy);
}

void btk_cb_to_u_byte_as_unit(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                              int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  UChar units[32];
  const int32_t n = length < 32 ? length : 32;
  // The cast to uint8_t prevents sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (int32_t i = 0; i < n; ++i) units[i] = static_cast<uint8_t>(bytes[i]);
  ucnv_cbToUWriteUChars(args, units, n, 0, err);
  if (ctx) mark_lossy(static_cast<const btk_to_u_context*>(ctx)->lossy);
}

void btk_cb_to_u_substitute_unit(const void* ctx, UConverterToUnicodeArgs* args, const char*,
                                 int32_t, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  const auto* c = static_cast<const btk_to_u_context*>(ctx);
  // With the error already cleared, returning here skips the sequence without output and leaves
  // the lossy flag as it was.
  if (c == nullptr || c->subst_len <= 0) return;
  // BTK_SUBST_FFFD is a marker for U+FFFD; other values are cut to a single UTF-16 unit.
  const UChar u = c->subst == BTK_SUBST_FFFD ? 0xFFFD : static_cast<UChar>(c->subst);
  ucnv_cbToUWriteUChars(args, &u, 1, 0, err);
  mark_lossy(c->lossy);
}

namespace {

// An unassigned EUC-JP sequence retried as Shift_JIS through windows-932,
// which knows the vendor rows the EUC-JP tables lack. The units, or 0 when
// the retry fails.
int32_t eucjp_retry(const char* bytes, int32_t length, UConverterCallbackReason reason,
                    UChar* out, int32_t cap) {
  if (reason != UCNV_UNASSIGNED || length < 2 || length > 3) return 0;
  const uint16_t code = btk_euc_jp_pack(reinterpret_cast<const uint8_t*>(bytes), length);
  // Only JIS X 0208 codes (both high bits set) and half-width kana have a
  // Shift_JIS form; a JIS X 0212 code taken as X 0208 would be another
  // character.
  if (static_cast<uint8_t>(bytes[0]) == 0x8F || (code >= 0x100 && (code & 0x8080) != 0x8080))
    return 0;
  char sjis[2];
  int32_t n;
  if (code < 0x100) {
    sjis[0] = static_cast<char>(code);
    n = 1;
  } else {
    const unsigned row = (code >> 8) & 0x7F, cell = code & 0x7F;
    // Two JIS rows share one lead byte. The offset changes after row 0x5E so that lead bytes jump
    // from 0x9F to 0xE0, past the half-width kana. Code 0xADA1 is row 0x2D, cell 0x21, and becomes
    // 0x87 0x40.
    sjis[0] = static_cast<char>((row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0));
    // Odd rows fill the lower trail bytes, stepping over 0x7F, and even rows start at 0x9F. Code
    // 0xA4A2 has the even row 0x24 and becomes 0x82 0xA0.
    if (row & 1)
      sjis[1] = static_cast<char>(cell + (cell < 0x60 ? 0x1F : 0x20));
    else
      sjis[1] = static_cast<char>(cell + 0x7E);
    n = 2;
  }
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-932", &e);
  if (U_FAILURE(e)) {
    if (cnv) ucnv_close(cnv);
    return 0;
  }
  e = U_ZERO_ERROR;
  // Replaces ICU's default callback, which would write U+FFFD and make a failed retry look like a
  // success.
  ucnv_setToUCallBack(cnv, btk_cb_to_u_stop_mark, nullptr, nullptr, nullptr, &e);
  ucnv_setFallback(cnv, true);
  e = U_ZERO_ERROR;
  const int32_t k = ucnv_toUChars(cnv, out, cap, sjis, n, &e);
  ucnv_close(cnv);
  // ucnv_toUChars returns the full length needed even on overflow, hence the test against cap. An
  // exactly full buffer only raises a warning and is accepted.
  return U_SUCCESS(e) && k > 0 && k <= cap ? k : 0;
}

}  // namespace

// A successful retry counts as a true conversion and isn't marked lossy. Otherwise the bytes go
// out as units through btk_cb_to_u_byte_as_unit, which clears the error and marks the loss.
void btk_cb_to_u_eucjp_lenient(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                               int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  UChar units[4];
  const int32_t k = eucjp_retry(bytes, length, reason, units, 4);
  if (k > 0) {
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, units, k, 0, err);
    return;
  }
  btk_cb_to_u_byte_as_unit(ctx, args, bytes, length, reason, err);
}

// Differs from the lenient callback only when the retry fails: the error stays set, so the
// conversion stops there with the loss marked.
void btk_cb_to_u_eucjp_strict(const void* ctx, UConverterToUnicodeArgs* args, const char* bytes,
                              int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  UChar units[4];
  const int32_t k = eucjp_retry(bytes, length, reason, units, 4);
  if (k > 0) {
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, units, k, 0, err);
    return;
  }
  if (ctx) mark_lossy(static_cast<const btk_to_u_context*>(ctx)->lossy);
}
