// The windowless fillers the component classes share.
#include "uicomponents/view_rows.h"

#include "comp_common.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"

namespace {

ui_view_t** view_parts_of(DBHandle c) {
  return static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
}

}  // namespace

namespace comp {

bool windowless() { return _ui_display_type() == 2 && _ui_sysdep_index() == 4; }

ui_view_t* nursery_view(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) != 0 || nursery == DB_HANDLE_ERROR || nursery == 0) {
    return nullptr;
  }
  ui_view_t** parts = view_parts_of(nursery);
  return parts != nullptr ? parts[2] : nullptr;
}

ui_view_t* main_view(DBHandle c) {
  ui_view_t** parts = view_parts_of(c);
  return parts != nullptr ? parts[0] : nullptr;
}

ui_view_t* create_main_view(DBHandle c, const ui_view_methods* methods) {
  ui_view_t* parent = nursery_view(c);
  if (parent == nullptr) return nullptr;
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), methods);
  if (v == nullptr) return nullptr;
  v->base.component = c;
  _ui_view_insert(parent, v, 0, nullptr);
  auto** parts = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
  parts[0] = parts[1] = parts[2] = v;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  return v;
}

void update_view_cursor(DBHandle c, ui_view_t* v) {
  _ui_view_set_cursor(v, get(c, UI_sensitive_Attr) != 0 ? text(c, UI_cursor_Attr) : nullptr);
}

}  // namespace comp

int _ui_set_main_view_geometry(DBHandle c, int x, int y, int width, int height) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return -1;
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr && v->hidden == 0) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  _ui_view_set_rect(v, {x, y, width, height});
  _ui_view_invalidate(v, nullptr);
  int visible = 1;
  if (_ui_attr_retrieve(c, UI_visible_Attr, &visible) < 0 || visible != 0) {
    if (v->hidden != 0) _ui_view_show(v, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int _ui_hide_main_view(DBHandle c) {
  _ui_view_show(comp::main_view(c), 1);
  return 0;
}

int _ui_destroy_main_views(DBHandle c) {
  ui_view_t** parts = view_parts_of(c);
  if (parts == nullptr) return 0;
  ui_view_t* main = parts[0];
  ui_view_t* active = parts[1];
  if (active != main) _ui_view_destroy(&active);
  _ui_view_destroy(&main);
  freemem(parts);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void _ui_view_enter_help(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 3); }

void _ui_view_leave_help(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 2); }
