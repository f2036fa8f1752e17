// The decorated Tab as the window system shows it, drawn from the built-in
// default style's Tab parts: a strip on each side, a strip of two rows and
// presses and keys that select; pictures are kept as PNG files beside the
// test program, and the buttons' rectangles are probed in them.
#include <set>

#include "plat/gdi.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uikernel/classes.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "tab_fixture.h"
#include "testkit/capture.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/vwin.h"

namespace tab_tests {
namespace {


HWND top_window(DBHandle c) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (zvt::started_ui_mode() == Mode::views)
    return _ui_view_root_host(static_cast<ui_view_t*>(p[0]))->window;
  return GetAncestor(static_cast<HWND>(p[0]), GA_ROOT);
}
// A point of the Tab on the screen.
POINT screen_point(DBHandle c, int x, int y) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  POINT pt{x, y};
  if (zvt::started_ui_mode() == Mode::views) {
    auto* v = static_cast<ui_view_t*>(p[0]);
    _ui_view_translate(nullptr, v, &pt.x, &pt.y);
    ClientToScreen(_ui_view_root_host(v)->window, &pt);
  } else {
    ClientToScreen(static_cast<HWND>(p[0]), &pt);
  }
  return pt;
}

// The Tab's picture, as its top-level window shows it.
struct Picture {
  plat::Pixels px;
  POINT origin{};
  uint32_t at(int x, int y) const {
    const int wx = origin.x + x, wy = origin.y + y;
    if (wx < 0 || wy < 0 || wx >= px.width || wy >= px.height) return 0;
    return px.argb[static_cast<size_t>(wy * px.width + wx)];
  }
  std::set<uint32_t> colours(const Box& b) const {
    std::set<uint32_t> out;
    for (int y = b.y; y < b.bottom(); ++y)
      for (int x = b.x; x < b.right(); ++x) out.insert(at(x, y));
    return out;
  }
};

Picture snap(DBHandle t, const std::string& name) {
  pump();
  Picture out;
  const HWND top = top_window(t);
  out.origin = screen_point(t, 0, 0);
  ScreenToClient(top, &out.origin);
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  const std::string file = std::string(ZV_SNAP_DIR) + "/tab_" +
                           (zvt::started_ui_mode() == Mode::views ? "views_" : "windows_") + name +
                           ".png";
  EXPECT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
  return out;
}

using LookTest = TabTest;

// A page wide enough for one row along the top and bottom, tall enough
// for one column along the sides.
const std::vector<std::string> kRoomy = {" (bp1.Label \"A page wide enough for every button\")"};

TEST_P(LookTest, EachSideDrawsItsStrip) {
  struct SideCase {
    const char* name;
    int side;
  } cases[] = {{"top", 3}, {"bottom", 4}, {"left", 0}, {"right", 1}};
  page_buttons = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1) (t.LabelAlignment " +
                               std::to_string(c.side) + ")",
                           nullptr, "p1 p2 p3", kRoomy);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const Picture p = snap(t, c.name);
    const Box page = box(find(t, "p1"));
    const bool along_x = c.side == 3 || c.side == 4;
    std::set<int> lines;
    std::vector<Box> b;
    for (int i = 0; i < 3; ++i) b.push_back(button(t, i));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      switch (c.side) {
        case 3: EXPECT_LE(b[i].bottom(), page.y); break;
        case 4: EXPECT_GE(b[i].y, page.bottom()); break;
        case 0: EXPECT_LE(b[i].right(), page.x); break;
        default: EXPECT_GE(b[i].x, page.right()); break;
      }
      lines.insert(along_x ? b[i].y : b[i].x);
      // Buttons of one line follow each other along the strip.
      if (i > 0 && (along_x ? b[i].y == b[i - 1].y : b[i].x == b[i - 1].x)) {
        EXPECT_EQ(along_x ? b[i].x : b[i].y, along_x ? b[i - 1].right() : b[i - 1].bottom());
      }
      // The label is drawn inside the button.
      EXPECT_GT(p.colours(b[i]).size(), 2u) << b[i];
    }
    EXPECT_EQ(static_cast<int>(lines.size()), get(t, UI_visible_lines_Attr));
    if (along_x) {
      EXPECT_EQ(get(t, UI_visible_lines_Attr), 1) << "the page is wide enough";
    }
    // The selected button's line touches the page.
    for (int i = 1; i < 3; ++i) {
      switch (c.side) {
        case 3: EXPECT_GE(b[0].bottom(), b[i].bottom()); break;
        case 4: EXPECT_LE(b[0].y, b[i].y); break;
        case 0: EXPECT_GE(b[0].right(), b[i].right()); break;
        default: EXPECT_LE(b[0].x, b[i].x); break;
      }
    }
    close_dialogs();
  }
}

