// The inspector's pages for the kernel's databases: the default fonts, a
// cached font, the current colours, an image and a style part or state;
// and the texts that name colours, encodings, font styles and sizes.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/op_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/fonts.h"
#include "uiplatform/redraw.h"
#include "uipublicapi/ui.h"
#include "uistyles/styles.h"
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr const char* kNotAvailable = "- n/a -";

// The index is the colour value itself, so the order is fixed: show_colors uses 15 and 0 for WHITE
// and BLACK, and show_style falls back to 21, WINDOW_TEXT. The array length and the upper bound 44
// in color_text have to change together.
const char* const kColourNames[45] = {
    "BLACK", "DK_RED", "DK_GREEN", "DK_YELLOW", "DK_BLUE", "DK_MAGENTA", "DK_CYAN", "LT_GREY", "DK_GREY", "RED",
    "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE", "3D_VERY_LIGHT_SHADOW", "3D_LIGHT_SHADOW",
    "3D_DARK_SHADOW", "3D_VERY_DARK_SHADOW", "WINDOW_BACKGROUND", "WINDOW_TEXT", "SUNKEN_BACKGROUND", "GREY_TEXT",
    "MENU_BACKGROUND", "MENU_TEXT", "SELECTED_BACKGROUND", "SELECTED_TEXT", "POPUPHELP_BACKGROUND", "POPUPHELP_TEXT",
    "ACTIVE_TITLEBAR", "ACTIVE_TITLEBAR_TEXT", "ACTIVE_WINDOW_BORDER", "INACTIVE_TITLEBAR", "INACTIVE_TITLEBAR_TEXT",
    "INACTIVE_WINDOW_BORDER", "3D_TEXT", "SCROLLBAR_BACKGROUND", "", "", "", "", "LINK_TEXT",
    "ACTIVE_TITLEBAR_GRADIENT", "INACTIVE_TITLEBAR_GRADIENT"};

// The code is the number found in bits 24 to 31 of a font style word, so 11 here matches a style
// of 0x0B000000.
struct Encoding {
  int code;
  const char* name;
};
constexpr Encoding kEncodings[] = {
    {1, "Unicode (UTF-8)"}, {11, "Western European (ISO)"}, {12, "Central European (ISO)"}, {14, "Baltic (ISO)"},
    {15, "Cyrillic (ISO)"}, {16, "Arabic (ISO)"}, {17, "Greek (ISO)"}, {18, "Hebrew (ISO)"}, {19, "Turkish (ISO)"},
    {25, "Western European (Windows)"}, {30, "Thai (Windows)"}, {35, "Central European (Windows)"},
    {36, "Cyrillic (Windows)"}, {38, "Greek (Windows)"}, {39, "Turkish (Windows)"}, {40, "Hebrew (Windows)"},
    {41, "Arabic (Windows)"}, {42, "Baltic (Windows)"}, {45, "Chinese Simplified (GB2312)"},
    {46, "Chinese Traditional (Big5)"}, {47, "Japanese (Shift-JIS)"}, {48, "Korean"}, {49, "Japanese (EUC)"},
    {55, "Cyrillic (KOI8-R)"}, {100, "Symbolic"}};

// The trailing 0 ends the attribute list, as in the other variadic ui_ calls here.
void set_string(const char* window, const char* field, const std::string& text) {
  ui_modify(window, field, UI_string_Attr, text.c_str(), 0);
}

// One line such as "Name, Bold, 10 point", or an empty text when the font cannot be looked up.
// show_style uses it for its font label too.
std::string font_text(DBHandle font) {
  const char* name = nullptr;
  int style = 0;
  double size = 0.0;
  if (_ui_font_get_info(font, &name, &style, &size) != 0) return "";
  return std::string(name != nullptr ? name : "") + ", " + font_style_text(style) + ", " + point_size_text(size);
}

}  // namespace

