// Painting placed HTML trees into memory surfaces: rule and table frames,
// the underline of a raised line, the selection span, background tiles
// that scroll or stay, and rich text clipped to its box; the element under
// the pointer in the trees of the last paint pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "html_fixture.h"
#include "richtext_font_fixture.h"
#include "style_fixture.h"
#include "testkit/capture.h"
#include "uikernel/menus.h"
#include "uiplatform/help.h"
#include "uiplatform/text.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"

namespace {

using style_tests::rgb_of;
using style_tests::Surface;

constexpr uint32_t kWhite = 0xFFFFFF;

class HtmlPaint : public rtt::FontTest {
 protected:
  void TearDown() override {
    _ui_html_destroy(&doc_, 0);
    FontTest::TearDown();
  }
  /// The tree of text laid out for width and placed at 0, 0.
  ui_html_doc_t* make(const char* text, int width) {
    _ui_html_destroy(&doc_, 0);
    ui_html_params_t p = htt::params();
    p.base_font = font_;
    doc_ = _ui_html_create(text, &p);
    EXPECT_NE(doc_, nullptr) << text;
    if (doc_ == nullptr) return nullptr;
    _ui_html_layout(doc_, width);
    const ui_html_box_t at{0, 0, std::max(width, doc_->width), doc_->height};
    _ui_html_place(doc_, &at);
    elements_.clear();
    _ui_html_list_elements(doc_, &elements_);
    return doc_;
  }
  /// The n-th element of kind in document order.
  ui_html_doc_t* find(int kind, int n = 0) {
    for (ui_html_doc_t* e : elements_) {
      if (e->kind == kind && n-- == 0) return e;
    }
    ADD_FAILURE() << "no element of kind " << kind;
    return doc_;
  }
  ui_html_doc_t* doc_ = nullptr;
  std::vector<ui_html_doc_t*> elements_;
};

}  // namespace

// A shaded rule is a one-pixel bevel, dark above and left, light below and
// right; NOSHADE and COLOR make a flat bar. A bordered table is raised by
// its border's width, its cells sunken by one pixel.
TEST_P(HtmlPaint, RulesAndTablesFrameInTheirShadows) {
  const uint32_t dark = rgb_of(18), light = rgb_of(17);
  const struct {
    const char* html;
    int size;
    uint32_t top, inner, bottom;
  } rules[] = {
      {"<hr>", 2, dark, 0, light},
      {"<hr size=4>", 4, dark, kWhite, light},
      {"<hr noshade>", 2, dark, 0, dark},
      {"<hr color=#ff0000 size=3>", 3, 0xFF0000, 0xFF0000, 0xFF0000},
  };
  for (const auto& c : rules) {
    make(c.html, 100);
    const ui_html_doc_t* hr = find(UI_HTML_RULE);
    Surface s(120, 40);
    ASSERT_EQ(_ui_html_paint(&s.gc, doc_, nullptr, nullptr, -1, -1), 0);
    const int y = hr->y + (hr->height - c.size) / 2, right = hr->x + hr->width - 1;
    ASSERT_GT(hr->width, 4) << c.html;
    EXPECT_EQ(s.at(hr->x + 3, y - 1), kWhite) << c.html;
    EXPECT_EQ(s.at(hr->x + 3, y), c.top) << c.html;
    EXPECT_EQ(s.at(hr->x + 3, y + c.size - 1), c.bottom) << c.html;
    EXPECT_EQ(s.at(hr->x + 3, y + c.size), kWhite) << c.html;
    if (c.size <= 2) continue;
    EXPECT_EQ(s.at(hr->x, y + 1), c.top) << c.html;
    EXPECT_EQ(s.at(hr->x + 3, y + 1), c.inner) << c.html;
    EXPECT_EQ(s.at(right, y + 1), c.bottom) << c.html;
  }

  make("<table border=3><tr><td>ab</td></tr></table>", 200);
  const ui_html_doc_t* table = find(UI_HTML_TABLE);
  const ui_html_doc_t* cell = find(UI_HTML_CELL);
  Surface s(220, 80);
  ASSERT_EQ(_ui_html_paint(&s.gc, doc_, nullptr, nullptr, -1, -1), 0);
  const int mid = table->y + table->height / 2;
  const int right = table->x + table->width - 1, bottom = table->y + table->height - 1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.at(table->x + i, mid), light) << i;
    EXPECT_EQ(s.at(table->x + 10, table->y + i), light) << i;
    EXPECT_EQ(s.at(right - i, mid), dark) << i;
    EXPECT_EQ(s.at(table->x + 10, bottom - i), dark) << i;
  }
  EXPECT_EQ(s.at(table->x + 3, mid), kWhite);
  ASSERT_GT(cell->width, 4);
  const int cmid = cell->y + cell->height / 2;
  EXPECT_EQ(s.at(cell->x, cmid), dark);
  EXPECT_EQ(s.at(cell->x + 2, cell->y), dark);
  EXPECT_EQ(s.at(cell->x + cell->width - 1, cmid), light);
  EXPECT_EQ(s.at(cell->x + 2, cell->y + cell->height - 1), light);
  EXPECT_EQ(s.at(cell->x + 1, cmid), kWhite);
}