void point_at(DBHandle t, const Box& b) {
  const POINT pt = screen_point(t, b.x + b.w / 2, b.y + b.h / 2);
  plat::inject_mouse_move(pt.x, pt.y);
  pump();
}
void click() {
  plat::inject_button(VK_LBUTTON, true);
  pump();
  plat::inject_button(VK_LBUTTON, false);
  pump();
}
void key(int virtual_key) {
  plat::inject_key(virtual_key, true);
  pump();
  plat::inject_key(virtual_key, false);
  pump();
}

// Two short labels share a row, the long one takes the other: the rows
// fill the strip exactly, and the selected button's row lies next to the
// page.
TEST_P(LookTest, ATwoRowStripKeepsTheSelectedRowNextToThePage) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3",
                         {" (bp1.Label \"A page of middling width\")"},
                         {"&A", "&B", "&C is a long label for its button"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  snap(t, "two_rows");
  ASSERT_EQ(get(t, UI_visible_lines_Attr), 2);
  Box b[3] = {button(t, 0), button(t, 1), button(t, 2)};
  EXPECT_EQ(b[0].y, b[1].y);
  EXPECT_EQ(b[1].x, b[0].right());
  EXPECT_EQ(b[0].x, b[2].x);
  EXPECT_EQ(b[1].right(), b[2].right()) << "both rows fill the strip";
  EXPECT_GT(b[0].y, b[2].y) << "the selected row is next to the page";
  EXPECT_LE(b[0].bottom(), box(find(t, "p1")).y);

  point_at(t, b[2]);
  click();
  EXPECT_EQ(selected(t), "p3");
  EXPECT_EQ(selects(), Names{"p3"});
  const Picture p = snap(t, "two_rows_swapped");
  b[0] = button(t, 0);
  b[2] = button(t, 2);
  EXPECT_GT(b[2].y, b[0].y) << "the row of the new selection moved next to the page";
  EXPECT_EQ(get(find(t, "p3"), UI_visible_Attr), 1);
  EXPECT_EQ(get(find(t, "p1"), UI_visible_Attr), 0);
  EXPECT_GT(p.colours(b[2]).size(), 2u);
}

