// The inspector ("UI Spy"): what its sources share. The opener in the
// resource layer creates the window from spy::resource_text(), binds each
// control to spy::handler(name) with its own state record and calls
// spy::fill_tree; everything else runs in the handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uikernel/db.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/timers.h"

namespace spy {

constexpr const char* kDesktop = "UI Desktop";
std::u16string widen(const std::string& text);
std::string narrow(const char16_t* text);
/// A window's component by name (the window itself by its own name).
DBHandle component_of(const char* window, const char* name);

/// The inspector dialog's resource text, held in the program.
const char* resource_text();
/// The handler of a control by its name, or null for an unknown name.
uit_action_fn handler(const char* control);
/// Fills a newly opened window's tree and shows its (empty) selection.
void fill_tree(void* state, const char* window);

/// The name ui_initialize was given, which labels "/UI".
void remember_application_name(const char* name);

/// Index of the longest well-known database path that prefixes path.
int path_kind(const char* path);
/// Adds the child keys of path's key as nodes below path's node.
void fill(const char* window, const char* tree, const char* path, bool recursive, bool expand);
/// Brings the synthetic style keys below key up to date (rebuild) or
/// removes them; the key's first child.
DBHandle prepare_children(DBHandle key, bool rebuild);
/// Collapses a node and drops its child nodes.
void collapse_node(const char* window, const char* tree, const char* path);
/// Makes a component the inspected one (its cache copy under /UI), or
/// drops it with DB_HANDLE_ERROR.
void set_inspected(DBHandle component);
/// The cache copy when both names are the cached ones.
DBHandle cached_component(const char* device, const char* component);
/// The inspected component (the original key), or DB_HANDLE_ERROR.
DBHandle inspected();

/// The shown highlight rectangle and the flashes left (tests read them).
struct Highlight {
  int x = 0, y = 0, width = 0, height = 0;
  int blinks = 0;
};
const Highlight& highlight();
/// The running flash's timer, or null.
ui_timer_t* flash_timer();
/// Expands the tree down to key (or path when given), selects its node and
/// shows it; item names the picked item inside the component.
void goto_key(void* state, const char* window, const char* tree, DBHandle key, const char* item, const char* path);

/// The component page: the simple or the advanced view, as selected; the
/// advanced view lists the attributes of the item named.
void show_component(const char* window, DBHandle component, const char* item = nullptr);
/// A text attribute as the page shows it (the cache copy's for the
/// inspected component).
std::string shown_text(DBHandle component, int attribute);
/// The name of an enumerated attribute's value, or null.
const char* enum_value_name(const char* attribute, int value);
/// Control characters, quotes and backslashes written with a backslash.
std::u16string escape_text(const std::u16string& text);
/// 1 when the value (an int, a pointer to the double, a text or an array
/// of count elements) equals the component's class default, else 0.
int attr_is_default(DBHandle component, int id, intptr_t value, int count);
/// The "Modify Attribute" editor for the attribute selected in the
/// window's list; -1 when there is nothing to edit.
int modify_attribute(const char* window, DBHandle component, const char* item = nullptr);

/// The finder's handlers: Find Component, Find Text (closing a window
/// opened hidden), the desktop hot key and the focus report.
int on_find(const char* window, const char* component, int action, void* state, void* data2);
int on_find_text(const char* window, const char* component, int action, void* state, void* hidden);
int on_hot_key(const char* device, const char* component, int action, void* state, void* window);
int on_focus_report(const char* window, const char* component, int action, void* state, void* data2);
/// The open finder's timer that opens the menu of the component the drag
/// rests on, or null (tests read it).
ui_timer_t* finder_menu_timer();

/// A state file's words are at most this long; a longer one names nothing.
constexpr size_t kMaxStateWord = 255;
/// One entry of a state file: its device and component and the attribute
/// names of its lines.
struct StateEntry {
  std::string device, component;
  std::vector<std::string> attributes;
};
/// An item attribute of a tree node in a window's Tree, 0 when it has none.
int node_int(const char* window, const char* tree, const std::string& node, int attribute);
/// The names of a tree node's children in a window's Tree.
std::vector<std::string> node_children(const char* window, const char* tree, const std::string& node);

/// The entries of a state file's text whose component known accepts
/// (every one without it); any text is safe to scan.
std::vector<StateEntry> scan_state_text(
    std::string_view text, const std::function<bool(const std::string&, const std::string&)>& known = nullptr);
/// The entries naming live components, with their attribute ids.
struct LoadedState {
  DBHandle component = DB_HANDLE_ERROR;
  std::vector<int> ids;
};
std::vector<LoadedState> load_state_text(std::string_view text);
/// A component's state file entry for the attributes ids.
std::string state_entry_text(DBHandle component, const int* ids, int count);

/// A colour value's name (has_text false for a value without one).
std::string color_text(int value, bool* has_text);
/// The encoding of a font style word, empty for an unknown one.
std::string encoding_name(int style);
/// "Bold Italic" and the like; empty for a word without a style.
std::string font_style_text(int style);
/// "%.0lf point", or "Scalable" for size 0.
std::string point_size_text(double size);
/// "(x, y)" of a hot spot counted row by row, "- n/a -" without one.
std::string hot_spot_text(int hot_spot, int width);
/// The kernel databases' pages.
void show_font_classes(const char* window);
void show_font(const char* window, DBHandle font);
void show_colors(const char* window);
void show_image(const char* window, DBHandle image);
/// A part or state node's style, part and state (the part -1 and the
/// state 0 for a style node); false for another key.
bool style_node_ids(DBHandle key, int* style, int* part, int* state);
/// The colours and margins of a style part in a state.
void show_style(const char* window, DBHandle key);

/// Shows the action list's function names from now on (flag set for the
/// windows still to come).
int show_function_names(const char* window, DBHandle component, const char* item, int* flag);

/// A component's attribute as the collector lists it.
struct ListedAttribute {
  int id;
  std::string name;  // without a leading '_'
  bool modified;
};
/// The attributes worth collecting, sorted by name.
std::vector<ListedAttribute> list_attributes(DBHandle component);
/// The state collector: a dialog gathering components and their chosen
/// attributes, run until closed (with a component to start with).
int collector_open(DBHandle component);
/// Adds or refreshes a component in the open collector (asking the finder
/// without one); the attributes of ids (ended by -1) are shown checked, and
/// with a count above 0 no others are.
int collector_add(const char* collector, DBHandle component, const int* ids, int count);
/// What saving the open collector writes.
std::string collector_state_text();
/// The finder in component mode for a dialog other than the inspector.
DBHandle find_component_for(const char* caller);

/// The key of a window's one selected tree node, else DB_HANDLE_ERROR.
DBHandle selected_key(const char* window);
/// Draws the selected style part into the style page's sample area.
void draw_style_sample(const char* window);
/// The handler of a control by its name: the file outputs' and the
/// sample areas' own, else that of spy::handler.
uit_action_fn window_handler(const char* control);
/// Writes bytes as the whole file at path through a temporary beside it,
/// renamed over it at the end, so that a failure leaves what was there.
bool write_whole_file(const std::string& path, std::string_view bytes, bool text);
/// The format code of a snapshot file by its name's extension.
int snapshot_format(const char* file_name);
/// The memory report of the component database: "ui_memory.txt", shown,
/// or the standard output when that file cannot be written.
void write_memory_report();


}  // namespace spy

namespace pub {
/// Takes out a callback added through the tools' row with the same
/// function and data.
int remove_tools_callback(const char* device, const char* component, int action, uit_action_fn function, void* data,
                          void* data2);
/// Takes out the action bound through the tools' row.
int remove_tools_action(const char* device, const char* component, int action);
}  // namespace pub
