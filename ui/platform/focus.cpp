// The toolkit's keyboard focus over the kernel's components: the focus
// device and component, the focus-out that waits 100 ms for a focus-in, the
// holder that keeps the focus, the move put off while a dialog is busy, the
// component the focus left until the kernel tells it of the next action,
// and the Tab, Shift+Tab and F6 moves through the kernel's focus order.
#include "uiplatform/focus.h"

#include <cstdint>
#include <utility>

#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

namespace {

constexpr int kFocusIn = UI_FocusIn_Action;
constexpr int kFocusOut = UI_FocusOut_Action;
constexpr int kKeyTab = UI_KEY_ID_TAB;
constexpr int kKeyF6 = UI_KEY_ID_F6;
// The shift bit of a packed key. It lies just above the key id, which takes up bits 16 to 23.
constexpr int kShift = 0x1000000;
constexpr int kFocusOutMs = 100;

// The one record behind the functions below. Handles in it can outlive their components, so they
// are tested with valid() before use, and the getters replace stale ones by DB_HANDLE_ERROR.
struct FocusState {
  DBHandle device = DB_HANDLE_ERROR;
  DBHandle component = DB_HANDLE_ERROR;
  // What has lost the focus but has not been told yet. The pair is filled by focus_out_checks and
  // handed to deliver_focus_out by the timer, the next focus-in or an immediate focus-out.
  DBHandle pending_device = DB_HANDLE_ERROR;
  DBHandle pending_component = DB_HANDLE_ERROR;
  // Set only while a focus-out waits, so a null timer also means that no expiry is due.
  ui_timer_t* timer = nullptr;
  // The owner component that keeps the focus from _ui_focus_hold until _ui_focus_clear. It counts
  // only while its device can take input.
  DBHandle holder = DB_HANDLE_ERROR;
  // A focus move put off by _uint_focus_update, kept together with the program-change value that
  // belongs to it until _uint_focus_apply_deferred carries it out.
  DBHandle deferred = DB_HANDLE_ERROR;
  int deferred_prog = 0;
  // The component a focus-in of another owner took the focus from.
  DBHandle previous = DB_HANDLE_ERROR;
  // These two stop _ui_focus_set and _ui_focus_hold from running inside themselves when moving the
  // focus leads back to them.
  bool in_set = false;
  bool in_hold = false;
};
FocusState g_focus;
// Nonzero lets F6 move between panes; while it is 0, _ui_focus_key refuses F6.
int g_group_key = 0;
ui_next_device_hook g_next_device = nullptr;

bool valid(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }
bool internal(DBHandle c) { return _ui_krn_is_internal_name(c) != 0; }
const char* path(DBHandle c) { return _ui_msg_component_path(c); }
// For messages, which need a string even when the component is gone.
const char* name_of(DBHandle c) {
  const char* n = valid(c) ? db_key_name(c) : nullptr;
  return n != nullptr ? n : "";
}

int attr_int(DBHandle c, int attribute, int fallback) {
  return valid(c) && _ui_krn_has_attr(c, attribute) != 0 ? _ui_attr_retrieve_int(c, attribute)
                                                         : fallback;
}
// Modifies the attribute where the component has it, and otherwise adds it with the type
// registered for it. If that type cannot be found, nothing is stored.
void attr_set_int(DBHandle c, int attribute, int value) {
  if (!valid(c)) return;
  const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(value));
  if (_ui_krn_has_attr(c, attribute) != 0) {
    _ui_attr_modify_int(c, attribute, word);
    return;
  }
  int type = 0;
  if (_ui_krn_attr_type_number(attribute, &type) == 0) db_add_value(c, attribute, type, word, 0);
}

bool has_callbacks(DBHandle c, int action) { return valid(c) && _ui_krn_action_is_set(c, action) == 1; }
// True while a trail is read or replayed. The focus then follows the recorded actions, so
// focus-outs start no timer and many steps below take another path.
bool trail_driven() { return uires_trail_reading() != 0 || _ui_is_replaying() != 0; }
bool menu_active() { return _ui_top_active_menu() != DB_HANDLE_ERROR; }

// State 0 takes input; 1 (busy) and -1 only for a component with its modal
// override; 2 never.
bool can_take_input(DBHandle device, DBHandle component) {
  const int state = _ui_dlg_can_get_user_input(device);
  if (state == 0) return true;
  if (state == 2) return false;
  return _ui_dlg_modal_override(component) != 0;
}

// The holder's device if the holder can have the focus right now, else DB_HANDLE_ERROR. Callers
// use this to ignore a holder whose dialog is blocked, without forgetting it.
DBHandle holder_device_taking_input() {
  if (!valid(g_focus.holder)) return DB_HANDLE_ERROR;
  const DBHandle d = _ui_krn_get_device(g_focus.holder);
  return valid(d) && can_take_input(d, g_focus.holder) ? d : DB_HANDLE_ERROR;
}

