// The ZGLWindow's input, whatever the display mode: the pointer record,
// presses, clicks and double presses shared by every ZGLWindow of the
// process, the chording rules, the key queue, the wheel, the records queued
// for the host and their trail lines.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

#include "container_common.h"
#include "coreservices/dllaq.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/systime.h"
#include "plat/metrics.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "viewwin_common.h"
#include "zglwindow_internal.h"

// Writes 80 bytes, low byte first, so the layout depends on neither the machine's byte order nor
// struct padding. A kind of 5 becomes 05 00 00 00. The caller's buffer must have room for them
// all, and the order of the calls below fixes each field's offset.
void ui_zgl_event_write(const ui_zgl_event_t& e, uint8_t* out) {
  size_t at = 0;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto f64 = [&](double d) {
    const auto v = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
  };
  u32(static_cast<uint32_t>(e.kind));
  u32(e.state);
  // These zeros fill bytes 8 to 15, which puts x at offset 16 where the reader looks for it.
  u32(0);
  u32(0);
  f64(e.x);
  f64(e.y);
  u32(e.event);
  u32(static_cast<uint32_t>(e.wheel));
  u32(static_cast<uint32_t>(e.time));
  // The time is written twice, at offsets 40 and 44; the reader takes the first.
  u32(static_cast<uint32_t>(e.time));
  u32(static_cast<uint32_t>(e.width));
  u32(static_cast<uint32_t>(e.height));
  u32(static_cast<uint32_t>(e.screen_width));
  u32(static_cast<uint32_t>(e.screen_height));
  u32(0);
  u32(0);
  u32(e.flags);
  u32(0);
}

bool ui_zgl_event_read(const uint8_t* in, size_t size, ui_zgl_event_t* e) {
  // On false the caller's event is left untouched. A longer buffer is accepted and its extra bytes
  // are ignored.
  if (in == nullptr || e == nullptr || size < UI_ZGL_EVENT_SIZE) return false;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // The byte is widened to unsigned before the shift, so a top byte of 0x80 or more doesn't run
    // into the sign bit of an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return v;
  };
  auto f64 = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[at + i]) << (8 * i);
    return std::bit_cast<double>(v);
  };
  // The offsets must match the order in which ui_zgl_event_write emits the fields; a change to one
  // side needs the same change in the other.
  e->kind = static_cast<int32_t>(u32(0));
  e->state = u32(4);
  e->x = f64(16);
  e->y = f64(24);
  e->event = u32(32);
  e->wheel = static_cast<int32_t>(u32(36));
  e->time = static_cast<int32_t>(u32(40));
  e->width = static_cast<int32_t>(u32(48));
  e->height = static_cast<int32_t>(u32(52));
  e->screen_width = static_cast<int32_t>(u32(56));
  e->screen_height = static_cast<int32_t>(u32(60));
  e->flags = u32(72);
  return true;
}

