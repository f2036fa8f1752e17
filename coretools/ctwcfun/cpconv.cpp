// Windows code pages through ICU converters, and the escape of native text.
#include <unicode/ucnv.h>

#include <cstring>
#include <string>

#include "ctw_internal.h"
#include "ctwcfun/oldconv.h"
#include "plat/error.h"

namespace {

// The system code page's converter; empty for ICU's default one.
std::string g_system_code_page;

// ICU's names of the code pages the layer uses; 0 is the system code page.
const char* icu_name(int code_page) {
  switch (code_page) {
    case 0: return g_system_code_page.empty() ? nullptr : g_system_code_page.c_str();
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 28598: return "ISO-8859-8";
    default: return "";
  }
}

UConverter* open_cp(int code_page) {
  const char* name = icu_name(code_page);
  if (name != nullptr && name[0] == 0) return nullptr;
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &e);
  if (U_FAILURE(e)) return nullptr;
  return cnv;
}

// Any unconvertible character fails the call; the layer converts one
// character at a time where it must find out which one fails.
void set_strict(UConverter* cnv) {
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  e = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
}

DWORD error_of(UErrorCode e) {
  if (e == U_BUFFER_OVERFLOW_ERROR) return ERROR_INSUFFICIENT_BUFFER;
  if (e == U_INVALID_CHAR_FOUND || e == U_ILLEGAL_CHAR_FOUND || e == U_TRUNCATED_CHAR_FOUND)
    return ERROR_NO_UNICODE_TRANSLATION;
  return ERROR_INVALID_PARAMETER;
}

// The converter for one call; null, with the error set, for bad arguments
// or a code page without a converter.
UConverter* open_for_call(int code_page, const void* src, const void* dst, int dst_size) {
  if (src == nullptr || dst_size < 0 || (dst == nullptr && dst_size > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  UConverter* cnv = open_cp(code_page);
  if (cnv == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return cnv;
}

// Closes the call's converter; the length converted, or 0 with the error
// set. A result that exactly fills the buffer is no failure.
int finish_call(UConverter* cnv, int32_t n, UErrorCode e) {
  ucnv_close(cnv);
  if (e == U_STRING_NOT_TERMINATED_WARNING) e = U_ZERO_ERROR;
  if (U_FAILURE(e)) {
    SetLastError(error_of(e));
    return 0;
  }
  return n;
}

}  // namespace

int ctw_mb_to_wide(int code_page, const char* src, int src_len, WCHAR* dst, int dst_size,
                   bool strict) {
  UConverter* cnv = open_for_call(code_page, src, dst, dst_size);
  if (cnv == nullptr) return 0;
  if (strict) set_strict(cnv);
  if (src_len < 0) src_len = static_cast<int>(std::strlen(src)) + 1;
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(cnv, dst, dst_size, src, src_len, &e);
  return finish_call(cnv, n, e);
}

int ctw_wide_to_mb(int code_page, const WCHAR* src, int src_len, char* dst, int dst_size,
                   bool strict) {
  UConverter* cnv = open_for_call(code_page, src, dst, dst_size);
  if (cnv == nullptr) return 0;
  UErrorCode e = U_ZERO_ERROR;
  if (strict) {
    set_strict(cnv);
  } else {
    ucnv_setSubstChars(cnv, "?", 1, &e);  // the default character
    e = U_ZERO_ERROR;
  }
  if (src_len < 0) {
    src_len = 0;
    while (src[src_len] != 0) ++src_len;
    ++src_len;
  }
  int32_t n = ucnv_fromUChars(cnv, dst, dst_size, src, src_len, &e);
  return finish_call(cnv, n, e);
}

namespace {

template <typename Ch>
int escape_len(const Ch* s) {
  if (s == nullptr || s[0] != 1) return 0;
  for (int i = 1; i <= 18; ++i) {
    unsigned c = static_cast<unsigned>(s[i]);
    if constexpr (sizeof(Ch) == 1) c &= 0xFF;
    if (c == 2) return i + 1;
    if (i == 18) return 0;
    if (!((c >= 0x20 && c <= 0x7F) || (c >= 0x80 && c <= 0x9F))) return 0;
  }
  return 0;
}

}  // namespace

// Whole texts with the substitution rules of the transfer text. ICU's
// substitute callback (no context) replaces unassigned characters and
// unpaired surrogates alike; the skip callback drops both kinds of bad input.
int ctw_wide_to_mb_blank(int code_page, const WCHAR* src, int src_len, char* dst, int capacity) {
  UConverter* cnv = open_cp(code_page);
  if (cnv == nullptr) return -1;
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setSubstChars(cnv, " ", 1, &e);
  e = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &e);
  e = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(cnv, dst, dst == nullptr ? 0 : capacity, src, src_len, &e);
  ucnv_close(cnv);
  if (U_FAILURE(e) && e != U_BUFFER_OVERFLOW_ERROR) return -1;
  return n;
}

int ctw_mb_to_wide_skip(int code_page, const char* src, int src_len, WCHAR* dst, int capacity) {
  UConverter* cnv = open_cp(code_page);
  if (cnv == nullptr) return -1;
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &e);
  e = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(cnv, dst, dst == nullptr ? 0 : capacity, src, src_len, &e);
  ucnv_close(cnv);
  if (U_FAILURE(e) && e != U_BUFFER_OVERFLOW_ERROR) return -1;
  return n;
}

void ctw_set_system_code_page(const char* name) { g_system_code_page = name != nullptr ? name : ""; }

int ctw_escape_len(const char* s) { return escape_len(s); }
int ctw_escape_len_w(const WCHAR* s) { return escape_len(s); }
