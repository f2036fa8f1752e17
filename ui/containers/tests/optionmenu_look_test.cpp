// The OptionMenu as the window system shows it: the drop-down slides in
// (down below the component, up above it) unless the system's combo-box
// animation is off, and pictures of the closed component and the open
// drop-down, kept as PNG files beside the test program, show the choice
// and the items drawn from the built-in default style.
#include <set>

#include "optm_fixture.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/wm_input.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace optm_tests {
namespace {

bool views() { return zvt::started_ui_mode() == Mode::views; }
void* part(DBHandle c, int index) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return p != nullptr ? p[index] : nullptr;
}
// The drop-down's window: the pop-up, or the window of the view's window
// object.
HWND drop_window(DBHandle c) {
  void* d = part(c, 3);
  if (d == nullptr) return nullptr;
  if (!views()) return static_cast<HWND>(d);
  ui_winobj_t* o = static_cast<ui_view_t*>(d)->host;
  return o != nullptr ? o->window : nullptr;
}
// The component's outer window or view on the screen.
RECT screen_rect(DBHandle c) {
  RECT r{};
  if (!views()) {
    GetWindowRect(static_cast<HWND>(part(c, 0)), &r);
    return r;
  }
  auto* v = static_cast<ui_view_t*>(part(c, 0));
  POINT pt{0, 0};
  _ui_view_translate(nullptr, v, &pt.x, &pt.y);
  ClientToScreen(_ui_view_root_host(v)->window, &pt);
  return RECT{pt.x, pt.y, pt.x + v->base.width, pt.y + v->base.height};
}
HWND top_window(DBHandle c) {
  if (views()) return _ui_view_root_host(static_cast<ui_view_t*>(part(c, 0)))->window;
  return GetAncestor(static_cast<HWND>(part(c, 0)), GA_ROOT);
}

std::set<uint32_t> colours(const plat::Pixels& px, const RECT& r) {
  std::set<uint32_t> out;
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, px.height); ++y) {
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, px.width); ++x)
      out.insert(px.argb[static_cast<size_t>(y * px.width + x)]);
  }
  return out;
}

plat::Pixels snap(HWND w, const char* name) {
  pump();
  plat::Pixels px;
  EXPECT_TRUE(plat::window_pixels(w, false, px));
  const std::string file =
      std::string(ZV_SNAP_DIR) + "/optionmenu_" + (views() ? "views_" : "windows_") + name + ".png";
  EXPECT_TRUE(plat::snapshot_png(w, false, file.c_str())) << file;
  return px;
}

const char* const kItems =
    "(om.Names \"p\" \"q\" \"r\") (om.Labels \"Apple\" \"Banana\" \"Cherry\") (om.VisibleRows 3) ";

class OptionMenuLook : public OptionMenuTest {
 protected:
  void TearDown() override {
    plat::set_combobox_animation(true);
    OptionMenuTest::TearDown();
  }
};

TEST_P(OptionMenuLook, TheDropDownSlidesInUnlessTheSystemSaysNo) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  ASSERT_NE(part(om, 0), nullptr);
  for (const bool slide : {true, false}) {
    SCOPED_TRACE(slide);
    plat::set_combobox_animation(slide);
    plat::clear_animations();
    ASSERT_EQ(_ui_krn_class_do_operation(om, UI_show_drop_down_Op), 0);
    pump();
    const HWND drop = drop_window(om);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(IsWindowVisible(drop));
    RECT list{};
    GetWindowRect(drop, &list);
    const RECT component = screen_rect(om);
    EXPECT_EQ(list.top, component.bottom) << "below the component";
    // Without MaxColumns exactly as wide as the component: the frame's
    // margins make up for the pixel it steps in on each side.
    EXPECT_EQ(list.right - list.left, component.right - component.left);
    const std::vector<plat::Animation> made = plat::animations();
    // A windowless drop-down shows at once.
    if (slide && !views()) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].window, drop);
      EXPECT_EQ(made[0].time, 100u);
      EXPECT_EQ(made[0].flags, AW_SLIDE | AW_VER_POSITIVE);
    } else {
      EXPECT_TRUE(made.empty());
    }
    ASSERT_EQ(_ui_krn_class_do_operation(om, UI_menu_close_Op), 0);
    pump();
    EXPECT_EQ(drop_window(om), nullptr) << "the drop-down goes when closed";
  }
}

