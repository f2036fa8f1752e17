// The desktop's platform part: the screen as the window system's desktop
// window, the power events of the application window, the dialogs held
// back while _Redraw was false shown at once, and the inverting screen
// context drawn on the window that lies over the shapes.
#include <cstdint>

#include "desktop_internal.h"
#include "plat/gdi.h"
#include "plat/placement.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiresources/trail.h"

namespace desk {
namespace {

// Lets every window with a pending paint repaint; bounded, as a window
// that keeps invalidating itself must not hold the caller.
void paint_pending(bool also_frames) {
  MSG m{};
  for (int guard = 0; guard < 256 && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
       ++guard)
    UpdateWindow(m.hwnd);
  if (!also_frames) return;
  for (int guard = 0; guard < 256 && PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT) != FALSE;
       ++guard)
    UpdateWindow(m.hwnd);
}

LRESULT power_broadcast(HWND window, UINT message, WPARAM event, LPARAM data) {
  const DBHandle desktop = _ui_krn_get_desktop();
  int state = 0;
  switch (event) {
    case PBT_APMQUERYSUSPEND:
      if ((data & 1) != 0) {
        // The user may be asked: whatever a press would end ends first.
        if (HWND front = GetForegroundWindow(); front != nullptr)
          SendNotifyMessageW(front, WM_LBUTTONDOWN, 0, 0);
        paint_pending(false);
        state = 2;
      } else {
        state = 1;
      }
      break;
    case PBT_APMSUSPEND: state = 3; break;
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND: state = 5; break;
    case PBT_APMRESUMEAUTOMATIC: state = 4; break;
    default: return DefWindowProcW(window, message, event, data);
  }
  if (desktop == DB_HANDLE_ERROR) return DefWindowProcW(window, message, event, data);
  put(desktop, UI_power_state_Attr, state);
  _ui_krn_do_action(desktop, UI_Power_Action);
  if (state != 4 && state != 5)
    while (_ui_queued_action_count() != 0 && _ui_process_queued_action() != 0) {}
  if (event == PBT_APMQUERYSUSPEND)
    return get(desktop, UI_power_state_Attr) == state ? TRUE : BROADCAST_QUERY_DENY;
  return DefWindowProcW(window, message, event, data);
}

int create(DBHandle /*desktop*/, void** parts) {
  HWND screen = GetDesktopWindow();
  parts[0] = screen;
  parts[1] = nullptr;
  parts[2] = screen;
  return _uint_add_app_message_handler(WM_POWERBROADCAST, power_broadcast);
}

// The dialogs that became mapped while _Redraw was false appear together,
// none of them activated.
int modified(DBHandle desktop, int id) {
  if (id != UI_redraw_Attr || get(desktop, UI_redraw_Attr) == 0) return 0;
  DBHandle* devices = nullptr;
  const int count = _ui_krn_get_devices(&devices);
  if (count <= 0 || devices == nullptr) {
    if (devices != nullptr) _ui_krn_free_device_list(&devices);
    return 0;
  }
  HDWP batch = BeginDeferWindowPos(count);
  for (int i = count - 1; i >= 0 && batch != nullptr; --i) {
    const DBHandle d = devices[i];
    if (d == desktop || db_key_is_valid(d) == 0 || _ui_krn_is_managed(d) != 1) continue;
    int mapped = 0;
    if (_ui_krn_class_inquire(d, UI_mapped_Attr, &mapped, 0) != 0 || mapped == 0) continue;
    void* first = nullptr;
    void* window = nullptr;
    void* third = nullptr;
    if (_ui_krn_class_do_operation(d, UI_get_comp_dep_info_Op, &first, &window, &third) != 0) continue;
    HWND w = static_cast<HWND>(window);
    if (w == nullptr || IsWindow(w) == FALSE || IsWindowVisible(w) != FALSE) continue;
    batch = DeferWindowPos(batch, w, nullptr, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
  _ui_krn_free_device_list(&devices);
  return 0;
}

bool contains(const RECT& r, const int* box) {
  return r.left <= box[0] && r.top <= box[1] && r.right >= box[2] && r.bottom >= box[3];
}

// Drawing on a window that lies over the shapes keeps the inversion in step
// with what that window paints; the screen window covers everything else.
int open_screen(DBHandle desktop, const int* box, screen_gc* out) {
  if (!(_ui_is_reading_trail() != 0 && _ui_trail_tutorial_mode() == 0)) paint_pending(true);
  HWND chosen = nullptr;
  if (box[2] > box[0] && box[3] > box[1]) {
    const DWORD me = GetCurrentThreadId();
    HWND app = _uint_get_app_window();
    for (HWND w = app != nullptr ? GetWindow(app, GW_HWNDFIRST) : nullptr; w != nullptr;
         w = GetWindow(w, GW_HWNDNEXT)) {
      if (IsWindow(w) == FALSE) break;
      RECT r{};
      if (GetWindowThreadProcessId(w, nullptr) != me ||
          (GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) == 0 || _uint_is_toolkit_window(w) == 0 ||
          GetWindowRect(w, &r) == FALSE || !contains(r, box))
        continue;
      chosen = w;
      break;
    }
  }
  if (chosen != nullptr && (GetWindowLongPtrW(chosen, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) chosen = nullptr;
  if (chosen == nullptr) {
    auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(desktop, UI_class_parts_Attr));
    chosen = parts != nullptr ? static_cast<HWND>(parts[0]) : GetDesktopWindow();
  }
  out->window = chosen;
  out->dc = GetWindowDC(chosen);
  if (out->dc == nullptr) return -1;
  out->gc = _ui_gr_template();
  if (_ui_gr_open_dc_gc(chosen, out->dc, &out->gc) != 0) {
    ReleaseDC(chosen, out->dc);
    return -1;
  }
  if (chosen != GetDesktopWindow()) {
    RECT r{};
    GetWindowRect(chosen, &r);
    _ui_gr_set_origin(&out->gc, r.left, r.top);
  }
  _ui_gr_set_function(&out->gc, 1);
  _ui_gr_set_foreground_rgb(&out->gc, 0xFFFFFF);
  _ui_gr_set_background_rgb(&out->gc, 0);
  return 0;
}

const ops kWindows = {create, modified, open_screen};

}  // namespace

const ops* platform() { return _ui_display_type() == 2 ? &kWindows : nullptr; }

void close_screen(screen_gc* s) {
  _ui_gr_close_gc(&s->gc);
  // The screen window is no window of the tree: its context is ours to let go.
  if (IsWindow(s->window) == FALSE) ReleaseDC(s->window, s->dc);
}

}  // namespace desk
