// The inspector window: the resource database as a tree (filled one level
// at a time as nodes open), the property page a selected node gets, the
// tree and menu commands, the outline flash and closing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/global_names.h"
#include "uikernel/images.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/fonts.h"
#include "uiplatform/textutil.h"
#include "uipublicapi/ui.h"
#include "uiresources/tools.h"
#include "uiresources/valtext.h"
#include "uistyles/clipboard.h"
#include "uistyles/styles.h"
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr const char* kHotKey = "spy hotkey";
constexpr const char* kTree = "db";
constexpr int kPartCount = 238;
constexpr int kStateCount = 11;
constexpr int kSynthetic = DB_STORAGE_DIRECT;

// One open window's record, found by the state the opener binds with.
struct Record {
  DBHandle current = DB_HANDLE_ERROR;
  std::string item;
  int edited = 0;
  std::string scheme;  // the colour scheme in use when the window opened
};

struct Shared {
  std::map<const void*, Record> records;
  std::string app_name;
  DBHandle inspected = DB_HANDLE_ERROR;
  DBHandle cache = DB_HANDLE_ERROR;
  std::string cached_device, cached_component;
  Highlight flash;
  ui_timer_t* timer = nullptr;
};

Shared& shared() {
  static Shared s;
  return s;
}

Record& record(const void* state) { return shared().records[state]; }

// ---- Well-known paths -----------------------------------------------------------------

struct Known {
  int parent;
  const char* key;
  const char* label;
};
constexpr Known kKnown[] = {
    {-1, "", nullptr},
    {0, "UI", nullptr},
    {1, "UI_CLASS", "Classes"},
    {1, "UI_KERNEL", "Kernel Database"},
    {1, "UI_COMPONENT_DB", "Component Database"},
    {3, "UI_FONT", "Fonts"},
    {3, "UI_COLOR", "Colors"},
    {3, "UI_IMAGE", "Images"},
    {3, "UI_STYLES", "Styles"},
    {4, "_UI_RESOURCE_DB", "Dialog Cache"},
    {4, "_UI_INSTANCE_DB", "Dialog Database"},
    {4, "_UI_PHOLDER_DB", "PlaceHolder Cache"},
    {6, "UI_COLOR_CURRENT_COLORS", "Current Colors"},
    {6, "UI_COLOR_SCHEMES", "Color Schemes"},
    {5, "UI_FONT_FONTS", "Font Cache"},
};
constexpr int kKnownCount = static_cast<int>(sizeof kKnown / sizeof kKnown[0]);

const std::string& known(int index) {
  static std::string paths[kKnownCount];
  static bool built = false;
  if (!built) {
    built = true;
    paths[0] = "/";
    for (int i = 1; i < kKnownCount; ++i) {
      const std::string& parent = paths[kKnown[i].parent];
      paths[i] = (parent == "/" ? "" : parent) + "/" + kKnown[i].key;
    }
  }
  return paths[index];
}

// path lies strictly below the known path.
bool below(const std::string& path, int index) {
  const std::string& k = known(index);
  return path.size() > k.size() && path.compare(0, k.size(), k) == 0 && path[k.size()] == '/';
}

// ---- Component access -----------------------------------------------------------------

int node_exists(const char* window, const char* tree, const std::string& node) {
  int exists = 0;
  if (ui_do_operation(window, tree, UI_tree_node_exist_Op, node.c_str(), &exists) != 0) return 0;
  return exists;
}

std::string node_text(const char* window, const char* tree, const std::string& node, int attribute) {
  char* text = nullptr;
  if (ui_do_operation(window, tree, UI_item_inquire_Op, node.c_str(), attribute, &text, 0) != 0) return "";
  std::string out = text != nullptr ? text : "";
  freemem(text);
  return out;
}

std::u16string node_label(const char* window, const char* tree, const std::string& node) {
  char16_t* text = nullptr;
  if (ui_do_operation(window, tree, UI_item_inquire_Op, node.c_str(), UI_label_Attr, &text, 0) != 0) return u"";
  std::u16string out = text != nullptr ? text : u"";
  freemem(text);
  return out;
}