// The tests run from the palette indices to the packed RGB form, and their order matters: -1 has
// all bits set, so it must be caught before the RGB flag is tested. The flag reports whether the
// value is a recognised colour, which is not the same as a non-empty text.
std::string color_text(int value, bool* has_text) {
  *has_text = true;
  char buffer[96];
  if (value >= 0 && value <= 44) {
    // A slot without a name still counts as a colour: has_text stays true, so show_colors gives it
    // a row, while show_style checks for the empty text as well.
    if (kColourNames[value][0] == '\0') return "";
    return std::string("UI_COLOR_") + kColourNames[value];
  }
  // Eight user slots, numbered from 0 in the text: value 130 reads "UI_USER_DEFINED_COLOR (2)".
  if (value >= 128 && value <= 135) {
    std::snprintf(buffer, sizeof buffer, "UI_USER_DEFINED_COLOR (%d)", value - 128);
    return buffer;
  }
  if (value == 255) return "UI_COLOR_TRANSPARENT";
  if (value == -1) return "UI_BAD_COLOR";
  // Bit 24 marks a packed colour with red in the lowest byte, and bit 25 adds the TRANSPARENT_
  // prefix. So 0x010080FF gives "UI_COLOR_RGB (255, 128, 0)" and 0x030080FF gives
  // "UI_COLOR_TRANSPARENT_RGB (255, 128, 0)".
  if ((value & 0x1000000) != 0) {
    std::snprintf(buffer, sizeof buffer, "UI_COLOR_%sRGB (%d, %d, %d)", (value & 0x2000000) != 0 ? "TRANSPARENT_" : "",
                  value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    return buffer;
  }
  *has_text = false;
  return "";
}

std::string encoding_name(int style) {
  // A code of 128 or more makes the int negative and the shift then copies the sign downwards; the
  // mask leaves just the eight code bits.
  const int code = (style >> 24) & 0xFF;
  for (const Encoding& e : kEncodings) {
    if (e.code == code) return e.name;
  }
  return "";
}

std::string font_style_text(int style) {
  // The top byte belongs to the encoding and is masked off first. A style of 0x0B00000C is thus
  // "Bold Italic" here and code 11 in encoding_name.
  const int flags = style & 0xFFFFFF;
  // All 24 bits set means that there is no style; without this test the word would read as bold,
  // condensed and italic at once.
  if (flags == 0xFFFFFF) return "";
  std::string out;
  if ((flags & 8) != 0) out += " Bold";
  if ((flags & 2) != 0) out += " Condensed";
  if ((flags & 4) != 0) out += " Italic";
  // Regular is added when none of the three known bits is set, even if others are. This also
  // guarantees that out is not empty below.
  if ((flags & (2 | 4 | 8)) == 0) out += " Regular";
  // Each word was added with a space before it, so dropping the first character leaves "Bold
  // Italic" from " Bold Italic".
  return out.substr(1);
}

std::string point_size_text(double size) {
  // Exactly zero stands for a font without a fixed size. Other sizes are rounded to whole points,
  // so 9.6 shows as "10 point".
  if (size == 0.0) return "Scalable";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0lf point", size);
  return buffer;
}

void show_font_classes(const char* window) {
  struct Field {
    int role;
    const char* name;
  };
  // Each pair ties a font role number to the text field that shows it. The roles are looked up by
  // number, so the order of the pairs has no effect on the result.
  for (const Field& f : {Field{0, "font_default"}, Field{1, "font_menu"}, Field{6, "font_desktop"},
                         Field{2, "font_help"}, Field{3, "font_message"}, Field{4, "font_titlebar"},
                         Field{5, "font_fixed"}}) {
    set_string(window, f.name, font_text(_ui_krn_font_by_id(f.role)));
  }
}

// Fills the four text fields from one font lookup, then draws a sample centred in its area. The
// style word serves twice, for the style text and for the encoding.
void show_font(const char* window, DBHandle font) {
  const char* name = nullptr;
  int style = 0;
  double size = 0.0;
  _ui_font_get_info(font, &name, &style, &size);
  const std::string style_text = font_style_text(style);
  const std::string encoding = encoding_name(style);
  set_string(window, "font_name", name != nullptr ? name : "");
  set_string(window, "font_style", style_text.empty() ? kNotAvailable : style_text);
  set_string(window, "font_size", point_size_text(size));
  set_string(window, "font_encoding", encoding.empty() ? "Unknown" : encoding);
  // The old sample has to go first, as the new string may be shorter and would not cover it.
  ui_do_operation(window, "font_sample", UI_clear_area_Op);
  int width = 0, height = 0;
  ui_inquire(window, "font_sample", UI_drawing_width_Attr, &width, UI_drawing_height_Attr, &height, 0);
  const char16_t* sample = u"AaBbYyZz";
  // The same "no style" mask as in font_style_text. Without a style or a fixed size there is no
  // definite font to set, so the area goes back to font class 0 and says so in words.
  if ((style & 0xFFFFFF) == 0xFFFFFF || size == 0.0) {
    // The first 0 is the font class, the second ends the attribute list.
    ui_modify(window, "font_sample", UI_font_class_Attr, 0, 0);
    sample = u"- n/a -";
  } else {
    ui_do_operation(window, "font_sample", UI_set_font_Op, name, style, size);
  }
  // Measured after the font was chosen, since the extent depends on it. In an area 200 wide a
  // string 80 wide starts at (200 - 80) / 2 = 60.
  int extent[2] = {0, 0};
  ui_do_operation(window, "font_sample", UI_get_string_size_Op, sample, extent);
  const ui_arg_point at{(width - extent[0]) / 2, (height - extent[1]) / 2};
  ui_do_operation(window, "font_sample", UI_draw_string_Op, sample, at);
}

// Builds one row per recognised colour index, drawn in the colour it describes, and hands the list
// its names, labels and colours as parallel arrays of the same length.
void show_colors(const char* window) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%p", _ui_krn_color_table());
  set_string(window, "color_visual", buffer);
  std::snprintf(buffer, sizeof buffer, "%p", _ui_krn_color_palette());
  set_string(window, "color_colormap", buffer);
  ui_modify(window, "color_depth", UI_integer_Attr, _ui_krn_color_depth(), 0);
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  std::vector<int> foreground, background;
  // color_text accepts 0 to 44, 128 to 135 and 255, so 54 of the 256 indices become rows.
  for (int j = 0; j < 256; ++j) {
    bool has = false;
    const std::string text = color_text(j, &has);
    if (!has) continue;
    char row[160];
    // Index 255 is the transparent colour and has no RGB value to ask for; -1 is entered for both
    // of its colours to keep the arrays in step.
    if (j == 255) {
      std::snprintf(row, sizeof row, "%d\t- n/a -\t%s", j, text.c_str());
      foreground.push_back(-1);
      background.push_back(-1);
    } else {
      int rgb = 0;
      _ui_color_by_index(j, &rgb);
      // Red is the low byte. The weights below add up to 1000, so the brightness stays within 0 to
      // 255: pure blue gives 29 and gets text colour 15, yellow (255, 255, 0) gives 225 and gets
      // 0.
      const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
      std::snprintf(row, sizeof row, "%d\t(%d, %d, %d)\t%s", j, r, g, b, text.c_str());
      // Light text on a dark row.
      foreground.push_back((r * 299 + g * 587 + b * 114) / 1000 < 129 ? 15 : 0);
      background.push_back(j);
    }
    names.push_back(std::to_string(j));
    labels.push_back(widen(row));
  }
  // The pointers are collected once both vectors are complete. Taken inside the loop, they could
  // dangle as soon as a push_back moved the strings.
  std::vector<const char*> n;
  std::vector<const char16_t*> l;
  for (size_t i = 0; i < names.size(); ++i) {
    n.push_back(names[i].c_str());
    l.push_back(labels[i].c_str());
  }
  const int count = static_cast<int>(n.size());
  // Groups are given by the names of their first rows, which are the decimal indices. Each of the
  // four must be a row the loop has produced.
  const char* starts[] = {"0", "16", "128", "255"};
  ui_modify(window, "color_colors", UI_names_Attr, count, n.data(), UI_labels_Attr, count, l.data(),
            UI_item_foreground_colors_Attr, count, foreground.data(), UI_item_background_colors_Attr, count,
            background.data(), UI_group_items_Attr, 4, starts, 0);
}

