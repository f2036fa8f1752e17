// Layered back buffers of top-level windows and the toolkit's own
// cross-fades: a window context of a window whose top-level window has a
// back buffer draws into that buffer, and closing it pushes the buffer to
// the screen; an animated repaint fades from an old to a new picture at
// 20 frames a second when the system offers no buffered animation.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "gr_internal.h"
#include "plat/gdi.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "plat/window.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace {

// ---- Layered windows --------------------------------------------------------------------

enum grx_property { kBuffer, kAlpha, kLock };

LPCWSTR grx_property_name(grx_property which) {
  static ATOM atoms[3] = {};
  static const char16_t* const names[3] = {
      u"UINT Layered Window Buffer", u"UINT Layered Window Alpha", u"UINT Layered Window Lock"};
  const ATOM atom = _uint_kept_atom(&atoms[which], names[which]);
  return atom != 0 ? MAKEINTATOM(atom) : names[which];
}

HANDLE grx_get(HWND window, grx_property which) {
  return GetPropW(window, grx_property_name(which));
}
void grx_set(HWND window, grx_property which, uintptr_t value) {
  SetPropW(window, grx_property_name(which), reinterpret_cast<HANDLE>(value));
}

bool grx_layered_on() {
  static const bool on = [] {
    const char* option = _ui_getenv_hidden("UI_LAYERED_WINDOWS");
    const bool yes = option == nullptr || (option[0] != 'f' && option[0] != 'F');
    _ui_msg_info(UI_MSG_INTERNAL, "%ssing layered windows for translucency", yes ? "U" : "Not u");
    return yes;
  }();
  return on;
}

bool grx_is_child(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  return (style & WS_CHILD) != 0 && (style & WS_POPUP) == 0;
}

// The top-level window whose back buffer the window draws into, or null.
HWND grx_buffer_owner(HWND window) {
  if (IsWindow(window) == FALSE) return nullptr;
  HWND top = window;
  while (grx_is_child(top)) {
    HWND parent = GetParent(top);
    if (parent == nullptr) break;
    top = parent;
  }
  if (grx_get(top, kBuffer) == nullptr) return nullptr;
  if (GetWindowThreadProcessId(top, nullptr) != GetCurrentThreadId()) return nullptr;
  if (GetWindowLongPtrW(top, GWLP_HINSTANCE) != GetWindowLongPtrW(window, GWLP_HINSTANCE))
    return nullptr;
  return top;
}

// A memory device context holding a back buffer.
struct grx_buffer_dc {
  HWND top;
  HGDIOBJ previous;
};
std::unordered_map<HDC, grx_buffer_dc>& grx_buffer_dcs() {
  static std::unordered_map<HDC, grx_buffer_dc> m;
  return m;
}

// The last context pointed at a back buffer.
ui_gc_t g_remembered{};
int g_requests = 0;
const SIZE* g_push_size = nullptr;

// The window's offset inside its top-level window.
POINT grx_offset_in(HWND window, HWND top) {
  POINT p{0, 0};
  if (window != top) MapWindowPoints(window, top, &p, 1);
  return p;
}

HRGN grx_client_region(HWND window, HWND top) {
  RECT r{};
  GetClientRect(window, &r);
  const POINT at = grx_offset_in(window, top);
  return CreateRectRgn(at.x, at.y, at.x + r.right, at.y + r.bottom);
}

void grx_exclude(HRGN clip, HWND window, HWND top) {
  HRGN area = grx_client_region(window, top);
  CombineRgn(clip, clip, area, RGN_DIFF);
  DeleteObject(area);
}

bool grx_shows(HWND window) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0 &&
         (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) == 0;
}

// The part of the buffer the window may draw in, in the top-level's
// coordinates.
HRGN grx_buffer_clip(HWND window, HWND top, const gdi_section& buffer, bool keep_children) {
  HRGN clip = CreateRectRgn(0, 0, buffer.width, buffer.height);
  if (buffer.width <= 0 || buffer.height <= 0) {
    RECT r{};
    GetClientRect(top, &r);
    SetRectRgn(clip, 0, 0, r.right, r.bottom);
  }
  for (HWND w = window;; w = GetParent(w)) {
    if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) == 0) {
      SetRectRgn(clip, 0, 0, 0, 0);
      return clip;
    }
    HRGN area = grx_client_region(w, top);
    CombineRgn(clip, clip, area, RGN_AND);
    DeleteObject(area);
    if (w == top || GetParent(w) == nullptr) break;
  }
  RECT box{};
  if (GetRgnBox(clip, &box) == NULLREGION) return clip;
  if (!keep_children && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CLIPCHILDREN) != 0) {
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      if (grx_shows(c)) grx_exclude(clip, c, top);
    }
  }
  for (HWND w = window; w != top && grx_is_child(w); w = GetParent(w)) {
    HWND parent = GetParent(w);
    for (HWND s = GetWindow(parent, GW_CHILD); s != nullptr && s != w;
         s = GetWindow(s, GW_HWNDNEXT)) {
      if (grx_shows(s)) grx_exclude(clip, s, top);
    }
  }
  return clip;
}

