#include "container_common.h"

#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"
#include "uiresources/trail.h"

namespace ctnr {

int get(DBHandle c, int attribute, int fallback) {
  return db_value_by_name(c, attribute) != DB_HANDLE_ERROR ? _ui_attr_retrieve_int(c, attribute)
                                                           : fallback;
}
int put(DBHandle c, int attribute, intptr_t value) {
  if (db_value_by_name(c, attribute) == DB_HANDLE_ERROR) return -1;
  return _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
void* get_ptr(DBHandle c, int attribute) {
  return db_value_by_name(c, attribute) != DB_HANDLE_ERROR ? _ui_attr_retrieve_ptr(c, attribute)
                                                           : nullptr;
}
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }

int add_class_records(DBHandle class_key, const class_tables& t) {
  if (_ui_krn_register_component_attr(class_key, t.private_names) != 0) return -1;
  if (comp::add_class_records(class_key, t.fn, t.defaults, t.appl_attrs.data(),
                              static_cast<int>(t.appl_attrs.size())) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, t.operations.data(), static_cast<int>(t.operations.size()));
  // The trail layer keeps what a class registered across restarts.
  for (int action : t.carrying) {
    if (_ui_trail_find_class_action(t.class_id, action, nullptr) == 0)
      _ui_trail_register_class_action(t.class_id, action, static_cast<int>(t.carried.size()),
                                      t.carried.data());
  }
  if (t.trail_actions.empty()) return 0;
  return _ui_krn_add_trail_actions(class_key, t.trail_actions.data(),
                                   static_cast<int>(t.trail_actions.size())) != 0
             ? -1
             : 0;
}

ATOM register_class(ATOM* atom, const char16_t* name, WNDPROC main, std::initializer_list<WNDPROC> others,
                    int brush, const char* fn, const char* message, UINT style) {
  if (*atom != 0) return *atom;
  if (comp::register_class(atom, name, main, brush, fn, message, style) == 0) return 0;
  for (WNDPROC proc : others) _uint_register_wnd_proc(proc, *atom);
  return *atom;
}

void drop_parts(DBHandle c, void* parts) {
  freemem(parts);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
}

LRESULT paint_by_print(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EndPaint(w, &ps);
  return 0;
}

void show_cursor(DBHandle c) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); }

HWND make_window(ATOM atom, DBHandle c, HWND parent, DWORD style, int id) {
  HWND w = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), _uint_get_instance(), nullptr);
  if (w != nullptr) SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  return w;
}

int create_main_view(DBHandle c, const ui_view_methods* m, const char* message, const char* fn,
                     const char* name) {
  ui_view_t* v = comp::create_main_view(c, m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, message, fn, name != nullptr ? name : "");
    return -1;
  }
  comp::update_view_cursor(c, v);
  return 0;
}

int create_nested_views(DBHandle c, const ui_view_methods* outer_m, const ui_view_methods* inner_m,
                        const char* message, const char* fn, const char* name, ui_view_t** outer,
                        ui_view_t** inner) {
  ui_view_t* nursery = comp::nursery_view(c);
  ui_view_t* o = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), outer_m) : nullptr;
  ui_view_t* i = o != nullptr ? _ui_view_create(sizeof(ui_view_t), inner_m) : nullptr;
  if (i == nullptr) {
    _ui_view_destroy(&o);
    _ui_msg_error(UI_MSG_INTERNAL, message, fn, name != nullptr ? name : "");
    return -1;
  }
  o->base.component = c;
  i->base.component = c;
  o->hidden = 1;
  _ui_view_insert(nursery, o, 0, nullptr);
  _ui_view_insert(o, i, 0, nullptr);
  *outer = o;
  *inner = i;
  return 0;
}

void place_view(ui_view_t* v, const int* r) {
  const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr && v->hidden == 0)
    _ui_view_invalidate(parent, &old);
  _ui_view_set_rect(v, {r[0], r[1], r[2], r[3]});
  _ui_view_invalidate(v, nullptr);
}

}  // namespace ctnr
