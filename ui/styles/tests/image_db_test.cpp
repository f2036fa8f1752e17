// The image database: analysis, making and changing records, measuring,
// removing, related images and the animation listeners.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uistyles/images.h"

namespace {

// Messages of every audience reach standard error.
const char* options(const char* name) {
  return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "HOOKWORM" : nullptr;
}

// Every test gets a database of its own: SetUp() builds it and TearDown() throws it away, so a
// name made in one test is unknown in the next and each test must make the records it uses.
class ImageDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    // The table starts zeroed and only the option lookup is filled in. Installing it returns the
    // table that was in force, which TearDown() needs to put back for the tests that follow.
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = options;
    saved_ = ui_platform_upcalls_install(rows);
  }
  void TearDown() override {
    // The image records live in the database, so the image side is shut down while the database
    // still exists. The upcalls go back last, which leaves options() answering during both
    // shutdowns.
    _ui_image_terminate();
    db_terminate();
    ui_platform_upcalls_install(saved_);
  }
  ui_platform_upcalls saved_{};
  // The hot-spot flag is added only when hx is 0 or more, so the default of -1 makes an image
  // without a hot spot. The pixels are a local copy that dies on return; later reads depend on the
  // record holding its own.
  static int make(const char* name, int w, int h, int depth, std::vector<uint8_t> pixels, int hx = -1, int hy = -1) {
    ui_image_desc_t d{0x17u | (hx >= 0 ? UI_IMG_HOTSPOT : 0u), w, h, depth, hx, hy, pixels.data()};
    return _ui_image_make(name, &d, nullptr);
  }
  // Returns the whole picture, or an empty vector when the lookup fails. Below depth 24 a pixel
  // takes one byte, from 24 up it takes four: 2 x 2 at depth 8 gives 4 bytes, and so does 1 x 1 at
  // depth 32. The block handed out belongs to the caller, hence the freemem().
  static std::vector<uint8_t> pixels_of(const char* name) {
    ui_image_desc_t d{0x17, 0, 0, 0, 0, 0, nullptr};
    if (_ui_image_get_info(name, &d, nullptr) != 0) return {};
    const size_t n = static_cast<size_t>(d.width) * d.height * (d.depth < 24 ? 1 : 4);
    std::vector<uint8_t> out(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + n);
    freemem(d.pixels);
    return out;
  }
  // Writes each word high byte first, whatever the machine's byte order: 0x11223344 becomes 11 22
  // 33 44, red first and alpha last.
  static std::vector<uint8_t> rgba(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(w >> s));
    }
    return out;
  }
};

// The expected value is compared whole, not as a mask, so a bit that is set in excess fails a case
// just as a lacking one does.
TEST_F(ImageDb, AnalysisOfEachDepth) {
  struct Case {
    int w, depth;
    std::vector<uint8_t> px;
    int bits;
  } cases[] = {
      {0, 8, {}, 0x36},
      {2, 4, {3, 3}, UI_IMAGE_OPAQUE | UI_IMAGE_SOLID | UI_IMAGE_NO_ROLE_COLORS},
      {2, 4, {255, 255}, UI_IMAGE_CLEAR | UI_IMAGE_NO_ROLE_COLORS},
      {2, 8, {3, 20}, UI_IMAGE_OPAQUE},
      {2, 8, {255, 44}, 0},
      // Depth 24: an RGB pixel and an index pixel; a transparent RGB pixel.
      {2, 24, {1, 2, 3, 1, 7, 0, 0, 0}, UI_IMAGE_OPAQUE | UI_IMAGE_NO_ROLE_COLORS},
      {2, 24, {1, 2, 3, 1, 1, 2, 3, 1}, UI_IMAGE_OPAQUE | UI_IMAGE_SOLID | UI_IMAGE_NO_ROLE_COLORS},
      {2, 24, {1, 2, 3, 3, 255, 0, 0, 0}, UI_IMAGE_CLEAR | UI_IMAGE_NO_ROLE_COLORS},
      // Depth 32: black at alpha 128 is mask-only; at 0 or 255 it is not.
      {2, 32, rgba({0x00000080, 0x00000080}), UI_IMAGE_NO_ROLE_COLORS | UI_IMAGE_MASK_ONLY},
      {2, 32, rgba({0x000000FF, 0x00000000}), UI_IMAGE_NO_ROLE_COLORS},
      {2, 32, rgba({0x000001FF, 0x00000080}), UI_IMAGE_NO_ROLE_COLORS | UI_IMAGE_MASK_ONLY},
      {2, 32, rgba({0x000002FF, 0x00000080}), UI_IMAGE_NO_ROLE_COLORS},
      {2, 32, rgba({0x102030FF, 0x102030FF}), UI_IMAGE_OPAQUE | UI_IMAGE_SOLID | UI_IMAGE_NO_ROLE_COLORS},
  };
  for (const Case& c : cases) {
    // The height is always 1, which makes w the number of pixels. The first case has w 0 and no
    // pixels at all, and still gets a definite answer.
    ui_image_desc_t d{0x17, c.w, 1, c.depth, -1, -1, const_cast<uint8_t*>(c.px.data())};
    EXPECT_EQ(_ui_image_analysis(&d), c.bits) << "depth " << c.depth << " first " << int(c.px.empty() ? 0 : c.px[0]);
  }
}

