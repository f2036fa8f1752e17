// Wide strings, parameter values, the printing and scanning front ends, the
// text conversions and two small lookups, all answered locally.
#include <cstring>

#include "ctwcfun/oldconv.h"
#include "ctwcfun/wstrfun.h"
#include "intl/conv.h"
#include "intl/encconv.h"
#include "intl/wideconv.h"
#include "rtlcore/print.h"
#include "rtlcore/scan.h"
#include "rtlcore/stdio_ops.h"
#include "zelapi/zel_local.h"
#include "zelmarshal/zel_xdr_records.h"

// ---- wide strings -------------------------------------------------------------

int ZelWidestringLengthGet(const char16_t* text, int* length) {
  if (text == nullptr || length == nullptr) return ZEL_TK_BAD_INPUTS;
  *length = wstrlen(text);
  return ZEL_TK_NO_ERROR;
}

int ZelWidestringCompare(const char16_t* a, const char16_t* b, int count, int* result) {
  if (a == nullptr || b == nullptr || result == nullptr || count < -1) return ZEL_TK_BAD_INPUTS;
  *result = count == -1 ? wstrcmp(a, b) : wstrncmp(a, b, count);
  return ZEL_TK_NO_ERROR;
}

int ZelWidestringCopy(const char16_t* source, char16_t* destination, int count) {
  if (source == nullptr || destination == nullptr || count < -1) return ZEL_TK_BAD_INPUTS;
  if (count > wstrlen(source)) return ZEL_TK_BAD_INPUTS;
  if (count == -1)
    wstrcpy(destination, source);
  else
    wstrncpy(destination, source, count);
  return ZEL_TK_NO_ERROR;
}

int ZelWidestringConcatenate(const char16_t* source, char16_t* destination, int count) {
  if (source == nullptr || destination == nullptr || count < -1) return ZEL_TK_BAD_INPUTS;
  if (count > wstrlen(source)) return ZEL_TK_BAD_INPUTS;
  if (count == -1)
    wstrcat(destination, source);
  else
    wstrncat(destination, source, count);
  return ZEL_TK_NO_ERROR;
}

int ZelWidestringToUpper(const char16_t* source, char16_t* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  wstr_to_upper(source, destination);
  return ZEL_TK_NO_ERROR;
}

int ZelWidestringToLower(const char16_t* source, char16_t* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  wstr_to_lower(source, destination);
  return ZEL_TK_NO_ERROR;
}

char* ZelWidestringToCharstring(char* destination, const char16_t* source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  return wstr_to_str(destination, source);
}

// ---- parameter values -----------------------------------------------------------

namespace {

bool settable_param_type(int type) { return (type >= 50 && type <= 54) || type == 57; }

// Copies wide text into a field of capacity units, cut and terminated.
void copy_wide_capped(char16_t* field, const char16_t* text, int capacity) {
  int n = 0;
  for (; n < capacity - 1 && text[n] != 0; ++n) field[n] = text[n];
  field[n] = 0;
}

}  // namespace

int ZelParamvalueFill(ZelParamvalue* record, const void* value, int type) {
  if (record == nullptr || !settable_param_type(type)) return ZEL_TK_BAD_INPUTS;
  if (type != 57 && value == nullptr) return ZEL_TK_BAD_INPUTS;
  record->type = type;
  switch (type) {
    case 50: std::memcpy(&record->value.d_val, value, 8); break;
    case 51:
      copy_wide_capped(record->value.s_val, static_cast<const char16_t*>(value), ZEL_PATH_CHARS);
      break;
    case 52:
    case 54: std::memcpy(&record->value.i_val, value, 4); break;
    case 53: std::memcpy(&record->value.short_val, value, 2); break;
    default: break;
  }
  return ZEL_TK_NO_ERROR;
}

int ZelParamvalueCompose(ZelParamvalue* record, const void* value, int type) {
  return ZelParamvalueFill(record, value, type);
}

int ZelParamvalueExtract(const ZelParamvalue* record, int type, void* value) {
  if (record == nullptr || value == nullptr || record->type != type) return ZEL_TK_BAD_INPUTS;
  switch (type) {
    case 50: std::memcpy(value, &record->value.d_val, 8); break;
    case 51:
      copy_wide_capped(static_cast<char16_t*>(value), record->value.s_val, ZEL_PATH_CHARS);
      break;
    case 52:
    case 54: std::memcpy(value, &record->value.i_val, 4); break;
    case 53: std::memcpy(value, &record->value.short_val, 2); break;
    default: break;
  }
  return ZEL_TK_NO_ERROR;
}

