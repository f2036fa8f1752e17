// The font chooser: family, style, size and encoding from the fonts the
// toolkit's back end offers, with a painted sample of the choice.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "color_dialogs_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace fontdlg {

using namespace colordlg;

constexpr const char* kDevice = "UI Font Select Dialog";
constexpr const char* kDialog = "ui_font_select_dialog";
constexpr int kEveryStyle = 0xFFFFFF;
constexpr unsigned kNoEncoding = 0xFC000000u;
constexpr double kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct EncodingName {
  int code;
  const char16_t* label;
};
constexpr EncodingName kEncodings[] = {
    {1, u"Unicode (UTF-8)"},
    {11, u"Western European (ISO)"},
    {12, u"Central European (ISO)"},
    {14, u"Baltic (ISO)"},
    {15, u"Cyrillic (ISO)"},
    {16, u"Arabic (ISO)"},
    {17, u"Greek (ISO)"},
    {18, u"Hebrew (ISO)"},
    {19, u"Turkish (ISO)"},
    {25, u"Western European (Windows)"},
    {30, u"Thai (Windows)"},
    {35, u"Central European (Windows)"},
    {36, u"Cyrillic (Windows)"},
    {38, u"Greek (Windows)"},
    {39, u"Turkish (Windows)"},
    {40, u"Hebrew (Windows)"},
    {41, u"Arabic (Windows)"},
    {42, u"Baltic (Windows)"},
    {45, u"Chinese Simplified (GB2312)"},
    {46, u"Chinese Traditional (Big5)"},
    {47, u"Japanese (Shift-JIS)"},
    {48, u"Korean"},
    {49, u"Japanese (EUC)"},
    {55, u"Cyrillic (KOI8-R)"},
    {100, u"Symbolic"},
};

// The four styles a family offering every style shows, rewritten in place
// with the encoding in use.
int g_standard_styles[4] = {0x1, 0x4, 0x8, 0xC};

bool g_built = false;

std::u16string encoding_label(unsigned word) {
  const int code = static_cast<int>(word >> 24);
  for (const EncodingName& e : kEncodings)
    if (e.code == code) return e.label;
  return u"";
}

std::u16string style_label(int bits) {
  std::u16string out;
  const auto add = [&out](const char16_t* word) {
    if (!out.empty()) out += u' ';
    out += word;
  };
  if ((bits & 0x8) != 0) add(u"Bold");
  if ((bits & 0x2) != 0) add(u"Condensed");
  if ((bits & 0x4) != 0) add(u"Italic");
  return out.empty() ? u"Regular" : out;
}

// A style word as the back end's size list reads a style.
std::string style_text(int bits) {
  std::string out;
  if ((bits & 0x8) != 0) out += "bold ";
  if ((bits & 0x2) != 0) out += "condensed ";
  if ((bits & 0x4) != 0) out += "italic ";
  return out.empty() ? "regular" : out;
}

