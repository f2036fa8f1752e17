// The ZGLWindow's children over the engine's picture: added and deleted by
// name, placed in the drawing area (a child that does not fit reported),
// stacked with AlwaysOnTop in front, and judged on the X server's pixels;
// the whole drawn into a picture of its own; and the operations and
// attributes a program or a replayed tutorial uses on it.
#include <algorithm>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/redraw.h"
#include "view_fixture.h"
#include "zglwindow_internal.h"

namespace view_tests {
namespace {

// Red as the toolkit takes it (0x01BBGGRR) and as the server shows it.
constexpr int kRedColour = 0x010000FF;
constexpr uint32_t kRedPx = 0xFFFF0000u, kEnginePx = 0xFFFF00FFu;

// A pixel of the default background: every channel between the gradient's
// ends (FB FB FC at the top, EE F0 F1 at the bottom), opaque.
bool gradient(uint32_t px) {
  if ((px >> 24) != 0xFF) return false;
  for (int shift : {0, 8, 16}) {
    const uint32_t v = (px >> shift) & 0xFF;
    if (v < 0xEE || v > 0xFC) return false;
  }
  return true;
}

template <typename... A>
std::string zop(DBHandle c, int operation, A... args) {
  zvt::CaptureStd capture(2);
  const int result = _ui_krn_class_do_operation(c, operation, args...);
  return std::to_string(result) + " " + capture.text();
}

std::vector<DBHandle> zgl_stack(DBHandle c) {
  void* data = nullptr;
  const int n = _ui_attr_retrieve(c, UI_item_states_Attr, &data);
  std::vector<DBHandle> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<DBHandle>(static_cast<const int*>(data)[i]));
  return out;
}

// The child put at (x, y) of the drawing area with that size, as a program
// places it.
void zgl_put(DBHandle child, int x, int y, int width, int height) {
  const int size[2] = {width, height}, at[2] = {x, y};
  ASSERT_EQ(_ui_krn_child_resize(child, size), 0);
  ASSERT_EQ(_ui_krn_child_reposition(child, at), 0);
}

TEST_P(ViewWindowTest, ZGLWindowShowsItsChildrenOverTheGraphicsFrontToBack) {
  // The engine's own picture needs a real window to paint in.
  graphics_host::host().page = GetParam() == Mode::windows;
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  struct Refusal {
    int operation;
    const char* name;
    const char* klass;
    const char* message;
  };
  const Refusal refusals[] = {
      {UI_add_component_Op, nullptr, "Label", "ZGLWindow AddComponent: New component name is NULL"},
      {UI_add_component_Op, "x", nullptr, "ZGLWindow AddComponent: AddComponent: New component class is NULL"},
      {UI_add_component_Op, "x", "Dialog", "failed to create new Dialog instance under "},
      {UI_delete_component_Op, nullptr, nullptr, "ZGLWindow DeleteComponent: Component name is NULL"},
      {UI_delete_component_Op, "v", nullptr, "ZGLWindow DeleteComponent: Could not find component named <v>"},
  };
  for (const Refusal& r : refusals) {
    const std::string said = r.operation == UI_add_component_Op ? zop(c, r.operation, r.name, r.klass, 0)
                                                                 : zop(c, r.operation, r.name);
    EXPECT_EQ(said.substr(0, 3), "-1 ") << r.message;
    EXPECT_NE(said.find(r.message), std::string::npos) << said;
  }
  // A container child in the frame at the back, a Label in a window of its
  // own in front, showing the background behind it, not the picture.
  ASSERT_EQ(zop(c, UI_add_component_Op, "back", "NakedWindow", UI_background_color_Attr, kRedColour, 0).substr(0, 2),
            "0 ");
  ASSERT_EQ(zop(c, UI_add_component_Op, "front", "Label", UI_always_on_top_Attr, 1, 0), "0 ");
  const DBHandle back = db_subkey_by_name(c, "back"), front = db_subkey_by_name(c, "front");
  ASSERT_NE(back, DB_HANDLE_ERROR);
  ASSERT_NE(front, DB_HANDLE_ERROR);
  // Not placed yet: in no stack.
  EXPECT_EQ(get(back, UI_x_Attr), -32768);
  // Placed in the order that would bury the AlwaysOnTop one, were it not.
  zgl_put(front, 30, 20, 40, 20);
  zgl_put(back, 10, 10, 40, 20);
  EXPECT_EQ(get(back, UI_x_Attr), 10);
  if (windowed()) {
    EXPECT_EQ(zgl_stack(c), (std::vector<DBHandle>{front, back}));
  }
  if (GetParam() == Mode::windows) {
    const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
    picture p = snap(c, "zgl_children");
    EXPECT_EQ(p.at(left + 5, top + 5), kEnginePx);     // the picture beside them
    EXPECT_EQ(p.at(left + 15, top + 15), kRedPx);     // the back one alone
    EXPECT_TRUE(gradient(p.at(left + 40, top + 25)));  // both: the front one
    EXPECT_TRUE(gradient(p.at(left + 65, top + 35)));
    // The one deleted leaves the picture where it was alone.
    EXPECT_EQ(zop(c, UI_delete_component_Op, "front"), "0 ");
    EXPECT_EQ(zgl_stack(c), std::vector<DBHandle>{back});
    p = snap(c, "zgl_child_deleted");
    EXPECT_EQ(p.at(left + 40, top + 25), kRedPx);
    EXPECT_EQ(p.at(left + 65, top + 35), kEnginePx);
    // Hidden, its place shows the picture again.
    ASSERT_EQ(_ui_krn_class_modify(back, UI_visible_Attr, 0, 0), 0);
    EXPECT_TRUE(zgl_stack(c).empty());
    p = snap(c, "zgl_child_hidden");
    EXPECT_EQ(p.at(left + 15, top + 15), kEnginePx);
    return;
  }
  if (windowed()) {
    // No engine picture here: the children alone, in their order.
    const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
    const picture p = snap(c, "zgl_children");
    EXPECT_EQ(p.at(left + 15, top + 15), kRedPx);
    EXPECT_TRUE(gradient(p.at(left + 40, top + 25)));
    EXPECT_TRUE(gradient(p.at(left + 65, top + 35)));
  }
  EXPECT_EQ(zop(c, UI_delete_component_Op, "front"), "0 ");
  EXPECT_EQ(db_subkey_by_name(c, "front"), DB_HANDLE_ERROR);
  if (windowed()) {
    EXPECT_EQ(zgl_stack(c), std::vector<DBHandle>{back});
  }
}

TEST_P(ViewWindowTest, ZGLWindowShowsTheEnginesBackgroundBehindAChild) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the engine's own picture needs a real window";
  graphics_host::host().page = true;
  graphics_host::host().double_buffered = 1;
  graphics_host::host().image = true;
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(zop(c, UI_add_component_Op, "l", "Label", 0), "0 ");
  const DBHandle l = db_subkey_by_name(c, "l");
  zgl_put(l, 10, 10, 40, 20);
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  picture p = snap(c, "zgl_child_image");
  // Asked for the child's own area (inclusive corners) of the drawing area.
  ASSERT_FALSE(graphics_host::host().image_calls.empty());
  EXPECT_EQ(graphics_host::host().image_calls.back(), "size 160 100 wanted 10 10 49 29 requested 10 10 49 29");
  EXPECT_EQ(p.at(left + 12, top + 12), 0xFF00FFFFu);  // made opaque by the toolkit
  EXPECT_EQ(p.at(left + 5, top + 5), kEnginePx);
  // Refused: the gradient instead.
  graphics_host::host().image = false;
  _ui_comp_redraw(l, nullptr, 0);
  p = snap(c, "zgl_child_no_image");
  EXPECT_TRUE(gradient(p.at(left + 12, top + 12)));
}

