// The vocabulary of the styles: part, state and property names, fresh
// entries and records, the identity map, compaction and the fitting of
// fixed image borders.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "style_internal.h"
#include "uistyles/styles.h"

namespace {

// Names by id; "a=b" gives an id two names, the first one its own.
const char* const kPartNames =
    "PushButton DefaultButton ToggleButton ToolButton CheckButtonUnset CheckButtonSet CheckButtonMixed "
    "RadioButtonUnset RadioButtonSet SplitButton SplitButtonRightButton SplitButtonHorzButton "
    "SplitButtonVertButton SplitDownButton SplitDownButtonBottomButton SplitDownButtonVertButton "
    "SplitDefaultButton SplitDefaultButtonRightButton SplitDefaultButtonHorzButton "
    "SplitDefaultButtonVertButton SplitDownDefaultButton SplitDownDefaultButtonBottomButton "
    "SplitDownDefaultButtonVertButton SplitToolButton SplitToolButtonRightButton "
    "SplitToolButtonHorzButton SplitToolButtonVertButton SplitDownToolButton "
    "SplitDownToolButtonBottomButton SplitDownToolButtonVertButton MenuButton MenuHorzButton "
    "MenuCheckButtonUnset MenuCheckButtonSet MenuCheckButtonMixed MenuRadioButtonUnset "
    "MenuRadioButtonSet HeaderHorzButton HeaderHorzUpButton HeaderHorzUpArrow HeaderHorzDownButton "
    "HeaderHorzDownArrow HeaderHorzSplitButton HeaderHorzSplitVertButton HeaderVertButton "
    "ScrollBarUpButton ScrollBarTopTrack ScrollBarVertThumbButton ScrollBarBottomTrack "
    "ScrollBarDownButton ScrollBarLeftButton ScrollBarLeftTrack ScrollBarHorzThumbButton "
    "ScrollBarRightTrack ScrollBarRightButton OptionMenu OptionMenuButton OptionMenuFlatButton "
    "OptionMenuDropDown ComboBox ComboBoxButton ComboBoxFlatButton ComboBoxDropDown List ListHorzScroll "
    "ListVertScroll ListBothScroll ListBody ListItem ListColumnSeparator GroupHeaderCollapsed "
    "GroupHeaderCollapsedLeftButton GroupHeaderCollapsedButton=GroupHeaderCollapsedRightButton "
    "GroupHeaderCollapsedLine GroupHeaderExpanded GroupHeaderExpandedLeftButton "
    "GroupHeaderExpandedButton=GroupHeaderExpandedRightButton GroupHeaderExpandedLine Table "
    "TableHorzScroll TableVertScroll TableBothScroll TableBody TableCell TableCellSeparator TextArea "
    "TextAreaHorzScroll TextAreaVertScroll TextAreaBothScroll TextAreaBody TextAreaContent Layout "
    "LayoutBody ScrolledArea TabTop TabTopButton TabTopLeftButton TabTopRightButton TabTopBothButton "
    "TabPage=TabTopPage TabBody=TabTopBody TabBottom TabBottomButton TabBottomLeftButton "
    "TabBottomRightButton TabBottomBothButton TabBottomPage TabBottomBody TabLeft TabLeftButton "
    "TabLeftTopButton TabLeftBottomButton TabLeftBothButton TabLeftPage TabLeftBody TabRight "
    "TabRightButton TabRightTopButton TabRightBottomButton TabRightBothButton TabRightPage TabRightBody "
    "SliderHorzButton SliderHorzTopButton SliderHorzBottomButton SliderHorzBar SliderVertButton "
    "SliderVertLeftButton SliderVertRightButton SliderVertBar SpinBox SpinBoxUpButton SpinBoxDownButton "
    "ProgressHorz ProgressHorzBar ProgressHorzErrorBar ProgressHorzPausedBar ProgressHorzPartialBar "
    "ProgressHorzChunk ProgressHorzChunkBar ProgressHorzChunkErrorBar ProgressHorzChunkPausedBar "
    "ProgressHorzChunkPartialBar ProgressHorzPulse ProgressHorzMarquee ProgressVert ProgressVertBar "
    "ProgressVertErrorBar ProgressVertPausedBar ProgressVertPartialBar ProgressVertChunk "
    "ProgressVertChunkBar ProgressVertChunkErrorBar ProgressVertChunkPausedBar "
    "ProgressVertChunkPartialBar ProgressVertPulse ProgressVertMarquee SeparatorHorz SeparatorVert Menu "
    "MenuBody MenuGutter MenuSeparator MenuBar MenuBarButton MenuBarVert Tree TreeHorzScroll "
    "TreeVertScroll TreeBothScroll TreeBody TreeRow TreeNode TreeCollapsedNode TreeExpandedNode "
    "ToolBarHorz ToolBarHorzButton ToolBarHorzSeparator ToolBarHorzPopup ToolBarVert ToolBarVertButton "
    "ToolBarVertSeparator ToolBarVertPopup SashHorzButton SashHorzFlatButton SashVertButton "
    "SashVertFlatButton ThumbWheel Status Mask Border Body PopupHelp BalloonUpLeft BalloonUpRight "
    "BalloonDownLeft BalloonDownRight SizeBox Title MaxTitle MinButton MaxButton RestoreButton "
    "CloseButton HelpButton MinButtonLeft MaxButtonLeft RestoreButtonLeft CloseButtonLeft HelpButtonLeft "
    "TitleBar MaxTitleBar Frame MaxFrame InactiveTitle InactiveMaxTitle InactiveMinButton "
    "InactiveMaxButton InactiveRestoreButton InactiveCloseButton InactiveHelpButton "
    "InactiveMinButtonLeft InactiveMaxButtonLeft InactiveRestoreButtonLeft InactiveCloseButtonLeft "
    "InactiveHelpButtonLeft InactiveTitleBar InactiveMaxTitleBar InactiveFrame InactiveMaxFrame "
    "ErrorImage SmallErrorImage WarningImage SmallWarningImage InfoImage SmallInfoImage QuestionImage "
    "SmallQuestionImage ";

struct name_row {
  std::string name;
  int id;
};

// Splits kPartNames at the spaces and counts the words, so a part's id is its position in that
// list. Putting a name in the middle moves the ids after it, and the numeric ranges used by the
// style code would then pick the wrong parts. The rows stay unchanged once built, which keeps the
// c_str() pointers held by part_names_by_id() valid.
const std::vector<name_row>& part_rows() {
  static const std::vector<name_row> rows = [] {
    std::vector<name_row> r;
    std::vector<std::string> first(UI_STYLE_PARTS);
    const char* p = kPartNames;
    for (int id = 0; id < UI_STYLE_PARTS && *p != '\0'; ++id) {
      const char* end = std::strchr(p, ' ');
      std::string word(p, end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p));
      p = end != nullptr ? end + 1 : p + word.size();
      size_t start = 0;
      for (;;) {
        // An alias adds a second row under the same id: "TabPage=TabTopPage" is the word at
        // position 99 and yields both names with id 99.
        const size_t eq = word.find('=', start);
        r.push_back({word.substr(start, eq == std::string::npos ? std::string::npos : eq - start), id});
        if (eq == std::string::npos) break;
        start = eq + 1;
      }
    }
    std::stable_sort(r.begin(), r.end(),
                     [](const name_row& a, const name_row& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    return r;
  }();
  return rows;
}

// Turns the rows round into a table by id. They come in sorted order, so an id with two names gets
// the one that sorts first; for the "a=b" words in the list that is also the one written first. An
// id without a word in the list stays null.
const std::vector<const char*>& part_names_by_id() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> n(UI_STYLE_PARTS, nullptr);
    for (const name_row& row : part_rows()) {
      if (n[row.id] == nullptr) n[row.id] = row.name.c_str();
    }
    return n;
  }();
  return names;
}

