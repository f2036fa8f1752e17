// The stack of open menus, bottom first, and the menu under a point.
#include <algorithm>
#include <vector>

#include "env_internal.h"
#include "uikernel/attrcore.h"
#include "uikernel/db.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"

namespace {

// Holds the open menus in one vector, the bottom menu at the front and the top one at the back.
// Push and pop touch the back alone, so menus have to close in the reverse order of opening. The
// point search walks from front to back and returns the first hit, so a lower menu wins where two
// overlap. A handle can go stale while it is on the stack, which is why the pop and the search
// test it before using it.
std::vector<DBHandle> g_menus;

}  // namespace

void _ui_push_active_menu(DBHandle menu) {
  g_menus.push_back(menu);
  _ui_msg_info(UI_MSG_INTERNAL, "%s: name = '%s', menu count = %d\n", "_ui_push_active_menu",
               env_path(menu), static_cast<int>(g_menus.size()));
}

void _ui_pop_active_menu() {
  if (g_menus.empty()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Attempt to pop menu from empty active menu stack", "ui_pop_active_menu");
    return;
  }
  if (_ui_msg_get_audience() > 0) {
    const DBHandle top = g_menus.back();
    // The entry is still on the stack here, so one is taken off the size to log the count after
    // the pop.
    _ui_msg_info(UI_MSG_INTERNAL, "%s: name = '%s', menu count = %d\n", "_ui_pop_active_menu",
                 db_key_is_valid(top) != 0 ? env_path(top) : "",
                 static_cast<int>(g_menus.size()) - 1);
  }
  g_menus.pop_back();
}

DBHandle _ui_top_active_menu() { return g_menus.empty() ? DB_HANDLE_ERROR : g_menus.back(); }
DBHandle _ui_bottom_active_menu() { return g_menus.empty() ? DB_HANDLE_ERROR : g_menus.front(); }

// Returns the count even for a null out, so a caller can ask for the size first and then pass an
// array with room for that many handles.
int _ui_active_menu_count(DBHandle* out) {
  if (out != nullptr) std::copy(g_menus.begin(), g_menus.end(), out);
  return static_cast<int>(g_menus.size());
}

void _ui_active_menus_reset() { g_menus.clear(); }

// From the given menu (the bottom for DB_HANDLE_ERROR) up the stack: the
// first managed menu whose rectangle holds the point.
DBHandle _ui_find_active_menu(DBHandle menu, int x, int y) {
  auto it = g_menus.begin();
  if (menu != DB_HANDLE_ERROR) {
    it = std::find(g_menus.begin(), g_menus.end(), menu);
    if (it == g_menus.end()) return DB_HANDLE_ERROR;
  }
  for (; it != g_menus.end(); ++it) {
    const DBHandle candidate = *it;
    if (db_key_is_valid(candidate) == 0 || _ui_krn_is_managed(candidate) != 1) continue;
    int rect[4] = {};
    if (_ui_krn_class_do_operation(candidate, UI_get_component_rect_Op, rect) != 0) continue;
    // The rectangle is x, y, width and height, with the far edges outside: {10, 20, 100, 50} holds
    // x from 10 to 109 and y from 20 to 69.
    if (x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3]) return candidate;
  }
  return DB_HANDLE_ERROR;
}

int _ui_point_in_active_menu(DBHandle menu, int x, int y) {
  return _ui_find_active_menu(menu, x, y) != DB_HANDLE_ERROR ? 1 : 0;
}
