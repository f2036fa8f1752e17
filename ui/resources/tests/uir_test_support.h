// Helpers of the resources' tests: native text in Unicode mode, every toolkit
// message printed, messages captured, and wide texts made and freed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "intl/i18n.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/classes.h"
#include "uikernel/platform_upcalls.h"

/// Unicode mode for conversions, and the internal audience, so that every
/// message of the code under test reaches the error output.
class UirEnvironment : public ::testing::Environment {
 public:
  static const char* options(const char* name) {
    return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
  }
  void SetUp() override {
    i18n_static_start();
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = options;
    ui_platform_upcalls_install(fake);
  }
};

/// The error output of body.
template <typename F>
std::string uir_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

/// The standard output of body.
template <typename F>
std::string uir_stdout_of(F&& body) {
  zvt::CaptureStd capture(1);
  body();
  return capture.text();
}

/// A memory-manager wide text as a string, freed.
inline std::u16string uir_take(WCHAR* text) {
  std::u16string out = text != nullptr ? std::u16string(text) : std::u16string(u"<null>");
  freemem(text);
  return out;
}

inline std::string uir_take(char* text) {
  std::string out = text != nullptr ? std::string(text) : std::string("<null>");
  freemem(text);
  return out;
}

/// Wide text of ASCII or UTF-8 for expectations.
std::u16string uir_w(const std::string& utf8);
/// UTF-8 of a wide text for messages.
std::string uir_n(const std::u16string& wide);

/// A toolkit database for kernel tests under a fresh "UI" key (*ui): the
/// attribute database, the manager's roots, the global device hash and the
/// built-in classes made with provider's methods (null: classes without
/// methods, whose start's messages are swallowed).
void uir_kernel_start(DBHandle* ui, ui_get_methods_fn provider);
/// Ends what uir_kernel_start began, once the devices are gone.
void uir_kernel_stop();

/// Gives a fixture class the value of attribute id unless it has one.
void uir_class_value(DBHandle class_key, int id, const void* data);
/// The values every fixture class carries: label, visibility, sensitivity,
/// the name hash, help and style texts, palettes, component sets and sizes.
void uir_class_common_values(DBHandle class_key);
