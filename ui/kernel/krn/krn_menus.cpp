// Menus as the kernel sees them: panes found by name in a device, the popup
// menu a component shows, closing the open menus (all, or those above a
// menu), opening the chain of menus to an item, realizing the menus behind
// cascade buttons, and child lists that count a component's menus.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/menus.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kCloseAction = UI_Close_Action;

// The path is copied into a string of its own, so one message can hold the paths of two
// components. A null path becomes an empty string.
std::string path_of(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? std::string(p) : std::string();
}

// A missing attribute and a null value both come back as "", so callers only test the first
// character and need no null check.
const char* text_attr(DBHandle c, int id) {
  if (_ui_krn_has_attr(c, id) == 0) return "";
  const auto* text = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
  return text != nullptr ? text : "";
}

// A UI_parent_Attr on the component overrides its place in the database here. A component may also
// be its own parent, so loops that climb with this must test for a parent equal to the child.
DBHandle menu_parent(DBHandle x) { return _ui_krn_get_parent(x); }

int class_of(DBHandle c) { return _ui_krn_get_class_id(c); }

// The target may be the menu itself or its parent. The dismissal loops ignore the result and look
// at the active menu stack to see whether the menu has gone.
int menu_close(DBHandle target) { return _ui_krn_class_do_operation(target, UI_menu_close_Op); }

// The pane of that name: through the device's name hash, else among the
// device's own keys.
DBHandle mgr_find_menu(DBHandle device, const char* name) {
  DBHandle pane = _ui_krn_find_in_device(device, name);
  if (pane == DB_HANDLE_ERROR) pane = db_subkey_by_name(device, name);
  // A name that the hash resolves to a component of another class counts as not found; the
  // device's own keys are not searched for it again.
  if (pane == DB_HANDLE_ERROR || class_of(pane) != UI_MenuPane_Class) return DB_HANDLE_ERROR;
  return pane;
}

void repaint_saved_areas() {
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop != DB_HANDLE_ERROR) {
    _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(nullptr), -1);
  }
}

// The tree walkers hand a visitor one untyped pointer, so the function and its argument travel as
// this pair. It sits on the caller's stack and is valid only while the walk runs.
struct MenuVisit {
  ui_krn_menu_fn function;
  void* argument;
};

int skip_sub_components(DBHandle key, void*) { return _ui_krn_is_not_sub_component(key) == 0 ? 1 : 0; }

// The function's result goes back to the walker unchanged. In a descending walk 1 carries on, 0
// ends it early and -1 ends it as a failure.
int call_menu_visit(DBHandle key, void* data) {
  auto* v = static_cast<MenuVisit*>(data);
  return v->function(key, v->argument);
}

// Every result but -1 is turned into 1, because a 0 passed on as it is would end the walk and
// leave the rest of the pane without instances.
int create_instance_visit(DBHandle key, void*) {
  return uit()._ui_krn_create_instance(key) == -1 ? -1 : 1;
}

}  // namespace

// Reports a failure, while mgr_find_menu is quiet and suits callers for whom a missing menu is
// acceptable. A null name is treated as a pane that was not found.
DBHandle _ui_krn_find_menu(DBHandle component, const char* name) {
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting device of component: %s", "_ui_krn_find_menu",
                  path_of(component).c_str());
    return DB_HANDLE_ERROR;
  }
  const DBHandle pane = name != nullptr ? mgr_find_menu(device, name) : DB_HANDLE_ERROR;
  if (pane == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding MenuPane: %s, in device: %s", "_ui_krn_find_menu",
                  name != nullptr ? name : "", db_key_name(device));
  }
  return pane;
}

DBHandle _ui_krn_menu_parent(DBHandle component) { return menu_parent(component); }

// The nearest menu wins, starting with the component itself. A name whose pane cannot be found is
// reported, and the search then goes on with the parent. An inherit attribute of 0 stops the
// search, but it is looked at only where no menu is named.
DBHandle _ui_krn_get_popup_menu(DBHandle component) {
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR) {
    const char* name = text_attr(x, UI_popup_menu_Attr);
    if (*name != '\0') {
      const DBHandle pane = _ui_krn_find_menu(x, name);
      if (pane != DB_HANDLE_ERROR) return pane;
    } else if (_ui_krn_has_attr(x, UI_inherit_popup_menu_Attr) != 0 &&
               _ui_attr_retrieve_int(x, UI_inherit_popup_menu_Attr) == 0) {
      return DB_HANDLE_ERROR;
    }
    const DBHandle p = menu_parent(x);
    // A component that is its own parent is the top of the chain; without this test the loop would
    // not end there.
    if (p == x) break;
    x = p;
  }
  return DB_HANDLE_ERROR;
}

