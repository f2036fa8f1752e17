// The small shared steps of the value classes' files.
#include "values_internal.h"

#include "uicomponents/view_rows.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/event_loop.h"
#include "uiplatform/vwin.h"

namespace vals {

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
const char* text(DBHandle c, int attribute) {
  return static_cast<const char*>(get_ptr(c, attribute));
}
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
DBHandle font_of(DBHandle c) {
  return static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}
int part(const char* name) { return _ui_style_part_by_name(name); }

bool windowless() { return comp::windowless(); }

const ops* pick(const ops* windows, const ops* views) {
  if (_ui_display_type() != 2) return nullptr;
  return windowless() ? views : windows;
}

void paint_buffered(DBHandle c, HWND w, ui_gc_t* target,
                    void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect)) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  draw(c, &gc, rect);
  _ui_gr_close_gc(&gc);
}

void print_client(DBHandle c, HWND w, WPARAM dc, LPARAM flags,
                  void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect)) {
  if ((flags & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(dc), &target) != 0) return;
  paint_buffered(c, w, &target, draw);
  _ui_gr_close_gc(&target);
}

}  // namespace vals
