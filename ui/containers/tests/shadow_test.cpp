// The Shadow as the toolkit registers it: its association with another
// component of its dialog, kept in step with it; the bands, one at a time
// in the program; the resize marks, double clicks, targets and the target
// record trails carry.
#include <cstring>
#include <functional>

#include "rtlcore/memmgr.h"
#include "shadow_fixture.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/uint.h"

namespace shadow_tests {
namespace {

TEST_P(ShadowTest, TheShadowTakesItsAssociateAndFollowsItsSize) {
  std::string messages;
  const DBHandle d = two_buttons(&messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle s = find(d, "s"), a = find(d, "a"), b = find(d, "b");
  EXPECT_EQ(_ui_krn_get_class_id(s), UI_Shadow_Class);
  EXPECT_EQ(handle(s, UI_associate_Attr), a);
  EXPECT_EQ(handle(a, UI_shadow_Attr), s);
  // The kernel resizes the shadow with its associate.
  ASSERT_EQ(_ui_krn_resize(a, 3, 4, 70, 30), 0);
  pump();
  EXPECT_EQ(get(s, UI_x_Attr), 3);
  EXPECT_EQ(get(s, UI_y_Attr), 4);
  EXPECT_EQ(get(s, UI_width_Attr), 70);
  EXPECT_EQ(get(s, UI_height_Attr), 30);
  // A name the dialog does not hold is refused; the associate stays.
  const std::string refused = modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("nosuch"));
  EXPECT_NE(refused.find("Attempt to associate shadow: " + std::string(_ui_msg_component_path(s)) +
                         ", with non-existent component: nosuch"),
            std::string::npos)
      << refused;
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(s, UI_component_Attr)), "a");
  EXPECT_EQ(handle(s, UI_associate_Attr), a);
  EXPECT_EQ(handle(a, UI_shadow_Attr), s);
  // Another name moves the shadow there; the empty text lets go.
  EXPECT_EQ(modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("b")), "");
  EXPECT_EQ(handle(s, UI_associate_Attr), b);
  EXPECT_EQ(handle(a, UI_shadow_Attr), DB_HANDLE_ERROR);
  EXPECT_EQ(handle(b, UI_shadow_Attr), s);
  EXPECT_EQ(modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("")), "");
  EXPECT_EQ(handle(s, UI_associate_Attr), DB_HANDLE_ERROR);
  EXPECT_EQ(handle(b, UI_shadow_Attr), DB_HANDLE_ERROR);
  // The band rectangle and the outlines are no resource of the class.
  for (int id : {UI_rectangle_Attr, UI_rectangle_list_Attr, UI_show_resize_marks_Attr,
                 UI_always_allow_events_Attr}) {
    int flag = -1;
    EXPECT_EQ(_ui_krn_class_do_operation(s, UI_is_appl_attr_Op, id, &flag), 0) << id;
    EXPECT_EQ(flag, 0) << id;
  }
}