// An underlined run beside a tall image is underlined at the bottom of the
// whole line, one pixel above it, not under its own text.
TEST_P(HtmlPaint, AnUnderlineSitsAtTheBottomOfARaisedLine) {
  rgba_image("tall", 6, 60, std::vector<uint32_t>(6 * 60, 0x00FF00FF));
  make("<u>ab</u><img src=tall align=top>", 200);
  const ui_html_doc_t* run = find(UI_HTML_TEXT);
  const ui_html_doc_t* img = find(UI_HTML_IMAGE);
  const ui_html_box_t f = run->fragments[0];
  const int line_bottom = img->y + img->height + img->descent;
  ASSERT_GT(line_bottom, f.y + f.height + run->descent + 4) << "the image raises the line";
  Surface s(120, 100);
  ASSERT_EQ(_ui_html_paint(&s.gc, doc_, nullptr, nullptr, -1, -1), 0);
  const uint32_t ink = s.at(f.x, line_bottom - 2);
  EXPECT_NE(ink, kWhite);
  for (int x = f.x; x < f.x + f.width; ++x) {
    EXPECT_EQ(s.at(x, line_bottom - 2), ink) << x;
    EXPECT_EQ(s.at(x, line_bottom - 1), kWhite) << x;
    EXPECT_EQ(s.at(x, f.y + f.height + run->descent), kWhite) << x;
  }
}

// From the middle of one run to the middle of the next: the end of the
// first, the beginning of the second are in the selection colours.
TEST_P(HtmlPaint, ASelectionAcrossRunsHighlightsBothEnds) {
  make("abc<b>def</b>", 300);
  ui_html_doc_t* first = find(UI_HTML_TEXT, 0);
  ui_html_doc_t* second = find(UI_HTML_TEXT, 1);
  first->run().sel_start = 1;
  second->run().sel_end = 2;
  const uint32_t band = rgb_of(26);
  const ui_html_box_t a = first->fragments[0], b = second->fragments[0];
  const int top = std::min(a.y, b.y);
  const int one = _ui_text_width(u"a", 1, 0, first->font);
  const int two = _ui_text_width(u"de", 2, 0, second->font);
  ASSERT_GT(one, 0);
  for (const bool selected : {false, true}) {
    Surface s(320, 40);
    const int anchor = selected ? first->index : -1, focus = selected ? second->index : -1;
    ASSERT_EQ(_ui_html_paint(&s.gc, doc_, nullptr, nullptr, anchor, focus), 0);
    EXPECT_EQ(s.at(a.x + one - 1, top), kWhite) << selected;
    EXPECT_EQ(s.at(a.x + one, top), selected ? band : kWhite);
    EXPECT_EQ(s.at(a.x + a.width - 1, top), selected ? band : kWhite);
    EXPECT_EQ(s.at(b.x, top), selected ? band : kWhite);
    EXPECT_EQ(s.at(b.x + two - 1, top), selected ? band : kWhite);
    EXPECT_EQ(s.at(b.x + two, top), kWhite) << selected;
  }
}

