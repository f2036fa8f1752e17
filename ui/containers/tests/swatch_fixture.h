// The application-defined classes' tests' fixture: the swatch class
// (swatch_class.h) in the started toolkit, dialogs made from resource
// texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "swatch_class.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"

namespace swatch {

using Mode = zvt::UiMode;

class SwatchTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "swatchtest");
    if (HasFatalFailure()) return;
    class_id_ = register_swatch();
    ASSERT_GE(class_id_, UI_BUILTIN_CLASSES);
    heard().clear();
    places().clear();
    refused_attribute() = failing_post() = 0;
  }
  void TearDown() override { close_dialogs(); }

  /// A dialog holding swatch "s" (its resource children named in inside,
  /// made as others) beside a Label, with the resources given.
  DBHandle swatch(const std::string& inside = "", const std::string& others = "", const std::string& resources = "",
                  std::string* out = nullptr) {
    static int count = 0;
    name_ = "sw" + std::to_string(++count);
    std::string messages;
    const DBHandle d = dialog(name_,
                              "(Dialog " + name_ + " (Components (Label l) (Swatch s" + inside + ")" + others +
                                  ") (Resources (l.Label \"beside\") (.Layout (Grid (Rows 1) (Cols 1 1) l s)) " +
                                  resources + "))",
                              &messages);
    if (out != nullptr) *out = messages;
    EXPECT_NE(d, DB_HANDLE_ERROR) << messages;
    return d != DB_HANDLE_ERROR ? find(d, "s") : DB_HANDLE_ERROR;
  }
  /// A child added to c; 0 or -1.
  template <typename... A>
  static int add(DBHandle c, const char* name, const char* klass, A... args) {
    zvt::CaptureStd capture(2);
    return _ui_krn_class_do_operation(c, UI_add_component_Op, name, klass, args..., 0);
  }
  template <typename... A>
  static std::string op(DBHandle c, int operation, A... args) {
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_class_do_operation(c, operation, args...);
    return std::to_string(result) + " " + capture.text();
  }
  static bool said(const std::string& what) {
    for (const std::string& line : heard()) {
      if (line == what) return true;
    }
    return false;
  }

 protected:
  int class_id_ = -1;
  std::string name_;
};

}  // namespace swatch