void activate_dialog(DBHandle device) { uiw_class_do_operation(device, UI_activate_dialog_Op); }

void kill_timer() {
  // The field is emptied before the kill, so that it does not point to a timer that is going away.
  if (g_focus.timer != nullptr) _ui_timer_kill(std::exchange(g_focus.timer, nullptr));
}

// The pending focus-out of device pd and component pc, for the new focus
// device nd; call_now runs the callbacks at once when a menu is open.
void deliver_focus_out(DBHandle pd, DBHandle pc, DBHandle nd, bool call_now, bool device_too) {
  // The order is the device, then the part that had the focus, then its owner. The device is told
  // only when the focus goes to another one: a move inside the same dialog has pd equal to nd and
  // is no focus-out for it.
  if (!valid(pd) || internal(pd)) return;
  if (device_too && pd != nd && has_callbacks(pd, kFocusOut)) _ui_krn_queue_action(pd, kFocusOut);
  if (!valid(pc) || internal(pc)) return;
  DBHandle c = pc;
  if (_ui_krn_is_sub_component(pc) == 1) {
    if (has_callbacks(pc, kFocusOut)) {
      if (!menu_active()) {
        _ui_krn_deliver_action(pc, kFocusOut, 1);
      } else {
        _ui_krn_queue_action(pc, kFocusOut);
      }
    }
    // A part reports to its own callbacks first and then stands back for the owner, which is
    // tested and told separately below.
    c = _ui_krn_get_owner(pc);
  }
  // Unlike the device and the part, the owner is told only if its dialog can take input or the
  // modal override applies.
  if (!can_take_input(pd, c) || !has_callbacks(c, kFocusOut)) return;
  if (!menu_active()) {
    _ui_krn_deliver_action(c, kFocusOut, call_now ? 1 : 0);
  } else if (call_now) {
    _ui_krn_call_action(c, kFocusOut);
  } else {
    _ui_krn_queue_action(c, kFocusOut);
  }
}

int focus_out_expired(void* /*data*/, void* /*argument*/) {
  if (g_focus.timer == nullptr) return 0;
  // The timer ends with this expiry; its record goes with the answer 0.
  g_focus.timer = nullptr;
  g_focus.device = DB_HANDLE_ERROR;
  // The pending pair is taken out before the callbacks run, since these may move the focus and
  // start a new focus-out of their own.
  const DBHandle pd = std::exchange(g_focus.pending_device, DB_HANDLE_ERROR);
  const DBHandle pc = std::exchange(g_focus.pending_component, DB_HANDLE_ERROR);
  // There is no new device here, so the old one gets its FocusOut as well: nothing has taken the
  // focus within the delay.
  deliver_focus_out(pd, pc, DB_HANDLE_ERROR, false, true);
  return 0;
}

// FocusIn to x: at once without an open menu, else queued; a change the
// program makes is queued, or called at once while a trail drives.
void send_focus_in(DBHandle x, int prog) {
  if (prog == 0) {
    if (!menu_active()) {
      _ui_krn_deliver_action(x, kFocusIn, 1);
    } else {
      _ui_krn_queue_action(x, kFocusIn);
    }
  } else if (trail_driven()) {
    _ui_krn_call_action(x, kFocusIn);
  } else {
    _ui_krn_queue_action(x, kFocusIn);
  }
}

int set_kernel_focus(DBHandle c) {
  const int result = _ui_krn_set_focus(c);
  // The failure is reported here and still returned, so callers need no message of their own.
  if (result == -1) _ui_msg_error(UI_MSG_INTERNAL, "Could not set focus onto component <%s>", path(c));
  return result;
}

// Asks each ancestor up to the nearest dialog, menu or desktop to show the
// child on the way.
void reveal_in_containers(DBHandle c) {
  const DBHandle desktop = _ui_krn_get_desktop();
  DBHandle child = c;
  // Climbs one parent at a time and stops if a component is its own parent. Each container gets
  // its direct child on the path and also the component to be shown.
  for (DBHandle parent = _ui_krn_get_parent(c); valid(parent) && parent != child;
       child = parent, parent = _ui_krn_get_parent(parent)) {
    _ui_krn_class_do_operation(parent, UI_show_item_Op, child, c);
    const int class_id = _ui_krn_get_class_id(parent);
    if (parent == desktop || class_id == UI_Dialog_Class || class_id == UI_MenuBar_Class ||
        class_id == UI_MenuPane_Class || class_id == UI_CascadeButton_Class ||
        class_id == UI_FlyOutButton_Class) {
      break;
    }
  }
}


// The panes of a device that continue its Tab order: devices whose _Parent
// is it, with AllowParentFocus, managed and mapped, in the kernel's order.
bool is_pane_of(DBHandle pane, DBHandle device) {
  // The device has to be valid first: a missing _Parent reads as DB_HANDLE_ERROR and would
  // otherwise match a device of that value.
  return valid(device) && pane != device &&
         static_cast<DBHandle>(attr_int(pane, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR))) ==
             device &&
         attr_int(pane, UI_allow_parent_focus_Attr, 0) != 0 && _ui_krn_is_managed(pane) == 1 &&
         attr_int(pane, UI_mapped_Attr, 0) != 0;
}

