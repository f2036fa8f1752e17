// What the containers and value classes share: reading and storing their
// attributes, and the class records they register when their methods are
// asked for. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "plat/window.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/user_class.h"
#include "uiplatform/view_tree.h"

namespace ctnr {

/// An int attribute, fallback where c has none.
int get(DBHandle c, int attribute, int fallback = 0);
/// Stores an int without the class's checks; 0 or -1.
int put(DBHandle c, int attribute, intptr_t value);
void* get_ptr(DBHandle c, int attribute);
/// The component's path for messages ("" without one).
const char* path(DBHandle c);
bool realized(DBHandle c);
bool managed(DBHandle c);

struct class_tables {
  /// The caller named in failure messages.
  const char* fn;
  int class_id;
  const ui_class_attr_name* private_names;
  const ui_attr_default* defaults;
  std::span<const int> appl_attrs;
  std::span<const int> operations;
  /// Actions whose trail lines carry the attributes of carried.
  std::initializer_list<int> carrying;
  std::span<const int> carried;
  /// Added to the class's trail actions (empty: the caller sets its own).
  std::span<const int> trail_actions;
};

/// Registers the private attribute names, the class record and application
/// attributes, the operations and the trail lines of t; 0, or -1 (after
/// reporting under fn where the class record failed).
int add_class_records(DBHandle class_key, const class_tables& t);

/// Registers a window class once as comp::register_class does, its other
/// procedures (those of its parts) recorded as the class's too; the atom or 0.
ATOM register_class(ATOM* atom, const char16_t* name, WNDPROC main, std::initializer_list<WNDPROC> others,
                    int brush, const char* fn, const char* message, UINT style = CS_PARENTDC);

/// Frees c's parts record and forgets it.
void drop_parts(DBHandle c, void* parts);

/// Paints w's invalid part as WM_PRINTCLIENT paints it; the WM_PAINT result.
LRESULT paint_by_print(HWND w);
/// A window of the class atom under parent with the child id, pointing at c;
/// null when it cannot be made.
HWND make_window(ATOM atom, DBHandle c, HWND parent, DWORD style, int id);
/// Shows the pointer c asks for.
void show_cursor(DBHandle c);

/// The component's main view with the methods m, its pointer set; 0, or -1
/// after reporting message with fn and name for its placeholders.
int create_main_view(DBHandle c, const ui_view_methods* m, const char* message, const char* fn,
                     const char* name);
/// A view with the methods outer_m, hidden, in the component's nursery, and
/// one with inner_m inside it, both pointing at c; 0, or -1 with neither
/// kept after reporting message with fn and name for its placeholders.
int create_nested_views(DBHandle c, const ui_view_methods* outer_m, const ui_view_methods* inner_m,
                        const char* message, const char* fn, const char* name, ui_view_t** outer,
                        ui_view_t** inner);

/// Moves v to r (x, y, width, height), what it covered in a shown parent
/// and v itself to be painted again.
void place_view(ui_view_t* v, const int* r);

}  // namespace ctnr
