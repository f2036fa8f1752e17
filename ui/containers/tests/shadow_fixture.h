// The Shadow's tests' fixture: the toolkit started as a program starts it,
// dialogs from resource texts holding shadows over basic components, the
// pointer injected; callbacks record the shadow's actions with its target.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sbar_fixture.h"
#include "shadow_internal.h"
#include "testkit/capture.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"

namespace shadow_tests {

using sbar_tests::Mode;
using zvt::pump;

// What the callbacks saw: "Action" or "Action@target(x,y)".
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline const char* action_name(int action) {
  switch (action) {
#define SHADOW_ACTION_NAME(id, name) \
  case id: return #name;
    UI_ACTION_ROWS(SHADOW_ACTION_NAME)
#undef SHADOW_ACTION_NAME
    default: return "?";
  }
}
inline void record(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int a = static_cast<int>(reinterpret_cast<intptr_t>(action));
  std::string line = action_name(a);
  if (a == UI_Enter_Action || a == UI_Exit_Action || a == UI_Move_Action) {
    const auto target = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_shadow_target_Attr));
    const char* name = target != DB_HANDLE_ERROR ? db_key_name(target) : "none";
    line += std::string("@") + (name != nullptr ? name : "?") + "(" +
            std::to_string(_ui_attr_retrieve_int(c, UI_shadow_target_x_Attr)) + "," +
            std::to_string(_ui_attr_retrieve_int(c, UI_shadow_target_y_Attr)) + ")";
  }
  seen().push_back(line);
}

class ShadowTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "shadowtest");
    if (HasFatalFailure()) return;
    seen().clear();
  }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog of a unique name from the components and resources given
  /// (".Layout" and the rest as resource texts).
  /// after follows the dialog in the text (the sub-layouts it names).
  DBHandle make(const std::string& components, const std::string& resources,
                std::string* messages = nullptr, const std::string& after = "") {
    static int count = 0;
    const std::string name = "sd" + std::to_string(++count);
    return dialog(name,
                  "(Dialog " + name + " (Components " + components + ") (Resources " + resources +
                      "))" + after,
                  messages);
  }
  /// A shadow named name over the component over added to dialog d, with
  /// the attribute pairs given; the shadow.
  template <typename... A>
  static DBHandle add_shadow(DBHandle d, const char* name, const char* over, A... more) {
    if (_ui_krn_do_operation(d, UI_add_component_Op, name, "Shadow", UI_component_Attr, over,
                             more..., 0) != 0)
      return DB_HANDLE_ERROR;
    pump();
    return find(d, name);
  }
  /// Two push buttons a and b side by side, shadow s over a.
  DBHandle two_buttons(std::string* messages = nullptr) {
    const DBHandle d = make("(PushButton a) (PushButton b)",
                            "(.Layout (Grid (Rows 1) (Cols 1 1) a b)) (a.Label \"Go\") (b.Label "
                            "\"Stop\") (a.Width 100) "
                            "(a.Height 50) (b.Width 60) (b.Height 50)",
                            messages);
    if (d == DB_HANDLE_ERROR || add_shadow(d, "s", "a") == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
    return d;
  }
  static DBHandle handle(DBHandle c, int id) {
    return static_cast<DBHandle>(_ui_attr_retrieve_int(c, id));
  }
  static void bind(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions) {
      _ui_krn_add_action_callback(c, action, record,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }
  /// The actions queued so far run, as the event loop runs them.
  static void run_actions() {
    while (_ui_process_queued_action() != 0) {}
  }
  static std::vector<std::string> take_seen() {
    run_actions();
    std::vector<std::string> out;
    out.swap(seen());
    return out;
  }
  /// Pointer motion as the back ends hand it on, relative to a shadow of
  /// size w, h.
  static void shadow_motion(DBHandle s, int x, int y, int w, int h) {
    shadow::motion_entry(s, x, y, w, h);
  }
  /// The operation's messages.
  static std::string said(const std::function<void()>& f) {
    zvt::CaptureStd capture(2);
    f();
    return capture.text();
  }
};

}  // namespace shadow_tests