std::vector<std::string> selected_nodes(const char* window, const char* tree) {
  std::vector<std::string> out;
  const DBHandle t = component_of(window, tree);
  if (t == DB_HANDLE_ERROR) return out;
  const int count = _ui_attr_count(t, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(t, UI_selected_names_Attr));
  for (int i = 0; names != nullptr && i < count; ++i) out.emplace_back(names[i] != nullptr ? names[i] : "");
  return out;
}

std::string window_of_action() {
  char* device = nullptr;
  ui_global_inquire(UI_action_device_Attr, &device, 0);
  std::string out = device != nullptr ? device : "";
  ui_free(UI_action_device_Attr, &device, 0);
  return out;
}

// ---- Synthetic style keys -------------------------------------------------------------

int value_of(DBHandle key, int number) {
  int v = -1;
  if (db_value_by_name(key, number) == DB_HANDLE_ERROR) return -1;
  db_inquire_value_by_name(key, number, &v, 0);
  return v;
}

DBHandle add_synthetic(DBHandle parent, const char* name, int level, int index, bool placeholder) {
  const DBHandle key = db_add_subkey(parent, name, kSynthetic);
  if (key == DB_HANDLE_ERROR) return key;
  // An integer value is handed over as the word itself.
  db_add_value(key, 0, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(level)), 0);
  db_add_value(key, 1, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(index)), 0);
  if (placeholder) db_add_subkey(key, "child", kSynthetic);
  return key;
}

void delete_children(DBHandle key) {
  for (DBHandle c = db_last_subkey(key); c != DB_HANDLE_ERROR; c = db_last_subkey(key)) {
    if (db_del_key(c) != 0) break;
  }
}

// The part's first state in which the style itself supplies it, or -1.
int own_state(int style, int part) {
  for (int state = 0; state < kStateCount; ++state) {
    if (_ui_style_has_part_state(style, part, state) == style) return state;
  }
  return -1;
}

void rebuild_styles(DBHandle styles) {
  delete_children(styles);
  const int count = _ui_style_count();
  for (int i = 0; i < count; ++i) {
    const char* name = _ui_style_name(i);
    if (name != nullptr) add_synthetic(styles, name, 0, i, true);
  }
}

// ---- Tree filling ---------------------------------------------------------------------

enum class Listing { root, ui, classes, kernel, components, component_children, fonts, colours, images, font_cache, plain };

struct Shown {
  bool shown = false;
  std::u16string label;
  std::u16string help;
  const char* type = "node";
};

// Which children a listing shows, and with which labels.
Shown show_child(Listing listing, DBHandle child, const char* name) {
  Shown s;
  s.label = widen(name);
  auto only = [&](std::initializer_list<int> indexes) {
    for (const int i : indexes) {
      if (std::strcmp(name, kKnown[i].key) == 0) {
        s.shown = true;
        s.label = widen(kKnown[i].label);
      }
    }
  };
  switch (listing) {
    case Listing::root:
      if (std::strcmp(name, "UI") == 0) {
        s.shown = true;
        s.label = widen(shared().app_name.c_str());
        s.type = "root";
      }
      break;
    case Listing::ui: only({2, 3, 4}); break;
    case Listing::kernel: only({5, 6, 7, 8}); break;
    case Listing::components: only({9, 10, 11}); break;
    case Listing::fonts: only({14}); break;
    case Listing::colours: only({12, 13}); break;
    case Listing::images: {
      s.shown = true;
      const char* image = _ui_krn_image_name(child);
      if (image != nullptr) s.label = widen(image);
      break;
    }
    case Listing::font_cache: {
      // A font is named by its encoding, style and size; one whose
      // encoding has no name is left out.
      if (db_num_subkeys(child) > 0) {
        s.shown = true;
        break;
      }
      const char* font_name = nullptr;
      int style = 0;
      double size = 0.0;
      if (_ui_font_get_info(child, &font_name, &style, &size) != 0) break;
      const std::string encoding = encoding_name(style);
      if (encoding.empty()) break;
      const std::string style_text = font_style_text(style);
      s.shown = true;
      s.label = widen(encoding + ", " + (style_text.empty() ? "" : style_text + ", ") + point_size_text(size));
      break;
    }
    case Listing::component_children: {
      s.shown = true;
      const char* type = _ui_krn_get_type_name(child);
      if (type != nullptr) s.help = widen(type);
      break;
    }
    default: s.shown = true; break;
  }
  return s;
}

