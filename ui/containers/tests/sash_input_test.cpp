// The Sash's bar under the injected pointer in both windowed modes: an
// inverted outline dragged within the movable range and the bar moved on
// release, the bar moved live with Tracking and dragging with contents
// on, Activate on a double click only. Dragging with contents is set for
// the whole program (the option UI_DRAG_FULL_WINDOWS), as a user sets it.
#include <set>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "sash_fixture.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uistyles/styles.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace sash_tests {
namespace {

std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
void record(void* data, void* /*action*/) { seen().push_back(static_cast<const char*>(data)); }

ui_platform_upcalls g_before{};
// The option set as a user sets it; the others as the test kit answers.
const char* options(const char* name) {
  if (std::string(name) == "UI_DRAG_FULL_WINDOWS") return "T";
  return g_before._ui_getenv_hidden != nullptr ? g_before._ui_getenv_hidden(name) : nullptr;
}

class SashInputTest : public SashTest {
 public:
  void SetUp() override {
    SashTest::SetUp();
    if (HasFatalFailure()) return;
    // Read once by the back end, at the first drag.
    static const bool installed = [] {
      ui_platform_upcalls p{};
      p._ui_getenv_hidden = options;
      g_before = ui_platform_upcalls_install(p);
      return true;
    }();
    (void)installed;
    seen().clear();
  }

  /// A sash of the fixture, its Move and Activate recorded.
  DBHandle bound(const std::string& resources) {
    const DBHandle s = sash(resources);
    if (s == DB_HANDLE_ERROR) return s;
    _ui_krn_add_action_callback(s, UI_Move_Action, record, const_cast<char*>("Move"), nullptr);
    _ui_krn_add_action_callback(s, UI_Activate_Action, record, const_cast<char*>("Activate"), nullptr);
    return s;
  }

