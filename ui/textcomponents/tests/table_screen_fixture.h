// The Table on screen: the toolkit started as a program starts it (once per
// process, drawing into windows, or into views with ZV_TABLE_WINDOWLESS),
// Tables made from resource texts in managed dialogs, driven by injected
// pointer, keys and wheel, and judged from their top-level window's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "table_internal.h"
#include "started_toolkit.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/operations.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace table_screen {

inline const char* options(const char* name) { return textcomp_tests::hidden_option(name, "ZV_TABLE_WINDOWLESS"); }

using textcomp_tests::pump;
using textcomp_tests::wait_ms;

/// Columns narrow enough for every cell of a small table to show.
inline const std::string kNarrow = "(t.ColumnWidths 5 5 5 5) ";

using textcomp_tests::texts;
using textcomp_tests::word;

class TableScreenTest : public textcomp_tests::StartedTest {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_once(options, "tablescreen")); }
  void TearDown() override {
    close_dialogs();
    // Keys and buttons let go, the next test starts from rest.
    wait_ms(2 * _ui_get_double_click_time());
  }

  /// A managed dialog holding a Table "t" (and the components given) with
  /// the resources given; the table.
  DBHandle table(const std::string& resources, const std::string& more = "",
                 const std::string& grid = "(Rows 1) (Cols 1) t", std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "s" + std::to_string(++count);
    std::string read, managing;
    const DBHandle d = open_dialog(name,
                                   "(Dialog " + name + " (Components (Table t) " + more +
                                       ") (Resources (.Layout (Grid " + grid + ")) " + resources + "))",
                                   &read, &managing);
    if (messages != nullptr) *messages = read + managing;
    return d != DB_HANDLE_ERROR ? find(d, "t") : d;
  }

  /// Rows r0.., columns c0.., cell (r, k) labelled "rk".
  DBHandle grid_table(int rows, int columns, const std::string& more = "", const std::string& components = "") {
    std::string row_names, column_names;
    for (int r = 0; r < rows; ++r) row_names += " \"r" + std::to_string(r) + "\"";
    for (int k = 0; k < columns; ++k) column_names += " \"c" + std::to_string(k) + "\"";
    const DBHandle t = table("(t.RowNames" + row_names + ") (t.ColumnNames" + column_names + ") " + more, components);
    if (t == DB_HANDLE_ERROR) return t;
    for (int r = 0; r < rows; ++r) {
      std::u16string line;
      for (int k = 0; k < columns; ++k) {
        if (k > 0) line += u'\t';
        for (char ch : std::to_string(r) + std::to_string(k)) line += static_cast<char16_t>(ch);
      }
      const char16_t* text = line.c_str();
      tbl::table_set_row_cell_labels(t, r, 1, &text, false);
    }
    tbl::table_update(t, tbl::kUpdateAll);
    pump();
    return t;
  }

  static int modify(DBHandle c, std::initializer_list<intptr_t> words, std::string* messages = nullptr) {
    const int result = vmodify(c, words, messages);
    pump();
    return result;
  }

  /// An operation through the kernel, as an argument list of words.
  static int op(DBHandle c, int operation, std::initializer_list<intptr_t> words, std::string* messages = nullptr) {
    zvt::CaptureStd capture(2);
    std::vector<intptr_t> list(words);
    list.push_back(0);
    list.push_back(0);
    ui_arg_cursor args(list.data());
    const int result = _ui_krn_do_voperation(c, operation, &args);
    if (messages != nullptr) *messages = capture.text();
    pump();
    return result;
  }
};

/// Whether the table draws into views.
inline bool views() { return _ui_sysdep_index() == 4; }

/// The real window that shows a window or view of the table and where that
/// window or view's top-left corner is on the screen.
inline HWND shown_at(void* part, POINT* corner) {
  if (views()) {
    auto* v = static_cast<ui_view_t*>(part);
    ui_winobj_t* host = _ui_view_root_host(v);
    if (host == nullptr) return nullptr;
    int x = 0, y = 0;
    _ui_view_translate(nullptr, v, &x, &y);
    *corner = POINT{x, y};
    ClientToScreen(host->window, corner);
    return host->window;
  }
  const HWND w = static_cast<HWND>(part);
  RECT r{};
  if (IsWindow(w) != FALSE)
    GetWindowRect(w, &r);
  else
    _uint_vwin_get_window_rect(w, &r);
  *corner = POINT{r.left, r.top};
  HWND real = w;
  while (real != nullptr && IsWindow(real) == FALSE) real = _uint_vwin_get_parent(real);
  return real;
}