TEST_P(OptionMenuLook, AListThatDoesNotFitBelowSlidesUpAboveTheComponent) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const RECT component = screen_rect(om);
  // A monitor that ends just below the component.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  plat::set_monitors({{RECT{0, 0, width, component.bottom + 4}, RECT{0, 0, width, component.bottom + 4}}});
  plat::clear_animations();
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_show_drop_down_Op), 0);
  pump();
  const HWND drop = drop_window(om);
  ASSERT_NE(drop, nullptr);
  RECT list{};
  GetWindowRect(drop, &list);
  const std::vector<plat::Animation> made = plat::animations();
  _ui_krn_class_do_operation(om, UI_menu_close_Op);
  pump();
  plat::set_monitors({{RECT{0, 0, width, height}, RECT{0, 0, width, height}}});
  EXPECT_LE(list.bottom, component.top);
  if (views()) {
    EXPECT_TRUE(made.empty());
    return;
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].flags, AW_SLIDE | AW_VER_NEGATIVE);
}

TEST_P(OptionMenuLook, TheClosedChoiceAndTheOpenListAreDrawn) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  ASSERT_NE(part(om, 0), nullptr);
  const HWND top = top_window(om);
  const RECT r = screen_rect(om);
  POINT corner{r.left, r.top};
  ScreenToClient(top, &corner);
  const plat::Pixels closed = snap(top, "closed");
  const RECT area{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
  ASSERT_GT(area.right - area.left, 10);
  // The button and the shown label: more than a frame and a fill, and the
  // label's text in the left half, inside the frame.
  EXPECT_GT(colours(closed, area).size(), 3u);
  const LONG mid = (area.top + area.bottom) / 2;
  const RECT label{area.left + 3, mid - 4, (area.left + area.right) / 2, mid + 4};
  EXPECT_GT(colours(closed, label).size(), 2u) << "the choice's label is drawn";
  for (uint32_t p : colours(closed, area)) EXPECT_EQ(p >> 24, 0xFFu);

  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_show_drop_down_Op), 0);
  const HWND drop = drop_window(om);
  ASSERT_NE(drop, nullptr);
  const plat::Pixels open = snap(drop, "open");
  ASSERT_GT(open.width, 0);
  ASSERT_GT(open.height, 0);
  // Three rows of item text over the list, opaque.
  const std::set<uint32_t> all = colours(open, RECT{0, 0, open.width, open.height});
  EXPECT_GT(all.size(), 3u);
  for (uint32_t p : all) EXPECT_EQ(p >> 24, 0xFFu);
  // Each third of the list holds a drawn label: a row of text in each.
  for (int row = 0; row < 3; ++row) {
    const RECT band{2, open.height * row / 3 + 1, open.width - 2, open.height * (row + 1) / 3 - 1};
    EXPECT_GT(colours(open, band).size(), 2u) << row;
  }
  _ui_krn_class_do_operation(om, UI_menu_close_Op);
  pump();
}


