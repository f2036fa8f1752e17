// The HTMLWindow with documents made here and laid out by the HTML
// renderer: its scroll bars by position and need, the ends Gravity keeps,
// the vertical bar's range and the look the bars share with it, a press and
// release on a link, "#Name" links, finding, replacing and copying, the
// refused changes, and its look read back from the dialog's pixels.
#include <string>

#include "htmlwindow_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/keys.h"
#include "uiresources/instances.h"
#include "uistyles/clipboard.h"
#include "uiresources/trail.h"
#include "uikernel/relations.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

// Forty short paragraphs, a link to the anchor of the last one.
std::string long_document() {
  // Each quote reaches the string with a backslash before it, so that it survives inside the
  // quoted resource value. The link says "#Last" and the anchor "last", so following it also needs
  // a match that ignores case.
  std::string s = "<a href=\\\"#Last\\\">go</a>";
  for (int i = 0; i < 40; ++i) s += "<p>line " + std::to_string(i) + "</p>";
  return s + "<p><a name=\\\"last\\\">final words</a></p>";
}

// The text lands between quotes in the resource text, so any quote within it must already be
// escaped, as long_document does.
DBHandle html(ViewWindowTest& t, const std::string& text, const std::string& more = "") {
  return t.make("HTMLWindow", "(v.String \"" + text + "\") " + more);
}

// Sub-component 0 is the horizontal bar and 1 the vertical one.
DBHandle bar(DBHandle c, int which) { return _ui_krn_get_sub_component(c, which); }
bool shown(DBHandle c, int which) {
  const DBHandle b = bar(c, which);
  return b != DB_HANDLE_ERROR && ViewWindowTest::get(b, UI_visible_Attr) != 0;
}
int at(DBHandle c, int id) { return ViewWindowTest::get(c, id); }

// The operation hands over an allocated string, which is copied and then freed here. A null result
// reads as an empty selection.
std::u16string selection(DBHandle c) {
  char16_t* s = nullptr;
  EXPECT_EQ(_ui_krn_class_do_operation(c, UI_get_selection_Op, &s), 0);
  std::u16string out = s != nullptr ? s : u"";
  freemem(s);
  return out;
}

// With ScrollBarsWhenNeeded at 0 the bars show even for a short text, so only the position
// decides: 2 and 8 allow the horizontal bar, 4 and 6 the vertical one, 1, 3 and 9 both, and 5
// neither.
TEST_P(ViewWindowTest, HTMLWindowShowsTheBarsItsPositionAllows) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  const struct {
    int position;
    bool horizontal, vertical;
  } cases[] = {{5, false, false}, {2, true, false}, {8, true, false}, {4, false, true},
               {6, false, true},  {9, true, true},  {1, true, true},  {3, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.position);
    const DBHandle c = html(*this, "short", "(v.ScrollBarsWhenNeeded 0) (v.ScrollBarPosition " +
                                                std::to_string(k.position) + ")");
    ASSERT_NE(c, DB_HANDLE_ERROR);
    place(c, 200, 120);
    EXPECT_EQ(shown(c, 0), k.horizontal);
    EXPECT_EQ(shown(c, 1), k.vertical);
  }
}