// The name is the handle for both the hot spot and the drawing, so an image without one shows its
// size and format but an empty sample area.
void show_image(const char* window, DBHandle image) {
  const char* name = _ui_krn_image_name(image);
  int width = 0, height = 0, depth = 0;
  _ui_krn_image_get_info(image, &width, &height, &depth, nullptr, nullptr);
  // The -1 makes hot_spot_text answer with its "not available" text.
  const int hot_spot = name != nullptr ? ui_styles_upcalls_current()._ui_image_hot_spot(name) : -1;
  set_string(window, "image_name", name != nullptr ? name : "");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%dx%d", width, height);
  set_string(window, "image_size", buffer);
  const char* format = "";
  switch (depth) {
    case 1: format = "Monochrome"; break;
    case 2: format = "Greyscale"; break;
    case 3: format = "EGA"; break;
    case 4: format = "Basic"; break;
    case 8: format = "Windows"; break;
    case 24: format = "TrueColor"; break;
    case 32: format = "FullColor"; break;
    default: break;
  }
  set_string(window, "image_format", format);
  set_string(window, "image_hotspot", hot_spot_text(hot_spot, width));
  ui_do_operation(window, "image_sample", UI_clear_area_Op);
  int area_w = 0, area_h = 0;
  ui_inquire(window, "image_sample", UI_drawing_width_Attr, &area_w, UI_drawing_height_Attr, &area_h, 0);
  if (name != nullptr) {
    // An image larger than the area gets a negative origin, so its middle is what shows: 160 wide
    // in 100 starts at -30.
    const ui_arg_point at{(area_w - width) / 2, (area_h - height) / 2};
    ui_do_operation(window, "image_sample", UI_draw_image_Op, name, at, 0);
  }
}