// The pointer pressed on the button opens the list; a press on an item
// chooses it, closes the list and tells the application once; a press
// outside closes it and keeps the choice.
TEST_P(OptionMenuLook, ThePointerOpensTheListAndChoosesAnItem) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action, UI_Open_Action, UI_Close_Action});
  const RECT r = screen_rect(om);
  const auto click = [](int x, int y) {
    plat::inject_mouse_move(x, y);
    pump();
    plat::inject_button(VK_LBUTTON, true);
    pump();
    plat::inject_button(VK_LBUTTON, false);
    pump();
  };
  // The button lies at the right end.
  click(r.right - 6, (r.top + r.bottom) / 2);
  const HWND drop = drop_window(om);
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(IsWindowVisible(drop));
  EXPECT_EQ(get(om, UI_shown_Attr), 1);
  RECT list{};
  GetWindowRect(drop, &list);
  // The second of three rows.
  click((list.left + list.right) / 2, list.top + (list.bottom - list.top) / 2);
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  EXPECT_EQ(selected(om), "q");
  EXPECT_EQ(seen(), (std::vector<std::string>{"Open=p", "Close=q", "Select=q"}));
  // Open again and press outside everything: closed, the choice stays.
  seen().clear();
  click(r.right - 6, (r.top + r.bottom) / 2);
  ASSERT_EQ(get(om, UI_shown_Attr), 1);
  click(r.left - 40 > 0 ? r.left - 40 : r.right + 40, r.top - 30 > 0 ? r.top - 30 : r.bottom + 200);
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  EXPECT_EQ(selected(om), "q");
  EXPECT_EQ(seen(), (std::vector<std::string>{"Open=q", "Close=q"}));
}

// The pointer over a row of the open list, no button held: the row is
// highlighted and told as Trigger; the choice waits for a press.
TEST_P(OptionMenuLook, HoveringARowOfTheOpenListTriggersIt) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Trigger_Action, UI_Select_Action});
  const RECT r = screen_rect(om);
  plat::inject_mouse_move(r.right - 6, (r.top + r.bottom) / 2);
  pump();
  plat::inject_button(VK_LBUTTON, true);
  pump();
  plat::inject_button(VK_LBUTTON, false);
  pump();
  ASSERT_EQ(get(om, UI_shown_Attr), 1);
  const HWND drop = drop_window(om);
  ASSERT_NE(drop, nullptr);
  RECT list{};
  GetWindowRect(drop, &list);
  const int rows = list.bottom - list.top;
  for (const int sixth : {5, 3}) {
    plat::inject_mouse_move((list.left + list.right) / 2, list.top + rows * sixth / 6);
    pump();
  }
  EXPECT_EQ(seen(), (std::vector<std::string>{"Trigger=p", "Trigger=p"}));
  EXPECT_EQ(get(om, UI_last_entered_item_id_Attr), 1);
  EXPECT_EQ(get(om, UI_shown_Attr), 1);
  _ui_krn_class_do_operation(om, UI_menu_close_Op);
  pump();
}

std::string narrowed(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

// What hover help shows at a point: the part showing text there answers,
// its rectangle given back in the component's coordinates.
TEST_P(OptionMenuLook, TheTextUnderAPointComesFromThePartShowingIt) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const char* q[] = {"q"};
  ASSERT_EQ(_ui_attr_modify(om, UI_selected_names_Attr, q, 1), 0);
  ASSERT_EQ(_ui_krn_modify_notify(om, UI_selected_names_Attr), 0);
  pump();
  ASSERT_EQ(selected(om), "q");
  const int w = get(om, UI_width_Attr), h = get(om, UI_height_Attr);
  const auto ask = [&](POINT at, int* rect) {
    char16_t* label = nullptr;
    char16_t* help = nullptr;
    EXPECT_EQ(_ui_krn_class_do_operation(om, UI_get_display_text_Op, &at, rect, &label, &help), 0);
    const std::string text = narrowed(label);
    freemem(label);
    freemem(help);
    return text;
  };
  int rect[4] = {};
  EXPECT_EQ(ask(POINT{w / 3, h / 2}, rect), "Banana");
  EXPECT_GT(rect[0], 0) << "inside the frame";
  EXPECT_LE(rect[0] + rect[2], w);
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_show_drop_down_Op), 0);
  pump();
  RECT list{};
  GetWindowRect(drop_window(om), &list);
  const RECT whole = screen_rect(om);
  // The third row, in the component's coordinates below it.
  const int row = (list.bottom - list.top) / 3;
  EXPECT_EQ(ask(POINT{w / 2, list.top - whole.top + row * 5 / 2}, rect), "Cherry");
  EXPECT_GE(rect[1], list.top - whole.top + 2 * row - 2);
  EXPECT_LE(rect[1] + rect[3], list.bottom - whole.top);
  _ui_krn_class_do_operation(om, UI_menu_close_Op);
  pump();
  // A combo box's field answers with its text.
  const DBHandle combo = option(std::string(kItems) + "(om.Editable 1)");
  ASSERT_NE(combo, DB_HANDLE_ERROR);
  EXPECT_EQ(modify(combo, UI_value_Attr, reinterpret_cast<intptr_t>(u"Kiwi")), "");
  pump();
  int field[4] = {};
  char16_t* label = nullptr;
  const POINT at{get(combo, UI_width_Attr) / 3, get(combo, UI_height_Attr) / 2};
  EXPECT_EQ(_ui_krn_class_do_operation(combo, UI_get_display_text_Op, &at, field, &label, nullptr), 0);
  EXPECT_EQ(narrowed(label), "Kiwi");
  freemem(label);
  EXPECT_EQ(field[0], get(_ui_krn_get_sub_component(combo, 0), UI_x_Attr));
}