// Decoration and the strip's side changed while the Tab shows: the page
// fills the whole Tab without a strip and gives room to one with it.
TEST_P(LookTest, DecorationAndSideChangeOnAShownTab) {
  const DBHandle t = tab(kThree, nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle p1 = find(t, "p1");
  EXPECT_EQ(box(p1), (Box{0, 0, box(t).w, box(t).h}));
  EXPECT_EQ(modify(t, UI_decorated_Attr, 1), "");
  pump();
  snap(t, "decorated_later");
  EXPECT_EQ(get(t, UI_visible_lines_Attr), 1);
  EXPECT_LE(button(t, 0).bottom(), box(p1).y) << "the strip above the page";
  EXPECT_GT(box(p1).y, 0);
  EXPECT_EQ(modify(t, UI_label_alignment_Attr, 4), "");
  pump();
  EXPECT_GE(button(t, 0).y, box(p1).bottom()) << "the strip below the page";
  EXPECT_NE(modify(t, UI_label_alignment_Attr, 2).find("Invalid alignment: 2, found for attribute: "
                                                      "LabelAlignment. Must be one of: UI_TOP (3)"),
            std::string::npos);
  EXPECT_EQ(get(t, UI_label_alignment_Attr), 4);
  EXPECT_EQ(modify(t, UI_decorated_Attr, 0), "");
  pump();
  EXPECT_EQ(get(t, UI_visible_lines_Attr), 0);
  EXPECT_EQ(box(p1), (Box{0, 0, box(t).w, box(t).h})) << "the page is the whole Tab again";
}

// A drag over the buttons switches the page once per entry into the Tab.
TEST_P(LookTest, ADragSwitchesThePageOncePerEntry) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  // As the drag layer asks: the point's two ints and the accept flag.
  const auto over = [&](int item) {
    const Box b = button(t, item);
    int accept = -1;
    EXPECT_EQ(_ui_krn_class_do_operation(t, UI_drag_over_Op, b.x + b.w / 4, b.y + b.h / 2, &accept), 0);
    EXPECT_EQ(accept, 1) << "accepted over a button";
    pump();
  };
  over(2);
  EXPECT_EQ(selected(t), "p3");
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), 2);
  int* pos = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(t, UI_cursor_pos_Attr, &pos), 2);
  const Box third = button(t, 2);
  EXPECT_EQ(pos[0], third.w / 4 * 1000 / third.w) << "a quarter into the button, in thousandths";
  EXPECT_EQ(pos[1], third.h / 2 * 1000 / third.h);
  int at[2] = {-1, -1};
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_get_cursor_pos_Op, at), 0);
  EXPECT_EQ(at[0], pos[0] * third.w / 1000) << "back in pixels inside the button";
  EXPECT_EQ(at[1], pos[1] * third.h / 1000);
  over(1);
  EXPECT_EQ(selected(t), "p3") << "one switch per entry";
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), 1);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_drag_leave_Op), 0);
  over(1);
  EXPECT_EQ(selected(t), "p2");
  EXPECT_EQ(selects(), (Names{"p3", "p2"}));
  EXPECT_EQ(get(find(t, "p2"), UI_visible_Attr), 1);
  const Box page = box(find(t, "p2"));
  int accept = -1;
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_drag_over_Op, page.x + 2, page.bottom() - 2, &accept), 0);
  EXPECT_EQ(accept, 0) << "refused over the page";
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), -1);
}

// The desktop's drag feedback, drawn over the windows by inversion, stays
// right when a drag switches the page under it: the Tab repaints while
// the feedback is away, and the feedback comes back over the new buttons.
// The desktop inverts on the dialog's whole window, the Tab's own window
// included where it has one.
TEST_P(LookTest, ASwitchUnderTheDesktopsDragFeedbackKeepsIt) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle desktop = _ui_krn_get_desktop();
  pump();
  const Box strip{0, 0, box(t).w, button(t, 0).bottom()};
  const POINT o = screen_point(t, 0, 0);
  ui_rect_t feedback{o.x, o.y, strip.w, strip.h};
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(&feedback), 1), 0);
  const Box third = button(t, 2);
  int accept = 0;
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_drag_over_Op, third.x + 2, third.y + 2, &accept), 0);
  pump();
  ASSERT_EQ(selected(t), "p3");
  const Picture shown = snap(t, "drag_feedback");
  // The feedback taken away, everything painted afresh.
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_clear_area_Op), 0);
  RedrawWindow(top_window(t), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  pump();
  const Picture plain = snap(t, "drag_feedback_gone");
  int inverted = 0, wrong = 0;
  for (int y = strip.y; y < strip.bottom(); ++y)
    for (int x = strip.x; x < strip.right(); ++x) {
      const uint32_t a = shown.at(x, y), b = plain.at(x, y);
      if ((a ^ b) == 0xFFFFFFu) ++inverted;
      else ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "of " << inverted + wrong << " pixels under the feedback";
  const Box page = box(find(t, "p3"));
  EXPECT_EQ(shown.at(page.x + page.w / 2, page.bottom() - 2), plain.at(page.x + page.w / 2, page.bottom() - 2))
      << "the page lies outside the feedback";
}

// A point just inside a button, away from its label.
POINT inside(const Box& b) { return POINT{b.x + 3, b.y + 3}; }

// The default BackgroundColor (255) paints nothing of the Tab's own: the
// strip beside the buttons shows what the dialog shows outside the Tab.
// The right button selects nothing without a popup menu.
TEST_P(LookTest, TheStripShowsTheParentsBackground) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1) (t.LeftOffset 10) (t.TopOffset 10) "
                             "(.BackgroundColor 4)",
                         nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const Picture p = snap(t, "background");
  const Box last = button(t, 2), whole = box(t);
  ASSERT_GT(whole.w - last.right(), 8) << "room beside the buttons";
  ASSERT_GT(p.origin.x, 0) << "the dialog shows left of the Tab";
  const uint32_t outside = p.at(-1, 2);
  EXPECT_NE(outside, p.at(inside(button(t, 1)).x, inside(button(t, 1)).y)) << "the dialog's own colour";
  for (int x = last.right() + 2; x < whole.w - 2; x += 7)
    EXPECT_EQ(p.at(x, 1), outside) << x;

  bind_select(t);
  const Box b = button(t, 1);
  const POINT pt = screen_point(t, b.x + b.w / 2, b.y + b.h / 2);
  plat::inject_mouse_move(pt.x, pt.y);
  pump();
  plat::inject_button(VK_RBUTTON, true);
  pump();
  plat::inject_button(VK_RBUTTON, false);
  pump();
  EXPECT_EQ(selected(t), "p1");
  EXPECT_TRUE(selects().empty());
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), 1) << "the item under the right press";
}

