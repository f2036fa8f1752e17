// The style vocabulary, the entry points' fallback and defaults, and the
// data-driven drawing, probed on real pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "style_fixture.h"
#include "uistyles/styles.h"

namespace {

using style_tests::rgb_of;
using style_tests::StyleTest;
using style_tests::Surface;

// Checks the style tables' lookups and arithmetic directly, then the entry points' answers and
// drawing through the fixture. The fixture sets up the databases and colours but no styles; a test
// that wants them calls init() first, and without it the fallback answers are what is seen.
// Drawing goes to a small surface whose pixels read as 0xRRGGBB, while RGB colours passed to the
// toolkit are 0x01BBGGRR, so red and blue trade places between a call and its check.
TEST(StyleNames, PartsStatesAndProperties) {
  // Lookup ignores case but needs the whole name: "Push" and "pushbutton " both give -1. Two names
  // may share an id, as 72 and 100 show.
  struct Case {
    const char* name;
    int id;
  } parts[] = {{"GroupHeaderCollapsedRightButton", 72}, {"GroupHeaderCollapsedButton", 72},
               {"tableft", 108},                       {"TabBody", 100},
               {"TabTopBody", 100},                    {"Table", 78},
               {"SmallQuestionImage", 237},            {"PushButton", 0},
               {"Tabs", -1},                           {"", -1},
               {"PUSHBUTTON", 0},                      {"Push", -1},
               {"PushButtonX", -1},                    {"pushbutton ", -1}};
  for (const Case& c : parts) EXPECT_EQ(_ui_style_part_by_name(c.name), c.id) << c.name;
  struct Id {
    int id;
    const char* name;
  } ids[] = {{72, "GroupHeaderCollapsedButton"}, {76, "GroupHeaderExpandedButton"}, {99, "TabPage"},
             {100, "TabBody"}, {0, "PushButton"}, {237, "SmallQuestionImage"}};
  // The way back gives one name per id: 72 answers "GroupHeaderCollapsedButton", not its longer
  // alias.
  for (const Id& c : ids) EXPECT_STREQ(_ui_style_part_name(c.id), c.name) << c.id;
  EXPECT_EQ(_ui_style_part_name(238), nullptr);
  EXPECT_EQ(_ui_style_part_name(-1), nullptr);
  // Every id has a name that leads back to it.
  for (int id = 0; id < UI_STYLE_PARTS; ++id) EXPECT_EQ(_ui_style_part_by_name(_ui_style_part_name(id)), id);

  // A state number means something only together with its part: 5 is "Checked" for part 0,
  // "HotSelected" for 68 and "ReadOnly" for 91.
  struct State {
    int part, state;
    const char* name;
  } states[] = {{0, 5, "Checked"},      {0, 6, "HotChecked"},       {31, 6, "HotDisabled"}, {68, 2, "SelectedNotFocus"},
                {68, 5, "HotSelected"}, {91, 5, "ReadOnly"},        {91, 6, "Selected"},    {200, 5, "Checked"},
                {164, 5, "Checked"},    {84, 5, "ReadOnly"},        {91, 8, "CheckedDisabled"}};
  for (const State& s : states) EXPECT_STREQ(_ui_style_state_name(s.part, s.state), s.name) << s.part << "/" << s.state;
  EXPECT_EQ(_ui_style_state_name(0, 11), nullptr);
  EXPECT_EQ(_ui_style_state_by_name("checked") & 0xFF, 5);
  EXPECT_EQ(_ui_style_state_by_name("Blended"), 0x607);
  EXPECT_EQ(_ui_style_property_by_name("glyphmargins") & 0xFF, 7);
  // State 6 is "HotDisabled" for part 31 but "HotChecked" for part 0.
  EXPECT_EQ(_ui_style_state_is_disabled(31, 6), 1);
  EXPECT_EQ(_ui_style_state_is_disabled(0, 6), 0);
}

// Borders that fit stay as they are; otherwise the larger one gives way first, and an odd pixel
// goes to the right. With 4 and 2 wanted, width 5 gives 3 and 2, and width 3 gives 1 and 2. The
// rectangles are square and the borders come in equal pairs, so top and bottom must match left and
// right.
TEST(StyleFit, BordersIntoRectangles) {
  struct Case {
    int w, l, r;
    int left, right;
  } cases[] = {{5, 4, 2, 3, 2}, {3, 4, 2, 1, 2}, {10, 4, 2, 4, 2}, {5, 2, 4, 2, 3}, {1, 1, 1, 0, 1}, {6, 3, 3, 3, 3}};
  for (const Case& c : cases) {
    const ui_rect_t rect{0, 0, c.w, c.w};
    const int wanted[4] = {c.l, c.l, c.r, c.r};
    int out[4];
    ASSERT_EQ(_ui_style_fit_borders(&rect, wanted, out), 0);
    EXPECT_EQ(out[0], c.left) << c.w << " " << c.l << " " << c.r;
    EXPECT_EQ(out[2], c.right) << c.w << " " << c.l << " " << c.r;
    EXPECT_EQ(out[1], c.left);
    EXPECT_EQ(out[3], c.right);
  }
}

TEST(StyleData, CompactionKeepsOneSharedEntry) {
  ui_style_data_t* data = _ui_style_new_data();
  uint8_t defined[UI_STYLE_PARTS] = {};
  defined[3] = defined[200] = 1;
  data->entries[3].bg[0] = 9;
  data->entries[200].fg[1] = 11;
  data->entries[7].bg[0] = 14;  // undefined: only the last undefined entry stays
  // Two defined entries plus the shared one make three. The map turns a part id into its new
  // index, and the caller releases it with delete[].
  int* map = _ui_style_compact_data(data, defined);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(data->entries.size(), 3u);
  EXPECT_EQ(data->entries[map[3]].bg[0], 9);
  EXPECT_EQ(data->entries[map[200]].fg[1], 11);
  EXPECT_EQ(map[7], 2);
  EXPECT_EQ(map[237], 2);
  EXPECT_EQ(data->entries[2].bg[0], -1);
  delete[] map;
  _ui_style_free_data(data);
  // 237 defined parts are not compacted.
  data = _ui_style_new_data();
  // With 237 defined parts, the shared entry would bring the count back to the full table, so
  // nothing would be saved; a null map means that ids still index the entries directly.
  uint8_t most[UI_STYLE_PARTS];
  std::fill(std::begin(most), std::end(most), 1);
  most[5] = 0;
  EXPECT_EQ(_ui_style_compact_data(data, most), nullptr);
  EXPECT_EQ(data->entries.size(), static_cast<size_t>(UI_STYLE_PARTS));
  _ui_style_free_data(data);
}

// Without a style list the entry points' own defaults answer.
TEST_F(StyleTest, DefaultsWithoutStyles) {
  EXPECT_EQ(_ui_style_get_background_color(0, 31, 6), 26);
  EXPECT_EQ(_ui_style_get_background_color(0, 31, 3), 24);
  EXPECT_EQ(_ui_style_get_text_color(0, 84, 5), 19);
  EXPECT_EQ(_ui_style_get_text_color(0, 0, 8), 23);
  // Both values are seeded: the width is replaced by 11, while the height still reads 7
  // afterwards.
  int size[2] = {5, 7};
  ASSERT_EQ(_ui_style_get_part_size(0, 139, size), 0);
  EXPECT_EQ(size[0], 11);
  EXPECT_EQ(size[1], 7);
  int margins[4];
  ASSERT_EQ(_ui_style_get_margins(0, 99, margins), 0);
  EXPECT_EQ(margins[0], 3);
  EXPECT_EQ(_ui_style_part_flag(0, 0, 0), 1);
  EXPECT_EQ(_ui_style_defines_part(0, 0, 0), 0);
  EXPECT_EQ(_ui_style_get_part_image(0, 39, 0), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_style_transition_duration(0, 0, 0, 0, 1), 0);

  // Drawing: part 228 draws nothing, part 210 a gradient between the
  // active title bar's two colours.
  Surface s(40, 4);
  const ui_rect_t rect{0, 0, 40, 4};
  EXPECT_EQ(_ui_style_draw_core(&s.gc, 0, 228, 0, 0, &rect, nullptr), 0);
  EXPECT_TRUE(s.untouched());
  EXPECT_EQ(_ui_style_draw_core(&s.gc, 0, 210, 0, 0, &rect, nullptr), 0);
  EXPECT_EQ(s.at(0, 1), rgb_of(30));
  // Over 40 pixels a channel moves by at most 255 / 40, about 6.4, per pixel, so the last pixel
  // may lie one step short of the end colour; hence the tolerance of 8.
  const uint32_t end = rgb_of(43), last = s.at(39, 1);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((last >> shift) & 0xFF), static_cast<int>((end >> shift) & 0xFF), 8);
  EXPECT_NE(s.at(20, 1), rgb_of(30));
  // A clip rectangle beside the part draws nothing.
  Surface t(40, 4);
  // The part covers x from 0 to 39 and the clip starts at 40: touching edges do not overlap. The
  // call still returns 0.
  const ui_rect_t beside{40, 0, 10, 4};
  EXPECT_EQ(_ui_style_draw_part(&t.gc, 0, 0, 0, &rect, &beside, nullptr), 0);
  EXPECT_TRUE(t.untouched());
  // A push button: background and outline.
  EXPECT_EQ(_ui_style_draw_part(&t.gc, 0, 0, 0, &rect, nullptr, nullptr), 0);
  EXPECT_EQ(t.at(5, 2), rgb_of(20));
  EXPECT_EQ(t.at(0, 0), rgb_of(36));
}

