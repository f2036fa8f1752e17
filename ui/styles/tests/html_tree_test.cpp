// The HTML display tree of the model: what each tag makes of a text,
// compared as canonical dumps, and trees from hostile texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coreservices/textorigin.h"
#include "html_fixture.h"
#include "plat/env.h"
#include "style_fixture.h"
#include "testkit/fatal.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"
#include "uiplatform/services.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace {

// No face is given, so the model makes no fonts.
class HtmlTree : public style_tests::StyleTest, public ::testing::WithParamInterface<int> {
 protected:
  // Builds, dumps and releases one document. The parameters come by value, so a caller's own copy
  // stays as it was. The release takes the address of the pointer and must leave it null; its
  // second argument 0 keeps the images that the tree used.
  static std::string tree(const char* text, ui_html_params_t p = htt::params()) {
    ui_html_doc_t* doc = _ui_html_create(text, &p);
    std::string s = htt::dump(doc);
    _ui_html_destroy(&doc, 0);
    EXPECT_EQ(doc, nullptr);
    return s;
  }
};

// Containers that end up empty leave no element, and text in a place where it cannot belong, such
// as a LI outside a list or straight inside a TR, is dropped. A bare empty TD vanishes between its
// neighbours, but one with a width stays.
TEST_P(HtmlTree, TagsMakeTheirElements) {
  const struct {
    const char* html;
    // One element a line, indented by depth. f= is the run flags in hex: bold is 8 and italic 4,
    // so bold inside italic gives c. c= is the colour in decimal with red in the lowest byte:
    // 16777471 is 0x010000ff, plain red.
    const char* dump;
  } cases[] = {
      {"plain words", "doc\n  text \"plain words\"\n"},
      {"<body></body>", "doc\n"},
      {"", "doc\n"},
      {"<i>x<b>y</b></i>", "doc\n  text \"x\" f=4\n  text \"y\" f=c\n"},
      {"<sup>a<sub>b</sub></sup>", "doc\n  text \"a\" f=1000\n  text \"b\" f=2000\n"},
      {"<u>a</u><s>b</s><strike>c</strike>", "doc\n  text \"a\" f=8000\n  text \"b\" f=4000\n  text \"c\" f=4000\n"},
      {"<a href=x.html title='t&amp;u'>go</a>", "doc\n  text \"go\" f=8000 c=42 href=x.html title=t&u\n"},
      {"<p>one</p><p>two</p>", "doc\n  text \"one\"\n  end\n  br\n  p\n    text \"two\"\n  br\n"},
      {"x<p></p><dl></dl><ul></ul>", "doc\n  text \"x\"\n"},
      {"x<p align=center>y</p>", "doc\n  text \"x\"\n  end\n  br\n  p align=2\n    text \"y\"\n  br\n"},
      {"<li>lost</li>kept", "doc\n  text \"kept\"\n"},
      {"<ol type=1><li>a<li>b</ol>",
       "doc\n  list type=7\n    li type=7 n=1\n      text \"a\"\n    end\n    li type=7 n=2\n      text \"b\"\n    end\n  end\n  br\n"},
      {"<ul><li type=square>a</ul>", "doc\n  list type=0\n    li type=1 n=1\n      text \"a\"\n    end\n  end\n  br\n"},
      {"<table border><tr>lost<td>a</td><td></td><td>b</td></tr></table>",
       "doc\n  table border=1 rule=1 spacing=2 padding=1\n    tr\n      td\n        text \"a\"\n      td\n        text "
       "\"b\"\n"},
      {"<table cellspacing=0 cellpadding=4 border=3><tr><td width=9></td></tr></table>",
       "doc\n  table border=3 rule=1 spacing=0 padding=4\n    tr\n      td\n"},
      {"<table align=center><tr><td>c</td></tr></table>",
       "doc\n  p align=2\n    table border=0 rule=0 spacing=2 padding=1\n      tr\n        td\n          text \"c\"\n"},
      {"<table align=right><tr><td>c</td></tr></table>",
       "doc\n  table float=1 border=0 rule=0 spacing=2 padding=1\n    tr\n      td\n        text \"c\"\n"},
      {"<td>cell</td><tr>row</tr>", "doc\n"},
      {"<pre>a   b\nc</pre>", "doc\n  text \"a b\nc\"\n"},
      {"a<br clear=all>b", "doc\n  text \"a\"\n  br float=4\n  text \"b\"\n"},
      {"<dl><dt>t<dd>d</dl>", "doc\n  dl\n    dt\n      text \"t\"\n    dd\n      text \"d\"\n  end\n  br\n"},
      {"<script>x</script><style>y</style><title>z</title>w", "doc\n  text \"w\"\n"},
      {"<font color=red>r</font>", "doc\n  text \"r\" c=16777471\n"},
      {"<img width=5 height=6 align=left>", "doc\n  img float=0 5x6\n"},
      {"a<hr>b", "doc\n  text \"a\"\n  end\n  hr\n  text \"b\"\n"},
      {"<div>a<p><p>b</p></p></div>", "doc\n  text \"a\"\n  end\n  br\n  p\n    text \"b\"\n  br\n"},
      {"<blockquote>q</blockquote>", "doc\n  quote\n    text \"q\"\n  end\n  br\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(c.html), c.dump) << c.html;
}

TEST_P(HtmlTree, CharsetsFromTheCallerAndTheHead) {
  ui_html_params_t p = htt::params();
  // Latin-1 named in the head: the two UTF-8 bytes of e-acute are two
  // characters; a second META changes nothing.
  const char* latin =
      "<head><meta http-equiv=Content-Type content=\"text/html; charset=ISO-8859-1\">"
      "<meta name=charset content=UTF-8></head>\xC3\xA9";
  // Read as Latin-1, C3 and A9 are the characters U+00C3 and U+00A9, and the dump writes each of
  // them as two UTF-8 bytes.
  EXPECT_EQ(tree(latin, p), "doc\n  text \"\xC3\x83\xC2\xA9\"\n");
  // A charset given by the caller wins over the one in the head, so the same two bytes are now a
  // single character.
  p.charset = 1;
  EXPECT_EQ(tree(latin, p), "doc\n  text \"\xC3\xA9\"\n");
  // A byte-order mark selects UTF-8 and is not text.
  p.charset = 0;
  EXPECT_EQ(tree("\xEF\xBB\xBFk\xC3\xA9", p), "doc\n  text \"k\xC3\xA9\"\n");
  // Wide text.
  p.charset = 2;
  // With charset 2 the text is taken as 16-bit units, so no byte decoding happens before the
  // parse.
  ui_html_doc_t* doc = _ui_html_create(u"<b>\u00e9\u4e2d</b>", &p);
  EXPECT_EQ(htt::dump(doc), "doc\n  text \"\xC3\xA9\xE4\xB8\xAD\" f=8\n");
  _ui_html_destroy(&doc, 0);
  // A null text makes no document, so nothing is left to destroy.
  EXPECT_EQ(_ui_html_create(nullptr, &p), nullptr);
}

TEST_P(HtmlTree, MarginsAndTheBody) {
  ui_html_params_t p = htt::params();
  p.margin[0] = -1;
  p.margin[1] = 0;
  p.margin[2] = 7;
  p.margin[3] = -5;
  ui_html_doc_t* doc = _ui_html_create("x", &p);
  ASSERT_NE(doc, nullptr);
  // A negative margin means the default of 10, which is not scaled. Zero is a real margin and
  // stays 0, and a positive one goes through _ui_scale, so 7 is compared with _ui_scale(7) and not
  // with a fixed number.
  EXPECT_EQ(std::vector<int>(doc->page().margin, doc->page().margin + 4), (std::vector<int>{10, 0, _ui_scale(7), 10}));
  _ui_html_destroy(&doc, 0);
  doc = _ui_html_create("<body leftmargin=3 topmargin=x bgcolor=fab text=blue>y</body>", &p);
  ASSERT_NE(doc, nullptr);
  // The parameters still hold 0 and 7 from above, yet neither shows: with this BODY, a side that
  // it leaves out or gives an unreadable value, such as topmargin=x, falls back to 10.
  EXPECT_EQ(std::vector<int>(doc->page().margin, doc->page().margin + 4), (std::vector<int>{_ui_scale(3), 10, 10, 10}));
  // Three hex digits are doubled, and the # may be left out: fab is red ff, green aa, blue bb,
  // stored with blue highest and 01 in the top byte.
  EXPECT_EQ(doc->background, 0x01bbaaff);
  EXPECT_EQ(htt::dump(doc), "doc c=33488896\n  text \"y\" c=33488896\n");
  _ui_html_destroy(&doc, 0);
}

TEST_P(HtmlTree, ImagesByFileName) {
  rgba_image("sym", 30, 40, std::vector<uint32_t>(30 * 40, 0xFF0000FF));
  const struct {
    const char* html;
    // Null looks the name up among the images already registered. With a directory the same name
    // is sought there and not found, so the element has no size.
    const char* dir;
    // A width in the tag replaces only the width: 30x40 with width=8 becomes 8x40, not a picture
    // scaled in proportion.
    const char* dump;
  } cases[] = {
      {"<img src=sym>", nullptr, "doc\n  img 30x40\n"},
      {"<img src=%73ym width=8>", nullptr, "doc\n  img 8x40\n"},
      {"<img src=sym>", "elsewhere", "doc\n  img 0x0\n"},
      {"<img src=sy%00m>", nullptr, "doc\n  img 0x0\n"},
  };
  // Descriptor 2 is standard error; it is captured so that messages about the images not found
  // stay out of the test's output.
  zvt::CaptureStd quiet(2);
  for (const auto& c : cases) {
    ui_html_params_t p = htt::params();
    p.image_dir = c.dir;
    ui_html_doc_t* doc = _ui_html_create(c.html, &p);
    EXPECT_EQ(htt::dump(doc), c.dump) << c.html;
    _ui_html_destroy(&doc, 0);
  }
  // Released with the tree only when the caller asks.
  EXPECT_NE(_ui_krn_image_find("sym"), DB_HANDLE_ERROR);
  ui_html_params_t p = htt::params();
  ui_html_doc_t* doc = _ui_html_create("<img src=sym>", &p);
  _ui_html_destroy(&doc, 1);
  EXPECT_EQ(_ui_krn_image_find("sym"), DB_HANDLE_ERROR);
}

// A background image at another scale is a new image of the scaled size,
// released with the tree; at 100 the image itself.
TEST_P(HtmlTree, BackgroundImagesFollowTheScale) {
  rgba_image("bg", 10, 6, std::vector<uint32_t>(60, 0x00FF00FF));
  const DBHandle bg = _ui_krn_image_find("bg");
  zvt::CaptureStd quiet(2);
  for (int scale : {100, 250, 50}) {
    ui_html_params_t p = htt::params();
    p.scale = scale;
    ui_html_doc_t* doc = _ui_html_create("<body background=bg>x</body>", &p);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->page().bg_image, bg) << scale;
    if (scale == 100) {
      EXPECT_EQ(doc->page().scaled_bg_image, bg);
    } else {
      ASSERT_NE(doc->page().scaled_bg_image, bg) << scale;
      int w = 0, h = 0;
      _ui_krn_image_get_info(doc->page().scaled_bg_image, &w, &h, nullptr, nullptr, nullptr);
      // The document's scale is applied first in whole numbers, then the display's: 10 x 6 at 250
      // gives 25 x 15 and at 50 gives 5 x 3 before _ui_scale. No side may shrink below 1.
      EXPECT_EQ(w, std::max(1, _ui_scale(10 * scale / 100))) << scale;
      EXPECT_EQ(h, std::max(1, _ui_scale(6 * scale / 100))) << scale;
    }
    // The handle is copied out because the document that holds it is gone after the next call.
    const DBHandle scaled = doc->page().scaled_bg_image;
    _ui_html_destroy(&doc, 0);
    // At 100 the handle is the caller's own image, which has to outlive the tree, so only a scaled
    // copy is expected to be invalid.
    if (scaled != bg) {
      EXPECT_EQ(db_key_is_valid(scaled), 0) << scale;
    }
    EXPECT_NE(_ui_krn_image_find("bg"), DB_HANDLE_ERROR);
  }
}

TEST_P(HtmlTree, DeepAndWideTextsBuildAndRelease) {
  std::string deep;
  // None of these tags is closed, so the builder meets 60000 open tags at once. Code that recursed
  // once for each of them could run out of stack, in building as well as in releasing.
  for (int i = 0; i < 30000; ++i) deep += "<p><b>";
  deep += "x";
  std::string wide;
  // The opposite shape: 30000 elements in a row with no nesting.
  for (int i = 0; i < 30000; ++i) wide += "<br>";
  for (const std::string* text : {&deep, &wide}) {
    ui_html_params_t p = htt::params();
    ui_html_doc_t* doc = _ui_html_create(text->c_str(), &p);
    ASSERT_NE(doc, nullptr);
    std::vector<ui_html_doc_t*> all;
    const int n = _ui_html_list_elements(doc, &all);
    EXPECT_GT(n, 1);
    // Each element's index must be its position in the list. ASSERT stops at the first mismatch
    // instead of reporting thousands.
    for (int i = 0; i < n; ++i) ASSERT_EQ(all[i]->index, i);
    // Layout comes before placing, which positions what layout has measured. No geometry is
    // compared here; getting through both calls and the release is the check.
    _ui_html_layout(doc, 100);
    const ui_html_box_t rect{0, 0, 100, 100};
    _ui_html_place(doc, &rect);
    _ui_html_destroy(&doc, 0);
  }
}

// An image whose file is missing takes the size of the placeholder: the
// file icon in a frame dark at the top and left and light at the right
// and bottom, with two transparent columns beyond the frame.
TEST_P(HtmlTree, MissingImagesTakeThePlaceholder) {
  // The placeholder is made from the built-in file icon, so the built-in images have to be loaded
  // before the first missing image is met.
  ASSERT_EQ(_ui_image_load_builtin(), 0);
  zvt::CaptureStd quiet(2);
  ui_html_params_t p = htt::params();
  p.image_dir = "elsewhere";
  ui_html_doc_t* doc = _ui_html_create("<img src=none.png><img src=none.png width=5>", &p);
  EXPECT_EQ(htt::dump(doc), "doc\n  img 20x20\n  img 5x20\n");
  _ui_html_destroy(&doc, 0);
  const DBHandle placeholder = _ui_html_missing_image();
  ASSERT_NE(placeholder, DB_HANDLE_ERROR);
  // A second call gives the same handle: the placeholder is made once and then shared.
  EXPECT_EQ(_ui_html_missing_image(), placeholder);
  EXPECT_STREQ(_ui_krn_image_name(placeholder), "UI HTML Image");

  // A failed ASSERT leaves only this lambda, not the test, so the comparisons below still run on
  // whatever the surface holds.
  const auto draw = [](const char* name, style_tests::Surface& s) {
    ui_image_ref_t ref = _ui_image_ref(name);
    ref.gc = &s.gc;
    ASSERT_EQ(_ui_image_draw(&ref, 0), 0) << name;
  };
  style_tests::Surface framed(20, 20), icon(16, 16);
  draw("UI HTML Image", framed);
  draw("UI file image", icon);
  const uint32_t dark = style_tests::rgb_of(18), light = style_tests::rgb_of(17);
  const struct {
    // The frame covers columns 0 to 17 and rows 0 to 19. Where edges meet, light wins at the top
    // right (17, 0) and bottom left (0, 19). Columns 18 and 19 are transparent and show the white
    // of the surface.
    int x, y;
    uint32_t rgb;
  } frame[] = {{0, 0, dark},   {16, 0, dark},  {0, 18, dark},  {17, 0, light}, {17, 19, light},
               {0, 19, light}, {18, 0, 0xFFFFFF}, {19, 19, 0xFFFFFF}, {18, 19, 0xFFFFFF}};
  for (const auto& f : frame) EXPECT_EQ(framed.at(f.x, f.y), f.rgb) << f.x << "," << f.y;
  int differing = 0;
  for (int y = 0; y < 16; ++y) {
    // Differences are counted so that a misplaced icon gives one failure and not up to 256.
    for (int x = 0; x < 16; ++x) differing += framed.at(x + 1, y + 2) != icon.at(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0) << "the icon is pasted at 1, 2";
}

// A component's RichText attribute.
int rich_text(DBHandle comp, int value) {
  constexpr int kRichText = 505;
  // The value is added on the first call only; later calls find it and just change it.
  if (db_value_by_name(comp, kRichText) == DB_HANDLE_ERROR &&
      db_add_value(comp, kRichText, DB_TYPE_INT32, nullptr, 0) == DB_HANDLE_ERROR) {
    return -1;
  }
  // The number itself travels in the pointer argument. Going through intptr_t first widens it to
  // the size of a pointer.
  return _ui_attr_modify_int(comp, kRichText, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

// "<HTML>" in any case after a text-origin mark marks a text as HTML; a
// component's text is HTML only when its RichText is 2.
TEST_P(HtmlTree, TextsBeginningWithTheHtmlTagAreHtml) {
  const struct {
    const char16_t* text;
    // The closing bracket belongs to the match, so <HTMLX> and the cut <HTM fail, and nothing may
    // stand before the tag, not even a space.
    int html;
  } texts[] = {{u"<HTML>x", 1}, {u"<html>", 1}, {u"<hTmL><b>", 1}, {u" <HTML>", 0},
               {u"<HTM", 0},     {u"<HTMLX>", 0}, {u"", 0},          {u"HTML", 0}};
  const DBHandle comp = db_add_subkey(DB_ROOT_KEY, "label", DB_STORAGE_PLAIN);
  // Marked texts: tracking is switched on for the whole process.
  ZVT_IN_FRESH_PROCESS({
    ASSERT_TRUE(SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", "1"));
    ASSERT_EQ(text_origin_tracking_on(), 1);
    ASSERT_EQ(rich_text(comp, 2), 0);
    for (const auto& t : texts) {
      std::u16string copy(t.text);
      // Tracking takes the address of a writable pointer and may change it, so it works on a copy
      // and not on the literal.
      WCHAR* marked = copy.data();
      if (copy.empty()) continue;  // an empty text takes no mark
      ASSERT_NE(text_origin_track(&marked, TEXT_ORIGIN_KEY, "key", nullptr), TEXT_ORIGIN_NONE);
      // Proves that the text really carries a mark; without this the loop could pass on unmarked
      // texts.
      ASSERT_NE(text_origin_strip(marked), marked);
      // The reader moves the pointer it is given, so it gets its own and marked stays for the
      // checks below.
      const WCHAR* text = marked;
      EXPECT_EQ(_ui_html_text_is_html(&text), t.html) << rtt::u8(t.text);
      // The pointer moves past the mark whether or not the text turns out to be HTML.
      EXPECT_EQ(text, text_origin_strip(marked)) << "moved past the mark";
      EXPECT_EQ(_ui_html_comp_is_html(comp, marked), t.html) << rtt::u8(t.text);
    }
  });
  for (const auto& t : texts) {
    const WCHAR* text = t.text;
    EXPECT_EQ(_ui_html_text_is_html(&text), t.html) << rtt::u8(t.text);
    EXPECT_EQ(text, t.text) << "no mark, no move";
    // The value 1 is the counter-case: even a text that begins with the tag is then not HTML.
    for (const int rich : {2, 1}) {
      ASSERT_EQ(rich_text(comp, rich), 0);
      EXPECT_EQ(_ui_html_comp_is_html(comp, t.text), rich == 2 ? t.html : 0) << rtt::u8(t.text) << " " << rich;
    }
  }
  // Both a null address and a null text behind a valid address must answer 0.
  EXPECT_EQ(_ui_html_text_is_html(nullptr), 0);
  const WCHAR* none = nullptr;
  EXPECT_EQ(_ui_html_text_is_html(&none), 0);
  EXPECT_EQ(_ui_html_comp_is_html(comp, nullptr), 0);
  db_del_value(comp, 505);
  zvt::CaptureStd quiet(2);
  EXPECT_EQ(_ui_html_comp_is_html(comp, u"<HTML>"), 0) << "no RichText";
}

// Parameterised tests run only when instantiated; with the single value 2 each of them runs once.
INSTANTIATE_TEST_SUITE_P(Model, HtmlTree, ::testing::Values(2));

}  // namespace