// The pane after (before) the given one among device's panes, the first
// (last) for DB_HANDLE_ERROR.
DBHandle pane_after(DBHandle device, DBHandle from, bool backwards) {
  // The devices can only be walked forwards, so the backward search remembers the last pane seen
  // before it reaches the start. With panes A, B, C, going back from B gives A, and going back
  // from DB_HANDLE_ERROR runs to the end and gives C.
  DBHandle found = DB_HANDLE_ERROR;
  bool past = from == DB_HANDLE_ERROR;
  for (DBHandle d = _ui_mgr_next_device(DB_HANDLE_ERROR); d != DB_HANDLE_ERROR; d = _ui_mgr_next_device(d)) {
    if (d == from) {
      // For the first pane nothing has been found yet, so this answers that there is none before
      // it.
      if (backwards) return found;
      past = true;
      continue;
    }
    if (!is_pane_of(d, device)) continue;
    if (!backwards && past) return d;
    if (backwards) found = d;
  }
  return backwards && from == DB_HANDLE_ERROR ? found : DB_HANDLE_ERROR;
}

// Where Tab goes past the end of start's order: into the first pane of a
// device that has them, from a pane into the next pane or back to its
// parent; otherwise round to the other end.
DBHandle wrap_target(DBHandle start, bool backwards) {
  const DBHandle device = _ui_krn_get_device(start);
  DBHandle into = device;
  // Only components whose top component is the device itself pass into panes. While a trail
  // drives, Tab goes round within the one device.
  if (!trail_driven() && _ui_krn_get_top_component(start) == device) {
    const auto parent =
        static_cast<DBHandle>(attr_int(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    if (is_pane_of(device, parent)) {
      // The siblings are searched under the parent. With panes P1 and P2 of a dialog D, Tab goes
      // from the end of D to P1, from there to P2, and from P2 back to D.
      const DBHandle sibling = pane_after(parent, device, backwards);
      into = sibling != DB_HANDLE_ERROR ? sibling : parent;
    } else if (const DBHandle pane = pane_after(device, DB_HANDLE_ERROR, backwards); pane != DB_HANDLE_ERROR) {
      into = pane;
    }
  }
  // Entering forwards starts at the first component and backwards at the last. If there is nothing
  // to focus there, the focus stays at start.
  const DBHandle target = backwards ? _ui_krn_get_last_focus(into) : _ui_krn_get_first_focus(into);
  return target != DB_HANDLE_ERROR ? target : start;
}

int move_focus(DBHandle c, bool backwards, bool offer_key) {
  const DBHandle device = _ui_krn_get_device(c);
  _ui_set_keyboard_cues(device);
  // The walk starts at the focus the kernel has for the device; the component passed in is only
  // the substitute when there is none.
  DBHandle start = _ui_krn_get_focus(device);
  if (!valid(start)) start = c;
  // A part of a compound component walks from itself; a part of any other
  // component is out of the focus order and walks from its owner.
  if (start == _ui_krn_get_owner(c) && start != c && _ui_krn_has_component_flags(start) != 0) start = c;
  if (offer_key) {
    const int key = (kKeyTab << 16) | (backwards ? kShift : 0);
    // An accelerator of the device may take Tab itself (0: taken).
    if (uiw_accelerator(start, key) == 0) return 0;
  }
  DBHandle target = backwards ? _ui_krn_get_prev_focus(start) : _ui_krn_get_next_focus(start);
  if (target == DB_HANDLE_ERROR) target = wrap_target(start, backwards);
  const DBHandle target_device = _ui_krn_get_device(target);
  if (target_device != device) {
    // The focus is recorded in the other device before its dialog is activated, so that the device
    // already names the new target by then.
    _ui_focus_note(_ui_krn_get_owner(target));
    activate_dialog(target_device);
    return 0;
  }
  // Answer 0 means that the target's accelerator method has dealt with the key, and the focus is
  // not moved here. A target without such a method gives -1 and goes on to the update.
  if (_ui_krn_is_focusable(target) == 1 &&
      _ui_focus_reveal(target, (kKeyTab << 16) | (backwards ? kShift : 0)) == 0) {
    return 0;
  }
  return _uint_focus_update(target);
}

int move_pane(DBHandle c, bool backwards) {
  const DBHandle device = _ui_krn_get_device(c);
  _ui_set_keyboard_cues(device);
  DBHandle start = _ui_krn_get_focus(device);
  if (!valid(start)) start = c;
  DBHandle next = backwards ? _ui_krn_get_prev_focus_group(start) : _ui_krn_get_next_focus_group(start);
  // Past the last group the search goes round to the first one, or to the last when moving
  // backwards.
  if (next == DB_HANDLE_ERROR) {
    next = backwards ? _ui_krn_get_last_focus_group(start) : _ui_krn_get_first_focus_group(start);
  }
  const DBHandle pane = _ui_krn_get_device(next);
  // A group on the same device is no other pane, so the key is reported as not used.
  if (!valid(pane) || pane == device) return -1;
  // A pane that had a focus before gets it back at the same component; otherwise its first one is
  // looked for.
  const DBHandle focus = _ui_krn_get_focus(pane);
  if (valid(focus)) {
    _uint_focus_update(focus);
  } else {
    _ui_focus_first(next);
  }
  return 0;
}

// The first focusable component of the device's own tree, not looking
// inside standard buttons.
DBHandle first_focusable_in(DBHandle device) {
  if (!valid(device)) return DB_HANDLE_ERROR;
  const auto inside_std_button = [](DBHandle key, void*) {
    const DBHandle parent = _ui_krn_get_db_parent(key);
    return parent != key && _ui_krn_get_class_id(parent) == UI_StdButton_Class ? 1 : 0;
  };
  // Answers 0 for a match and 1 for the others. The device itself is left out, as are components
  // that belong to another device.
  const auto visit = [](DBHandle key, void* data) {
    const DBHandle d = *static_cast<DBHandle*>(data);
    return key != d && _ui_krn_get_device(key) == d && _ui_krn_is_focusable(key) == 1 ? 0 : 1;
  };
  DBHandle found = DB_HANDLE_ERROR;
  DBHandle d = device;
  if (_ui_mgr_descend_database(device, &found, inside_std_button, visit, &d) != 0) return DB_HANDLE_ERROR;
  return found;
}

// The common first half of both focus-outs. It returns 1 when the caller should go on with the
// pending pair, 0 when there is nothing more to do and -1 when the component has no device.
int focus_out_checks(DBHandle c, const char* fn, bool restore) {
  if (c != g_focus.component || c == DB_HANDLE_ERROR) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - %s is not the current focus component", fn, path(c));
    return 0;
  }
  // The component moves from current to pending before the remaining tests. In trail mode it stays
  // there without a timer, and the next focus-in finds in it where the focus came from.
  g_focus.component = DB_HANDLE_ERROR;
  g_focus.pending_component = c;
  if (trail_driven()) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - No timer in trail file mode", fn);
    return 0;
  }
  if (_ui_krn_is_focusable(c) != 1) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - %s is not available", fn, path(c));
    // The delayed focus-out puts an unavailable component back as the current one; the immediate
    // one leaves no current component.
    if (restore) g_focus.component = c;
    g_focus.pending_component = DB_HANDLE_ERROR;
    return 0;
  }
  const DBHandle d = _ui_krn_get_device(c);
  if (!valid(d)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device for component: %s", fn, path(c));
    return -1;
  }
  g_focus.pending_device = d;
  return 1;
}

}  // namespace

