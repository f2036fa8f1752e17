// The colour-scheme editor: chooses the program's colour scheme from a menu
// and shows it in a preview that imitates windows, a menu bar, a scroll
// bar, a message box and a popup help; changes the colour of single items
// into a scratch scheme, saves it under a name of the user's, deletes the
// user's schemes and applies one. The schemes themselves belong to the
// colour layer, reached through global operations and attributes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color_dialogs_internal.h"
#include "file_dialog_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uiplatform/colors.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace schemedlg {

using namespace colordlg;

constexpr const char* kDevice = "UI Appearance Dialog";
constexpr const char* kDialog = "ui_appearance_dialog";
constexpr const char* kSaveDevice = "UI Save Scheme Dialog";
constexpr const char* kSaveDialog = "ui_save_scheme_dialog";
constexpr const char* kScratch = " - UNSAVED SCHEME - ";
constexpr const char* kPreview = "preview";
constexpr const char* kBusy = "UI busy cursor image";
constexpr const char* kLogo = "VRQ small logo image";

constexpr int kItemCount = 22;
constexpr int kFirstRole = UI_COLOR_FIRST_WINDOW;
// The window slots of the title bars' second colours.
constexpr int kActiveGradientSlot = 27;
constexpr int kInactiveGradientSlot = 28;
constexpr int kActiveTitleItem = 14;
constexpr int kInactiveTitleItem = 17;

// Roles the preview draws in besides those of its regions.
constexpr int kActiveTitleGradient = 43;
constexpr int kInactiveTitleGradient = 44;

// Font classes.
constexpr int kDefaultFont = 0, kMenuFont = 1, kPopupHelpFont = 2, kMessageFont = 3,
              kTitleBarFont = 4;

constexpr const char16_t* kItemLabels[kItemCount] = {u"Very Light 3D Shadow",
                                                     u"Light 3D Shadow",
                                                     u"Dark 3D Shadow",
                                                     u"Very Dark 3D Shadow",
                                                     u"Window Background",
                                                     u"Window Text",
                                                     u"Sunken Background",
                                                     u"Disabled Text",
                                                     u"Menu Background",
                                                     u"Menu Text",
                                                     u"Selected Background",
                                                     u"Selected Text",
                                                     u"PopupHelp Background",
                                                     u"PopupHelp Text",
                                                     u"Active TitleBar Background",
                                                     u"Active TitleBar Text",
                                                     u"Active Window Border",
                                                     u"Inactive TitleBar Background",
                                                     u"Inactive TitleBar Text",
                                                     u"Inactive Window Border",
                                                     u"3D Text",
                                                     u"ScrollBar Background"};
constexpr int kFirstItemMessage = 18104402;

bool g_built = false;
bool g_save_built = false;
bool g_items_filled = false;

// ---- Small calls ----------------------------------------------------------------------------

void* data_word(int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }
int value_of(void* v) { return static_cast<int>(reinterpret_cast<intptr_t>(v)); }

void set_sensitive(const char* device, const char* component, bool on) {
  ui_modify(device, component, UI_sensitive_Attr, on ? 1 : 0, 0);
}
bool is_sensitive(const char* component) {
  int on = 0;
  ui_inquire(kDevice, component, UI_sensitive_Attr, &on, 0);
  return on != 0;
}

std::vector<std::string> names_of(const char* device, const char* component, int attribute) {
  int count = 0;
  char** names = nullptr;
  ui_inquire(device, component, attribute, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; names != nullptr && i < count; ++i) out.emplace_back(names[i]);
  if (names != nullptr) ui_free(attribute, count, &names, 0);
  return out;
}

// The one selected name of a menu, or none when it has no single one.
std::optional<std::string> one_selected(const char* component) {
  std::vector<std::string> s = names_of(kDevice, component, UI_selected_names_Attr);
  if (s.size() != 1) return std::nullopt;
  return s[0];
}

void select_name(const char* component, const std::string& name) {
  const char* one = name.c_str();
  ui_modify(kDevice, component, UI_selected_names_Attr, 1, &one, 0);
}

std::u16string label_of(const char* device) {
  char16_t* label = nullptr;
  ui_inquire(device, device, UI_label_Attr, &label, 0);
  std::u16string out = label != nullptr ? label : u"";
  if (label != nullptr) ui_free(UI_label_Attr, &label, 0);
  return out;
}

