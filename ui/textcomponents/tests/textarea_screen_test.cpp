// The TextArea in a dialog, driven as a user drives it and judged from its
// attributes, its callbacks and the pixels of its window.
#include "textarea_screen_fixture.h"
#include "uikernel/op_ids.h"
#include "uiplatform/fonts.h"

namespace ta_screen {
namespace {

// Each test builds a dialog from resource text, clicks a field to focus it, injects further events
// and reads the result straight after, because the fixture's input helpers pump the message queue
// before they return. settle() has to come before a click that must count as a first one; without
// it, two close clicks may be taken as a double click. Points for clicks and pixels in pictures
// share one coordinate system, whose origin is the field's top-left corner. Values with line
// breaks or non-ASCII characters are set through modify() once the dialog exists. Recorded actions
// go to one shared list that watch() empties, so watch() must run before the input it observes.
constexpr int kActionLink = 33;

// A new click that does not follow the last one as a multi-click.
void settle() { wait_ms(_ui_get_double_click_time() + 1); }

TEST_F(TextAreaScreenTest, AClickFocusesAndTypingGoesInAtTheCaret) {
  const DBHandle t = area("(t.Value \"hello\") (t.Columns 20)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_GT(get(t, UI_width_Attr), 0);
  settle();
  // One pixel right of where column 2 starts is still nearest to that column, so the caret lands
  // between "he" and "llo". The two typed letters then give "he" + "ab" + "llo" and leave the
  // caret at 4.
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 2) + 1));
  EXPECT_EQ(get(t, kCaretPos), 2);
  type("ab");
  EXPECT_EQ(value(t), u"heabllo");
  EXPECT_EQ(get(t, kCaretPos), 4);
}

TEST_F(TextAreaScreenTest, MultipleClicksSelectAWordThenTheLine) {
  const DBHandle t = area("(t.Value \"one two three\") (t.Columns 30)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  settle();
  // Column 5 is the "w" of "two", which covers offsets 4 to 7. All three clicks use this same
  // point, so only their count tells them apart: the second selects 4 to 7, the third the whole
  // line, 0 to 13.
  const POINT in_two = row_point(t, 0, textarea_x_of_column(t, 0, 5) + 1);
  click_at(t, in_two);
  wait_ms(10);
  click_at(t, in_two);
  // minmax orders the two ends, so the check holds whichever end of the selection the caret is on.
  EXPECT_EQ(std::minmax(get(t, kCaretPos), get(t, UI_sel_anchor_pos_Attr)),
            std::minmax(4, 7));
  wait_ms(10);
  click_at(t, in_two);
  EXPECT_EQ(std::minmax(get(t, kCaretPos), get(t, UI_sel_anchor_pos_Attr)),
            std::minmax(0, 13));
  // Two presses 6 pixels apart are two first presses: the caret alone.
  settle();
  click_at(t, row_point(t, 0, 3));
  wait_ms(10);
  click_at(t, row_point(t, 0, 9));
  // Caret equal to anchor means an empty selection. Had the second press counted as a double
  // click, a word would be selected and the two would differ.
  EXPECT_EQ(get(t, kCaretPos), get(t, UI_sel_anchor_pos_Attr));
}

TEST_F(TextAreaScreenTest, ALinkFiresOnTheReleaseWithoutMovingTheCaret) {
  const DBHandle t = area("(t.Columns 40)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_token_link_Attr, 0xA7}, &said), 0) << said;
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"go <home\u00a7page> or <away\u00a7x> now")}, &said),
            0)
      << said;
  watch(t, {kActionLink});
  settle();
  click_at(t, row_point(t, 0, 1));
  // The click on plain text gives a known caret position. Both later checks compare with it, so a
  // press or a release on a link that moved the caret would show.
  const int caret = get(t, kCaretPos);
  // Pressed on the first link, released over the second.
  move_to(on_screen(t, row_point(t, 0, textarea_x_of_column(t, 0, 3) + 2).x,
                    row_point(t, 0, 0).y));
  button(VK_LBUTTON, true);
  EXPECT_EQ(get(t, kCaretPos), caret);
  EXPECT_TRUE(seen().empty());
  // The prefix is 18 characters long ("go " 3, the first token 11, " or " 4), so this is the
  // offset of the second token's opening bracket. The 2 pixels added below put the pointer inside
  // that token.
  const int second = static_cast<int>(std::u16string(u"go <home\u00a7page> or ").size());
  move_to(on_screen(t, row_point(t, 0, textarea_x_of_column(t, 0, second) + 2).x,
                    row_point(t, 0, 0).y));
  button(VK_LBUTTON, false);
  EXPECT_EQ(get(t, kCaretPos), caret);
  // The recorded link text is that of the token under the release, not the one under the press,
  // and there is exactly one record.
  EXPECT_EQ(seen(), (std::vector<std::string>{"action 33 away"}));
}