  static void* main_part(DBHandle c) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    return p != nullptr ? p[0] : nullptr;
  }
  /// The top-level window that shows component c.
  static HWND top_window(DBHandle c) {
    if (zvt::started_ui_mode() == Mode::views)
      return _ui_view_root_host(static_cast<ui_view_t*>(main_part(c)))->window;
    return GetAncestor(static_cast<HWND>(main_part(c)), GA_ROOT);
  }
  /// A point of the sash on the screen.
  static POINT screen_point(DBHandle c, int x, int y) {
    POINT pt{x, y};
    if (zvt::started_ui_mode() == Mode::views) {
      auto* v = static_cast<ui_view_t*>(main_part(c));
      _ui_view_translate(nullptr, v, &pt.x, &pt.y);
      ClientToScreen(_ui_view_root_host(v)->window, &pt);
    } else {
      ClientToScreen(static_cast<HWND>(main_part(c)), &pt);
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

  /// The sash's picture, as its top-level window holds it: one pixel a
  /// point of the sash.
  struct picture {
    plat::Pixels px;
    POINT origin{};
    uint32_t at(int x, int y) const {
      return px.argb[static_cast<size_t>((origin.y + y) * px.width + origin.x + x)];
    }
  };
  picture snap(DBHandle c, const std::string& name) {
    picture out;
    const HWND top = top_window(c);
    // The whole window, as the outline is drawn over it.
    const POINT at = screen_point(c, 0, 0);
    RECT frame{};
    GetWindowRect(top, &frame);
    out.origin = POINT{at.x - frame.left, at.y - frame.top};
    EXPECT_TRUE(plat::window_pixels(top, true, out.px));
    const std::string file = std::string(ZV_SNAP_DIR) + "/sash_" +
                             (zvt::started_ui_mode() == Mode::views ? "views_" : "windows_") +
                             name + ".png";
    EXPECT_TRUE(plat::snapshot_png(top, true, file.c_str())) << file;
    return out;
  }

};

// The columns (x) of the sash, at height y, where after differs from
// before by inversion of every colour bit.
std::set<int> inverted_columns(const SashInputTest::picture& before,
                               const SashInputTest::picture& after, int width, int y) {
  std::set<int> out;
  for (int x = 0; x < width; ++x)
    if ((after.at(x, y) & 0xFFFFFF) == (~before.at(x, y) & 0xFFFFFF)) out.insert(x);
  return out;
}
std::set<int> columns(int from, int count) {
  std::set<int> out;
  for (int x = from; x < from + count; ++x) out.insert(x);
  return out;
}

TEST_P(SashInputTest, TheOutlineStopsAtBothEndsAndTheReleaseMovesTheBarOnce) {
  const DBHandle s = bound("(.Decorated 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  // The bar over 100..105; it moves within 20..140 (the children's minimums).
  point_at(s, 103, 20);
  const picture rest = snap(s, "rest");
  press(true);
  EXPECT_EQ(get(s, UI_display_flags_Attr), 2) << "pressed";
  struct Step {
    const char* name;
    int pointer_x;
    int outline_at;
  } const steps[] = {{"outline_far", 400, 140}, {"outline_near", -300, 20}, {"outline_inside", 63, 60}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    point_at(s, step.pointer_x, 20);
    const picture dragged = snap(s, step.name);
    for (int y : {0, 20, 39})
      EXPECT_EQ(inverted_columns(rest, dragged, 156, y), columns(step.outline_at, 6)) << y;
    EXPECT_TRUE(seen().empty()) << "no Move while dragging an outline";
    EXPECT_EQ(rect_of(a_), (Rect{0, 0, 100, 40})) << "the children stay";
  }
  point_at(s, 400, 20);
  press(false);
  EXPECT_EQ(seen(), std::vector<std::string>{"Move"});
  EXPECT_EQ(get(s, UI_fine_sash_position_Attr), 120);
  EXPECT_EQ(rect_of(a_), (Rect{0, 0, 140, 40}));
  EXPECT_EQ(rect_of(b_), (Rect{146, 0, 10, 40}));
  EXPECT_EQ(position(s), 100);
  const picture after = snap(s, "released");
  EXPECT_EQ(inverted_columns(rest, after, 156, 20).count(140), 0u) << "the outline is gone";
}

TEST_P(SashInputTest, TrackingWithContentsMovesTheBarAtEachStep) {
  const DBHandle s = bound("(.Decorated 1) (.Tracking 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  point_at(s, 103, 20);
  press(true);
  const int steps[] = {113, 123, 500};
  const int widths[] = {110, 120, 140};
  for (int i = 0; i < 3; ++i) {
    point_at(s, steps[i], 20);
    EXPECT_EQ(seen().size(), static_cast<size_t>(i + 1)) << steps[i];
    EXPECT_EQ(rect_of(a_), (Rect{0, 0, widths[i], 40})) << steps[i];
    EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), widths[i]);
  }
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Move", "Move", "Move"})) << "the release adds none";
}

TEST_P(SashInputTest, ADoubleClickActivatesAndAPressWithADragDoesNot) {
  const DBHandle s = bound("(.Decorated 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  point_at(s, 103, 20);
  press(true);
  press(false);
  EXPECT_TRUE(seen().empty()) << "one click";
  press(true);
  press(false);
  EXPECT_EQ(seen(), std::vector<std::string>{"Activate"});
  zvt::wait_ms(static_cast<int>(GetDoubleClickTime()) + 1);
  seen().clear();
  // Later than the double-click time: a press of its own, and its drag
  // moves the bar.
  press(true);
  point_at(s, 93, 20);
  press(false);
  EXPECT_EQ(seen(), std::vector<std::string>{"Move"});
  EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), 90);
}

TEST_P(SashInputTest, AnInsensitiveBarIgnoresPresses) {
  const DBHandle s = bound("(.Decorated 1) (.Sensitive 0)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  point_at(s, 103, 20);
  press(true);
  point_at(s, 63, 20);
  press(false);
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), 100);
}