TEST_P(ViewWindowTest, HTMLWindowsBarsTakeTheirLookFromTheWindow) {
  const DBHandle c = html(*this, long_document(), "(v.ScrollBarsWhenNeeded 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const DBHandle bars[2] = {bar(c, 0), bar(c, 1)};
  ASSERT_NE(bars[0], DB_HANDLE_ERROR);
  ASSERT_NE(bars[1], DB_HANDLE_ERROR);
  // A failed ASSERT returns only from this lambda; the test itself goes on, and the comparisons
  // below then report the values.
  const auto set = [](DBHandle k, int id, intptr_t v) {
    ASSERT_EQ(_ui_attr_modify_int(k, id, reinterpret_cast<const void*>(v)), 0);
  };
  // What the window holds, both bars read, and what a bar takes the window
  // and the other bar hold.
  set(c, UI_style_id_Attr, 77);
  set(c, UI_style_aware_Attr, 1);
  set(bars[1], UI_user_input_Attr, 1);
  // The style was set on the window and the user input on the vertical bar, yet all three must
  // read the same. Sharing therefore works from the window to its bars, and from a bar to the
  // window and the other bar.
  for (DBHandle k : {c, bars[0], bars[1]}) {
    EXPECT_EQ(at(k, UI_style_id_Attr), 77);
    EXPECT_EQ(at(k, UI_style_aware_Attr), 1);
    EXPECT_EQ(at(k, UI_user_input_Attr), 1);
  }
  // Their own values stay their own.
  EXPECT_EQ(at(bars[0], UI_orientation_Attr), 0);
  EXPECT_EQ(at(bars[1], UI_orientation_Attr), 1);
}

TEST_P(ViewWindowTest, HTMLWindowAddsABarOnlyWhenTheTextOverflows) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  const DBHandle c = html(*this, long_document());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  EXPECT_TRUE(shown(c, 1)) << "taller than the view";
  EXPECT_FALSE(shown(c, 0)) << "narrower than the view";
  EXPECT_GT(at(c, UI_html_vscroll_max_Attr), 0);
  // The text area leaves the bar its width.
  EXPECT_LE(at(c, UI_html_width_Attr) + at(c, UI_html_vscroll_width_Attr), 200);
  // The same size with a text that fits must show no bar at all.
  const DBHandle s = html(*this, "short");
  place(s, 200, 120);
  EXPECT_FALSE(shown(s, 0));
  EXPECT_FALSE(shown(s, 1));
}

TEST_P(ViewWindowTest, HTMLWindowsHorizontalBarBringsTheVerticalOneWhenItHidesText) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  // Preformatted text does not wrap, so 80 letters overflow a width of 200 and bring the
  // horizontal bar. Without decoration no border has to be counted in the heights below.
  const DBHandle c = html(*this, "<pre>" + std::string(80, 'w') + "</pre><p>below</p>", "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 600);
  ASSERT_TRUE(shown(c, 0));
  ASSERT_FALSE(shown(c, 1)) << "all of it fits in height";
  const int total = at(c, UI_html_max_height_Attr), bar_height = at(c, UI_html_hscroll_height_Attr);
  // Ensures that half the bar's height is at least 1 and less than the whole. With a text of 40
  // and a bar of 16, the height becomes 48: enough for the text alone, but only 32 remain above
  // the bar, so the vertical bar must appear.
  ASSERT_GT(bar_height, 2);
  // Tall enough for the text alone, not beside the horizontal bar.
  place(c, 200, total + bar_height / 2);
  EXPECT_TRUE(shown(c, 0));
  EXPECT_TRUE(shown(c, 1));
  EXPECT_GT(at(c, UI_html_vscroll_max_Attr), 0);
}

TEST_P(ViewWindowTest, HTMLWindowsVerticalBarRunsFromTheTotalDown) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  const DBHandle c = html(*this, long_document());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  const DBHandle v = bar(c, 1);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  // The greatest scroll position is the total height less the visible page, so subtracting it from
  // the total gives the page. The bar's value is the position plus the page: with a total of 900
  // and a page of 120 it runs from 120 at the top to 780 + 120 = 900 at the bottom.
  const int total = at(c, UI_html_max_height_Attr), page = total - at(c, UI_html_vscroll_max_Attr);
  EXPECT_EQ(get(v, UI_min_integer_Attr), total);
  EXPECT_EQ(get(v, UI_max_integer_Attr), 0);
  EXPECT_EQ(get(v, UI_integer_Attr), page) << "at the top";
  // The End key scrolls to the bottom; the bar follows.
  EXPECT_EQ(htmw::key(c, 14 << 16, true), 1);
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), at(c, UI_html_vscroll_max_Attr));
  EXPECT_EQ(get(v, UI_integer_Attr), total);
}

TEST_P(ViewWindowTest, HTMLWindowWithGravityNineShowsTheEndOfANewText) {
  if (!windowed()) GTEST_SKIP() << "laid out when the window is made";
  for (const char* gravity : {"9", "1"}) {
    SCOPED_TRACE(gravity);
    const DBHandle c = html(*this, "short", std::string("(v.Gravity ") + gravity + ")");
    ASSERT_NE(c, DB_HANDLE_ERROR);
    place(c, 200, 120);
    const std::string text = long_document();
    std::string plain;
    // The backslashes were meant for the resource text. This string goes straight to the
    // attribute, so they have to come out first.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != '\\') plain += text[i];
    ASSERT_EQ(_ui_krn_class_modify(c, UI_string_Attr, plain.c_str(), 0), 0);
    pump();
    // If the text did not overflow, both gravities would give position 0 and the comparison below
    // would prove nothing.
    ASSERT_GT(at(c, UI_html_vscroll_max_Attr), 0);
    // Gravity 9 opens a new text at its end, gravity 1 at its beginning.
    EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), *gravity == '9' ? at(c, UI_html_vscroll_max_Attr) : 0);
  }
}