TEST_F(TextAreaScreenTest, AutoHighlightSelectsAllOnTheFocusingPress) {
  // The gravity decides which end of the selection gets the caret: with 7 the caret is at 9 and
  // the anchor at 0, with 1 the other way round.
  for (const int gravity : {1, 7}) {
    SCOPED_TRACE(gravity);
    const DBHandle d =
        dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
               "(t.Value \"select me\") (t.AutoHighlight 1) (t.Gravity " +
                   std::to_string(gravity) + ") (u.Value \"x\")");
    ASSERT_NE(d, DB_HANDLE_ERROR);
    const DBHandle t = find(d, "t"), u = find(d, "u");
    // The other field has the focus first.
    settle();
    click_at(u, row_point(u, 0, 1));
    settle();
    // The press points at column 3, so a caret left at 3 would mean that the press had placed it
    // instead of selecting everything.
    click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 3)));
    const int length = get(t, kValueLength);
    ASSERT_EQ(length, 9);
    EXPECT_EQ(get(t, kCaretPos), gravity == 7 ? length : 0);
    EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), gravity == 7 ? 0 : length);
  }
}

TEST_F(TextAreaScreenTest, CtrlWithARightOrLeftShiftSetsTheReadingOrder) {
  const DBHandle t = area("(t.Value \"abc\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  settle();
  click_at(t, row_point(t, 0, 1));
  // key() holds Ctrl around the press and release of Shift, so no other key comes between. The
  // right Shift sets the order to 1, the left one sets it back to 0.
  key(VK_RSHIFT, {VK_CONTROL});
  EXPECT_EQ(get(t, UI_reading_order_Attr), 1);
  key(VK_LSHIFT, {VK_CONTROL});
  EXPECT_EQ(get(t, UI_reading_order_Attr), 0);
  // Shift with a key between is no switch.
  key(VK_RSHIFT, {VK_CONTROL});
  // The order must be 1 here: the left Shift used next would set 0, so only from 1 can an unwanted
  // switch be seen.
  ASSERT_EQ(get(t, UI_reading_order_Attr), 1);
  {
    zvt::CaptureStd quiet(2);
    // Injected one by one because Shift has to go up before Ctrl, while key() releases held keys
    // in the order in which it pressed them.
    plat::inject_key(VK_CONTROL, true);
    plat::inject_key(VK_LSHIFT, true);
    plat::inject_key('X', true);
    plat::inject_key('X', false);
    plat::inject_key(VK_LSHIFT, false);
    plat::inject_key(VK_CONTROL, false);
    pump();
  }
  EXPECT_EQ(get(t, UI_reading_order_Attr), 1);
}

TEST_F(TextAreaScreenTest, ACharacterMessageBeyondAsciiGoesInOnce) {
  const DBHandle t = area("(t.Value \"ab\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  settle();
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 2) + 2));
  ASSERT_EQ(get(t, kCaretPos), 2);
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  if (_ui_sysdep_index() == 4) {
    // The views take characters as key codes.
    GTEST_SKIP() << "views have no character messages";
  }
  // Posting the character message directly, with no key event before it, tests that route into the
  // text on its own.
  _uint_vwin_post_message(static_cast<HWND>(parts[1]), WM_CHAR, 0xE9, 0);
  pump();
  EXPECT_EQ(value(t), u"ab\u00e9");
  // An ASCII key goes in through its key command, its character message
  // removed.
  key('C');
  // Were the character message of this key handled as well as its key command, the value would end
  // in two letters c.
  EXPECT_EQ(value(t), u"ab\u00e9c");
}