// Where no child covers it, the sash shows its BackgroundColor.
TEST_P(SashInputTest, TheMainAreaShowsTheBackgroundColour) {
  const DBHandle s = bound("(.Decorated 1) (.BackgroundColor 12)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(a_, UI_top_offset_Attr, reinterpret_cast<const void*>(intptr_t{4})), 0);
  place(s, 156, 44);
  ASSERT_EQ(rect_of(a_), (Rect{0, 4, 100, 40}));
  const picture p = snap(s, "background");
  const COLORREF c = _ui_color_to_rgb(12);
  const uint32_t want = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  for (int x : {0, 50, 99}) EXPECT_EQ(p.at(x, 1) & 0xFFFFFF, want) << x;
  EXPECT_NE(p.at(50, 10) & 0xFFFFFF, want) << "the child covers the rest";
  if (zvt::started_ui_mode() == Mode::views) return;
  // The main window lets a point of its own background through to what
  // lies beneath; a point over a child is its own.
  const auto hit = [&](int x, int y) {
    const POINT pt = screen_point(s, x, y);
    return SendMessageW(static_cast<HWND>(main_part(s)), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  };
  EXPECT_EQ(hit(50, 1), HTTRANSPARENT);
  EXPECT_EQ(hit(50, 10), HTCLIENT);
}

// A style whose bar has a hot look: the bar lights while the pointer is
// over it, shows pressed while held, and the insensitive look when the
// sash is insensitive.
TEST_P(SashInputTest, TheBarsLookFollowsThePointerAndTheSensitivity) {
  ASSERT_GE(_ui_style_load_file("sashhot.sdf", 0, -1,
                                "[SashVertButton]\nBGColor = Blue\n[SashVertButton(Hot)]\nBGColor = Red\n"
                                "[SashVertButton(Pressed)]\nBGColor = Green\n"
                                "[SashVertButton(Disabled)]\nBGColor = Yellow\n"),
            0);
  const DBHandle s = bound("(.Decorated 1) (.Style \"sashhot.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  struct Step {
    const char* name;
    int pointer_x;  // -1: the button released, -2: made insensitive
    bool down;
    int flags;
    uint32_t colour;
  } const steps[] = {{"bar_rest", 50, false, 0, 0x0000FF},   {"bar_hot", 103, false, 1, 0xFF0000},
                     {"bar_pressed", 103, true, 2, 0x00FF00}, {"bar_released", -1, false, 1, 0xFF0000},
                     {"bar_left", 50, false, 0, 0x0000FF},   {"bar_insensitive", -2, false, 0, 0xFFFF00}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.pointer_x == -2) {
      EXPECT_EQ(modify(s, UI_sensitive_Attr, 0), "");
    } else if (step.pointer_x == -1) {
      press(false);
    } else {
      point_at(s, step.pointer_x, 20);
      if (step.down) press(true);
    }
    pump();
    EXPECT_EQ(get(s, UI_display_flags_Attr), step.flags);
    const picture p = snap(s, step.name);
    // Inside the frame the windowless views draw round the view under the
    // pointer.
    for (int x : {102, 103}) EXPECT_EQ(p.at(x, 35) & 0xFFFFFF, step.colour) << x;
  }
}

// The bar turning hot fades over only where its style gives that change
// a transition time; the windowless views never fade.
TEST_P(SashInputTest, TheBarFadesToHotOnlyWithTheStylesTransitionTime) {
  struct Case {
    const char* file;
    const char* hot;
    bool fades;
  } const cases[] = {
      {"sashnofade.sdf", "[SashVertButton(Hot)]\nBGColor = Red\n", false},
      {"sashfade.sdf", "[SashVertButton(Hot)]\nTransitionDuration = 150\nBGColor = Red\n",
       zvt::started_ui_mode() == Mode::windows},
  };
  constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ASSERT_GE(_ui_style_load_file(k.file, 0, -1, (std::string("[SashVertButton]\nBGColor = Blue\n") + k.hot).c_str()),
              0);
    const DBHandle s = bound(std::string("(.Decorated 1) (.Style \"") + k.file + "\")");
    ASSERT_NE(s, DB_HANDLE_ERROR);
    place(s, 156, 40);
    point_at(s, 50, 20);
    plat::advance_clock(1000);
    pump();
    // The bar's middle as the window shows it.
    const auto shown = [&] {
      picture p;
      const HWND top = top_window(s);
      const POINT at = screen_point(s, 0, 0);
      RECT frame{};
      GetWindowRect(top, &frame);
      p.origin = POINT{at.x - frame.left, at.y - frame.top};
      EXPECT_TRUE(plat::window_pixels(top, true, p.px));
      return p.at(103, 35) & 0xFFFFFF;
    };
    ASSERT_EQ(shown(), kBlue) << "at rest";
    point_at(s, 103, 20);
    EXPECT_EQ(shown() == kBlue, k.fades) << "just after the pointer came";
    // The frames of the transition's time: a blend of the two looks.
    bool blended = false;
    for (int i = 0; i < 8; ++i) {
      plat::advance_clock(25);
      pump();
      const uint32_t now = shown();
      blended = blended || (now != kBlue && now != kRed);
    }
    EXPECT_EQ(blended, k.fades);
    EXPECT_EQ(shown(), kRed) << "once the transition ran";
    point_at(s, 50, 20);
    close_dialogs();
  }
}

// Without a DragCursor of its own the bar takes the default for its
// orientation.
TEST_P(SashInputTest, TheBarsCursorFollowsTheOrientation) {
  const DBHandle s = bound("(.Decorated 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(s, UI_drag_cursor_Attr)), "UI vert sash cursor image");
  EXPECT_EQ(modify(s, UI_orientation_Attr, 1), "");
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(s, UI_drag_cursor_Attr)), "UI horz sash cursor image");
}

// A replayed Move sets the position the trail line holds.
TEST_P(SashInputTest, AReplayedMoveSetsThePosition) {
  const DBHandle s = bound("(.Decorated 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_replay_action_Op, UI_Move_Action, 25), 0);
  EXPECT_EQ(position(s), 25);
  EXPECT_EQ(rect_of(a_), (Rect{0, 0, 50, 40}));
}

INSTANTIATE_TEST_SUITE_P(Windows, SashInputTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, SashInputTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace sash_tests