TEST_F(ImageDb, MakeRefusesIncompleteNewImagesAndCopiesPixels) {
  std::vector<uint8_t> px{1, 2, 3, 4};
  // These flags are one bit short of the 0x17 that make() passes. For a name without a record that
  // is refused with -1, and the lookup below shows that no half-made record stays behind.
  ui_image_desc_t partial{0x13, 2, 2, 8, -1, -1, px.data()};
  EXPECT_EQ(_ui_image_make("a", &partial, nullptr), -1);
  EXPECT_EQ(_ui_krn_image_find("a"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_image_make("", &partial, nullptr), -1);
  ASSERT_EQ(make("a", 2, 2, 8, px, 1, 1), 0);
  px[0] = 99;  // the record holds a copy
  EXPECT_EQ(pixels_of("a"), (std::vector<uint8_t>{1, 2, 3, 4}));
  ui_image_desc_t info{0xF, 0, 0, 0, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_info("a", &info, nullptr), 0);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.depth, 8);
  EXPECT_EQ(info.hot_x, 1);
  EXPECT_EQ(info.hot_y, 1);
}

TEST_F(ImageDb, GetImageInfoHotSpotAndRectangles) {
  ASSERT_EQ(make("b", 3, 2, 8, {1, 2, 3, 4, 5, 6}), 0);
  ui_image_desc_t info{UI_IMG_HOTSPOT, 0, 0, 0, 0, 0, nullptr};
  // A record keeps its hot spot as one number, x + width * y, with -1 for none. Division in C++
  // truncates toward zero, so -1 splits into x = -1 and y = 0: only a negative hot_x tells that
  // there is no hot spot.
  ASSERT_EQ(_ui_image_get_info("b", &info, nullptr), 0);
  EXPECT_EQ(info.hot_x, -1);  // no hot spot: -1 mod 3, -1 div 3
  EXPECT_EQ(info.hot_y, 0);
  // A negative rectangle width reaches to the right edge; x is clamped.
  ui_image_rect_t rect{1, 0, -1, 1};
  ui_image_desc_t part{0x93, 0, 0, 0, 0, 0, nullptr};
  // The picture's first row is 1 2 3. Starting at column 1, a width of -1 becomes 3 - 1 = 2, so
  // the result is 2 x 1 and holds 2 and 3.
  ASSERT_EQ(_ui_image_get_info("b", &part, &rect), 0);
  EXPECT_EQ(part.width, 2);
  EXPECT_EQ(part.height, 1);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(part.pixels), static_cast<uint8_t*>(part.pixels) + 2),
            (std::vector<uint8_t>{2, 3}));
  freemem(part.pixels);
  // Unknown names report only when something was asked.
  zvt::CaptureStd err(2);
  // Both calls fail with -1, but the one with flags 0 stays silent. The capture spans the two, so
  // the single message in it must come from the second.
  ui_image_desc_t none{0, 0, 0, 0, 0, 0, nullptr};
  EXPECT_EQ(_ui_image_get_info("nope", &none, nullptr), -1);
  ui_image_desc_t asked{1, 0, 0, 0, 0, 0, nullptr};
  EXPECT_EQ(_ui_image_get_info("nope", &asked, nullptr), -1);
  const std::string text = err.text();
  // The first full message and the last "GetImageInfo: Failed" being at one position means that
  // there is exactly one. If neither were found both sides would be npos and also equal, which the
  // next check rules out.
  EXPECT_EQ(text.find("GetImageInfo: Failed to find image \"nope\""), text.rfind("GetImageInfo: Failed"));
  EXPECT_NE(text.find("GetImageInfo: Failed to find image \"nope\""), std::string::npos);
}