// Case-insensitive first, exact code units for ties.
bool label_before(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void sort_children(const char* window, const char* tree, const std::string& path) {
  const std::vector<std::string> children = node_children(window, tree, path);
  std::vector<std::pair<std::u16string, std::string>> pairs;
  for (const std::string& c : children) pairs.emplace_back(node_label(window, tree, c), c);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return label_before(a.first, b.first); });
  for (size_t i = pairs.size() - 1; i-- > 0;) {
    ui_do_operation(window, tree, UI_tree_node_move_Op, pairs[i].second.c_str(), path.c_str(),
                    pairs[i + 1].second.c_str());
  }
}

void fill_path(const char* window, const char* tree, const std::string& path, bool recursive, bool expand) {
  const DBHandle key = db_key_by_name(path.c_str());
  DBHandle child = DB_HANDLE_ERROR;
  if (db_key_is_valid(key) != 0) child = prepare_children(key, true);
  const int kind = path_kind(path.c_str());
  Listing listing = Listing::plain;
  bool sorted = false;
  if (path == "/") {
    listing = Listing::root;
  } else if (path == known(1)) {
    listing = Listing::ui;
  } else if (path == known(2)) {
    listing = Listing::classes;
  } else if (path == known(3)) {
    listing = Listing::kernel;
  } else if (path == known(4)) {
    listing = Listing::components;
  } else if (below(path, 4)) {
    listing = Listing::component_children;
    sorted = path == known(9) || path == known(10) || path == known(11);
  } else if (path == known(6)) {
    listing = Listing::colours;
  } else if (path == known(5)) {
    listing = Listing::fonts;
  } else if (path == known(14) || below(path, 14)) {
    listing = Listing::font_cache;
    sorted = true;
  } else if (path == known(7)) {
    listing = Listing::images;
    sorted = true;
  } else {
    sorted = path == known(8) || path == known(13);
  }
  (void)kind;
  int counted = 0;
  std::string previous;
  for (; db_key_is_valid(child) != 0; child = db_next_subkey(key, child)) {
    const char* name = db_key_name(child);
    const char* full = db_key_path(child);
    if (name == nullptr || full == nullptr) continue;
    const std::string child_path = full;
    const Shown s = show_child(listing, child, name);
    if (!s.shown) continue;
    if (node_exists(window, tree, child_path) == 0) {
      const int indicate = db_num_subkeys(child) > 0 ? 1 : 0;
      if (s.help.empty()) {
        ui_do_operation(window, tree, UI_insert_item_Op, previous.empty() ? nullptr : previous.c_str(),
                        child_path.c_str(), UI_parent_name_Attr, path.c_str(), UI_label_Attr, s.label.c_str(),
                        UI_class_name_Attr, s.type, UI_tree_indicate_children_Attr, indicate, 0);
      } else {
        ui_do_operation(window, tree, UI_insert_item_Op, previous.empty() ? nullptr : previous.c_str(),
                        child_path.c_str(), UI_parent_name_Attr, path.c_str(), UI_label_Attr, s.label.c_str(),
                        UI_class_name_Attr, s.type, UI_help_text_Attr, s.help.c_str(),
                        UI_tree_indicate_children_Attr, indicate, 0);
      }
    }
    ++counted;
    if (recursive) fill_path(window, tree, child_path, true, false);
    previous = child_path;
  }
  if (counted == 0) {
    if (node_exists(window, tree, path) != 0)
      ui_do_operation(window, tree, UI_item_modify_Op, path.c_str(), UI_tree_indicate_children_Attr, 0, 0);
    return;
  }
  if (counted > 1 && sorted) sort_children(window, tree, path);
  if (expand) {
    if (recursive) ui_do_operation(window, tree, UI_tree_node_expand_Op, path.c_str(), 1);
    else ui_do_operation(window, tree, UI_item_modify_Op, path.c_str(), UI_expanded_Attr, 1, 0);
  }
}

// ---- Selection and pages --------------------------------------------------------------

