// Child geometry notifications and sizes.
#include "uikernel/geometry.h"

#include <vector>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/manage.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kGeoLetsPlace = 2;
constexpr int kGeoPlacingClasses[] = {UI_DrawingArea_Class, UI_NakedWindow_Class,
                                      UI_ZGLWindow_Class};
constexpr const char* kGeoNoMethods = "%s - failed to get instance methods from component: %s";

bool geo_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

int geo_int(DBHandle key, int id, int fallback) {
  if (!geo_has(key, id)) return fallback;
  int value = fallback;
  return _ui_attr_retrieve(key, id, &value) < 0 ? fallback : value;
}

int geo_set(DBHandle key, int id, int value) {
  return _ui_attr_modify_int(key, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

const char* geo_path(DBHandle key) { return _ui_msg_component_path(key); }

ui_instance_methods* geo_methods(const char* fn, DBHandle component) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) _ui_msg_error(UI_MSG_INTERNAL, kGeoNoMethods, fn, geo_path(component));
  return methods;
}

// The parent as the relations see it.
DBHandle geo_parent(DBHandle child) { return _ui_krn_get_parent(child); }

}  // namespace

int _ui_krn_child_resized(DBHandle container, DBHandle child) {
  static const char* const fn = "_ui_krn_child_resized";
  if (child != DB_HANDLE_ERROR && geo_int(child, UI_visible_Attr, 1) == 0) {
    // A child that went invisible must not keep the focus.
    _ui_krn_take_focus_from(child);
  } else if (child != DB_HANDLE_ERROR &&
             _ui_krn_class_category(_ui_krn_get_class_id(child)) != UI_CLASS_CONTAINER &&
             geo_has(child, UI_resized_Attr)) {
    geo_set(child, UI_resized_Attr, 0);
  }
  ui_instance_methods* methods = geo_methods(fn, container);
  if (methods == nullptr) return -1;
  if (methods->child_resized == nullptr) return 0;
  if (methods->child_resized(container, child) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed notify component '%s' that child '%s' resized", fn, geo_path(container),
                  geo_path(child));
    return -1;
  }
  return 0;
}

int _ui_krn_child_changed(DBHandle child) { return _ui_krn_child_resized(geo_parent(child), child); }

int _ui_krn_child_min_resized(DBHandle child) {
  static const char* const fn = "_ui_krn_child_min_resized";
  const DBHandle parent = geo_parent(child);
  ui_instance_methods* methods = geo_methods(fn, parent);
  if (methods == nullptr) return -1;
  if (methods->child_min_resized == nullptr) return 0;
  if (methods->child_min_resized(parent, child) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed notify component '%s' that child '%s' resized", fn, geo_path(parent),
                  geo_path(child));
    return -1;
  }
  return 0;
}

int _ui_krn_notify_sensitivity(DBHandle child) {
  const DBHandle parent = geo_parent(child);
  if (parent == DB_HANDLE_ERROR || db_key_is_valid(parent) == 0) return 0;
  ui_instance_methods* methods = _ui_krn_get_methods(parent);
  if (methods == nullptr || methods->child_enable_changed == nullptr) return 0;
  return methods->child_enable_changed(parent, child);
}

int _ui_krn_child_reposition(DBHandle child, const int* position) {
  static const char* const fn = "_ui_krn_child_reposition";
  const DBHandle parent = geo_parent(child);
  ui_instance_methods* methods = geo_methods(fn, parent);
  if (methods == nullptr) return -1;
  if (methods->child_reposition == nullptr) return 0;
  if (methods->child_reposition(parent, child, position) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to reposition child '%s' of component '%s'", fn, geo_path(child),
                  geo_path(parent));
    return -1;
  }
  return 0;
}

int _ui_krn_child_resize(DBHandle child, const int* size) {
  static const char* const fn = "_ui_krn_child_resize";
  const DBHandle parent = geo_parent(child);
  ui_instance_methods* methods = geo_methods(fn, parent);
  if (methods == nullptr) return -1;
  if (methods->child_resize == nullptr) return 0;
  if (methods->child_resize(parent, child, size) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize child '%s' of component '%s'", fn, geo_path(child),
                  geo_path(parent));
    return -1;
  }
  return 0;
}

int _ui_krn_allow_resize(DBHandle component, const int* size) {
  ui_instance_methods* methods = geo_methods("_ui_krn_allow_resize", component);
  if (methods == nullptr || methods->allow_resize == nullptr) return 1;
  return methods->allow_resize(component, size);
}

int _ui_krn_size_with_groups(DBHandle component, ui_instance_methods* methods, int* size, int* preferred) {
  const int width_group = geo_int(component, UI_width_group_Attr, 0);
  const int height_group = geo_int(component, UI_height_group_Attr, 0);
  if (methods->get_size(component, size, preferred) == -1) return -1;
  const DBHandle device = _ui_mgr_get_device(component);
  const auto raise = [&](int axis, int recorded) {
    if (size[axis] >= recorded) return;
    if (preferred != nullptr && preferred[axis] == size[axis]) preferred[axis] = recorded;
    size[axis] = recorded;
  };
  if (width_group != 0) raise(0, _ui_dlg_width_group_size(device, width_group, 0));
  if (height_group != 0) raise(1, _ui_dlg_height_group_size(device, height_group, 0));
  return 0;
}