TEST_F(ImageDb, GrowingWithoutScalePadsTransparentAndKeepsTheHotSpot) {
  std::vector<uint8_t> px(100, 7);
  ASSERT_EQ(make("c", 10, 10, 8, px, 9, 9), 0);
  ui_image_desc_t grow{UI_IMG_WIDTH | UI_IMG_HEIGHT, 20, 20, 0, -1, -1, nullptr};
  // No pixels are given, so the old ones stay in the top left corner. Index 9 * 20 + 9 is the last
  // old pixel, index 10 the first added column and 19 * 20 + 19 the far corner; 255 is the
  // transparent index.
  ASSERT_EQ(_ui_image_make("c", &grow, nullptr), 0);
  const std::vector<uint8_t> out = pixels_of("c");
  ASSERT_EQ(out.size(), 400u);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[9 * 20 + 9], 7);
  EXPECT_EQ(out[10], 255);
  EXPECT_EQ(out[19 * 20 + 19], 255);
  ui_image_desc_t info{UI_IMG_HOTSPOT, 0, 0, 0, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_info("c", &info, nullptr), 0);
  // The packed number has to be rebuilt for the new width: (9, 9) is 99 at width 10 but 189 at
  // width 20. Left at 99 it would read back as (19, 4).
  EXPECT_EQ(info.hot_x, 9);
  EXPECT_EQ(info.hot_y, 9);
  // Shrinking clamps the hot spot; at depth 32 padding is all zero.
  ui_image_desc_t shrink{UI_IMG_WIDTH | UI_IMG_HEIGHT, 5, 4, 0, -1, -1, nullptr};
  ASSERT_EQ(_ui_image_make("c", &shrink, nullptr), 0);
  ASSERT_EQ(_ui_image_get_info("c", &info, nullptr), 0);
  // Each axis is clamped to its own last pixel: 9 becomes 5 - 1 = 4 across and 4 - 1 = 3 down. The
  // unequal sides would expose a mix-up of the two.
  EXPECT_EQ(info.hot_x, 4);
  EXPECT_EQ(info.hot_y, 3);
  ASSERT_EQ(make("d", 1, 1, 32, rgba({0x11223344})), 0);
  // Only the width is flagged, so the 0 in the height field is ignored and the picture stays one
  // row high.
  ui_image_desc_t wide{UI_IMG_WIDTH, 2, 0, 0, -1, -1, nullptr};
  ASSERT_EQ(_ui_image_make("d", &wide, nullptr), 0);
  EXPECT_EQ(pixels_of("d"), rgba({0x11223344, 0}));
  // Keeping the aspect fits 2 x 1 into 8 x 8 as 8 x 4.
  ui_image_desc_t fit{UI_IMG_WIDTH | UI_IMG_HEIGHT | UI_IMG_KEEP_ASPECT, 8, 8, 0, -1, -1, nullptr};
  ASSERT_EQ(_ui_image_make("d", &fit, nullptr), 0);
  // The smaller of the two ratios decides: 8 / 2 = 4 across against 8 / 1 = 8 down, so both sides
  // grow by 4.
  EXPECT_EQ(_ui_image_width_by_name("d"), 8);
  EXPECT_EQ(_ui_image_height_by_name("d"), 4);
}