// A press arms a drag of the Tab with the pressed button; leaving the
// button with the left button held starts it, the Tab its source, and the
// button it carries shows the drag marker, a double frame of the very dark
// shadow colour along its label's edges, until the drag ends.
TEST_P(LookTest, LeavingAPressedButtonStartsADragOfTheTab) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1) (t.ValidDragSite 1)", nullptr,
                         "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const Box b = button(t, 1);
  point_at(t, b);
  plat::inject_button(VK_LBUTTON, true);
  pump();
  EXPECT_EQ(get(t, UI_drag_item_index_Attr), 1);
  EXPECT_NE(_ui_dnd_source(), t) << "not while the pointer stays on the button";
  const Picture armed = snap(t, "drag_armed");
  const POINT away = screen_point(t, b.x + b.w / 2, b.bottom() + 15);
  plat::inject_mouse_move(away.x, away.y);
  pump();
  EXPECT_EQ(_ui_dnd_source(), t);
  const Picture during = snap(t, "drag_marker");
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_NE(_ui_dnd_source(), t);
  const Picture after = snap(t, "drag_after");

  const COLORREF dark = _ui_color_to_rgb(19);
  const uint32_t marker = 0xFF000000u | (GetRValue(dark) << 16) | (GetGValue(dark) << 8) | GetBValue(dark);
  // Both frames on the label's left and right edges, half-way down; the
  // pressed button is the selected one throughout.
  const int mid = b.y + b.h / 2;
  const std::vector<POINT> frames = {{b.x, mid}, {b.x + 1, mid}, {b.right() - 2, mid}, {b.right() - 1, mid}};
  const auto marked = [&](const Picture& p) {
    std::vector<bool> out;
    for (const POINT& f : frames) out.push_back(p.at(f.x, f.y) == marker);
    return out;
  };
  const std::vector<bool> none(frames.size(), false), all(frames.size(), true);
  EXPECT_EQ(marked(armed), none) << "an armed drag marks nothing";
  EXPECT_EQ(marked(during), all) << b;
  EXPECT_EQ(marked(after), none);
  const Box other = button(t, 0);
  EXPECT_NE(during.at(other.x + 1, other.y + other.h / 2), marker) << "only the dragged button";
}