// Drawn into a picture of its own (as a parent or a transition draws it),
// the component shows the engine's background picture where the engine
// would draw, and its children over it as the screen shows them, the one
// kept in front over the other.
TEST_P(ViewWindowTest, ZGLWindowDrawsTheEnginesBackgroundAndItsChildrenIntoAPicture) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  graphics_host::host().page = GetParam() == Mode::windows;
  graphics_host::host().double_buffered = 1;
  graphics_host::host().image = true;
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  constexpr int kGreenColour = 0x0100FF00;
  constexpr uint32_t kGreenPx = 0xFF00FF00u, kImagePx = 0xFF00FFFFu;
  ASSERT_EQ(zop(c, UI_add_component_Op, "back", "NakedWindow", UI_background_color_Attr, kRedColour, 0).substr(0, 2),
            "0 ");
  ASSERT_EQ(zop(c, UI_add_component_Op, "front", "NakedWindow", UI_background_color_Attr, kGreenColour,
                UI_always_on_top_Attr, 1, 0)
                .substr(0, 2),
            "0 ");
  // Placed in the order that would bury the one kept in front.
  zgl_put(db_subkey_by_name(c, "front"), 30, 20, 40, 20);
  zgl_put(db_subkey_by_name(c, "back"), 10, 10, 40, 20);
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const picture screen = snap(c, "zgl_foreground_screen");
  ui_gc_t window{};
  ASSERT_EQ(_ui_gr_open_window_gc(top_window(c), 0, &window), 0);
  ui_gc_t off{};
  ASSERT_EQ(_ui_gr_create_offscreen(&window, w, h, &off), 0);
  const int area[4] = {0, 0, w, h};
  graphics_host::host().image_calls.clear();
  ASSERT_EQ(_ui_krn_draw_foreground(c, &off, area), 0);
  const auto drawn = [&](int x, int y) {
    const COLORREF p = GetPixel(off.dc, left + x, top + y);
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(p)) << 16) | (static_cast<uint32_t>(GetGValue(p)) << 8) |
           GetBValue(p);
  };
  // The engine was asked for the whole drawing area, and made it opaque.
  const auto& asked = graphics_host::host().image_calls;
  EXPECT_NE(std::find(asked.begin(), asked.end(), "size 160 100 wanted 0 0 159 99 requested 0 0 159 99"),
            asked.end());
  for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {55, 15}, {159, 99}}) EXPECT_EQ(drawn(x, y), kImagePx) << x << "," << y;
  EXPECT_EQ(drawn(15, 15), kRedPx);
  EXPECT_EQ(drawn(40, 25), kGreenPx);
  // Where the children lie, as on the screen.
  std::vector<std::string> differ;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 70; ++x)
      if ((y < 30 || x >= 30) && (y >= 20 || x < 50) && drawn(x, y) != screen.at(left + x, top + y))
        differ.push_back(std::to_string(x) + "," + std::to_string(y));
  EXPECT_TRUE(differ.empty()) << differ.size() << " differ, first at " << differ.front();
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_close_gc(&window);
}