TEST_F(ImageDb, PasteClipsAndBlends) {
  ASSERT_EQ(make("e", 3, 1, 8, {1, 1, 1}), 0);
  // Width -32768: the pasted pixels' own width, clipped at the right edge;
  // transparent bytes are skipped unless the paste is opaque.
  std::vector<uint8_t> src{5, 255, 6};
  ui_image_desc_t paste{UI_IMG_PASTE | 0x17, 3, 1, 8, -1, -1, src.data()};
  ui_image_rect_t at{1, 0, -32768, -32768};
  ASSERT_EQ(_ui_image_make("e", &paste, &at), 0);
  // Two columns are left from x = 1. The 5 lands in column 1, the 255 is skipped so that column 2
  // keeps its 1, and the 6 falls off the right edge.
  EXPECT_EQ(pixels_of("e"), (std::vector<uint8_t>{1, 5, 1}));
  paste.flags |= UI_IMG_PASTE_OPAQUE;
  ui_image_rect_t left{-1, 0, -32768, -32768};
  ASSERT_EQ(_ui_image_make("e", &paste, &left), 0);
  // At x = -1 the 5 is cut off on the left. The opaque paste writes the 255 into column 0 like any
  // other byte, 6 goes to column 1, and column 2 is not reached.
  EXPECT_EQ(pixels_of("e"), (std::vector<uint8_t>{255, 6, 1}));
  // Blending half-transparent white over opaque black.
  ASSERT_EQ(make("f", 1, 1, 32, rgba({0x000000FF})), 0);
  std::vector<uint8_t> white = rgba({0xFFFFFF80});
  ui_image_desc_t blend{UI_IMG_PASTE | UI_IMG_BLEND | 0x17, 1, 1, 32, -1, -1, white.data()};
  ui_image_rect_t origin{0, 0, 1, 1};
  ASSERT_EQ(_ui_image_make("f", &blend, &origin), 0);
  // H = 127 * 255 + 255 * 128 = 65025; red = 255 * 128 * 255 / H = 128.
  EXPECT_EQ(pixels_of("f"), rgba({0x808080FF}));
}

TEST_F(ImageDb, RemoveKeepsBuiltInsAndDropsVariants) {
  ASSERT_EQ(make("g", 1, 1, 8, {1}), 0);
  const DBHandle g = _ui_krn_image_find("g");
  _ui_krn_image_set_flags(g, _ui_krn_image_flags(g) | UI_IMAGE_STATIC);
  // A static record answers 0 as a successful removal would, so the return value alone does not
  // tell whether the record is gone; the lookup after it does.
  EXPECT_EQ(_ui_image_remove_by_name("g"), 0);
  EXPECT_NE(_ui_krn_image_find("g"), DB_HANDLE_ERROR);
  _ui_krn_image_set_flags(g, 0);  // the fixture's pixels are the test's to free
  {
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_image_remove_by_name("missing"), -1);
    EXPECT_NE(err.text().find("RemoveImage: Failed to find image \"missing\""), std::string::npos);
  }
  // A scaled variant dies when its base changes; an animation frame stays.
  ASSERT_EQ(make("h", 1, 1, 8, {1}), 0);
  ASSERT_EQ(make("h:2x2", 2, 2, 8, {1, 1, 1, 1}), 0);
  const DBHandle h = _ui_krn_image_find("h");
  const int related[] = {static_cast<int>(h), static_cast<int>(_ui_krn_image_find("h:2x2"))};
  // The list starts with the base itself, followed by its variant. The null in place of delays is
  // what sets this apart from the animation below.
  _ui_krn_image_set_data(h, 2, related, nullptr);
  // New pixels make a scaled copy out of date, so changing the base drops it; otherwise the old
  // picture would still be drawn at the scaled size.
  ASSERT_EQ(make("h", 1, 1, 8, {2}), 0);
  EXPECT_EQ(_ui_krn_image_find("h:2x2"), DB_HANDLE_ERROR);
  ASSERT_EQ(make("i", 1, 1, 8, {1}), 0);
  ASSERT_EQ(make("i:1", 1, 1, 8, {2}), 0);
  const DBHandle i = _ui_krn_image_find("i");
  const int frames[] = {static_cast<int>(i), static_cast<int>(_ui_krn_image_find("i:1"))};
  const int delays[] = {100, 100};
  // With delays the related records are frames with pictures of their own, not copies derived from
  // the base, so a change of the base leaves them alone.
  _ui_krn_image_set_data(i, 2, frames, delays);
  ASSERT_EQ(make("i", 1, 1, 8, {3}), 0);
  EXPECT_NE(_ui_krn_image_find("i:1"), DB_HANDLE_ERROR);
  // Removing the base removes its frames.
  EXPECT_EQ(_ui_image_remove_by_name("i"), 0);
  EXPECT_EQ(_ui_krn_image_find("i:1"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_image_find("i"), DB_HANDLE_ERROR);
}