struct value_row {
  const char* name;
  int value;
};
// The low byte is the state number and the high byte separates names that share one: "ReadOnly" is
// 5, "Checked" is 0x105 and "HotSelected" is 0x405, three readings of state 5. Which reading holds
// depends on the part, see _ui_style_state_name().
constexpr value_row kStates[] = {
    {"Normal", 0},     {"Hot", 1},           {"Pressed", 2},          {"Focused", 3},
    {"Disabled", 4},   {"ReadOnly", 5},      {"Selected", 6},         {"Hover", 7},
    {"CheckedDisabled", 8}, {"Activated", 9}, {"CheckedActivated", 10}, {"Checked", 0x105},
    {"HotChecked", 0x206},  {"HotDisabled", 0x306}, {"HotSelected", 0x405}, {"SelectedNotFocus", 0x502},
    {"Blended", 0x607},
};
constexpr value_row kProperties[] = {
    {"FGColor", 2},  {"ForegroundColor", 2}, {"TextColor", 2},      {"BGColor", 3},
    {"BackgroundColor", 3}, {"TextShadowColor", 4}, {"Image", 5}, {"Glyph", 5},
    {"ImagePosition", 6}, {"GlyphPosition", 6}, {"ImageMargins", 7}, {"GlyphMargins", 7},
    {"BGImage", 8}, {"BackgroundImage", 8}, {"ContentMargins", 9}, {"SizingMargins", 10},
    {"SizingType", 11}, {"Size", 12}, {"TransitionDuration", 13}, {"ContentOffset", 14},
    {"Font", 15},
};

