// The GifWindow with GIF files made here and read by the image store: its
// size from the picture and its frame, the frames played on their delays on
// the virtual clock, the timer stopped while hidden, a new picture from its
// first frame, presses firing Input; what it shows read back from its
// dialog's pixels.
#include <set>
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "gifwindow_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/images.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

// Loads a picture of 16 x 12 made of frames once per process.
const char* picture_of(const char* name, const std::vector<gif_bytes::Frame>& frames) {
  // The set lives as long as the process, so the tests of all modes share one copy of each
  // picture. A name must always come with the same frames: a second call with other frames would
  // load nothing and leave the first picture in place.
  static std::set<std::string> loaded;
  if (loaded.insert(name).second) {
    const std::string bytes = gif_bytes::make(16, 12, frames);
    EXPECT_EQ(_ui_image_from_memory(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  return name;
}
// Red for 100 ms, then blue for 200 ms.
const char* red_blue() { return picture_of("gw_red_blue", {{0, 10}, {1, 20}}); }

// The component is named v, which is why the resources in more are written as "(v.Name value)".
DBHandle gif(ViewWindowTest& t, const char* image, const std::string& more = "") {
  return t.make("GifWindow", std::string("(v.GifImage \"") + image + "\") " + more);
}
int frame(DBHandle c) { return ViewWindowTest::get(c, UI_gif_image_frame_Attr); }
// The timer attribute holds a pointer only while frames are being played.
bool ticking(DBHandle c) { return _ui_attr_retrieve_ptr(c, UI_gif_image_timer_Attr) != nullptr; }
int border(DBHandle c, int side) { return ViewWindowTest::get(c, side); }

// The component's size must be the 16 by 12 picture plus whatever its borders take, so exactly 16
// by 12 when undecorated. Without graphics nothing is claimed about the borders of a decorated
// one, but the sum must still hold.
TEST_P(ViewWindowTest, GifWindowTakesItsPicturesSizeWithinItsFrame) {
  for (const char* decorated : {"1", "0"}) {
    SCOPED_TRACE(decorated);
    const DBHandle c = gif(*this, red_blue(), std::string("(v.Decorated ") + decorated + ")");
    ASSERT_NE(c, DB_HANDLE_ERROR);
    const int left = border(c, UI_left_decor_dim_Attr), right = border(c, UI_right_decor_dim_Attr);
    const int top = border(c, UI_top_decor_dim_Attr), bottom = border(c, UI_bottom_decor_dim_Attr);
    if (*decorated == '0') {
      EXPECT_EQ(left + right + top + bottom, 0);
    } else if (windowed()) {
      EXPECT_GT(left + right + top + bottom, 0);
    }
    EXPECT_EQ(get(c, UI_gif_width_Attr), 16);
    EXPECT_EQ(get(c, UI_gif_height_Attr), 12);
    // The call fills in both arrays; only the size is compared.
    int size[2] = {}, minimum[2] = {};
    ASSERT_EQ(_ui_krn_get_size(c, size, minimum), 0);
    // Asked again once measured: the same size, the frame included.
    EXPECT_EQ(size[0], 16 + left + right);
    EXPECT_EQ(size[1], 12 + top + bottom);
  }
}

// A picture area of 56 x 36 around the 16 x 12 picture.
const char* const kRoomy = "(v.GifWidth 56) (v.GifHeight 36)";

// Where the picture shows in c: its top left corner.
POINT corner(DBHandle c) {
  // The picture is centred in the whole component. With borders of 2 on each side, a 56 by 36 area
  // makes 60 by 40, and the corner is ((60 - 16) / 2, (40 - 12) / 2) = (22, 14). This relies on
  // opposite borders being equal.
  return POINT{(ViewWindowTest::get(c, UI_width_Attr) - 16) / 2, (ViewWindowTest::get(c, UI_height_Attr) - 12) / 2};
}

TEST_P(ViewWindowTest, GifWindowPlaysItsFramesOnTheirDelays) {
  const DBHandle c = gif(*this, red_blue(), kRoomy);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  if (!windowed()) {
    // Nothing realized: nothing plays.
    EXPECT_FALSE(ticking(c));
    return;
  }
  const int left = border(c, UI_left_decor_dim_Attr), top = border(c, UI_top_decor_dim_Attr);
  const POINT at = corner(c);
  // Makes sure there is background between the frame and the picture, since the pixel at left + 1
  // is read below as background.
  ASSERT_GT(at.x, left + 1);
  const picture first = snap(c, "gif_frame0");
  // Pixels read as alpha, red, green, blue from the high byte down, so this is opaque red. (8, 6)
  // is the middle of the picture.
  EXPECT_EQ(first.at(at.x + 8, at.y + 6), 0xFFFF0000u);
  // Beside the picture: the background, inside the frame.
  EXPECT_EQ(first.at(left + 1, top + 1), argb(22));
  // Frame 0 has a delay of 10 hundredths of a second. It must still show after 95 ms and give way
  // when the next 5 ms complete the 100.
  wait_ms(95);
  EXPECT_EQ(frame(c), 0);
  wait_ms(5);
  EXPECT_EQ(frame(c), 1);
  const picture second = snap(c, "gif_frame1");
  EXPECT_EQ(second.at(at.x + 8, at.y + 6), 0xFF0000FFu);
  // The picture's first and last pixels are blue and their outer neighbours are background, which
  // pins its place and its width of 16 exactly.
  EXPECT_EQ(second.at(at.x, at.y), 0xFF0000FFu);
  EXPECT_EQ(second.at(at.x + 15, at.y + 11), 0xFF0000FFu);
  EXPECT_EQ(second.at(at.x - 1, at.y), argb(22));
  EXPECT_EQ(second.at(at.x + 16, at.y + 11), argb(22));
  // Frame 1 lasts 200 ms, and after the last frame play returns to frame 0.
  wait_ms(200);
  EXPECT_EQ(frame(c), 0);
  EXPECT_EQ(snap(c, "gif_frame0_again").at(at.x + 8, at.y + 6), 0xFFFF0000u);
}

TEST_P(ViewWindowTest, GifWindowStopsWhileHiddenAndGoesOnFromItsFrame) {
  if (!windowed()) GTEST_SKIP() << "nothing plays without graphics";
  const DBHandle c = gif(*this, red_blue());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Reaches frame 1, so that going on from the held frame can be told from starting again at frame
  // 0.
  wait_ms(100);
  ASSERT_EQ(frame(c), 1);
  EXPECT_EQ(modify(c, UI_visible_Attr, 0), "");
  EXPECT_FALSE(ticking(c));
  wait_ms(1000);
  EXPECT_EQ(frame(c), 1);
  EXPECT_EQ(modify(c, UI_visible_Attr, 1), "");
  EXPECT_TRUE(ticking(c));
  // The frame shown keeps its whole delay.
  wait_ms(199);
  EXPECT_EQ(frame(c), 1);
  wait_ms(1);
  EXPECT_EQ(frame(c), 0);
}

// The picture is loaded with ordinary delays, which are then replaced by 0 in the image store. A
// delay of 0 must be played as 10 ms.
TEST_P(ViewWindowTest, GifWindowStepsFramesOfNoDelayEvery10ms) {
  if (!windowed()) GTEST_SKIP() << "nothing plays without graphics";
  const char* name = picture_of("gw_quick", {{0, 10}, {1, 10}, {2, 10}});
  const DBHandle image = _ui_krn_image_find(name);
  int* keys = nullptr;
  ASSERT_EQ(_ui_krn_image_get_data(image, &keys, nullptr), 3);
  // The frame keys are copied before being handed back with new delays, so the store is not given
  // its own array as input.
  const std::vector<int> frames(keys, keys + 3), none(3, 0);
  ASSERT_EQ(_ui_krn_image_set_data(image, 3, frames.data(), none.data()), 0);
  const DBHandle c = gif(*this, name);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Each round checks the frame at its start and after 9 ms, then lets the tenth millisecond pass.
  // The closing 0 shows the wrap after frame 2.
  for (int expected : {0, 1, 2, 0}) {
    EXPECT_EQ(frame(c), expected);
    wait_ms(9);
    EXPECT_EQ(frame(c), expected);
    wait_ms(1);
  }
}

TEST_P(ViewWindowTest, GifWindowOfOneFrameRunsNoTimer) {
  const DBHandle c = gif(*this, picture_of("gw_still", {{2, 10}}), kRoomy);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Holds in every mode, so it is checked before the test leaves when there is no graphics.
  EXPECT_FALSE(ticking(c));
  if (!windowed()) return;
  const POINT at = corner(c);
  // The palette's green, (0, 160, 0): 160 is 0xA0.
  EXPECT_EQ(snap(c, "gif_still").at(at.x + 8, at.y + 6), 0xFF00A000u);
}

TEST_P(ViewWindowTest, GifWindowStartsANewPictureAtItsFirstFrame) {
  if (!windowed()) GTEST_SKIP() << "nothing plays without graphics";
  const DBHandle c = gif(*this, red_blue(), kRoomy);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  wait_ms(100);
  ASSERT_EQ(frame(c), 1);
  const char* other = picture_of("gw_green_white", {{2, 30}, {3, 30}});
  // The attribute takes a string, so its pointer travels as the integer argument of modify.
  const std::string said = modify(c, UI_gif_image_Attr, reinterpret_cast<intptr_t>(other));
  // Leaving off the first letter matches both "Error -" and "error -"; other output is accepted.
  EXPECT_EQ(said.find("rror -"), std::string::npos) << said;
  EXPECT_EQ(frame(c), 0);
  const POINT at = corner(c);
  EXPECT_EQ(snap(c, "gif_new_picture").at(at.x + 8, at.y + 6), 0xFF00A000u);
  // The new picture's first delay is 30 hundredths, so 299 ms keep frame 0 and one more ends it.
  // None of the old picture's elapsed time may count.
  wait_ms(299);
  EXPECT_EQ(frame(c), 0);
  wait_ms(1);
  EXPECT_EQ(frame(c), 1);
}

TEST_P(ViewWindowTest, GifWindowFiresInputOnEachPress) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle c = gif(*this, red_blue());
  ASSERT_NE(c, DB_HANDLE_ERROR);
  listen(c, {UI_Input_Action});
  point_at(c, 5, 5);
  press(true);
  press(false);
  // Press and release together add one, so the release does not fire. The right button then adds
  // one more in the same way.
  EXPECT_EQ(count(UI_Input_Action), 1);
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  pump();
  EXPECT_EQ(count(UI_Input_Action), 2);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NoGraphics, ViewWindowTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ViewWindowTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ViewWindowTest, ::testing::Values(Mode::views));

}  // namespace view_tests