TEST_F(TextAreaScreenTest, TypingAtTheEndOfALongLineKeepsRoomRightOfTheCaret) {
  const DBHandle t = area("(t.Value \"\") (t.Columns 10) (t.Rows 1) (t.MaxLen 200)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  settle();
  click_at(t, row_point(t, 0, 1));
  type("the quick brown fox jumps over the lazy dog");
  // Despite the attribute's name, the value serves here as the width of the text view in pixels.
  const int view = get(t, UI_left_pos_Attr);
  const int x = textarea_x_of_column(t, 0, get(t, kCaretColumn));
  // The room kept is four character widths, but at most half the view. With 7-pixel characters and
  // a view of 80 it is min(28, 40) = 28; a caret at x 300 then needs a scroll of 248, since 248 +
  // 80 - 300 = 28.
  const int e = std::min(4 * _ui_font_char_width(_ui_style_get_font(
                                 get(t, UI_style_id_Attr), 90,
                                 static_cast<DBHandle>(get(t, UI_font_Attr)))),
                         view / 2);
  // If the text fitted in the view nothing would have to scroll, and the check below would prove
  // nothing.
  ASSERT_GT(x, view);
  // The caret stands e pixels left of the view's right edge.
  EXPECT_EQ(get(t, UI_horz_scroll_Attr) + view - x, e);
}

TEST_F(TextAreaScreenTest, ACaretMoveRedrawsItsLineAndAScrollEverything) {
  const DBHandle t = area("(t.Rows 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"1\n2\n3\n4\n5\n6")}, &said), 0) << said;
  settle();
  click_at(t, row_point(t, 0, 1));
  ASSERT_EQ(get(t, kCaretRow), 0);
  // Returns the redraw bits that one key press leaves behind. The 0x10000 put in beforehand is
  // masked out of the result, and the attribute is zeroed afterwards so that the next call doesn't
  // see bits from this one.
  const auto flags_of_key = [&](int vk) {
    _ui_attr_modify_int(t, kTextAreaRedraw, reinterpret_cast<const void*>(intptr_t{0x10000}));
    key(vk);
    const int flags = get(t, kTextAreaRedraw) & ~0x10000;
    _ui_attr_modify_int(t, kTextAreaRedraw, nullptr);
    return flags;
  };
  // With two rows shown, the first Down goes from row 0 to row 1 without scrolling: bit 64 is set
  // and the low three bits stay clear. The second Down reaches row 2, scrolls by one row and sets
  // all three low bits.
  const int moved = flags_of_key(VK_DOWN);
  EXPECT_EQ(get(t, kCaretRow), 1);
  EXPECT_EQ(moved & (64 | 7), 64);
  const int scrolled = flags_of_key(VK_DOWN);
  EXPECT_EQ(get(t, kCaretRow), 2);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 1);
  EXPECT_EQ(scrolled & 7, 7);
}

TEST_F(TextAreaScreenTest, AnEmptyFieldShowsItsLabelUntilFocused) {
  const DBHandle d = dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
                            "(t.Label \"Search\") (u.Value \"x\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = find(d, "t"), u = find(d, "u");
  // The focus on the other field.
  settle();
  click_at(u, row_point(u, 0, 1));
  // Colour 23 is counted in all three states. The last one is unfocused again but holds a letter,
  // which shows that the label needs an empty value as well as a missing focus.
  EXPECT_GT(count_colour(snap(t), t, 23), 0) << "the placeholder";
  click_at(t, row_point(t, 0, 1));
  EXPECT_EQ(count_colour(snap(t), t, 23), 0) << "focused";
  type("a");
  click_at(u, row_point(u, 0, 1));
  EXPECT_EQ(count_colour(snap(t), t, 23), 0) << "typed into";
}

// The middle columns of the highest and of the lowest ink in the first
// row: for "Tg" the top of the T and the tail of the g.
std::pair<double, double> top_and_bottom_ink(const Picture& p, DBHandle c) {
  const int lh = TextAreaScreenTest::get(c, UI_list_item_height_Attr);
  // row_point() gives the middle of the row, so half the row height is taken off to reach its top.
  const int y0 = row_point(c, 0, 0).y - lh / 2, x0 = row_point(c, 0, 0).x;
  int t[4] = {};
  text_rect(c, t);
  // Repeats the left margin on the right, to keep the frame side out of the scan. With the text
  // rectangle at 4, 100 wide, and x0 at 7, the scan ends before 4 + 100 - 3 = 101.
  const int x1 = t[0] + t[2] - (x0 - t[0]);
  // The row's top-left pixel is taken as the background, so it must carry no ink; any pixel that
  // differs from it counts as ink.
  const uint32_t paper = p.at(x0, y0);
  int top = -1, bottom = -1;
  for (int y = y0; y < y0 + lh; ++y)
    for (int x = x0; x < x1; ++x) {
      if (p.at(x, y) == paper) continue;
      // top keeps the first line with ink, while bottom is overwritten until the last one. Both
      // stay -1 if there is no ink.
      if (top < 0) top = y;
      bottom = y;
    }
  // Averages the x of the ink on one line. A y of -1 is tested before the picture is read, and the
  // result is then -1, which the caller rejects.
  const auto middle = [&](int y) {
    double sum = 0;
    int n = 0;
    for (int x = x0; x < x1; ++x)
      if (y >= 0 && p.at(x, y) != paper) sum += x, ++n;
    return n > 0 ? sum / n : -1.0;
  };
  return {middle(top), middle(bottom)};
}

TEST_F(TextAreaScreenTest, RightToLeftShowsALatinWordInItsOwnOrder) {
  const DBHandle t = area("(t.Value \"Tg\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_reading_order_Attr, 1}, &said), 0) << said;
  // No caret among the ink.
  ASSERT_EQ(modify(t, {UI_caret_visible_Attr, 0}, &said), 0) << said;
  const Picture p = snap(t);
  const auto [tee, gee] = top_and_bottom_ink(p, t);
  ASSERT_GE(tee, 0);
  ASSERT_GE(gee, 0);
  EXPECT_LT(tee, gee) << "the T left of the g";
  // And against the right edge of the text.
  int r[4] = {};
  text_rect(t, r);
  EXPECT_GT(gee, r[0] + r[2] / 2);
}

TEST_F(TextAreaScreenTest, ABackgroundOf255FillsNothing) {
  const DBHandle d = dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
                            "(t.BackgroundColor 255) (u.BackgroundColor 18)");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = find(d, "t"), u = find(d, "u");
  const Picture pt = snap(t);
  const Picture pu = snap(u);
  // The second field is the control: it proves that colour 18 can be found in a picture, so the
  // zero count for the first field means something.
  EXPECT_GT(count_colour(pu, u, 18), 0);
  EXPECT_EQ(count_colour(pt, t, 18), 0);
  // The dialog's own colour shows through.
  int text[4] = {};
  text_rect(t, text);
  // Neither field is given a value, so the middle of the text rectangle shows the background and
  // no letter.
  const uint32_t behind = pt.at(text[0] + text[2] / 2, text[1] + text[3] / 2);
  EXPECT_NE(behind, rgb_of(get(t, UI_background_color_Attr) == 255 ? 22 : 22));
  EXPECT_EQ(behind, rgb_of(get(d, UI_background_color_Attr)));
}

TEST_F(TextAreaScreenTest, AnUnfocusedSelectionShowsOnlyWhenVisible) {
  const DBHandle d = dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
                            "(t.Value \"selected text\") (u.Value \"x\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = find(d, "t"), u = find(d, "u");
  settle();
  click_at(u, row_point(u, 0, 1));
  // Selects while the other field has the focus. The count of zero below isn't due to a missing
  // selection, since the same selection appears as soon as SelectionVisible is set.
  _ui_krn_class_do_operation(t, UI_set_selection_Op);
  pump();
  const int selected_bg = 26;
  EXPECT_EQ(count_colour(snap(t), t, selected_bg), 0) << "unfocused";
  std::string said;
  ASSERT_EQ(modify(t, {UI_selection_visible_Attr, 1}, &said), 0) << said;
  EXPECT_GT(count_colour(snap(t), t, selected_bg), 0) << "SelectionVisible";
  // Turned off again so that the last count can come only from the focus.
  ASSERT_EQ(modify(t, {UI_selection_visible_Attr, 0}, &said), 0) << said;
  settle();
  click_at(t, row_point(t, 0, 1));
  key('A', {VK_CONTROL});
  EXPECT_GT(count_colour(snap(t), t, selected_bg), 0) << "focused";
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

// Indexes of the scroll bars among the field's sub-components, as passed to
// _ui_krn_get_sub_component().
constexpr int kHorzBar = 0, kVertBar = 1;

TEST_F(TextAreaScreenTest, TheWheelAndTheBarScrollTheRowsAndTheBarFollows) {
  const DBHandle t = area("(t.Rows 3) (t.MaxLen 200)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10")}, &said),
            0)
      << said;
  pump();
  const DBHandle bar = _ui_krn_get_sub_component(t, kVertBar);
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  EXPECT_EQ(get(bar, UI_visible_Attr), 1);
  EXPECT_EQ(get(bar, UI_sensitive_Attr), 1);
  const int visible = get(t, UI_visible_lines_Attr);
  ASSERT_GE(visible, 1);
  EXPECT_EQ(get(t, UI_rows_Attr), visible) << "the rows shown are its Rows";
  // The largest first row: with 3 of the 10 rows visible it is 7, which leaves the last row at the
  // bottom.
  ASSERT_EQ(get(t, UI_bottom_pos_Attr), 10 - visible);
  // The bar stands right of the text, as tall as it.
  int text[4] = {};
  text_rect(t, text);
  EXPECT_EQ(get(bar, UI_x_Attr), text[0] + text[2]);
  EXPECT_EQ(get(bar, UI_height_Attr), text[3]);
  settle();
  // Puts both the pointer and the focus on the field, so the wheel event reaches it.
  click_at(t, row_point(t, 0, 1));
  {
    zvt::CaptureStd quiet(2);
    // One wheel notch towards the user, which scrolls down.
    plat::inject_wheel(-120);
    pump();
  }
  const int scrolled = get(t, UI_vert_scroll_Attr);
  EXPECT_GT(scrolled, 0);
  // The bar's value counts down from the whole range: the first visible
  // row plus the page.
  EXPECT_EQ(get(bar, UI_integer_Attr) - get(bar, UI_page_intervals_Attr), scrolled);
  // Moving the bar scrolls the text.
  ASSERT_EQ(modify(bar, {UI_integer_Attr, get(bar, UI_page_intervals_Attr)}, &said), 0) << said;
  _ui_krn_call_action(bar, 7);
  pump();
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 0);
  EXPECT_EQ(_ui_krn_get_sub_component(t, kHorzBar) != DB_HANDLE_ERROR, true);
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, TypingHidesThePointerUntilItMoves) {
  if (_ui_sysdep_index() == 4) GTEST_SKIP() << "the views draw their own pointer";
  const DBHandle t = area("(t.Value \"ab\") (t.Columns 20)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_get_mouse_vanish(), 1) << "the system's setting, on at the start";
  settle();
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 2) + 2));
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  const HWND outer = static_cast<HWND>(parts[0]);
  // The outer window must not hold the mouse capture yet, or the check after typing would pass
  // without the typing having done anything.
  ASSERT_NE(GetCapture(), outer);
  type("c");
  EXPECT_EQ(GetCapture(), outer) << "hidden while typing";
  // The next click comes back to the text, where it points.
  settle();
  click_at(t, row_point(t, 0, 1));
  EXPECT_NE(GetCapture(), outer);
  // The click takes effect in the text although the outer window held the capture when it came:
  // the caret goes to the pointed column and the value stays as typed.
  EXPECT_EQ(get(t, kCaretPos), 0);
  EXPECT_EQ(value(t), u"abc");
}