// The item under a point, and what hover help shows for it.
TEST_P(LookTest, ThePointFindsItsItem) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3",
                         {"", " (.HelpText \"second\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int i = 0; i < 3; ++i) {
    const Box b = button(t, i);
    char* name = nullptr;
    const ui_arg_point centre{b.x + b.w / 2, b.y + b.h / 2};
    ASSERT_EQ(_ui_krn_class_do_operation(t, UI_get_item_from_position_Op, &centre, &name), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), texts(t, UI_names_Attr)[i]);
    freemem_clear(&name);
  }
  const Box two = button(t, 1);
  int rect[4] = {};
  char16_t *label = nullptr, *help = nullptr;
  const ui_arg_point inside{two.x + 1, two.y + 1};
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_get_display_text_Op, &inside, rect, &label, &help), 0);
  EXPECT_EQ((Box{rect[0], rect[1], rect[2], rect[3]}), two);
  EXPECT_EQ(std::u16string(label), u"&Two");
  EXPECT_EQ(std::u16string(help), u"second");
  freemem_clear(&label);
  freemem_clear(&help);
  char* none = reinterpret_cast<char*>(1);
  const Box page = box(find(t, "p1"));
  const ui_arg_point on_page{page.x + 1, page.bottom() - 1};
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_get_item_from_position_Op, &on_page, &none), 0);
  EXPECT_EQ(none, nullptr) << "no item on the page";
}

// Keys step through the items and stop at both ends; the hidden item is
// skipped.
TEST_P(LookTest, KeysStepAndStopAtTheEnds) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1) (t.SelectableNames \"p1\" \"p3\")",
                         nullptr, "p1 p2 p3", {" (bp1.Label \"A page wide enough for every button\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  point_at(t, button(t, 0));
  click();
  EXPECT_TRUE(selects().empty()) << "pressing the selected button changes nothing";
  struct Step {
    int key;
    const char* selected;
  } steps[] = {{VK_LEFT, "p1"}, {VK_RIGHT, "p3"}, {VK_RIGHT, "p3"}, {VK_HOME, "p1"},
               {VK_END, "p3"}, {VK_UP, "p1"}};
  for (const auto& s : steps) {
    key(s.key);
    EXPECT_EQ(selected(t), s.selected) << s.key;
  }
  EXPECT_EQ(selects(), (Names{"p3", "p1", "p3", "p1"}));
  // A press on the button of an item that is not selectable selects nothing.
  point_at(t, button(t, 1));
  click();
  EXPECT_EQ(selected(t), "p1");
}

// The focused Tab's selected button shows the focus rectangle while the
// dialog's focus cues are on (keys switch them on), whatever its mnemonic
// cues (Alt) are.
TEST_P(LookTest, TheFocusRectangleFollowsTheFocusCues) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  point_at(t, button(t, 0));
  click();
  ASSERT_EQ(_ui_focus_get_deferred(), t) << "the click focuses the Tab";
  const DBHandle device = _ui_krn_get_device(t);
  // Mnemonic cues on in both pictures, the focus cues only in the second.
  const auto shown_with = [&](int flags, const char* name) {
    _ui_attr_modify_int(device, UI_display_flags_Attr, reinterpret_cast<const void*>(intptr_t{flags}));
    RedrawWindow(top_window(t), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return snap(t, name);
  };
  const Picture off = shown_with(3, "focus_cues_off");
  const Picture on = shown_with(3 | 8, "focus_cues_on");
  const Box first = button(t, 0);
  int changed = 0;
  for (int y = first.y; y < first.bottom(); ++y)
    for (int x = first.x; x < first.right(); ++x) changed += off.at(x, y) != on.at(x, y) ? 1 : 0;
  EXPECT_GT(changed, 0) << "the focus rectangle shows with the focus cues";
}

// A Tab whose items were all deleted has nothing selected: the keys that
// move the selection change nothing then, Home and End included, and
// fire no Select.
TEST_P(LookTest, KeysWithoutASelectionSelectNothing) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  const char* all[] = {"p1", "p2", "p3"};
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_delete_items_Op, 3, all), 0);
  pump();
  ASSERT_EQ(selected(t), "(none)");
  ASSERT_EQ(_ui_krn_get_methods(t)->set_focus(t), 0);
  pump();
  for (const int k : {VK_HOME, VK_END, VK_RIGHT, VK_LEFT}) {
    key(k);
    EXPECT_EQ(selected(t), "(none)") << k;
  }
  EXPECT_TRUE(selects().empty());
}

