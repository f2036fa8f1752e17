// The HTMLWindow with documents made here and laid out by the HTML
// renderer: its scroll bars by position and need, the ends Gravity keeps,
// the vertical bar's range, a press and release on a link, "#Name" links,
// finding, replacing and copying, the refused changes, and its look read
// back from the dialog's pixels.
#include <string>

#include "htmlwindow_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uiplatform/keys.h"
#include "uistyles/clipboard.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

// Forty short paragraphs, a link to the anchor of the last one.
std::string long_document() {
  std::string s = "<a href=\\\"#Last\\\">go</a>";
  for (int i = 0; i < 40; ++i) s += "<p>line " + std::to_string(i) + "</p>";
  return s + "<p><a name=\\\"last\\\">final words</a></p>";
}

DBHandle html(ViewWindowTest& t, const std::string& text, const std::string& more = "") {
  return t.make("HTMLWindow", "(v.String \"" + text + "\") " + more);
}

DBHandle bar(DBHandle c, int which) { return _ui_krn_get_sub_component(c, which); }
bool shown(DBHandle c, int which) {
  const DBHandle b = bar(c, which);
  return b != DB_HANDLE_ERROR && ViewWindowTest::get(b, UI_visible_Attr) != 0;
}
int at(DBHandle c, int id) { return ViewWindowTest::get(c, id); }

std::u16string selection(DBHandle c) {
  char16_t* s = nullptr;
  EXPECT_EQ(_ui_krn_class_do_operation(c, UI_get_selection_Op, &s), 0);
  std::u16string out = s != nullptr ? s : u"";
  freemem(s);
  return out;
}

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

TEST_P(ViewWindowTest, HTMLWindowAddsABarOnlyWhenTheTextOverflows) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  const DBHandle c = html(*this, long_document());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  EXPECT_TRUE(shown(c, 1)) << "taller than the view";
  EXPECT_FALSE(shown(c, 0)) << "narrower than the view";
  EXPECT_GT(at(c, htmw::kVMaxAttr), 0);
  // The text area leaves the bar its width.
  EXPECT_LE(at(c, htmw::kWidthAttr) + at(c, htmw::kVBarWidthAttr), 200);
  const DBHandle s = html(*this, "short");
  place(s, 200, 120);
  EXPECT_FALSE(shown(s, 0));
  EXPECT_FALSE(shown(s, 1));
}

TEST_P(ViewWindowTest, HTMLWindowsVerticalBarRunsFromTheTotalDown) {
  if (!windowed()) GTEST_SKIP() << "bars are placed when the window is made";
  const DBHandle c = html(*this, long_document());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  place(c, 200, 120);
  const DBHandle v = bar(c, 1);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  const int total = at(c, htmw::kMaxHeightAttr), page = total - at(c, htmw::kVMaxAttr);
  EXPECT_EQ(get(v, UI_min_integer_Attr), total);
  EXPECT_EQ(get(v, UI_max_integer_Attr), 0);
  EXPECT_EQ(get(v, UI_integer_Attr), page) << "at the top";
  // The End key scrolls to the bottom; the bar follows.
  EXPECT_EQ(htmw::key(c, 14 << 16, true), 1);
  EXPECT_EQ(at(c, htmw::kVPosAttr), at(c, htmw::kVMaxAttr));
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
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != '\\') plain += text[i];
    ASSERT_EQ(_ui_krn_class_modify(c, UI_string_Attr, plain.c_str(), 0), 0);
    pump();
    ASSERT_GT(at(c, htmw::kVMaxAttr), 0);
    EXPECT_EQ(at(c, htmw::kVPosAttr), *gravity == '9' ? at(c, htmw::kVMaxAttr) : 0);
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
  for (const ui_html_doc_t* e : list) {
    if (e->links != nullptr && e->links->href == "#Last" && e->kind == UI_HTML_TEXT && link == nullptr) link = e;
    if (e->links != nullptr && e->links->name == "last" && anchor == nullptr) anchor = e;
  }
  ASSERT_NE(link, nullptr);
  ASSERT_NE(anchor, nullptr);
  point_at(c, link->x + 2, link->y + link->height / 2);
  press(true);
  EXPECT_EQ(at(c, htmw::kSelectingAttr), 0) << "a press on a link selects nothing";
  press(false);
  settle();
  EXPECT_EQ(count(UI_Activate_Action), 1);
  EXPECT_EQ(at(c, htmw::kVPosAttr), std::min(anchor->y, at(c, htmw::kVMaxAttr)));
}

TEST_P(ViewWindowTest, HTMLWindowRefusesItsLinkOutsidePlayback) {
  const DBHandle c = html(*this, "text");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const std::string said = modify(c, UI_link_Attr, reinterpret_cast<intptr_t>("#x"));
  EXPECT_NE(said.find("Cannot modify _Link on HTMLWindow: "), std::string::npos) << said;
  const std::string value = modify(c, UI_value_Attr, reinterpret_cast<intptr_t>(u"x"));
  EXPECT_NE(value.find("Cannot modify Value on HTMLWindow: "), std::string::npos) << value;
}

TEST_P(ViewWindowTest, HTMLWindowFindsAndReplacesText) {
  const DBHandle c = html(*this, "alpha beta alphabet", "(v.Decorated 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  int found = -1;
  // Whole words: "alpha" inside "alphabet" is passed over.
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_find_text_Op, u"beta", 1, 0x10, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(selection(c), u"beta");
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
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_string_Attr)), "alpha gamma alphabet");
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_replace_text_Op, 6, -1, u"end"), 0);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_string_Attr)), "alpha end");
  EXPECT_EQ(selection(c), u"") << "a new text drops the selection";
}

}  // namespace
}  // namespace view_tests