std::u16string widen(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    char32_t c = *p;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more > 0) c &= 0x3F >> more;
    ++p;
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) c = (c << 6) | (*p & 0x3F);
    if (more > 0) c = 0xFFFD;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string printed_size(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// ---- The back end's lists ----------------------------------------------------------------

std::vector<std::string> family_names() {
  int count = 0;
  char** names = nullptr;
  ui_global_do_operation(UI_global_get_font_names_Op, 0, 0.0, &count, &names);
  std::vector<std::string> out;
  for (int i = 0; names != nullptr && i < count; ++i) {
    out.emplace_back(names[i] != nullptr ? names[i] : "");
    freemem(names[i]);
  }
  freemem(names);
  return out;
}

std::vector<int> family_styles(const char* family) {
  int count = 0;
  int* styles = nullptr;
  ui_global_do_operation(UI_global_get_font_styles_Op, family, 0.0, &count, &styles);
  std::vector<int> out(styles, styles + (styles != nullptr ? count : 0));
  freemem(styles);
  return out;
}

// The sizes of a family's style (bits), or of any style for -1.
std::vector<double> family_sizes(const char* family, int bits) {
  const std::string text = bits == -1 ? "" : style_text(bits);
  int count = 0;
  double* sizes = nullptr;
  ui_global_do_operation(UI_global_get_font_sizes_Op, family, bits == -1 ? nullptr : text.c_str(),
                         &count, &sizes);
  std::vector<double> out(sizes, sizes + (sizes != nullptr ? count : 0));
  freemem(sizes);
  return out;
}

// ---- The dialog's lists ------------------------------------------------------------------

// The names of the items selected in a list or option menu.
std::vector<std::string> selected(const char* component) {
  int count = 0;
  char** names = nullptr;
  ui_inquire(kDevice, component, UI_selected_names_Attr, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; names != nullptr && i < count; ++i) out.emplace_back(names[i]);
  if (names != nullptr) ui_free(UI_selected_names_Attr, count, &names, 0);
  return out;
}

// The one selected item, or null when there is none or several.
bool one_selected(const char* component, std::string* out) {
  const std::vector<std::string> s = selected(component);
  if (s.size() != 1) return false;
  *out = s[0];
  return true;
}

struct Items {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  std::vector<std::string> images;
};

void fill(const char* component, const Items& items, const std::string& chosen, bool with_images) {
  std::vector<const char*> names, images;
  std::vector<const char16_t*> labels;
  for (size_t i = 0; i < items.names.size(); ++i) {
    names.push_back(items.names[i].c_str());
    labels.push_back(items.labels[i].c_str());
    if (with_images) images.push_back(items.images[i].c_str());
  }
  const int n = static_cast<int>(names.size());
  ui_modify(kDevice, component, UI_names_Attr, n, names.data(), UI_labels_Attr, n, labels.data(),
            0);
  if (with_images) ui_modify(kDevice, component, UI_item_image_Attr, n, images.data(), 0);
  const char* one = chosen.c_str();
  ui_modify(kDevice, component, UI_selected_names_Attr, 1, &one, 0);
  ui_do_operation(kDevice, component, UI_show_item_Op, one);
}

// The current choice as the result reads it; false while a list has no
// single selection.
struct Choice {
  std::string family;
  int style = 0;
  double size = 0;
};
bool read_choice(Choice* out) {
  std::string family, style, size, encoding;
  if (!one_selected("names", &family) || !one_selected("styles", &style) ||
      !one_selected("sizes", &size) || !one_selected("encoding", &encoding)) {
    *out = Choice{};
    return false;
  }
  out->family = family;
  out->style =
      std::atoi(style.c_str()) | static_cast<int>(std::strtoul(encoding.c_str(), nullptr, 10));
  out->size = std::atof(size.c_str());
  return true;
}

void fill_families(const char* wanted) {
  const std::vector<std::string> families = family_names();
  if (families.empty()) return;
  Items items;
  std::string chosen = families[0];
  for (const std::string& f : families) {
    items.names.push_back(f);
    items.labels.push_back(widen(f.c_str()));
    const std::vector<double> sizes = family_sizes(f.c_str(), -1);
    items.images.push_back(!sizes.empty() && sizes[0] == 0 ? kScalableFontImage : "");
    if (wanted != nullptr && f == wanted) chosen = f;
  }
  fill("names", items, chosen, true);
}

void fill_encodings(unsigned wanted) {
  std::string family;
  if (!one_selected("names", &family)) return;
  ui_modify(kDevice, "name", UI_value_Attr, widen(family.c_str()).c_str(), 0);
  const std::vector<int> styles = family_styles(family.c_str());
  if (styles.empty()) return;
  Items items;
  std::string chosen;
  int last = 0;
  for (int s : styles) {
    const unsigned encoding = static_cast<unsigned>(s) & 0xFF000000u;
    if (encoding == kNoEncoding || static_cast<int>(encoding) <= last) continue;
    last = static_cast<int>(encoding);
    items.names.push_back(std::to_string(static_cast<int>(encoding)));
    items.labels.push_back(encoding_label(encoding));
    if (chosen.empty()) chosen = items.names.back();
  }
  if (wanted != 0) {
    for (const std::string& n : items.names)
      if (static_cast<unsigned>(std::stoi(n)) == wanted) chosen = n;
  }
  if (items.names.empty()) {
    items.names.push_back(
        std::to_string(static_cast<int>(static_cast<unsigned>(styles[0]) & 0xFF000000u)));
    items.labels.emplace_back();
    chosen = items.names[0];
  }
  fill("encoding", items, chosen, false);
  ui_modify(kDevice, "encoding", UI_visible_rows_Attr, static_cast<int>(items.names.size()), 0);
}

void fill_styles(int wanted_bits) {
  std::string family, encoding_name;
  if (!one_selected("names", &family)) return;
  const int encoding = one_selected("encoding", &encoding_name)
                           ? static_cast<int>(std::strtoul(encoding_name.c_str(), nullptr, 10))
                           : 0;
  std::vector<int> styles = family_styles(family.c_str());
  if (styles.empty()) return;
  for (int s : styles) {
    const bool every = (s & kEveryStyle) == kEveryStyle;
    if (every && (encoding == 0 || (s & static_cast<int>(0xFF000000u)) == encoding)) {
      for (int& standard : g_standard_styles)
        standard = (standard & kEveryStyle) | (s & static_cast<int>(0xFF000000u));
      styles.assign(std::begin(g_standard_styles), std::end(g_standard_styles));
      break;
    }
  }
  Items items;
  std::vector<int> bits;
  int last = 0;
  for (int s : styles) {
    if (encoding != 0 && (s & static_cast<int>(0xFF000000u)) != encoding) continue;
    const int b = s & kEveryStyle;
    if (b <= last) continue;
    last = b;
    bits.push_back(b);
    items.names.push_back(std::to_string(b));
    items.labels.push_back(style_label(b));
  }
  if (items.names.empty()) return;
  size_t best = 0;
  for (size_t i = 1; i < bits.size(); ++i)
    if (std::abs(bits[i] - wanted_bits) < std::abs(bits[best] - wanted_bits)) best = i;
  fill("styles", items, items.names[best], false);
}

void fill_sizes(double wanted) {
  std::string family, style, encoding;
  if (!one_selected("names", &family) || !one_selected("styles", &style)) return;
  const int bits = std::atoi(style.c_str());
  ui_modify(kDevice, "style", UI_value_Attr, style_label(bits).c_str(), 0);
  std::vector<double> sizes = family_sizes(family.c_str(), bits);
  if (sizes.empty()) return;
  if (sizes[0] == 0) sizes.assign(std::begin(kStandardSizes), std::end(kStandardSizes));
  Items items;
  size_t best = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    items.names.push_back(printed_size(sizes[i]));
    items.labels.push_back(widen(items.names.back().c_str()));
    if (std::fabs(sizes[i] - wanted) < std::fabs(sizes[best] - wanted)) best = i;
  }
  fill("sizes", items, items.names[best], false);
}