// A new style with wider frame margins: the frame's widths are measured
// again and the component grows to keep its content's room.
TEST_P(OptionMenuLook, AWiderFrameFromANewStyleGrowsTheComponent) {
  ASSERT_GE(_ui_style_load_file("omwideframe.sdf", 0, -1,
                                "[OptionMenu]\nContentMargins = 6, 5, 7, 4\n"),
            0);
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const auto dims = [&] {
    return std::vector<int>{get(om, UI_left_decor_dim_Attr), get(om, UI_top_decor_dim_Attr),
                            get(om, UI_right_decor_dim_Attr), get(om, UI_bottom_decor_dim_Attr)};
  };
  const std::vector<int> before = dims();
  for (int d : before) EXPECT_GE(d, 1) << "each width counts at least 1";
  const int w = get(om, UI_width_Attr), h = get(om, UI_height_Attr);
  const std::string said = modify(om, UI_comp_style_Attr, reinterpret_cast<intptr_t>("omwideframe.sdf"));
  EXPECT_EQ(said, "");
  pump();
  EXPECT_EQ(dims(), (std::vector<int>{6, 5, 7, 4}));
  EXPECT_EQ(get(om, UI_width_Attr), w + 13 - before[0] - before[2]);
  EXPECT_EQ(get(om, UI_height_Attr), h + 9 - before[1] - before[3]);
}

