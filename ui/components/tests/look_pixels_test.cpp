// A Label and PushButtons drawn through the real style and caption rows
// (the Classic style on the DejaVu faces), judged by the pixels of the
// surface they were drawn on.
#include "comp_fixture.h"
#include "label_internal.h"
#include "pushbutton_internal.h"
#include "testkit/tempdir.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"

namespace comp_tests {
namespace {

constexpr int kAlignment = 124;

// A 32-bit surface and a graphic context on it.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  ui_gc_t gc{};
  Surface(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FFFFFF;
    gc = _ui_gr_template();
    _ui_gr_open_dc_gc(nullptr, dc, &gc);
    gc.bounds = {0, 0, w, h};  // a context without a window has no bounds of its own
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
};

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
};

// Dark pixels: glyphs (their edges are smoothed).
Box text_ink(const Surface& s, int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = s.at(x, y);
      if (((p >> 16) & 0xFF) > 0x60 || ((p >> 8) & 0xFF) > 0x60 || (p & 0xFF) > 0x60) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

class LookPixels : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    // The real rows of the linked styles, not the recording ones.
    ui_styles_upcalls_install(saved_styles_);
    stderr_of([] { ASSERT_EQ(_ui_color_init_system(), 0); });
    fonts_start();
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    stderr_of([] { ASSERT_EQ(ui_start_upcalls_current().style_init(), 0); });
  }
  void TearDown() override {
    ui_start_upcalls_current().images_stop();
    fonts_stop();
    _ui_color_reset();
    CompTest::TearDown();
  }
  DBHandle button(const char* name, const char16_t* label) {
    const DBHandle b = add(layout_, name, "PushButton", {kLabelText, reinterpret_cast<intptr_t>(label)});
    EXPECT_NE(b, DB_HANDLE_ERROR);
    set(b, kFont, static_cast<int>(font_));
    return b;
  }
  // The button drawn alone into a surface of w x h.
  void draw(DBHandle b, Surface& s, int focus = 0) {
    const int none[5] = {-1, -1, -1, -1, -1};  // no earlier look: no transition
    _ui_attr_modify(b, 521, none, 5);
    ASSERT_EQ(pushbtn_draw(b, nullptr, &s.gc, focus, 0), 0);
  }
  DBHandle font_ = DB_HANDLE_ERROR;
};

TEST_P(LookPixels, APushButtonIsItsStylePartWithItsCaptionInside) {
  constexpr int W = 64, H = 24;
  const DBHandle ok = button("ok", u"OK");
  Surface s(W, H);
  draw(ok, s);
  // The frame is the style's PushButton part in state Normal.
  Surface frame(W, H);
  const int rect[4] = {0, 0, W, H};
  ASSERT_EQ(_ui_style_draw_part(&frame.gc, 0, part_id("PushButton"), 0, rect, nullptr, nullptr), 0);
  for (int x = 0; x < W; ++x) {
    for (int y : {0, 1, H - 2, H - 1}) ASSERT_EQ(s.at(x, y), frame.at(x, y)) << x << "," << y;
  }
  EXPECT_NE(frame.at(0, H - 1), 0xFFFFFFu) << "the part drew a frame";
  // "OK" is drawn dark and centred.
  const Box text = text_ink(s, 2, 2, W - 2, H - 2);
  ASSERT_FALSE(text.empty()) << "the caption was drawn";
  EXPECT_LE(std::abs((text.x0 + text.x1) - W), 4) << "centred: " << text.x0 << ".." << text.x1;
  EXPECT_LE(std::abs((text.y0 + text.y1) - H), 6) << "centred: " << text.y0 << ".." << text.y1;

  // The default button and the insensitive one draw their own states.
  struct Row {
    const char* what;
    int sensitive;
    const char* default_button;
    const char* part;
    int state;
    bool dark_text;
  } const rows[] = {
      {"insensitive", 0, nullptr, "PushButton", 4, false},
      {"default", 1, "/", "DefaultButton", 0, true},
  };
  for (const Row& row : rows) {
    set(ok, kSensitive, row.sensitive);
    if (row.default_button != nullptr) {
      ASSERT_EQ(_ui_attr_modify_int(dlg_, kDefaultButton, row.default_button), 0);
    }
    Surface drawn(W, H), expected(W, H);
    draw(ok, drawn);
    ASSERT_EQ(_ui_style_draw_part(&expected.gc, 0, part_id(row.part), row.state, rect, nullptr, nullptr), 0);
    for (int x = 0; x < W; ++x) ASSERT_EQ(drawn.at(x, H - 1), expected.at(x, H - 1)) << row.what << " " << x;
    EXPECT_EQ(!text_ink(drawn, 2, 2, W - 2, H - 2).empty(), row.dark_text) << row.what;
  }
}

