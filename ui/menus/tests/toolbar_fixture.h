// The toolbars' tests' fixture: dialogs made from resource texts on the
// menus' started toolkit, their components found by name, the pointer and
// the button driven through the platform's input, and the messages the
// toolkit reported.
#pragma once

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "uikernel/action_list.h"
#include "uiresources/mgr_devices.h"

namespace menu_tests {

class ToolBarFixture : public MenuTest {
 protected:
  void TearDown() override {
    zvt::CaptureStd quiet(2);
    for (DBHandle d : devices_) {
      if (db_key_is_valid(d) != 0) _ui_krn_destroy_tree(d);
    }
    devices_.clear();
    MenuTest::TearDown();
  }
  /// A dialog made from the text and managed; its messages into said.
  DBHandle dialog(const std::string& text, std::string* said = nullptr) {
    static int n = 0;
    const std::string name = "tbdlg" + std::to_string(++n);
    std::string body = text;
    body.replace(body.find("NAME"), 4, name);
    zvt::CaptureStd capture(2);
    const DBHandle d =
        _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), body.c_str(), 0);
    if (d != DB_HANDLE_ERROR) {
      devices_.push_back(d);
      _ui_attr_modify_int(d, UI_dialog_style_Attr, reinterpret_cast<const void*>(intptr_t{1}));
      _ui_mgr_manage(name.c_str());
      pump();
    }
    if (said != nullptr) *said = capture.text();
    return d;
  }
  static DBHandle find(DBHandle d, const char* name) { return _ui_krn_find_in_device(d, name); }
  static std::vector<int> rect(DBHandle c) {
    return {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  }
  static std::string text(DBHandle c, int attribute) {
    const auto* s = static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
    return s != nullptr ? s : "";
  }
  // The component's point on the screen.
  static POINT screen_point(DBHandle c, int x, int y) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    POINT pt{x, y};
    if (p == nullptr) return pt;
    if (views()) {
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
  static void point_at(DBHandle c, int x, int y) {
    const POINT pt = screen_point(c, x, y);
    plat::inject_mouse_move(pt.x, pt.y);
    pump();
  }
  static void press(bool down) {
    plat::inject_button(VK_LBUTTON, down);
    pump();
  }
  static void click_at(DBHandle c, int x, int y) {
    point_at(c, x, y);
    press(true);
    press(false);
  }
  // The dialog in front at (100, 100) with that size.
  void show(DBHandle d, int width, int height) {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_resize(d, 100, 100, width, height), 0);
    SetForegroundWindow(outer(d));
    pump();
  }
  // Records the component's Activate callbacks into activated().
  static std::vector<std::string>& activated() {
    static std::vector<std::string> list;
    return list;
  }
  static void on_activate(void* data, void*) {
    const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
    activated().push_back(db_key_name(c));
  }
  static void listen(DBHandle c, int action = 4) {
    _ui_krn_add_action_callback(c, action, on_activate, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                nullptr);
  }
  std::vector<DBHandle> devices_;
};

}  // namespace menu_tests