// A combo box's field sized by its text grows with a longer one: the
// component widens by as much and the field keeps its place.
TEST_P(OptionMenuLook, AFieldGrownByItsTextWidensTheComponent) {
  const DBHandle om =
      option(std::string(kItems) + "(om.Editable 1) (om.Columns 4) (om.FixedWidth 0) (om.SizeByContents 1)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const DBHandle field = _ui_krn_get_sub_component(om, 0);
  const int w = get(om, UI_width_Attr), fw = get(field, UI_width_Attr), fx = get(field, UI_x_Attr);
  EXPECT_EQ(modify(om, UI_value_Attr, reinterpret_cast<intptr_t>(u"Far longer than four")), "");
  pump();
  const int grown = get(field, UI_width_Attr) - fw;
  EXPECT_GT(grown, 0);
  EXPECT_EQ(get(om, UI_width_Attr), w + grown);
  EXPECT_EQ(get(field, UI_x_Attr), fx);
}

// A combo box's Bitmap stands in a column of its own left of the text:
// the field moves right by it, the component widens by it, and the image
// is drawn there.
TEST_P(OptionMenuLook, AComboBoxShowsItsImageLeftOfItsText) {
  const char* const image = "UI CheckButton sel image";
  const int iw = _ui_image_width_by_name(image);
  ASSERT_GT(iw, 0);
  const std::string combo = std::string(kItems) + "(om.Editable 1) ";
  const DBHandle plain = option(combo);
  const DBHandle with = option(combo + "(om.Bitmap \"" + image + "\")");
  ASSERT_NE(plain, DB_HANDLE_ERROR);
  ASSERT_NE(with, DB_HANDLE_ERROR);
  const int column = get(with, UI_left_pos_Attr);
  EXPECT_EQ(column, _ui_scale(1) + iw);
  EXPECT_EQ(get(plain, UI_left_pos_Attr), 0);
  int inquired = 0;
  EXPECT_EQ(_ui_krn_class_inquire(with, UI_image_width_Attr, &inquired, 0), 0);
  EXPECT_EQ(inquired, iw) << "the image's own width";
  EXPECT_EQ(get(with, UI_image_width_Attr), iw | 0x10000) << "kept marked as taken from the image";
  EXPECT_EQ(get(with, UI_width_Attr), get(plain, UI_width_Attr) + column);
  const DBHandle field = _ui_krn_get_sub_component(with, 0), other = _ui_krn_get_sub_component(plain, 0);
  EXPECT_EQ(get(field, UI_x_Attr), get(other, UI_x_Attr) + column);
  EXPECT_EQ(get(field, UI_width_Attr), get(other, UI_width_Attr));
  const HWND top = top_window(with);
  const RECT r = screen_rect(with);
  POINT corner{r.left, r.top};
  ScreenToClient(top, &corner);
  const plat::Pixels px = snap(top, "combo_image");
  const int left = corner.x + _ui_scale(1) + get(with, UI_left_decor_dim_Attr);
  const RECT cell{left, corner.y + get(with, UI_top_decor_dim_Attr), left + iw,
                  corner.y + (r.bottom - r.top) - get(with, UI_bottom_decor_dim_Attr)};
  EXPECT_GT(colours(px, cell).size(), 1u) << "the image is drawn in its column";
}

// Keys pressed on the keyboard reach the component through the choice
// list that holds the focus.
TEST_P(OptionMenuLook, KeysOnTheKeyboardChooseItems) {
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action});
  ASSERT_EQ(_ui_krn_set_focus(om), 0);
  pump();
  const auto press_key = [](int vk) {
    plat::inject_key(vk, true);
    pump();
    plat::inject_key(vk, false);
    pump();
  };
  press_key(VK_DOWN);
  press_key(VK_DOWN);
  press_key(VK_DOWN);
  press_key(VK_HOME);
  // 'C' starts "Cherry".
  press_key('C');
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select=q", "Select=r", "Select=p", "Select=r"}));
}

