// The OptionMenu's tests' fixture: the toolkit started as a program starts
// it, dialogs made from resource texts with their List and TextArea
// sub-components of the real classes; callbacks record the actions with
// the choice.
#pragma once

#include "testkit/ui_started.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attrcore.h"
#include "uiresources/instances.h"

namespace optm_tests {

using namespace zvt::fixture_head;

// What the callbacks saw: "Action=selected name".
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline std::string selected(DBHandle c) {
  const auto* names = static_cast<char**>(_ui_attr_retrieve_ptr(c, UI_selected_names_Attr));
  return _ui_attr_count(c, UI_selected_names_Attr) == 1 && names != nullptr ? names[0] : "";
}
inline void record(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const auto a = static_cast<int>(reinterpret_cast<intptr_t>(action));
  const char* name = a == UI_Select_Action    ? "Select"
                     : a == UI_Trigger_Action ? "Trigger"
                     : a == UI_Open_Action    ? "Open"
                     : a == UI_Close_Action   ? "Close"
                     : a == UI_Update_Action  ? "Update"
                     : a == UI_Activate_Action ? "Activate"
                                              : "?";
  seen().push_back(std::string(name) + "=" + selected(c));
}

class OptionMenuTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "optmtest");
    if (HasFatalFailure()) return;
    seen().clear();
  }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog holding one OptionMenu "om" with the resources given as
  /// "(om.Name value)" texts; the OptionMenu. Messages said go to messages.
  DBHandle option(const std::string& resources, std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "o" + std::to_string(++count);
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (OptionMenu om)) (Resources (.Layout (Grid (Rows 1) " +
                                  "(Cols 1) om)) " + resources + "))",
                              messages);
    return d != DB_HANDLE_ERROR ? find(d, "om") : DB_HANDLE_ERROR;
  }
  static std::u16string value(DBHandle c) {
    const auto* v = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_value_Attr));
    return v != nullptr ? v : u"";
  }
  static std::vector<std::string> names(DBHandle c) {
    std::vector<std::string> out;
    const auto* v = static_cast<char**>(_ui_attr_retrieve_ptr(c, UI_names_Attr));
    const int n = _ui_attr_count(c, UI_names_Attr);
    for (int i = 0; i < n && v != nullptr; ++i) out.emplace_back(v[i]);
    return out;
  }
  static void bind(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions) {
      _ui_krn_add_action_callback(c, action, record, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }
};

}  // namespace optm_tests