namespace zgl {

namespace {

using writer_fn = int (*)(DBHandle, int);
using reader_fn = int (*)(DBHandle, int, const WCHAR**);

// A record holds, in order, x, y, key, buttons, area width and height, screen width and height,
// and the time twice. Code below uses these indices directly.
constexpr int kRecord = 10;
// The option that turns the wheel's direction round.
constexpr char kOptReverseWheel[] = "UI_ZGL_REVERSE_WHEEL";
// The modifiers sit in bits 24 to 26 of a key code, so shifting right by 24 yields 1, 2 and 4 for
// Shift, Ctrl and Alt.
constexpr int kShift = 0x1000000, kCtrl = 0x2000000, kAlt = 0x4000000;
// Key ids of the wheel's steps and of Tab and Escape.
constexpr int kUp = UI_KEY_ID_UP, kDown = UI_KEY_ID_DOWN, kPageUp = UI_KEY_ID_PAGE_UP,
              kPageDown = UI_KEY_ID_PAGE_DOWN, kTab = UI_KEY_ID_TAB;

// The press state of the one pointer, shared by every ZGLWindow.
struct press_state {
  DBHandle last = 0;
  int x = -1, y = -1;
  // The arm action of the last accepted press. It outlives the release, because the next press is
  // compared with it to find a double press; cancel_press sets it to 0.
  int arm = 0;
  // Time of that press; 0 means the next press can't complete a double one.
  int time = 0;
  bool twice = false;
};
press_state g_press;

bool is_arm(int action) {
  return action == UI_LButtonArm_Action || action == UI_MButtonArm_Action || action == UI_RButtonArm_Action;
}
bool is_disarm(int action) {
  return action == UI_LButtonDisarm_Action || action == UI_MButtonDisarm_Action || action == UI_RButtonDisarm_Action;
}
// The buttons-word bit of an arm or disarm.
int bit_of(int action) {
  if (action == UI_LButtonArm_Action || action == UI_LButtonDisarm_Action) return kLeft;
  if (action == UI_MButtonArm_Action || action == UI_MButtonDisarm_Action) return kMiddle;
  if (action == UI_RButtonArm_Action || action == UI_RButtonDisarm_Action) return kRight;
  return 0;
}
// The arm of a disarm; its Activate and DblClk follow it.
int arm_of(int disarm) { return disarm - 1; }

bool chording(DBHandle c) { return get(c, UI_allow_chording_Attr) != 0; }
void help(DBHandle c, int event) { uit()._ui_help_event(c, event); }

// Gives ten zeros and sets complete to false when the attribute holds fewer than ten values.
std::array<int, kRecord> record_of(DBHandle c, bool* complete) {
  std::array<int, kRecord> v{};
  const auto* p = static_cast<const int*>(ctnr::get_ptr(c, UI_cursor_pos_Attr));
  *complete = p != nullptr && _ui_attr_count(c, UI_cursor_pos_Attr) >= kRecord;
  if (*complete) std::memcpy(v.data(), p, sizeof(int) * kRecord);
  return v;
}
void store_record(DBHandle c, const std::array<int, kRecord>& v) {
  _ui_attr_modify(c, UI_cursor_pos_Attr, v.data(), kRecord);
  // The key is kept in two places, so a record must be stored through here for them to agree.
  put(c, UI_key_pressed_Attr, v[2]);
}

// The pointer record from a step; whether the point lies in the area.
bool set_cursor_pos(DBHandle c, int x, int y, int key, int buttons) {
  int sw = 0, sh = 0;
  _ui_get_screen_size(&sw, &sh);
  const int now = static_cast<int>(msec_since_start());
  std::array<int, kRecord> v{x, y, key, buttons, get(c, UI_zgl_width_Attr), get(c, UI_zgl_height_Attr), sw, sh, now, now};
  bool complete = false;
  const std::array<int, kRecord> old = record_of(c, &complete);
  if (complete) {
    // A synthetic step has no pointer position of its own, so it keeps the last point and key. A
    // real step is marked with the axes along which it moved since the previous record.
    if ((buttons & kSynthetic) != 0) {
      v[0] = old[0], v[1] = old[1], v[2] = old[2];
    } else {
      if (x != old[0]) v[3] |= kMovedX;
      if (y != old[1]) v[3] |= kMovedY;
    }
  }
  store_record(c, v);
  // Tests the point that was stored, which for a synthetic step isn't the one passed in. The far
  // edges are outside: with a width of 200, x = 199 is in and x = 200 is not.
  return v[0] >= 0 && v[0] < v[4] && v[1] >= 0 && v[1] < v[5];
}

// ---- The host's queue -------------------------------------------------------------------------

struct queued {
  DBHandle component;
  // The host's handle when the event was queued, compared on delivery with the component's current
  // one.
  void* host;
  // 0 means that delivery writes no trail line.
  int action;
  std::array<int, kRecord> record;
  uint8_t event[UI_ZGL_EVENT_SIZE];
};

int deliver_event(int type, void* data);
void free_event(int /*type*/, void* data) { delete static_cast<queued*>(data); }
void arm_drag(DBHandle c);

int action_type() {
  static int type = -1;
  // Registers on first use and keeps the type; a negative result is tried again on the next call.
  if (type < 0) type = aq_register_action_type(deliver_event, free_event, "UI_ZGL_WINDOW_ACTION");
  return type;
}

int action_data(void** window, uint8_t* event) {
  int type = -1;
  void* data = nullptr;
  // Looks at the next action without taking it off the queue. The type must be checked before the
  // cast, as other kinds of action have other data.
  if (aq_peek_action(&type, &data) == 0 || type != action_type() || data == nullptr) return 0;
  const auto* q = static_cast<const queued*>(data);
  if (!alive(q->component)) return 0;
  if (event != nullptr) std::memcpy(event, q->event, UI_ZGL_EVENT_SIZE);
  if (window != nullptr) *window = ctnr::get_ptr(q->component, UI_zelvo_window_Attr);
  return 1;
}

int deliver_event(int /*type*/, void* data) {
  // The record is copied and freed at once, so each return below can leave without cleaning up.
  const queued q = *static_cast<const queued*>(data);
  delete static_cast<queued*>(data);
  if (q.action != 0 && alive(q.component)) {
    // The host is not told of the lines it caused itself.
    const int concat = _ui_trail_set_mapkey_concat(0);
    // Later input may have overwritten the attribute since this event was queued. Its own record
    // is put back first because write_trail takes its values from there.
    _ui_attr_modify(q.component, UI_cursor_pos_Attr, q.record.data(), kRecord);
    _ui_trail_write_action(q.component, q.action);
    _ui_trail_set_mapkey_concat(concat);
  }
  const host& h = bound();
  if (h.mouse == nullptr || !alive(q.component) || get(q.component, UI_zgl_callbacks_Attr) != 1) return 0;
  // Drops an event meant for a window the component no longer has.
  if (h.in_use && ctnr::get_ptr(q.component, UI_zgl_window_Attr) != q.host) return 0;
  // The host highlights what a touch presses until its release.
  ui_zgl_event_t e;
  ui_zgl_event_read(q.event, UI_ZGL_EVENT_SIZE, &e);
  const bool touch_steps = e.kind == 5 && h.highlight != nullptr;
  const bool touch = (q.record[3] & kTouch) != 0;
  // The low nine bits carry the button codes set in queue_event: 1, 2 and 4 for presses, 8, 16 and
  // 32 for releases, 64, 128 and 256 for double presses.
  const uint32_t what = e.event & 0x1FF;
  const bool press = what == 1 || what == 2 || what == 4 || what == 64 || what == 128 || what == 256;
  // The value highlight returns is kept on the component so the release can hand it back; -1 means
  // nothing is kept.
  if (touch_steps && touch && press) put(q.component, UI_zgl_touch_highlight_Attr, h.highlight(0));
  const int result = h.mouse(q.host, q.event);
  // The host's code may have deleted the component, so it is tested again before its attributes
  // are touched.
  if (!touch_steps || !alive(q.component)) return result;
  // A drag is armed for a single left press with neither other button down, after the host has
  // seen the press.
  if (what == 1 && (e.state & (0x2u | 0x4u)) == 0) arm_drag(q.component);
  if ((what == 8 || what == 16 || what == 32) && touch) {
    const int was = get(q.component, UI_zgl_touch_highlight_Attr, -1);
    if (was >= 0) {
      // Reset before the value is handed back, so a second release doesn't apply it again.
      put(q.component, UI_zgl_touch_highlight_Attr, -1);
      h.highlight(was);
    }
  }
  return result;
}

// Activate and DblClk are not in the list, so queue_event refuses them. The host learns of a
// double press from the arm event's code instead.
bool host_action(int action) {
  switch (action) {
    case UI_Move_Action:
    case UI_LButtonArm_Action:
    case UI_LButtonDisarm_Action:
    case UI_MButtonArm_Action:
    case UI_MButtonDisarm_Action:
    case UI_RButtonArm_Action:
    case UI_RButtonDisarm_Action:
    case UI_Enter_Action:
    case UI_Exit_Action:
    case kAction45:
    case UI_Wheel_Action: return true;
    default: return false;
  }
}

int queue_event(DBHandle c, int action) {
  const host& h = bound();
  void* handle = handle_of(c);
  bool complete = false;
  const std::array<int, kRecord> r = record_of(c, &complete);
  // Each of these gives -1, meaning nothing was queued. The record must be complete because the
  // event is built from it.
  if (h.mouse == nullptr || !h.in_use || handle == nullptr || !complete || !host_action(action)) return -1;
  auto* q = new (std::nothrow) queued{c, handle, action, r, {}};
  if (q == nullptr) return -1;
  ui_zgl_event_t e;
  e.kind = 5;
  e.flags = 1;
  e.x = r[0], e.y = r[1];
  e.time = r[8];
  e.width = r[4], e.height = r[5];
  e.screen_width = r[6], e.screen_height = r[7];
  const int key = r[2], buttons = r[3];
  const int modifiers = (key >> 24) & 7;
  // The old modifiers must be read before they are overwritten; the motion test below compares the
  // two.
  const int before = get(c, UI_zgl_last_modifiers_Attr);
  put(c, UI_zgl_last_modifiers_Attr, modifiers);
  auto host_modifiers = [](int m) {
    return static_cast<uint32_t>(((m & 1) != 0 ? 0x10000 : 0) | ((m & 2) != 0 ? 0x20000 : 0) |
                                 ((m & 4) != 0 ? 0x80000 : 0));
  };
  e.state = host_modifiers(modifiers) | ((buttons & kLeft) != 0 ? 0x1u : 0) | ((buttons & kMiddle) != 0 ? 0x4u : 0) |
            ((buttons & kRight) != 0 ? 0x2u : 0);
  const bool twice = (buttons & kDouble) != 0;
  switch (action) {
    // A press reports the buttons that were down before it: left pressed while middle is held
    // gives state 4 and event 1. Releases need no such step, since release() has already taken
    // their bit out of the record.
    case UI_LButtonArm_Action: e.state &= ~0x1u, e.event = twice ? 64 : 1; break;
    case UI_MButtonArm_Action: e.state &= ~0x4u, e.event = twice ? 256 : 4; break;
    case UI_RButtonArm_Action: e.state &= ~0x2u, e.event = twice ? 128 : 2; break;
    case UI_LButtonDisarm_Action: e.event = 8; break;
    case UI_MButtonDisarm_Action: e.event = 32; break;
    case UI_RButtonDisarm_Action: e.event = 16; break;
    case UI_Enter_Action: e.flags |= 4; break;
    case UI_Exit_Action: e.flags |= 8; break;
    case kAction45:
      e.kind = 8, e.time = 0, e.flags &= ~1u;
      // This event leaves no trail line when delivered.
      q->action = 0;
      break;
    case UI_Wheel_Action: {
      const int id = (key >> 16) & 0xFF;
      // One step is 3, with Ctrl 1 and with Shift 10. A page key counts as Shift, so Up gives 3,
      // Ctrl with Up 1 and Page Down -10. Shift wins when both are held, and any other key gives
      // 0.
      int amount = id == kUp || id == kPageUp ? 1 : id == kDown || id == kPageDown ? -1 : 0;
      int m = modifiers;
      if (id == kPageUp || id == kPageDown) m |= 1;
      e.state |= host_modifiers(m);
      amount *= (m & 1) != 0 ? 10 : (m & 2) != 0 ? 1 : 3;
      e.wheel = amount;
      break;
    }
    default: break;
  }
  // Plain motion is the host's to record or not.
  const bool held = (buttons & (kLeft | kMiddle | kRight)) != 0;
  // A move during which a modifier changed isn't plain, so it is kept even with no button down.
  const bool plain = ((action == UI_Enter_Action || action == UI_Exit_Action) && !held && modifiers == 0) ||
                     (action == UI_Move_Action && !held && modifiers == before);
  // The event still goes to the host; it just loses its trail line and its lowest flag. With
  // tracking on, the host isn't asked.
  if (plain && get(c, UI_tracking_Attr) == 0 && h.record_motion != nullptr && h.record_motion(handle) == 0) {
    q->action = 0;
    e.flags &= ~1u;
  }
  if (e.kind != 8) {
    e.event |= static_cast<uint32_t>(buttons & (kMovedX | kMovedY));
    if ((buttons & kSynthetic) != 0) e.flags |= 2;
  }
  ui_zgl_event_write(e, q->event);
  // The queue owns the record only once it has accepted it, so a refusal must free it here.
  if (aq_enqueue_action(action_type(), q) != 1) {
    delete q;
    return -1;
  }
  return 0;
}

// ---- The firing rule --------------------------------------------------------------------------

int fire(DBHandle c, int action, bool forced) {
  // Returns -2 when input is refused, which motion() tells apart from other results. A forced call
  // skips the dialog test below but not this one.
  if (_ui_is_reading_trail() != 0 || _ui_is_replaying() != 0) return -2;
  if (!forced && get(c, UI_always_allow_events_Attr) == 0) {
    const DBHandle device = _ui_krn_get_device(c);
    const int can = _ui_dlg_can_get_user_input(device);
    // An answer of 2 blocks outright; other non-zero answers block unless the device overrides the
    // modal dialog.
    if (can == 2 || (can != 0 && _ui_dlg_modal_override(device) == 0)) return -2;
  }
  // With callbacks at 0 the action runs at once in the application. Otherwise it is queued, and
  // the caller returns before the host sees it.
  if (get(c, UI_zgl_callbacks_Attr) == 0) return _ui_krn_do_action(c, action);
  return queue_event(c, action);
}

// The application's action 45 on its way to the host.
void action_45(void* data, void* /*unused*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  // Dispatched to the application's callbacks it would come back here.
  if (alive(c) && get(c, UI_zgl_callbacks_Attr) == 1) fire(c, kAction45, false);
}

void arm_drag(DBHandle c) {
  bool complete = false;
  const auto v = record_of(c, &complete);
  if (get(c, UI_valid_drag_site_Attr) == 0 || _ui_attr_count(c, UI_cursor_pos_Attr) < 2) return;
  const auto* set = static_cast<const ui_arg_rect*>(ctnr::get_ptr(c, UI_rectangle_Attr));
  ui_arg_rect r{};
  // A rectangle set on the component is used if both sides are positive. Otherwise a box of the
  // system's drag size is centred on the press: 4 by 4 at (100, 50) starts at (98, 48).
  if (set != nullptr && set->width > 0 && set->height > 0) {
    r = *set;
  } else {
    const int w = GetSystemMetrics(SM_CXDRAG), h = GetSystemMetrics(SM_CYDRAG);
    r = ui_arg_rect{v[0] - w / 2, v[1] - h / 2, w, h};
  }
  _ui_dnd_arm(c, &r);
}

// ---- The steps --------------------------------------------------------------------------------

int press(DBHandle c, int action, int time, int key, int buttons, int x, int y) {
  if (get(c, UI_keyboard_input_Attr) != 0) _ui_krn_set_focus(c);
  help(c, 4);
  const int bit = bit_of(action);
  press_state& p = g_press;
  // A double press needs the same component and button, a later time within the system's limit,
  // and a point at most 5 away on each axis.
  if (p.last == c && p.arm == action && p.time != 0 && time > p.time && time - p.time < _ui_get_double_click_time() &&
      std::abs(x - p.x) <= 5 && std::abs(y - p.y) <= 5) {
    p.twice = true;
    // Stops a third press from pairing with the second. Three quick presses give single, double,
    // single, and the third can begin a new pair.
    p.time = 0;
    buttons |= kDouble;
  } else {
    p.twice = false;
  }
  // Without chording, a press while another button is down goes no further. The stored arm stays
  // that of the first button, which lets release() recognise the stray release later.
  if (!chording(c) && (buttons & (kLeft | kMiddle | kRight) & ~bit) != 0) return 1;
  if (!p.twice) p.time = time, p.last = c, p.arm = action, p.x = x, p.y = y;
  // The button's own bit is added so the record shows it down; cancel_press relies on that bit.
  set_cursor_pos(c, x, y, key, buttons | bit);
  fire(c, action, false);
  return 1;
}

int release(DBHandle c, int action, int key, int buttons, int x, int y) {
  _ui_dnd_arm(0, nullptr);
  press_state& p = g_press;
  const int arm = arm_of(action);
  // Without chording, the release of a button whose press was turned away is dropped too.
  if (!chording(c) && arm != p.arm) {
    p.twice = false;
    return 1;
  }
  const bool in = set_cursor_pos(c, x, y, key, buttons & ~bit_of(action));
  fire(c, action, false);
  // The click needs the release inside the area, on the component that was pressed, with the same
  // button. The arm's number plus 2 is the Activate and plus 3 the DblClk. The disarm may have run
  // code that deleted the component, hence the alive test.
  if (alive(c) && p.last == c && in && p.arm == arm) fire(c, p.twice ? arm + 3 : arm + 2, false);
  if (alive(c)) {
    help(c, 2);
    if (in) help(c, 3);
  }
  p.twice = false;
  return 1;
}

int motion(DBHandle c, int action, int key, int buttons, int x, int y) {
  // A zero answer ends the move here: nothing is recorded or fired.
  if (action == UI_Move_Action && _ui_dnd_check_start(c, x, y) == 0) return 1;
  // Without chording, a move reports just the button that was pressed first: left and middle held
  // after a left press becomes left alone.
  if (!chording(c) && (buttons & (kLeft | kMiddle | kRight)) != 0 && g_press.arm != 0)
    buttons = (buttons & ~(kLeft | kMiddle | kRight)) | bit_of(g_press.arm);
  set_cursor_pos(c, x, y, key, buttons);
  // Help is skipped when input was refused with -2, but still follows an event that merely could
  // not be queued.
  if (fire(c, action, false) != -2 && alive(c))
    help(c, action == UI_Move_Action ? 3 : action == UI_Enter_Action ? 1 : 2);
  return 1;
}

}  // namespace

void cancel_press(DBHandle c, bool with_motion_help) {
  _ui_dnd_arm(0, nullptr);
  bool complete = false;
  const auto v = record_of(c, &complete);
  int disarm = 0;
  // A disarm is owed only while the last record still shows the button down. release() clears that
  // bit, so a finished press isn't ended twice. The disarm is the number after its arm.
  if (complete && g_press.arm != 0 && (v[3] & bit_of(g_press.arm)) != 0) disarm = g_press.arm + 1;
  g_press.arm = 0;
  g_press.twice = false;
  if (disarm == 0) {
    // Clears any release a gesture still owes, so its later end doesn't send one for a press that
    // is over.
    gesture(c, kGestureEnd << 8 | kGestureCancel, 0, 0, 0, 0, 0, 0.0);
    return;
  }
  // The synthetic bit makes the disarm happen at the last recorded point, with no button bits
  // left.
  const bool in = set_cursor_pos(c, v[0], v[1], v[2], kSynthetic);
  // Forced, because a dialog that now blocks input must not leave the press without its end.
  fire(c, disarm, true);
  if (alive(c)) {
    help(c, 2);
    if (in && with_motion_help) help(c, 3);
  }
  // This works even if the component was deleted above: gesture() tests that before reading an
  // attribute, and a cancel touches just the shared state.
  gesture(c, kGestureEnd << 8 | kGestureCancel, 0, 0, 0, 0, 0, 0.0);
}

// Returns 1 for input that is dealt with, including input for a dead component; 0 can come only
// from key(), for a key it doesn't use.
int event(DBHandle c, int action, int time, int key_code, int buttons, int x, int y) {
  if (!alive(c)) return 1;
  if (is_arm(action)) return press(c, action, time, key_code, buttons, x, y);
  if (is_disarm(action)) return release(c, action, key_code, buttons, x, y);
  if (action == UI_Move_Action || action == UI_Enter_Action || action == UI_Exit_Action)
    return motion(c, action, key_code, buttons, x, y);
  if (action == UI_Key_Action) return key(c, key_code);
  if (action == kGrabLost) {
    // For a lost grab the time argument serves as a flag: 0 asks for the motion help as well.
    cancel_press(c, time == 0);
    return 1;
  }
  return 1;
}

int key(DBHandle c, int key_code) {
  if (get(c, UI_keyboard_input_Attr) != 0 && _ui_krn_action_is_set(c, UI_Key_Action) == 1) {
    // Counted before the insert. If keys were already waiting, the current key stays, and
    // post_callback moves on to the next one when its turn is over.
    const int n = std::max(_ui_attr_count(c, UI_zgl_keys_pressed_Attr), 0);
    _ui_attr_insert_array(c, UI_zgl_keys_pressed_Attr, &key_code, 1, -1);
    if (n == 0) {
      put(c, UI_key_pressed_Attr, key_code);
      put(c, UI_zgl_last_key_Attr, key_code);
    }
    _ui_krn_do_action(c, UI_Key_Action);
    return 1;
  }
  // Tab moves the focus even when the component takes no keyboard input.
  if (((key_code >> 16) & 0xFF) == kTab) {
    help(c, 4);
    _ui_focus_key(c, key_code);
    return 1;
  }
  return 0;
}

namespace {

// The gesture under way, the process's as the pointer is.
struct gesture_state {
  int start_x = 0, start_y = 0;
  int start_argument = 0;
  double start_angle = 0;
  int pending = 0;  // the release still to come: 0 or MButtonDisarm
  // The key code from the start of a one-finger gesture, used for the press that is sent later.
  int modifiers = 0;
  int last_x = 0, last_y = 0;
};
gesture_state g_gesture;

// The press of a gesture the platform reads as a drag: with the touch bit
// and the button's.
int gesture_event(DBHandle c, int action, int time, int key_code, int buttons, int x, int y) {
  return event(c, action, time, key_code, kTouch | buttons, x, y);
}

}  // namespace

int gesture(DBHandle c, int code, int time, int key_code, int x, int y, int argument, double angle) {
  gesture_state& g = g_gesture;
  // The code packs two values, the phase above the low eight bits and the kind within them.
  const int phase = code >> 8, kind = code & 0xFF;
  if (phase == kGestureBegin) {
    g.start_x = x, g.start_y = y;
    g.start_argument = argument;
    g.start_angle = angle;
    // Makes a turn's first event fall on the start point, whatever angle it began with.
    angle = 0;
  }
  const bool allowed = alive(c) && get(c, UI_allow_gestures_Attr) != 0;
  switch (kind) {
    case kGesturePan:
    case kGestureZoom:
    case kGestureRotate: {
      // A pan is a Shift middle-button drag, a pinch a Ctrl one up or down,
      // a turn a Ctrl one sideways.
      if (!allowed) return 0;
      const int modifiers = kind == kGesturePan ? kShift : kCtrl;
      if (kind == kGestureZoom) {
        x = g.start_x;
        // A pinch that grows by 30 moves the pointer 20 down, and one that shrinks moves it up.
        // The division drops the fraction.
        y = g.start_y + (argument - g.start_argument) * 2 / 3;
      } else if (kind == kGestureRotate) {
        const int side = std::min(get(c, UI_zgl_width_Attr), get(c, UI_zgl_height_Attr));
        // Half a turn equals half the shorter side. With a side of 600, an angle of a quarter turn
        // moves the pointer 150 to the left.
        x = g.start_x - static_cast<int>(std::trunc(side * 0.5 * angle / std::numbers::pi));
        y = g.start_y;
      }
      if (phase == kGestureBegin) {
        // Set before the press is sent, so that a cancel raised by the press can clear it and is
        // not overwritten afterwards.
        g.pending = UI_MButtonDisarm_Action;
        g.last_x = x, g.last_y = y;
        gesture_event(c, UI_MButtonArm_Action, time, modifiers, kMiddle, x, y);
      } else if (phase == kGestureMove) {
        if (x == g.last_x && y == g.last_y) return 1;
        g.last_x = x, g.last_y = y;
        // After a cancel nothing is pending, and further moves send no events.
        if (g.pending != 0) gesture_event(c, UI_Move_Action, 0, modifiers, kMiddle, x, y);
      } else if (phase == kGestureEnd) {
        g.last_x = x, g.last_y = y;
        if (const int release = g.pending; release != 0) {
          // Cleared first, so a cancel or another end during the release can't send it again.
          g.pending = 0;
          gesture_event(c, release, time, modifiers, 0, x, y);
        }
      }
      return 1;
    }
    case kGestureOneFinger:
      // One finger also works with gestures switched off, as a plain left drag, unlike the other
      // kinds, which return 0 then.
      if (!allowed || get(c, UI_allow_touch_drag_Attr) != 0) {
        // A drag with the left button.
        if (phase == kGestureBegin) gesture_event(c, UI_LButtonArm_Action, time, key_code, kLeft, x, y);
        else if (phase == kGestureMove) gesture_event(c, UI_Move_Action, 0, key_code, kLeft, x, y);
        else if (phase == kGestureEnd) gesture_event(c, UI_LButtonDisarm_Action, time, key_code, 0, x, y);
        return 1;
      }
      // A drag with the middle button once the finger has left the start,
      // else a tap of the left one.
      if (phase == kGestureBegin) {
        g.last_x = x, g.last_y = y;
        g.modifiers = key_code;
        // Nothing is sent yet, because a tap and a drag look the same at this point.
        g.pending = 0;
      } else if (phase == kGestureMove) {
        if (x == g.last_x && y == g.last_y) return 1;
        // The distance is taken from the previous move's point. From x = 100, a move to 104 is
        // just stored; the next, to 106, sends the press at 100 and then the move to 106.
        if (g.pending == 0 && (std::abs(g.last_x - g.start_x) > 2 || std::abs(g.last_y - g.start_y) > 2)) {
          gesture_event(c, UI_MButtonArm_Action, time, g.modifiers, kMiddle, g.start_x, g.start_y);
          g.pending = UI_MButtonDisarm_Action;
        }
        g.last_x = x, g.last_y = y;
        if (g.pending != 0) gesture_event(c, UI_Move_Action, 0, key_code, kMiddle, x, y);
      } else if (phase == kGestureEnd) {
        g.last_x = x, g.last_y = y;
        if (const int release = g.pending; release != 0) {
          g.pending = 0;
          gesture_event(c, release, time, key_code, 0, x, y);
        } else {
          // No drag came about, so the whole click is sent now: pressed where the finger landed
          // and released where it lifted.
          gesture_event(c, UI_LButtonArm_Action, time, g.modifiers, kLeft, g.start_x, g.start_y);
          gesture_event(c, UI_LButtonDisarm_Action, time, key_code, 0, x, y);
        }
      }
      return 1;
    case kGestureTwoFingerTap:
    case kGesturePressAndTap:
      // A right click where it tapped.
      if (!allowed) return 0;
      // Press and release go out together at the beginning; the later phases are accepted without
      // effect.
      if (phase == kGestureBegin) {
        g.pending = 0;
        gesture_event(c, UI_RButtonArm_Action, time, 0, kRight, x, y);
        gesture_event(c, UI_RButtonDisarm_Action, time, 0, 0, x, y);
      }
      return 1;
    case kGestureCancel:
      if (phase == kGestureEnd) g.pending = 0;
      return 1;
    default: return 0;
  }
}

void bind_action_45(DBHandle c) {
  void* word = reinterpret_cast<void*>(static_cast<uintptr_t>(c));
  // Removed before it is added, so binding again doesn't leave the callback on the list twice.
  _ui_krn_remove_action_callback(c, kAction45, action_45, word, nullptr);
  _ui_krn_add_action_callback(c, kAction45, action_45, word, nullptr);
}

void bind_for_host() {
  // A name that is already bound is left as it is, so this can be called for each window.
  if (zel_is_bound("get_zgl_action_type") == 0)
    zel_bind("get_zgl_action_type", reinterpret_cast<zel_function>(static_cast<ui_zgl_action_type_fn>(action_type)));
  if (zel_is_bound("get_zgl_action_data") == 0)
    zel_bind("get_zgl_action_data", reinterpret_cast<zel_function>(static_cast<ui_zgl_action_data_fn>(action_data)));
}

int mousewheel(DBHandle c, int x, int y, int key_code, int count) {
  help(c, 4);
  // With callbacks at 0 the wheel is reported as unused, though the help call above has been made.
  if (get(c, UI_zgl_callbacks_Attr) == 0) return 0;
  int px = x, py = y;
  _ui_get_screen_pos(c, &px, &py);
  int d[4];
  vwin::border_of(c, d);
  px -= d[0], py -= d[1];
  int id = (key_code >> 16) & 0xFF;
  // A count of 1 adds Ctrl, which brings the step in queue_event down from 3 to 1. Shift, if held,
  // still makes it 10.
  if ((id == kUp || id == kDown) && count == 1) key_code |= kCtrl;
  // Read once: a switch is on for a first "T" or "t".
  static const bool reversed = [] {
    const char* v = _ui_getenv_hidden(kOptReverseWheel);
    return v != nullptr && (*v == 'T' || *v == 't');
  }();
  if (reversed) {
    // Swaps the key's id in bits 16 to 23 and leaves the modifiers alone, so Shift with Up becomes
    // Shift with Down.
    const int swapped = id == kUp ? kDown : id == kDown ? kUp : id == kPageUp ? kPageDown : id == kPageDown ? kPageUp : id;
    key_code = (key_code & ~0xFF0000) | (swapped << 16);
  }
  set_cursor_pos(c, px, py, key_code, 0);
  fire(c, UI_Wheel_Action, false);
  return 1;
}

ui_method& write_trail_super() {
  // One slot for the process. The reference lets a caller set the method that write_trail falls
  // back on.
  static ui_method m = nullptr;
  return m;
}
ui_method& read_trail_super() {
  static ui_method m = nullptr;
  return m;
}

int post_callback(DBHandle c, int action, int flag) {
  if (flag == 0 || _ui_is_reading_trail() != 0) return 0;
  // Done after the application's own callback; in the host's case deliver_event arms the drag
  // instead.
  if (action == UI_LButtonArm_Action) {
    arm_drag(c);
    return 0;
  }
  if (action != UI_Key_Action) return 0;
  // Both are read before the queue moves on below. Read later, they would describe the next key
  // and not the one just handled.
  const int k = get(c, UI_key_pressed_Attr), last = get(c, UI_zgl_last_key_Attr);
  const int n = std::max(_ui_attr_count(c, UI_zgl_keys_pressed_Attr), 0);
  const auto* keys = static_cast<const int*>(ctnr::get_ptr(c, UI_zgl_keys_pressed_Attr));
  // The head is removed only if it is the key just handled. With A and B waiting, A goes and B
  // becomes the current key.
  if (n > 0 && keys != nullptr && keys[0] == last) {
    _ui_attr_remove_array(c, UI_zgl_keys_pressed_Attr, 1, 0);
    if (n > 1) {
      // The pointer is fetched again because the removal may have changed the array.
      const int head = static_cast<const int*>(ctnr::get_ptr(c, UI_zgl_keys_pressed_Attr))[0];
      put(c, UI_key_pressed_Attr, head);
      put(c, UI_zgl_last_key_Attr, head);
    }
  }
  // A callback that changed the key consumed it.
  if (k != last) return 0;
  if (((k >> 16) & 0xFF) == kTab) {
    _ui_focus_key(c, k);
    help(c, 4);
  } else {
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(k));
  }
  return 0;
}

namespace {
bool pointer_action(int action) {
  // The range test depends on the button actions having consecutive ids from the left arm to the
  // right double click.
  return action == UI_Move_Action || (action >= UI_LButtonArm_Action && action <= UI_RButtonDblClk_Action) ||
         action == UI_Enter_Action || action == UI_Exit_Action || action == UI_Wheel_Action;
}
}  // namespace

int write_trail(DBHandle c, int action) {
  if (pointer_action(action)) {
    const auto* p = static_cast<const int*>(ctnr::get_ptr(c, UI_cursor_pos_Attr));
    // Nine of the ten values are written; the last is a time that read_trail supplies afresh.
    if (p == nullptr || _ui_attr_count(c, UI_cursor_pos_Attr) < 9) return -1;
    return _ui_trail_write_value_by_type(9, p, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
  }
  if (action == UI_Drag_Action) return _ui_trail_write_drag_item(c, action);
  if (action == UI_Key_Action) return _ui_trail_write_key_pressed(c, action);
  ui_method super = write_trail_super();
  // Actions not handled above go to the stored method, or give -1 if there is none.
  return super != nullptr ? reinterpret_cast<writer_fn>(reinterpret_cast<void (*)()>(super))(c, action) : -1;
}

int read_trail(DBHandle c, int action, const WCHAR** cursor) {
  // A line without data gives no text to read.
  const bool data = cursor != nullptr && *cursor != nullptr;
  if (pointer_action(action)) {
    int* values = nullptr;
    if (!data) {
      _ui_msg_error(UI_MSG_USER, "Invalid data for ZGLWindow action");
      return -1;
    }
    const int n = _ui_trail_read_value_by_type(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values);
    // The count must be exactly the nine that write_trail puts out. An array of the wrong length
    // still has to be freed.
    if (n != 9 || values == nullptr) {
      if (values != nullptr) _ui_trail_free_value(UI_KIND_ARRAY | UI_KIND_INT32, values, n);
      _ui_msg_error(UI_MSG_USER, "Invalid data for ZGLWindow action");
      return -1;
    }
    std::array<int, kRecord> v{};
    std::memcpy(v.data(), values, sizeof(int) * 9);
    // The recorded time stays in v[8], which is the one the host's event carries; this slot gets
    // the time of the reading.
    v[9] = static_cast<int>(msec_since_start());
    _ui_trail_free_value(UI_KIND_ARRAY | UI_KIND_INT32, values, n);
    store_record(c, v);
    // Queues directly, since fire() refuses input while a trail is being read. The result is -2
    // once the event is queued and 0 if it could not be.
    return queue_event(c, action) == 0 ? -2 : 0;
  }
  if (action == UI_Drag_Action || action == UI_Key_Action) {
    if (!data) return -1;
    return action == UI_Drag_Action ? _ui_trail_read_drag_item(c, action, cursor)
                                    : _ui_trail_read_key_pressed(c, action, cursor);
  }
  ui_method super = read_trail_super();
  return super != nullptr ? reinterpret_cast<reader_fn>(reinterpret_cast<void (*)()>(super))(c, action, cursor) : -1;
}

}  // namespace zgl