TEST_F(StyleTest, BuiltInDefaultData) {
  init();
  // The default record's MenuBar margins {-1, -1, -1, 1} read as none.
  const ui_style_t* d = _ui_style_default_record();
  ASSERT_NE(d, nullptr);
  // Seeded with 9 so that the zeros prove the method wrote all four.
  int margins[4] = {9, 9, 9, 9};
  ASSERT_EQ(d->methods.content_margins(d->data, d->map, 163, margins), 0);
  EXPECT_EQ(std::vector<int>(margins, margins + 4), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(_ui_style_get_margins(5, 193, margins), 0);  // an unknown index reads style 0, then the default
  EXPECT_EQ(std::vector<int>(margins, margins + 4), (std::vector<int>{8, 25, 8, 8}));
  // Colours: a state without its own value reads state 0; state 8 reads 4.
  EXPECT_EQ(_ui_style_get_text_color(0, 68, 3), 21);
  EXPECT_EQ(_ui_style_get_text_color(0, 68, 8), 23);
  EXPECT_EQ(_ui_style_get_background_color(0, 68, 5), 26);
  EXPECT_STREQ(_ui_style_record_name(1), "Glass");
  EXPECT_STREQ(_ui_style_name(1), "");
  EXPECT_STREQ(_ui_style_name(0), "");
  // Asking for a record's name does not fall back to style 0 as the margins of unknown index 5 do.
  EXPECT_EQ(_ui_style_record_name(7), nullptr);
  EXPECT_EQ(_ui_style_lookup("Glass"), 1);
  EXPECT_EQ(_ui_style_lookup("Default"), -1);
  // Transitions are 0 in the windowless display mode.
  _ui_set_display_type(4);
  EXPECT_EQ(_ui_style_transition_duration(0, 0, 0, 0, 1), 0);
}

}  // namespace