TEST_F(TextAreaScreenTest, ADragSelectsAndScrollsPastTheLastRow) {
  const DBHandle t = area("(t.Rows 2) (t.MaxLen 200)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"one\ntwo\nthree\nfour\nfive")}, &said),
            0)
      << said;
  settle();
  const POINT start = row_point(t, 0, 1);
  move_to(on_screen(t, start.x, start.y));
  button(VK_LBUTTON, true);
  ASSERT_EQ(get(t, kCaretPos), 0);
  // Below the text: the selection grows a row at every tick.
  move_to(on_screen(t, start.x, get(t, UI_height_Attr) + 10));
  // Read after the pointer has stopped below the field. No more moves are injected during the two
  // waits, so any further growth comes from the timer.
  const int first = get(t, kCaretRow);
  wait_ms(60);
  wait_ms(60);
  EXPECT_GT(get(t, kCaretRow), first);
  EXPECT_GT(get(t, UI_vert_scroll_Attr), 0);
  button(VK_LBUTTON, false);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 0);
  EXPECT_GT(get(t, kCaretPos), 0);
  // After the release the ticks stop.
  const int caret = get(t, kCaretPos);
  // Twice the length of one earlier wait, so a timer still running would have had time to move the
  // caret.
  wait_ms(120);
  EXPECT_EQ(get(t, kCaretPos), caret);
}

