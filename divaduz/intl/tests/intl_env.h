// What the intl tests share: the encoding numbers they convert with, a
// language environment holding only what a test sets, and a fixture for
// tests of the module's start.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "intl/testing.h"
#include "plat/env.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"

namespace intl_test {

inline constexpr int kUtf16le = 2, kUtf16be = 3, kLatin1 = 11, kLatin9 = 25, kCp1252 = 37,
                     kGb2312 = 45, kSjis = 47, kEucKr = 48, kEucJp = 49, kIbm954 = 50,
                     kIso2022jp = 60;

// Every variable the language set-up and the converters read.
inline constexpr const char* kLanguageVariables[] = {
    "LANG", "ZEL_LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE",
    "BTK_UNICODE_DISABLED", "BTK_UNICODE_PRINT_INIT_STATUS", "BTK_UNICODE_ALWAYS_USE_FALLBACK"};

// Removes every variable the language set-up and the converters read.
inline void clean_env() {
  for (const char* v : kLanguageVariables) SetEnvironmentVariableA(v, nullptr);
}

/// ICU reads the C library's locale once per process and keeps it
/// (intl_settle_icu_default): it reads it here, before any test.
class IcuDefaultSettled : public testing::Environment {
 public:
  void SetUp() override { intl_settle_icu_default(); }
};
inline testing::Environment* const kIcuDefaultSettled =
    testing::AddGlobalTestEnvironment(new IcuDefaultSettled);

/// A test of the module's start in a process that other tests share: it
/// begins with the text layer as a process that never started it (the run
/// time itself running) and the language variables removed, and leaves the
/// layer, the running mode and the variables as it found them.
class RestartedText : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    mode_ = btk_unicode_disabled;
    intl_forget_start();
  }
  void TearDown() override {
    intl_forget_start();
    btk_unicode_disabled = mode_;
    rtlcore_release();
  }

 private:
  static std::vector<std::unique_ptr<zvt::ScopedEnv>> removed() {
    std::vector<std::unique_ptr<zvt::ScopedEnv>> kept;
    for (const char* v : kLanguageVariables) kept.push_back(std::make_unique<zvt::ScopedEnv>(v, nullptr));
    return kept;
  }
  std::vector<std::unique_ptr<zvt::ScopedEnv>> env_ = removed();
  unsigned char mode_ = 0;
};

}  // namespace intl_test