void show_properties(const char* window, const std::string& path, const char* item) {
  const int kind = path_kind(path.c_str());
  const DBHandle key = db_key_by_name(path.c_str());
  const char* page = "no_prop";
  bool component_page = false;
  if ((kind == 2 || kind == 9 || kind == 10 || kind == 11) && below(path, kind)) {
    page = "component_prop";
    component_page = true;
  } else if (kind == 5) {
    page = "font_class_prop";
  } else if (kind == 7 && below(path, 7)) {
    page = "image_prop";
  } else if (kind == 8 && below(path, 8) && value_of(key, 0) != 0) {
    page = "style_prop";
  } else if (kind == 12) {
    page = "color_prop";
  } else if (kind == 14 && below(path, 14) && db_key_is_valid(key) != 0 && db_num_subkeys(key) == 0) {
    page = "font_prop";
  }
  ui_modify(window, "properties", UI_selected_name_Attr, page, 0);
  set_inspected(component_page && db_key_is_valid(key) != 0 ? key : DB_HANDLE_ERROR);
  if (component_page) show_component(window, key, item);
  else if (std::strcmp(page, "font_class_prop") == 0) show_font_classes(window);
  else if (std::strcmp(page, "font_prop") == 0) show_font(window, key);
  else if (std::strcmp(page, "color_prop") == 0) show_colors(window);
  else if (std::strcmp(page, "image_prop") == 0) show_image(window, key);
  else if (std::strcmp(page, "style_prop") == 0) show_style(window, key);
}

void show_selection(Record* r, const char* window_or_null) {
  std::string window;
  if (window_or_null == nullptr) {
    window = window_of_action();
    r->item.clear();
  } else {
    window = window_or_null;
  }
  const char* w = window.c_str();
  const std::vector<std::string> selected = selected_nodes(w, kTree);
  if (selected.size() != 1) return;
  const std::string& node = selected[0];
  const DBHandle key = db_key_by_name(node.c_str());
  if (key != r->current) {
    if (db_key_is_valid(r->current) != 0) {
      const char* old = db_key_path(r->current);
      const std::string old_path = old != nullptr ? old : "";
      if (!old_path.empty() && node_exists(w, kTree, old_path) != 0 &&
          node_text(w, kTree, old_path, UI_class_name_Attr) == "current")
        ui_do_operation(w, kTree, UI_item_modify_Op, old_path.c_str(), UI_class_name_Attr, "node", 0);
    }
    r->current = key;
    if (db_key_is_valid(key) != 0 && node_text(w, kTree, node, UI_class_name_Attr) == "node")
      ui_do_operation(w, kTree, UI_item_modify_Op, node.c_str(), UI_class_name_Attr, "current", 0);
  }
  show_properties(w, node, r->item.empty() ? nullptr : r->item.c_str());
}

// ---- Outline flash --------------------------------------------------------------------

int blink(void*, void*) {
  Highlight& h = shared().flash;
  if (h.blinks <= 0) {
    shared().timer = nullptr;
    return 0;
  }
  const int before = h.blinks--;
  if (before % 2 == 0) {
    // The rectangle goes whole, as one argument.
    ui_do_operation(kDesktop, kDesktop, UI_draw_rubber_band_Op, ui_arg_rect{h.x, h.y, h.width, h.height}, 2);
  } else {
    ui_do_operation(kDesktop, kDesktop, UI_clear_area_Op);
  }
  if (h.blinks > 0) return 1;
  shared().timer = nullptr;
  return 0;
}

void flash(const Record& r) {
  if (db_key_is_valid(r.current) == 0) return;
  const DBHandle device = _ui_krn_get_device(r.current);
  const char* device_name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* name = db_key_name(r.current);
  if (device_name == nullptr || name == nullptr) return;
  const std::string d = device_name, c = name;
  int rect[4] = {0, 0, 0, 0};
  if (ui_do_operation(d.c_str(), c.c_str(), UI_get_comp_screen_rect_Op, rect) != 0) return;
  if (rect[2] <= 0 || rect[3] <= 0) return;
  Highlight& h = shared().flash;
  const bool running = h.blinks > 0;
  h.x = rect[0];
  h.y = rect[1];
  h.width = rect[2];
  h.height = rect[3];
  h.blinks = 8;
  if (running) {
    ui_do_operation(kDesktop, kDesktop, UI_clear_area_Op);
    return;
  }
  // Too small to see: at least 4 pixels each way.
  if (h.width < 4) {
    const int d2 = ((3 - h.width) >> 1) + 1;
    h.x -= d2;
    h.width += 2 * d2;
  }
  if (h.height < 4) {
    const int d2 = ((3 - h.height) >> 1) + 1;
    h.y -= d2;
    h.height += 2 * d2;
  }
  shared().timer = ui_set_timer(125, blink, nullptr, nullptr);
  // Without timers (no display) nothing flashes and nothing runs.
  if (shared().timer == nullptr) h.blinks = 0;
}