namespace {

// The disabled look keeps each pixel's lightness under the colour's hue
// and saturation, half transparent; a depth-1 glyph shows its dark pixels
// in the colour, or in the context's foreground without one.
TEST_F(StyleTest, DisabledLook) {
  // One opaque red pixel and one fully transparent. Red has lightness 0.5, which under a blue hue
  // is pure blue; half transparent over white, that gives about 0x8080FF.
  const DBHandle red = rgba_image("red", 2, 1, {0xFF0000FF, 0x00000000});
  // One byte per pixel. Just the 0 counts as dark; 1 is as light as 255.
  std::vector<uint8_t> glyph = {0, 1, 255};
  ui_image_desc_t d{0x17, 3, 1, 1, -1, -1, glyph.data()};
  ASSERT_EQ(_ui_image_make("mono", &d, nullptr), 0);
  Surface s(3, 3);
  const ui_rect_t top{0, 0, 2, 1}, middle{0, 1, 3, 1}, bottom{0, 2, 3, 1};
  ASSERT_EQ(_ui_style_draw_disabled_image(&s.gc, red, &top, 0, 0x01FF0000), 0);  // blue
  const uint32_t p = s.at(0, 0);
  EXPECT_NEAR(static_cast<int>(p >> 16), 128, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 128, 3);
  EXPECT_EQ(p & 0xFF, 0xFFu);
  EXPECT_EQ(s.at(1, 0), 0xFFFFFFu);  // transparent stays
  const DBHandle mono = _ui_krn_image_find("mono");
  ASSERT_EQ(_ui_style_draw_disabled_image(&s.gc, mono, &middle, 0, 0x0100FF00), 0);
  // Set between the two mono draws, so red ink in the bottom row can come from the context alone.
  _ui_gr_set_foreground_rgb(&s.gc, RGB(255, 0, 0));
  ASSERT_EQ(_ui_style_draw_disabled_image(&s.gc, mono, &bottom, 0, -1), 0);
  struct Row {
    int y;
    uint32_t ink;
  } const rows[] = {{1, 0x00FF00u}, {2, 0xFF0000u}};
  for (const Row& r : rows) {
    EXPECT_EQ(s.at(0, r.y), r.ink) << r.y;
    EXPECT_EQ(s.at(1, r.y), 0xFFFFFFu) << "a light pixel stays: " << r.y;
    EXPECT_EQ(s.at(2, r.y), 0xFFFFFFu) << r.y;
  }
  // The mask leaves the three colour bytes, the part that RGB() fills.
  EXPECT_EQ(_ui_gr_get_foreground(&s.gc) & 0xFFFFFF, RGB(255, 0, 0)) << "the foreground is put back";
}

}  // namespace
