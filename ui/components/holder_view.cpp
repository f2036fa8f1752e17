// The holder views of the windowless display mode.
#include "holder_view.h"

#include "uikernel/geometry.h"
#include "view_fillers.h"

int _ui_view_create_holder(DBHandle c, ui_view_t* parent, void** out) {
  *out = nullptr;
  if (parent == nullptr) return 0;
  ui_view_methods m{};
  m.Paint = [](ui_view_t* view, ui_gc_t* gc) { _ui_view_paint_background(view, gc); };
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  // The out pointer still holds the null stored on entry, so a failed creation never hands the
  // caller a stale view.
  if (v == nullptr) return -1;
  v->base.component = c;
  _ui_view_insert(parent, v, 0, nullptr);
  *out = v;
  return 0;
}

int _ui_view_place_holder(DBHandle c, void* holder, void* above, const int* rect) {
  auto* v = static_cast<ui_view_t*>(holder);
  if (rect != nullptr) {
    _ui_view_set_rect(v, {rect[0], rect[1], rect[2], rect[3]});
    _ui_view_invalidate(v, nullptr);
    // Showing needs a positive width and height: {5, 5, 0, 20} leaves a hidden holder hidden. A
    // visible holder given an empty rect is not hidden here.
    if (v->hidden != 0 && rect[2] > 0 && rect[3] > 0) _ui_view_show(v, 0);
  }
  // Restacking also runs when rect is null, so a call can change the order alone; a holder without
  // a parent skips it.
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr)
    _ui_view_insert(parent, v, UI_VIEW_AFTER, static_cast<ui_view_t*>(above));
  _ui_krn_child_notify(c, nullptr);
  return 0;
}