inline tbl::Parts* parts(DBHandle t) { return tbl::table_parts(t); }

/// A point of the table (its outer window) on the screen.
inline POINT on_screen(DBHandle t, int x, int y) {
  POINT corner{};
  shown_at(parts(t)->outer, &corner);
  return POINT{corner.x + x, corner.y + y};
}

/// The table's picture as its top-level window holds it, origin at the
/// table's top-left corner.
struct Picture {
  plat::Pixels px;
  POINT origin{};
  uint32_t argb(int x, int y) const {
    const int wx = origin.x + x, wy = origin.y + y;
    if (wx < 0 || wy < 0 || wx >= px.width || wy >= px.height) return 0;
    return px.argb[static_cast<size_t>(wy * px.width + wx)];
  }
  uint32_t at(int x, int y) const { return argb(x, y) & 0xFFFFFF; }
};

inline HWND top_of(DBHandle t) {
  POINT corner{};
  return GetAncestor(shown_at(parts(t)->outer, &corner), GA_ROOT);
}

inline Picture snap(DBHandle t) {
  pump();
  Picture out;
  POINT corner{};
  const HWND shown = shown_at(parts(t)->outer, &corner);
  EXPECT_NE(shown, nullptr);
  if (shown == nullptr) return out;
  const HWND top = GetAncestor(shown, GA_ROOT);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  out.origin = POINT{corner.x - client.x, corner.y - client.y};
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  return out;
}

inline uint32_t rgb_of(int colour) {
  const COLORREF c = _ui_color_to_rgb(colour);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

/// The rectangle of a cell (or a row or column header) in the table.
inline tbl::Rect cell_rect(DBHandle t, int position) {
  tbl::Rect r;
  tbl::table_element_rect(t, position, false, &r);
  return r;
}

// Injected input, as a person gives it.
inline void move_to(POINT at) {
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(at.x, at.y);
  pump();
}
inline void button(bool down, int vk = VK_LBUTTON) {
  zvt::CaptureStd quiet(2);
  plat::inject_button(vk, down);
  pump();
}
inline void click(POINT at, int vk = VK_LBUTTON) {
  move_to(at);
  button(true, vk);
  button(false, vk);
}
/// The middle of a cell on the screen.
inline POINT cell_point(DBHandle t, int position) {
  const tbl::Rect r = cell_rect(t, position);
  return on_screen(t, r.x + r.w / 2, r.y + r.h / 2);
}
inline void key(int vk, std::initializer_list<int> held = {}) {
  zvt::CaptureStd quiet(2);
  for (int h : held) plat::inject_key(h, true);
  plat::inject_key(vk, true);
  plat::inject_key(vk, false);
  for (int h : held) plat::inject_key(h, false);
  pump();
}

/// Actions a callback saw, each with the table's selection at that moment.
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline void record(void* data, void* action) {
  const auto t = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  static const std::pair<int, const char*> kNames[] = {
      {UI_Arm_Action, "Arm"},         {UI_Disarm_Action, "Disarm"},     {UI_Select_Action, "Select"},
      {UI_Activate_Action, "Activate"}, {UI_Key_Action, "Key"},         {UI_Trigger_Action, "Trigger"},
      {UI_RowSelect_Action, "RowSelect"}, {UI_ColumnSelect_Action, "ColumnSelect"}};
  const int a = static_cast<int>(reinterpret_cast<intptr_t>(action));
  std::string line = "?";
  for (const auto& [id, name] : kNames)
    if (id == a) line = name;
  for (int i : TableScreenTest::ints(t, UI_selected_items_Attr)) line += " " + std::to_string(i);
  seen().push_back(line);
}
inline void watch(DBHandle t, std::initializer_list<int> actions) {
  seen().clear();
  for (int a : actions)
    _ui_krn_add_action_callback(t, a, record, reinterpret_cast<void*>(static_cast<uintptr_t>(t)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(a)));
}

}  // namespace table_screen
