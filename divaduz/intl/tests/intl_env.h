// What the intl tests share: the encoding numbers they convert with and a
// language environment holding only what a test sets.
#pragma once

#include "plat/env.h"

namespace intl_test {

inline constexpr int kUtf16le = 2, kUtf16be = 3, kLatin1 = 11, kLatin9 = 25, kCp1252 = 37,
                     kGb2312 = 45, kSjis = 47, kEucKr = 48, kEucJp = 49, kIbm954 = 50,
                     kIso2022jp = 60;

// Removes every variable the language set-up and the converters read.
inline void clean_env() {
  for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE",
                        "BTK_UNICODE_DISABLED", "BTK_UNICODE_PRINT_INIT_STATUS",
                        "BTK_UNICODE_ALWAYS_USE_FALLBACK"})
    SetEnvironmentVariableA(v, nullptr);
}

}  // namespace intl_test