// Tiles are anchored at the document's corner and move with the origin;
// a fixed background is anchored at the painted area's corner.
TEST_P(HtmlPaint, BackgroundTilesScrollUnlessFixed) {
  rgba_image("bg", 2, 1, {0xFF0000FF, 0x0000FFFF});
  const uint32_t red = 0xFF0000, blue = 0x0000FF;
  const struct {
    const char* html;
    int dx;
    uint32_t at0, at1;
  } cases[] = {
      {"<body background=bg>x</body>", 0, red, blue},
      {"<body background=bg>x</body>", -1, blue, red},
      {"<body background=bg>x</body>", -3, blue, red},
      {"<body background=bg bgproperties=fixed>x</body>", -1, red, blue},
      {"<body background=bg bgproperties=fixed>x</body>", -3, red, blue},
  };
  for (const auto& c : cases) {
    make(c.html, 40);
    Surface s(40, 20);
    const ui_rect_t clip{0, 0, 40, 20};
    const POINT origin{c.dx, -2};
    ASSERT_EQ(_ui_html_paint(&s.gc, doc_, &clip, &origin, -1, -1), 0);
    EXPECT_EQ(s.at(0, 19), c.at0) << c.html << " " << c.dx;
    EXPECT_EQ(s.at(1, 19), c.at1) << c.html << " " << c.dx;
    EXPECT_EQ(s.at(2, 19), c.at0) << c.html << " " << c.dx;
  }
}

// HTML drawn as rich text stays inside a box smaller than it and reports
// its whole size; without a context nothing is painted.
TEST_P(HtmlPaint, RichTextHtmlIsClippedToItsBox) {
  const char16_t* html = u"<HTML><BODY BGCOLOR=#ff0000>several words that need more lines";
  Surface s(120, 60);
  ui_rect_t box{10, 10, 30, 8};
  ASSERT_EQ(_ui_rich_text_draw(html, &info_, 0x100, font_, &box, 0, 3, nullptr, &s.gc), 0);
  EXPECT_GT(box.height, 8);
  for (const auto& inside : std::vector<std::pair<int, int>>{{10, 10}, {39, 17}, {25, 12}}) {
    EXPECT_EQ(s.at(inside.first, inside.second), 0xFF0000) << inside.first << "," << inside.second;
  }
  for (const auto& outside :
       std::vector<std::pair<int, int>>{{9, 10}, {40, 12}, {20, 18}, {10, 9}}) {
    EXPECT_EQ(s.at(outside.first, outside.second), kWhite)
        << outside.first << "," << outside.second;
  }
  Surface whole(400, 80);
  ui_rect_t open{0, 0, 0, 0};
  ASSERT_EQ(_ui_rich_text_draw(html, &info_, 0x100, font_, &open, 0, 3, nullptr, &whole.gc), 0);
  ASSERT_LT(open.width, whole.width);
  ASSERT_LT(open.height, whole.height);
  EXPECT_EQ(whole.at(0, 0), 0xFF0000);
  EXPECT_EQ(whole.at(open.width - 1, open.height - 1), 0xFF0000);
  EXPECT_EQ(whole.at(open.width, 0), kWhite);
  EXPECT_EQ(whole.at(0, open.height), kWhite);

  make("x", 40);
  EXPECT_EQ(_ui_html_paint(nullptr, doc_, nullptr, nullptr, -1, -1), -1);
  ui_gc_t closed = _ui_gr_template();
  EXPECT_EQ(_ui_html_paint(&closed, doc_, nullptr, nullptr, -1, -1), -1);
}