TEST_P(ViewWindowTest, HTMLWindowsLinkFiresActivateOnceAndScrollsToItsAnchor) {
  if (!windowed()) GTEST_SKIP() << "no pointer without windows";
  const DBHandle c = html(*this, long_document(), "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  listen(c, {UI_Activate_Action});
  // The link is the document's first text.
  const auto& list = htmw::elements(c);
  const ui_html_doc_t* link = nullptr;
  const ui_html_doc_t* anchor = nullptr;
  // Takes the first text element of the link, which has a place to click on, and the first element
  // that carries the anchor's name.
  for (const ui_html_doc_t* e : list) {
    if (e->links != nullptr && e->links->href == "#Last" && e->kind == UI_HTML_TEXT && link == nullptr) link = e;
    if (e->links != nullptr && e->links->name == "last" && anchor == nullptr) anchor = e;
  }
  ASSERT_NE(link, nullptr);
  ASSERT_NE(anchor, nullptr);
  // With no decoration and nothing scrolled yet, document coordinates are also window coordinates,
  // so the element's position can be used directly.
  point_at(c, link->x + 2, link->y + link->height / 2);
  press(true);
  EXPECT_EQ(at(c, UI_html_selecting_Attr), 0) << "a press on a link selects nothing";
  press(false);
  settle();
  EXPECT_EQ(count(UI_Activate_Action), 1);
  // The anchor goes to the top of the view unless that lies beyond the last scroll position. With
  // an anchor at 880 and a maximum of 780, the window stops at 780.
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), std::min(anchor->y, at(c, UI_html_vscroll_max_Attr)));
}

TEST_P(ViewWindowTest, HTMLWindowRefusesItsLinkOutsidePlayback) {
  const DBHandle c = html(*this, "text");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // _Link may change only while a trail is being replayed. The replay test further down makes the
  // same kind of change under a reading query that answers 1, and there it goes through.
  const std::string said = modify(c, UI_link_Attr, reinterpret_cast<intptr_t>("#x"));
  EXPECT_NE(said.find("Cannot modify _Link on HTMLWindow: "), std::string::npos) << said;
  const std::string value = modify(c, UI_value_Attr, reinterpret_cast<intptr_t>(u"x"));
  EXPECT_NE(value.find("Cannot modify Value on HTMLWindow: "), std::string::npos) << value;
}

TEST_P(ViewWindowTest, HTMLWindowFindsAndReplacesText) {
  const DBHandle c = html(*this, "alpha beta alphabet", "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Starts at neither answer, so a search that wrote nothing would show.
  int found = -1;
  // Whole words: "alpha" inside "alphabet" is passed over.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_find_text_Op, u"beta", 1, 0x10, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(selection(c), u"beta");
  // The search starts after the selected "beta", where "alpha" occurs only as the beginning of
  // "alphabet". The separate word "alpha" lies before the selection and must not be reached.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_find_text_Op, u"alpha", 1, 0x10 | 0x82, &found), 0);
  EXPECT_EQ(found, 0) << "only inside a word after the selection, and no wrap";
  EXPECT_EQ(selection(c), u"beta") << "a miss keeps the selection";
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_find_text_Op, u"alphabet and more", 1, 0, &found), 0);
  EXPECT_EQ(found, 0) << "longer than what follows";
  // Copy puts the selection on the clipboard.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_clipboard_copy_Op), 0);
  char16_t* clip = nullptr;
  ASSERT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, &clip), 0);
  EXPECT_EQ(std::u16string(clip != nullptr ? clip : u""), u"beta");
  freemem(clip);
  // [end, start) when start is the greater; -1 to the end.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_replace_text_Op, 10, 6, u"gamma"), 0);
  // Positions 6 to 9 hold "beta" and 10 is the end, not included. The call gave them as 10 and 6,
  // so the order of the two must not matter.
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_string_Attr)), "alpha gamma alphabet");
  // Position 6 follows "alpha " and -1 stands for the end of the text, so everything after the
  // first word is replaced.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_replace_text_Op, 6, -1, u"end"), 0);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_string_Attr)), "alpha end");
  EXPECT_EQ(selection(c), u"") << "a new text drops the selection";
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