bool in(int part, std::initializer_list<std::pair<int, int>> ranges) {
  for (auto [lo, hi] : ranges) {
    if (part >= lo && part <= hi) return true;
  }
  return false;
}

// The three kinds decide how states 2, 5 and 6 are read. Their ranges don't overlap: part 30 is
// left out here because menu_kind() has it.
bool button_kind(int part) {
  return in(part, {{0, 29}, {37, 38}, {40, 40}, {42, 54}, {122, 129}, {200, 209}, {216, 225}});
}
bool menu_kind(int part) { return in(part, {{30, 36}, {164, 164}}); }
bool item_kind(int part) { return part == 68 || part == 83 || part == 172; }

int by_name(const value_row* rows, size_t n, const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < n; ++i) {
    if (strcasecmp(rows[i].name, name) == 0) return rows[i].value;
  }
  return -1;
}

}  // namespace

const char* _ui_style_part_name(int part) {
  if (part < 0 || part >= UI_STYLE_PARTS) return nullptr;
  return part_names_by_id()[part];
}

namespace {

// FNV-1a over the name folded to lower case (ASCII, as strcasecmp in the C locale).
uint32_t folded_hash(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Folds just A to Z, for instance 'A' (65) to 'a' (97). Names that strcasecmp calls equal must
    // hash alike, or a lookup would start at the wrong slot and miss them.
    h = (h ^ (c >= 'A' && c <= 'Z' ? c + 32u : c)) * 16777619u;
  }
  return h;
}

// Drawing code asks for parts by name on every draw: the names in an
// open-addressed table, each slot a row of part_rows() plus one (0 empty).
// Of names equal but for case the first in sorted order answers, as a
// binary search over the rows finds it.
struct part_index {
  std::vector<uint16_t> slots;
  uint32_t mask = 0;
  part_index() {
    const auto& rows = part_rows();
    // A power of two lets a mask do the work of a division, and twice the rows leaves at least
    // half the slots empty, so a probe for an unknown name meets a 0 and ends. For 242 rows the
    // size doubles from 16 up to 512 and the mask is 511.
    size_t size = 16;
    while (size < rows.size() * 2) size *= 2;
    slots.assign(size, 0);
    mask = static_cast<uint32_t>(size - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      uint32_t at = folded_hash(rows[i].name.c_str()) & mask;
      bool taken = false;
      // A collision moves on to the next slot, wrapping at the end through the mask. A name
      // already in the table, equal but for case, wins over the later row.
      for (; slots[at] != 0; at = (at + 1) & mask) {
        if (strcasecmp(rows[slots[at] - 1].name.c_str(), rows[i].name.c_str()) == 0) {
          taken = true;
          break;
        }
      }
      if (!taken) slots[at] = static_cast<uint16_t>(i + 1);
    }
  }
};

}  // namespace

int uis_part_by_name(const char* name) {
  if (name == nullptr) return -1;
  static const part_index index;
  const auto& rows = part_rows();
  // Must probe as the constructor does, with the same hash, step and comparison. An empty slot
  // proves that the name isn't in the table.
  for (uint32_t at = folded_hash(name) & index.mask; index.slots[at] != 0; at = (at + 1) & index.mask) {
    const name_row& row = rows[index.slots[at] - 1];
    if (strcasecmp(row.name.c_str(), name) == 0) return row.id;
  }
  return -1;
}

