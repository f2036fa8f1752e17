// The DrawingArea's tests' fixture: the toolkit started as a program starts
// it (testkit/ui_started.h), dialogs made from resource texts, the
// drawing read back from the window system's pixels, and the pointer and
// keys injected on the virtual clock; callbacks record the actions.
#pragma once

#include "testkit/ui_started.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uicomponents/drawingarea.h"
#include "uikernel/action_ids.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace da_tests {

using namespace zvt::fixture_head;

/// What the callbacks saw: the action's name.
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline void record(void* /*data*/, void* action) {
  static const std::pair<int, const char*> kNames[] = {
      {UI_Move_Action, "Move"},
      {UI_Enter_Action, "Enter"},
      {UI_Exit_Action, "Exit"},
      {UI_LButtonArm_Action, "LButtonArm"},
      {UI_LButtonDisarm_Action, "LButtonDisarm"},
      {UI_LButtonActivate_Action, "LButtonActivate"},
      {UI_LButtonDblClk_Action, "LButtonDblClk"},
      {UI_RButtonArm_Action, "RButtonArm"},
      {UI_RButtonDisarm_Action, "RButtonDisarm"},
      {UI_RButtonActivate_Action, "RButtonActivate"},
      {UI_RButtonDblClk_Action, "RButtonDblClk"},
      {UI_GrabRemoved_Action, "GrabRemoved"},
      {UI_Key_Action, "Key"},
      {UI_Wheel_Action, "Wheel"},
      {UI_Update_Action, "Update"},
      {UI_Resize_Action, "Resize"},
  };
  const auto a = static_cast<int>(reinterpret_cast<intptr_t>(action));
  for (const auto& [id, name] : kNames) {
    if (id == a) seen().emplace_back(name);
  }
}

/// A flagged RGB colour of the toolkit and the pixel the window shows for it.
constexpr int rgb(int r, int g, int b) { return 0x01000000 | (b << 16) | (g << 8) | r; }
constexpr uint32_t argb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

class DrawingAreaTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "datest");
    if (HasFatalFailure()) return;
    seen().clear();
  }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog holding one DrawingArea "da" with the resources given as
  /// "(da.Name value)" texts; the DrawingArea.
  DBHandle area(const std::string& resources = "", std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "d" + std::to_string(++count);
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (DrawingArea da)) (Resources (.Layout (Grid (Rows 1) " +
                                  "(Cols 1) da)) (da.Decorated 0) " + resources + "))",
                              messages);
    return d != DB_HANDLE_ERROR ? find(d, "da") : DB_HANDLE_ERROR;
  }
  static void bind(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions) {
      _ui_krn_add_action_callback(c, action, record, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }
  static ui_drawarea_parts_t* parts(DBHandle c) {
    return static_cast<ui_drawarea_parts_t*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  }
  /// The top-level window that shows the drawing.
  static HWND top_window(DBHandle c) {
    ui_drawarea_parts_t* p = parts(c);
    if (p == nullptr) return nullptr;
    if (started_mode() == Mode::views) return _ui_view_root_host(static_cast<ui_view_t*>(p->drawing))->window;
    return GetAncestor(static_cast<HWND>(p->drawing), GA_ROOT);
  }
  /// A point of the drawing in the top-level window's client area.
  static POINT client_point(DBHandle c, int x, int y) {
    ui_drawarea_parts_t* p = parts(c);
    POINT pt{x, y};
    if (started_mode() == Mode::views) {
      _ui_view_translate(nullptr, static_cast<ui_view_t*>(p->drawing), &pt.x, &pt.y);
    } else {
      ClientToScreen(static_cast<HWND>(p->drawing), &pt);
      ScreenToClient(top_window(c), &pt);
    }
    return pt;
  }
  static POINT screen_point(DBHandle c, int x, int y) {
    POINT pt = client_point(c, x, y);
    ClientToScreen(top_window(c), &pt);
    return pt;
  }
  /// The window system's picture of the top-level window.
  static plat::Pixels picture(DBHandle c) {
    pump();
    plat::Pixels px;
    EXPECT_TRUE(plat::window_pixels(top_window(c), false, px));
    return px;
  }
  /// The pixel at a point of the drawing, as shown.
  static uint32_t pixel(const plat::Pixels& px, DBHandle c, int x, int y) {
    const POINT pt = client_point(c, x, y);
    if (pt.x < 0 || pt.y < 0 || pt.x >= px.width || pt.y >= px.height) return 0;
    return px.argb[static_cast<size_t>(pt.y * px.width + pt.x)];
  }
  static uint32_t shown(DBHandle c, int x, int y) { return pixel(picture(c), c, x, y); }
  /// The drawing window or view painted again.
  static void repaint(DBHandle c) {
    ui_drawarea_parts_t* p = parts(c);
    if (started_mode() == Mode::views) {
      _ui_view_invalidate(static_cast<ui_view_t*>(p->drawing), nullptr);
    } else {
      InvalidateRect(static_cast<HWND>(p->drawing), nullptr, FALSE);
    }
    pump();
  }
  /// The system takes the pointer away (as when a menu or dialog opens).
  static void cancel_mode(DBHandle c) {
    ui_drawarea_parts_t* p = parts(c);
    SendMessageW(started_mode() == Mode::views ? top_window(c) : static_cast<HWND>(p->drawing), WM_CANCELMODE, 0, 0);
    pump();
  }
  /// Whether the drawing window or view has the keyboard focus.
  static bool focused(DBHandle c) {
    ui_drawarea_parts_t* p = parts(c);
    if (started_mode() == Mode::views) return _ui_view_get_focus() == static_cast<ui_view_t*>(p->drawing);
    return GetFocus() == static_cast<HWND>(p->drawing);
  }
  /// The pointer to a point of the drawing.
  static void point_at(DBHandle c, int x, int y) {
    const POINT pt = screen_point(c, x, y);
    plat::inject_mouse_move(pt.x, pt.y);
    pump();
  }
  static void button(int key, bool down) {
    plat::inject_button(key, down);
    pump();
  }
  /// Clicks the left button at a point of the drawing.
  static void click(DBHandle c, int x, int y) {
    point_at(c, x, y);
    button(VK_LBUTTON, true);
    button(VK_LBUTTON, false);
  }
};

}  // namespace da_tests