// A click at a point of the text area.
void click(DBHandle c, int x, int y) {
  ViewWindowTest::point_at(c, x, y);
  ViewWindowTest::press(true);
  ViewWindowTest::press(false);
}

TEST_P(ViewWindowTest, HTMLWindowSelectsWordsOnADoubleClickAndExtendsWithShift) {
  if (!windowed()) GTEST_SKIP() << "no pointer without windows";
  const DBHandle c = html(*this, "alpha beta gamma delta", "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 300, 80);
  const auto list = htmw::elements(c);
  ASSERT_GE(list.size(), 2u);
  // The text run is the second element of the list. It has 22 characters, and 8/22 of its width
  // falls near the "t" of "beta" at index 8, far enough from both ends of the word to allow for
  // letters of different widths.
  const ui_html_doc_t* run = list[1];
  ASSERT_EQ(run->kind, UI_HTML_TEXT);
  // Inside "beta", about a third of the way along the run.
  const int x = run->x + run->width * 8 / 22, y = run->y + run->height / 2;
  click(c, x, y);
  EXPECT_EQ(selection(c), u"") << "one click places the caret";
  // Short enough for the next click to count as the second of a double-click.
  wait_ms(20);
  click(c, x, y);
  EXPECT_EQ(at(c, UI_html_selecting_words_Attr), 1);
  EXPECT_EQ(selection(c), u"beta");
  // A third click in the double-click time is a single click again.
  wait_ms(20);
  click(c, x, y);
  EXPECT_EQ(at(c, UI_html_selecting_words_Attr), 0);
  EXPECT_EQ(selection(c), u"");
  // Shift-click extends from the anchor to the end of the run.
  plat::inject_key(VK_SHIFT, true);
  pump();
  click(c, run->x + run->width - 1, y);
  plat::inject_key(VK_SHIFT, false);
  pump();
  // From inside "beta", where the single click left the anchor, to the end
  // of the line.
  const std::u16string whole = u"alpha beta gamma delta\n", extended = selection(c);
  ASSERT_GT(extended.size(), std::u16string(u" gamma delta\n").size());
  ASSERT_LT(extended.size(), std::u16string(u"beta gamma delta\n").size());
  EXPECT_EQ(whole.substr(whole.size() - extended.size()), extended);
}

TEST_P(ViewWindowTest, HTMLWindowCopyingNothingTakesTheKeyAndLeavesTheClipboard) {
  const DBHandle c = html(*this, "some words");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // A known text is put on the clipboard first, so that a copy of the empty selection would be
  // noticed.
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_TEXT, u"kept"), 0);
  // Ctrl+C counts as handled even with nothing selected, hence the 1.
  EXPECT_EQ(htmw::key(c, static_cast<int>(UI_KEY_CTRL | (67u << 16) | 'c'), true), 1);
  char16_t* clip = nullptr;
  ASSERT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, &clip), 0);
  EXPECT_EQ(std::u16string(clip != nullptr ? clip : u""), u"kept");
  freemem(clip);
  EXPECT_EQ(htmw::key(c, static_cast<int>(UI_KEY_SHIFT | (2u << 16)), true), 0) << "Insert without Ctrl";
}