// ---- Transitions ------------------------------------------------------------------------

constexpr int kTransitions = 256;
ui_transition_t g_transitions[kTransitions];
// Records in use: every buffered close looks for a transition of its area,
// and with none running the table need not be searched.
int g_in_use = 0;
int g_current = -1;
int g_hint = 0;

// One frame of a transition's fade: its alpha tweened linearly from 0 to 255.
int grx_fade_frame(int alpha, void* record) {
  return _ui_gr_transition_step(alpha, static_cast<ui_transition_t*>(record));
}

bool grx_is_picture(const ui_gc_t* gc) { return gc != nullptr && gc->saved_dc == gc; }

void grx_free_record(ui_transition_t* r) {
  if (r->in_use != 0) --g_in_use;
  _ui_animation_stop(static_cast<ui_animation_t*>(r->tween));
  r->tween = nullptr;
  if ((r->frame.flags & UI_GC_OWNS_BITMAP) != 0) _ui_gr_destroy_offscreen(&r->frame);
  _ui_gr_destroy_offscreen(&r->new_picture);
  _ui_gr_destroy_offscreen(&r->old_picture);
  _ui_gr_destroy_region(&r->area_region);
  *r = ui_transition_t{};
}

HWND grx_window_of(const ui_transition_t* r) { return r->new_picture.window; }

bool grx_same_area(const ui_rect_t& a, const ui_rect_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A picture of the record: origin at the area's corner, bounds the area.
void grx_mark_picture(ui_gc_t* picture, const ui_rect_t& area, int index) {
  if (area.x != 0 || area.y != 0) _ui_gr_set_origin(picture, area.x, area.y);
  picture->bounds = area;
  picture->flags = (picture->flags & ~UI_GC_TRANSITION_MASK) |
                   (static_cast<uint32_t>(index) << UI_GC_TRANSITION_SHIFT);
}

}  // namespace

// ---- Layered buffers ---------------------------------------------------------------------

bool grx_draw_into_buffer(HWND window, ui_gc_t* gc) {
  HWND top = grx_buffer_owner(window);
  if (top == nullptr) return false;
  auto buffer_bitmap = static_cast<HBITMAP>(grx_get(top, kBuffer));
  const gdi_section* buffer = gdi_find_section(buffer_bitmap);
  if (buffer == nullptr) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  const HGDIOBJ previous = SelectObject(dc, buffer_bitmap);
  grx_buffer_dcs()[dc] = {top, previous};
  gc->dc = dc;
  gc->window = window;
  gc->depth = 32;
  RECT client{};
  GetClientRect(window, &client);
  gc->bounds = window == top ? ui_rect_t{0, 0, buffer->width, buffer->height}
                             : ui_rect_t{0, 0, client.right, client.bottom};
  HRGN clip = grx_buffer_clip(window, top, *buffer, (gc->flags & UI_GC_CLIP_SIBLINGS) != 0);
  SelectClipRgn(dc, clip);
  const POINT at = grx_offset_in(window, top);
  SetWindowOrgEx(dc, -at.x, -at.y, nullptr);
  OffsetRgn(clip, -at.x, -at.y);
  gc->clip = clip;
  g_remembered = *gc;
  return true;
}

bool grx_remembered_buffer(HWND window, HDC dc, ui_gc_t* gc) {
  if (g_remembered.dc == nullptr || g_remembered.dc != dc || g_remembered.window != window)
    return false;
  const uint32_t flags = gc->flags;
  *gc = g_remembered;
  gc->flags = (flags | g_remembered.flags) & ~UI_GC_CLIP_SIBLINGS;
  // The clip region stays the remembered context's.
  gc->clip = nullptr;
  gc->flags |= UI_GC_BORROWED;
  return true;
}