TEST_P(LookPixels, ALabelDrawsItsCaptionWhereItsAlignmentSays) {
  constexpr int W = 100, H = 20;
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_NE(l, DB_HANDLE_ERROR);
  set(l, kFont, static_cast<int>(font_));
  int size[2] = {};
  ASSERT_EQ(_ui_krn_get_size(l, size, nullptr), 0);
  ASSERT_GT(size[0], 0);
  ASSERT_LT(size[0], W / 2);
  struct Row {
    int alignment;
    int from, to;  // where the ink may lie
  } const rows[] = {{0, 0, W / 2}, {1, W / 2, W}, {2, (W - size[0]) / 2, (W + size[0]) / 2 + 1}};
  for (const Row& row : rows) {
    set(l, kAlignment, row.alignment);
    Surface s(W, H);
    const int rect[4] = {0, 0, W, H};
    label_paint(l, rect, &s.gc, 0);
    const Box text = text_ink(s, 0, 0, W, H);
    ASSERT_FALSE(text.empty()) << row.alignment;
    EXPECT_GE(text.x0, row.from) << row.alignment;
    EXPECT_LT(text.x1, row.to) << row.alignment;
  }
}

// A markup Label is measured and drawn as styled text: its tags are not
// shown and its bold word takes the bold face's width.
TEST_P(LookPixels, AMarkupLabelShowsItsStylesNotItsTags) {
  constexpr int W = 160, H = 20;
  const DBHandle l =
      add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"<B>Name</B>")});
  ASSERT_NE(l, DB_HANDLE_ERROR);
  set(l, kFont, static_cast<int>(font_));
  set(l, UI_rich_text_Attr, 2);
  // The widths to expect: plain Labels of the word in the bold face and in
  // the Label's own.
  const DBHandle bold_font = _ui_font_resolve(font_, "bold", nullptr);
  ASSERT_NE(bold_font, font_);
  SIZE name{}, plain{};
  for (auto [face, out] : {std::pair{bold_font, &name}, std::pair{font_, &plain}}) {
    const DBHandle word = add(layout_, face == font_ ? "plain" : "bold", "Label",
                              {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
    ASSERT_NE(word, DB_HANDLE_ERROR);
    set(word, kFont, static_cast<int>(face));
    int word_size[2] = {};
    ASSERT_EQ(_ui_krn_get_size(word, word_size, nullptr), 0);
    out->cx = word_size[0];
  }
  ASSERT_GT(name.cx, plain.cx);
  int size[2] = {};
  ASSERT_EQ(_ui_krn_get_size(l, size, nullptr), 0);
  EXPECT_EQ(size[0], name.cx) << "ToolButton takes no margins";
  Surface s(W, H);
  const int rect[4] = {0, 0, W, H};
  label_paint(l, rect, &s.gc, 0);
  const Box text = text_ink(s, 0, 0, W, H);
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.x1 - text.x0 + 1, name.cx);
  EXPECT_GT(text.x1 - text.x0 + 1, plain.cx - 2) << "wider than the plain word's ink";
}

// A decorated Layout cuts its frame for its Label only when its
// ButtonAlignment shows the text: one that hides it keeps the top of a
// Layout without a Label.
TEST_P(LookPixels, ADecoratedLayoutMakesRoomOnlyForATextItsAlignmentShows) {
  struct Row {
    const char16_t* label;
    int alignment;
  } const rows[] = {{u"", 5511}, {u"&Group", 5511}, {u"&Group", 5512}};
  std::vector<int> tops;
  for (const Row& row : rows) {
    const std::string name = "group" + std::to_string(tops.size());
    const DBHandle group = add(layout_, name.c_str(), "Layout",
                               {kLabelText, reinterpret_cast<intptr_t>(row.label),
                                UI_decorated_Attr, 1, UI_button_alignment_Attr, row.alignment});
    ASSERT_NE(group, DB_HANDLE_ERROR);
    set(group, kFont, static_cast<int>(font_));
    int size[2] = {};
    ASSERT_EQ(_ui_krn_get_size(group, size, nullptr), 0);
    tops.push_back(get(group, UI_top_decor_dim_Attr));
  }
  EXPECT_GT(tops[1], tops[0] + 6) << "room for the text";
  EXPECT_EQ(tops[2], tops[0]) << "no room for a hidden text";
}