void _ui_set_keyboard_cues(DBHandle device) {
  if (!valid(device)) return;
  const int flags = attr_int(device, UI_display_flags_Attr, 0);
  // Written only when bit 8 is still clear, which spares a modify on every key. The other flags
  // are kept: 3 becomes 11.
  if ((flags & 8) == 0) attr_set_int(device, UI_display_flags_Attr, flags | 8);
}

// ---- Focus in and out --------------------------------------------------------------------

int _ui_focus_in(DBHandle c) {
  static const char* const fn = "_ui_focus_in";
  if (!valid(c) || internal(c)) return 0;
  // Components of popup menus leave the focus state alone, so the component behind the menu stays
  // the current one.
  if (_ui_krn_in_menu(c, nullptr) == 1 && _ui_krn_in_popup(c) == 1) return 0;
  const DBHandle old = g_focus.component;
  g_focus.component = c;
  _ui_krn_set_focus(DB_HANDLE_ERROR);
  const DBHandle o = _ui_krn_get_owner(c);
  // A focus-out that came first has already emptied the current component, so the pending one is
  // the better answer to where the focus was.
  const DBHandle before = valid(g_focus.pending_component) ? g_focus.pending_component : old;
  int result = 0;
  bool blocked = false;
  bool deliver = false;
  int prog = 0;
  DBHandle d = DB_HANDLE_ERROR;
  const DBHandle holder_device = holder_device_taking_input();
  // The holder steps in only against another owner on another device, and only if its own dialog
  // can take input and may be raised. No FocusIn is sent for c in this case, as deliver stays
  // false.
  if (valid(g_focus.holder) && g_focus.holder != o && holder_device != DB_HANDLE_ERROR &&
      holder_device != _ui_krn_get_device(o) &&
      attr_int(holder_device, UI_auto_raise_Attr, 0) != 0) {
    // The holder keeps the focus: its dialog comes forward instead.
    activate_dialog(holder_device);
    _uint_focus_update(g_focus.holder);
    d = _ui_krn_get_device(o);
  } else {
    d = _ui_krn_get_device(o);
    if (!valid(d)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device of component: %s", fn, path(c));
      result = -1;
    } else {
      prog = attr_int(d, UI_prog_focus_change_Attr, 0);
      // The focus has come back to where it was, so no callbacks are due. Moving between parts of
      // a compound component is still a change, and so is a change made by the program.
      const bool same = d == g_focus.device && prog == 0 && o == _ui_krn_get_focus(d) &&
                        (c == old || c == o || _ui_krn_has_component_flags(o) == 0);
      if (!same) {
        if (!can_take_input(d, o)) {
          blocked = true;
        } else {
          // A focus-out is still waiting for its delay. It is delivered now, so that the old
          // component hears of its loss before the new one gets FocusIn.
          if (g_focus.timer != nullptr) {
            kill_timer();
            DBHandle queued = DB_HANDLE_ERROR;
            int action = 0;
            const bool focus_in_queued = _ui_peek_dialog_action(&queued, &action) == 1 && action == kFocusIn;
            const bool no_callbacks =
                !has_callbacks(o, kFocusIn) && (d == g_focus.device || !has_callbacks(d, kFocusIn));
            // In these cases the immediate call is not asked for. One of them is a FocusIn already
            // at the head of the dialog queue.
            const bool queue_mode = prog != 0 || trail_driven() || no_callbacks || focus_in_queued;
            const DBHandle pd = std::exchange(g_focus.pending_device, DB_HANDLE_ERROR);
            const DBHandle pc = std::exchange(g_focus.pending_component, DB_HANDLE_ERROR);
            deliver_focus_out(pd, pc, d, !queue_mode, true);
          }
          deliver = true;
        }
      }
    }
  }
  // The timer is still set only if the focus-out was not delivered above. It is dropped: a
  // component that gets the focus back within the delay sees neither FocusOut nor FocusIn.
  if (g_focus.timer != nullptr) {
    kill_timer();
    const DBHandle pd = std::exchange(g_focus.pending_device, DB_HANDLE_ERROR);
    g_focus.pending_component = DB_HANDLE_ERROR;
    // When the new dialog refuses input, the device left behind has lost the focus all the same
    // and is told.
    if (blocked && valid(pd) && !internal(pd) && pd != d && has_callbacks(pd, kFocusOut)) {
      _ui_krn_queue_action(pd, kFocusOut);
    }
  }
  // A press that moves the focus comes before the action it causes: the
  // kernel tells the component left behind, past its own FocusOut, when
  // that action arrives.
  if (valid(before) && _ui_krn_get_owner(before) != o) g_focus.previous = before;
  // The calls above can have changed the current component. If it no longer belongs to o, the
  // owner itself takes its place.
  if (!valid(g_focus.component) || _ui_krn_get_owner(g_focus.component) != o) g_focus.component = o;
  _ui_focus_note(o);
  // The mark for a change by the program counts for one focus-in only; prog still has the old
  // value for the sending below.
  if (valid(d) && attr_int(d, UI_prog_focus_change_Attr, 0) != 0)
    attr_set_int(d, UI_prog_focus_change_Attr, 0);
  // Nothing to tell, or a user's change during a trail, which sends no FocusIn from here. The
  // device is recorded in both cases.
  if (!deliver || (prog == 0 && trail_driven())) {
    g_focus.device = d;
    return result;
  }
  bool device_callbacks = false;
  if (d != g_focus.device) {
    device_callbacks = has_callbacks(d, kFocusIn);
    // The device is told first and through the queue. Its callbacks also make the component's
    // FocusIn go out when the component has none itself.
    if (device_callbacks) _ui_krn_queue_action(d, kFocusIn);
    g_focus.device = d;
  }
  const DBHandle focus = g_focus.component;
  if (device_callbacks || has_callbacks(focus, kFocusIn)) send_focus_in(focus, prog);
  // A part and its owner are told separately, the part first; when they are the same component
  // there is one FocusIn.
  if (o != focus && (device_callbacks || has_callbacks(o, kFocusIn))) send_focus_in(o, prog);
  return result;
}