bool grx_is_buffer_context(const ui_gc_t* gc) {
  return gc != nullptr && gc->dc != nullptr && grx_buffer_dcs().count(gc->dc) != 0;
}

bool grx_push_buffer(ui_gc_t* gc) {
  if (gc->bitmap != nullptr) return false;
  const auto it = grx_buffer_dcs().find(gc->dc);
  if (it == grx_buffer_dcs().end()) return false;
  const grx_buffer_dc held = it->second;
  grx_buffer_dcs().erase(it);
  if (g_remembered.dc == gc->dc) g_remembered = ui_gc_t{};
  HDC dc = gc->dc;
  HWND top = held.top;
  if (gc->clip != nullptr) DeleteObject(gc->clip);
  gc->clip = nullptr;
  SetWindowOrgEx(dc, 0, 0, nullptr);
  ValidateRect(gc->window, nullptr);
  const HGDIOBJ buffer = SelectObject(dc, held.previous);
  const SIZE* size = g_push_size;
  g_push_size = nullptr;
  if (grx_get(top, kLock) != nullptr) {
    ++g_requests;
    DeleteDC(dc);
    return true;
  }
  grx_set(top, kLock, 1);
  for (int pass = 0; pass < 16; ++pass) {
    g_requests = 0;
    RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (g_requests == 0) break;
  }
  RemovePropW(top, grx_property_name(kLock));
  SelectObject(dc, buffer);
  SIZE whole{};
  if (size == nullptr) {
    RECT r{};
    GetClientRect(top, &r);
    whole = {r.right, r.bottom};
    size = &whole;
  }
  const auto stored = reinterpret_cast<uintptr_t>(grx_get(top, kAlpha));
  const BYTE alpha = stored != 0 ? static_cast<BYTE>(stored - 1) : 255;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  const POINT origin{0, 0};
  const BOOL pushed =
      UpdateLayeredWindow(top, nullptr, nullptr, size, dc, &origin, 0, &blend, ULW_ALPHA);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, held.previous);
  DeleteDC(dc);
  if (pushed == FALSE) {
    const LONG_PTR ex = GetWindowLongPtrW(top, GWL_EXSTYLE);
    SetWindowLongPtrW(top, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    SetWindowLongPtrW(top, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  }
  return true;
}

int grx_set_layered_size(HWND window, int width, int height) {
  if (!grx_layered_on() || IsWindow(window) == FALSE || grx_is_child(window)) return -1;
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  auto old = static_cast<HBITMAP>(grx_get(window, kBuffer));
  if (width < 1 || height < 1) {
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    RemovePropW(window, grx_property_name(kBuffer));
    if (old != nullptr) _uint_gdi_row().destroy_bitmap(&old);
    return 0;
  }
  SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetWindowRgn(window, nullptr, FALSE);
  HBITMAP made = gdi_create_section(width, height);
  if (made == nullptr) return -1;
  const gdi_section* old_section = gdi_find_section(old);
  if (old_section != nullptr) {
    const gdi_section* fresh = gdi_find_section(made);
    const int w = std::min(width, old_section->width), h = std::min(height, old_section->height);
    for (int y = 0; y < h; ++y) {
      std::copy_n(
          old_section->bits + static_cast<size_t>(y) * static_cast<size_t>(old_section->stride),
          static_cast<size_t>(w) * 4,
          fresh->bits + static_cast<size_t>(y) * static_cast<size_t>(fresh->stride));
    }
  }
  grx_set(window, kBuffer, reinterpret_cast<uintptr_t>(made));
  if (old != nullptr) _uint_gdi_row().destroy_bitmap(&old);
  ui_gc_t gc = _ui_gr_template();
  _ui_gr_open_window_gc(window, 1, &gc);
  _uint_send_message(window, WM_PRINT, reinterpret_cast<WPARAM>(gc.dc),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN);
  const SIZE size{width, height};
  g_push_size = &size;
  _ui_gr_close_gc(&gc);
  g_push_size = nullptr;
  return 0;
}

int grx_set_window_alpha(HWND window, int alpha) {
  if (!grx_layered_on() || IsWindow(window) == FALSE) return -1;
  // The system takes the value as its byte: AlphaValue is an Int8 and
  // reads back sign-extended, -1 for 255 and -128 for 128.
  const BYTE a = static_cast<BYTE>(alpha & 0xFF);
  if (!grx_is_child(window) && grx_get(window, kBuffer) != nullptr) {
    const auto stored = reinterpret_cast<uintptr_t>(grx_get(window, kAlpha));
    if (a == (stored != 0 ? stored - 1 : 255)) return 0;
    grx_set(window, kAlpha, static_cast<uintptr_t>(a) + 1);
    ui_gc_t gc = _ui_gr_template();
    _ui_gr_open_window_gc(window, 1, &gc);
    _ui_gr_close_gc(&gc);
    return 0;
  }
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (a == 255 && (ex & WS_EX_LAYERED) == 0) return 0;
  SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(window, 0, a, LWA_ALPHA);
  return 0;
}

// ---- Transitions ------------------------------------------------------------------------

ui_transition_t* grx_find_transition(HWND window, const ui_rect_t& area) {
  if (window == nullptr || g_in_use == 0) return nullptr;
  for (ui_transition_t& r : g_transitions) {
    if (r.in_use != 0 && grx_window_of(&r) == window && grx_same_area(r.area, area)) return &r;
  }
  return nullptr;
}

ui_gc_t* grx_new_picture(ui_transition_t* record) { return &record->new_picture; }

int _ui_gr_begin_animation(ui_gc_t* window_gc, const ui_rect_t* area, const ui_rect_t* excluded,
                           int ms, ui_gc_t** old_picture, ui_gc_t** new_picture) {
  if (window_gc == nullptr || window_gc->dc == nullptr ||
      (area != nullptr && (area->width < 1 || area->height < 1))) {
    return -1;
  }
  const ui_gr_backend_t& row = *_ui_gr_backend_row(_ui_display_type());
  const int system =
      row.begin_system_animation(window_gc, area, excluded, ms, old_picture, new_picture);
  if (system != -1) return system;
  if (ms < 100) return -1;
  ui_rect_t a{};
  if (area != nullptr) {
    a = *area;
  } else {
    _ui_gr_get_bounds(window_gc, &a);
  }
  if (a.width < 1 || a.height < 1) return -1;
  ui_gc_t taken_frame{};
  bool taken = false;
  int start = g_hint;
  ui_transition_t* running = grx_find_transition(window_gc->window, a);
  if (running != nullptr && (running->frame.flags & UI_GC_OWNS_BITMAP) != 0) {
    taken_frame = running->frame;
    taken = true;
    running->frame = ui_gc_t{};
    start = static_cast<int>(running - g_transitions);
    grx_free_record(running);
  } else if (running != nullptr) {
    start = static_cast<int>(running - g_transitions);
    grx_free_record(running);
  }
  int index = -1;
  for (int probe = 0; probe < kTransitions; ++probe) {
    const int i = (start + probe) % kTransitions;
    if (g_transitions[i].in_use == 0) {
      index = i;
      break;
    }
  }
  if (index == -1) {
    if (taken) _ui_gr_destroy_offscreen(&taken_frame);
    return system;
  }
  g_hint = index;
  ui_transition_t& r = g_transitions[index];
  r = ui_transition_t{};
  r.in_use = 1;
  ++g_in_use;
  r.area = a;
  r.duration = ms;
  r.area_region = _ui_gr_create_rect_region(&a);
  if (excluded != nullptr) r.excluded = *excluded;
  if (taken) {
    r.old_picture = taken_frame;
    r.old_picture.window = window_gc->window;
  } else {
    ui_gc_t base = *window_gc;
    base.flags &= ~UI_GC_OWNS_BITMAP;
    base.clip = nullptr;
    if (_ui_gr_create_offscreen(&base, a.width, a.height, &r.old_picture) == -1) {
      grx_free_record(&r);
      return -1;
    }
    r.old_picture.window = window_gc->window;
    grx_mark_picture(&r.old_picture, a, index);
    *old_picture = &r.old_picture;
  }
  if (_ui_gr_create_offscreen(&r.old_picture, a.width, a.height, &r.new_picture) == -1) {
    grx_free_record(&r);
    if (old_picture != nullptr) *old_picture = nullptr;
    return -1;
  }
  r.new_picture.window = window_gc->window;
  grx_mark_picture(&r.new_picture, a, index);
  *new_picture = &r.new_picture;
  r.old_picture.saved_dc = &r.old_picture;
  r.new_picture.saved_dc = &r.new_picture;
  r.frame = *window_gc;
  return 0;
}

int _ui_gr_end_animation(ui_gc_t** old_picture, ui_gc_t** new_picture) {
  const ui_gr_backend_t& row = *_ui_gr_backend_row(_ui_display_type());
  const int system = row.end_system_animation(old_picture, new_picture);
  if (system != -1) return system;
  if (new_picture == nullptr || !grx_is_picture(*new_picture)) return -1;
  if (old_picture != nullptr && *old_picture != nullptr && !grx_is_picture(*old_picture)) return -1;
  const int index =
      static_cast<int>(((*new_picture)->flags & UI_GC_TRANSITION_MASK) >> UI_GC_TRANSITION_SHIFT);
  ui_transition_t& r = g_transitions[index];
  if (r.in_use == 0) return -1;
  for (ui_gc_t* picture : {&r.old_picture, &r.new_picture}) {
    _ui_gr_destroy_region(&picture->clip);
    if (r.area.x != 0 || r.area.y != 0) _ui_gr_set_origin(picture, 0, 0);
    _ui_gr_set_clip_rects(picture, nullptr, 0);
  }
  r.index = index;
  g_current = index;
  r.alpha = 0;
  _ui_gr_render_animation(&r.frame);
  r.frame = ui_gc_t{};
  g_current = -1;
  if (_ui_gr_create_offscreen(&r.new_picture, r.area.width, r.area.height, &r.frame) == 0) {
    _ui_gr_destroy_region(&r.frame.clip);
    _ui_gr_copy_area(&r.frame, 0, 0, r.area.width, r.area.height, &r.old_picture, 0, 0, 0);
  }
  *new_picture = nullptr;
  if (old_picture != nullptr) *old_picture = nullptr;
  // 20 frames a second; null (no fade) for fewer than two frames.
  r.tween = _ui_animation_start(0, 0, 255, r.duration, 20, grx_fade_frame, &r);
  if (r.tween == nullptr) grx_free_record(&r);
  return 0;
}

int _ui_gr_render_animation(ui_gc_t* gc) {
  const ui_gr_backend_t& row = *_ui_gr_backend_row(_ui_display_type());
  if (g_current == -1) return row.render_system_animation(gc) == 1 ? 1 : 0;
  ui_transition_t& r = g_transitions[g_current];
  if (gc == nullptr || gc->dc == nullptr) {
    g_current = -1;
    return 0;
  }
  if (gc->depth < 32) _ui_gr_set_clip_region(gc, r.area_region, 3);
  if (r.excluded.width > 0 && r.excluded.height > 0) _ui_gr_exclude_rect(gc, &r.excluded);
  const ui_gc_t* source = &r.new_picture;
  if (r.alpha <= 0) {
    source = &r.old_picture;
  } else if (r.alpha < 255) {
    _ui_gr_copy_area(&r.frame, 0, 0, r.area.width, r.area.height, &r.old_picture, 0, 0, 0);
    _ui_gr_alpha_blend(&r.frame, 0, 0, r.area.width, r.area.height, &r.new_picture, 0, 0,
                       r.area.width, r.area.height, r.alpha, 1);
    source = &r.frame;
  }
  _ui_gr_copy_area(gc, r.area.x, r.area.y, r.area.width, r.area.height, source, 0, 0, 0);
  g_current = -1;
  return 1;
}

int _ui_gr_transition_step(int alpha, ui_transition_t* record) {
  if (record == nullptr || record->in_use == 0) return 0;
  record->alpha = alpha;
  g_current = record->index;
  _ui_gr_backend_row(_ui_display_type())
      ->repaint_now(grx_window_of(record), &record->area, alpha < 255 ? 1 : 0);
  g_current = -1;
  if (alpha >= 255) {
    record->tween = nullptr;
    grx_free_record(record);
    return 0;
  }
  return 1;
}

int _ui_gr_release_transition(ui_transition_t* record) {
  if (record == nullptr) return -1;
  grx_free_record(record);
  return 0;
}

int _ui_gr_stop_animations(HWND window, int redraw) {
  const ui_gr_backend_t& row = *_ui_gr_backend_row(_ui_display_type());
  for (ui_transition_t& r : g_transitions) {
    if (r.in_use == 0 || grx_window_of(&r) != window) continue;
    const ui_rect_t area = r.area;
    grx_free_record(&r);
    if (redraw != 0) row.repaint_now(window, &area, 0);
  }
  return row.stop_system_animations(window);
}