// The pointer finds the element of the trees painted in the pass: a TITLE
// becomes the help text, an ONCONTEXTMENU the menu of the next right press,
// both dropped when the pointer leaves; nothing is delivered to a missing
// component and the answer is 0. A released painted tree waits for the
// next pass.
TEST_P(HtmlPaint, ThePointerFollowsTheTreesOfThePaintPass) {
  make("<span title=Tip onclick=go>tip</span> <span oncontextmenu=Menu1>menu</span> plain", 400);
  ui_html_doc_t* tree = doc_;
  doc_ = nullptr;  // the paint pass takes it over
  ASSERT_NE(tree, nullptr);
  const std::vector<ui_html_doc_t*> all = elements_;
  const ui_html_doc_t *tip = nullptr, *menu = nullptr, *plain = nullptr;
  for (const ui_html_doc_t* e : all) {
    if (e->kind != UI_HTML_TEXT) continue;
    const std::string text = rtt::u8(e->run().text);
    if (text == "tip") tip = e;
    if (text == "menu") menu = e;
    if (text.find("plain") != std::string::npos) plain = e;
  }
  ASSERT_TRUE(tip != nullptr && menu != nullptr && plain != nullptr);
  EXPECT_EQ(_ui_html_hit(tree, tip->x + 1, tip->y + 1), tip);
  EXPECT_EQ(_ui_html_hit(tree, tree->width + 5, 1), nullptr);

  Surface s(420, 40);
  ASSERT_EQ(_ui_html_clear_hover_row(0, 0), 0);
  ASSERT_EQ(_ui_html_paint(&s.gc, tree, nullptr, nullptr, -1, -1), 0);
  ASSERT_EQ(_ui_html_reset_paint_flag_row(), 0);
  _ui_html_destroy(&tree, 0);
  EXPECT_EQ(tree, nullptr);

  constexpr int kMove = 12, kExit = 40;
  const auto help = [] {
    const char16_t* text = _ui_help_set_text_override(nullptr);
    _ui_help_set_text_override(text);
    return text != nullptr ? rtt::u8(text) : std::string("(none)");
  };
  const auto armed = [] {
    const char* name = _ui_krn_set_popup_menu_name(nullptr);
    _ui_krn_set_popup_menu_name(name);
    return name != nullptr ? std::string(name) : std::string("(none)");
  };
  const struct {
    int action;
    const ui_html_doc_t* over;
    const char* help;
    const char* menu;
  } steps[] = {
      {kMove, tip, "Tip", "(none)"},        {kMove, tip, "Tip", "(none)"},
      {kMove, plain, "(none)", "(none)"},   {kMove, menu, "(none)", "Menu1"},
      {kMove, plain, "(none)", "(none)"},   {kMove, menu, "(none)", "Menu1"},
      {kExit, nullptr, "(none)", "(none)"},
  };
  for (const auto& step : steps) {
    const int x = step.over != nullptr ? step.over->x + 1 : 0,
              y = step.over != nullptr ? step.over->y + 1 : 0;
    EXPECT_EQ(_ui_html_handle_event_row(DB_HANDLE_ERROR, step.action, x, y), 0);
    EXPECT_EQ(help(), step.help) << x;
    EXPECT_EQ(armed(), step.menu) << x;
  }
  constexpr int kLButtonArm = 13;
  EXPECT_EQ(_ui_html_handle_event_row(DB_HANDLE_ERROR, kLButtonArm, tip->x + 1, tip->y + 1), 0);
  // The next pass releases the tree painted in this one.
  ASSERT_EQ(_ui_html_clear_hover_row(0, 0), 0);
  EXPECT_EQ(help(), "(none)");
  _ui_html_reset_paint_flag_row();
}