// A simple child with a window of its own (a button) shows in the
// component's picture as on the screen.
TEST_P(ViewWindowTest, ZGLWindowDrawsASimpleChildIntoItsPictureAsTheScreenShowsIt) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  graphics_host::host().page = GetParam() == Mode::windows;
  graphics_host::host().double_buffered = 1;
  graphics_host::host().image = true;
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(zop(c, UI_add_component_Op, "pb", "PushButton", UI_label_Attr, reinterpret_cast<intptr_t>(u"Press"), 0)
                .substr(0, 2),
            "0 ");
  const DBHandle pb = db_subkey_by_name(c, "pb");
  zgl_put(pb, 20, 20, 80, 30);
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const picture screen = snap(c, "zgl_button_screen");
  ui_gc_t window{};
  ASSERT_EQ(_ui_gr_open_window_gc(top_window(c), 0, &window), 0);
  ui_gc_t off{};
  ASSERT_EQ(_ui_gr_create_offscreen(&window, w, h, &off), 0);
  const int area[4] = {0, 0, w, h};
  ASSERT_EQ(_ui_krn_draw_foreground(c, &off, area), 0);
  int differ = 0, first_x = -1, first_y = -1;
  for (int y = 20; y < 50; ++y)
    for (int x = 20; x < 100; ++x) {
      const COLORREF p = GetPixel(off.dc, left + x, top + y);
      const uint32_t drawn = 0xFF000000u | (static_cast<uint32_t>(GetRValue(p)) << 16) |
                             (static_cast<uint32_t>(GetGValue(p)) << 8) | GetBValue(p);
      if (drawn != screen.at(left + x, top + y)) {
        if (differ++ == 0) first_x = x, first_y = y;
      }
    }
  EXPECT_EQ(differ, 0) << "first at " << first_x << "," << first_y;
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_close_gc(&window);
}

TEST_P(ViewWindowTest, ZGLWindowTakesItsFontInputPlaceAndPlayedDrag) {
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const int point[2] = {3, 4}, rect[4] = {5, 6, 7, 8};
  struct ImeCase {
    const int* point;
    const int* rect;
    std::vector<int> held;
  };
  const ImeCase places[] = {
      {point, rect, {3, 4, 5, 6, 7, 8}},
      {point, nullptr, {3, 4, 0, 0, 0, 0}},
      {nullptr, rect, {3, 4, 0, 0, 0, 0}},  // no point: nothing changes
  };
  for (const ImeCase& k : places) {
    EXPECT_EQ(_ui_krn_class_do_operation(c, UI_set_ime_position_Op, k.point, k.rect), 0);
    void* data = nullptr;
    const int n = _ui_attr_retrieve(c, UI_zgl_ime_position_Attr, &data);
    std::vector<int> held;
    for (int i = 0; i < n; ++i) held.push_back(static_cast<const int*>(data)[i]);
    EXPECT_EQ(held, k.held);
  }
  // A played Drag keeps its item.
  EXPECT_EQ(_ui_krn_class_do_operation(c, UI_replay_action_Op, UI_Drag_Action, "part 7"), 0);
  const auto* item = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_drag_item_Attr));
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "part 7");
  if (!windowed()) return;
  const auto font_before = static_cast<DBHandle>(get(c, UI_font_Attr));
  EXPECT_EQ(_ui_krn_class_do_operation(c, UI_set_font_Op, "DejaVu Sans Mono", 0, 17.0), 0);
  EXPECT_NE(static_cast<DBHandle>(get(c, UI_font_Attr)), font_before);
}

