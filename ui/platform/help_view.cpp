// The help popup in the windowless display mode: a window object of its
// own hosting one view that paints the popup.
#include "help_internal.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace {

// A set g_host marks the popup as made; the functions below touch g_view only after checking or
// creating it.
ui_winobj_t* g_host = nullptr;
ui_view_t* g_view = nullptr;

void help_view_paint(ui_view_t*, ui_gc_t* gc) { _ui_help_paint(gc); }

// A second call finds the host and succeeds without making another.
int view_initialize() {
  if (g_host != nullptr) return 0;
  g_host = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, 0, nullptr);
  if (g_host == nullptr) return -1;
  static const ui_view_methods methods = {help_view_paint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr,         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr,         nullptr, nullptr, nullptr, nullptr};
  g_view = _ui_view_create(sizeof(ui_view_t), &methods);
  if (g_view == nullptr) {
    // Takes the host back so that a failed start leaves no host without a view.
    _ui_winobj_destroy(&g_host);
    return -1;
  }
  _ui_view_show(g_view, 0);
  _ui_view_set_host(g_view, g_host);
  return 0;
}

int view_terminate() {
  if (g_host == nullptr) return 0;
  if (g_host->window != nullptr) _ui_gr_set_window_layered_size(g_host->window, 0, 0);
  // The view is detached from the host before either is destroyed, so neither refers to one that
  // is gone.
  _ui_view_set_host(g_view, nullptr);
  _ui_view_destroy(&g_view);
  _ui_winobj_destroy(&g_host);
  return 0;
}

int view_show(DBHandle, int style, int part, int state, const int* rect, int) {
  if (g_host == nullptr) return -1;
  _ui_view_set_rect(g_view, ui_rect_t{rect[0], rect[1], rect[2], rect[3]});
  if (g_host->window != nullptr) {
    // The view's rectangle is on the screen, but the shape counts from the window's own corner:
    // {185, 340, 110, 23} gives {0, 0, 110, 23}.
    const int whole[4] = {0, 0, rect[2], rect[3]};
    _ui_style_window_shape(g_host->window, style, part, state, whole);
  }
  _ui_view_invalidate(g_view, nullptr);
  _ui_winobj_show(g_host, 0);
  return 0;
}

// The second argument of _ui_winobj_show is 1 to hide and 0 to show. Without a host there is
// nothing to hide, which counts as success, while view_show answers -1.
int view_hide(int) {
  if (g_host != nullptr) _ui_winobj_show(g_host, 1);
  return 0;
}

}  // namespace

const ui_help_backend* _ui_help_view_backend() {
  static const ui_help_backend row = {view_initialize, view_terminate, view_show, view_hide};
  return &row;
}

ui_winobj_t* _ui_help_view_host() { return g_host; }