int ZelParamvalueKindGet(const ZelParamvalue* record, int* type) {
  if (record == nullptr || type == nullptr) return ZEL_TK_BAD_INPUTS;
  *type = record->type;
  return ZEL_TK_NO_ERROR;
}

// ---- printing and scanning ----------------------------------------------------------

#define ZEL_FRONT_END(name, list_form, ...)   \
  {                                           \
    va_list args;                             \
    va_start(args, format);                   \
    int result = list_form(__VA_ARGS__, args); \
    va_end(args);                             \
    return result;                            \
  }

int zel_vprintf(const char* format, va_list args) { return btk_vprintf(format, args); }
int zel_printf(const char* format, ...) ZEL_FRONT_END(zel_printf, zel_vprintf, format)
int zel_vwprintf(const char16_t* format, va_list args) { return btk_vwprintf(format, args); }
int zel_wprintf(const char16_t* format, ...) ZEL_FRONT_END(zel_wprintf, zel_vwprintf, format)
int zel_vfprintf(FILE* stream, const char* format, va_list args) {
  return btk_vfprintf(stream, format, args);
}
int zel_fprintf(FILE* stream, const char* format, ...)
    ZEL_FRONT_END(zel_fprintf, zel_vfprintf, stream, format)
int zel_vfwprintf(FILE* stream, const char16_t* format, va_list args) {
  return btk_vfwprintf(stream, format, args);
}
int zel_fwprintf(FILE* stream, const char16_t* format, ...)
    ZEL_FRONT_END(zel_fwprintf, zel_vfwprintf, stream, format)
int zel_vsprintf(char* buffer, const char* format, va_list args) {
  return btk_vsprintf(buffer, format, args);
}
int zel_sprintf(char* buffer, const char* format, ...)
    ZEL_FRONT_END(zel_sprintf, zel_vsprintf, buffer, format)
int zel_vswprintf(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  return btk_vswprintf(buffer, size, format, args);
}
int zel_swprintf(char16_t* buffer, const char16_t* format, ...)
    ZEL_FRONT_END(zel_swprintf, zel_vswprintf, buffer, static_cast<size_t>(-1), format)
int zel_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  return btk_vsnprintf(buffer, size, format, args);
}
int zel_snprintf(char* buffer, size_t size, const char* format, ...)
    ZEL_FRONT_END(zel_snprintf, zel_vsnprintf, buffer, size, format)
int zel_vscanf(const char* format, va_list args) { return btk_vscanf(format, args); }
int zel_scanf(const char* format, ...) ZEL_FRONT_END(zel_scanf, zel_vscanf, format)
int zel_vwscanf(const char16_t* format, va_list args) { return btk_vwscanf(format, args); }
int zel_wscanf(const char16_t* format, ...) ZEL_FRONT_END(zel_wscanf, zel_vwscanf, format)
int zel_vfscanf(FILE* stream, const char* format, va_list args) {
  return btk_vfscanf(stream, format, args);
}
int zel_fscanf(FILE* stream, const char* format, ...)
    ZEL_FRONT_END(zel_fscanf, zel_vfscanf, stream, format)
int zel_vfwscanf(FILE* stream, const char16_t* format, va_list args) {
  return btk_vfwscanf(stream, format, args);
}
int zel_fwscanf(FILE* stream, const char16_t* format, ...)
    ZEL_FRONT_END(zel_fwscanf, zel_vfwscanf, stream, format)
int zel_vsscanf(const char* text, const char* format, va_list args) {
  return btk_vsscanf(text, format, args);
}
int zel_sscanf(const char* text, const char* format, ...)
    ZEL_FRONT_END(zel_sscanf, zel_vsscanf, text, format)
int zel_vswscanf(const char16_t* text, const char16_t* format, va_list args) {
  return btk_vswscanf(text, format, args);
}
int zel_swscanf(const char16_t* text, const char16_t* format, ...)
    ZEL_FRONT_END(zel_swscanf, zel_vswscanf, text, format)

#undef ZEL_FRONT_END