TEST_P(ViewWindowTest, HTMLWindowDraggedAboveItsTextScrollsTwoLinesEveryFiftyMs) {
  if (!windowed()) GTEST_SKIP() << "no pointer without windows";
  const DBHandle c = html(*this, long_document(), "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  ASSERT_EQ(htmw::key(c, 14 << 16, true), 1) << "End";
  const int bottom = at(c, UI_html_vscroll_pos_Attr);
  const DBHandle v = bar(c, 1);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  // The step is read from the bar, so the expected positions follow whatever line height the fonts
  // give.
  const int line = get(v, UI_line_intervals_Attr);
  point_at(c, 50, 60);
  press(true);
  // Dragging scrolls only as part of a selection, so the press has to have started one.
  ASSERT_EQ(at(c, UI_html_selecting_Attr), 1);
  // Moves 40 pixels above the text with the button still down. With a line of 10 and a bottom of
  // 780, the position goes to 760 at once, then to 740 and 720.
  point_at(c, 50, -40);
  // The first step at once, then one each 50 ms.
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), bottom - 2 * line);
  wait_ms(50);
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), bottom - 4 * line);
  wait_ms(50);
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), bottom - 6 * line);
  // Back inside: no more scrolling.
  point_at(c, 50, 60);
  // Long enough for two more steps if the scrolling had not stopped.
  wait_ms(100);
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), bottom - 6 * line);
  press(false);
  EXPECT_EQ(at(c, UI_html_selecting_Attr), 0);
}

TEST_P(ViewWindowTest, HTMLWindowFollowsAReplayedLinkWithoutAnotherActivate) {
  const DBHandle c = html(*this, long_document(), "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  if (windowed()) place(c, 200, 120);
  // A trail line names the action, the dialog, the component and the value. "#LAST" again differs
  // from the anchor's name only in case.
  const std::string line = "~ Activate `" + std::string(db_key_name(_ui_krn_get_device(c))) + "` `v` `#LAST`\n";
  // Widening character by character is enough because the line is plain ASCII.
  const std::u16string wide(line.begin(), line.end());
  zvt::CaptureStd capture(2);
  // The host says a trail is read while the line plays.
  _ui_trail_set_reading_query([] { return 1; });
  _ui_trail_replay_line(wide.c_str());
  // Taken back before any check, so that later tests do not run as if a trail were being read.
  _ui_trail_set_reading_query(nullptr);
  settle();
  const std::string said = capture.text();
  // A refused change would name the HTMLWindow in its message, so its absence shows that the link
  // was accepted during replay.
  EXPECT_EQ(said.find("HTMLWindow"), std::string::npos) << said;
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_link_Attr)), "#LAST");
  if (windowed()) {
    EXPECT_GT(at(c, UI_html_vscroll_pos_Attr), 0) << "scrolled to the anchor";
  }
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