// Closes from the top of the active stack downwards and reads the top again after each request,
// since one request may close several menus. The component only supplies the limit of the loop;
// DB_HANDLE_ERROR means no limit.
int _ui_krn_dismiss_active_menus(DBHandle component) {
  DBHandle limit = DB_HANDLE_ERROR;
  DBHandle top = DB_HANDLE_ERROR;
  if (component != DB_HANDLE_ERROR) {
    const DBHandle device = _ui_krn_get_device(component);
    DBHandle x = component;
    for (;;) {
      const DBHandle p = menu_parent(x);
      if (p == x || p == device || p == DB_HANDLE_ERROR) {
        limit = p;
        break;
      }
      x = p;
    }
    top = x;
  }
  DBHandle target = DB_HANDLE_ERROR;
  DBHandle previous = DB_HANDLE_ERROR;
  int repeats = 0;
  DBHandle m = uit()._ui_top_active_menu();
  while (m != DB_HANDLE_ERROR) {
    // Example for a menu M that does not close: the first pass asks its parent, the second finds M
    // again and asks M itself, the third logs the error and pops M. Clearing previous then gives
    // the next menu a fresh count.
    if (m == previous) {
      // The menu did not close when asked: ask it once itself, then take it
      // off the stack, so that a broken menu cannot hang the dismissal.
      if (++repeats == 1) {
        target = m;
      } else {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: menu %s was not dismissed, avoiding loop!",
                      "_ui_krn_dismiss_active_menus", path_of(m).c_str());
        uit()._ui_pop_active_menu();
        previous = DB_HANDLE_ERROR;
        repeats = 0;
        m = uit()._ui_top_active_menu();
        continue;
      }
    } else if (m != limit) {
      // The parent, such as the cascade button that opened the menu, gets the first request. The
      // menu itself is asked only if that had no effect.
      target = menu_parent(m);
      repeats = 0;
    } else if (limit == top) {
      menu_close(m);
      break;
    }
    menu_close(target);
    previous = m;
    m = uit()._ui_top_active_menu();
  }
  // The target still holds the last component asked. If that was the menu bar, its close action
  // runs too, and its result becomes the result of the call.
  if (target != DB_HANDLE_ERROR && class_of(target) == UI_MenuBar_Class)
    return _ui_krn_do_action(target, kCloseAction);
  return 0;
}

// Closes menus until the top one belongs to a: a itself, its parent, its popup ancestor, or b. If
// b is given and is not on top afterwards, a is asked to pop it up.
int _ui_krn_dismiss_menus_above(DBHandle a, DBHandle b) {
  // When b is DB_HANDLE_ERROR the entry matches nothing, as the loop ends on that value before it
  // asks is_kept.
  std::vector<DBHandle> kept{b};
  if (a != DB_HANDLE_ERROR) {
    const DBHandle parent = menu_parent(a);
    const DBHandle popup = _ui_krn_get_popup_ancestor(a);
    kept.insert(kept.end(), {a, parent, popup != DB_HANDLE_ERROR ? popup : parent});
  }
  const auto is_kept = [&](DBHandle m) {
    for (DBHandle k : kept) {
      if (k == m) return true;
    }
    return false;
  };
  DBHandle m = uit()._ui_top_active_menu();
  // True when a menu will be closed or b has to be opened. It is worked out before the loop
  // changes the stack, because the repaint before and the one after must go together.
  const bool repaint = (m != DB_HANDLE_ERROR && !is_kept(m)) || (b != DB_HANDLE_ERROR && b != m);
  if (repaint) repaint_saved_areas();
  DBHandle previous = DB_HANDLE_ERROR;
  int repeats = 0;
  while (m != DB_HANDLE_ERROR && !is_kept(m)) {
    if (m == previous) {
      // As in the full dismissal: a menu that stays after being asked
      // itself leaves the stack instead of hanging the loop.
      if (++repeats > 1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: menu %s was not dismissed, avoiding loop!",
                      "_ui_krn_dismiss_menus_above", path_of(m).c_str());
        uit()._ui_pop_active_menu();
        previous = DB_HANDLE_ERROR;
        repeats = 0;
        m = uit()._ui_top_active_menu();
        continue;
      }
      menu_close(m);
    } else {
      repeats = 0;
      menu_close(menu_parent(m));
    }
    previous = m;
    m = uit()._ui_top_active_menu();
  }
  if (b != DB_HANDLE_ERROR && b != uit()._ui_top_active_menu()) {
    // The operation takes the menu by name, not by handle.
    _ui_krn_class_do_operation(a, UI_menu_popup_Op, db_key_name(b));
  }
  if (repaint) repaint_saved_areas();
  return 0;
}