// A key the menu does not use goes on to its dialog: Escape closes it
// while the focus is in the menu.
TEST_P(OptionMenuLook, EscapeInTheMenuReachesTheDialog) {
  const DBHandle d = dialog("escape",
                            "(Dialog escape (Components (OptionMenu om) (PushButton pb)) (Resources "
                            "(.AcceleratorCode 65536) (.Layout (Grid (Rows 1 1) (Cols 1) om pb)) " +
                                std::string(kItems) + " (pb.Label \"Go\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle om = find(d, "om");
  bind(d, {UI_Close_Action});
  bind(om, {UI_Select_Action});
  ASSERT_EQ(_ui_krn_set_focus(om), 0);
  pump();
  plat::inject_key(VK_ESCAPE, true);
  pump();
  plat::inject_key(VK_ESCAPE, false);
  pump();
  EXPECT_EQ(seen(), std::vector<std::string>{"Close="});
}

// Without the focus the choice still shows its label, highlighted only
// while the component holds the focus.
TEST_P(OptionMenuLook, TheChoiceIsReadableWithAndWithoutTheFocus) {
  const DBHandle d = dialog("twofocus",
                            "(Dialog twofocus (Components (OptionMenu om) (PushButton pb)) (Resources (.Layout "
                            "(Grid (Rows 1 1) (Cols 1) om pb)) " +
                                std::string(kItems) + " (pb.Label \"Go\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle om = find(d, "om"), pb = find(d, "pb");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const HWND top = top_window(om);
  const RECT r = screen_rect(om);
  POINT corner{r.left, r.top};
  ScreenToClient(top, &corner);
  const LONG mid = corner.y + (r.bottom - r.top) / 2;
  const RECT label{corner.x + 3, mid - 4, corner.x + (r.right - r.left) / 2, mid + 4};
  std::set<uint32_t> fills;
  for (const DBHandle target : {om, pb}) {
    ASSERT_EQ(_ui_krn_set_focus(target), 0);
    const plat::Pixels px = snap(top, target == om ? "focused" : "unfocused");
    const std::set<uint32_t> seen_here = colours(px, label);
    EXPECT_GT(seen_here.size(), 2u) << (target == om ? "focused" : "unfocused");
    fills.insert(px.argb[static_cast<size_t>(mid * px.width + corner.x + 3)]);
  }
  EXPECT_EQ(fills.size(), 2u) << "the highlight follows the focus";
}

// A combo box: text typed on the keyboard that spells a label chooses it.
TEST_P(OptionMenuLook, TypingALabelChoosesItsItem) {
  const DBHandle om = option(std::string(kItems) + "(om.Editable 1) (om.MatchLength 3) (om.MatchCase 0)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_set_focus(om), 0);
  pump();
  for (int vk : {'C', 'H', 'E', 'R', 'R', 'Y'}) {
    plat::inject_key(vk, true);
    pump();
    plat::inject_key(vk, false);
    pump();
  }
  EXPECT_EQ(selected(om), "r");
  // Return in the text field activates the component.
  bind(om, {UI_Activate_Action});
  plat::inject_key(VK_RETURN, true);
  pump();
  plat::inject_key(VK_RETURN, false);
  pump();
  EXPECT_EQ(seen(), std::vector<std::string>{"Activate=r"});
  // One more letter spells no label: the choice is dropped.
  plat::inject_key('S', true);
  pump();
  plat::inject_key('S', false);
  pump();
  EXPECT_EQ(selected(om), "");
}

// Drawn into a picture of its own, the component looks as it does on the
// screen: frame and button (the choice list draws itself only on the
// screen).
TEST_P(OptionMenuLook, ItsForegroundDrawsWhatTheScreenShows) {
  if (views()) GTEST_SKIP() << "the picture is read through a window's context";
  const DBHandle om = option(kItems);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const HWND top = top_window(om);
  const RECT r = screen_rect(om);
  POINT corner{r.left, r.top};
  ScreenToClient(top, &corner);
  const plat::Pixels screen = snap(top, "screen");
  const int width = r.right - r.left, height = r.bottom - r.top;
  ui_gc_t window{};
  ASSERT_EQ(_ui_gr_open_window_gc(top, 0, &window), 0);
  ui_gc_t off{};
  // An area at x 0 counts as none: one column in.
  ASSERT_EQ(_ui_gr_create_offscreen(&window, width + 1, height, &off), 0);
  const int area[4] = {1, 0, width, height};
  ASSERT_EQ(_ui_krn_draw_foreground(om, &off, area), 0);
  const DBHandle choice = _ui_krn_get_sub_component(om, 1);
  const RECT inner{get(choice, UI_x_Attr), get(choice, UI_y_Attr), get(choice, UI_x_Attr) + get(choice, UI_width_Attr),
                   get(choice, UI_y_Attr) + get(choice, UI_height_Attr)};
  int differ = 0, compared = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom) continue;
      ++compared;
      const COLORREF drawn = GetPixel(off.dc, x + 1, y);
      const uint32_t shown = screen.argb[static_cast<size_t>((corner.y + y) * screen.width + corner.x + x)];
      const COLORREF on_screen = RGB((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF);
      if (drawn != on_screen) ++differ;
    }
  }
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_close_gc(&window);
  EXPECT_GT(compared, width * 4);
  EXPECT_EQ(differ, 0) << "of " << compared;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, OptionMenuLook, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, OptionMenuLook, ::testing::Values(Mode::views));

}  // namespace optm_tests