// ---- Commands -------------------------------------------------------------------------

std::string single_selection(const char* window) {
  const std::vector<std::string> selected = selected_nodes(window, kTree);
  return selected.size() == 1 ? selected[0] : std::string();
}

void close_window(const void* state, const char* window) {
  const std::string name = window;
  if (const uit_action_fn finder = handler("finder"); finder != nullptr)
    pub::remove_tools_callback(kDesktop, kHotKey, UI_Activate_Action, finder, const_cast<void*>(state),
                               const_cast<char*>(window));
  shared().records.erase(state);
  if (_ui_spy_window_closed() == 0) ui_do_operation(kDesktop, kDesktop, UI_delete_component_Op, kHotKey);
  ui_destroy_device(name.c_str());
}

void switch_scheme(const Record& r, const char* window) {
  const DBHandle group = component_of(window, "global_style");
  if (group == DB_HANDLE_ERROR) return;
  const char* selected = static_cast<const char*>(_ui_attr_retrieve_ptr(group, UI_selected_name_Attr));
  const int n = selected != nullptr ? std::atoi(selected) : 0;
  std::string scheme;
  if (n == 0) {
    scheme = r.scheme;
  } else {
    char16_t* label = nullptr;
    ui_do_operation(window, "global_style", UI_item_index_inquire_Op, n, UI_label_Attr, &label, 0);
    if (label != nullptr) {
      const std::u16string text = label;
      freemem(label);
      WCHAR mnemonic = 0;
      int index = 0;
      const WCHAR* stripped = _ui_text_strip_mnemonic(text.c_str(), static_cast<int>(text.size()), &mnemonic, &index);
      scheme = narrow(stripped);
    }
  }
  if (!scheme.empty()) ui_global_modify(UI_color_scheme_Attr, scheme.c_str(), 0);
}

void popup(const Record& r, const char* window) {
  const std::string node = single_selection(window);
  bool on = false, collect = false;
  if (!node.empty() && path_kind(node.c_str()) == 10) {
    on = db_key_is_valid(r.current) != 0;
    collect = on || (r.current != DB_HANDLE_ERROR && (r.current == shared().inspected || r.current == shared().cache));
  }
  ui_modify(window, "component_highlight", UI_visible_Attr, on ? 1 : 0, 0);
  ui_modify(window, "snapshot", UI_visible_Attr, on ? 1 : 0, 0);
  ui_modify(window, "collect_state", UI_visible_Attr, collect ? 1 : 0, 0);
}

std::string expcol_node(const char* window) {
  const DBHandle t = component_of(window, kTree);
  const char* node = t != DB_HANDLE_ERROR ? static_cast<const char*>(_ui_attr_retrieve_ptr(t, UI_tree_exp_col_node_Attr))
                                          : nullptr;
  return node != nullptr ? node : "";
}

// The handlers, by the opener's names.
int on_close(const char*, const char*, int, void* state, void* window) {
  close_window(state, static_cast<const char*>(window));
  return 0;
}

int on_refresh(const char*, const char*, int, void* state, void*) {
  show_selection(&record(state), nullptr);
  return 0;
}

int on_db(const char* window, const char*, int action, void* state, void*) {
  Record& r = record(state);
  switch (action) {
    case UI_Select_Action: show_selection(&r, window); break;
    case UI_Activate_Action: {
      const std::string node = single_selection(window);
      if (node.empty()) break;
      if (node_int(window, kTree, node, UI_expanded_Attr) != 0) {
        collapse_node(window, kTree, node.c_str());
        show_selection(&r, window);
      } else {
        fill(window, kTree, node.c_str(), false, true);
      }
      break;
    }
    case UI_Expand_Action: {
      const std::string node = expcol_node(window);
      if (!node.empty()) fill(window, kTree, node.c_str(), false, true);
      break;
    }
    case UI_Collapse_Action: {
      const std::string node = expcol_node(window);
      if (!node.empty()) collapse_node(window, kTree, node.c_str());
      show_selection(&r, window);
      break;
    }
    default: break;
  }
  return 0;
}

