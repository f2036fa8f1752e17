// The value classes' tests' fixture (SpinBox, ProgressBar, Slider,
// ThumbWheel): the toolkit started as a program starts it in the suite's
// display mode, a dialog holding one component "v" made from a resource
// text, the pointer, keys and wheel injected, the virtual clock moved, the
// callbacks recording the actions with the value, and the dialog's pixels
// as the window system shows them.
#pragma once

#include <set>

#include "testkit/ui_started.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/geometry.h"
#include "uiplatform/colors.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"

namespace value_tests {

using namespace zvt::fixture_head;

// What the callbacks saw: "Action=value".
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline void record(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  static const char* const kNames[] = {"", "Arm", "Disarm", "", "Activate", "", "", "Update"};
  const auto a = reinterpret_cast<intptr_t>(action);
  seen().push_back(std::string(a >= 0 && a < 8 ? kNames[a] : "?") + "=" +
                   std::to_string(_ui_attr_retrieve_int(c, UI_integer_Attr)));
}

/// The ARGB pixel of a toolkit colour.
inline uint32_t argb(int color) {
  const COLORREF rgb = _ui_color_to_rgb(color);
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(rgb)) << 16) |
         (static_cast<uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

// A component's picture as the top-level window shows it.
struct picture {
  plat::Pixels px;
  POINT origin{};  // the component's corner in px
  uint32_t at(int x, int y) const {
    const int wx = origin.x + x, wy = origin.y + y;
    if (wx < 0 || wy < 0 || wx >= px.width || wy >= px.height) return 0;
    return px.argb[static_cast<size_t>(wy * px.width + wx)];
  }
  std::vector<uint32_t> area(const RECT& r) const {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out.push_back(at(x, y));
    }
    return out;
  }
  /// The run of colour along row y (or column x when vertical) from start:
  /// the first and one past the last position holding it, [-1, -1) none.
  std::pair<int, int> run(uint32_t colour, int across, int from, int to, bool vertical) const {
    int first = -1, last = -1;
    for (int along = from; along < to; ++along) {
      if ((vertical ? at(across, along) : at(along, across)) != colour) continue;
      if (first < 0) first = along;
      last = along + 1;
    }
    return {first, last};
  }
};

// A refused change of the application and what it says.
struct RefusalCase {
  int attribute;
  intptr_t value;
  const char* message;
};

class ValueTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "valuetest");
    if (HasFatalFailure()) return;
    seen().clear();
  }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog holding one component "v" of the class with the resources
  /// given as "(v.Name value)" texts; the component, or DB_HANDLE_ERROR.
  DBHandle make(const char* cls, const std::string& resources, std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "vd" + std::to_string(++count);
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (" + cls + " v)) (Resources " +
                                  "(.Layout (Grid (Rows 1) (Cols 1) v)) " + resources + "))",
                              messages);
    return d != DB_HANDLE_ERROR ? find(d, "v") : DB_HANDLE_ERROR;
  }
  static void bind(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions) {
      _ui_krn_add_action_callback(c, action, record,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }
  /// The component's main window, or its views' host window.
  static HWND top_window(DBHandle c) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    if (started_mode() == Mode::views)
      return _ui_view_root_host(static_cast<ui_view_t*>(p[0]))->window;
    HWND w = static_cast<HWND>(p[0]);
    // A virtual child window lives in its host's.
    if (IsWindow(w) == FALSE) w = _uint_vwin_get_parent(w);
    return GetAncestor(w, GA_ROOT);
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
  static void point_at(DBHandle c, int x, int y) {
    const POINT pt = screen_point(c, x, y);
    plat::inject_mouse_move(pt.x, pt.y);
    pump();
  }
  static void press(bool down) {
    plat::inject_button(VK_LBUTTON, down);
    pump();
  }
  /// The component placed at (0, 0) with that size.
  static void place(DBHandle c, int width, int height) {
    ASSERT_EQ(_ui_krn_resize(c, 0, 0, width, height), 0);
    pump();
  }
  /// Points at (x, y) of c, whose look there fades from colour 12 to 9 on
  /// hover: the old look first, a mix of both halfway, the new at the end;
  /// views, which have no transitions, show the new look at once. The
  /// pictures are kept as <name>_fade_*.
  static void expect_fade(DBHandle c, int x, int y, const std::string& name) {
    const auto shown = [&](const std::string& when) { return snap(c, name + "_fade_" + when).at(x, y); };
    EXPECT_EQ(shown("rest"), argb(12));
    point_at(c, x, y);
    if (started_mode() == Mode::views) {
      EXPECT_EQ(shown("hot"), argb(9)) << "no transitions without windows";
      return;
    }
    EXPECT_EQ(shown("start"), argb(12)) << "the old look first";
    wait_ms(100);
    const uint32_t half = shown("half");
    EXPECT_NE(half, argb(12));
    EXPECT_NE(half, argb(9));
    EXPECT_GT((half >> 16) & 0xFF, 0u) << "part red";
    EXPECT_GT(half & 0xFF, 0u) << "part blue";
    wait_ms(100);
    EXPECT_EQ(shown("hot"), argb(9));
    plat::inject_mouse_move(1900, 1000);
    pump();
  }
  /// The component's picture, kept as value_<mode>_<name>.png.
  static picture snap(DBHandle c, const std::string& name) {
    pump();
    picture out;
    const HWND top = top_window(c);
    out.origin = screen_point(c, 0, 0);
    ScreenToClient(top, &out.origin);
    EXPECT_TRUE(plat::window_pixels(top, false, out.px));
    const std::string file = std::string(ZV_SNAP_DIR) + "/value_" +
                             (started_mode() == Mode::views ? "views_" : "windows_") + name +
                             ".png";
    EXPECT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
    return out;
  }
};

}  // namespace value_tests
