// What the font chooser, the RGB selector, the colour choice dialog and
// the colour-scheme editor share: their resource texts and images, the
// catalog texts, the palette of colour-table cells drawn into a
// DrawingArea, and small call helpers.
#pragma once

#include <cstdint>

#include "uikernel/fonts.h"
#include "uiplatform/colors.h"

namespace colordlg {

// Colour-table roles the dialogs draw with.
constexpr int kDefaultColor = UI_COLOR_NONE;
constexpr int kVeryLightShadow = UI_COLOR_VERY_LIGHT_SHADOW;
constexpr int kLightShadow = UI_COLOR_LIGHT_SHADOW;
constexpr int kDarkShadow = UI_COLOR_DARK_SHADOW;
constexpr int kVeryDarkShadow = UI_COLOR_VERY_DARK_SHADOW;
constexpr int kWindowText = UI_COLOR_WINDOW_TEXT;
constexpr int kSunkenBackground = UI_COLOR_SUNKEN_BACKGROUND;
// The user (custom) colours of the table.
constexpr int kFirstCustom = UI_COLOR_FIRST_USER;
constexpr int kCustomCount = UI_SCHEME_USER_COLORS;
constexpr int kLastCustom = kFirstCustom + kCustomCount - 1;

/// The flag that marks a colour word as RGB.
constexpr int kRgbFlag = UI_COLOR_FLAG;

inline int rgb_word(int r, int g, int b) { return kRgbFlag | (b << 16) | (g << 8) | r; }

/// A catalog message, or the English text when the catalog has none.
const char16_t* catalog(int id, const char16_t* english);

/// The title a dialog shows: the caller's, else the catalog's.
const char16_t* title_or(const char16_t* title, int id, const char16_t* english);

/// The resource texts of the dialogs.
extern const char* const kFontDialogText;
extern const char* const kRgbDialogText;
extern const char* const kColorDialogText;
extern const char* const kAppearanceDialogText;
extern const char* const kSaveSchemeDialogText;

/// The dialogs' translation tables: English source texts and their
/// message ids, terminated by a null source.
struct Translation {
  const char* source;
  int id;
};
extern const Translation kFontTranslation[];
extern const Translation kRgbTranslation[];
extern const Translation kColorTranslation[];
extern const Translation kAppearanceTranslation[];
void create_translation(const Translation* rows);

/// Makes the named built-in images of a dialog (the icons and markers).
void make_font_images();
void make_rgb_images();
void make_color_images();
void make_appearance_images();
/// The names of the images made above that other code draws.
extern const char* const kScalableFontImage;
extern const char* const kWheelMarkerImage;
extern const char* const kBarArrowImage;

/// Makes an image from pixels (depth 24: four bytes per pixel) through the
/// toolkit; the pixels stay the caller's.
void make_image(const char* name, int width, int height, int depth, void* pixels, int hot_x = -1,
                int hot_y = -1);

inline void* word(intptr_t v) { return reinterpret_cast<void*>(v); }
/// Makes a dialog from its resource text: its close box and "cancel" end
/// it with cancel, "ok" with ok.
void create_dialog(const char* device, const char* dialog, const char* text, intptr_t cancel, intptr_t ok);

/// A palette of colour-table cells in two rows of columns cells, entries
/// first + 8 * row + column for the basic palette, first + 4 * row + column
/// for the custom one.
struct Palette {
  const char* device;
  const char* area;
  int columns;
  int first;
};
/// A cell's drawn rectangle: x, y, width, height.
void palette_cell(const Palette& p, int width, int height, int row, int column, int out[4]);
/// Clears the area and draws every cell with a shadow frame.
void draw_palette(const Palette& p);
/// The entry under the pointer, or -1 between or beside the cells.
int palette_hit(const Palette& p);

/// The RGB selector's wheel colour at an offset from its centre, inside
/// the disk of that radius.
int rgb_wheel_color(int dx, int dy, int radius);

/// A colour-table entry's colour word (0x01BBGGRR).
int entry_color(int entry);

/// Sets an Integer when it differs.
void set_integer(const char* device, const char* component, int value);
int get_integer(const char* device, const char* component);

}  // namespace colordlg