// Wrap 0 keeps one row: on a narrow page its scroll bar shows the buttons
// that fit, from the first, and a selection past them moves them on; on a
// wide page every button fits and the bar stays hidden.
TEST_P(LookTest, AScrolledRowShowsTheButtonsThatFit) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1) (t.Wrap 0)", nullptr, "p1 p2 p3", {},
                         {"&A long label", "&B long label", "&C long label"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  const DBHandle bar = find(t, ".TabScroll");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const Picture p = snap(t, "scrolled");
  EXPECT_EQ(get(t, UI_visible_lines_Attr), 1);
  EXPECT_EQ(get(bar, UI_visible_Attr), 1);
  const Box first = button(t, 0), last = button(t, 2);
  EXPECT_GT(first.w, 0);
  EXPECT_EQ(last, (Box{0, 0, 0, 0})) << "past the window";
  const Box shown_bar = box(bar);
  EXPECT_LE(first.right(), shown_bar.x) << "the buttons end before the bar";
  EXPECT_GT(p.colours(first).size(), 2u);
  EXPECT_EQ(get(bar, UI_integer_Attr), 0);

  _ui_krn_get_methods(t)->mnemonic(t, u'c');
  pump();
  EXPECT_EQ(selects(), Names{"p3"});
  snap(t, "scrolled_on");
  const Box now = button(t, 2);
  EXPECT_GT(now.w, 0) << "the selected button is shown";
  EXPECT_GE(now.x, first.x) << "shifted into the strip";
  EXPECT_LE(now.right(), shown_bar.x);
  EXPECT_GT(get(bar, UI_integer_Attr), 0);
  EXPECT_EQ(button(t, 0), (Box{0, 0, 0, 0}));
  close_dialogs();

  const DBHandle wide = tab(std::string(kThree) + "(t.Decorated 1) (t.Wrap 0)", nullptr, "p1 p2 p3",
                            {" (bp1.Label \"A page wide enough for every button and more\")"});
  ASSERT_NE(wide, DB_HANDLE_ERROR);
  snap(wide, "scrolled_wide");
  EXPECT_EQ(get(find(wide, ".TabScroll"), UI_visible_Attr), 0);
  EXPECT_EQ(button(wide, 1).x, button(wide, 0).right()) << "nothing shifted";
  EXPECT_GT(button(wide, 2).w, 0);
}

// Trail playback shown as a person makes the step: the pointer goes to
// the played item's button and its help shows, then the step is made; a
// name that is no item moves nothing and is refused.
TEST_P(LookTest, APlayedStepPointsAtItsButtonFirst) {
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3",
                         {" (bp1.Label \"A page wide enough for every button\")",
                          " (.HelpText \"second\")", " (.HelpText \"third\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // The desktop paces the pointer's motion and the waits by its Delay on
  // the clock, which stands still here: no pace while the case runs.
  struct NoPace {
    DBHandle desktop = _ui_krn_get_desktop();
    int delay = _ui_attr_retrieve_int(desktop, UI_delay_Attr);
    NoPace() { _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0})); }
    ~NoPace() {
      _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{delay}));
    }
  } const no_pace;
  struct Played {
    int action;
    const char* name;
    int pointed;  // the button the pointer goes to, -1 for none
    const char* selected;
    const char16_t* help;
    const char* message;
  } const steps[] = {
      {UI_Select_Action, "p3", 2, "p3", u"third", ""},
      {UI_RButtonArm_Action, "p2", 1, "p3", u"second", ""},
      {UI_Select_Action, "zz", -1, "p3", u"second", "Did not find page <zz> in Tab "},
  };
  for (const Played& s : steps) {
    SCOPED_TRACE(s.name);
    const POINT away = screen_point(t, -5, -5);
    plat::inject_mouse_move(away.x, away.y);
    pump();
    zvt::CaptureStd capture(2);
    if (s.action == UI_Select_Action) {
      const char* names[] = {s.name};
      _ui_krn_class_do_operation(t, UI_replay_action_Op, s.action, 1, names);
    } else {
      _ui_krn_class_do_operation(t, UI_replay_action_Op, s.action, s.name);
    }
    pump();
    const std::string said = capture.text();
    POINT at{};
    GetCursorPos(&at);
    const Box b = s.pointed >= 0 ? button(t, s.pointed) : Box{-5, -5, 0, 0};
    const POINT want = screen_point(t, b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(at.x, want.x);
    EXPECT_EQ(at.y, want.y);
    EXPECT_EQ(selected(t), s.selected);
    const char16_t* help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(t, UI_help_text_Attr));
    EXPECT_EQ(std::u16string(help != nullptr ? help : u""), s.help);
    if (*s.message != 0) {
      EXPECT_NE(said.find(s.message), std::string::npos) << said;
    }
    if (s.action == UI_RButtonArm_Action) {
      EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), s.pointed);
    }
  }
}