// Counts the steps from c up to the device or to the menu still open, then shows the items from
// the outermost level inwards, since an inner menu needs its outer one open. The result is that of
// the last, innermost step.
int _ui_krn_display_menu_path(DBHandle component) {
  const DBHandle c = _ui_krn_get_owner(component);
  _ui_krn_dismiss_menus_above(c, DB_HANDLE_ERROR);
  const DBHandle top = uit()._ui_top_active_menu();
  int levels = 0;
  DBHandle x = c;
  for (;;) {
    const DBHandle device = _ui_krn_get_device(x);
    DBHandle p = menu_parent(x);
    if (p == x) p = device;
    ++levels;
    // Example: an item in a pane, under a cascade button, in a menu bar whose parent is the
    // device, stops at the device with levels 5, so n is 4. An item directly in the open menu
    // stops with levels 1, so n is 0 and nothing is shown.
    if (p == DB_HANDLE_ERROR || p == c || p == top || x == top || x == device) break;
    x = p;
  }
  const int n = levels - 1;
  int result = 0;
  if (n > 0) {
    std::vector<DBHandle> chain{c};
    for (int i = 0; i < n; ++i) chain.push_back(menu_parent(chain.back()));
    for (int i = n - 1; i >= 0; --i) {
      result = _ui_krn_class_do_operation(chain[static_cast<size_t>(i) + 1], UI_show_item_Op,
                                          chain[static_cast<size_t>(i)], c);
    }
    // Showing the items may have opened menus beyond the one that holds c; these are closed again.
    _ui_krn_dismiss_menus_above(c, DB_HANDLE_ERROR);
  }
  if (uires_trail_tutorial_mode() != 0) {
    uit()._ui_redraw_all_windows();
    uit()._ui_process_pending_changes();
  }
  return result;
}

// Only a status of -1 counts as a failure; any other end of the search gives 0. The status starts
// at 1, so a search that leaves it alone is a success.
int _ui_krn_ascend_menu(DBHandle menu, ui_krn_menu_fn function, void* argument) {
  MenuVisit visit{function, argument};
  int status = 1;
  const DBHandle at = _ui_mgr_search_tree(menu, skip_sub_components, call_menu_visit, &visit, &status);
  if (status == -1) {
    const std::string where = path_of(at);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error doing kernel function on child: %s. of menu: %s",
                  "_ui_krn_ascend_menu", where.c_str(), path_of(menu).c_str());
    return -1;
  }
  return 0;
}

int enum_cascade_menus(DBHandle component, ui_krn_menu_fn function) {
  MenuVisit visit{function, nullptr};
  DBHandle found = DB_HANDLE_ERROR;
  if (_ui_mgr_descend_database(component, &found, skip_sub_components, call_menu_visit, &visit) == -1) {
    const std::string where = path_of(component);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - enum func failed for: %s. Stopped at: %s", "enum_cascade_menus",
                  where.c_str(), path_of(found).c_str());
    return -1;
  }
  return 0;
}

// Works as a visitor and calls itself through enum_cascade_menus for the cascade buttons inside
// the pane, so nested menus are reached level by level. It returns 1 even after an error, so that
// one bad menu does not end the walk over the others.
int initialize_cascade_menus(DBHandle component, void*) {
  if (class_of(component) != UI_CascadeButton_Class) return 1;
  const char* name = text_attr(component, UI_child_menu_Attr);
  if (*name == '\0') name = text_attr(component, UI_popup_menu_Attr);
  if (*name == '\0') return 1;
  const DBHandle device = _ui_krn_get_device(component);
  const DBHandle pane = device != DB_HANDLE_ERROR ? mgr_find_menu(device, name) : DB_HANDLE_ERROR;
  if (pane == DB_HANDLE_ERROR) return 1;
  DBHandle found = DB_HANDLE_ERROR;
  // The instances of the pane are made before its own cascade buttons are followed.
  if (_ui_mgr_descend_database(pane, &found, skip_sub_components, create_instance_visit, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - _ui_krn_create_instance failed. Stopped at: %s",
                  "initialize_cascade_menus", path_of(found).c_str());
  }
  if (enum_cascade_menus(pane, initialize_cascade_menus) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - initialize_cascade_menus failed for component %s",
                  "initialize_cascade_menus", path_of(component).c_str());
  }
  return 1;
}