TEST_P(ViewWindowTest, ZGLWindowSaysWhenAChildWouldNotFitItsArea) {
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(zop(c, UI_add_component_Op, "l", "Label", 0), "0 ");
  const DBHandle l = db_subkey_by_name(c, "l");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  _ui_attr_modify_int(l, UI_min_width_Attr, reinterpret_cast<const void*>(intptr_t{30}));
  _ui_attr_modify_int(l, UI_min_height_Attr, reinterpret_cast<const void*>(intptr_t{10}));
  // Sized before it has a place: nothing to check yet.
  {
    zvt::CaptureStd capture(2);
    const int size[2] = {40, 20};
    ASSERT_EQ(_ui_krn_child_resize(l, size), 0);
    EXPECT_EQ(capture.text().find("Parent "), std::string::npos) << capture.text();
  }
  struct Case {
    int x, y, w, h;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {10, 10, 40, 20, nullptr},
      {0, 0, 160, 100, nullptr},  // the whole area
      {140, 10, 40, 20, "(140,10) (40x20) to be partially viewable in (0,0) (160x100)"},
      {10, 90, 40, 20, "to be partially viewable"},
      {10, 10, 20, 20, "(20x20) smaller than its minimum size (30x10)"},
  };
  for (const Case& k : cases) {
    zvt::CaptureStd capture(2);
    // Moved, then sized.
    const int at[2] = {k.x, k.y}, size[2] = {k.w, k.h};
    ASSERT_EQ(_ui_krn_child_reposition(l, at), 0);
    ASSERT_EQ(_ui_krn_child_resize(l, size), 0);
    const std::string said = capture.text();
    if (k.message == nullptr) {
      EXPECT_EQ(said.find("Parent "), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(k.message), std::string::npos) << k.x << "," << k.y << ": " << said;
    }
    // Placed all the same.
    EXPECT_EQ(get(l, UI_x_Attr), k.x);
  }
}

TEST_P(ViewWindowTest, ZGLWindowKeepsItsOwnCopyOfTheDragRectangle) {
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  int out[4] = {-1, -1, -1, -1};
  const auto inquire = [&](void* to) {
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_class_inquire(c, UI_rectangle_Attr, to, 0);
    return std::to_string(result) + " " + capture.text();
  };
  std::string said = inquire(out);
  EXPECT_EQ(said.substr(0, 3), "-1 ");
  EXPECT_NE(said.find("can only inquire attribute: _Rectangle, of component: "), std::string::npos) << said;
  {
    // The caller's rectangle goes out of use at once.
    int given[4] = {5, 6, 70, 80};
    ASSERT_EQ(_ui_krn_class_modify(c, UI_rectangle_Attr, given, 0), 0);
    given[0] = given[1] = given[2] = given[3] = 0;
  }
  EXPECT_EQ(inquire(out), "0 ");
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{5, 6, 70, 80}));
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_get_methods(c)->inquire(c, UI_rectangle_Attr, nullptr, nullptr), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("NULL argument found inquiring attribute: _Rectangle"), std::string::npos) << said;
  // None again: nothing to give.
  ASSERT_EQ(_ui_krn_class_modify(c, UI_rectangle_Attr, nullptr, 0), 0);
  EXPECT_EQ(inquire(out).substr(0, 3), "-1 ");
  // The drag item is its own text, handed out as a copy.
  ASSERT_EQ(_ui_krn_class_modify(c, UI_drag_item_Attr, "bolt", 0), 0);
  char* item = nullptr;
  EXPECT_EQ(_ui_krn_class_inquire(c, UI_drag_item_Attr, &item, 0), 0);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "bolt");
  EXPECT_NE(static_cast<const void*>(item), _ui_attr_retrieve_ptr(c, UI_drag_item_Attr));
  freemem(item);
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_get_methods(c)->inquire(c, UI_drag_item_Attr, nullptr, nullptr), -1);
  EXPECT_NE(capture.text().find("zglwin_inquire - failed to inquire attribute: _DragItem"), std::string::npos);
}

}  // namespace
}  // namespace view_tests
