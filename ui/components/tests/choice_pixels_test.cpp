// The CheckButton and the RadioGroup drawn through the real style and
// caption rows (the Classic style on the DejaVu faces), judged by the
// pixels of the surface they were drawn on.
#include <memory>

#include "checkbutton_internal.h"
#include "comp_fixture.h"
#include "radiogroup_internal.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/radiogroup.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"

namespace comp_tests {
namespace choice_pixels {

// A white 32-bit surface and a graphic context on it.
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
    gc.bounds = {0, 0, w, h};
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

bool dark(uint32_t p) { return ((p >> 16) & 0xFF) <= 0x60 && ((p >> 8) & 0xFF) <= 0x60 && (p & 0xFF) <= 0x60; }

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
};

// The box of the pixels the test takes.
template <typename Take>
Box box_of(const Surface& s, int x0, int y0, int x1, int y1, Take take) {
  Box b;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!take(s.at(x, y))) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

class ChoicePixels : public CompTest {
 protected:
  void SetUp() override {
    _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
    _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    ui_styles_upcalls_install(saved_styles_);  // the linked styles' own rows
    stderr_of([] { ASSERT_EQ(_ui_color_init_system(), 0); });
    fonts_start();
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    stderr_of([] { ASSERT_EQ(ui_start_upcalls_current().style_init(), 0); });
    // The built-in images: the check box's and the radio button's indicators.
    stderr_of([] { ASSERT_EQ(ui_start_upcalls_current().images_init(), 0); });
  }
  void TearDown() override {
    ui_start_upcalls_current().images_stop();
    fonts_stop();
    _ui_color_reset();
    CompTest::TearDown();
  }
  DBHandle font_ = DB_HANDLE_ERROR;
};

// A check box shows its value by its indicator, left of its label: a
// check mark inside the box when set, none when unset.
TEST_P(ChoicePixels, ACheckBoxShowsItsValueInItsIndicator) {
  constexpr int W = 90, H = 20;
  const DBHandle c = add(layout_, "c", "CheckButton", {kLabelText, reinterpret_cast<intptr_t>(u"Check")});
  ASSERT_NE(c, DB_HANDLE_ERROR);
  set(c, kFont, static_cast<int>(font_));
  ASSERT_EQ(ui_tools_upcalls_current()._ui_krn_create_instance(c), 1) << "its images loaded";
  std::vector<std::unique_ptr<Surface>> drawn;
  for (int value : {0, 1}) {
    set(c, UI_set_Attr, value);
    const int none[7] = {-1, -1, -1, -1, -1, -1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 7);
    drawn.push_back(std::make_unique<Surface>(W, H));
    ASSERT_EQ(checkbtn_draw(c, nullptr, &drawn.back()->gc, 0, 0), 0);
  }
  // The label is the dark ink right of the indicator; the indicator is
  // what is drawn left of it.
  const Box label = box_of(*drawn[0], 16, 0, W, H, dark);
  ASSERT_FALSE(label.empty()) << "the label is drawn";
  const Box indicator = box_of(*drawn[0], 0, 0, label.x0 - 1, H, [](uint32_t p) { return p != 0xFFFFFF; });
  ASSERT_FALSE(indicator.empty()) << "the box is drawn";
  EXPECT_GE(indicator.x1 - indicator.x0 + 1, 11) << "a box of the built-in image's size";
  const int cx = (indicator.x0 + indicator.x1) / 2, cy = (indicator.y0 + indicator.y1) / 2;
  const Box inside_unset = box_of(*drawn[0], cx - 2, cy - 2, cx + 3, cy + 3, dark);
  const Box inside_set = box_of(*drawn[1], cx - 3, cy - 3, cx + 4, cy + 4, dark);
  EXPECT_TRUE(inside_unset.empty()) << "an empty box";
  EXPECT_FALSE(inside_set.empty()) << "a checked box";
  // The label does not move with the value.
  const Box label_set = box_of(*drawn[1], label.x0 - 1, 0, W, H, dark);
  EXPECT_EQ(label_set.x0, label.x0);
  EXPECT_EQ(label_set.x1, label.x1);
}

// A RadioGroup draws each item as a radio button: a dot in the selected
// item's ring only; an item outside SelectableNames is drawn insensitive,
// without dark text.
TEST_P(ChoicePixels, ARadioGroupDotsItsSelectedItemAndGreysAnUnselectableOne) {
  constexpr int W = 180, H = 20;
  const char* names[] = {"a", "b", "c"};
  const char16_t* labels[] = {u"One", u"Two", u"Six"};
  const char* selectable[] = {"a", "c"};
  const DBHandle g = add(layout_, "g", "RadioGroup",
                         {kNames, 3, reinterpret_cast<intptr_t>(names), kLabels, 3, reinterpret_cast<intptr_t>(labels),
                          UI_selectable_names_Attr, 2, reinterpret_cast<intptr_t>(selectable)});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  set(g, kFont, static_cast<int>(font_));
  ASSERT_EQ(ui_tools_upcalls_current()._ui_krn_create_instance(g), 1) << "its images loaded";
  const char* third[] = {"c"};
  ASSERT_EQ(_ui_attr_modify(g, UI_selected_names_Attr, third, 1), 0);
  int size[2] = {};
  ASSERT_EQ(_ui_krn_get_size(g, size, nullptr), 0);
  ASSERT_LE(size[0], W);
  set(g, kWidth, size[0]);
  set(g, kHeight, size[1]);
  Surface s(W, H);
  const int area[4] = {0, 0, size[0], std::min(size[1], H)};
  ASSERT_EQ(_ui_krn_get_methods(g)->draw_foreground(g, &s.gc, area), 0);
  std::vector<radio_rect> rects;
  ASSERT_EQ(radio_layout(g, area, &rects), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const radio_rect& r = rects[static_cast<size_t>(i)];
    const int x1 = std::min(r[0] + r[2], W), y1 = std::min(r[1] + r[3], H);
    // The ring: what is drawn in the item before its label.
    const Box ring = box_of(s, r[0], r[1], r[0] + 14, y1, [](uint32_t p) { return p != 0xFFFFFF; });
    ASSERT_FALSE(ring.empty());
    const int cx = (ring.x0 + ring.x1) / 2, cy = (ring.y0 + ring.y1) / 2;
    const Box dot = box_of(s, cx - 1, cy - 1, cx + 2, cy + 2, dark);
    EXPECT_EQ(!dot.empty(), i == 2) << "a dot in the selected ring only";
    const Box text = box_of(s, r[0] + 14, r[1], x1, y1, dark);
    EXPECT_EQ(!text.empty(), i != 1) << "dark text on selectable items only";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ChoicePixels, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace choice_pixels
}  // namespace comp_tests
