// UI state files (".uis"): the entries the state collector writes for
// its checked components and attributes, and the scanner that reads them
// back. A state file comes from anywhere, so every word is read with a
// bound: an over-long word drops what it would have named and the rest of
// the file still loads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/zfaio.h"
#include "rtlcore/memmgr.h"
#include "uiresources/respath.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "coreservices/zelfunc.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uispy_internal.h"

namespace spy {
namespace {

// Turns chosen attribute values of live components into parenthesised text entries, and reads such
// text back into component handles and attribute ids. The dialog keeps no list of its own: its
// tree is the state, with component nodes under "root" that carry the handle as user data and
// attribute nodes below them that carry the attribute id. Loading runs from scan_state_text
// through load_state_text into collector_add, which fills the tree; saving walks the checked nodes
// in collector_state_text and writes each component with state_entry_text. collector_open has to
// create the dialog and the "root" node before collector_add can place anything.
constexpr int kLastListedId = 558;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The next blank-delimited word from at, not past end: false when there
// is none or it is longer than kMaxStateWord; at moves past the word.
bool next_word(std::string_view text, size_t* at, size_t end, std::string* word) {
  size_t i = *at;
  while (i < end && blank(text[i])) ++i;
  const size_t start = i;
  while (i < end && !blank(text[i])) ++i;
  *at = i;
  // The caller's position has already moved when this fails, so a scan goes on behind an over-long
  // word, not inside it. The output word keeps its old content in that case.
  if (i == start || i - start > kMaxStateWord) return false;
  word->assign(text.substr(start, i - start));
  return true;
}

// Drops one leading underscore, so "_foo" becomes "foo". The name must not be null. Writer and
// loader both use this shortened form, so a change here has to fit both.
std::string name_without_mark(const char* name) { return name[0] == '_' ? name + 1 : name; }

bool image_attribute(const std::string& name) {
  static const char* const kImages[] = {"Bitmap", "Images", "Selected_image", "Unselected_image", "Dont_care_image",
                                        "ItemImage", "GroupImages", "Cursor", "SymbolImages", "DragCursor",
                                        "IllegalDragCursor", "GifImage", "TitleBarImage"};
  for (const char* n : kImages) {
    if (name == n) return true;
  }
  return false;
}

// An image name as saved: marked when the image cannot be had.
std::string image_text(DBHandle c, const char* name) {
  if (name == nullptr || *name == '\0') return name != nullptr ? name : "";
  ui_styles_upcalls_current()._ui_image_load(name, _ui_krn_get_res_search_id(c));
  int size[4] = {0, 0, 0, 0}, hot_spot[4] = {0, 0, 0, 0};
  if (ui_global_do_operation(UI_global_get_image_info_Op, name, size, hot_spot) != 0)
    return std::string(name) + " (NOT FOUND)";
  return name;
}

// Adds one value with its leading blank. scan_state_text flips its quote state at each quote that
// has no active backslash, so a quote inside the value has to leave escape_text escaped; otherwise
// brackets later in the value would count towards the depth.
void quoted(std::string* out, const std::u16string& text) {
  *out += " \"";
  *out += narrow(escape_text(text).c_str());
  *out += '"';
}

}  // namespace

// A single pass that tracks bracket depth outside quotes: depth 1 opens a component entry, depth 2
// an attribute, and deeper brackets are just counted. From "(Label d/c", a new line, "(c.Rows 3)"
// and ")" it returns one entry with device "d", component "c" and attribute "Rows". Values are
// passed over. An entry is stored when its closing bracket is met, so one cut off by the end of
// the text is left out.
std::vector<StateEntry> scan_state_text(std::string_view text,
                                        const std::function<bool(const std::string&, const std::string&)>& known) {
  std::vector<StateEntry> entries;
  int depth = 0;
  bool in_quote = false, escape = false;
  bool open = false;  // inside an entry whose component is known
  StateEntry entry;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Two backslashes cancel out: a quote after a pair of them still ends the string, a quote
    // after a single one doesn't. The flag is dropped at the next character of another sort, so it
    // reaches just one character.
    if (c == '\\') {
      escape = !escape;
      ++i;
      continue;
    }
    if (c == '"') {
      if (!escape) in_quote = !in_quote;
      escape = false;
      ++i;
      continue;
    }
    escape = false;
    if (in_quote || (c != '(' && c != ')')) {
      ++i;
      continue;
    }
    ++i;
    if (c == ')') {
      // A closing bracket at depth 0 is ignored, so the depth can't fall below zero and a stray
      // one doesn't spoil the entries after it.
      if (depth > 0 && --depth == 0) {
        if (open) entries.push_back(std::move(entry));
        open = false;
        entry = StateEntry{};
      }
      continue;
    }
    ++depth;
    if (depth == 1) {
      // The header: the class and "device/component", on the rest of the line.
      size_t end = text.find('\n', i);
      if (end == std::string_view::npos) end = text.size();
      std::string cls, path;
      size_t at = i;
      open = false;
      entry = StateEntry{};
      if (next_word(text, &at, end, &cls) && next_word(text, &at, end, &path)) {
        // The split is at the first slash: "d/a/b" gives device "d" and component "a/b". A path
        // without a slash leaves the entry closed, and its attributes are then counted but not
        // kept.
        const size_t slash = path.find('/');
        if (slash != std::string::npos) {
          entry.device = path.substr(0, slash);
          entry.component = path.substr(slash + 1);
          open = !known || known(entry.device, entry.component);
        }
      }
      // The rest of the header line is skipped unread, brackets included, so attributes have to
      // start on a later line. The newline that state_entry_text puts after its header is needed
      // for this.
      i = end;
    } else if (depth == 2 && open) {
      std::string word;
      size_t at = i;
      if (next_word(text, &at, text.size(), &word)) {
        const size_t dot = word.rfind('.');
        entry.attributes.push_back(dot != std::string::npos ? word.substr(dot + 1) : word);
      }
      i = at;
    }
  }
  return entries;
}

