// Built-in images: their records, the style parts some stand for, and the
// menu glyphs redrawn at a larger check-mark size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uistyles/image_builtin.h"
#include "uistyles/images.h"

namespace {

class ImageBuiltin : public image_tests::ImageDbTest {
 protected:
  void SetUp() override {
    ImageDbTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(_ui_image_load_builtin(), 0);
  }
  struct Picture {
    int width = 0, height = 0, depth = 0, hot = -2;
    std::vector<uint8_t> px;
    int flags = 0;
  };
  static Picture picture(const char* name) {
    Picture p;
    const DBHandle image = _ui_krn_image_find(name);
    if (image == DB_HANDLE_ERROR) return p;
    void* data = nullptr;
    _ui_krn_image_get_info(image, &p.width, &p.height, &p.depth, &p.hot, &data);
    const size_t n = static_cast<size_t>(p.width) * p.height * (p.depth < 24 ? 1 : 4);
    if (data != nullptr) p.px.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
    p.flags = _ui_krn_image_flags(image);
    return p;
  }
  // The ink rows of column x (depth 1: 0 is ink), as "first:count".
  static std::string column(const Picture& p, int x) {
    int first = -1, count = 0;
    for (int y = 0; y < p.height; ++y) {
      if (p.px[static_cast<size_t>(y) * p.width + x] != 0) continue;
      if (first < 0) first = y;
      ++count;
    }
    return std::to_string(first) + ":" + std::to_string(count);
  }
  static std::string row(const Picture& p, int y) {
    int first = -1, count = 0;
    for (int x = 0; x < p.width; ++x) {
      if (p.px[static_cast<size_t>(y) * p.width + x] != 0) continue;
      if (first < 0) first = x;
      ++count;
    }
    return std::to_string(first) + ":" + std::to_string(count);
  }
};

TEST_F(ImageBuiltin, RecordsSlotsAndRemoval) {
  char** names = nullptr;
  const int all = _ui_image_names(&names);
  int count = 0;  // the logo's records aside
  for (int i = 0; i < all; ++i) {
    count += std::string(names[i]).rfind("VRQ ", 0) == 0 ? 0 : 1;
    freemem(names[i]);
  }
  freemem(names);
  EXPECT_EQ(count, 79);
  struct Case {
    const char* name;
    int width, height, depth, hot, part;
  } cases[] = {
      {"UI arrow cursor image", 32, 32, 4, 0, -1},
      {"UI link cursor image", 32, 32, 4, 12 + 32 * 5, -1},
      {"UI vert header cursor image", 32, 32, 4, 16 + 32 * 16, -1},
      {"UI close image", 9, 9, 1, -1, -1},
      {"UI size box image", 13, 13, 8, -1, 197},
      {"UI file select image", 32, 32, 24, -1, -1},
      {"UI small question image", 16, 16, 32, -1, 237},
      {"UI CheckButton sel image", 13, 13, 8, -1, 5},
      {"UI Menu Cascade sel image", 13, 13, 1, -1, 31},
      {"UI ScrollBar left image", 4, 7, 8, -1, 50},
      {"UI FlyOutButton vert sel image", 5, 3, 1, -1, 26},
  };
  for (const Case& c : cases) {
    const Picture p = picture(c.name);
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.height, c.height) << c.name;
    EXPECT_EQ(p.depth, c.depth) << c.name;
    EXPECT_EQ(p.hot, c.hot) << c.name;
    EXPECT_NE(p.flags & UI_IMAGE_STATIC, 0) << c.name;
    EXPECT_EQ(_ui_image_builtin_slot(_ui_krn_image_find(c.name)), c.part) << c.name;
  }
  EXPECT_EQ(_ui_image_builtin_slot(DB_HANDLE_ERROR), -1);
  // A built-in cannot be removed, and says so with 0.
  const Picture before = picture("UI arrow cursor image");
  EXPECT_EQ(_ui_image_remove_by_name("UI arrow cursor image"), 0);
  EXPECT_EQ(picture("UI arrow cursor image").px, before.px);
}