TEST_F(ImageDb, LookupsOfUnknownNames) {
  zvt::CaptureStd err(2);
  EXPECT_EQ(_ui_image_width_by_name("ghost"), -1);
  EXPECT_EQ(_ui_image_depth_by_name(""), -1);
  ui_image_ref_t ref = _ui_image_ref("ghost");
  // The size queries answer -1 for an unknown name, but the flags query answers 0, which is also a
  // valid result for a known image with no bits set.
  EXPECT_EQ(_ui_image_ref_flags(&ref), 0);
  EXPECT_NE(err.text().find("Failed to find image \"ghost\""), std::string::npos);
}

TEST_F(ImageDb, RefFlagsStoreTheAnalysis) {
  ASSERT_EQ(make("j", 2, 1, 8, {4, 4}), 0);
  ui_image_ref_t ref = _ui_image_ref("j");
  const int flags = _ui_image_ref_flags(&ref);
  EXPECT_EQ(flags & UI_IMAGE_ANALYSIS, UI_IMAGE_OPAQUE | UI_IMAGE_SOLID | UI_IMAGE_NO_ROLE_COLORS);
  // The computed bits are written back to the record, so what the call returns and what the record
  // holds must agree.
  EXPECT_EQ(_ui_krn_image_flags(_ui_krn_image_find("j")), flags);
  char** names = nullptr;
  ASSERT_EQ(_ui_image_names(&names), 1);
  EXPECT_STREQ(names[0], "j");
  // The caller owns both the list and each name in it, so the strings are freed before the array
  // that points to them.
  freemem(names[0]);
  freemem(names);
}

// A listener that notes its second argument in the vector passed as its first, so a test can see
// whether and with what it was called.
int record_call(void* a1, void* a2) {
  static_cast<std::vector<intptr_t>*>(a1)->push_back(reinterpret_cast<intptr_t>(a2));
  return 1;
}

TEST_F(ImageDb, ListenersOfAnImageThatIsNotAnimated) {
  ASSERT_EQ(make("k", 1, 1, 8, {1}), 0);
  std::vector<intptr_t> calls;
  // Listening to a still image is accepted with 0 but starts no timer. A null callback, an unknown
  // name or an empty one gives -1.
  EXPECT_EQ(_ui_image_listen_by_name("k", record_call, &calls, nullptr), 0);
  EXPECT_EQ(_ui_krn_image_timer(_ui_krn_image_find("k")), nullptr);
  EXPECT_EQ(_ui_image_listen_by_name("k", nullptr, &calls, nullptr), -1);
  EXPECT_EQ(_ui_image_listen_by_name("unknown", record_call, &calls, nullptr), -1);
  EXPECT_EQ(_ui_image_listen_by_name("", record_call, &calls, nullptr), -1);
}

TEST_F(ImageDb, CurrentFrameNamesTheFrameRecord) {
  ASSERT_EQ(make("m", 1, 1, 8, {1}), 0);
  ASSERT_EQ(make("m:1", 1, 1, 8, {2}), 0);
  const DBHandle m = _ui_krn_image_find("m");
  const int frames[] = {static_cast<int>(m), static_cast<int>(_ui_krn_image_find("m:1"))};
  const int delays[] = {90, 500};
  _ui_krn_image_set_data(m, 2, frames, delays);
  // The frame is set by hand, so the test waits for no timer. Asking for the current frame then
  // changes the ref itself: its name moves from "m" to "m:1", the entry at index 1 of the list.
  _ui_krn_image_set_frame(m, 1);
  ui_image_ref_t ref = _ui_image_ref("m");
  ASSERT_EQ(_ui_image_lookup_ref(&ref), 0);
  EXPECT_EQ(_ui_image_current_frame(&ref), 1);
  EXPECT_STREQ(ref.name, "m:1");
}

}  // namespace