// The focused Tab keeps an invisible caret on the centre of the selected
// button, for the tools that follow the caret; it goes with the focus.
TEST_P(LookTest, TheCaretStaysOnTheSelectedButton) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "a view has no window to hold a caret";
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const auto caret = [] {
    POINT p{-1, -1};
    return GetCaretPos(&p) != FALSE ? p : POINT{-1, -1};
  };
  const auto centre = [&](int item) {
    const Box b = button(t, item);
    return POINT{b.x + b.w / 2, b.y + b.h / 2};
  };
  point_at(t, button(t, 0));
  click();
  ASSERT_EQ(GetFocus(), static_cast<HWND*>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr))[0])
      << "pressing the selected button focuses the Tab";
  EXPECT_EQ(caret().x, centre(0).x);
  EXPECT_EQ(caret().y, centre(0).y);
  key(VK_RIGHT);
  ASSERT_EQ(selected(t), "p2");
  EXPECT_EQ(caret().x, centre(1).x);
  EXPECT_EQ(caret().y, centre(1).y);
  SetFocus(nullptr);
  pump();
  EXPECT_EQ(caret().x, -1) << "no caret without the focus";
}

// Drawn into a picture of its own, the Tab looks as it does on the screen:
// the strip, the frame and the selected page with what it holds.
TEST_P(LookTest, ItsForegroundDrawsWhatTheScreenShows) {
  if (GetParam() == Mode::views) GTEST_SKIP() << "the picture is read through a window's context";
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3", kRoomy);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  plat::inject_mouse_move(1900, 1000);
  const Picture screen = snap(t, "foreground_screen");
  const Box whole = box(t);
  ui_gc_t window{};
  ASSERT_EQ(_ui_gr_open_window_gc(top_window(t), 0, &window), 0);
  ui_gc_t off{};
  // An area at x 0 counts as none: one column in.
  ASSERT_EQ(_ui_gr_create_offscreen(&window, whole.w + 1, whole.h, &off), 0);
  const int area[4] = {1, 0, whole.w, whole.h};
  ASSERT_EQ(_ui_krn_draw_foreground(t, &off, area), 0);
  std::vector<POINT> differ;
  for (int y = 0; y < whole.h; ++y)
    for (int x = 0; x < whole.w; ++x) {
      const COLORREF drawn = GetPixel(off.dc, x + 1, y);
      const uint32_t shown = screen.at(x, y);
      if (drawn != RGB((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF)) differ.push_back({x, y});
    }
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_close_gc(&window);
  EXPECT_TRUE(differ.empty()) << differ.size() << " of " << whole.w * whole.h << ", first at " << differ[0].x
                              << ", " << differ[0].y;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, LookTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, LookTest, ::testing::Values(Mode::views));

}  // namespace tab_tests