TEST_P(ShadowTest, OneShadowBandsAtATimeAndADestroyedOneEndsItsBand) {
  const DBHandle d =
      make("(PushButton a)", "(.Layout (Grid (Rows 1) (Cols 1) a)) (a.Label \"Go\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s1 = add_shadow(d, "s1", "a"), s2 = add_shadow(d, "s2", "a");
  ASSERT_NE(s1, DB_HANDLE_ERROR);
  ASSERT_NE(s2, DB_HANDLE_ERROR);
  const int capture = _ui_use_capture();
  ASSERT_EQ(_ui_krn_class_do_operation(s1, UI_start_band_Op), 0);
  EXPECT_EQ(get(s1, UI_banding_Attr), 1);
  const std::string path1 = _ui_msg_component_path(s1);
  const std::string path2 = _ui_msg_component_path(s2);
  struct Row {
    int op;
    const char* message;
  } const refusals[] = {
      {UI_start_band_Op,
       "Attempt to start rubber band for shadow: %2, when already banding for: %1"},
      {UI_start_move_Op, "Attempt to start move for shadow: %2, when already banding for: %1"},
      {UI_end_band_Op,
       "Attempt to end rubber banding for shadow: %2, when actually banding for: %1"},
      {UI_end_resize_Op, "Attempt to end resize for shadow: %2, when actually banding for: %1"},
  };
  for (const Row& row : refusals) {
    std::string expected = row.message;
    expected.replace(expected.find("%2"), 2, path2);
    expected.replace(expected.find("%1"), 2, path1);
    const std::string text =
        said([&] { EXPECT_EQ(_ui_krn_class_do_operation(s2, row.op, nullptr), -1) << expected; });
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(get(s2, UI_banding_Attr), 0);
  }
  EXPECT_EQ(get(s1, UI_banding_Attr), 1);
  // The banding shadow goes: its band ends with it, and another may start.
  ASSERT_EQ(_ui_krn_do_operation(d, UI_delete_component_Op, "s1"), 0);
  // The pointer capture is as it was before the band.
  EXPECT_EQ(_ui_use_capture(), capture);
  EXPECT_EQ(_ui_krn_class_do_operation(s2, UI_start_band_Op), 0);
  int rect[4] = {};
  EXPECT_EQ(_ui_krn_class_do_operation(s2, UI_end_band_Op, rect), 0);
  EXPECT_EQ(get(s2, UI_banding_Attr), 0);
  EXPECT_EQ(rect[2], 1);
  EXPECT_EQ(rect[3], 1);
  const std::string none =
      said([&] { EXPECT_EQ(_ui_krn_class_do_operation(s2, UI_end_band_Op, nullptr), -1); });
  EXPECT_NE(
      none.find("Attempt to end rubber banding for shadow: " + path2 + ", but there is no banding"),
      std::string::npos)
      << none;
}

TEST_P(ShadowTest, AMoveEndedOverNothingNamesNothing) {
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s");
  if (windowed()) {
    // Far from every window of the program.
    plat::inject_mouse_move(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    pump();
  }
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_move_Op), 0);
  EXPECT_EQ(get(s, UI_banding_Attr), 2);
  char* dialog_name = reinterpret_cast<char*>(1);
  char* component = reinterpret_cast<char*>(1);
  int rect[4] = {9, 9, 9, 9};
  int offset[2] = {9, 9};
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_move_Op, &dialog_name, &component, rect, offset),
            0);
  EXPECT_EQ(get(s, UI_banding_Attr), 0);
  EXPECT_EQ(dialog_name, nullptr);
  EXPECT_EQ(component, nullptr);
  EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(4, 0));
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
}

TEST_P(ShadowTest, AResizeOutlineNeverCollapsesBelowTwoPixels) {
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  ASSERT_EQ(_ui_krn_resize(a, 10, 20, 100, 50), 0);
  const std::string no_mark =
      said([&] { EXPECT_EQ(_ui_krn_class_do_operation(s, UI_start_resize_Op, 0), 0); });
  EXPECT_NE(no_mark.find("Attempt to resize shadow component: " +
                         std::string(_ui_msg_component_path(s)) + ", from UI_NO_MARK"),
            std::string::npos)
      << no_mark;
  EXPECT_EQ(get(s, UI_banding_Attr), 0);
  struct Row {
    int mark;
    int x, y;              // the pointer, relative to the shadow
    int start[4], end[4];  // the band rectangle
  } const rows[] = {
      // Bottom-right: anchored at the top-left corner; never below 2.
      {2 | 8, 40, 30, {10, 20, 100, 50}, {10, 20, 40, 30}},
      {2 | 8, -7, 1, {10, 20, 100, 50}, {10, 20, 2, 2}},
      // Top-left: anchored at the bottom-right corner; never above -2.
      {1 | 4, 30, 20, {110, 70, -100, -50}, {110, 70, -70, -30}},
      {1 | 4, 150, 90, {110, 70, -100, -50}, {110, 70, -2, -2}},
      // Bottom only: the width stays.
      {2, 99, 10, {10, 20, 100, 50}, {10, 20, 100, 10}},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_resize_Op, row.mark), 0) << row.mark;
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), row.mark);
    int rect[4] = {};
    ASSERT_EQ(_ui_krn_class_inquire(s, UI_rectangle_Attr, rect, 0), 0);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(row.start, row.start + 4))
        << row.mark;
    // Motion while resizing keeps the mark in use.
    shadow_motion(s, row.x, row.y, 100, 50);
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), row.mark);
    ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_resize_Op, rect), 0);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(row.end, row.end + 4)) << row.mark;
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), 0);
    EXPECT_EQ(get(s, UI_banding_Attr), 0);
  }
}