int on_expand(const char* window, const char*, int, void*, void* branch) {
  const std::string node = single_selection(window);
  if (node.empty()) return 0;
  const bool recursive = branch != nullptr;
  if (recursive) ui_set_cursor("UI busy cursor image");
  fill(window, kTree, node.c_str(), recursive, true);
  return 0;
}

int on_expand_all(const char* window, const char*, int, void*, void*) {
  ui_set_cursor("UI busy cursor image");
  fill(window, kTree, "/", true, true);
  return 0;
}

int on_collapse_branch(const char* window, const char*, int, void* state, void*) {
  const std::string node = single_selection(window);
  if (node.empty()) return 0;
  collapse_node(window, kTree, node.c_str());
  show_selection(&record(state), window);
  return 0;
}

int on_global_style(const char* window, const char*, int, void* state, void*) {
  switch_scheme(record(state), window);
  return 0;
}

int on_db_menu(const char* window, const char*, int, void* state, void*) {
  popup(record(state), window);
  return 0;
}

int on_highlight(const char*, const char*, int, void* state, void*) {
  flash(record(state));
  return 0;
}

const char* item_of(const Record& r) { return r.item.empty() ? nullptr : r.item.c_str(); }

int on_view(const char* window, const char*, int, void* state, void* advanced) {
  ui_modify(window, "component_view", UI_selected_name_Attr, advanced != nullptr ? "advanced_view" : "simple_view", 0);
  show_component(window, record(state).current, item_of(record(state)));
  return 0;
}

int on_show_all(const char* window, const char*, int, void* state, void*) {
  show_component(window, record(state).current, item_of(record(state)));
  return 0;
}

int on_actions(const char* window, const char*, int, void* state, void* flag) {
  show_function_names(window, record(state).current, item_of(record(state)), static_cast<int*>(flag));
  return 0;
}

// A link button leads to the key it keeps.
int on_link(const char* window, const char* button, int, void* state, void*) {
  void* kept = nullptr;
  ui_inquire(window, button, UI_user_data_Attr, &kept, 0);
  const auto key = static_cast<DBHandle>(reinterpret_cast<intptr_t>(kept));
  if (key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0) goto_key(state, window, kTree, key, nullptr, nullptr);
  return 0;
}

// The icon and cursor areas lead to the image they show.
int on_image_link(const char* window, const char*, int, void* state, void* attribute) {
  const std::string name = shown_text(record(state).current, static_cast<int>(reinterpret_cast<intptr_t>(attribute)));
  if (name.empty()) return 0;
  const DBHandle image = _ui_krn_image_find(name.c_str());
  if (image != DB_HANDLE_ERROR) goto_key(state, window, kTree, image, nullptr, nullptr);
  return 0;
}

// The style button leads to its style's node by the style's name.
int on_style_link(const char* window, const char* button, int, void* state, void*) {
  char16_t* label = nullptr;
  ui_inquire(window, button, UI_label_Attr, &label, 0);
  const std::string name = narrow(label);
  ui_free(UI_label_Attr, &label, 0);
  if (!name.empty()) goto_key(state, window, kTree, DB_HANDLE_ERROR, nullptr, (known(8) + "/" + name).c_str());
  return 0;
}

// The selected callback's function name goes to the clipboard.
int on_action_copy(const char* window, const char*, int, void*, void*) {
  const DBHandle list = component_of(window, "actions");
  if (list == DB_HANDLE_ERROR || _ui_attr_count(list, UI_selected_names_Attr) != 1) return 0;
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(list, UI_selected_names_Attr));
  if (names == nullptr || names[0] == nullptr) return 0;
  char16_t* label = nullptr;
  if (ui_do_operation(window, "actions", UI_item_inquire_Op, names[0], UI_label_Attr, &label, 0) != 0) return 0;
  const std::u16string text = label != nullptr ? label : u"";
  freemem(label);
  const size_t tab = text.find(u'\t');
  if (tab != std::u16string::npos) ui_set_clipboard(UI_CLIPBOARD_TEXT, text.substr(tab + 1).c_str());
  return 0;
}

int on_collector(const char*, const char*, int, void*, void*) {
  collector_open(DB_HANDLE_ERROR);
  return 0;
}