// Value 0 of a key tells its level (0 style, 1 part, 2 state) and value 1 its number on that
// level. The numbers of the upper levels are read from the parent keys, so the result depends on
// the nesting style, part, state. For another key all three stay -1.
bool style_node_ids(DBHandle key, int* style, int* part, int* state) {
  *style = *part = *state = -1;
  // An invalid key or one without the value yields -1, which matches no level and so ends in the
  // default case.
  auto value = [](DBHandle k, int number) {
    int v = -1;
    if (db_key_is_valid(k) != 0 && db_value_by_name(k, number) != DB_HANDLE_ERROR)
      db_inquire_value_by_name(k, number, &v, 0);
    return v;
  };
  const DBHandle parent = db_key_is_valid(key) != 0 ? db_parent_key(key) : DB_HANDLE_ERROR;
  switch (value(key, 0)) {
    case 0: *style = value(key, 1); *part = -1; *state = 0; return true;
    case 1: *style = value(parent, 1); *part = value(key, 1); *state = 0; return true;
    case 2:
      *style = value(db_parent_key(parent), 1);
      *part = value(parent, 1);
      *state = value(key, 1);
      return true;
    default: return false;
  }
}

// Asks the style library for each measure and writes it to its own label. The page's sample is not
// drawn here but requested at the end.
void show_style(const char* window, DBHandle key) {
  int style = -1, part = -1, state = -1;
  style_node_ids(key, &style, &part, &state);
  char buffer[96];
  const auto set_label = [window](const char* field, const char* text) {
    ui_modify(window, field, UI_label_Attr, widen(text).c_str(), 0);
  };
  int margins[4] = {0, 0, 0, 0};
  _ui_style_get_border_widths(style, part, margins);
  std::snprintf(buffer, sizeof buffer, "%d, %d, %d, %d", margins[0], margins[1], margins[2], margins[3]);
  set_label("style_sizing_margins", buffer);
  int content[4] = {0, 0, 0, 0};
  _ui_style_get_margins(style, part, content);
  std::snprintf(buffer, sizeof buffer, "%d, %d, %d, %d", content[0], content[1], content[2], content[3]);
  set_label("style_content_margins", buffer);
  int offset[2] = {0, 0};
  _ui_style_get_content_offset(style, part, state, offset);
  std::snprintf(buffer, sizeof buffer, "%d, %d", offset[0], offset[1]);
  set_label("style_content_offset", buffer);
  int size[2] = {0, 0};
  _ui_style_get_part_size(style, part, size);
  std::snprintf(buffer, sizeof buffer, "%dx%d", size[0], size[1]);
  set_label("style_size", buffer);
  // Into the state from the one a part most often comes from.
  const int duration = _ui_style_transition_duration(style, part, state == 0 ? 1 : 0, part, state);
  std::snprintf(buffer, sizeof buffer, "%dms", duration);
  set_label("style_transition_duration", buffer);
  const int text = _ui_style_get_text_color(style, part, state);
  const int back = _ui_style_get_background_color(style, part, state);
  // Each colour label shows its colour as well as its name.
  for (const auto& [field, colour] : {std::pair{"style_text_color", text}, std::pair{"style_background_color", back}}) {
    // Both labels are painted in the same pair of colours, text on background, and differ just in
    // the name they carry. Where a colour is -1, index 21 stands in for the text and 255,
    // transparent, for the background.
    bool has = false;
    // -1 is kept away from color_text, which would name it "UI_BAD_COLOR"; here it means that the
    // style sets no colour.
    const std::string name = colour != -1 ? color_text(colour, &has) : "";
    ui_modify(window, field, UI_label_Attr, widen(has && !name.empty() ? name : kNotAvailable).c_str(),
              UI_foreground_color_Attr, text != -1 ? text : 21, UI_background_color_Attr, back != -1 ? back : 255, 0);
  }
  const DBHandle font = _ui_style_get_metric(style, part, _ui_krn_font_by_id(0));
  const char* font_name = nullptr;
  int font_style = 0;
  double font_size = 0.0;
  _ui_font_get_info(font, &font_name, &font_style, &font_size);
  const std::string named = font_name != nullptr ? font_name : "";
  set_label("style_font", font_text(font).c_str());
  // The label is set in the font it names. The size is a double and goes by its address, while the
  // style goes by value.
  ui_modify(window, "style_font", UI_font_name_Attr, named.c_str(), UI_font_style_Attr, font_style,
            UI_font_size_Attr, &font_size, 0);
  ui_push_action(window, "style_sample", UI_Update_Action);
}