int _ui_krn_get_size(DBHandle component, int* size, int* preferred) {
  static const char* const fn = "_ui_krn_get_size";
  ui_instance_methods* methods = geo_methods(fn, component);
  if (methods == nullptr) return -1;
  if (methods->get_size == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - No get_size method defined for component: %s", fn, geo_path(component));
    return -1;
  }
  return _ui_krn_size_with_groups(component, methods, size, preferred);
}

int _ui_krn_draw_foreground(DBHandle component, void* graphics, const int* area) {
  // An area is x, y, width, height: one at x 0 is drawn, one with no size is not.
  if (area == nullptr || area[2] <= 0 || area[3] <= 0) return -1;
  ui_instance_methods* methods = geo_methods("_ui_krn_draw_foreground", component);
  if (methods == nullptr) return -1;
  if (methods->draw_foreground == nullptr) return 0;
  return methods->draw_foreground(component, graphics, area);
}

int _ui_krn_dock_notify(DBHandle component, int docked, int stage) {
  static const char* const fn = "_ui_krn_dock_notify";
  ui_instance_methods* methods = geo_methods(fn, component);
  if (methods == nullptr) return -1;
  if (methods->dock_notify == nullptr) return 0;
  if (methods->dock_notify(component, docked, stage) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - dock_notify failed on component: %s", fn, geo_path(component));
    return -1;
  }
  return 0;
}

namespace {

struct geo_dock {
  int docked, stage;
};

int geo_dock_visit(DBHandle key, void* data) {
  const auto* d = static_cast<const geo_dock*>(data);
  return _ui_krn_dock_notify(key, d->docked, d->stage) == -1 ? -1 : 1;
}

}  // namespace

int _ui_krn_dock_notify_tree(DBHandle root, int docked, int stage) {
  geo_dock d{docked, stage != 0 ? 1 : 0};
  return _ui_mgr_descend_database(root, nullptr, nullptr, geo_dock_visit, &d) == -1 ? -1 : 0;
}

int _ui_krn_child_notify(DBHandle component, void* argument) {
  std::vector<DBHandle> passed;
  auto p = static_cast<DBHandle>(
      geo_int(component, UI_overlapping_ancestor_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  while (p != DB_HANDLE_ERROR && db_key_is_valid(p) != 0) {
    // A chain that loops would otherwise tell the same ancestors for ever.
    for (DBHandle seen : passed) {
      if (seen == p) return 0;
    }
    passed.push_back(p);
    ui_instance_methods* methods = _ui_krn_get_methods(p);
    if (methods != nullptr && methods->overlap_notify != nullptr) {
      const int answer = methods->overlap_notify(p, component, argument);
      if (answer != 0) return answer;
    }
    const DBHandle parent = _ui_mgr_get_parent(p);
    p = static_cast<DBHandle>(
        geo_int(parent, UI_overlapping_ancestor_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  }
  return 0;
}

int _ui_krn_can_set_size_pos(DBHandle component) {
  static const char* const fn = "_ui_krn_can_set_size_pos";
  const DBHandle parent = geo_parent(component);
  if (parent == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get parent of component: %s", fn, geo_path(component));
    return 0;
  }
  const int class_id = _ui_krn_get_class_id(parent);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get class of parent: %s", fn, geo_path(component));
    return 0;
  }
  if ((geo_int(parent, UI_component_flags_Attr, 0) & kGeoLetsPlace) != 0) return 1;
  for (int placing : kGeoPlacingClasses) {
    if (class_id == placing) return 1;
  }
  return 0;
}

int _ui_krn_in_parent_grid(DBHandle component) {
  const DBHandle parent = geo_parent(component);
  if (!geo_has(parent, UI_layout_Attr)) return 0;
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(parent, UI_layout_Attr));
  return grid != nullptr && uires_grid_has_component(grid, component) != 0 ? 1 : 0;
}

int _ui_set_component_size(DBHandle component, int width, int height) {
  if (geo_set(component, UI_width_Attr, width) != 0 ||
      geo_set(component, UI_height_Attr, height) != 0)
    return -1;
  int initial = 0;
  if (_ui_attr_retrieve(component, UI_init_width_Attr, &initial) < 0) return -1;
  if (initial < 0 && geo_set(component, UI_init_width_Attr, width) != 0) return -1;
  if (_ui_attr_retrieve(component, UI_init_height_Attr, &initial) < 0) return -1;
  if (initial < 0 && geo_set(component, UI_init_height_Attr, height) != 0) return -1;
  if (geo_int(component, UI_min_width_Attr, 0) < 0) geo_set(component, UI_min_width_Attr, width);
  if (geo_int(component, UI_min_height_Attr, 0) < 0) geo_set(component, UI_min_height_Attr, height);
  return 0;
}

int _ui_set_min_size(DBHandle component, int width, int height) {
  if (width >= 0) geo_set(component, UI_min_width_Attr, width);
  if (height >= 0) geo_set(component, UI_min_height_Attr, height);
  return 0;
}