int on_collect_state(const char*, const char*, int, void* state, void*) {
  if (record(state).current != DB_HANDLE_ERROR) collector_open(record(state).current);
  return 0;
}

int on_modify(const char* window, const char*, int, void* state, void*) {
  modify_attribute(window, record(state).current, item_of(record(state)));
  return 0;
}

// Handlers run with the window of the action; the bound device name may be
// the device's, which the opener gives as the window.
struct Named {
  const char* name;
  uit_action_fn function;
};
constexpr Named kHandlers[] = {
    {"close", on_close},
    {"refresh", on_refresh},
    {"db", on_db},
    {"expand_one", on_expand},
    {"expand_branch", on_expand},
    {"expand_all", on_expand_all},
    {"collapse_branch", on_collapse_branch},
    {"global_style", on_global_style},
    {"db_menu", on_db_menu},
    {"component_highlight", on_highlight},
    {"advanced", on_view},
    {"simple", on_view},
    {"show_all", on_show_all},
    {"attributes", on_modify},
    {"attr_modify", on_modify},
    {"actions", on_actions},
    {"collector", on_collector},
    {"collect_state", on_collect_state},
    {"find", on_find},
    {"find_text", on_find_text},
    {"finder", on_hot_key},
    {"show_focus", on_focus_report},
    {"resource", on_link},
    {"prev", on_link},
    {"next", on_link},
    {"child_menu", on_link},
    {"popup_menu", on_link},
    {"icon", on_image_link},
    {"cursor", on_image_link},
    {"style", on_style_link},
    {"action_copy", on_action_copy},
};

}  // namespace

std::u16string widen(const std::string& text) {
  WCHAR* wide = _ui_parser_narrow_to_wide(text.c_str(), nullptr);
  std::u16string out = wide != nullptr ? std::u16string(wide) : std::u16string();
  freemem(wide);
  return out;
}

std::string narrow(const char16_t* text) {
  char* n = _ui_parser_wide_to_narrow(text != nullptr ? text : u"");
  std::string out = n != nullptr ? n : "";
  freemem(n);
  return out;
}

DBHandle component_of(const char* window, const char* name) {
  const DBHandle device = _ui_krn_global_device_hash_find(window);
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (std::strcmp(window, name) == 0) return device;
  return _ui_krn_find_in_device(device, name);
}

int path_kind(const char* path) {
  const std::string p = path != nullptr ? path : "";
  for (int i = kKnownCount - 1; i > 0; --i) {
    const std::string& k = known(i);
    if (p.compare(0, k.size(), k) == 0) return i;
  }
  return 0;
}

DBHandle prepare_children(DBHandle key, bool rebuild) {
  const std::string path = db_key_path(key) != nullptr ? db_key_path(key) : "";
  if (path == known(3)) {
    const DBHandle styles = db_subkey_by_name(key, "UI_STYLES");
    if (styles != DB_HANDLE_ERROR) db_del_key(styles);
    if (rebuild) {
      const DBHandle made = db_add_subkey(key, "UI_STYLES", kSynthetic);
      if (made != DB_HANDLE_ERROR) db_add_subkey(made, "child", kSynthetic);
    }
  } else if (path == known(8)) {
    delete_children(key);
    if (rebuild) rebuild_styles(key);
  } else if (below(path, 8)) {
    delete_children(key);
    if (rebuild) {
      const int level = value_of(key, 0);
      const int index = value_of(key, 1);
      if (level == 0) {
        for (int part = 0; part < kPartCount; ++part) {
          if (own_state(index, part) < 0) continue;
          const char* name = _ui_style_part_name(part);
          if (name != nullptr) add_synthetic(key, name, 1, part, true);
        }
      } else if (level == 1) {
        const int style = value_of(db_parent_key(key), 1);
        for (int state = 0; state < kStateCount; ++state) {
          if (_ui_style_has_part_state(style, index, state) != style) continue;
          const char* name = _ui_style_state_name(index, state);
          if (name != nullptr) add_synthetic(key, name, 2, state, false);
        }
      }
    }
  }
  return db_first_subkey(key);
}

void fill(const char* window, const char* tree, const char* path, bool recursive, bool expand) {
  fill_path(window, tree, path != nullptr ? path : "", recursive, expand);
}