// A class whose action would carry five trail attributes is refused
// before anything of it is registered.
int g_trail_registrations = 0;
void five_trail_attrs(const char*, int* count_a, ui_user_class_default** list_a, int* count_b,
                      int** list_b, int* count_c, ui_user_class_action** list_c, ui_method*,
                      int* count_d, int** list_d, int* count_e, int** list_e) {
  static ui_user_class_action actions[] = {
      {UI_Activate_Action, 5, {UI_label_Attr, UI_value_Attr, 3, 5}}};
  *count_a = 0;
  *list_a = nullptr;
  *count_b = 0;
  *list_b = nullptr;
  *count_c = 1;
  *list_c = actions;
  *count_d = 0;
  *list_d = nullptr;
  *count_e = 0;
  *list_e = nullptr;
}
int count_trail(int, int, int, const int*) {
  ++g_trail_registrations;
  return 0;
}

TEST_P(ShadowTest, AClassWithMoreThanFourTrailAttributesIsRefused) {
  const int before = _ui_krn_class_count();
  const std::string text = said([] {
    EXPECT_EQ(_ui_krn_register_component_class("UI_register_component_class_Op", "FiveTrails",
                                               five_trail_attrs, count_trail),
              -1);
  });
  EXPECT_NE(text.find("UI_register_component_class_Op: Failed to create class 'FiveTrails'"),
            std::string::npos)
      << text;
  // Nothing of its definition was applied: no action of it is traced.
  EXPECT_EQ(g_trail_registrations, 0);
  EXPECT_LE(_ui_krn_class_count(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, ShadowTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ShadowTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ShadowTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace shadow_tests

namespace shadow_tests {
namespace {

// A fly-out toolbar shows one of its items; a shadow among them is none
// it may show.
TEST_P(ShadowTest, AToolBarRefusesAShadowAsTheItemItShows) {
  std::string messages;
  const DBHandle d = make("(SubToolBar tb)", "(.Layout (Grid (Rows 1) (Cols 1) tb))", &messages,
                          "(ToolBar tb (Components (PushButton p)) (Resources (p.Label \"P\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle tb = find(d, "tb");
  ASSERT_EQ(_ui_krn_do_operation(tb, UI_add_component_Op, "s", "Shadow", UI_component_Attr, "p", 0),
            0);
  const DBHandle s = find(tb, "s");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(s), UI_Shadow_Class);
  const std::string refused = modify(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>("s"));
  EXPECT_NE(refused.find("ToolBar: " + std::string(_ui_msg_component_path(tb)) +
                         ": Child s must not be a Shadow"),
            std::string::npos)
      << refused;
  const auto* shown = static_cast<const char*>(_ui_attr_retrieve_ptr(tb, UI_item_visible_Attr));
  EXPECT_STRNE(shown != nullptr ? shown : "", "s");
  // The button may be shown.
  EXPECT_EQ(modify(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>("p")), "");
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(tb, UI_item_visible_Attr)), "p");
}

}  // namespace
}  // namespace shadow_tests