// A row dumps as its cells' texts one space apart, the table ends it with
// a line feed; the markup dump wraps a run in its tags and writes the
// characters of tags as entities, so that it reads back as the same text.
TEST_P(HtmlPaint, DumpsGiveTextAndMarkupThatReadsBack) {
  std::u16string text;
  std::vector<int> lengths, indices;
  make("<table><tr><td>ab</td><td>c</td></tr></table>", 200);
  ASSERT_EQ(_ui_html_selection_text(find(UI_HTML_TABLE), 0, &text, &lengths, &indices), 0);
  EXPECT_EQ(rtt::u8(text), "ab c\n");

  make("<font color=red><b>a&lt;b &amp; c&gt;</b></font>", 200);
  const int run = find(UI_HTML_TEXT)->index;
  ASSERT_EQ(_ui_html_selection_text(doc_, 0, &text, &lengths, &indices), 0);
  EXPECT_EQ(rtt::u8(text), "a<b & c>\n");
  ASSERT_EQ(_ui_html_selection_text(doc_, 1, &text, &lengths, &indices), 0);
  const std::string open = "<FONT color=#ff0000><B>a&lt;b &amp; c&gt;";
  EXPECT_EQ(rtt::u8(text), open + "</B></FONT>\n");
  // Closing tags and separators lengthen the run before them.
  EXPECT_EQ(lengths, (std::vector<int>{static_cast<int>(text.size())}));
  EXPECT_EQ(indices, (std::vector<int>{run}));
  // What the dump wrote reads back as the run's text and style.
  const rtt::Read back = rtt::read(rtt::u8(text.substr(0, text.size() - 1)), 0);
  EXPECT_EQ(back.text, "a<b & c>");
  EXPECT_EQ(back.runs.substr(0, 2), "b ") << back.runs;

  zvt::CaptureStd quiet(2);
  make("<img src=none>", 200);
  EXPECT_EQ(_ui_html_selection_text(doc_, 1, &text, &lengths, &indices), -1);
}

// A double click (flags 1 and 2) selects the word under the point, or the
// spaces; a press in an image's right half with flags 1 and 2 takes the
// whole image; a container's right half hands the point to its last
// element; offsets at the text's end read as 2147483647. A point between
// two lines falls to the element of the second.
TEST_P(HtmlPaint, PointsSelectWordsSpacesAndWholeElements) {
  make("ab cd", 300);
  ui_html_doc_t* run = find(UI_HTML_TEXT);
  const ui_html_box_t f = run->fragments[0];
  const int ab = _ui_text_width(u"ab", 2, 0, run->font),
            ab_ = _ui_text_width(u"ab ", 3, 0, run->font);
  const struct {
    int x, flags, start, end;
  } cases[] = {
      {f.x + ab_ + 1, 3, 3, 2147483647},
      {f.x + ab + 1, 3, 2, 3},
      {f.x + 1, 3, 0, 2},
      {f.x + ab_ + 1, 1, 3, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_ui_html_select_at(run, c.x, f.y + 1, c.flags), run);
    int start = 0, end = 0;
    ASSERT_EQ(_ui_html_get_selection(run, &start, &end), 0);
    EXPECT_EQ(start, c.start) << c.x << " " << c.flags;
    EXPECT_EQ(end, c.end) << c.x << " " << c.flags;
  }
  ASSERT_EQ(_ui_html_set_selection(run, -1, 1), 0);
  int start = 0, end = 0;
  _ui_html_get_selection(run, &start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(_ui_html_select_at(doc_, doc_->x + doc_->width - 1, doc_->y, 1), run);
  EXPECT_EQ(_ui_html_hit_display(doc_, f.x + 1, f.y + 1), run);
  EXPECT_EQ(_ui_html_hit_display(doc_, doc_->x + doc_->width, f.y), nullptr);

  make("one<br><br>two", 300);
  const ui_html_doc_t* second = find(UI_HTML_TEXT, 1);
  const ui_html_doc_t* first = find(UI_HTML_TEXT, 0);
  const int gap = first->fragments[0].y + first->fragments[0].height + first->descent + 1;
  ASSERT_LT(gap, second->fragments[0].y);
  EXPECT_EQ(_ui_html_hit_display(doc_, second->fragments[0].x + 1, gap), second);

  rgba_image("pic", 10, 10, std::vector<uint32_t>(100, 0x0000FFFF));
  make("<img src=pic>", 100);
  ui_html_doc_t* img = find(UI_HTML_IMAGE);
  EXPECT_EQ(_ui_html_select_at(img, img->x + img->width - 2, img->y + 1, 3), img);
  _ui_html_get_selection(img, &start, &end);
  EXPECT_EQ(start, 2147483647);
  EXPECT_EQ(end, 0);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, HtmlPaint, ::testing::Values(2, 4));