// Draws the selected part or state three ways: in its natural size on the left, in three sizes on
// the right and by name at the bottom. The area is cleared before any check, so a selection that
// cannot be drawn leaves it blank.
void draw_style_sample(const char* window) {
  ui_do_operation(window, "style_sample", UI_clear_area_Op);
  const DBHandle key = selected_key(window);
  const char* path = db_key_is_valid(key) != 0 ? db_key_path(key) : nullptr;
  // The slash at the end keeps the UI_STYLES key itself out; just keys below it pass.
  static const std::string kStyles = "/UI/UI_KERNEL/UI_STYLES/";
  if (path == nullptr || std::string(path).compare(0, kStyles.size(), kStyles) != 0) return;
  int style = -1, part = -1, state = -1;
  // A style node has part -1 and nothing of its own to draw.
  if (!style_node_ids(key, &style, &part, &state) || part < 0) return;
  // While the area paints, it hands the context it paints into; else the
  // sample goes straight onto the area's window.
  const DBHandle sample = component_of(window, "style_sample");
  auto* painting = sample != DB_HANDLE_ERROR
                       ? static_cast<ui_gc_t*>(_ui_attr_retrieve_ptr(sample, UI_drawing_area_context_Attr))
                       : nullptr;
  // Used when no paint is in progress. It has to outlive the drawing, since gc below may refer to
  // it.
  ui_gc_t own{};
  if (painting == nullptr) {
    HINSTANCE instance = nullptr;
    HWND main = nullptr, area = nullptr;
    if (ui_do_operation(window, "style_sample", UI_get_comp_dep_info_Op, &instance, &main, &area) != 0 ||
        area == nullptr || _ui_gc_for_window(area, 0, &own) != 0)
      return;
  }
  ui_gc_t& gc = painting != nullptr ? *painting : own;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  int natural[2] = {0, 0};
  _ui_style_get_part_size(style, part, natural);
  const int w = natural[0], h = natural[1];
  // The natural size in the left half, clipped to it.
  const ui_rect_t left{b.x, b.y, b.width / 2, b.height};
  // Centred in the left half. With an area of 400 by 200 and a part of 60 by 20 this is x + (200 -
  // 60) / 2 = x + 70 and y + 90. A larger part overhangs evenly and is cut by the clip.
  const ui_rect_t at{b.x + (b.width / 2 - w) / 2, b.y + (b.height - h) / 2, w, h};
  _ui_style_draw_part(&gc, style, part, state, &at, &left, nullptr);
  // Three growing copies down a line at three quarters of the width.
  const int centre = b.x + b.width - b.width / 4;
  int top = b.y + b.height / 8;
  for (const int div : {16, 8, 4}) {
    // The copies take the proportions of the area, not of the part. In an area of 400 by 200 they
    // are 25x12, 50x25 and 100x50, with tops at 25, 49 and 86, all centred on x + 300.
    const ui_rect_t r{centre - (b.width / div) / 2, top, b.width / div, b.height / div};
    _ui_style_draw_part(&gc, style, part, state, &r, nullptr, nullptr);
    top += r.height + b.height / 16;
  }
  // The part's name below them.
  const char* name = _ui_style_part_name(part);
  const std::u16string text = widen(name != nullptr ? name : "");
  const DBHandle font = _ui_krn_font_by_id(0);
  int extent[2] = {0, 0};
  _ui_style_measure_text(style, part, font, text.c_str(), static_cast<int>(text.size()), 0, extent);
  // The text ends an eighth of the height above the lower edge and is centred over the full width.
  const ui_rect_t label{b.x + (b.width - extent[0]) / 2, b.y + b.height - b.height / 8 - extent[1], extent[0],
                        extent[1]};
  _ui_style_draw_label(&gc, style, part, state, font, text.c_str(), 0, &label);
  // Just a context opened here is closed; the one handed over belongs to the paint in progress.
  if (painting == nullptr) _ui_gr_close_gc(&own);
}

std::string hot_spot_text(int hot_spot, int width) {
  // The width test also guards the division below. With a width of 16, hot spot 35 is column 35 %
  // 16 = 3 in row 35 / 16 = 2, shown as "(3, 2)".
  if (hot_spot < 0 || width < 1) return kNotAvailable;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "(%d, %d)", hot_spot % width, hot_spot / width);
  return buffer;
}

}  // namespace spy