void collapse_node(const char* window, const char* tree, const char* path) {
  ui_do_operation(window, tree, UI_item_modify_Op, path, UI_expanded_Attr, 0, 0);
  const std::vector<std::string> children = node_children(window, tree, path);
  std::vector<const char*> names;
  for (const std::string& c : children) names.push_back(c.c_str());
  if (!names.empty()) ui_do_operation(window, tree, UI_delete_items_Op, static_cast<int>(names.size()), names.data());
  const DBHandle key = db_key_by_name(path);
  if (db_key_is_valid(key) != 0) prepare_children(key, false);
}

void set_inspected(DBHandle c) {
  Shared& s = shared();
  if (c == s.inspected) return;
  if (db_key_is_valid(s.cache) != 0) db_del_key(s.cache);
  s.cache = DB_HANDLE_ERROR;
  s.inspected = DB_HANDLE_ERROR;
  s.cached_device.clear();
  s.cached_component.clear();
  if (c == DB_HANDLE_ERROR) return;
  const DBHandle ui = db_key_by_name(known(1).c_str());
  const DBHandle old = db_subkey_by_name(ui, "UI_SPY_CACHE");
  if (old != DB_HANDLE_ERROR) db_del_key(old);
  s.cache = db_copy(ui, "UI_SPY_CACHE", c);
  s.inspected = c;
  const DBHandle device = _ui_krn_get_device(c);
  const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* n = db_key_name(c);
  s.cached_device = d != nullptr ? d : "";
  s.cached_component = n != nullptr ? n : "";
}

DBHandle cached_component(const char* device, const char* c) {
  const Shared& s = shared();
  if (s.cache == DB_HANDLE_ERROR || device == nullptr || c == nullptr) return DB_HANDLE_ERROR;
  return s.cached_device == device && s.cached_component == c ? s.cache : DB_HANDLE_ERROR;
}

DBHandle inspected() { return shared().inspected; }

const Highlight& highlight() { return shared().flash; }

ui_timer_t* flash_timer() { return shared().timer; }

void goto_key(void* state, const char* window, const char* tree, DBHandle key, const char* item, const char* path) {
  std::string p;
  if (path != nullptr) p = path;
  else if (const char* kp = db_key_path(key); kp != nullptr) p = kp;
  // Every ancestor is opened first.
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i] == '/') fill(window, tree, p.substr(0, i).c_str(), false, true);
  }
  fill(window, tree, p.c_str(), false, true);
  ui_modify(window, tree, UI_selected_name_Attr, p.c_str(), UI_tree_current_node_Attr, p.c_str(), 0);
  Record& r = record(state);
  r.item = item != nullptr ? item : "";
  show_selection(&r, window);
}

void remember_application_name(const char* name) { shared().app_name = name != nullptr ? name : ""; }

uit_action_fn handler(const char* control) {
  if (control == nullptr) return nullptr;
  for (const Named& n : kHandlers) {
    if (std::strcmp(n.name, control) == 0) return n.function;
  }
  return nullptr;
}

void fill_tree(void* state, const char* window) {
  Record& r = record(state);
  const char* scheme = nullptr;  // the colour table's own text
  ui_global_inquire(UI_color_scheme_Attr, &scheme, 0);
  r.scheme = scheme != nullptr ? scheme : "";
  ui_do_operation(window, kTree, UI_insert_item_Op, nullptr, "/", 0);
  fill(window, kTree, "/", false, true);
  fill(window, kTree, known(1).c_str(), false, true);
  r.current = DB_HANDLE_ERROR;
  show_selection(&r, window);
}

int node_int(const char* window, const char* tree, const std::string& node, int attribute) {
  int v = 0;
  ui_do_operation(window, tree, UI_item_inquire_Op, node.c_str(), attribute, &v, 0);
  return v;
}

std::vector<std::string> node_children(const char* window, const char* tree, const std::string& node) {
  int count = 0;
  char** names = nullptr;
  std::vector<std::string> out;
  if (ui_do_operation(window, tree, UI_item_inquire_Op, node.c_str(), UI_child_names_Attr, &count, &names, 0) != 0)
    return out;
  for (int i = 0; names != nullptr && i < count; ++i) {
    out.emplace_back(names[i] != nullptr ? names[i] : "");
    freemem(names[i]);
  }
  freemem(names);
  return out;
}

}  // namespace spy
