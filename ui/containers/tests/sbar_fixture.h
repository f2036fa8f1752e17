// The ScrollBar's tests' fixture: the toolkit started as a program starts
// it (testkit/ui_started.h), dialogs made from resource texts, the
// pointer, keys and wheel injected and the virtual clock moved; callbacks
// record the actions with the position.
#pragma once

#include "testkit/ui_started.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiplatform/vwin.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace sbar_tests {

using namespace zvt::fixture_head;

// What the callbacks saw: "Action=position".
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline void record(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  static const char* const kNames[] = {"", "Arm", "Disarm", "", "", "", "", "Update"};
  seen().push_back(std::string(kNames[reinterpret_cast<intptr_t>(action)]) + "=" +
                   std::to_string(_ui_attr_retrieve_int(c, UI_integer_Attr)));
}

/// Arrows and the natural thumb of 20, as the MenuPane asks.
inline DBHandle item_height_20(DBHandle sb) {
  _ui_attr_modify_int(sb, UI_list_item_height_Attr, reinterpret_cast<const void*>(intptr_t{20}));
  return sb;
}

class ScrollBarTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "sbartest");
    if (HasFatalFailure()) return;
    seen().clear();
  }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog holding one ScrollBar "sb" with the resources given as
  /// "(sb.Name value)" texts (the first of a name counts); the bar. Its
  /// Length, unless given, makes the dialog hold a bar of 200 pixels.
  DBHandle bar(const std::string& resources, std::string* messages = nullptr) {
    // The resource manager keeps every resource it read by its name.
    static int count = 0;
    const std::string name = "d" + std::to_string(++count);
    const DBHandle d = dialog(
        name,
        "(Dialog " + name + " (Components (ScrollBar sb)) (Resources (.Layout (Grid (Rows 1) " +
            "(Cols 1) sb)) " + resources + " (sb.Length 40)))",
        messages);
    return d != DB_HANDLE_ERROR ? find(d, "sb") : DB_HANDLE_ERROR;
  }
  static void bind(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions) {
      _ui_krn_add_action_callback(c, action, record,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }

  /// A part's rectangle in the bar as the window system holds it:
  /// increase 0, decrease 1, thumb 2; all 0 when the part is hidden.
  static RECT part_rect(DBHandle c, int part) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    if (p == nullptr) return RECT{-1, -1, -1, -1};
    if (started_mode() == Mode::views) {
      auto* v = static_cast<ui_view_t**>(p[1])[part];
      if (v->hidden != 0) return RECT{};
      return RECT{v->base.x, v->base.y, v->base.x + v->base.width, v->base.y + v->base.height};
    }
    HWND child = static_cast<HWND*>(p[1])[part];
    if (_uint_vwin_is_visible(child) == FALSE) return RECT{};
    RECT r{}, b{};
    _uint_vwin_get_window_rect(child, &r);
    GetWindowRect(static_cast<HWND>(p[0]), &b);
    return RECT{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top};
  }
  /// A point of a component (its main window or view) on the screen.
  static POINT screen_point(DBHandle c, int x, int y) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    POINT pt{x, y};
    if (started_mode() == Mode::views) {
      auto* v = static_cast<ui_view_t*>(p[0]);
      _ui_view_translate(nullptr, v, &pt.x, &pt.y);
      ClientToScreen(_ui_view_root_host(v)->window, &pt);
    } else if (const auto w = static_cast<HWND>(p[0]); IsWindow(w) != FALSE) {
      ClientToScreen(w, &pt);
    } else {
      _uint_vwin_client_to_screen(w, &pt);
    }
    return pt;
  }
  /// The pointer moved to a point of a component.
  static void point_at(DBHandle c, int x, int y) {
    const POINT pt = screen_point(c, x, y);
    plat::inject_mouse_move(pt.x, pt.y);
    pump();
  }
  static void press(bool down) {
    plat::inject_button(VK_LBUTTON, down);
    pump();
  }
  /// The bar placed at (0, 0) with that size.
  static void place(DBHandle c, int width, int height) {
    ASSERT_EQ(_ui_krn_resize(c, 0, 0, width, height), 0);
    pump();
  }
};

}  // namespace sbar_tests