// Does not tell the component at once: a focus-in before the timer expires can still cancel the
// focus-out or deliver it in the right order. Returns 0, or -1 when there is no device or no
// timer.
int _ui_focus_out(DBHandle c) {
  static const char* const fn = "_ui_focus_out";
  const int checked = focus_out_checks(c, fn, true);
  if (checked != 1) return checked;
  kill_timer();
  g_focus.timer = _ui_timer_add(kFocusOutMs, focus_out_expired, nullptr, nullptr);
  if (g_focus.timer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set focus timer for component: %s", fn, path(c));
    return -1;
  }
  return 0;
}

// Delivers the component's focus-out without the delay. The device is not told that it has lost
// the focus.
int _ui_focus_out_now(DBHandle c) {
  static const char* const fn = "_ui_focus_out_now";
  const int checked = focus_out_checks(c, fn, false);
  if (checked != 1) return checked;
  kill_timer();
  const DBHandle pd = std::exchange(g_focus.pending_device, DB_HANDLE_ERROR);
  const DBHandle pc = std::exchange(g_focus.pending_component, DB_HANDLE_ERROR);
  deliver_focus_out(pd, pc, DB_HANDLE_ERROR, false, false);
  return 0;
}

// ---- Moving the window focus -----------------------------------------------------------------