// The logo comes from an icon file of six pictures: an ordinary record with
// the others related to it, and a static copy of its 16 x 16 picture.
TEST_F(ImageBuiltin, TheLogoAndItsSmallPicture) {
  const Picture logo = picture("VRQ logo image");
  EXPECT_EQ(logo.width, 32);
  EXPECT_EQ(logo.height, 32);
  EXPECT_EQ(logo.depth, 32);
  EXPECT_EQ(logo.flags & UI_IMAGE_STATIC, 0);
  EXPECT_NE(logo.flags & UI_IMAGE_HAS_RELATED, 0);
  int* related = nullptr;
  // The record first, then the file's six pictures (the reader gives the
  // 32 x 32 one first and again in its place).
  EXPECT_EQ(_ui_krn_image_get_data(_ui_krn_image_find("VRQ logo image"), &related, nullptr), 7);
  const Picture small = picture("VRQ small logo image");
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(small.height, 16);
  EXPECT_EQ(small.hot, -1);
  EXPECT_NE(small.flags & UI_IMAGE_STATIC, 0);
  // The same pixels as the file's 16 x 16 picture; a soft edge and an
  // opaque centre.
  ui_image_ref_t ref = _ui_image_ref("VRQ logo image");
  ASSERT_EQ(_ui_image_lookup_ref(&ref), 0);
  ASSERT_EQ(_ui_image_fit(&ref, 16, 16, 0), 1);
  EXPECT_NE(ref.key, _ui_krn_image_find("VRQ small logo image"));
  EXPECT_EQ(picture(_ui_krn_image_name(ref.key)).px, small.px);
  ASSERT_EQ(small.depth, 32);
  EXPECT_EQ(small.px[(8 * 16 + 8) * 4 + 3], 255);
  EXPECT_EQ(small.px[3], 0);
  const int edge = small.px[(8 * 16 + 0) * 4 + 3];
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

TEST_F(ImageBuiltin, MenuGlyphsAtALargerCheckMark) {
  EXPECT_EQ(_ui_image_make_menu_cascade(13), 0);  // not larger: unchanged
  EXPECT_EQ(picture("UI Menu Cascade sel image").width, 13);
  // In the start's order: the scroll arrows measure the check button.
  for (auto make : {_ui_image_make_menu_scroll, _ui_image_make_menu_check, _ui_image_make_menu_cascade,
                    _ui_image_make_menu_radio}) {
    EXPECT_EQ(make(20), 0);
  }
  const Picture cascade = picture("UI Menu Cascade sel image");
  ASSERT_EQ(cascade.width, 20);
  EXPECT_EQ(cascade.depth, 1);
  EXPECT_NE(cascade.flags & UI_IMAGE_NO_SCALE, 0);
  EXPECT_EQ(picture("UI Menu Cascade unsel image").px, cascade.px);
  // A triangle from column 7: runs of 9, 7, 5, 3, 1 rows, one row lower each.
  const std::vector<std::string> cols{column(cascade, 6), column(cascade, 7), column(cascade, 8),
                                      column(cascade, 11), column(cascade, 12)};
  EXPECT_EQ(cols, (std::vector<std::string>{"-1:0", "6:9", "7:7", "10:1", "-1:0"}));
  const Picture mixed = picture("UI Menu CheckButton mv image");
  EXPECT_EQ(row(mixed, 4), "4:10");
  EXPECT_EQ(row(mixed, 13), "4:10");
  EXPECT_EQ(row(mixed, 14), "-1:0");
  EXPECT_EQ(picture("UI Menu CheckButton unsel image").px, std::vector<uint8_t>(400, 255));
  // The check: columns 4 to 7 go down from row 7, then up; runs of 4.
  const Picture check = picture("UI Menu CheckButton sel image");
  const std::vector<std::string> marks{column(check, 4), column(check, 7), column(check, 8), column(check, 13),
                                       column(check, 14)};
  EXPECT_EQ(marks, (std::vector<std::string>{"7:4", "10:4", "11:4", "6:4", "-1:0"}));
  // Scroll arrows: rows of 9, 7, ... from column 6; up from row 10, down from row 7.
  const Picture up = picture("UI Menu ScrollBar up image"), down = picture("UI Menu ScrollBar down image");
  EXPECT_EQ((std::vector<std::string>{row(up, 10), row(up, 9), row(up, 6), row(up, 5)}),
            (std::vector<std::string>{"6:9", "7:7", "10:1", "-1:0"}));
  EXPECT_EQ((std::vector<std::string>{row(down, 7), row(down, 8), row(down, 11), row(down, 12)}),
            (std::vector<std::string>{"6:9", "7:7", "10:1", "-1:0"}));
  // At 20 the radio's ellipse is too flat to redraw; at 30 it is drawn.
  EXPECT_EQ(picture("UI Menu RadioGroup sel image").width, 13);
  EXPECT_EQ(_ui_image_make_menu_radio(30), 0);
  const Picture dot = picture("UI Menu RadioGroup sel image");
  ASSERT_EQ(dot.width, 30);
  int ink_rows = 0;
  for (int y = 0; y < 30; ++y) ink_rows += row(dot, y) != "-1:0" ? 1 : 0;
  EXPECT_GE(ink_rows, 9);
  EXPECT_LE(ink_rows, 10);
  EXPECT_EQ(row(dot, 15), "9:10");
  EXPECT_EQ(picture("UI Menu RadioGroup unsel image").px, std::vector<uint8_t>(900, 255));
}

}  // namespace