// The result is the number of handles. A list built here comes from malloc and goes back through
// _ui_krn_free_list; an empty result leaves the list null. Without a class the subkeys are still
// listed, but no menus named by attributes are added.
int _ui_krn_build_complete_child_list(DBHandle component, int include_sub_components, DBHandle** list) {
  *list = nullptr;
  if (component == _ui_krn_get_desktop()) return _ui_mgr_get_devices(list);
  std::vector<DBHandle> found;
  const int cls = class_of(component);
  if (cls == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting type of component: %s", "_ui_krn_build_complete_child_list",
                  path_of(component).c_str());
  }
  int index = 0;
  for (DBHandle k = db_first_subkey(component); k != DB_HANDLE_ERROR; k = db_next_subkey(component, k), ++index) {
    if (db_key_is_valid(k) == 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "Invalid component id for child #%d", index);
      continue;
    }
    if (_ui_krn_has_attr(k, UI_class_id_Attr) == 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "Failed to get type of child #%d", index);
      continue;
    }
    // The raw value is needed here because it carries the sub component bit beside the class,
    // which the mask 0x7F takes out.
    const int raw = _ui_attr_retrieve_int(k, UI_class_id_Attr);
    if ((raw & UI_SUB_COMPONENT_BIT) != 0 && include_sub_components == 0) continue;
    // A dialog does not list the panes stored under it. They are listed by the components that
    // name them.
    if ((raw & 0x7F) == UI_MenuPane_Class && cls == UI_Dialog_Class) continue;
    found.push_back(k);
  }
  if (cls != -1) {
    const int names_attr =
        cls == UI_MenuBar_Class
            ? UI_names_Attr
            : (_ui_krn_has_attr(component, UI_menu_names_Attr) != 0 ? UI_menu_names_Attr : 0);
    if (names_attr != 0) {
      const char** names = nullptr;
      const int count = _ui_attr_retrieve(component, names_attr, static_cast<void*>(&names));
      // A failed retrieve gives a negative count, so the loop does not run.
      for (int i = 0; i < count && names != nullptr; ++i) {
        if (names[i] == nullptr || names[i][0] == '\0') continue;
        const DBHandle pane = _ui_krn_find_menu(component, names[i]);
        if (pane == DB_HANDLE_ERROR) continue;
        if (include_sub_components == 0 && _ui_krn_is_sub_component(pane) == 1) continue;
        found.push_back(pane);
      }
    }
    if (cls == UI_CascadeButton_Class) {
      // The child menu has priority; the popup menu is used only when that name is empty.
      std::string name = text_attr(component, UI_child_menu_Attr);
      if (name.empty()) {
        const char* popup = nullptr;
        if (_ui_krn_has_attr(component, UI_popup_menu_Attr) != 0 &&
            _ui_attr_retrieve(component, UI_popup_menu_Attr, static_cast<void*>(&popup)) == -1) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_popup_menu_Attr of component <%s>",
                        "_ui_krn_build_complete_child_list", path_of(component).c_str());
        }
        name = popup != nullptr ? popup : "";
      }
      if (!name.empty()) {
        const DBHandle pane = _ui_krn_find_menu(component, name.c_str());
        if (pane != DB_HANDLE_ERROR) found.push_back(pane);
      }
    }
  }
  if (found.empty()) return 0;
  *list = static_cast<DBHandle*>(std::malloc(found.size() * sizeof(DBHandle)));
  if (*list == nullptr) return 0;
  for (size_t i = 0; i < found.size(); ++i) (*list)[i] = found[i];
  return static_cast<int>(found.size());
}

int _ui_krn_build_child_list(DBHandle component, DBHandle** list) {
  return _ui_krn_build_complete_child_list(component, 0, list);
}

// The pointer is cleared after the free, so a second call on the same list does nothing.
void _ui_krn_free_list(DBHandle** list) {
  if (list == nullptr) return;
  std::free(*list);
  *list = nullptr;
}

// The bottom of the active stack, the menu opened first, decides for the whole chain. With no menu
// open the answer is -1.
int _ui_krn_gallery_event_handling() {
  const DBHandle bottom = uit()._ui_bottom_active_menu();
  if (bottom == DB_HANDLE_ERROR) return -1;
  return _ui_attr_retrieve_int(bottom, UI_gallery_event_handling_Attr);
}
