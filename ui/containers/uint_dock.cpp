// The Dock's native part: a "Dock" window in the window mode, a view in
// the windowless one; either shows only while a dialog is docked.
#include "container_common.h"
#include "dock_internal.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"

namespace dock {

namespace {

// _ClassParts: the window or view three times (main, active, nursery).
void** parts_of(DBHandle c) { return static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr)); }
void store_parts(DBHandle c, void* main) {
  auto** p = static_cast<void**>(getmem(3 * sizeof(void*)));
  p[0] = p[1] = p[2] = main;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
}
void free_parts(DBHandle c) {
  ctnr::drop_parts(c, parts_of(c));
}
void* parent_nursery(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) != 0 || nursery == DB_HANDLE_ERROR || nursery == 0)
    return nullptr;
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
  return p != nullptr ? p[2] : nullptr;
}

// ---- Windows -----------------------------------------------------------------------------

ATOM g_atom = 0;

LRESULT dock_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  return comp::register_class(&g_atom, u"Dock", dock_proc, COLOR_WINDOW,
                              "_uint_dock_register", "%s - failed to register Dock class");
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = register_class();
  auto* nursery = static_cast<HWND>(parent_nursery(c));
  HWND w = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                       0, 0, 0, 0, nursery != nullptr ? nursery : _uint_get_app_window(), nullptr,
                                       _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create Dock window: %s", "_uint_dock_create",
                  name != nullptr ? name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  store_parts(c, w);
  return 0;
}

int window_modified(DBHandle c, int attribute) {
  void** p = parts_of(c);
  if (p != nullptr && attribute == UI_visible_Attr) ShowWindow(static_cast<HWND>(p[0]), shows(c) ? SW_SHOW : SW_HIDE);
  return 0;
}

int window_destroy(DBHandle c) {
  void** p = parts_of(c);
  if (p == nullptr) return 0;
  DestroyWindow(static_cast<HWND>(p[0]));
  free_parts(c);
  return 0;
}

int window_set_geometry(DBHandle c, const int* r) {
  void** p = parts_of(c);
  if (p == nullptr) return -1;
  SetWindowPos(static_cast<HWND>(p[0]), nullptr, r[0], r[1], r[2], r[3],
               SWP_NOACTIVATE | SWP_NOZORDER | (shows(c) ? SWP_SHOWWINDOW : 0));
  return 0;
}

const ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry};

// ---- Views --------------------------------------------------------------------------------

int view_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  auto* nursery = static_cast<ui_view_t*>(parent_nursery(c));
  if (nursery == nullptr) return -1;
  const ui_view_methods none{};
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &none);
  v->base.component = c;
  _ui_view_insert(nursery, v, 1, nullptr);
  _ui_view_show(v, 1);
  store_parts(c, v);
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  void** p = parts_of(c);
  if (p == nullptr || attribute != UI_visible_Attr) return 0;
  auto* v = static_cast<ui_view_t*>(p[0]);
  const int hidden = shows(c) ? 0 : 1;
  if (v->hidden != hidden) _ui_view_show(v, hidden);
  return 0;
}

int view_destroy(DBHandle c) {
  void** p = parts_of(c);
  if (p == nullptr) return 0;
  auto* v = static_cast<ui_view_t*>(p[0]);
  _ui_view_destroy(&v);
  free_parts(c);
  return 0;
}

int view_set_geometry(DBHandle c, const int* r) {
  void** p = parts_of(c);
  if (p == nullptr) return -1;
  auto* v = static_cast<ui_view_t*>(p[0]);
  ctnr::place_view(v, r);
  if (shows(c) && v->hidden != 0) _ui_view_show(v, 0);
  return 0;
}

const ops kViews = {view_create, view_modified, view_destroy, view_set_geometry};

}  // namespace

const ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? &kViews : &kWindows;
}

}  // namespace dock