int _uint_focus_update(DBHandle c) {
  const DBHandle d = _ui_krn_get_device(c);
  if (!valid(d)) {
    _ui_msg_info(UI_MSG_INTERNAL, "Could not update focus for component <%s> without a device", path(c));
    return 0;
  }
  const DBHandle o = _ui_krn_get_owner(c);
  // Each request that gets this far replaces an earlier deferred one. The old values are kept only
  // for the trail branch below, which may put them back.
  const DBHandle was_deferred = std::exchange(g_focus.deferred, DB_HANDLE_ERROR);
  const int was_prog = std::exchange(g_focus.deferred_prog, 0);
  // An unmanaged or unmapped device cannot have the window focus yet. The owner is recorded in it
  // as the focus and the rest is left undone.
  if (_ui_krn_is_managed(d) != 1 || attr_int(d, UI_mapped_Attr, 0) == 0) {
    if (_ui_focus_note(o) == -1) _ui_msg_error(UI_MSG_INTERNAL, "Could not update focus for component <%s>", path(c));
    return 0;
  }
  const int prog = attr_int(d, UI_prog_focus_change_Attr, 0);
  const bool already = prog == 0 && d == g_focus.device && _ui_krn_get_focus(d) == c;
  // Put off when the dialog is busy through its own input setting, no event is being handled and
  // the focus would really change. _uint_focus_apply_deferred does it later.
  if (!already && _ui_krn_in_event() == 0 && _ui_dlg_can_get_user_input(d) == 1 &&
      attr_int(d, UI_user_input_Attr, 0) == 1) {
    _ui_msg_info(UI_MSG_INTERNAL, "Deferring setting focus onto component <%s>", path(c));
    g_focus.deferred = o;
    g_focus.deferred_prog = prog;
    return 0;
  }
  // For a compound owner the part itself gets the focus; a part of another component passes it on
  // to its owner.
  if (!trail_driven()) return set_kernel_focus(_ui_krn_has_component_flags(o) != 0 ? c : o);
  int result = 0;
  // During a trail, a change by the program that has FocusIn callbacks waits as a deferred move. A
  // second request for the same owner keeps the first one's value instead of setting the focus
  // early.
  if (has_callbacks(o, kFocusIn) && prog != 0) {
    g_focus.deferred = o;
    g_focus.deferred_prog = prog;
  } else if (was_deferred == o && was_prog != -1) {
    g_focus.deferred = o;
    g_focus.deferred_prog = was_prog;
  } else {
    result = set_kernel_focus(o);
    _ui_focus_note(o);
  }
  // The mark can be cleared because a deferred move has its value in deferred_prog, and applying
  // the move restores it.
  if (prog != 0) attr_set_int(d, UI_prog_focus_change_Attr, 0);
  return result == -1 ? -1 : 0;
}

// Records the owner as the focus inside its device without moving the window focus. Nothing is
// done if it is recorded already, which makes repeated calls harmless.
int _ui_focus_note(DBHandle c) {
  const DBHandle d = _ui_krn_get_device(c);
  if (!valid(d)) return 0;
  const DBHandle o = _ui_krn_get_owner(c);
  if (_ui_krn_get_focus(d) == o) return 0;
  _ui_msg_info(UI_MSG_INTERNAL, "Updating focus to component <%s> in device <%s>", name_of(o), name_of(d));
  return _ui_krn_set_device_focus(o);
}

int _uint_focus_apply_deferred() {
  // Taken out first, so the move is tried once and is gone even if the component has been
  // destroyed or can no longer be focused.
  const DBHandle c = std::exchange(g_focus.deferred, DB_HANDLE_ERROR);
  const int prog = std::exchange(g_focus.deferred_prog, 0);
  if (!valid(c)) return 0;
  const DBHandle d = _ui_krn_get_device(c);
  if (!valid(d) || _ui_krn_is_focusable(c) != 1) return 0;
  // Read before the device's focus attribute is modified, because the test below needs the focus
  // from before this call.
  const DBHandle had_focus = _ui_krn_get_focus(d);
  if (_ui_krn_has_attr(d, UI_focus_Attr) != 0) _ui_attr_modify_int(d, UI_focus_Attr, "");
  // Puts back the value saved with the deferral, for _ui_focus_in to tell a program's change from
  // a user's.
  attr_set_int(d, UI_prog_focus_change_Attr, prog);
  if (set_kernel_focus(c) == -1) return -1;
  if (!trail_driven()) {
    if (!(d == g_focus.device && valid(had_focus))) _ui_focus_note(c);
  } else {
    // The focus-in is called directly during a trail. If the current component is a part of c it
    // is passed on, so that the part gets its own FocusIn too.
    const DBHandle focus = g_focus.component;
    _ui_focus_in(valid(focus) && _ui_krn_get_owner(focus) == c ? focus : c);
  }
  return 0;
}

