// ICU's full case mapping of one code point with a context iterator, which
// its public headers do not declare (ICU exports it from the common
// library). Private to this folder.
#pragma once

#include <unicode/utypes.h>

extern "C" {

/// Next code point around the one being mapped (dir < 0 backward from it,
/// > 0 forward from it, 0 on in the same direction), or < 0 at the end.
typedef UChar32 U_CALLCONV UCaseContextIterator(void* context, int8_t dir);

/// Result: ~c for no change; 0 to 31 the length of *pString; else the
/// mapped code point.
U_CAPI int32_t U_EXPORT2 ucase_toFullLower(UChar32 c, UCaseContextIterator* iter, void* context,
                                           const UChar** pString, int32_t caseLocale);
U_CAPI int32_t U_EXPORT2 ucase_toFullUpper(UChar32 c, UCaseContextIterator* iter, void* context,
                                           const UChar** pString, int32_t caseLocale);
/// ICU's case locale of a locale name (root 1, Turkish 2, Lithuanian 3, ...).
U_CAPI int32_t U_EXPORT2 ucase_getCaseLocale(const char* locale);
}

constexpr int32_t kUcaseMaxStringLength = 0x1f;
constexpr int32_t kUcaseLocRoot = 1;
constexpr int32_t kUcaseLocTurkish = 2;
constexpr int32_t kUcaseLocLithuanian = 3;