// Gives one result per entry whose component exists now, in file order; two entries for the same
// component stay separate, and an entry with no recognised attribute still comes back with an
// empty id list. The component is looked up once as the filter and again for its handle.
std::vector<LoadedState> load_state_text(std::string_view text) {
  std::vector<LoadedState> out;
  const auto found = [](const std::string& d, const std::string& c) {
    return _ui_mgr_find_component(d.c_str(), c.c_str()) != DB_HANDLE_ERROR;
  };
  for (const StateEntry& e : scan_state_text(text, found)) {
    LoadedState s;
    s.component = _ui_mgr_find_component(e.device.c_str(), e.component.c_str());
    for (const std::string& word : e.attributes) {
      // The name of an id is asked for per component, so each word is tried against the ids 0 to
      // 558 of that component. The first match wins, and a word that matches none is dropped.
      for (int id = 0; id <= kLastListedId; ++id) {
        const char* name = _ui_krn_attr_name(s.component, id);
        if (name != nullptr && *name != '\0' && name_without_mark(name) == word) {
          s.ids.push_back(id);
          break;
        }
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Builds the text of one component, or an empty string for a handle that isn't valid. A Label "c"
// in device "d" with an integer Rows of 3 gives "(Label d/c", then an indented "(c.Rows 3)", then
// ")" and an empty line. Ids with no name, no data type or a type code of 0 are left out, as are
// underscore names for which _ui_krn_appl_attr_exists answers 0.
std::string state_entry_text(DBHandle c, const int* ids, int count) {
  const DBHandle q = db_key_is_valid(c) != 0 ? c : DB_HANDLE_ERROR;
  if (q == DB_HANDLE_ERROR) return "";
  const DBHandle device = _ui_krn_get_device(c);
  const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* n = db_key_name(c);
  const char* cls = _ui_krn_get_type_name(c);
  const std::string name = n != nullptr ? n : "";
  std::string out = "(" + std::string(cls != nullptr ? cls : "") + " " + (d != nullptr ? d : "") + "/" + name + "\n";
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    const char* raw = _ui_krn_attr_name(c, id);
    int code = 0;
    if (raw == nullptr || *raw == '\0' || _ui_krn_attr_data_type(id, &code) != 0 || code == 0) continue;
    if (raw[0] == '_' && _ui_krn_appl_attr_exists(c, id) == 0) continue;
    const std::string attr = name_without_mark(raw);
    out += "    (" + name + "." + attr;
    // The low byte of the code is the kind and bit 0x100 marks an array, so 0x103 is an array of
    // kind 3. The casts below fix the storage: 2 is a double, 3 narrow text, 4 wide text, 5 a
    // pointer, arrays of 6 or 7 hold bytes and of 8 shorts, and the rest are read as int.
    const int kind = code & 0xFF;
    const bool array = (code & 0x100) != 0;
    void* value = nullptr;
    double number = 0.0;
    int scalar = 0;
    int elements = 1;
    // The address passed must fit the kind: a double, an int or a pointer. Arrays and texts come
    // back as a pointer, and for an array the return value is the element count that drives the
    // loop below; a single value keeps the count of 1.
    if (db_value_by_name(c, id) != DB_HANDLE_ERROR) {
      if (array) elements = _ui_attr_retrieve(c, id, &value);
      else if (kind == 2) _ui_attr_retrieve(c, id, &number);
      else if (kind == 1 || kind >= 6) _ui_attr_retrieve(c, id, &scalar);
      else _ui_attr_retrieve(c, id, &value);
    } else {
      elements = 0;
    }
    char buffer[64];
    for (int e = 0; e < elements; ++e) {
      switch (kind) {
        case 2: {
          const double v = array ? static_cast<const double*>(value)[e] : number;
          std::snprintf(buffer, sizeof buffer, " %g", v);
          out += buffer;
          break;
        }
        case 3: case 4: {
          const void* t = array ? static_cast<void* const*>(value)[e] : value;
          std::u16string text;
          if (kind == 3) {
            const char* s = static_cast<const char*>(t);
            text = widen(image_attribute(attr) ? image_text(c, s) : (s != nullptr ? s : ""));
          } else if (t != nullptr) {
            text = static_cast<const char16_t*>(t);
          }
          quoted(&out, text);
          break;
        }
        case 5: break;  // a pointer means nothing in another process
        default: {
          int v = scalar;
          if (array) {
            // Array elements have their own widths; reading bytes as int would join four of them
            // into one number. Bytes are signed here, so 0xFF is written as -1.
            if (kind == 6 || kind == 7) v = static_cast<const int8_t*>(value)[e];
            else if (kind == 8) v = static_cast<const int16_t*>(value)[e];
            else v = static_cast<const int*>(value)[e];
          }
          std::snprintf(buffer, sizeof buffer, " %d", v);
          out += buffer;
          break;
        }
      }
    }
    out += ")\n";
  }
  out += ")\n\n";
  return out;
}

}  // namespace spy

// ---- The collector dialog ----------------------------------------------------------------

namespace spy {
namespace {

constexpr const char* kCollector = "uispy_collector";
constexpr const char kDeveloperOption[] = "UI_SPY_DEVELOPER";
constexpr const char* kTreeName = "components";
constexpr int kGreyText = 23;

constexpr const char kCollectorText[] = R"RES((Dialog uispy_collector
 (Components (Tree components) (PushButton load) (PushButton load_attrs) (PushButton add) (PushButton remove)
  (PushButton save) (PushButton close) (CheckButton show_all))
 (Resources (.Label "State Collector") (.AcceleratorCode 65536)
  (components.SelectionPolicy 4) (components.Columns 16) (components.ListType 2) (components.TreeLinkStyle 95)
  (components.SelectionVisible 0) (components.TreeDisplayRoot 0) (components.AutoCheck 1)
  (load.Label "&Load...") (load.Bitmap "UI dir open image")
  (load.HelpText "Load a list of components into the collector from a previously-recorded state file")
  (load_attrs.Label "&Load...") (load_attrs.Bitmap "UI dir open image")
  (load_attrs.HelpText "Load a list of components into the collector from a previously-recorded state file")
  (add.Label "&Add...") (add.HelpText "Find and add a component to the collector")
  (remove.Label "&Remove") (remove.HelpText "Remove the selected components from the collector")
  (save.Label "&Save...") (save.HelpText "Save the states of the checked components in the collector")
  (close.Label "Close") (show_all.Label "Sho&w unmodified attributes")
  (show_all.HelpText "Show all attributes in the collector")
  (.Layout (Grid (Rows 1 0 0 0 0 0 0 0) (Cols 1) components load load_attrs add remove save show_all close))))
)RES";

// Attributes that change with every look or mean nothing saved.
bool never_listed(int id) {
  return id == UI_selected_items_Attr || id == UI_selectable_items_Attr || id == UI_selected_name_Attr ||
         id == UI_selected_item_Attr || id == UI_cmd_update_mode_Attr;
}


bool node_exists(const std::string& node) {
  int exists = 0;
  return ui_do_operation(kCollector, kTreeName, UI_tree_node_exist_Op, node.c_str(), &exists) == 0 && exists != 0;
}

void set_sensitive(const char* button, bool on) {
  int now = -1;
  ui_inquire(kCollector, button, UI_sensitive_Attr, &now, 0);
  if (now != (on ? 1 : 0)) ui_modify(kCollector, button, UI_sensitive_Attr, on ? 1 : 0, 0);
}

void update_buttons() {
  bool any_selected = false;
  const DBHandle tree = component_of(kCollector, kTreeName);
  const int n = tree != DB_HANDLE_ERROR ? _ui_attr_count(tree, UI_selected_names_Attr) : 0;
  auto** selected = tree != DB_HANDLE_ERROR ? static_cast<char**>(_ui_attr_retrieve_ptr(tree, UI_selected_names_Attr))
                                            : nullptr;
  const std::vector<std::string> components = node_children(kCollector, kTreeName, "root");
  for (int i = 0; selected != nullptr && i < n; ++i) {
    for (const std::string& c : components) any_selected = any_selected || (selected[i] != nullptr && c == selected[i]);
  }
  bool any_checked = false;
  // Mixed counts as checked: a component with some of its attributes checked has something to
  // save. collector_state_text uses the same test, and the two have to stay in step.
  for (const std::string& c : components)
    any_checked = any_checked || node_int(kCollector, kTreeName, c, UI_mixed_value_Attr) != 0 ||
                  node_int(kCollector, kTreeName, c, UI_set_Attr) != 0;
  set_sensitive("remove", any_selected);
  set_sensitive("save", any_checked);
}

void exit_collector(void*, void*) { ui_exit_device(kCollector, 0); }

void on_remove(void*, void*) {
  const DBHandle tree = component_of(kCollector, kTreeName);
  std::vector<std::string> selected;
  const int n = _ui_attr_count(tree, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(tree, UI_selected_names_Attr));
  // The names are copied before the first deletion, because the array belongs to the tree and
  // deleting nodes may change its selection.
  for (int i = 0; names != nullptr && i < n; ++i) selected.emplace_back(names[i] != nullptr ? names[i] : "");
  for (size_t i = selected.size(); i-- > 0;) {
    char* parent = nullptr;
    ui_do_operation(kCollector, kTreeName, UI_item_inquire_Op, selected[i].c_str(), UI_parent_name_Attr, &parent, 0);
    // Attribute nodes have a component node as their parent, so a selected one stays. The parent
    // name is ours to free on each round.
    if (parent != nullptr && std::strcmp(parent, "root") == 0)
      ui_do_operation(kCollector, kTreeName, UI_delete_item_Op, selected[i].c_str());
    freemem(parent);
  }
  update_buttons();
}

void on_refresh(void*, void*) {
  for (const std::string& c : node_children(kCollector, kTreeName, "root")) {
    int key = 0;
    ui_do_operation(kCollector, kTreeName, UI_item_inquire_Op, c.c_str(), UI_user_data_Attr, &key, 0);
    collector_add(kCollector, static_cast<DBHandle>(key), nullptr, 0);
  }
}

void on_add(void*, void*) { collector_add(kCollector, DB_HANDLE_ERROR, nullptr, 0); }

void on_update(void*, void*) { update_buttons(); }

const char* const kStatePatterns[] = {"*.UIS", "*"};
const char16_t* const kStateLabels[] = {u"UI State Files (*.uis)", u"All Files (*)"};

// Load: the file's components with their modified attributes checked as
// well; load_attrs: with exactly the file's attributes checked.
void on_load(void*, void* exact) {
  char* name = ui_file_select_dialog(u"Load State", 2, kStatePatterns, kStateLabels, "*.UIS", nullptr, nullptr,
                                     UI_FILE_MUST_EXIST | UI_FILE_KEEP_CWD);
  if (name == nullptr) return;
  char* text = nullptr;
  int length = 0, encoding = 0;
  ZfaReadRefusal refusal;
  const int read = zfa_read_whole_path_capped(name, "r", UI_TEXT_FILE_CAP, &text, &length, &encoding, &refusal);
  if (refusal.why != plat::FileRefusal::none && refusal.why != plat::FileRefusal::cannot_open)
    _ui_report_refused_file(name, refusal.why, UI_TEXT_FILE_CAP, refusal.error);
  freemem(name);
  if (read != 0 || text == nullptr) {
    freemem(text);
    return;
  }
  // The length counts the terminator the read adds.
  const size_t size = length > 0 ? static_cast<size_t>(length) - (text[length - 1] == '\0' ? 1 : 0) : 0;
  const std::vector<LoadedState> loaded = load_state_text(std::string_view(text, size));
  freemem(text);
  for (const LoadedState& s : loaded) {
    std::vector<int> ids = s.ids;
    // The list needs the -1 that in_id_list stops at; the count passed on leaves it out. A count
    // above 0 tells collector_add to leave attributes outside the list unchecked in the rows it
    // inserts, so it is 0 for the plain load.
    ids.push_back(-1);
    collector_add(kCollector, s.component, ids.data(), exact != nullptr ? static_cast<int>(s.ids.size()) : 0);
  }
}

void on_save(void*, void*) {
  char* name = ui_file_select_dialog(u"Save State", 2, kStatePatterns, kStateLabels, "*.UIS", nullptr, nullptr,
                                     UI_FILE_ASK_REPLACE | UI_FILE_KEEP_CWD);
  if (name == nullptr) return;
  write_whole_file(name, collector_state_text(), true);
  freemem(name);
}

void on_expand_collapse(void*, void* expand) {
  const DBHandle tree = component_of(kCollector, kTreeName);
  const char* node = tree != DB_HANDLE_ERROR ? static_cast<const char*>(_ui_attr_retrieve_ptr(tree, UI_tree_exp_col_node_Attr))
                                             : nullptr;
  if (node != nullptr)
    ui_do_operation(kCollector, kTreeName, UI_item_modify_Op, node, UI_expanded_Attr, expand != nullptr ? 1 : 0, 0);
}

// Whether the list, ended by -1, holds the id.
bool in_id_list(const int* ids, int id) {
  for (const int* at = ids; at != nullptr && *at != -1; ++at) {
    if (*at == id) return true;
  }
  return false;
}

}  // namespace

std::vector<ListedAttribute> list_attributes(DBHandle c) {
  std::vector<ListedAttribute> out;
  if (db_key_is_valid(c) == 0) return out;
  const int values = db_num_values(c);
  for (int i = 0; i < values; ++i) {
    int id = 0;
    if (_ui_krn_attr_by_index(c, i, &id) == DB_HANDLE_ERROR || never_listed(id)) continue;
    const char* raw = _ui_krn_attr_name(c, id);
    int code = 0;
    if (raw == nullptr || *raw == '\0' || _ui_krn_attr_data_type(id, &code) != 0 || code == 0) continue;
    if (raw[0] == '_' && _ui_krn_appl_attr_exists(c, id) == 0) continue;
    if ((code & 0xFF) == 5) continue;  // pointers mean nothing saved
    // Carries the value to attr_is_default in one word: an int as itself; a double, text or array
    // as an address. number is declared outside the branches because its address is still in use
    // at that call.
    intptr_t word = 0;
    double number = 0.0;
    int count = 0;
    if ((code & 0x100) != 0) {
      void* array = nullptr;
      count = _ui_attr_retrieve(c, id, &array);
      word = reinterpret_cast<intptr_t>(array);
    } else if ((code & 0xFF) == 2) {
      _ui_attr_retrieve(c, id, &number);
      word = reinterpret_cast<intptr_t>(&number);
    } else if ((code & 0xFF) == 3 || (code & 0xFF) == 4) {
      void* text = nullptr;
      _ui_attr_retrieve(c, id, &text);
      word = reinterpret_cast<intptr_t>(text);
    } else {
      int v = 0;
      _ui_attr_retrieve(c, id, &v);
      word = v;
    }
    ListedAttribute a{id, name_without_mark(raw), attr_is_default(c, id, word, count) == 0};
    // Inserting at the lower bound keeps the list sorted at each step; collector_add needs the
    // order to place its rows.
    const auto at = std::lower_bound(out.begin(), out.end(), a,
                                     [](const ListedAttribute& x, const ListedAttribute& y) { return x.name < y.name; });
    out.insert(at, a);
  }
  return out;
}

// Adds a component and its attribute rows, or goes over the rows of one already there. With
// DB_HANDLE_ERROR it runs the finder first and does nothing when no component is picked. collector
// is handed to the finder as its caller; the tree changed is the one of kCollector in each case.
// The return value is 0 on every path.
int collector_add(const char* collector, DBHandle c, const int* ids, int count) {
  const std::string d = collector != nullptr ? collector : kCollector;
  if (c == DB_HANDLE_ERROR) {
    c = find_component_for(d.c_str());
    if (c == DB_HANDLE_ERROR) return 0;
  }
  // Drawing stays off until the loop is done. No path between here and the matching call returns,
  // so the tree isn't left frozen.
  ui_modify(kCollector, kTreeName, UI_tree_redraw_Attr, 0, 0);
  const DBHandle device = _ui_krn_get_device(c);
  const char* dn = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* cn = db_key_name(c);
  const std::string device_name = dn != nullptr ? dn : "", component_name = cn != nullptr ? cn : "";
  const std::string node = device_name + "/" + component_name;
  // The node name "device/component" is the identity, so adding a component twice doesn't give it
  // two nodes. The label turns it round: "component@device".
  if (!node_exists(node)) {
    const char* type = _ui_krn_get_type_name(c);
    const std::u16string label = widen(component_name + "@" + device_name);
    const std::u16string help = widen("Device: " + device_name + "\nComponent: " + component_name +
                                      "\nClass: " + (type != nullptr ? type : ""));
    ui_do_operation(kCollector, kTreeName, UI_insert_item_Op, nullptr, node.c_str(), UI_parent_name_Attr, "root",
                    UI_relative_placement_Attr, 0, UI_label_Attr, label.c_str(), UI_help_text_Attr, help.c_str(),
                    UI_set_Attr, 1, UI_expanded_Attr, 0, UI_user_data_Attr, static_cast<int>(c), 0);
  }
  int show_all = 0;
  ui_inquire(kCollector, "show_all", UI_set_Attr, &show_all, 0);
  std::string previous;
  for (const ListedAttribute& a : list_attributes(c)) {
    const std::string name = node + " " + a.name;
    const bool exists = node_exists(name);
    // shown and checked are worked out for each attribute: a new unmodified one with show_all off
    // gets neither and no row, a new modified one gets both. With a count above 0, a new modified
    // attribute outside the list is inserted unchecked. A present row that is unmodified and
    // unchecked is deleted once show_all is off, unless the list names it.
    bool checked = exists ? node_int(kCollector, kTreeName, name, UI_set_Attr) != 0 : a.modified;
    bool shown = show_all != 0 || checked || a.modified;
    if (in_id_list(ids, a.id)) {
      shown = checked = true;
    } else if (count > 0) {
      checked = false;
    }
    if (exists && !shown) {
      ui_do_operation(kCollector, kTreeName, UI_delete_item_Op, name.c_str());
      continue;
    }
    if (!exists && shown) {
      ui_do_operation(kCollector, kTreeName, UI_insert_item_Op, previous.empty() ? nullptr : previous.c_str(),
                      name.c_str(), UI_parent_name_Attr, node.c_str(), UI_label_Attr, widen(a.name).c_str(),
                      UI_set_Attr, checked ? 1 : 0, UI_user_data_Attr, a.id, UI_foreground_color_Attr,
                      a.modified ? -1 : kGreyText, 0);
    }
    if (shown) previous = name;
  }
  ui_modify(kCollector, kTreeName, UI_tree_redraw_Attr, 1, 0);
  update_buttons();
  return 0;
}

// Writes the checked components with their checked attributes, in tree order. A component without
// a checked attribute adds nothing, and one destroyed since it was added gives an empty text
// through the handle test in state_entry_text.
std::string collector_state_text() {
  std::string out;
  for (const std::string& c : node_children(kCollector, kTreeName, "root")) {
    if (node_int(kCollector, kTreeName, c, UI_mixed_value_Attr) == 0 &&
        node_int(kCollector, kTreeName, c, UI_set_Attr) == 0)
      continue;
    int key = 0;
    ui_do_operation(kCollector, kTreeName, UI_item_inquire_Op, c.c_str(), UI_user_data_Attr, &key, 0);
    std::vector<int> ids;
    for (const std::string& a : node_children(kCollector, kTreeName, c)) {
      if (node_int(kCollector, kTreeName, a, UI_set_Attr) == 0) continue;
      int id = 0;
      ui_do_operation(kCollector, kTreeName, UI_item_inquire_Op, a.c_str(), UI_user_data_Attr, &id, 0);
      ids.push_back(id);
    }
    if (!ids.empty()) out += state_entry_text(static_cast<DBHandle>(key), ids.data(), static_cast<int>(ids.size()));
  }
  return out;
}

int collector_open(DBHandle c) {
  // Where the product's palettes are bound, only a developer may collect
  // states, unless a trail is being played.
  int playing = 0;
  ui_global_inquire(UI_trail_playback_Attr, &playing, 0);
  if (playing == 0 && zel_is_bound("_dui_find_palette") != 0 && _ui_getenv_hidden(kDeveloperOption) == nullptr) {
    ui_message_dialog(UI_MSGBOX_ERROR, u"", u"Access denied", nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK);
    return -1;
  }
  const int created = ui_create_device_from_string(kCollector, kCollector, kCollectorText);
  if (created != 0) return created;
  ui_add_action(kCollector, kCollector, UI_Close_Action, exit_collector, nullptr, nullptr);
  ui_add_action(kCollector, "close", UI_Activate_Action, exit_collector, nullptr, nullptr);
  ui_add_action(kCollector, "show_all", UI_Activate_Action, on_refresh, nullptr, nullptr);
  ui_add_action(kCollector, "add", UI_Activate_Action, on_add, nullptr, nullptr);
  ui_add_action(kCollector, "remove", UI_Activate_Action, on_remove, nullptr, nullptr);
  ui_add_action(kCollector, "load", UI_Activate_Action, on_load, nullptr, nullptr);
  ui_add_action(kCollector, "load_attrs", UI_Activate_Action, on_load, nullptr, reinterpret_cast<void*>(1));
  ui_add_action(kCollector, "save", UI_Activate_Action, on_save, nullptr, nullptr);
  ui_add_action(kCollector, kTreeName, UI_Expand_Action, on_expand_collapse, nullptr, reinterpret_cast<void*>(1));
  ui_add_action(kCollector, kTreeName, UI_Collapse_Action, on_expand_collapse, nullptr, nullptr);
  ui_add_action(kCollector, kTreeName, UI_Select_Action, on_update, nullptr, nullptr);
  ui_add_action(kCollector, kTreeName, UI_Update_Action, on_update, nullptr, nullptr);
  // One of the two load buttons is visible: load while a trail plays, load_attrs otherwise. The
  // pair differs in the user data registered above, which makes on_load exact.
  ui_modify(kCollector, "load", UI_always_available_Attr, 1, UI_visible_Attr, playing != 0 ? 1 : 0, 0);
  ui_modify(kCollector, "load_attrs", UI_always_available_Attr, 1, UI_visible_Attr, playing != 0 ? 0 : 1, 0);
  ui_do_operation(kCollector, kTreeName, UI_insert_item_Op, nullptr, "root", UI_expanded_Attr, 1, 0);
  update_buttons();
  // Without this test a start with no component would open the finder through collector_add before
  // the collector itself is up.
  if (c != DB_HANDLE_ERROR) collector_add(kCollector, c, nullptr, 0);
  ui_activate_device(kCollector);
  ui_destroy_device(kCollector);
  return 0;
}

}  // namespace spy