// Forgets a deferred move only if it leads into the same device as c; one for another dialog
// stays.
void _ui_focus_drop_deferred(DBHandle c) {
  if (valid(g_focus.deferred) && _ui_krn_get_device(g_focus.deferred) == _ui_krn_get_device(c)) {
    g_focus.deferred = DB_HANDLE_ERROR;
    g_focus.deferred_prog = 0;
  }
}

// A deferred component goes before the current one, since the focus is about to move there. Stale
// handles are cleared on the way.
DBHandle _ui_focus_get_deferred() {
  if (g_focus.deferred != DB_HANDLE_ERROR && !valid(g_focus.deferred)) g_focus.deferred = DB_HANDLE_ERROR;
  if (g_focus.deferred != DB_HANDLE_ERROR) return g_focus.deferred;
  if (g_focus.component != DB_HANDLE_ERROR && !valid(g_focus.component)) g_focus.component = DB_HANDLE_ERROR;
  return g_focus.component;
}

// Can be read once: the record is emptied with the call, even if the component turns out to be
// gone.
DBHandle _uint_focus_take_previous() {
  const DBHandle previous = std::exchange(g_focus.previous, DB_HANDLE_ERROR);
  return valid(previous) ? previous : DB_HANDLE_ERROR;
}

DBHandle _ui_focus_get_device() {
  if (g_focus.device != DB_HANDLE_ERROR && !valid(g_focus.device)) g_focus.device = DB_HANDLE_ERROR;
  // While a holder can take input, its device is reported in place of the one that last received
  // the focus.
  const DBHandle held = holder_device_taking_input();
  return held != DB_HANDLE_ERROR ? held : g_focus.device;
}

void _ui_focus_cancel_pending() {
  g_focus.component = DB_HANDLE_ERROR;
  kill_timer();
}

void _ui_focus_cancel_timer(DBHandle device) {
  // A timer that waits for another device's focus-out is left running.
  if (g_focus.timer == nullptr || g_focus.pending_device != device) return;
  g_focus.pending_device = DB_HANDLE_ERROR;
  g_focus.pending_component = DB_HANDLE_ERROR;
  g_focus.device = DB_HANDLE_ERROR;
  kill_timer();
}

DBHandle _uint_comp_focus_child(DBHandle device) { return valid(device) ? _ui_krn_get_focus(device) : DB_HANDLE_ERROR; }

// ---- First focus, restoring and holding ------------------------------------------------------

int _ui_focus_first(DBHandle c) {
  // A holder that can take input goes before the requested component. Otherwise the choice is the
  // focus the device remembers, then the first focusable component of its tree, then the kernel's
  // first focus for c.
  const DBHandle holder = g_focus.holder;
  const DBHandle holder_device = holder_device_taking_input();
  if (valid(holder) && holder != c && holder_device != DB_HANDLE_ERROR) {
    if (holder_device != _ui_krn_get_device(c) &&
        attr_int(holder_device, UI_auto_raise_Attr, 0) != 0) {
      activate_dialog(holder_device);
    }
    _ui_focus_note(holder);
    return _uint_focus_update(holder);
  }
  const DBHandle d = _ui_krn_get_device(c);
  DBHandle target = _ui_krn_get_focus(d);
  if (!valid(target)) target = first_focusable_in(d);
  if (!valid(target)) target = _ui_krn_get_first_focus(c);
  if (!valid(target)) {
    // A dialog without focusable components is no error and gives 0.
    _ui_msg_info(UI_MSG_INTERNAL, "There are no focusable components in the dialog <%s>", path(d));
    return 0;
  }
  _ui_focus_note(target);
  return _uint_focus_update(target);
}

int _ui_focus_set(DBHandle c) {
  if (g_focus.in_set) return 0;
  g_focus.in_set = true;
  const DBHandle d = _ui_krn_get_device(c);
  DBHandle target = _ui_krn_get_focus(d);
  const DBHandle holder = g_focus.holder;
  // The holder is recorded in its own device even if that cannot take input now; it becomes the
  // target only if it can.
  if (valid(holder) && holder != target && _ui_krn_is_focusable(holder) == 1) {
    _ui_focus_note(holder);
    const DBHandle holder_device = holder_device_taking_input();
    if (holder_device != DB_HANDLE_ERROR) {
      if (holder_device != d && attr_int(holder_device, UI_auto_raise_Attr, 0) != 0)
        activate_dialog(holder_device);
      target = holder;
    }
  }
  // If the remembered component cannot take the focus, the one after it in the focus order is
  // tried, then the first one for c.
  if (_ui_krn_is_focusable(target) != 1) {
    const DBHandle next = valid(target) ? _ui_krn_get_next_focus(target) : DB_HANDLE_ERROR;
    target = valid(next) ? next : _ui_krn_get_first_focus(c);
  }
  const int result = valid(target) ? _uint_focus_update(target) : 0;
  // There is no return between setting the guard and this line; one added there would make later
  // calls do nothing.
  g_focus.in_set = false;
  return result;
}