void paint_sample() {
  Choice c;
  read_choice(&c);
  std::string size_name;
  if (one_selected("sizes", &size_name) && std::atof(size_name.c_str()) == c.size)
    ui_modify(kDevice, "size", UI_value_Attr, widen(size_name.c_str()).c_str(), 0);
  ui_do_operation(kDevice, "sample", UI_set_font_Op, c.family.empty() ? nullptr : c.family.c_str(),
                  c.style, c.size);
  ui_modify(kDevice, "sample", UI_redraw_Attr, 0, UI_fg_color_Attr, kWindowText, UI_bg_color_Attr,
            kSunkenBackground, UI_drawing_mode_Attr, 0, 0);
  int width = 0, height = 0;
  ui_inquire(kDevice, "sample", UI_drawing_width_Attr, &width, UI_drawing_height_Attr, &height, 0);
  ui_do_operation(kDevice, "sample", UI_clear_area_Op);
  const char16_t* text = u"AaBbYyZz";
  int measured[2] = {0, 0};
  ui_do_operation(kDevice, "sample", UI_get_string_size_Op, text, measured);
  ui_do_operation(kDevice, "sample", UI_draw_string_Op, text,
                  ui_arg_point{(width - measured[0]) / 2, (height - measured[1]) / 2});
  ui_modify(kDevice, "sample", UI_redraw_Attr, 1, 0);
}

// ---- Handlers ------------------------------------------------------------------------------