// Gives the name of a state number as this kind of part reads it. State 5 is "Checked" on buttons
// and in menus, "HotSelected" on part 68 and "ReadOnly" on a part of no kind; state 6 is
// "HotChecked" on buttons, "HotDisabled" in menus and "Selected" otherwise. Numbers outside 0 to
// 10 give null.
const char* _ui_style_state_name(int part, int state) {
  if (state < 0 || state > 10) return nullptr;
  int value = state;
  if (button_kind(part)) {
    if (state == 5) value = 0x105;
    if (state == 6) value = 0x206;
  } else if (menu_kind(part)) {
    if (state == 5) value = 0x105;
    if (state == 6) value = 0x306;
  } else if (item_kind(part)) {
    if (state == 2) value = 0x502;
    if (state == 5) value = 0x405;
  }
  for (const value_row& row : kStates) {
    if (row.value == value) return row.name;
  }
  return nullptr;
}

// The result still carries the high byte: "Checked" gives 0x105, not 5.
int _ui_style_state_by_name(const char* name) { return by_name(kStates, std::size(kStates), name); }
int _ui_style_property_by_name(const char* name) { return by_name(kProperties, std::size(kProperties), name); }

// State 6 counts just for menu parts, where it is named "HotDisabled"; on a button it is
// "HotChecked".
int _ui_style_state_is_disabled(int part, int state) {
  return state == 4 || state == 8 || (state == 6 && menu_kind(part)) ? 1 : 0;
}

const int* _ui_style_identity_map() {
  // Only map[0] starts at -1, the sign that the table isn't filled yet. Filling writes 0 there, so
  // later calls go straight to the return.
  static int map[UI_STYLE_PARTS] = {-1};
  if (map[0] == -1) {
    for (int i = 0; i < UI_STYLE_PARTS; ++i) map[i] = i;
  }
  return map;
}

// An entry in which nothing is set. Zero can be a value for a colour, an offset or a margin, so
// unset ones hold -1 and unset images DB_HANDLE_ERROR. The braces zero the remaining members,
// which gives uis_free_entry() null font pointers to delete.
ui_style_part_t uis_fresh_entry() {
  ui_style_part_t e{};
  std::fill(std::begin(e.fg), std::end(e.fg), -1);
  std::fill(std::begin(e.bg), std::end(e.bg), -1);
  std::fill(std::begin(e.shadow), std::end(e.shadow), -1);
  std::fill(std::begin(e.image), std::end(e.image), DB_HANDLE_ERROR);
  std::fill(std::begin(e.bg_image), std::end(e.bg_image), DB_HANDLE_ERROR);
  for (auto& o : e.offset) o[0] = o[1] = -1;
  std::fill(std::begin(e.content_margins), std::end(e.content_margins), -1);
  std::fill(std::begin(e.image_margins), std::end(e.image_margins), -1);
  e.image_position = 5;
  return e;
}

// An entry owns its font array and its fonts object. The pointers are cleared so that a second
// call finds null and does nothing.
void uis_free_entry(ui_style_part_t& e) {
  delete[] e.font;
  e.font = nullptr;
  delete e.fonts;
  e.fonts = nullptr;
}

ui_style_data_t* _ui_style_new_data() {
  auto* data = new ui_style_data_t;
  data->entries.assign(UI_STYLE_PARTS, uis_fresh_entry());
  return data;
}

void _ui_style_free_data(ui_style_data_t* data) {
  if (data == nullptr) return;
  for (ui_style_part_t& e : data->entries) uis_free_entry(e);
  delete data;
}

// Fills a record that answers from data. The record refers to data and map without copying them,
// so both must outlive it. A null map selects the shared static identity map, in which a part uses
// the entry of its own number.
int _ui_style_make_record(ui_style_t* record, ui_style_data_t* data, const int* map, const char* name, int user) {
  if (record == nullptr || data == nullptr) return -1;
  *record = _ui_style_data_methods();
  record->data = data;
  record->map = map != nullptr ? map : _ui_style_identity_map();
  record->name = name;
  record->user = user;
  return 0;
}

