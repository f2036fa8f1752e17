// The bands a dialog puts around its grid: the standard buttons with their
// separator and the menu bar; and the dialog's size groups.
#include "uicomponents/dialog_buttons.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "comp_common.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"

namespace {

constexpr int kStdButtonCnt = UI_dialog_std_button_cnt_Attr,
              kMenubarOffset = UI_dialog_menubar_offset_Attr,
              kStdSeparator = UI_dialog_std_separator_Attr,
              kGroupWidths = UI_dialog_group_widths_Attr,
              kGroupHeights = UI_dialog_group_heights_Attr;
constexpr int kKeepGeometry = -1;

using comp::get;
using comp::path;
using comp::put;

// The children of a component, freed when it goes.
struct child_list {
  DBHandle* list = nullptr;
  int count = 0;
  explicit child_list(DBHandle c) { count = _ui_krn_build_child_list(c, &list); }
  ~child_list() {
    if (list != nullptr) _ui_krn_free_list(&list);
  }
  child_list(const child_list&) = delete;
  child_list& operator=(const child_list&) = delete;
};

using comp::valid;

int group_size(DBHandle component, int id, int group, int size) {
  const DBHandle dialog = _ui_krn_get_device(component);
  if (!valid(dialog) || !comp::has(dialog, id)) return size;
  void* data = nullptr;
  const int n = _ui_attr_retrieve(dialog, id, &data);
  if (n < 0) return -1;
  auto* pairs = static_cast<int*>(data);
  for (int i = 0; i + 1 < n; i += 2) {
    if (pairs[i] != group) continue;
    if (size > pairs[i + 1]) pairs[i + 1] = size;
    return pairs[i + 1];
  }
  const int pair[2] = {group, size};
  return _ui_attr_insert_array(dialog, id, pair, 2, -1) == 0 ? size : -1;
}

// Sets the given geometry values (-1: keep) and resizes; -1 after a
// failed read (the resize still happens).
int set_position(DBHandle c, std::initializer_list<std::pair<int, int>> values) {
  int geometry[4] = {kKeepGeometry, kKeepGeometry, kKeepGeometry, kKeepGeometry};
  const int ids[4] = {UI_x_Attr, UI_y_Attr, UI_width_Attr, UI_height_Attr};
  for (const auto& [id, v] : values) {
    for (int i = 0; i < 4; ++i) {
      if (ids[i] == id) geometry[i] = v;
    }
  }
  int result = 0;
  for (int i = 0; i < 4; ++i) {
    if (geometry[i] != kKeepGeometry) continue;
    if (!comp::has(c, ids[i])) {
      _ui_msg_error(UI_MSG_INTERNAL, "set_position - Error occurred for component: %s", path(c));
      result = -1;
      geometry[i] = 0;
      continue;
    }
    geometry[i] = get(c, ids[i]);
  }
  if (_ui_krn_resize(c, geometry[0], geometry[1], geometry[2], geometry[3]) != 0) result = -1;
  return result;
}

DBHandle child_named(const child_list& children, const char* name) {
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  for (int i = 0; i < children.count; ++i) {
    const char* n = db_key_name(children.list[i]);
    if (n != nullptr && std::strcmp(n, name) == 0) return children.list[i];
  }
  return DB_HANDLE_ERROR;
}

DBHandle first_of_class(const child_list& children, int klass) {
  for (int i = 0; i < children.count; ++i) {
    if (_ui_krn_get_class_id(children.list[i]) == klass) return children.list[i];
  }
  return DB_HANDLE_ERROR;
}

}  // namespace

int _ui_dialog_group_width(DBHandle c, int group, int width) { return group_size(c, kGroupWidths, group, width); }
int _ui_dialog_group_height(DBHandle c, int group, int height) {
  return group_size(c, kGroupHeights, group, height);
}

// ---- The standard separator and the count -------------------------------------------------