void family_selected(void*, void*) {
  Choice c;
  read_choice(&c);
  fill_encodings(static_cast<unsigned>(c.style) & 0xFF000000u);
  fill_styles(c.style & kEveryStyle);
  fill_sizes(c.size);
  paint_sample();
}

void encoding_selected(void*, void*) {
  Choice c;
  read_choice(&c);
  fill_styles(c.style & kEveryStyle);
  fill_sizes(c.size);
  paint_sample();
}

void style_selected(void*, void*) {
  Choice c;
  const double wanted = read_choice(&c) ? c.size : 0;
  fill_sizes(wanted);
  paint_sample();
}

void repaint(void*, void*) { paint_sample(); }

// Enter presses Cancel while Cancel has the focus, OK otherwise.
void focus_moved(void*, void*) {
  // The toolkit's own name, not a copy.
  const char* component = nullptr;
  ui_global_inquire(UI_action_component_Attr, &component, 0);
  const char* wanted = component != nullptr && std::string(component) == "cancel" ? "cancel" : "ok";
  char* current = nullptr;
  ui_inquire(kDevice, kDevice, UI_default_button_Attr, &current, 0);
  if (current == nullptr || std::string(current) != wanted)
    ui_modify(kDevice, kDevice, UI_default_button_Attr, wanted, 0);
  ui_free(UI_default_button_Attr, &current, 0);
}

void build() {
  create_translation(kFontTranslation);
  make_font_images();
  create_dialog(kDevice, kDialog, kFontDialogText, -1, 0);
  ui_set_action(kDevice, "names", UI_Select_Action, family_selected, nullptr, nullptr);
  ui_set_action(kDevice, "styles", UI_Select_Action, style_selected, nullptr, nullptr);
  ui_set_action(kDevice, "encoding", UI_Select_Action, encoding_selected, nullptr, nullptr);
  ui_set_action(kDevice, "sizes", UI_Select_Action, repaint, nullptr, nullptr);
  ui_set_action(kDevice, "sample", UI_Resize_Action, repaint, nullptr, nullptr);
  ui_set_action(kDevice, "sample", UI_Update_Action, repaint, nullptr, nullptr);
  for (const char* c :
       {"ok", "cancel", "name", "names", "style", "styles", "size", "sizes", "encoding"})
    ui_set_action(kDevice, c, UI_FocusIn_Action, focus_moved, nullptr, nullptr);
}

int run(const char16_t* title, char** name, int* style, double* size) {
  if (!g_built) {
    build();
    g_built = true;
  }
  ui_modify(kDevice, kDevice, UI_label_Attr, title_or(title, 18104356, u"Font"), 0);
  ui_do_operation(kDevice, kDevice, UI_reset_dialog_size_Op);
  const char* wanted_name = name != nullptr ? *name : nullptr;
  const int wanted_style = style != nullptr ? *style : 0;
  const double wanted_size = size != nullptr && *size > 0 ? *size : 0;
  // The family's name may point into the list about to be refilled.
  const std::string wanted_copy = wanted_name != nullptr ? wanted_name : "";
  fill_families(wanted_name != nullptr ? wanted_copy.c_str() : nullptr);
  fill_encodings(static_cast<unsigned>(wanted_style) & 0xFF000000u);
  fill_styles(wanted_style & kEveryStyle);
  fill_sizes(wanted_size);
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 0, 0);
  ui_manage_device(kDevice);
  paint_sample();
  ui_modify(kDevice, kDevice, UI_focus_Attr, "name", UI_mapped_Attr, 1, 0);
  const int result = ui_activate_device(kDevice);
  ui_unmanage_device(kDevice);
  if (result != 0) return result;
  Choice c;
  const bool chosen = read_choice(&c);
  // The family stays held by the chooser until its next use.
  static std::string g_chosen_family;
  g_chosen_family = c.family;
  if (name != nullptr) *name = chosen ? g_chosen_family.data() : nullptr;
  if (style != nullptr) *style = chosen ? c.style : 0;
  if (size != nullptr) *size = chosen ? c.size : 0;
  return result;
}

}  // namespace fontdlg

int ui_font_select_dialog(const char16_t* title, char** name, int* style, double* size) {
  return fontdlg::run(title, name, style, size);
}