// ---- text conversions -------------------------------------------------------------

namespace {

template <typename D, typename S>
bool refused(const D* dst, int capacity, const S* src, int length) {
  return src == nullptr || length < -1 || (dst != nullptr && capacity <= 0);
}

// The converters take the substitute as a value of the target's unit; 0
// would mean "stop", which the caller's 0 means too.
int sub8(char c) { return static_cast<unsigned char>(c); }

int with_flag(int status, int lossy, int* flag) {
  if (flag != nullptr) *flag = lossy != 0 ? 1 : 0;
  return zel_status_from_btk(status);
}

}  // namespace

int ZelTextConvertWideToUnicode(char16_t* dst, int capacity, const char16_t* src, int length,
                                char16_t substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_wide_to_unicode(dst, capacity, &used, src, length, substitute, &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertWideToLegacy(char* dst, int capacity, const char16_t* src, int length,
                               char substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_wide_to_legacy(dst, capacity, &used, src, length, sub8(substitute), &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertWideToDefault(char* dst, int capacity, const char16_t* src, int length,
                                char substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_wide_to_encoding(dst, capacity, &used, BTK_ROW_NATIVE_TEXT, src, length,
                               sub8(substitute), &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertNarrowToWideLossy(char16_t* dst, int capacity, const char* src, int length,
                                    char16_t substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_narrow_to_wide_lossy(dst, capacity, &used, src, length, substitute, &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertNativeToLegacy(char* dst, int capacity, const char* src, int length,
                                 char substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_native_to_legacy(dst, capacity, &used, src, length, sub8(substitute), &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertNativeToDefault(char* dst, int capacity, const char* src, int length,
                                  char substitute, int* lossy) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0, lost = 0;
  int s = btk_native_to_encoding(dst, capacity, &used, BTK_ROW_NATIVE_TEXT, src, length,
                                 sub8(substitute), &lost);
  return with_flag(s, lost, lossy);
}

int ZelTextConvertUnicodeToWide(char16_t* dst, int capacity, const char16_t* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(btk_unicode_to_wide(dst, capacity, &used, src, length));
}

int ZelTextConvertWideToNarrow(char* dst, int capacity, const char16_t* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(btk_wide_to_native_buf(dst, capacity, &used, src, length));
}

int ZelTextConvertLegacyToWide(char16_t* dst, int capacity, const char* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(btk_legacy_to_wide(dst, capacity, &used, src, length));
}

int ZelTextConvertLegacyToNative(char* dst, int capacity, const char* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(btk_legacy_to_native(dst, capacity, &used, src, length));
}

int ZelTextConvertDefaultToWide(char16_t* dst, int capacity, const char* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(
      btk_encoding_to_wide(dst, capacity, &used, src, length, BTK_ROW_NATIVE_TEXT));
}

int ZelTextConvertDefaultToNative(char* dst, int capacity, const char* src, int length) {
  if (refused(dst, capacity, src, length)) return ZEL_TK_BAD_INPUTS;
  int used = 0;
  return zel_status_from_btk(
      btk_encoding_to_native(dst, capacity, &used, src, length, BTK_ROW_NATIVE_TEXT));
}

// ---- small tables and values ----------------------------------------------------------

int zel_named_entry_lookup(ZelArray table, const char16_t* name, void* value) {
  int count = 0;
  if (ZelArraySizeGet(table, &count) != ZEL_TK_NO_ERROR) return ZEL_TK_BAD_INPUTS;
  if (name == nullptr || value == nullptr) return ZEL_TK_BAD_INPUTS;
  const auto* entries = static_cast<const ZelNamedEntry*>(table);
  for (int i = 0; i < count; ++i) {
    int n = 0;
    while (n < 32 && entries[i].name[n] == name[n] && name[n] != 0) ++n;
    if (n == 32 ? name[32] == 0 : entries[i].name[n] == name[n]) {
      std::memcpy(value, entries[i].value, sizeof entries[i].value);
      return ZEL_TK_NO_ERROR;
    }
  }
  return ZEL_TK_E_NOT_FOUND;
}

int zel_value_two_check(int value, int* out) {
  if (out != nullptr) *out = 2;
  return value == 2 ? ZEL_TK_NO_ERROR : ZEL_TK_GENERAL_ERROR;
}
