// The resource texts, translation tables and images of the font chooser,
// the RGB selector and the colour choice dialog, held in the program.
#include <cmath>
#include <cstring>
#include <vector>

#include "color_dialogs_internal.h"
#include "uikernel/global_names.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uipublicapi/ui.h"
#include "uistyles/images.h"

namespace colordlg {

// ---- Resource texts ------------------------------------------------------------------

// The frame every dialog shares: its page in a Tab above OK and Cancel.
#define DIALOG_FRAME(label, bitmap)                                                           \
  "(.Label \"" label "\") (.Bitmap \"" bitmap                                                 \
  "\") (.DefaultButton \"ok\") (.AcceleratorCode 65536) "                                     \
  "(.SystemMenuButton 0) (.CloseButton 1) (.LowerButton 0) (.LeftOffset 4) (.RightOffset 4) " \
  "(.TopOffset 4) (.BottomOffset 4) "                                                         \
  "(ok.Label \"OK\") (ok.HelpText \"Apply the changes and quit the window\") "                \
  "(cancel.Label \"Cancel\") (cancel.HelpText \"Abort changes and quit the window\") "        \
  "(ok.AttachLeft 0) (cancel.AttachLeft 0) "

// DIALOG_FRAME expands between adjacent string literals, so the whole value is one text: the
// dialog, then font_layout, then sample_layout. The macro closes every parenthesis it opens and
// ends in a space, while the Resources list around it stays open until the grid is written.
// Layouts are tied by name: font_tab names font_layout, and the SubLayout in it names
// sample_layout, so a rename must touch both places. The three entry fields are not editable, so
// the labels' Focus goes to the lists below them.
const char* const kFontDialogText =
    "(Dialog ui_font_select_dialog (Components (Tab font_tab font_layout) (Label buttons_gap) (PushButton ok) "
    "(PushButton cancel))"
    " (Resources " DIALOG_FRAME("Font", "UI Font Select Image") "(.DialogStyle 3) (.Focus \"name\") "
    "(font_tab.Decorated 1) "
    "(font_tab.LeftOffset 4) (font_tab.RightOffset 4) (font_tab.TopOffset 4) (font_tab.BottomOffset 4) "
    "(.Layout (Grid (Rows 1 0) (Cols 1) font_tab (Grid (Rows 1) (Cols 1 0 0) buttons_gap ok cancel)))))"
    "(Layout font_layout (Components (Label name_label) (InputPanel name) (List names) (Label style_label) "
    "(InputPanel style) (List styles) (Label size_label) (InputPanel size) (List sizes) (SubLayout sample_layout) "
    "(Label encoding_label) (OptionMenu encoding))"
    " (Resources (.Label \"Font\") "
    "(name_label.Label \"&Font:\") (name_label.Focus \"names\") (name_label.Alignment 0) (name.Editable 0) "
    "(names.SelectionPolicy 2) (names.VisibleRows 7) (names.Columns 20) "
    "(style_label.Label \"St&yle:\") (style_label.Focus \"styles\") (style_label.Alignment 0) (style.Columns 10) "
    "(style.Editable 0) (styles.SelectionPolicy 2) (styles.Columns 10) "
    "(size_label.Label \"&Size:\") (size_label.Focus \"sizes\") (size_label.Alignment 0) (size.Columns 4) "
    "(size.Editable 0) (sizes.SelectionPolicy 2) (sizes.Columns 4) "
    "(encoding_label.Label \"&Encoding:\") (encoding_label.Focus \"encoding\") "
    "(.Layout (Grid (Rows 0 0 1 0 0) (Cols 1 0 0) name_label style_label size_label name style size names styles "
    "sizes sample_layout (Grid (Rows 1) (Cols 0 1) encoding_label encoding)))))"
    "(Layout sample_layout (Components (DrawingArea sample))"
    " (Resources (.Label \"Sample\") (.Decorated 1) (sample.DrawingWidth 256) (sample.DrawingHeight 96) "
    "(sample.AttachLeft 1) (sample.AttachRight 1) (sample.AttachTop 1) (sample.AttachBottom 1) "
    "(.Layout (Grid (Rows 1) (Cols 1) sample))))";

// The three channels' rows: a label, a slider and a spin box each. The
// settings and their sliders are attached at both sides, so that the
// sliders take the width the palette above gives the column.
#define CHANNEL_RESOURCES(c, label)                                                         \
  "(" c "_label.Label \"" label "\") (" c "_label.Focus \"" c "2\") (" c "1.Integer 0) (" c \
  "1.MinInteger 0) (" c "1.MaxInteger 255) (" c "1.Length 1) (" c "1.Tracking 1) (" c       \
  "1.AttachLeft 1) (" c "1.AttachRight 1) (" c                                              \
  "2.Columns 2) (" c "2.Integer 0) (" c "2.MinInteger 0) (" c "2.MaxInteger 255) (" c       \
  "2.Rate 20) (" c "2.Delay 1000) (" c "2.Tracking 1) "
// Each CHANNEL_RESOURCES call pastes its first argument into names, so "red" sets red_label, red1
// and red2. Those must match the components listed here and the names in the grid. The slider and
// the spin box of a channel have the same range, 0 to 255. The nine names fill the three by three
// grid row by row, so their order decides the look.
#define SETTINGS_LAYOUT \
  "(Layout settings_layout (Components (Label red_label) (Label green_label) (Label blue_label) " \
  "(Slider red1) " \
  "(Slider green1) (Slider blue1) (SpinBox red2) (SpinBox green2) (SpinBox blue2))"                             \
  " (Resources (.Label \"Settings\") (.Decorated 1) (.AttachLeft 1) (.AttachRight 1) " CHANNEL_RESOURCES("red", "&Red")                          \
      CHANNEL_RESOURCES("green", "&Green") CHANNEL_RESOURCES("blue", "&Blue")                                   \
  "(.Layout (Grid (Rows 0 0 0) (Cols 0 1 0) red_label red1 red2 green_label green1 green2 blue_label blue1 "    \
  "blue2))))"
// All four arguments must be string literals, the width too, since they are joined with the text
// around them: "199", not 199. The height is fixed at 43, so the two palettes that the colour
// choice dialog puts side by side are equally high.
#define PALETTE_LAYOUT(layout, label, area, width)                                             \
  "(Layout " layout " (Components (DrawingArea " area                                          \
  "))"                                                                                         \
  " (Resources (.Label \"" label "\") (.Decorated 1) (" area ".DrawingWidth " width ") (" area \
  ".DrawingHeight 43) (" area ".Decorated 0) (" area                                           \
  ".BackgroundColor 255) (.Layout (Grid (Rows 1) (Cols 1) " area "))))"

// The wheel and the luminosity bar are both 150 high and share the first grid row, so the bar's
// ends line up with the wheel's; the preview label and area fill the second row. The three
// SubLayout names in color_layout are defined by the two macros and the last layout of this same
// text.
const char* const kRgbDialogText =
    "(Dialog ui_rgb_select_dialog (Components (Tab color_tab color_layout) (Label buttons_gap) (PushButton ok) "
    "(PushButton cancel))"
    " (Resources " DIALOG_FRAME("RGB", "UI RGB Select Image") "(.DialogStyle 3) (.Resizeable 0) "
    "(color_tab.Decorated 1) "
    "(.Layout (Grid (Rows 1 0) (Cols 1) color_tab (Grid (Rows 1) (Cols 1 0 0) buttons_gap ok cancel)))))"
    "(Layout color_layout (Components (SubLayout basic_colors_layout) (SubLayout settings_layout) "
    "(SubLayout color_wheel_layout))"
    " (Resources (.Label \"RGB\") "
    "(.Layout (Grid (Rows 1) (Cols 1 1) (Grid (Rows 0 1) (Cols 1) basic_colors_layout settings_layout) "
    "color_wheel_layout))))" PALETTE_LAYOUT("basic_colors_layout", "Basic colors", "basic_colors", "199")
        SETTINGS_LAYOUT
    "(Layout color_wheel_layout (Components (DrawingArea color_wheel) (DrawingArea luminosity) (Label preview_label) "
    "(DrawingArea preview))"
    " (Resources (color_wheel.DrawingWidth 150) (color_wheel.DrawingHeight 150) (color_wheel.Decorated 0) "
    "(color_wheel.ForegroundColor 20) (color_wheel.BackgroundColor 255) (luminosity.DrawingWidth 25) "
    "(luminosity.DrawingHeight 150) (luminosity.BackgroundColor 255) (preview_label.Label \"Preview:\") "
    "(preview_label.Alignment 2) (preview.DrawingWidth 50) (preview.DrawingHeight 25) "
    "(.Layout (Grid (Rows 1 0) (Cols 0 0) color_wheel luminosity preview_label preview))))";

// The palettes take the top row of the two by two grid, the settings and the preview the bottom
// one. The preview area asks for only 1 by 1 and is attached on all four sides, so its size comes
// from its cell and not from its own drawing size.
const char* const kColorDialogText =
    "(Dialog ui_color_select_dialog (Components (Tab color_tab color_layout) (Label buttons_gap) (PushButton ok) "
    "(PushButton cancel))"
    " (Resources " DIALOG_FRAME("Color", "UI Color Select Image") "(.DialogStyle 3) (.Resizeable 0) "
    "(color_tab.Decorated 1) "
    "(.Layout (Grid (Rows 1 0) (Cols 1) color_tab (Grid (Rows 1) (Cols 1 0 0) buttons_gap ok cancel)))))"
    "(Layout color_layout (Components (SubLayout basic_colors_layout) (SubLayout custom_colors_layout) "
    "(SubLayout settings_layout) (Label preview_label) (DrawingArea preview))"
    " (Resources (.Label \"Color\") (preview_label.Label \"Color:\") (preview_label.Alignment 0) "
    "(preview.DrawingWidth 1) (preview.DrawingHeight 1) (preview.DrawingMinWidth 1) (preview.DrawingMinHeight 1) "
    "(preview.AttachLeft 1) (preview.AttachRight 1) (preview.AttachTop 1) (preview.AttachBottom 1) "
    "(.Layout (Grid (Rows 0 1) (Cols 0 1) basic_colors_layout custom_colors_layout settings_layout "
    "(Grid (Rows 0 1) (Cols 1) preview_label preview)))))" PALETTE_LAYOUT("basic_colors_layout", "Basic colors",
                                                                          "basic_colors", "199")
        PALETTE_LAYOUT("custom_colors_layout", "Custom colors", "custom_colors", "99") SETTINGS_LAYOUT;

#undef DIALOG_FRAME
#undef CHANNEL_RESOURCES
#undef SETTINGS_LAYOUT
#undef PALETTE_LAYOUT

// ---- Translation tables ----------------------------------------------------------------

const Translation kFontTranslation[] = {
    {"OK", 18104326},
    {"Cancel", 18104328},
    {"Font", 18104356},
    {"&Font:", 18104357},
    {"St&yle:", 18104358},
    {"&Size:", 18104359},
    {"Sample", 18104360},
    {"Apply the changes and quit the window", 18104361},
    {"Abort changes and quit the window", 18104362},
    {nullptr, 0},
};
// The source strings repeat the labels and help texts of kRgbDialogText letter for letter,
// ampersands included; a label changed there needs the same change here. OK and Cancel have the
// same ids in all three tables, but the help texts have their own for each dialog. The null row
// ends the table.
const Translation kRgbTranslation[] = {
    {"OK", 18104326},
    {"Cancel", 18104328},
    {"RGB", 18104464},
    {"Basic colors", 18104465},
    {"Settings", 18104466},
    {"&Red", 18104467},
    {"&Green", 18104468},
    {"&Blue", 18104469},
    {"Preview:", 18104470},
    {"Apply the changes and quit the window", 18104471},
    {"Abort changes and quit the window", 18104472},
    {nullptr, 0},
};
// Equal texts do not mean equal ids: "&Red" is 18104367 here and 18104467 in the RGB table. The
// tables therefore cannot be merged into one keyed by source text.
const Translation kColorTranslation[] = {
    {"OK", 18104326},
    {"Cancel", 18104328},
    {"Color", 18104363},
    {"Basic colors", 18104364},
    {"Custom colors", 18104365},
    {"Settings", 18104366},
    {"&Red", 18104367},
    {"&Green", 18104368},
    {"&Blue", 18104369},
    {"Color:", 18104370},
    {"Apply the changes and quit the window", 18104371},
    {"Abort changes and quit the window", 18104372},
    {nullptr, 0},
};

// Splits a table into two parallel arrays, where entry i of one belongs to entry i of the other,
// as the operation takes them. The font table, for example, gives nine pairs.
void create_translation(const Translation* rows) {
  std::vector<const char*> sources;
  std::vector<int> ids;
  // The null source is the only end mark, so a table without that last row would be read past its
  // end.
  for (const Translation* t = rows; t->source != nullptr; ++t) {
    sources.push_back(t->source);
    ids.push_back(t->id);
  }
  // The count leaves out the end row. The two arrays live only until this function returns, while
  // the strings they point to are literals of the tables.
  ui_global_do_operation(UI_global_create_translation_Op, sources.data(), ids.data(),
                         static_cast<int>(ids.size()));
}

// Looks up a message and falls back to the English text when the lookup gives null or an empty
// string, so a missing message does not leave a blank label. The result is one of the two
// pointers, not a copy.
const char16_t* catalog(int id, const char16_t* english) {
  const char16_t* text = _ui_msg_text(id, 0);
  return text != nullptr && text[0] != 0 ? text : english;
}

// A caller's own title wins; null and an empty string both count as no title, and only then is the
// catalog asked. The order is thus title, message, English text.
const char16_t* title_or(const char16_t* title, int id, const char16_t* english) {
  return title != nullptr && title[0] != 0 ? title : catalog(id, english);
}

// ---- Images ----------------------------------------------------------------------------

const char* const kScalableFontImage = "UI Font Select Scalable Font Image";
const char* const kWheelMarkerImage = "UI RGB Select CW Hotspot Image";
const char* const kBarArrowImage = "UI RGB Luminosity Hotspot Image";

// The name is what resource texts refer to: "UI Font Select Image" in a .Bitmap entry finds its
// picture only if it is spelled the same here. The callers below pass one byte a pixel for depths
// 4 and 8, and four bytes a pixel for depth 24.
void make_image(const char* name, int width, int height, int depth, void* pixels, int hot_x,
                int hot_y) {
  // Both coordinates must be zero or more. The corner (0, 0) is therefore a valid hot spot, and a
  // negative value in either means there is none.
  const bool hot = hot_x >= 0 && hot_y >= 0;
  // The 0x8 bit joins the mask only with a hot spot, giving 0x1F instead of 0x17. The coordinates
  // are stored either way.
  ui_image_desc_t d{0x17u | (hot ? 0x8u : 0u), width, height, depth, hot_x, hot_y, pixels};
  ui_global_do_operation(UI_global_make_image_Op, name, &d, nullptr);
}

namespace {

// Small pictures drawn as text, one character a pixel: '.' transparent,
// the others colour-table entries by the key.
struct Ink {
  char key;
  uint8_t entry;
};
constexpr Ink kInks[] = {{'#', 0}, {'w', 15}, {'r', 9}, {'g', 10}, {'b', 12}, {'y', 11}, {'d', 8}};

// Turns the rows into one byte a pixel, row after row. The rows array must hold at least height
// strings. In kScalableArt the '#' at row 1, column 1 becomes entry 0 at index 1 * 12 + 1 = 13.
std::vector<uint8_t> from_art(const char* const* rows, int width, int height) {
  // Everything starts as 255, the transparent value, so '.' needs no entry in kInks, and a
  // character without a key stays transparent too.
  std::vector<uint8_t> px(static_cast<size_t>(width * height), 255);
  for (int y = 0; y < height; ++y) {
    // Stopping at the terminator lets a row be shorter than the width; the rest of it stays
    // transparent.
    for (int x = 0; x < width && rows[y][x] != 0; ++x) {
      for (const Ink& i : kInks)
        if (i.key == rows[y][x]) px[static_cast<size_t>(y * width + x)] = i.entry;
    }
  }
  return px;
}

// Twelve rows of twelve characters, which must agree with the 12, 12 given to both from_art and
// make_image.
const char* const kScalableArt[] = {
    "............", ".#########..", ".#..##..#...", "....##......", "....##......", "....#######.",
    "....##.#..#.", "....##...#..", "...####..#..", ".........#..", "........###.", "............",
};
// Seven rows of six characters. The tip is at the left edge in the middle row, and the last two
// columns are clear.
const char* const kArrowArt[] = {
    "...#..", "..##..", ".###..", "####..", ".###..", "..##..", "...#..",
};

// A 32 by 32 depth-4 icon: a framed square of four colours, or a letter A.
std::vector<uint8_t> square_icon(bool letter) {
  // The loops below cover only 2 to 29, so a border two pixels wide stays transparent around the
  // frame.
  std::vector<uint8_t> px(32 * 32, 255);
  for (int y = 2; y < 30; ++y) {
    for (int x = 2; x < 30; ++x) {
      uint8_t& p = px[static_cast<size_t>(y * 32 + x)];
      if (x == 2 || y == 2 || x == 29 || y == 29) {
        p = 0;
      } else if (letter) {
        // The two slopes and the bar of an A.
        const int half = (y - 4) / 2;
        // The slopes part by one pixel every two rows. At y = 4 they cover x 14 to 17; at y = 27
        // they are centred on 4 and 27, just inside the frame. The lower bound on y is needed
        // because (3 - 4) / 2 rounds to 0 and would draw row 3 as well.
        const bool slope =
            y >= 4 && y <= 27 && (std::abs(x - (15 - half)) <= 1 || std::abs(x - (16 + half)) <= 1);
        // The bar runs from x 9 to 22 at y = 19, where half is 7 and the slopes are centred on 8
        // and 23, so it touches both.
        p = slope || (y == 19 && x > 15 - 7 && x < 16 + 7) ? 0 : 15;
      } else {
        // The quadrants use the entries that kInks gives to r and g above, b and y below.
        p = y < 16 ? (x < 16 ? 9 : 10) : (x < 16 ? 12 : 11);
      }
    }
  }
  return px;
}

}  // namespace

void make_font_images() {
  std::vector<uint8_t> icon = square_icon(true);
  make_image("UI Font Select Image", 32, 32, 4, icon.data());
  std::vector<uint8_t> scalable = from_art(kScalableArt, 12, 12);
  make_image(kScalableFontImage, 12, 12, 4, scalable.data());
}

void make_color_images() {
  std::vector<uint8_t> icon = square_icon(false);
  make_image("UI Color Select Image", 32, 32, 4, icon.data());
}

// Makes the icon named in kRgbDialogText and the two pictures named by kWheelMarkerImage and
// kBarArrowImage.
void make_rgb_images() {
  // The icon: a small hue disk, opaque inside, clear outside.
  std::vector<uint8_t> icon(32 * 32 * 4, 0);
  const double pi = std::acos(-1.0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &icon[static_cast<size_t>((y * 32 + x) * 4)];
      const double dx = x - 15.5, dy = y - 15.5;
      // The centre at 15.5 lies between pixels, which keeps the disk symmetric in an even width.
      // Pixels outside keep zero in their colour bytes and get only the fourth byte.
      if (dx * dx + dy * dy > 15.0 * 15.0) {
        p[3] = 0x03;
        continue;
      }
      // The angle is scaled to 0 to 3: the whole part picks the byte set to 255, the fraction
      // fills the next one, and the third stays 0. At x = 16, y = 16 the angle is a quarter of pi,
      // so h is 1.875: byte 1 is 255 and byte 2 is 223. The remainder in the next line keeps an h
      // of exactly 3 inside the three bytes.
      const double h = (std::atan2(dy, dx) + pi) / (2 * pi) * 3;
      const int sector = static_cast<int>(h) % 3;
      p[sector] = 255;
      p[(sector + 1) % 3] = static_cast<uint8_t>((h - std::floor(h)) * 255);
      p[3] = 0x01;
    }
  }
  make_image("UI RGB Select Image", 32, 32, 24, icon.data());
  // The marker: a ring with four arms, its hot spot in the middle.
  std::vector<uint8_t> marker(19 * 19, 255);
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 19; ++x) {
      // The ring takes distances between 3.75 and 5.25, and the arms start at 6, so along the axes
      // pixels 4 to 9 form an unbroken line. Nearer the middle the marker stays transparent and
      // shows what lies under it.
      const double r = std::hypot(x - 9, y - 9);
      const bool arm = (x == 9 || y == 9) && r >= 6;
      if (arm || std::fabs(r - 4.5) < 0.75) marker[static_cast<size_t>(y * 19 + x)] = 0;
    }
  }
  // 180 is the index of the middle pixel in a 19 by 19 picture, 9 * 19 + 9, so the remainder and
  // the quotient both give 9, the centre used in the loop above. A new marker size needs all of
  // these changed together.
  make_image(kWheelMarkerImage, 19, 19, 8, marker.data(), 180 % 19, 180 / 19);
  std::vector<uint8_t> arrow = from_art(kArrowArt, 6, 7);
  make_image(kBarArrowImage, 6, 7, 8, arrow.data());
}

}  // namespace colordlg