int _ui_focus_hold(DBHandle c) {
  // Set before the guard is tested, so a nested call still changes the holder and only skips
  // moving the focus.
  g_focus.holder = _ui_krn_get_owner(c);
  if (g_focus.in_hold) return 0;
  g_focus.in_hold = true;
  const DBHandle holder = g_focus.holder;
  _ui_focus_note(holder);
  const int result = _uint_focus_update(holder);
  const DBHandle holder_device = holder_device_taking_input();
  // Compared after the update, when the focus may already have arrived in the holder's device and
  // no activation is needed.
  if (holder_device != DB_HANDLE_ERROR && holder_device != g_focus.device &&
      attr_int(holder_device, UI_auto_raise_Attr, 0) != 0) {
    activate_dialog(holder_device);
  }
  g_focus.in_hold = false;
  return result;
}

// Moves the focus once and does not make the component the holder, so later moves are not held
// back. Its dialog is activated whenever it can take input, without asking for UI_auto_raise_Attr.
int _ui_focus_grab(DBHandle c) {
  const DBHandle o = valid(c) ? _ui_krn_get_owner(c) : DB_HANDLE_ERROR;
  if (!valid(o)) return -1;
  _ui_focus_note(o);
  const int result = _uint_focus_update(o);
  const DBHandle d = _ui_krn_get_device(o);
  if (valid(d) && d != g_focus.device && can_take_input(d, o)) activate_dialog(d);
  return result;
}

// Ends the hold only; the focus stays where it is.
void _ui_focus_clear() { g_focus.holder = DB_HANDLE_ERROR; }
DBHandle _ui_focus_get() {
  if (g_focus.holder != DB_HANDLE_ERROR && !valid(g_focus.holder)) g_focus.holder = DB_HANDLE_ERROR;
  return g_focus.holder;
}

// ---- Keys ------------------------------------------------------------------------------------

int _ui_focus_key(DBHandle c, int key) {
  // The mask cuts off the shift bit, which lands at 0x100 after the shift by 16, so Tab and
  // Shift+Tab give the same id.
  const int id = (key >> 16) & 0xFF;
  const bool shift = (key & kShift) != 0;
  if (id == kKeyTab) return move_focus(c, shift, true);
  if (id == kKeyF6 && g_group_key != 0) return move_pane(c, shift);
  // -1 tells the caller that this is no focus key, or that F6 is switched off.
  return -1;
}

// Moves like Tab, but does not offer the key to the accelerators of the starting component first.
int _ui_focus_next(DBHandle c) { return move_focus(c, false, false); }
int _ui_focus_prev(DBHandle c) { return move_focus(c, true, false); }

int _ui_focus_reveal(DBHandle c, int key) {
  // The containers show the component before its accelerator method runs, whether or not it has
  // one.
  reveal_in_containers(c);
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr || methods->call_accelerator == nullptr) return -1;
  return methods->call_accelerator(c, DB_HANDLE_ERROR, key);
}

int _ui_focus_group_key() { return g_group_key; }
int _ui_set_focus_group_key(int on) {
  g_group_key = on;
  return 0;
}

// ---- The host's devices ----------------------------------------------------------------------

DBHandle _uint_next_device(DBHandle device) {
  // Without a hook there are no host devices, so a walk over them ends at once.
  if (g_next_device == nullptr) return DB_HANDLE_ERROR;
  return g_next_device(device);
}

// Returns the hook it replaces, so the caller can put it back later.
ui_next_device_hook _ui_set_next_device_hook(ui_next_device_hook hook) { return std::exchange(g_next_device, hook); }

void _ui_focus_reset() {
  // The timer goes first, as its pointer is lost when the record is replaced. The F6 switch and
  // the device hook are not part of the record and stay.
  kill_timer();
  g_focus = FocusState{};
}

// A focused component shows the style's Focused state; inside a popup the
// focus is the highlight (Hot), unless the style animates the part's change
// from Normal into Focused, which then is drawn.
int _ui_comp_draw_state(DBHandle component, int style, int part) {
  constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kFocused = UI_STATE_FOCUSED;
  if (_ui_krn_in_popup(component) != 1) return kFocused;
  // Inside a popup, a transition longer than 0 from Normal to Focused gives Focused, and a
  // duration of 0 gives Hot.
  return _ui_style_transition_duration(style, part, kNormal, part, kFocused) > 0 ? kFocused : kHot;
}