TEST_F(TextAreaScreenTest, AGrabMovesTheFocusAtOnce) {
  const DBHandle d = dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
                            "(t.Value \"a\") (u.Value \"b\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = find(d, "t"), u = find(d, "u");
  settle();
  click_at(t, row_point(t, 0, 1));
  ASSERT_EQ(_ui_focus_get_deferred(), t);
  EXPECT_EQ(_ui_focus_grab(u), 0);
  pump();
  EXPECT_EQ(_ui_focus_get_deferred(), u);
  type("x");
  // The second field was never clicked, so its caret is still at the start and the letter goes in
  // front of "b".
  EXPECT_EQ(value(u), u"xb");
  EXPECT_EQ(value(t), u"a");
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, TheFramePartFollowsTheBarsShown) {
  struct Case {
    const char* resources;
    int part;
  } const cases[] = {{"(t.ScrollBarPosition 9)", 88},
                     {"(t.ScrollBarPosition 8)", 86},
                     {"(t.ScrollBarPosition 6)", 87},
                     {"(t.ScrollBarPosition 6) (t.ReadingOrder 1)", 85},
                     {"(t.ScrollBarPosition 5)", 85},
                     {"(t.ScrollBarPosition 9) (t.Decorated 0)", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    const DBHandle t = area(std::string("(t.Value \"abc\") ") + k.resources);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    EXPECT_EQ(textarea_frame_part(t), k.part);
  }
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, ABusyDialogLetsKeysReachOnlyAReadOnlyField) {
  const DBHandle d = dialog("(TextArea t) (TextArea u)", "(Rows 1 1) (Cols 1) t u",
                            "(t.Value \"read only\") (t.Editable 0) (u.Value \"editable\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = find(d, "t"), u = find(d, "u");
  // The integer travels in the pointer argument, as this attribute call expects; 1 makes the
  // dialog busy and 0 frees it.
  const auto busy = [&](int on) {
    _ui_attr_modify_int(d, UI_user_input_Attr, reinterpret_cast<const void*>(intptr_t{on}));
  };
  for (const DBHandle c : {t, u}) {
    SCOPED_TRACE(db_key_name(c));
    settle();
    click_at(c, row_point(c, 0, 1));
    ASSERT_EQ(get(c, kCaretPos), 0);
    // Busy only around the End key: the click before it has already set focus and caret, and the
    // dialog is freed before the next field is clicked.
    busy(1);
    key(VK_END);
    busy(0);
    // The read-only field's caret goes to its end, 9. The editable one stays at 0, where a key
    // that got through would have taken it to 8.
    EXPECT_EQ(get(c, kCaretPos), c == t ? get(c, kValueLength) : 0);
  }
}

}  // namespace
}  // namespace ta_screen
