// Helpers shared by the older text layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ctw_internal.h"
#include "ctwcfun/services.h"
#include "intl/testing.h"
#include "plat/env.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "testkit/child.h"
#include "testkit/env.h"

/// The variables that decide the language.
inline constexpr const char* kCtwLanguageVariables[] = {
    "LANG", "ZEL_LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "ZEL_DIRECTORY",
    "ALLOW_UNSUPPORTED_LOCALE", "CUSTOM_LOCALE_IS_MULTIBYTE", "CUSTOM_LOCALE_TEXT_DIR",
    "BTK_UNICODE_DISABLED"};

/// ICU reads the C library's locale once per process and keeps it
/// (intl_settle_icu_default): it reads it here, before any test.
class IcuDefaultSettled : public ::testing::Environment {
 public:
  void SetUp() override { intl_settle_icu_default(); }
};
inline ::testing::Environment* const kIcuDefaultSettled =
    ::testing::AddGlobalTestEnvironment(new IcuDefaultSettled);

/// A test that decides the language and the running mode anew in a process
/// that other tests share: it begins where neither the text layer nor this
/// layer has decided anything yet (the run time running) and leaves both,
/// the running mode and the language variables as it found them.
class LanguageAfresh : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    mode_ = btk_unicode_disabled;
    forget();
  }
  void TearDown() override {
    forget();
    btk_unicode_disabled = mode_;
    rtlcore_release();
  }

 private:
  static void forget() {
    intl_forget_start();
    ctw_forget_language();
  }
  static std::vector<std::unique_ptr<zvt::ScopedEnv>> kept() {
    std::vector<std::unique_ptr<zvt::ScopedEnv>> all;
    for (const char* v : kCtwLanguageVariables) {
      all.push_back(std::make_unique<zvt::ScopedEnv>(v, zvt::env_get(v) ? zvt::env_get(v)->c_str() : nullptr));
    }
    return all;
  }
  std::vector<std::unique_ptr<zvt::ScopedEnv>> env_ = kept();
  unsigned char mode_ = 0;
};

/// Collects the message output and the error reports while it lives.
class Capture {
 public:
  Capture() {
    g_self = this;
    ctw_services s{};
    s.message_vprintf = [](const char* f, va_list a) {
      return append(&g_self->messages, f, a);
    };
    s.err_crash_va = [](const char* name, const char* f, va_list a) {
      g_self->reports += std::string(name) + "  :";
      append(&g_self->reports, f, a);
      g_self->reports += "\n";
      return 0;
    };
    s.fatal_error_va = [](const char* name, const char* f, va_list a) {
      g_self->fatal += std::string(name) + ": ";
      append(&g_self->fatal, f, a);
    };
    ctw_services_set(&s);
  }
  ~Capture() {
    ctw_services_set(nullptr);
    g_self = nullptr;
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::string messages;
  std::string reports;
  std::string fatal;

 private:
  static int append(std::string* to, const char* f, va_list a) {
    char buf[4096];
    int n = btk_vsnprintf(buf, sizeof buf, f, a);
    *to += buf;
    return n;
  }
  static inline Capture* g_self = nullptr;
};

/// Runs a python3 expression and gives what it prints (without the last
/// newline); the test fails when python3 fails.
inline std::string python(const std::string& code) {
  const zvt::ChildResult r = zvt::run_child({"python3", "-c", code});
  EXPECT_EQ(r.exit_code, 0) << code << "\n" << r.err;
  std::string out = r.out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

/// Bytes of hexadecimal text.
inline std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

/// UTF-16 units of UTF-16LE bytes.
inline std::u16string utf16_of_le(const std::string& b) {
  std::u16string out;
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                        static_cast<unsigned char>(b[i + 1]) << 8));
  return out;
}

/// Several python bytes expressions in one run (a python start is slow
/// under the sanitizers): the bytes of each.
inline std::vector<std::string> python_bytes_list(const std::vector<std::string>& exprs) {
  std::string code = "import sys\n";
  for (const std::string& e : exprs) code += "sys.stdout.write((" + e + ").hex() + \"\\n\")\n";
  std::string out = python(code);
  std::vector<std::string> result;
  size_t start = 0;
  while (start <= out.size() && result.size() < exprs.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    result.push_back(unhex(out.substr(start, end - start)));
    start = end + 1;
  }
  EXPECT_EQ(result.size(), exprs.size());
  result.resize(exprs.size());
  return result;
}

/// Bytes from a python bytes expression (printed as hex).
inline std::string python_bytes(const std::string& expr) {
  return unhex(python("import sys; sys.stdout.write((" + expr + ").hex())"));
}

/// UTF-16 units of a python str expression.
inline std::u16string python_utf16(const std::string& expr) {
  return utf16_of_le(python_bytes("(" + expr + ").encode(\"utf-16-le\")"));
}

inline void unset_env(std::initializer_list<const char*> names) {
  for (const char* n : names) SetEnvironmentVariableA(n, nullptr);
}
