// The ZGLWindow: a framed area of a dialog that the host application's
// graphics engine draws into. Toolkit and host meet through functions bound
// by name (coreservices/zelfunc.h): the host binds those below; without the
// three first the area shows the frame over a default gradient. Pointer
// input reaches the host as records of ui_zgl_event_t, queued as actions of
// the type "UI_ZGL_WINDOW_ACTION". Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ZGLWindow's class set-up (class 17); 0 or -1.
int _ui_zglwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);

/// A pointer event for the host: 80 bytes, little-endian, in this order.
struct ui_zgl_event_t {
  int32_t kind = 0;     // 5 pointer event, 8 the unnamed action 45
  uint32_t state = 0;   // 0x1 left, 0x2 right, 0x4 middle held; 0x10000 Shift, 0x20000 Ctrl, 0x80000 Alt
  double x = 0, y = 0;  // in the drawing area
  uint32_t event = 0;   // 1/2/4 presses, 64/128/256 double presses, 8/16/32 releases; 0x200, 0x400 moved
  int32_t wheel = 0;    // wheel amount
  int32_t time = 0;     // ms of the toolkit clock (twice)
  int32_t width = 0, height = 0;              // the drawing area
  int32_t screen_width = 0, screen_height = 0;
  uint32_t flags = 0;   // 1 written to the trail, 2 synthetic, 4 entered, 8 left
};
constexpr size_t UI_ZGL_EVENT_SIZE = 80;
/// The record's 80 bytes, written field by field.
void ui_zgl_event_write(const ui_zgl_event_t& e, uint8_t* out);
/// The record from its bytes; false when fewer than 80.
bool ui_zgl_event_read(const uint8_t* in, size_t size, ui_zgl_event_t* e);

// The host's functions, by the names they are bound under.
/// "ZGLWindowUICreate": 0 with the host's handle stored; the host may
/// change *double_buffered.
using ui_zgl_create_fn = int (*)(void** handle, void* instance, void* window, int x, int y, int width, int height,
                                 const char* name, DBHandle component, int* double_buffered, double scale);
/// "ZGLWindowUIDestroy".
using ui_zgl_destroy_fn = int (*)(void* handle);
/// "ZGLWindowUIResize".
using ui_zgl_resize_fn = int (*)(void* handle, int x, int y, int width, int height);
/// The toolkit's callback for a changed picture; 1.
using ui_zgl_redraw_cb = int (*)(void* handle, DBHandle component);
/// "ZGLWindowUISetRedrawCB".
using ui_zgl_set_redraw_cb_fn = int (*)(ui_zgl_redraw_cb cb);
/// "ZGLWindowUIGetBGColors": 0 with both colours (0xRRGGBB in the low bits).
using ui_zgl_get_bg_colors_fn = int (*)(void* handle, uint32_t* top, uint32_t* bottom);
/// "ZGLWindowUIGetBGImage": 0 with *pixels (from getmem, 32 bits a pixel,
/// rows top-down) covering the requested area {x0, y0, x1, y1}, inclusive,
/// of a component of size {width, height}, within the wanted area.
using ui_zgl_get_bg_image_fn = int (*)(void* handle, const int* size, const int* wanted, const int* requested,
                                       void** pixels);
/// "ZGLWindowUIRecordMouseMotion": nonzero to record plain motion.
using ui_zgl_record_motion_fn = int (*)(void* handle);
/// "ZGLWindowUIMouseCB": the event's bytes (UI_ZGL_EVENT_SIZE of them).
using ui_zgl_mouse_cb_fn = int (*)(void* handle, const uint8_t* event);
/// "put_oa_sel_prhl": the host's highlight of what a touch presses, asked
/// with 0 before a press from touch is handed over; its answer (-1 none)
/// comes back to it after the release.
using ui_zgl_touch_highlight_fn = int (*)(int highlight);

/// What the toolkit binds for the host: "get_zgl_action_type" and
/// "get_zgl_action_data".
using ui_zgl_action_type_fn = int (*)();
using ui_zgl_action_data_fn = int (*)(void** window, uint8_t* event);