int _ui_add_std_separator(DBHandle dialog) {
  static const char* const fn = "_ui_add_std_separator";
  if (!comp::has(dialog, kStdSeparator)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to inquire separator name", fn);
    return -1;
  }
  child_list children(dialog);
  if (child_named(children, comp::text(dialog, kStdSeparator)) != DB_HANDLE_ERROR) return 0;
  char name[64] = {};
  if (_ui_krn_unique_name(dialog, name) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_add_std_separator - Error occurred for dialog: %s", path(dialog));
    return -1;
  }
  const intptr_t words[] = {UI_orientation_Attr, get(dialog, UI_orientation_Attr), 0};
  ui_arg_cursor args(words);
  const DBHandle separator = _ui_krn_vcreate_component(dialog, name, "Separator", 0, DB_HANDLE_ERROR, &args);
  if (separator == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create std separator", fn);
    return -1;
  }
  put(dialog, kStdSeparator, reinterpret_cast<intptr_t>(name));
  if (_ui_krn_is_realized(dialog) == 1) {
    if (_ui_krn_create_instance(separator) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating std separator of dialog <%s>", fn, path(dialog));
      db_del_key(separator);
      put(dialog, kStdSeparator, reinterpret_cast<intptr_t>(""));
      return -1;
    }
    _ui_krn_manage(separator);
  }
  return 0;
}

int _ui_del_std_separator(DBHandle dialog) {
  static const char* const fn = "_ui_del_std_separator";
  const char* name = comp::text(dialog, kStdSeparator);
  if (name == nullptr || *name == 0) return 0;
  child_list children(dialog);
  const DBHandle separator = child_named(children, name);
  if (separator == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to find separator component", fn);
    return -1;
  }
  if (_ui_krn_destroy(separator) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to destroy separator component", fn);
    return -1;
  }
  db_del_key(separator);
  put(dialog, kStdSeparator, reinterpret_cast<intptr_t>(""));
  return 0;
}

int _ui_count_std_buttons(DBHandle dialog) {
  static const char* const fn = "_ui_count_std_buttons";
  child_list children(dialog);
  int buttons = 0;
  DBHandle menubar = DB_HANDLE_ERROR;
  for (int i = 0; i < children.count; ++i) {
    const int klass = _ui_krn_get_class_id(children.list[i]);
    if (klass < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL child component type", fn);
      return -1;
    }
    if (klass == UI_StdButton_Class) ++buttons;
    if (klass == UI_MenuBar_Class) {
      if (menubar != DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_APPLICATION, "Duplicate Menubar found for dialog %s", path(dialog));
        return -1;
      }
      menubar = children.list[i];
    }
  }
  int own_menubar = 0;
  if (menubar != DB_HANDLE_ERROR && db_parent_key(menubar) == dialog) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(dialog, UI_layout_Attr));
    own_menubar = grid != nullptr && _ui_grid_has_component(grid, menubar) == 1 ? 0 : 1;
  }
  if (put(dialog, kStdButtonCnt, buttons) != 0) _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to set std_button count", fn);
  if (put(dialog, kMenubarOffset, own_menubar) != 0) _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to set menubar flag", fn);
  if (buttons > 0) {
    _ui_add_std_separator(dialog);
  } else {
    _ui_del_std_separator(dialog);
  }
  return buttons;
}

// ---- The button band ------------------------------------------------------------------------