TEST_P(ViewWindowTest, HTMLWindowWidenedWithGravityThreeKeepsItsRightEdge) {
  if (!windowed()) GTEST_SKIP() << "laid out when the window is made";
  const DBHandle c = html(*this, "short", "(v.Gravity 3)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  const std::string wide = "<pre>" + std::string(120, 'w') + "</pre>";
  ASSERT_EQ(_ui_krn_class_modify(c, UI_string_Attr, wide.c_str(), 0), 0);
  // Leaves enough to scroll for the step below to stop short of the right end, where the edge
  // would be kept for another reason.
  ASSERT_GT(at(c, UI_html_hscroll_max_Attr), 150);
  ASSERT_EQ(at(c, UI_html_hscroll_pos_Attr), at(c, UI_html_hscroll_max_Attr)) << "a new text shows its right end";
  ASSERT_EQ(htmw::scroll(c, false, 0, 0, 150, true), 1);
  // The right edge in document coordinates. When the window widens, the position must fall by as
  // much as the text area grows: with a position of 150 and a width of 200, the edge is 350, and a
  // width of 260 needs position 90.
  const int edge = at(c, UI_html_hscroll_pos_Attr) + at(c, UI_html_width_Attr);
  place(c, 260, 120);
  EXPECT_GT(at(c, UI_html_width_Attr), 150);
  EXPECT_EQ(at(c, UI_html_hscroll_pos_Attr) + at(c, UI_html_width_Attr), edge);
}

TEST_P(ViewWindowTest, HTMLWindowWithoutDecorationHasNoFrame) {
  for (const char* decorated : {"0", "1"}) {
    SCOPED_TRACE(decorated);
    const DBHandle c = html(*this, "text", std::string("(v.Decorated ") + decorated + ")");
    ASSERT_NE(c, DB_HANDLE_ERROR);
    const int sum = at(c, UI_left_decor_dim_Attr) + at(c, UI_top_decor_dim_Attr) + at(c, UI_right_decor_dim_Attr) +
                    at(c, UI_bottom_decor_dim_Attr);
    htmw::geometry g{};
    // Computes the layout for a size of 100 by 60 without placing the window, so it can be checked
    // without graphics too. The first two values of text are the left and top of the text area.
    ASSERT_EQ(htmw::compute_geometry(c, 100, 60, false, &g), 0);
    if (*decorated == '0') {
      EXPECT_EQ(sum, 0);
      EXPECT_EQ(g.text[0], 0);
      EXPECT_EQ(g.text[1], 0);
    } else if (windowed()) {
      EXPECT_GT(sum, 0) << "the List part's margins";
      EXPECT_EQ(g.text[0], at(c, UI_left_decor_dim_Attr));
    }
  }
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

// Not skipped without graphics: moving the focus and following a link by key need no window.
TEST_P(ViewWindowTest, HTMLWindowsTabMovesBetweenLinksAndEnterFollowsOne) {
  const DBHandle c =
      html(*this, "<a href=\\\"one\\\">first</a> plain <a href=\\\"two\\\">second</a>", "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  listen(c, {UI_Activate_Action});
  const auto list = htmw::elements(c);
  // The focus attribute is an index into the element list. An index out of range, or an element
  // without a link, gives an empty string, which matches neither target.
  auto target = [&]() -> std::string {
    const int f = at(c, UI_focus_item_Attr);
    return f >= 0 && f < static_cast<int>(list.size()) && list[f]->links != nullptr ? list[f]->links->href : "";
  };
  // A key code carries the key's id above the low 16 bits, with modifiers such as Shift added by
  // or.
  const int tab = UI_KEY_ID_TAB << 16, enter = UI_KEY_ID_RETURN << 16;
  EXPECT_EQ(htmw::key(c, tab, true), 1);
  EXPECT_EQ(target(), "one");
  // The plain text between the links is passed over.
  EXPECT_EQ(htmw::key(c, tab, true), 1);
  EXPECT_EQ(target(), "two");
  EXPECT_EQ(htmw::key(c, static_cast<int>(UI_KEY_SHIFT) | tab, true), 1);
  EXPECT_EQ(target(), "one");
  EXPECT_EQ(htmw::key(c, enter, true), 1);
  settle();
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_link_Attr)), "one");
  // Only Enter has fired Activate; the three moves of the focus before it fired nothing.
  EXPECT_EQ(count(UI_Activate_Action), 1);
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

TEST_P(ViewWindowTest, HTMLWindowScrollsByTheWheel) {
  if (!windowed()) GTEST_SKIP() << "no wheel without windows";
  const DBHandle c = html(*this, long_document(), "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  point_at(c, 50, 50);
  // 120 is one notch of a wheel in Windows, negative when it turns toward the user. One notch down
  // and one up must cancel out exactly.
  plat::inject_wheel(-120);
  pump();
  const int down = at(c, UI_html_vscroll_pos_Attr);
  EXPECT_GT(down, 0) << "a step toward the user scrolls down";
  plat::inject_wheel(120);
  pump();
  EXPECT_EQ(at(c, UI_html_vscroll_pos_Attr), 0);
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

TEST_P(ViewWindowTest, HTMLWindowOutlinesItsFocusedLinkWhileInView) {
  if (!windowed()) GTEST_SKIP() << "laid out when the window is made";
  const DBHandle c = html(*this, long_document(), "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  ui_rect_t box{};
  EXPECT_FALSE(htmw::focus_rect(c, &box)) << "no link focused";
  ASSERT_EQ(htmw::key(c, UI_KEY_ID_TAB << 16, true), 1);
  const auto list = htmw::elements(c);
  const int f = at(c, UI_focus_item_Attr);
  ASSERT_GE(f, 0);
  // The outline needs a focused link that is in view. Nothing is scrolled and there is no frame,
  // so the rectangle has the element's own document coordinates.
  ASSERT_TRUE(htmw::focus_rect(c, &box)) << "keyboard cues on after Tab";
  EXPECT_EQ(box.x, list[f]->x);
  EXPECT_EQ(box.y, list[f]->y);
  EXPECT_EQ(box.width, list[f]->width);
  // Scrolled out of view: no outline.
  ASSERT_EQ(htmw::key(c, 14 << 16, true), 1);
  EXPECT_FALSE(htmw::focus_rect(c, &box));
}

}  // namespace
}  // namespace view_tests