// ---- Schemes --------------------------------------------------------------------------------

// Every scheme's name, as the colour layer sorts them (the scratch
// scheme's leading blank puts it first).
std::vector<std::string> all_schemes() {
  int count = 0;
  const char** names = nullptr;
  ui_global_inquire(UI_color_schemes_Attr, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; names != nullptr && i < count; ++i) out.emplace_back(names[i]);
  // The list is the caller's; its texts are the layer's.
  freemem(names);
  return out;
}

std::string current_scheme() {
  const char* name = nullptr;  // the colour layer's own text
  ui_global_inquire(UI_color_scheme_Attr, &name, 0);
  return name != nullptr ? name : "";
}

void make_current(const std::string& name) {
  ui_global_modify(UI_color_scheme_Attr, name.c_str(), 0);
}

void delete_scheme(const std::string& name) {
  ui_global_do_operation(UI_global_delete_color_scheme_Op, name.c_str());
}

// A scheme's record; its name points into the caller's string.
ui_color_scheme_t record_of(const std::string& name) {
  ui_color_scheme_t r{name.c_str(), {}, {}};
  ui_global_do_operation(UI_global_get_color_scheme_Op, &r);
  return r;
}

int scheme_flags(const std::string& name) {
  int flags = 0;
  ui_global_do_operation(UI_global_color_scheme_flags_Op, name.c_str(), &flags);
  return flags;
}

// The colour a window slot of a record stands for: a scheme's own user
// colour lives in the record, not at the custom entry of the same number.
int slot_color(const ui_color_scheme_t& r, int slot) {
  const int c = r.window[slot];
  if (c >= kFirstCustom && c <= kLastCustom && (r.user[c - kFirstCustom] & kRgbFlag) != 0)
    return r.user[c - kFirstCustom];
  return c;
}

// Fills the scheme menu with every scheme and selects `selected`; the
// scratch scheme shows no label.
void fill_schemes(const std::string& selected) {
  const std::vector<std::string> names = all_schemes();
  std::vector<std::u16string> labels;
  std::vector<const char*> name_ptrs;
  std::vector<const char16_t*> label_ptrs;
  for (const std::string& n : names) labels.push_back(n == kScratch ? u"" : pub::widen(n));
  for (size_t i = 0; i < names.size(); ++i) {
    name_ptrs.push_back(names[i].c_str());
    label_ptrs.push_back(labels[i].c_str());
  }
  const int n = static_cast<int>(names.size());
  ui_modify(kDevice, "scheme", UI_names_Attr, n, name_ptrs.data(), UI_labels_Attr, n,
            label_ptrs.data(), UI_visible_rows_Attr, 8, 0);
  if (std::find(names.begin(), names.end(), selected) != names.end())
    select_name("scheme", selected);
  ui_modify(kDevice, kDevice, UI_focus_Attr, "scheme", 0);
}

bool scratch_first() {
  const std::vector<std::string> names = all_schemes();
  return !names.empty() && names[0] == kScratch;
}

// ---- The preview ----------------------------------------------------------------------------