int _ui_dialog_button_cell(DBHandle dialog, const DBHandle* children, int count, int vertical, int* cell,
                           DBHandle* separator) {
  static const char* const fn = "get_button_size";
  cell[0] = cell[1] = UI_STD_BUTTON_GROUP;
  cell[2] = cell[3] = 0;
  *separator = DB_HANDLE_ERROR;
  if (!comp::has(dialog, kStdSeparator)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to retrieve std separator name", fn);
    return -1;
  }
  const char* separator_name = comp::text(dialog, kStdSeparator);
  const int width = _ui_dialog_group_width(dialog, UI_STD_BUTTON_GROUP, 0);
  if (width < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to retrieve button width", fn);
    return -1;
  }
  cell[2] = width;
  bool button = false;
  int thickness = 0;
  for (int i = 0; i < count && (!button || *separator == DB_HANDLE_ERROR); ++i) {
    const DBHandle c = children[i];
    const int klass = _ui_krn_get_class_id(c);
    if (!button && klass == UI_StdButton_Class) {
      if (!comp::has(c, UI_height_Attr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to retrieve button height", fn);
        return -1;
      }
      cell[3] = get(c, UI_height_Attr);
      button = true;
    }
    if (*separator == DB_HANDLE_ERROR && klass == UI_Separator_Class) {
      const char* name = db_key_name(c);
      if (name == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get child name", fn);
        return -1;
      }
      if (separator_name == nullptr || std::strcmp(name, separator_name) != 0) continue;
      if (!comp::has(c, UI_height_Attr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get std separator height", fn);
        return -1;
      }
      if (!comp::has(c, UI_width_Attr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get std separator width", fn);
        return -1;
      }
      *separator = c;
      thickness = vertical != 0 ? get(c, UI_width_Attr) : get(c, UI_height_Attr);
    }
  }
  cell[2] += thickness;
  cell[3] += thickness;
  return 0;
}

namespace {

// What both bands share: the children, the cell, the separator's
// thickness and the buttons per row (column), count of rows (columns).
struct band {
  int result = 0;
  int w = 0, h = 0, d = 0, per = 1, lines = 1;
  DBHandle separator = DB_HANDLE_ERROR;
};

int arrange(DBHandle dialog, int n, int mode, int* r, bool vertical) {
  const char* const fn = vertical ? "arrange_vertically" : "arrange_horizontally";
  child_list children(dialog);
  if (children.count <= 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Error counting children of dialog: %s", fn, path(dialog));
    return -1;
  }
  band b;
  int cell[4] = {};
  if (_ui_dialog_button_cell(dialog, children.list, children.count, vertical ? 1 : 0, cell, &b.separator) != 0) {
    b.result = -1;
  }
  b.w = cell[2];
  b.h = cell[3];
  if (b.separator != DB_HANDLE_ERROR) {
    b.d = get(b.separator, vertical ? UI_width_Attr : UI_height_Attr);
  } else {
    b.result = -1;
  }
  const int step = vertical ? b.h : b.w;
  if (step <= 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "calc_dimensions - Negative or zero button size");
    _ui_msg_error(UI_MSG_INTERNAL, "%s - unable to size dialog for buttons", fn);
    return -1;
  }
  n = std::max(n, 1);
  b.per = std::clamp(((vertical ? r[3] : r[2]) - b.d) / step, 1, n);
  b.lines = n / b.per + (n % b.per != 0 ? 1 : 0);
  if (!vertical) {
    const int e = (b.lines + 1) * b.h - b.d;
    if (mode == 0) {
      _ui_set_min_size(dialog, std::max(get(dialog, UI_min_width_Attr), b.per * b.w + b.d),
                       get(dialog, UI_min_height_Attr) + e);
      put(dialog, UI_height_Attr, get(dialog, UI_height_Attr) + e);
      return b.result;
    }
    if (mode != 1) return b.result;
    r[3] -= e;
    const int separator_y = r[1] + r[3];
    int last =
        b.separator != DB_HANDLE_ERROR
            ? set_position(b.separator,
                           {{UI_x_Attr, r[0]}, {UI_y_Attr, separator_y}, {UI_width_Attr, r[2]}})
            : -1;
    int next = 0;
    for (int row = 0; row < b.lines; ++row) {
      const int y = separator_y + (b.h + 1) / 2 + row * b.h;
      for (int k = 0; k < b.per && next < children.count; ++next) {
        const DBHandle c = children.list[next];
        if (_ui_krn_get_class_id(c) != UI_StdButton_Class) continue;
        const int x = (b.per + r[2] * (2 * k + 1)) / (2 * b.per) + r[0] - (b.w + 1) / 2;
        last = set_position(c, {{UI_x_Attr, x}, {UI_y_Attr, y}});
        ++k;
      }
    }
    if (last != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Error occurred for dialog: %s", fn, path(dialog));
      return -1;
    }
    return b.result;
  }
  const int e = b.d + b.w * b.lines;
  if (mode == 0) {
    _ui_set_min_size(dialog, get(dialog, UI_min_width_Attr) + e,
                     std::max(get(dialog, UI_min_height_Attr), b.per * b.h + b.d));
    put(dialog, UI_width_Attr, get(dialog, UI_width_Attr) + e);
    return b.result;
  }
  if (mode != 1) return b.result;
  r[2] -= e;
  bool failed =
      b.separator == DB_HANDLE_ERROR ||
      set_position(b.separator,
                   {{UI_x_Attr, r[0] + r[2]}, {UI_y_Attr, r[1]}, {UI_height_Attr, r[3]}}) != 0;
  int next = 0;
  for (int column = 0; column < b.lines; ++column) {
    const int x = (e * (2 * column + 1) + b.lines) / (2 * b.lines) + r[0] + r[2] + b.d - (b.w + 1) / 2;
    for (int k = 0; k < b.per && next < children.count; ++next) {
      const DBHandle c = children.list[next];
      if (_ui_krn_get_class_id(c) != UI_StdButton_Class) continue;
      if (set_position(c, {{UI_x_Attr, x}, {UI_y_Attr, r[1] + b.d + k * b.h}}) != 0) failed = true;
      ++k;
    }
  }
  if (failed) {
    _ui_msg_error(UI_MSG_INTERNAL, "arrange_vertically - Error occurred for dialog: %s", path(dialog));
    return -1;
  }
  return b.result;
}

}  // namespace

int _ui_dialog_arrange_horizontally(DBHandle dialog, int n, int mode, int* rect) {
  return arrange(dialog, n, mode, rect, false);
}
int _ui_dialog_arrange_vertically(DBHandle dialog, int n, int mode, int* rect) {
  return arrange(dialog, n, mode, rect, true);
}

// ---- The menu bar ---------------------------------------------------------------------------

int _ui_dialog_position_menubar(DBHandle dialog, int mode, int* r) {
  static const char* const fn = "position_menubar";
  child_list children(dialog);
  if (children.count <= 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Error counting children of dialog: %s", fn, path(dialog));
    return -1;
  }
  const DBHandle menubar = first_of_class(children, UI_MenuBar_Class);
  if (menubar == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - couldn't find menubar", fn);
    return -1;
  }
  if (get(menubar, UI_visible_Attr, 1) == 0) return 0;
  int t = 0;
  if (mode == 1) {
    set_position(
        menubar,
        {{UI_x_Attr, r[0]}, {UI_y_Attr, r[1]}, {UI_width_Attr, r[2]}, {UI_height_Attr, 0}});
    t = get(menubar, UI_height_Attr);
    r[3] -= t;
  } else if (mode == 0) {
    int size[2] = {r[2], 0};
    _ui_krn_allow_resize(menubar, size);
    t = size[1];
    put(menubar, UI_height_Attr, t);
    const int min_height = get(dialog, UI_min_height_Attr) + get(menubar, UI_min_height_Attr);
    _ui_set_min_size(dialog,
                     std::max(get(dialog, UI_min_width_Attr), get(menubar, UI_min_width_Attr)),
                     min_height);
    r[3] = std::max(r[3], min_height - t);
    put(dialog, UI_height_Attr, r[3] + t);
  }
  put(dialog, kMenubarOffset, t);
  r[1] += t;
  return 0;
}

int _ui_adjust_dialog(DBHandle dialog, int mode, int* rect) {
  if (mode == 0) {
    rect[2] = get(dialog, UI_width_Attr);
    rect[3] = get(dialog, UI_height_Attr);
  }
  int result = 0;
  if (get(dialog, kMenubarOffset) != 0 && _ui_dialog_position_menubar(dialog, mode, rect) != 0) result = -1;
  const int buttons = get(dialog, kStdButtonCnt);
  if (buttons > 0) {
    const int arranged = get(dialog, UI_orientation_Attr) != 0
                             ? _ui_dialog_arrange_vertically(dialog, buttons, mode, rect)
                             : _ui_dialog_arrange_horizontally(dialog, buttons, mode, rect);
    if (arranged != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_adjust_dialog - Error occurred for dialog: %s", path(dialog));
      return -1;
    }
  }
  return result;
}