// Packs the entries of the defined parts to the front and lets the undefined ones share a single
// entry after them. With five parts and defined = 1,0,1,0,1 the count is 3, the map becomes
// 0,3,1,3,2 and four entries remain. The caller owns the returned new[] array and must index data
// through it from then on; null means data was left as it was.
int* _ui_style_compact_data(ui_style_data_t* data, const uint8_t* defined) {
  if (data == nullptr || defined == nullptr || static_cast<int>(data->entries.size()) < UI_STYLE_PARTS) return nullptr;
  int count = 0, undefined = -1;
  for (int p = 0; p < UI_STYLE_PARTS; ++p) {
    if (defined[p] != 0) {
      ++count;
    } else {
      undefined = p;
    }
  }
  // With at most one undefined part there is nothing to save. This also covers the case of none,
  // where undefined is still -1 and can't serve as an index.
  if (count >= UI_STYLE_PARTS - 1) return nullptr;
  // Copied first because the loop may write a defined entry over this slot.
  const ui_style_part_t kept = data->entries[undefined];
  auto* map = new int[UI_STYLE_PARTS];
  int next = 0;
  for (int p = 0; p < UI_STYLE_PARTS; ++p) {
    if (defined[p] != 0) {
      // next never runs ahead of p, so a write lands on the entry itself or on one already moved,
      // freed or kept.
      data->entries[next] = data->entries[p];
      map[p] = next++;
    } else {
      // The shared entry lives on in kept, so its fonts must not be freed here. Those of the
      // others would be lost when the vector shrinks.
      if (p != undefined) uis_free_entry(data->entries[p]);
      map[p] = count;
    }
  }
  data->entries[count] = kept;
  data->entries.resize(count + 1);
  return map;
}

int _ui_style_fit_borders(const ui_rect_t* rect, const int* wanted, int* out) {
  if (rect == nullptr || wanted == nullptr || out == nullptr) return -1;
  const auto fit = [](int size, int a, int b, int* oa, int* ob) {
    if (size >= a + b) {
      *oa = a, *ob = b;
      return;
    }
    // When both don't fit, the smaller keeps its width and the larger takes the rest: size 10 with
    // 3 and 12 gives 3 and 7. If even two of the smaller are too much, the size is halved and the
    // odd pixel goes to the second: size 5 with 4 and 6 gives 2 and 3.
    const int m = std::min(a, b);
    if (size < 2 * m) {
      *oa = size / 2, *ob = size - size / 2;
    } else if (a == m) {
      *oa = m, *ob = size - m;
    } else {
      *ob = m, *oa = size - m;
    }
  };
  fit(rect->width, wanted[0], wanted[2], &out[0], &out[2]);
  fit(rect->height, wanted[1], wanted[3], &out[1], &out[3]);
  return 0;
}

namespace {
template <typename F>
struct not_defined;
template <typename... A>
struct not_defined<int (*)(A...)> {
  // Takes whatever arguments the slot's type has and answers -1, which the entry points read as no
  // answer.
  static int fn(A...) { return -1; }
};
template <typename F>
void eof(F*& slot) {
  slot = &not_defined<F*>::fn;
}
}  // namespace

// A style that answers nothing, which sends the entry points to their built-in defaults. A method
// slot added to ui_style_methods_t must be listed here too: r{} leaves unlisted ones null, and the
// entry points call slots without a null check.
const ui_style_t& _ui_style_no_graphics() {
  static const ui_style_t record = [] {
    ui_style_t r{};
    ui_style_methods_t& m = r.methods;
    eof(m.part_defined), eof(m.part_opaque), eof(m.part_flat), eof(m.border_widths), eof(m.content_margins);
    eof(m.image_margins), eof(m.part_size), eof(m.image_size), eof(m.text_extent), eof(m.part_font);
    eof(m.content_offset), eof(m.foreground_color), eof(m.background_color), eof(m.part_image);
    eof(m.appearance_changes), eof(m.transition_duration), eof(m.hit_test), eof(m.window_region);
    eof(m.window_shape), eof(m.draw_part), eof(m.draw_image), eof(m.draw_text);
    r.name = "No Graphics";
    r.user = 1;
    return r;
  }();
  return record;
}