// A Label drawn at its place in a larger context (a virtual child's
// context is its host's) has its parent's background under it, there and
// nowhere else.
TEST_P(LookPixels, ALabelsBackgroundLiesUnderItsPlaceInTheContext) {
  constexpr int W = 40, H = 16, X = 30, Y = 10;
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_NE(l, DB_HANDLE_ERROR);
  set(l, kFont, static_cast<int>(font_));
  for (auto [id, v] : {std::pair{kX, X}, {kY, Y}, {kWidth, W}, {kHeight, H}}) set(l, id, v);
  for (auto [id, v] : {std::pair{kX, 0}, {kY, 0}, {kWidth, 100}, {kHeight, 40}})
    set(layout_, id, v);
  Surface s(100, 40);
  for (int i = 0; i < s.width * s.height; ++i) s.bits[i] = 0;
  const int rect[4] = {X, Y, W, H};
  label_paint(l, rect, &s.gc, 1);
  const uint32_t under = s.at(X, Y);
  EXPECT_NE(under, 0u) << "the background at the Label's corner";
  EXPECT_EQ(s.at(X + W - 1, Y + H - 1), under) << "and at its far corner";
  EXPECT_EQ(s.at(X - 1, Y), 0u) << "beside it";
  EXPECT_EQ(s.at(0, 0), 0u) << "at the context's origin";
}

// A managed button whose style is unloaded keeps the style's index and
// draws as style 0 again: the emptied record answers nothing, so no freed
// data, font text or derived font is read (AddressSanitizer would stop
// the test at such a read).
TEST_P(LookPixels, AButtonWhoseStyleIsUnloadedFallsBackToStyleZero) {
  constexpr int W = 64, H = 24;
  zvt::TempDir dir("styles");
  dir.write("red.sdf", "[PushButton]\nBGColor = Red\nFont = Bold\n[Label]\nFont = Italic\n");
  dir.write("blue.sdf", "[PushButton]\nBGColor = Blue\n");
  const std::string path = dir.file("red.sdf"), other = dir.file("blue.sdf");
  // The other button's style comes later, so the unloaded one is not last.
  const DBHandle ok = button("ok", u"OK"), cancel = button("cancel", u"Cancel");
  ASSERT_EQ(_ui_attr_modify(ok, UI_comp_style_Attr, path.c_str(), 0), 0);
  ASSERT_EQ(_ui_attr_modify(cancel, UI_comp_style_Attr, other.c_str(), 0), 0);
  std::string said = stderr_of([&] {
    ASSERT_EQ(saved_genclass_.comp_load_style(ok), 0);
    ASSERT_EQ(saved_genclass_.comp_load_style(cancel), 0);
  });
  const int index = get(ok, UI_style_id_Attr);
  ASSERT_GE(index, 2) << said;
  ASSERT_GT(get(cancel, UI_style_id_Attr), index) << said;
  place(0, 0);
  const int rect[4] = {0, 0, W, H};
  Surface styled(W, H);
  draw(ok, styled);
  EXPECT_EQ(styled.at(3, H / 2), 0xFF0000u) << "the file's look";

  said = stderr_of([&] { ASSERT_EQ(ui_global_upcalls_current().style_unload(path.c_str()), 0); });
  EXPECT_NE(said.find("Unloaded visual style from " + path), std::string::npos) << said;
  ASSERT_EQ(get(ok, UI_style_id_Attr), index) << "the button still holds the index";
  Surface again(W, H), classic(W, H);
  draw(ok, again);
  ASSERT_EQ(_ui_style_draw_part(&classic.gc, 0, part_id("PushButton"), 0, rect, nullptr, nullptr), 0);
  for (int x = 0; x < W; ++x) {
    for (int y : {0, 1, H / 2, H - 2, H - 1}) {
      if (y == H / 2 && x > 4 && x < W - 5) continue;  // the caption
      ASSERT_EQ(again.at(x, y), classic.at(x, y)) << x << "," << y;
    }
  }
  EXPECT_FALSE(text_ink(again, 2, 2, W - 2, H - 2).empty()) << "the caption is drawn";
  Surface kept(W, H);
  draw(cancel, kept);
  EXPECT_EQ(kept.at(3, H / 2), 0x0000FFu) << "the other style stays";
}

INSTANTIATE_TEST_SUITE_P(Modes, LookPixels, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
