// The shared view fillers: visibility, cursor and colour changes of the
// main view, the view focus of the parts record, the background painter
// and the hover help of sensitive views.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_tree.h"
#include "view_fillers.h"

namespace comp_tests {
namespace {

std::vector<int>& help_events() {
  static std::vector<int> events;
  return events;
}

// An application's image description, as the make-image global operation
// takes it.
struct AppImage {
  uint32_t flags;
  int32_t width, height, depth, hot_x, hot_y;
  void* pixels;
};

class ViewFillers : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    label_ = add(layout_, "l", "Label");
    ASSERT_NE(label_, DB_HANDLE_ERROR);
    for (ui_view_t*& v : views_) {
      v = _ui_view_create(sizeof(ui_view_t), nullptr);
      v->base.component = label_;
    }
    parts_ = {views_[0], views_[1], views_[0]};
    ASSERT_EQ(_ui_attr_modify_value(label_, 747, static_cast<void*>(parts_.data())), 0);
    ui_tools_upcalls help{};
    help._ui_help_event = [](DBHandle, int kind) { help_events().push_back(kind); };
    saved_tools_ = ui_tools_upcalls_install(help);
    help_events().clear();
  }
  void TearDown() override {
    ui_tools_upcalls_install(saved_tools_);
    _ui_view_set_focus(nullptr);
    _ui_view_set_grab(nullptr, 0);
    _ui_attr_modify_value(label_, 747, static_cast<void*>(nullptr));
    for (ui_view_t*& v : views_) _ui_view_destroy(&v);
    CompTest::TearDown();
  }
  DBHandle label_ = DB_HANDLE_ERROR;
  std::array<ui_view_t*, 2> views_{};
  std::array<ui_view_t*, 3> parts_{};
  ui_tools_upcalls saved_tools_{};
};

TEST_P(ViewFillers, TheMainViewFollowsVisibilityAndCursor) {
  ui_view_t* main = views_[0];
  struct Row {
    int visible, hidden;
  } const rows[] = {{1, 0}, {0, 1}, {0, 1}, {1, 0}};
  for (const Row& r : rows) {
    set(label_, 3, r.visible);
    EXPECT_EQ(_ui_view_modify_visible(label_, 3), 0);
    EXPECT_EQ(main->hidden, r.hidden) << r.visible;
  }
  std::vector<uint32_t> px(4, 0xFF000000u);
  AppImage d{0x17, 2, 2, 32, -1, -1, px.data()};
  ASSERT_EQ(uig_image_make("hand", &d, nullptr), 0);
  ASSERT_EQ(_ui_attr_modify_int(label_, 242, "hand"), 0);
  struct Cursor {
    int attribute, sensitive;
    bool shown;
  } const cursors[] = {{242, 1, true}, {5, 0, false}, {5, 1, true}};
  for (const Cursor& c : cursors) {
    set(label_, 5, c.sensitive);
    EXPECT_EQ(_ui_view_modify_visible(label_, c.attribute), 0);
    EXPECT_EQ(main->cursor != DB_HANDLE_ERROR, c.shown) << c.attribute << " " << c.sensitive;
  }
  set(label_, 5, 0);
  _ui_view_modify_visible(label_, 5);
  EXPECT_EQ(uig_image_remove("hand"), 0);
}

TEST_P(ViewFillers, TheFocusGoesToTheActiveOrTheMainView) {
  EXPECT_EQ(_ui_focus_active_view(label_), 0);
  EXPECT_EQ(_ui_view_get_focus(), views_[1]);
  EXPECT_EQ(_ui_focus_main_view(label_), 0);
  EXPECT_EQ(_ui_view_get_focus(), views_[0]);
}

TEST_P(ViewFillers, TheBackgroundPainterFillsWithTheComponentsColour) {
  ui_gc_t window{}, gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(_uint_get_app_window(), 0, &window), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&window, 4, 4, &gc), 0);
  const COLORREF white = RGB(255, 255, 255);
  struct Row {
    int color, result;
    COLORREF at;
  } const rows[] = {{255, 255, white}, {6, 0, _ui_color_to_rgb(6)}};
  for (const Row& r : rows) {
    _ui_gr_set_foreground_rgb(&gc, white);
    _ui_gr_fill_rectangle(&gc, 0, 0, 0, 4, 4);
    set(label_, 211, r.color);
    EXPECT_EQ(_ui_view_paint_background(views_[0], &gc), r.result) << r.color;
    EXPECT_EQ(GetPixel(gc.dc, 3, 3) & 0xFFFFFF, r.at & 0xFFFFFF) << r.color;
  }
  _ui_gr_destroy_offscreen(&gc);
  _ui_gr_close_gc(&window);
}

TEST_P(ViewFillers, HoverHelpComesOnlyFromSensitiveViews) {
  struct Row {
    int sensitive;
    bool grabbed;
    std::vector<int> events;
  } const rows[] = {{1, false, {3, 4}}, {0, false, {}}, {1, true, {3}}};
  for (const Row& r : rows) {
    set(label_, 5, r.sensitive);
    _ui_view_set_grab(r.grabbed ? views_[0] : nullptr, r.grabbed ? 1 : 0);
    help_events().clear();
    _ui_view_enter_help_sensitive(views_[0], nullptr);
    _ui_view_press_help(views_[0], nullptr);
    EXPECT_EQ(help_events(), r.events) << r.sensitive << " " << r.grabbed;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewFillers, ::testing::Values(Mode{2, true}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display2"); });

}  // namespace
}  // namespace comp_tests