struct Box {
  int x, y, w, h;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
struct Region {
  Box box;
  int role;
};
struct Size {
  int w = 0, h = 0;
};

// The mock-up's texts and their sizes in their fonts.
struct Text {
  int message;
  const char16_t* english;
  int font;
  std::u16string shown;
  Size size;
};

struct Mockup {
  int width = 0, height = 0;
  Size logo;
  Text inactive{18104393, u"Inactive Window", kTitleBarFont, {}, {}};
  Text active{18104394, u"Active Window", kTitleBarFont, {}, {}};
  Text normal{18104395, u"Normal", kMenuFont, {}, {}};
  Text disabled{18104396, u"Disabled", kMenuFont, {}, {}};
  Text selected{18104397, u"Selected", kMenuFont, {}, {}};
  Text window_text{18104398, u"Window Text", kDefaultFont, {}, {}};
  Text message_window{18104399, u"Message Window", kTitleBarFont, {}, {}};
  Text message_text{18104400, u"Message Text", kMessageFont, {}, {}};
  Text popup_help{18104401, u"Popup Help", kPopupHelpFont, {}, {}};
  Text ok{18104326, u"OK", kMessageFont, {}, {}};
  Region regions[29]{};
};

void set_font(int font_class) { ui_modify(kDevice, kPreview, UI_font_class_Attr, font_class, 0); }

Size image_size(const char* image) {
  int out[2] = {0, 0};
  ui_do_operation(kDevice, kPreview, UI_get_image_size_Op, image, out);
  return Size{out[0], out[1]};
}

void measure(Text* t) {
  t->shown = colordlg::catalog(t->message, t->english);
  set_font(t->font);
  int out[2] = {0, 0};
  ui_do_operation(kDevice, kPreview, UI_get_string_size_Op, t->shown.c_str(), out);
  t->size = Size{out[0], out[1]};
}

Box at(int x, int y, const Text& t) { return Box{x, y, t.size.w, t.size.h}; }

// The regions of the mock-up in a preview of the given size, each with the
// colour role it shows; later ones lie over earlier ones.
Mockup lay_out(int W, int H) {
  Mockup m;
  m.width = W;
  m.height = H;
  m.logo = image_size(kLogo);
  for (Text* t : {&m.inactive, &m.active, &m.normal, &m.disabled, &m.selected, &m.window_text,
                  &m.message_window, &m.message_text, &m.popup_help, &m.ok})
    measure(t);
  set_font(kDefaultFont);
  const int lw = m.logo.w, lh = m.logo.h;
  const int T1 = std::max(lh, m.inactive.size.h);
  const int Y2 = T1 + 21;
  const int T2 = std::max(lh, m.active.size.h);
  const int M = std::max(lh, m.normal.size.h) + 2;
  const int Y3 = Y2 + T2 + 3;
  const int y12 = Y3 + (M - m.normal.size.h) / 2;
  const int X4 = m.normal.size.w + m.disabled.size.w + 48;
  const int Y5 = Y2 + M + T2 + 4;
  const int J = H - 92 - M - T2;
  const int U = std::max(lh, m.message_window.size.h) + 2;
  const Size ok = m.ok.size, popup = m.popup_help.size;
  const int B = (W - 226 - ok.w) / 2;
  const Region regions[29] = {
      {{10, 10, W - 40, H - 70}, 16},
      {{12, 12, W - 44, H - 74}, 35},
      {{13, 13, W - 46, H - 76}, 20},
      {{14, 14, W - 48, T1 + 2}, 33},
      {at(lw + 18, 14 + (T1 - m.inactive.size.h + 2) / 2, m.inactive), 34},
      {{14, T1 + 17, W - 20, H - 80}, 16},
      {{16, T1 + 19, W - 24, H - 84}, 32},
      {{17, T1 + 20, W - 26, H - 86}, 20},
      {{18, Y2, W - 28, T2 + 2}, 30},
      {at(lw + 22, Y2 + (T2 - m.active.size.h + 2) / 2, m.active), 31},
      {{18, Y3, W - 28, M}, 24},
      {at(24, y12, m.normal), 25},
      {at(m.normal.size.w + 36, y12, m.disabled), 18},
      {{X4 - 6, Y3, m.selected.size.w + 12, M}, 26},
      {at(X4, y12, m.selected), 27},
      {{18, Y5, W - 28, J}, 22},
      {at(22, Y5 + 4, m.window_text), 21},
      {{W - 28, Y5 + 2, 16, 16}, 36},
      {{W - 28, Y5 + J - 18, 16, 16}, 36},
      {{W - 28, Y5 + 18, 16, J - 36}, 37},
      {{22, H - 100, W - 170, 70}, 16},
      {{24, H - 98, W - 174, 66}, 35},
      {{25, H - 97, W - 176, 64}, 20},
      {{26, H - 96, W - 178, U}, 30},
      {at(lw + 30, H - 96 + (U - m.message_window.size.h) / 2, m.message_window), 31},
      {at(30, H - 92 + U, m.message_text), 21},
      {{B + 22, H - 44 - ok.h, ok.w + 56, ok.h + 8}, 36},
      {{B + ok.w + 70, H - 26, popup.w + 4, popup.h + 4}, 28},
      {at(B + ok.w + 72, H - 24, m.popup_help), 29},
  };
  std::copy(std::begin(regions), std::end(regions), m.regions);
  return m;
}

Size drawing_size() {
  Size s;
  ui_inquire(kDevice, kPreview, UI_drawing_width_Attr, &s.w, UI_drawing_height_Attr, &s.h, 0);
  return s;
}

// Drawing in the preview.
ui_arg_rect rect(const Box& b) { return ui_arg_rect{b.x, b.y, b.w, b.h}; }
void ink(int color) { ui_modify(kDevice, kPreview, UI_fg_color_Attr, color, 0); }
void fill(const Box& b, int color) {
  ink(color);
  ui_do_operation(kDevice, kPreview, UI_fill_rect_Op, rect(b));
}
// A frame of 3-D shadows: raised (a window, a button) or sunken.
void shadow(const Box& b, bool raised) {
  ui_modify(kDevice, kPreview, UI_shadow_style_Attr, raised ? 1 : 0, 0);
  ui_do_operation(kDevice, kPreview, UI_draw_shadow_rect_Op, rect(b));
}
void text(const Text& t, int x, int y, int color) {
  set_font(t.font);
  ink(color);
  ui_do_operation(kDevice, kPreview, UI_draw_string_Op, t.shown.c_str(), ui_arg_point{x, y});
}
void image(const char* name, int x, int y) {
  ui_do_operation(kDevice, kPreview, UI_draw_image_Op, name, ui_arg_point{x, y}, 0);
}
// A button's image in its middle, a glyph in the 3-D text colour.
void image_in(const char* name, const Box& b) {
  const Size s = image_size(name);
  ink(36);
  image(name, b.x + (b.w - s.w) / 2, b.y + (b.h - s.h) / 2);
}

// A raised button face.
void button(const Box& b) {
  fill(b, 20);
  shadow(b, true);
}

// A title bar: its gradient, the logo, the title and, for a window, the
// close button apart from the maximize and minimize buttons at its right
// end.
void title_bar(const Mockup& m, const Region& bar, const Region& title, const Text& t, int gradient,
               bool buttons) {
  ui_do_operation(kDevice, kPreview, UI_fill_gradient_rect_Op, rect(bar.box), 0, bar.role,
                  gradient);
  image(kLogo, title.box.x - m.logo.w - 2, bar.box.y + (bar.box.h - m.logo.h) / 2);
  text(t, title.box.x, title.box.y, title.role);
  if (!buttons) return;
  const int h = std::max(bar.box.h - 4, 4), w = h + 2;
  const int right = bar.box.x + bar.box.w - 2;
  const struct {
    const char* image;
    int x;
  } kButtons[] = {{"UI close image", right - w},
                  {"UI maximize image", right - 2 * w - 2},
                  {"UI minimize image", right - 3 * w - 2}};
  for (const auto& b : kButtons) {
    const Box box{b.x, bar.box.y + 2, w, h};
    button(box);
    image_in(b.image, box);
  }
}

// A framed window: its 3-D frame, its border and its background.
void window(const Region* r) {
  shadow(r[0].box, true);
  fill(r[1].box, r[1].role);
  fill(r[2].box, r[2].role);
}

void paint_mockup(const Mockup& m) {
  const Region* r = m.regions;
  // The inactive window, then the active one over it.
  window(&r[0]);
  title_bar(m, r[3], r[4], m.inactive, kInactiveTitleGradient, true);
  window(&r[5]);
  title_bar(m, r[8], r[9], m.active, kActiveTitleGradient, true);
  // The menu bar: a normal, an embossed disabled and a selected item.
  fill(r[10].box, r[10].role);
  text(m.normal, r[11].box.x, r[11].box.y, r[11].role);
  text(m.disabled, r[12].box.x + 1, r[12].box.y + 1, 16);
  text(m.disabled, r[12].box.x, r[12].box.y, r[12].role);
  fill(r[13].box, r[13].role);
  text(m.selected, r[14].box.x, r[14].box.y, r[14].role);
  // The sunken client area with its text and a scroll bar over a
  // patterned track.
  fill(r[15].box, r[15].role);
  shadow(r[15].box, false);
  text(m.window_text, r[16].box.x, r[16].box.y, r[16].role);
  fill(r[19].box, r[19].role);
  std::vector<ui_arg_point> dots;
  for (int y = 0; y < r[19].box.h; ++y) {
    for (int x = (y & 1); x < r[19].box.w; x += 2)
      dots.push_back(ui_arg_point{r[19].box.x + x, r[19].box.y + y});
  }
  ink(16);
  ui_do_operation(kDevice, kPreview, UI_draw_points_Op, dots.data(), static_cast<int>(dots.size()));
  button(r[17].box);
  image_in("UI ScrollBar up image", r[17].box);
  button(r[18].box);
  image_in("UI ScrollBar down image", r[18].box);
  // The message box with its text and OK button.
  window(&r[20]);
  title_bar(m, r[23], r[24], m.message_window, kActiveTitleGradient, false);
  text(m.message_text, r[25].box.x, r[25].box.y, r[25].role);
  button(r[26].box);
  text(m.ok, r[26].box.x + (r[26].box.w - m.ok.size.w) / 2, r[26].box.y + 4, r[26].role);
  // The pointer over the button, and its popup help below.
  image("UI arrow cursor image", r[26].box.x + r[26].box.w - 12, r[26].box.y + r[26].box.h / 2);
  fill(r[27].box, r[27].role);
  ink(r[28].role);
  ui_do_operation(kDevice, kPreview, UI_draw_rect_Op, rect(r[27].box));
  text(m.popup_help, r[28].box.x, r[28].box.y, r[28].role);
  set_font(kDefaultFont);
}

// Paints the mock-up in the colours of the selected scheme, shown for the
// while as the temporary scheme.
void paint_preview() {
  const std::optional<std::string> scheme = one_selected("scheme");
  const Size s = drawing_size();
  if (scheme) ui_global_do_operation(UI_global_set_temp_color_scheme_Op, scheme->c_str(), 1);
  ui_modify(kDevice, kPreview, UI_redraw_Attr, 0, UI_bg_color_Attr, kDefaultColor, 0);
  ui_do_operation(kDevice, kPreview, UI_clear_area_Op);
  paint_mockup(lay_out(s.w, s.h));
  if (scheme) ui_global_do_operation(UI_global_set_temp_color_scheme_Op, "", 0);
  ui_modify(kDevice, kPreview, UI_redraw_Attr, 1, 0);
}

// The regions the pointer is tested against: laid out on the first test
// and kept for the rest of the run.
const Mockup& hit_regions() {
  static Mockup regions;
  static bool made = false;
  if (!made) {
    const Size s = drawing_size();
    regions = lay_out(s.w, s.h);
    made = true;
  }
  return regions;
}

// The role shown under the pointer, or -1.
int role_under_pointer() {
  int point[2] = {-1, -1};
  ui_do_operation(kDevice, kPreview, UI_get_cursor_pos_Op, point);
  const Mockup& m = hit_regions();
  for (int i = 28; i >= 0; --i) {
    if (m.regions[i].box.holds(point[0], point[1])) return m.regions[i].role;
  }
  return -1;
}

// ---- The item and its colours ---------------------------------------------------------------

int selected_item() {
  const std::optional<std::string> item = one_selected("item");
  return item ? std::atoi(item->c_str()) : -1;
}

void swatch(const char* area, int color) {
  ui_modify(kDevice, area, UI_bg_color_Attr, color, 0);
  ui_do_operation(kDevice, area, UI_clear_area_Op);
}

// Shows the selected item's colour in the selected scheme, and the title
// bars' second colour beside it.
void show_item_color() {
  const std::optional<std::string> scheme = one_selected("scheme");
  const int k = selected_item();
  if (!scheme || k < 0 || k >= kItemCount) return;
  const ui_color_scheme_t r = record_of(*scheme);
  swatch("color", slot_color(r, k));
  const bool second = k == kActiveTitleItem || k == kInactiveTitleItem;
  if (second)
    swatch("color2",
           slot_color(r, k == kActiveTitleItem ? kActiveGradientSlot : kInactiveGradientSlot));
  ui_modify(kDevice, "color_label2", UI_visible_Attr, second ? 1 : 0, 0);
  ui_modify(kDevice, "color2", UI_visible_Attr, second ? 1 : 0, 0);
}

void fill_items() {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  for (int k = 0; k < kItemCount; ++k) {
    names.push_back(std::to_string(k));
    labels.emplace_back(colordlg::catalog(kFirstItemMessage + k, kItemLabels[k]));
  }
  std::vector<const char*> name_ptrs;
  std::vector<const char16_t*> label_ptrs;
  for (int k = 0; k < kItemCount; ++k) {
    name_ptrs.push_back(names[static_cast<size_t>(k)].c_str());
    label_ptrs.push_back(labels[static_cast<size_t>(k)].c_str());
  }
  ui_modify(kDevice, "item", UI_names_Attr, kItemCount, name_ptrs.data(), UI_labels_Attr,
            kItemCount, label_ptrs.data(), UI_visible_rows_Attr, 8, 0);
  select_name("item", "4");
}

// ---- The save-scheme question ---------------------------------------------------------------

std::u16string name_field() {
  char16_t* value = nullptr;
  ui_inquire(kSaveDevice, "name", UI_value_Attr, &value, 0);
  std::u16string out = value != nullptr ? value : u"";
  if (value != nullptr) ui_free(UI_value_Attr, &value, 0);
  return out;
}

// OK (1) ends the question with the name unless it is empty, the scratch
// name, or an existing scheme's the user will not overwrite; Cancel (0)
// ends it at once.
void save_check(void* value, void*) {
  if (value_of(value) == 0) {
    ui_exit_device(kSaveDevice, 0);
    return;
  }
  const std::string name = pub::narrow(name_field());
  if (name.empty()) return;
  const std::u16string title = label_of(kSaveDevice);
  if (name == kScratch) {
    ui_message_dialog(UI_MSGBOX_ERROR, title.c_str(),
                      colordlg::catalog(18104391, u"Invalid scheme name"), nullptr, UI_MSGBOX_OK,
                      UI_MSGBOX_OK);
    return;
  }
  const std::vector<std::string> existing = names_of(kDevice, "scheme", UI_names_Attr);
  if (std::find(existing.begin(), existing.end(), name) != existing.end() &&
      ui_message_dialog(
          UI_MSGBOX_WARNING, title.c_str(),
          colordlg::catalog(18104392, u"Scheme already exists.\nDo you want to overwrite it ?"),
          nullptr, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_NO) != UI_MSGBOX_YES)
    return;
  ui_exit_device(kSaveDevice, 1);
}

void name_typed(void*, void*) { set_sensitive(kSaveDevice, "ok", !name_field().empty()); }

void build_save() {
  ui_create_device_from_string(kSaveDevice, kSaveDialog, kSaveSchemeDialogText);
  ui_set_action(kSaveDevice, "ok", UI_Activate_Action, save_check, data_word(1), nullptr);
  ui_set_action(kSaveDevice, "name", UI_Activate_Action, save_check, data_word(1), nullptr);
  ui_set_action(kSaveDevice, "cancel", UI_Activate_Action, save_check, data_word(0), nullptr);
  ui_set_action(kSaveDevice, kSaveDevice, UI_Close_Action, save_check, data_word(0), nullptr);
  ui_set_action(kSaveDevice, "name", UI_Input_Action, name_typed, nullptr, nullptr);
}

// The name the user saves under, or none when they cancelled.
std::optional<std::string> ask_name() {
  if (!g_save_built) {
    build_save();
    g_save_built = true;
  }
  ui_modify(kSaveDevice, "name", UI_value_Attr, u"User-Defined Scheme", 0);
  set_sensitive(kSaveDevice, "ok", true);
  ui_modify(kSaveDevice, kSaveDevice, UI_focus_Attr, "name", 0);
  ui_manage_device(kSaveDevice);
  const int result = ui_activate_device(kSaveDevice);
  ui_unmanage_device(kSaveDevice);
  if (result != 1) return std::nullopt;
  return pub::narrow(name_field());
}

// ---- The editor's handlers ------------------------------------------------------------------

// A scheme was chosen in the menu: the buttons follow it and the preview
// shows it.
void scheme_chosen() {
  const std::optional<std::string> scheme = one_selected("scheme");
  if (!scheme) return;
  set_sensitive(kDevice, "save_as", *scheme == kScratch);
  set_sensitive(kDevice, "delete", scheme_flags(*scheme) != 0);
  paint_preview();
  show_item_color();
  set_sensitive(kDevice, "apply", true);
}

void apply() {
  ui_set_cursor(kBusy);
  if (const std::optional<std::string> scheme = one_selected("scheme")) make_current(*scheme);
  ui_set_cursor(nullptr);
  ui_modify(kDevice, kDevice, UI_focus_Attr, "scheme", 0);
  set_sensitive(kDevice, "apply", false);
}

void apply_pressed(void*, void*) { apply(); }

// Saves the selected scheme under a name the user gives: 1 when saved.
int save_as() {
  const std::optional<std::string> name = ask_name();
  if (!name) return 0;
  if (const std::optional<std::string> scheme = one_selected("scheme")) {
    ui_set_cursor(kBusy);
    ui_color_scheme_t r = record_of(*scheme);
    r.name = name->c_str();
    ui_global_do_operation(UI_global_save_color_scheme_Op, &r);
    if (current_scheme() == *scheme) make_current(*name);
    if (*scheme == kScratch) delete_scheme(kScratch);
    ui_set_cursor(nullptr);
  }
  fill_schemes(*name);
  scheme_chosen();
  return 1;
}

void save_as_pressed(void*, void*) { save_as(); }

// OK (1) makes the selected scheme current, after asking whether to save
// an unsaved one; Cancel (0) and the close box leave the current one. The
// scratch scheme never outlives the dialog.
void closing(void* value, void*) {
  const bool ok = value_of(value) == 1;
  bool discard = false;
  if (ok && scratch_first()) {
    const std::u16string title = label_of(kDevice);
    const int answer = ui_message_dialog(
        UI_MSGBOX_WARNING, title.c_str(),
        colordlg::catalog(
            18104389,
            u"There is an unsaved color scheme which will be removed.\nDo you wish to save it ?"),
        nullptr, UI_MSGBOX_YES | UI_MSGBOX_NO | UI_MSGBOX_CANCEL, UI_MSGBOX_YES);
    if (answer == UI_MSGBOX_CANCEL) return;
    if (answer == UI_MSGBOX_YES && save_as() == 0) return;
    discard = answer == UI_MSGBOX_NO;
  }
  if (ok) {
    const std::optional<std::string> scheme = one_selected("scheme");
    // The scratch scheme the user chose not to keep is about to go: making
    // it current would leave the layer's fallback current instead of the
    // scheme the user had.
    if (scheme && !(discard && *scheme == kScratch)) {
      ui_set_cursor(kBusy);
      make_current(*scheme);
      ui_set_cursor(nullptr);
    }
  }
  if (scratch_first()) delete_scheme(kScratch);
  ui_exit_device(kDevice, 0);
}

void scheme_selected(void* value, void*) {
  if (value_of(value) == 1) {
    if (is_sensitive("apply")) {
      apply();
    } else {
      closing(data_word(1), nullptr);
    }
    return;
  }
  scheme_chosen();
}

void item_selected(void*, void*) { show_item_color(); }

// Lines the record's user colours up with the custom entries: a custom
// colour equal to a basic colour, or to one kept before it, is dropped and
// the slots (and the chosen index) that named it name its equal; the
// indexes after it move down one.
void keep_custom_colors(ui_color_scheme_t* r, int* chosen) {
  int basic[16];
  for (int j = 0; j < 16; ++j) basic[j] = entry_color(j);
  std::vector<int> kept;
  int i = kFirstCustom;
  for (int e = kFirstCustom; e <= kLastCustom; ++e) {
    const int c = entry_color(e);
    int equal = -1;
    for (int j = 0; j < 16 && equal < 0; ++j) {
      if (basic[j] == c) equal = j;
    }
    for (size_t p = 0; p < kept.size() && equal < 0; ++p) {
      if (kept[p] == c) equal = kFirstCustom + static_cast<int>(p);
    }
    if (equal < 0) {
      r->user[kept.size()] = c;
      kept.push_back(c);
      ++i;
      continue;
    }
    const auto moved = [&](int index) {
      return index == i ? equal : index > i && index <= kLastCustom ? index - 1 : index;
    };
    for (int& slot : r->window) slot = moved(slot);
    *chosen = moved(*chosen);
  }
  for (size_t p = kept.size(); p < UI_SCHEME_USER_COLORS; ++p) r->user[p] = kRgbFlag;
}

void change() {
  const std::optional<std::string> scheme = one_selected("scheme");
  const int k = selected_item();
  if (!scheme || k < 0 || k >= kItemCount) return;
  ui_color_scheme_t r = record_of(*scheme);
  int chosen = ui_color_select_dialog(nullptr, r.window[k]);
  if (chosen == -1) return;
  if (chosen >= kFirstCustom && chosen <= kLastCustom) keep_custom_colors(&r, &chosen);
  r.window[k] = chosen;
  r.name = kScratch;
  ui_global_do_operation(UI_global_save_color_scheme_Op, &r);
  if (*scheme != kScratch) fill_schemes(kScratch);
  scheme_chosen();
}

void change_pressed(void*, void*) { change(); }

void delete_pressed(void*, void*) {
  const std::optional<std::string> scheme = one_selected("scheme");
  if (!scheme) return;
  delete_scheme(*scheme);
  fill_schemes(current_scheme());
  scheme_chosen();
}

// The colours changed (an Apply, the system): the menu shows the schemes
// as they are now, the current one selected, which leaves nothing to
// apply.
void refresh(void*, void*) {
  fill_schemes(current_scheme());
  scheme_chosen();
  set_sensitive(kDevice, "apply", false);
}

// A press on the preview selects the item under it; a double click also
// changes its colour.
void preview_pressed(void* value, void*) {
  const int role = role_under_pointer();
  if (role < kFirstRole) return;
  select_name("item", std::to_string(role - kFirstRole));
  show_item_color();
  if (value_of(value) == 1) change();
}

void build() {
  create_translation(kAppearanceTranslation);
  make_appearance_images();
  ui_create_device_from_string(kDevice, kDialog, kAppearanceDialogText);
  ui_set_action(kDevice, "ok", UI_Activate_Action, closing, data_word(1), nullptr);
  ui_set_action(kDevice, "apply", UI_Activate_Action, apply_pressed, nullptr, nullptr);
  ui_set_action(kDevice, "cancel", UI_Activate_Action, closing, data_word(0), nullptr);
  ui_set_action(kDevice, kDevice, UI_Close_Action, closing, data_word(0), nullptr);
  ui_set_action(kDevice, "scheme", UI_Select_Action, scheme_selected, data_word(0), nullptr);
  ui_set_action(kDevice, "scheme", UI_Activate_Action, scheme_selected, data_word(1), nullptr);
  ui_set_action(kDevice, kPreview, UI_LButtonArm_Action, preview_pressed, data_word(0), nullptr);
  ui_set_action(kDevice, kPreview, UI_LButtonDblClk_Action, preview_pressed, data_word(1), nullptr);
  ui_set_action(kDevice, kPreview, UI_Update_Action, refresh, nullptr, nullptr);
  ui_set_action(kDevice, "item", UI_Select_Action, item_selected, nullptr, nullptr);
  ui_set_action(kDevice, "change", UI_Activate_Action, change_pressed, nullptr, nullptr);
  ui_set_action(kDevice, "save_as", UI_Activate_Action, save_as_pressed, nullptr, nullptr);
  ui_set_action(kDevice, "delete", UI_Activate_Action, delete_pressed, nullptr, nullptr);
}

int run(const char16_t* title) {
  if (!g_built) {
    build();
    g_built = true;
  }
  const std::u16string label = title_or(title, 18104373, u"Appearance");
  ui_modify(kDevice, kDevice, UI_label_Attr, label.c_str(), 0);
  if (!g_items_filled) {
    fill_items();
    g_items_filled = true;
  }
  const std::string before = current_scheme();
  fill_schemes(before);
  set_sensitive(kDevice, kPreview, true);
  set_sensitive(kDevice, "change", true);
  ui_modify(kDevice, kDevice, UI_focus_Attr, "scheme", 0);
  for (const char* c : {"apply", "save_as", "delete"}) set_sensitive(kDevice, c, false);
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 0, 0);
  ui_manage_device(kDevice);
  paint_preview();
  show_item_color();
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 1, 0);
  ui_activate_device(kDevice);
  ui_unmanage_device(kDevice);
  const std::string after = current_scheme();
  return after != before && after != kScratch ? 1 : 0;
}

}  // namespace schemedlg

int ui_appearance_dialog(const char16_t* title) { return schemedlg::run(title); }
