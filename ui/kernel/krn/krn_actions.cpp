// Action delivery, dialog actions on the queue, the callback context stack,
// global actions and action priorities.
#include "uikernel/actions.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/dllaq.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"

namespace {

constexpr int kActDefaultButton = UI_DefaultButton_Action;
constexpr int kActModeless = 1;
constexpr int kActMenuModeless = 5;
constexpr int kActInCallback = 1;
constexpr int kActBlocked = 2;
constexpr int kActGlobalUpdate = UI_Update_Action;
constexpr int kActGlobalMax = 16;
// Kinds of the usage report.
constexpr int kUsageBusyState = 2;
constexpr int kUsageActionState = 3;
constexpr int kUsageCommandState = 4;

bool act_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }
bool act_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }
bool act_is_sub(DBHandle key) { return _ui_krn_is_not_sub_component(key) == 0; }
const char* act_path(DBHandle key) { return _ui_msg_component_path(key); }

// Steps a ghost session being recorded takes, and where one played back
// replays what was done inside an action.
void act_ghost_step(int kind, DBHandle component, int action) {
  if (uig_ghost_recording() != 0 || (kind != UI_GHOST_PERFORM && uig_ghost_playing() != 0))
    uig_ghost_record_step(kind, component, action);
}

// ---- Dialog actions on the queue ----

struct act_dialog_record {
  DBHandle component;
  int action;
  const char* text;  // always null
  int write_trail;
  int flush_deferred;
  int application;
};

int act_dialog_handler(int type, void* data);
void act_dialog_free(int type, void* data);

int act_dialog_type() {
  static int type = aq_register_action_type(act_dialog_handler, act_dialog_free, "UI_DIALOG_ACTION");
  return type;
}

// Set by the queue's handlers so that the caller can tell a run from a hold.
int g_act_ran = 0;

void act_dialog_free(int /*type*/, void* data) {
  auto* record = static_cast<act_dialog_record*>(data);
  if (act_valid(record->component)) _ui_krn_undo_callback(record->component, record->action);
  freemem(record);
}

int act_enqueue(DBHandle component, int action, int write_trail, int application, bool front) {
  auto* record = static_cast<act_dialog_record*>(getmem(sizeof(act_dialog_record)));
  if (record == nullptr) return -1;
  // Menu steps recorded before this action are written ahead of its line.
  *record = {component, action, nullptr, write_trail, _ui_krn_deferred_actions_pending(), application};
  const int type = act_dialog_type();
  const int ok = front ? aq_insert_action(type, record) : aq_enqueue_action(type, record);
  if (ok == 0) {
    freemem(record);
    return -1;
  }
  return 0;
}

// ---- The callback context stack ----

struct act_frame {
  DBHandle device;
  char* device_name;
  DBHandle component;
  char* component_name;
  void* command;
  int palette;
  void* context;
  int action;
  int write_trail;
  DBHandle parent;
};

std::vector<act_frame>& act_frames() {
  static std::vector<act_frame> frames;
  return frames;
}

char* act_copy(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(getmem(n));
  if (out != nullptr) std::memcpy(out, text, n);
  return out;
}

// ---- Global actions ----

struct act_global {
  int action;
  ui_global_action_fn function;
  void* data;
  void* data2;
  int added;
};

std::vector<act_global>& act_globals() {
  static std::vector<act_global> table;
  return table;
}

DBHandle g_act_parent_device = DB_HANDLE_ERROR;

using act_occured_fn = void (*)(DBHandle component, int action);

// The embedding application's hook, looked up once.
act_occured_fn act_occured() {
  static act_occured_fn fn = zel_is_bound("_ui_action_occured") != 0
                                 ? reinterpret_cast<act_occured_fn>(zel_call("_ui_action_occured"))
                                 : nullptr;
  return fn;
}

// Sensitive, not deleted, and shown in a managed dialog; a component whose
// state cannot be read is not held back.
int act_accessible(DBHandle component) { return _ui_krn_is_accessible(component) != 0 ? 1 : 0; }

// Asks the class whether the action moves the focus; 1 when it cannot say.
// A class without the operation (a Dialog, a MenuPane) is not asked.
int act_takes_focus(DBHandle component, int action, const char* fn) {
  int takes = 0;
  if (_ui_krn_operation_exists(component, UI_take_focus_on_action_Op) == 0) return 1;
  if (_ui_krn_class_do_operation(component, UI_take_focus_on_action_Op, action, &takes) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error doing %s for component %s", fn, "ui_take_focus_on_action_Op",
                  act_path(component));
    return 1;
  }
  return takes != 0 ? 1 : 0;
}

int act_dialog_handler(int /*type*/, void* data) {
  static const char* const fn = "_ui_dialog_action_handler";
  g_act_ran = 1;
  const act_dialog_record record = *static_cast<act_dialog_record*>(data);
  freemem(data);
  const DBHandle c = record.component;
  if (!act_valid(c)) {
    _ui_msg_info(UI_MSG_INTERNAL, "Discarded action (%d) for invalid component", record.action);
    return 1;
  }
  (void)fn;
  if (record.write_trail != 0 && process_dialog_action(c, record.action, 0, record.flush_deferred) != 0) return 1;
  if (_ui_krn_action_is_set(c, record.action) == 1) {
    return _ui_krn_process_act_prepost(c, record.action, record.text, 1, record.application, record.write_trail);
  }
  _ui_krn_pre_callback_process(c, record.action);
  _ui_krn_post_callback_process(c, record.action, 1);
  return 1;
}

}  // namespace

// ---- Queue --------------------------------------------------------------------------

int _ui_queued_action_count() { return aq_count(); }

int _ui_process_queued_action() {
  if (aq_count() == 0) return 0;
  g_act_ran = 0;
  aq_execute_next();
  return g_act_ran;
}

int _ui_peek_dialog_action(DBHandle* component, int* action) {
  int type = -1;
  void* data = nullptr;
  if (aq_peek_action(&type, &data) == 0 || type != act_dialog_type()) return 0;
  const auto* record = static_cast<const act_dialog_record*>(data);
  if (!act_valid(record->component)) return 0;
  if (component != nullptr) *component = record->component;
  if (action != nullptr) *action = record->action;
  return 1;
}

int _ui_krn_purge_device_actions(DBHandle device) {
  struct act_purge {
    int type;
    DBHandle device;
  } purge{act_dialog_type(), device};
  aq_filter(
      [](int type, void* data, void* user) {
        const auto* p = static_cast<const act_purge*>(user);
        if (type != p->type) return 0;
        const auto* record = static_cast<const act_dialog_record*>(data);
        return !act_valid(record->component) || _ui_krn_get_device(record->component) == p->device ? 2 : 0;
      },
      &purge);
  return 0;
}

// ---- Delivery -----------------------------------------------------------------------

int _ui_krn_do_action(DBHandle component, int action) { return _ui_krn_deliver_action(component, action, 0); }

int _ui_krn_deliver_action(DBHandle component, int action, int now) {
  if (!act_is_sub(component) && uires_trail_reading() != 0 && uires_trail_tutorial_mode() != 0) return 0;
  return _ui_krn_callback_regardless(component, action, nullptr, nullptr, nullptr, now, 0);
}

int _ui_krn_callback_regardless(DBHandle component, int action, uiCmdContext* context, uiCmdCommand* command,
                                const uiCmdValue* value, int now, int front) {
  static const char* const fn = "_ui_krn_callback_regardless";
  const int trail_on = uires_trail_output_enabled(DB_HANDLE_ERROR);
  if (act_occured() != nullptr) act_occured()(component, action);
  uiCmdValue taken{};
  _uicmd_value_init(&taken, UI_CMD_VAL_NONE);
  int remembered = 0;
  bool sub = false;
  if (component == DB_HANDLE_ERROR) {
    // A command line read back from a trail.
    if (command == nullptr) return 0;
    if (value != nullptr) _uicmd_value_copy(&taken, value);
    if (context == nullptr) context = _ui_krn_current_context();
  } else {
    sub = act_is_sub(component);
    if (!sub) {
      _ui_krn_notify_previous_focus(component);
      const int takes = act_takes_focus(component, action, fn);
      command = uires_cmd_command_of_action(component, action);
      if (command != nullptr && uires_cmd_component_value(command, component, &taken) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting command value for comopnent <%s>", fn, act_path(component));
        remembered = -1;
      }
      if (command == nullptr && takes != 0 && act_accessible(component) == 0) {
        _ui_msg_info(UI_MSG_INTERNAL, "%s - component: ignoring action %d for unavailable component: %s", fn, action,
                     act_path(component));
        return 0;
      }
      // The component acted on takes the focus, unless it sits in a menu.
      if (takes != 0 && _ui_comp_focus_child(_ui_krn_get_device(component)) != component &&
          _ui_krn_is_focusable(component) == 1 && _ui_krn_in_menu(component, nullptr) == 0) {
        _ui_focus_update(component);
      }
      context = nullptr;
    }
  }
  if (command != nullptr && !sub) {
    if (context == nullptr) context = _ui_krn_command_context(component);
    if (context == nullptr && component != DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to find context for command '%s' on component '%s'", fn,
                    uires_cmd_name(command), act_path(component));
    }
    const int palette = _ui_krn_find_palette(context, command);
    if (palette == 0) {
      _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "%s : No palette found for command '%s' in context '%s'",
                    "Invalid trail file line", uires_cmd_name(command),
                    uires_cmd_context_name(context) != nullptr ? uires_cmd_context_name(context) : "<NULL>");
      _uicmd_value_free(&taken);
      return -1;
    }
    if (remembered != 0) {
      _uicmd_value_free(&taken);
      return remembered;
    }
    const int pushed =
        _ui_krn_push_command(command, palette, context, &taken, nullptr, nullptr, component, action, trail_on);
    _uicmd_value_free(&taken);
    if (pushed != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error pushing command for component <%s>", fn, act_path(component));
      return -1;
    }
    return 0;
  }
  _uicmd_value_free(&taken);
  if (component == DB_HANDLE_ERROR) return 0;
  int write = 0;
  if (trail_on != 0 && _ui_krn_get_trail_output(component, action) == 1 &&
      (_ui_krn_action_is_set(component, action) == 1 ||
       (!sub && !(uires_cmd_action_has_command(component, action) != 0 && uires_trail_cmd_output_enabled(DB_HANDLE_ERROR) != 0)))) {
    write = 1;
  }
  if (now == 1) {
    if (write == 1 && process_dialog_action(component, action, 0, 1) != 0) write = 0;
    _ui_krn_process_act_prepost(component, action, nullptr, 0, 0, write);
    return remembered;
  }
  const int pushed = front != 0 ? _ui_krn_push_action_front(component, action, write)
                                : _ui_krn_push_action(component, action, write, 0);
  if ((front != 0 && pushed != 0) || pushed == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error pushing action: %d, onto queue for component: %s", fn, action,
                  act_path(component));
    return -1;
  }
  return remembered;
}

namespace {

// A sub-component that is not modal runs its callbacks at once.
bool act_runs_at_once(DBHandle component, int action) {
  if (!act_is_sub(component)) return false;
  if (act_has(component, UI_modal_overide_Attr) &&
      _ui_attr_retrieve_int(component, UI_modal_overide_Attr) != 1)
    return false;
  _ui_krn_process_act_prepost(component, action, nullptr, 0, 0, _ui_krn_get_trail_output(component, action));
  return true;
}

}  // namespace

int _ui_krn_queue_action(DBHandle component, int action) { return _ui_krn_push_action(component, action, 0, 0); }

int _ui_krn_push_action(DBHandle component, int action, int write_trail, int application) {
  if (act_runs_at_once(component, action)) return 0;
  const int set = _ui_krn_action_is_set(component, action);
  if (set == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if action <%d> set for component <%s>",
                  "_ui_krn_push_action", action, act_path(component));
    return 0;
  }
  if (write_trail == 0 && application == 0 && set == 0 && _ui_krn_get_popup_ancestor(component) == DB_HANDLE_ERROR) {
    _ui_krn_pre_callback_process(component, action);
    _ui_krn_post_callback_process(component, action, 1);
    return 0;
  }
  return act_enqueue(component, action, write_trail, application, false) == 0 ? 0 : -1;
}

int _ui_krn_push_action_front(DBHandle component, int action, int write_trail) {
  if (act_runs_at_once(component, action)) return 0;
  return act_enqueue(component, action, write_trail, 0, true) == 0 ? 0 : -1;
}

int _ui_krn_call_action(DBHandle component, int action) {
  return _ui_krn_process_act_prepost(component, action, nullptr, 0, 0, _ui_krn_get_trail_output(component, action));
}

int _ui_krn_call_action_event(DBHandle component, int action) {
  if (act_occured() != nullptr) act_occured()(component, action);
  return _ui_krn_call_action(component, action);
}

int _ui_krn_call_action_prepost(DBHandle component, int action, const char* text) {
  return _ui_krn_process_act_prepost(component, action, text, 1, 0, 0);
}

int process_dialog_action(DBHandle component, int action, int skip_focus, int flush_deferred) {
  static const char* const fn = "process_dialog_action";
  if (!act_valid(component)) {
    _ui_msg_info(UI_MSG_INTERNAL, "Discarded action (%d) for invalid component", action);
    return -1;
  }
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting device for component: %s", fn, act_path(component));
    return -1;
  }
  // Held-back menu steps reach the trail ahead of this action.
  if (flush_deferred != 0) _ui_krn_flush_deferred_actions(1);
  int takes = 1;
  if (skip_focus == 0) {
    takes = act_takes_focus(component, action, fn);
    if (takes != 0 && act_accessible(component) == 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s - component: ignoring action %d for unavailable component: %s", fn, action,
                   act_path(component));
      return -1;
    }
  }
  if (takes != 0 && _ui_krn_get_class_id(device) == UI_Dialog_Class &&
      (_ui_dlg_can_get_user_input(device) & kActBlocked) != 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - component: ignoring action %d for blocked component: %s", fn, action,
                 act_path(component));
    return -1;
  }
  if (!act_is_sub(component) && _ui_krn_get_trail_output(component, action) == 1 &&
      uires_trail_write_action(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error writing action: %d, to trail, for component: %s", fn, action,
                  act_path(component));
  }
  return 0;
}

int _ui_krn_process_act_prepost(DBHandle component, int action, const char* text, int prepost, int application,
                                int write_trail) {
  static const char* const fn = "_ui_krn_process_act_prepost";
  DBHandle c = component;
  const bool sub = act_is_sub(c);
  DBHandle device = _ui_krn_get_device(c);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device of component: %s", fn, act_path(c));
    return 1;
  }
  std::vector<ui_action_entry> entries;
  _ui_krn_get_action_callbacks(c, action, &entries);
  const size_t n = entries.size();
  int result = 1;
  int state = 0;
  if (n >= 1) {
    _ui_krn_push_callback(device, c, nullptr, 0, nullptr, action, write_trail);
    _ui_krn_push_inquire_frame();
  }
  bool to_post = true;
  if (sub) {
    _ui_krn_pre_callback_process(c, action);
  } else {
    if (n >= 1 && (action < 85 || (action <= 92 && act_has(c, UI_component_flags_Attr)))) {
      _ui_krn_notify_action(action);
      _ui_krn_global_call_action(kActGlobalUpdate);
    }
    if (!act_valid(c)) {
      result = 0;
      prepost = 0;
      to_post = false;
    } else if (prepost != 0) {
      result = _ui_call_pre_CB_func(c, device, action, text, &state);
    } else {
      act_ghost_step(UI_GHOST_BEGIN, c, action);
    }
  }
  if (to_post && act_valid(c) && n >= 1) {
    const bool class_action = _ui_krn_action_valid_for_class(c, action) != 0;
    if (class_action && !sub && (application != 0 || _ui_krn_trail_action_valid(_ui_krn_get_class_id(c), action) == 1)) {
      uires_trail_usage_info(kUsageBusyState, DB_HANDLE_ERROR, nullptr);
      uires_trail_usage_info(kUsageActionState, c, nullptr);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const ui_action_entry& e = entries[i];
      if (e.function != nullptr && (result != 0 || !class_action)) {
        const char* traced = application != 0 && _ui_get_callback_trace() != 0
                                 ? _ui_function_name(reinterpret_cast<const void*>(e.function))
                                 : nullptr;
        if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Entering %d callback %s()\n", action, traced);
        e.function(e.data, e.data2);
        if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Leaving %d callback %s()\n", action, traced);
      }
      if (!act_valid(c)) {
        c = DB_HANDLE_ERROR;
        break;
      }
      if (n > 1) {
        // A callback may unbind a later one of the same action.
        std::vector<ui_action_entry> now;
        _ui_krn_get_action_callbacks(c, action, &now);
        for (size_t j = i + 1; j < entries.size();) {
          bool bound = false;
          for (const ui_action_entry& k : now) bound = bound || k.function == entries[j].function;
          if (bound) {
            ++j;
          } else {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(j));
          }
        }
      }
    }
  }
  if (sub) {
    if (act_valid(c)) _ui_krn_post_callback_process(c, action, 1);
  } else {
    if (act_valid(device)) {
      if (!act_valid(c)) c = DB_HANDLE_ERROR;
    } else {
      device = DB_HANDLE_ERROR;
      c = DB_HANDLE_ERROR;
    }
    if (prepost != 0) {
      result = _ui_call_post_CB_func(c, device, action, text, result, state);
    } else {
      act_ghost_step(UI_GHOST_END, c, action);
    }
    if (application != 0) act_ghost_step(UI_GHOST_PERFORM, c, action);
  }
  if (n > 0) {
    _ui_krn_pop_inquire_frame();
    _ui_krn_pop_callback();
  }
  if (prepost != 0) _ui_flush_pending();
  if (result != 0) _ui_focus_apply_deferred();
  return result;
}

int _ui_pre_CB_func(DBHandle component, DBHandle device, int action, const char* /*text*/, int* state) {
  static const char* const fn = "_ui_pre_CB_func";
  if (action == kActDefaultButton) return 1;
  int result = 1;
  if (_ui_krn_set_parent_device(device) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set parent for devices to: %s", fn, act_path(device));
    result = 0;
  } else if (action != 0 && _ui_krn_pre_callback_process(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed performing pre callback operation for component: %s", fn,
                  act_path(component));
    result = 0;
  }
  const int style = act_has(device, UI_dialog_style_Attr)
                        ? _ui_attr_retrieve_int(device, UI_dialog_style_Attr)
                        : kActModeless;
  const int blocked_in_cb = act_has(device, UI_blocked_in_cb_Attr)
                                ? _ui_attr_retrieve_int(device, UI_blocked_in_cb_Attr)
                                : 0;
  int input =
      act_has(device, UI_user_input_Attr) ? _ui_attr_retrieve_int(device, UI_user_input_Attr) : 0;
  *state = input;
  if ((input & kActBlocked) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Processing callback for component <%s> in a blocked dialog", fn,
                  act_path(component));
    result = 0;
  } else if ((input & kActInCallback) != 0 && _ui_dlg_modal_override(_ui_krn_get_device(component)) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Processing callback for component <%s> that is already in callback", fn,
                  act_path(component));
    result = 0;
  }
  if (style != kActModeless || blocked_in_cb != 0) input |= kActInCallback;
  if (_ui_krn_appl_attr_exists(device, UI_user_input_Attr) != 0 &&
      _ui_krn_class_modify(device, UI_user_input_Attr, input, 0) != 0) {
    *state = 0;
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_pre_CB_func: Cant set dlg insensitive");
    return 0;
  }
  return result;
}

int _ui_post_CB_func(DBHandle component, DBHandle device, int action, const char* /*text*/, int result, int state) {
  static const char* const fn = "_ui_post_CB_func";
  if (action == kActDefaultButton) return 1;
  int answer = 1;
  if (_ui_krn_set_parent_device(DB_HANDLE_ERROR) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to unset parent for devices", fn);
    answer = -1;
  }
  if (act_valid(device) && (state & kActInCallback) == 0 &&
      _ui_krn_appl_attr_exists(device, UI_user_input_Attr) != 0 &&
      act_has(device, UI_user_input_Attr)) {
    const int input = _ui_attr_retrieve_int(device, UI_user_input_Attr);
    if ((input & kActInCallback) != 0 &&
        _ui_krn_class_modify(device, UI_user_input_Attr, input & ~kActInCallback, 0) != 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "_ui_post_CB_func: Can't reset device sensitivity");
    }
  }
  if (act_valid(component) && action != 0 && _ui_krn_post_callback_process(component, action, result) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed performing post callback operation for component: %s", fn,
                  act_path(component));
  }
  return answer;
}

int _ui_krn_pre_callback_process(DBHandle component, int action) {
  if (_ui_krn_pre_callback(component, action) == -1) return -1;
  const int result = uires_compset_pre_callback(component, action);
  act_ghost_step(UI_GHOST_BEGIN, component, action);
  return result;
}

int _ui_krn_post_callback_process(DBHandle component, int action, int flag) {
  if (_ui_krn_post_callback(component, action, flag) == -1) return -1;
  const int result = uires_compset_post_callback(component, action, flag);
  act_ghost_step(UI_GHOST_END, component, action);
  return result;
}

int _ui_krn_set_callback(DBHandle component, int action) {
  static const char* const fn = "_ui_krn_set_callback";
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", fn, act_path(component));
    return -1;
  }
  if (methods->set_callback != nullptr && methods->set_callback(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to perform pre callback for component: %s", fn, act_path(component));
    return -1;
  }
  return 0;
}

int _ui_krn_undo_callback(DBHandle component, int action) {
  static const char* const fn = "_ui_krn_undo_callback";
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", fn, act_path(component));
    return -1;
  }
  if (methods->undo_callback == nullptr) return 0;
  // The record's slot is untyped: this method takes the action as well.
  const auto undo = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->undo_callback));
  if (undo(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to perform undo callback for component: %s", fn, act_path(component));
    return -1;
  }
  return 0;
}

int _ui_krn_set_parent_device(DBHandle component) {
  g_act_parent_device = component;
  return 0;
}

DBHandle _ui_krn_parent_device() { return g_act_parent_device; }

// ---- Command actions ----------------------------------------------------------------

namespace {

struct act_cmd_record {
  uiCmdCommand* command;
  int palette;
  uiCmdContext* context;
  uiCmdValue value;
  void* completion;
  ui_cmd_completion_fn done;
  DBHandle component;
  int action;
  const char* text;  // always null
  int write_trail;
  int flush_deferred;
};

int act_cmd_handler(int type, void* data);

void act_cmd_free(int /*type*/, void* data) {
  auto* record = static_cast<act_cmd_record*>(data);
  if (record->done != nullptr) record->done(record->command, record->completion);
  _uicmd_value_free(&record->value);
  freemem(record);
}

int act_cmd_type() {
  static int type = aq_register_action_type(act_cmd_handler, act_cmd_free, "UI_CMD_ACTION");
  return type;
}

int act_cmd_handler(int /*type*/, void* data) {
  g_act_ran = 1;
  act_cmd_record record = *static_cast<act_cmd_record*>(data);
  freemem(data);
  if (record.write_trail != 0 && act_valid(record.component) && uires_trail_cmd_output_enabled(DB_HANDLE_ERROR) == 0) {
    process_dialog_action(record.component, record.action, 1, record.flush_deferred);
  } else if (record.write_trail != 0) {
    // The command line stands for the menu steps that led to it.
    _ui_krn_flush_deferred_actions(0);
    uiCmdContext* named = record.context == _ui_krn_current_context() ? nullptr : record.context;
    if (uires_trail_write_command(named, record.palette, record.command, record.value) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to write command to trail file", "_ui_krn_callback_regardless");
    }
  }
  if (record.context == nullptr) record.context = uires_cmd_palette_context(record.palette);
  return _ui_krn_process_command(record.command, record.palette, record.context, &record.value, record.completion,
                                 record.done, 1, record.text, record.component, record.write_trail);
}

using act_pre_command_fn = int (*)(uiCmdCommand*, int, uiCmdContext*, uiCmdValue*, void*, ui_cmd_completion_fn, int,
                                   int, const char*, int, DBHandle, int*);
using act_post_command_fn = void (*)(int priority, const char* text);

ui_context_finder_fn g_act_context_finder = nullptr;
ui_context_fn g_act_context_func = nullptr;

template <typename F>
F act_bound(const char* name) {
  return zel_is_bound(name) != 0 ? reinterpret_cast<F>(zel_call(name)) : nullptr;
}


// The device a command without a component runs for: its palette's, the one
// recorded with the palette's context, else the last device on screen that
// takes input in the command's context.
DBHandle act_command_device(int palette, uiCmdContext* context) {
  const DBHandle own = uires_cmd_palette_device(palette);
  if (act_valid(own)) return own;
  const uiCmdContext* recorded = uires_cmd_palette_context(palette);
  const DBHandle recorded_device = uires_cmd_context_device(recorded);
  if (act_valid(recorded_device) && _ui_mgr_get_device(recorded_device) == recorded_device) return recorded_device;
  DBHandle* devices = nullptr;
  DBHandle found = DB_HANDLE_ERROR;
  for (int i = _ui_mgr_get_devices(&devices) - 1; i >= 0 && devices != nullptr; --i) {
    const DBHandle d = devices[i];
    if (_ui_krn_is_managed(d) == 1 && act_has(d, UI_mapped_Attr) &&
        _ui_attr_retrieve_int(d, UI_mapped_Attr) != 0 && _ui_dlg_can_get_user_input(d) == 0 &&
        _ui_krn_command_context(d) == context) {
      found = d;
      break;
    }
  }
  std::free(devices);
  return found;
}


// A button of a tool bar that a fly-out button copies becomes the item the
// fly-out shows.
void act_fly_out_shows(DBHandle button) {
  const DBHandle bar = _ui_krn_get_parent(button);
  if (!act_valid(bar) || _ui_krn_get_class_id(bar) != _ui_krn_class_id_by_name("ToolBar")) return;
  const DBHandle fly = _ui_krn_get_parent(bar);
  if (!act_valid(fly) || _ui_krn_get_class_id(fly) != _ui_krn_class_id_by_name("FlyOutButton")) return;
  if (!act_has(fly, UI_auto_copy_Attr) || _ui_attr_retrieve_int(fly, UI_auto_copy_Attr) == 0)
    return;
  _ui_krn_class_modify(bar, UI_item_visible_Attr, db_key_name(button), 0);
}

int act_comp_pre(uiCmdCommand* command, int /*palette*/, DBHandle component, void* /*data*/) {
  act_fly_out_shows(component);
  const int action = uires_cmd_action_of_command(component, command);
  _ui_krn_pre_callback_process(component, action);
  return 1;
}

int act_comp_post(uiCmdCommand* command, int /*palette*/, DBHandle component, void* /*data*/) {
  if (act_valid(component)) {
    _ui_krn_post_callback_process(component, uires_cmd_action_of_command(component, command), 1);
  }
  return 1;
}

}  // namespace

int _ui_krn_push_command(uiCmdCommand* command, int palette, uiCmdContext* context, const uiCmdValue* value,
                         void* completion, ui_cmd_completion_fn done, DBHandle component, int action,
                         int write_trail) {
  auto* record = static_cast<act_cmd_record*>(getmem(sizeof(act_cmd_record)));
  if (record == nullptr) return -1;
  *record = {command,   palette, context, {}, completion, done, component, action, nullptr, write_trail,
             _ui_krn_deferred_actions_pending()};
  _uicmd_value_init(&record->value, UI_CMD_VAL_NONE);
  if (value != nullptr) _uicmd_value_copy(&record->value, value);
  if (aq_enqueue_action(act_cmd_type(), record) == 0) {
    _uicmd_value_free(&record->value);
    freemem(record);
    return -1;
  }
  return 0;
}

int _ui_krn_process_command(uiCmdCommand* command, int palette, uiCmdContext* context, uiCmdValue* value,
                            void* completion, ui_cmd_completion_fn done, int queued, const char* text,
                            DBHandle component, int write_trail) {
  static const act_pre_command_fn pre_command = act_bound<act_pre_command_fn>("_ui_pre_command_func");
  static const act_post_command_fn post_command = act_bound<act_post_command_fn>("_ui_post_command_func");
  const int priority = uires_cmd_priority(command, palette, queued);
  if (uires_cmd_palette_valid(palette) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Cannot execute command, palette is invalid", "_ui_krn_process_command");
    _uicmd_value_free(value);
    return 1;
  }
  int state = 0;
  if (pre_command != nullptr) {
    if (pre_command(command, palette, context, value, completion, done, priority, queued, text, write_trail, component,
                    &state) == 0) {
      _uicmd_value_free(value);
      return 0;
    }
  } else if (component != DB_HANDLE_ERROR && _ui_krn_get_device(component) != DB_HANDLE_ERROR) {
    _ui_pre_CB_func(component, _ui_krn_get_device(component), 0, text, &state);
  }
  DBHandle device = DB_HANDLE_ERROR;
  if (act_valid(component)) {
    device = _ui_krn_get_device(component);
  } else {
    component = DB_HANDLE_ERROR;
    device = act_command_device(palette, context);
  }
  _ui_krn_push_callback(device, component, command, palette, context, 0, write_trail);
  _ui_krn_push_inquire_frame();
  uires_trail_usage_info(kUsageBusyState, DB_HANDLE_ERROR, nullptr);
  uires_trail_usage_info(kUsageCommandState, DB_HANDLE_ERROR, command);
  _ui_krn_notify_action(0);
  _ui_krn_global_call_action(kActGlobalUpdate);
  uires_cmd_for_each_component(command, palette, act_comp_pre, nullptr);
  if (uires_cmd_is_group(command) != 0) {
    uires_cmd_group_execute(command, palette, value, completion);
  } else {
    uires_cmd_execute(command, palette, value, completion);
  }
  if (!act_valid(device)) {
    device = DB_HANDLE_ERROR;
    component = DB_HANDLE_ERROR;
  } else if (!act_valid(component)) {
    component = DB_HANDLE_ERROR;
  }
  if (post_command != nullptr) {
    post_command(priority, text);
  } else {
    _ui_post_CB_func(component, device, 0, text, 1, state);
  }
  uires_cmd_for_each_component(command, palette, act_comp_post, nullptr);
  _ui_krn_pop_inquire_frame();
  _ui_krn_pop_callback();
  _uicmd_value_free(value);
  _ui_flush_pending();
  _ui_focus_apply_deferred();
  return 1;
}

int _ui_peek_cmd_action(uiCmdCommand** command, int* palette, uiCmdContext** context) {
  int type = -1;
  void* data = nullptr;
  if (aq_peek_action(&type, &data) == 0 || type != act_cmd_type()) return 0;
  const auto* record = static_cast<const act_cmd_record*>(data);
  if (command != nullptr) *command = record->command;
  if (palette != nullptr) *palette = record->palette;
  if (context != nullptr) *context = record->context;
  return 1;
}

int _ui_krn_cmd_action_queued(const uiCmdCommand* command, const uiCmdContext* context) {
  struct act_find {
    int type;
    const uiCmdCommand* command;
    const uiCmdContext* context;
    int found;
  } find{act_cmd_type(), command, context, 0};
  aq_filter(
      [](int type, void* data, void* user) {
        auto* f = static_cast<act_find*>(user);
        const auto* record = static_cast<const act_cmd_record*>(data);
        if (type != f->type || record->command != f->command) return 0;
        if (f->context != nullptr && record->context != f->context) return 0;
        f->found = 1;
        return 1;
      },
      &find);
  return find.found;
}

void _ui_krn_set_context_finder(ui_context_finder_fn function) { g_act_context_finder = function; }
void _ui_krn_set_context_func(ui_context_fn function) { g_act_context_func = function; }

uiCmdContext* _ui_krn_command_context(DBHandle component) {
  if (g_act_context_finder == nullptr || component == DB_HANDLE_ERROR) return nullptr;
  const auto palette_of = [](DBHandle key) {
    return act_has(key, UI_palette_id_Attr) ? static_cast<int>(reinterpret_cast<intptr_t>(
                                                  _ui_attr_retrieve_ptr(key, UI_palette_id_Attr)))
                                            : 0;
  };
  if (palette_of(component) != 0) return uires_cmd_palette_context(palette_of(component));
  const DBHandle device = _ui_krn_get_device(component);
  uiCmdContext* found = g_act_context_finder(device != DB_HANDLE_ERROR ? _ui_krn_component_name(device) : nullptr);
  if (found == nullptr && palette_of(device) != 0) found = uires_cmd_palette_context(palette_of(device));
  return found;
}

uiCmdContext* _ui_krn_current_context() {
  if (g_act_context_func != nullptr) return g_act_context_func();
  const int current = uires_cmd_current_palette();
  return current != 0 ? uires_cmd_palette_context(current) : nullptr;
}

ui_find_palette_fn _ui_krn_find_palette_func() {
  static const ui_find_palette_fn search = [] {
    const auto bound = act_bound<ui_find_palette_fn>("_dui_find_palette");
    return bound != nullptr ? bound : uires_cmd_find_palette_in_context;
  }();
  return search;
}

int _ui_krn_find_palette(uiCmdContext* context, uiCmdCommand* command) {
  return _ui_krn_find_palette_func()(context, command);
}

DBHandle _ui_default_parent_dialog(DBHandle component) {
  constexpr int kApplicationModal = 3;
  const DBHandle blocking = uiw_dialog_blocking_top();
  if (!act_valid(blocking)) return 0;
  const auto style_of = [](DBHandle d) {
    return act_has(d, UI_dialog_style_Attr) ? _ui_attr_retrieve_int(d, UI_dialog_style_Attr) : -1;
  };
  if (style_of(blocking) == kApplicationModal || component == 0) return blocking;
  const DBHandle device = _ui_krn_get_device(component);
  const int style = act_valid(device) ? style_of(device) : -1;
  return style == kActModeless || style == kActMenuModeless ? device : blocking;
}

// ---- Callback context ---------------------------------------------------------------

void _ui_krn_push_callback(DBHandle device, DBHandle component, void* command, int palette, void* context,
                           int action, int write_trail) {
  std::vector<act_frame>& frames = act_frames();
  DBHandle parent = device;
  if (device == DB_HANDLE_ERROR && !frames.empty()) parent = frames.back().parent;
  frames.push_back({device, nullptr, component, nullptr, command, palette, context, action, write_trail, parent});
}

void _ui_krn_push_command_callback(DBHandle device, DBHandle component, void* command, int palette, void* context) {
  _ui_krn_push_callback(device, component, command, palette, context, 0, 0);
}

void _ui_krn_push_action_callback(DBHandle device, DBHandle component, int action) {
  _ui_krn_push_callback(device, component, nullptr, 0, nullptr, action, 0);
}

void _ui_krn_pop_callback() {
  std::vector<act_frame>& frames = act_frames();
  if (frames.empty()) return;
  freemem(frames.back().device_name);
  freemem(frames.back().component_name);
  frames.pop_back();
  if (frames.size() >= 2 && frames.back().device == DB_HANDLE_ERROR) {
    frames.back().parent = frames[frames.size() - 2].parent;
  } else if (!frames.empty()) {
    frames.back().parent = frames.back().device;
  }
}

int _ui_krn_current_callback(DBHandle* device, DBHandle* component, void** command, int* palette, void** context,
                             int* action) {
  const std::vector<act_frame>& frames = act_frames();
  const act_frame none{DB_HANDLE_ERROR, nullptr, DB_HANDLE_ERROR, nullptr, nullptr, 0, nullptr, 0, 0, DB_HANDLE_ERROR};
  const act_frame& top = frames.empty() ? none : frames.back();
  if (device != nullptr) *device = top.device;
  if (component != nullptr) *component = top.component;
  if (command != nullptr) *command = top.command;
  if (palette != nullptr) *palette = top.palette;
  if (context != nullptr) *context = top.context;
  if (action != nullptr) *action = top.action;
  return frames.empty() ? -1 : 0;
}

int _ui_krn_current_callback_names(const char** device, const char** component) {
  std::vector<act_frame>& frames = act_frames();
  if (frames.empty() || frames.back().device == DB_HANDLE_ERROR || frames.back().component == DB_HANDLE_ERROR) {
    return -1;
  }
  act_frame& top = frames.back();
  if (top.device_name == nullptr) top.device_name = act_copy(db_key_name(top.device));
  if (top.component_name == nullptr) top.component_name = act_copy(db_key_name(top.component));
  if (device != nullptr) *device = top.device_name;
  if (component != nullptr) *component = top.component_name;
  return 0;
}

int _ui_krn_current_callback_trail() {
  return act_frames().empty() ? -1 : act_frames().back().write_trail;
}

DBHandle _ui_krn_current_parent_device() {
  return act_frames().empty() ? DB_HANDLE_ERROR : act_frames().back().parent;
}

int _ui_krn_set_callback_parent(DBHandle device) {
  std::vector<act_frame>& frames = act_frames();
  if (frames.empty()) return -1;
  act_frame& top = frames.back();
  if (act_valid(device)) {
    top.parent = device;
  } else if (top.device != DB_HANDLE_ERROR || frames.size() < 2) {
    top.parent = top.device;
  } else {
    top.parent = frames[frames.size() - 2].parent;
  }
  return 0;
}

int _ui_krn_callback_depth() { return static_cast<int>(act_frames().size()); }

// ---- Global actions -----------------------------------------------------------------

int _ui_krn_global_action_valid(int action) {
  static const int kValid[] = {1, 2, 7, 8, 45, 46, 47, 50, 52, 53, 54, 55, 56, 65, 67, 70, 71, 74};
  for (int v : kValid) {
    if (v == action) return 1;
  }
  return 0;
}

namespace {

bool act_global_refused(const char* fn, int action) {
  if (_ui_krn_global_action_valid(action) != 0) return false;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - action %d is not a valid global action", fn, action);
  return true;
}

}  // namespace

int _ui_krn_global_add_action(int action, ui_global_action_fn function, void* data, void* data2) {
  if (act_global_refused("_ui_krn_global_add_action", action)) return -1;
  int others = 0;
  for (act_global& g : act_globals()) {
    if (g.action != action) continue;
    if (g.function == function) {
      g.data = data;
      g.data2 = data2;
      return 0;
    }
    ++others;
  }
  if (others >= kActGlobalMax) {
    _ui_msg_error(UI_MSG_APPLICATION, "Too many funcs for global action %d", action);
    return -1;
  }
  act_globals().push_back({action, function, data, data2, 1});
  return 0;
}

int _ui_krn_global_set_action(int action, ui_global_action_fn function, void* data, void* data2) {
  if (act_global_refused("_ui_krn_global_set_action", action)) return -1;
  for (act_global& g : act_globals()) {
    if (g.action == action && g.added == 0) {
      g.function = function;
      g.data = data;
      g.data2 = data2;
      return 0;
    }
  }
  act_globals().push_back({action, function, data, data2, 0});
  return 0;
}

int _ui_krn_global_remove_action(int action, ui_global_action_fn function) {
  if (act_global_refused("_ui_krn_global_remove_action", action)) return -1;
  std::vector<act_global>& table = act_globals();
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->action == action && (function == nullptr || it->function == function)) {
      table.erase(it);
      break;
    }
  }
  return 0;
}

void* _ui_krn_global_call_action(int action) {
  if (_ui_krn_global_action_valid(action) == 0) return nullptr;
  void* last = nullptr;
  // A function may add or remove entries: walk by index over a copy.
  const std::vector<act_global> table = act_globals();
  for (const act_global& g : table) {
    if (g.action != action || g.function == nullptr) continue;
    const char* traced =
        _ui_get_callback_trace() != 0 ? _ui_function_name(reinterpret_cast<const void*>(g.function)) : nullptr;
    if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Entering global %d callback %s()\n", action, traced);
    last = g.function(g.data, g.data2);
    if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Leaving global %d callback %s()\n", action, traced);
  }
  return last;
}

int _ui_krn_global_action_is_set(int action) {
  for (const act_global& g : act_globals()) {
    if (g.action == action) return 1;
  }
  return 0;
}

void _ui_krn_global_actions_reset() { act_globals().clear(); }

// ---- Priority -----------------------------------------------------------------------

int _ui_krn_action_priority(DBHandle component, int action) {
  static const char* const fn = "_ui_krn_action_priority";
  static const int kAlways[] = {UI_Resize_Action,   UI_Delay_Action,   UI_Move_Action,
                                UI_Minimize_Action, UI_Restore_Action, UI_FocusIn_Action,
                                UI_FocusOut_Action, UI_Enter_Action,   UI_Exit_Action,
                                UI_Trigger_Action,  UI_Power_Action,   UI_Timer_Action};
  for (int a : kAlways) {
    if (a == action) return 3;
  }
  if (!act_valid(component)) return 0;
  const int cls = _ui_krn_get_class_id(component);
  if ((action == UI_Arm_Action && cls == UI_TextArea_Class) ||
      (action == UI_Activate_Action && cls == UI_Dialog_Class) ||
      (action == UI_Close_Action && (cls == UI_MenuPane_Class || cls == UI_CascadeButton_Class)) ||
      (action == UI_Trail_Action && cls == UI_Desktop_Class)) {
    return 3;
  }
  const DBHandle device = _ui_krn_get_real_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting device for component: %s", fn, act_path(component));
    return 3;
  }
  if (!act_has(device, UI_dialog_style_Attr)) return 3;
  if (!act_has(component, UI_modal_overide_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire modal override status for component: %s", fn,
                  act_path(component));
    return 3;
  }
  const int style = _ui_attr_retrieve_int(device, UI_dialog_style_Attr);
  const int modal = _ui_attr_retrieve_int(component, UI_modal_overide_Attr);
  if (style == 0 || style == 2 || style == 3 || style == 6 || modal == 4) {
    return modal == 0 || modal == 2 || modal == 4 ? 0 : 3;
  }
  return 3;
}

// ---- The focus left behind ----------------------------------------------------------

void _ui_krn_notify_previous_focus(DBHandle component) {
  const DBHandle desktop = _ui_krn_get_desktop();
  DBHandle before = DB_HANDLE_ERROR;
  if (uires_trail_reading() != 0 && component != desktop) {
    before = _ui_comp_focus_child(_ui_krn_get_device(component));
  } else {
    // The focus may have moved with the press that caused this action: the
    // component it left is the one to tell.
    before = _ui_focus_take_previous();
    if (!act_valid(before)) before = _ui_focus_take_deferred();
  }
  if (!act_valid(before) || before == component) return;
  const DBHandle owner = _ui_krn_get_owner(before);
  if (component != DB_HANDLE_ERROR && owner == _ui_krn_get_owner(component)) return;
  _ui_krn_action_notify(before);
  if (act_valid(owner) && owner != before) _ui_krn_action_notify(owner);
}

// ---- Deferred menu actions ----------------------------------------------------------

namespace {

constexpr int kActSelect = UI_Select_Action;
constexpr int kActClose = UI_Close_Action;
constexpr int kActOpen = UI_Open_Action;

// One menu step held back while the menu is open; Select keeps the names
// that were selected.
struct act_deferred {
  DBHandle component;
  int action;
  std::vector<std::string> names;
};

std::vector<act_deferred>& act_deferred_list() {
  static std::vector<act_deferred> list;
  return list;
}

}  // namespace

int _ui_krn_menu_is_changed(DBHandle component) {
  DBHandle menu = DB_HANDLE_ERROR;
  const int klass = _ui_krn_get_class_id(component);
  if (klass == UI_CascadeButton_Class && act_has(component, UI_child_menu_id_Attr)) {
    menu = static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_child_menu_id_Attr));
  } else if (klass == UI_MenuPane_Class) {
    menu = component;
  }
  return act_valid(menu) && act_has(menu, UI_changed_Attr)
             ? _ui_attr_retrieve_int(menu, UI_changed_Attr)
             : 0;
}

int _ui_krn_action_is_deferred(DBHandle component, int action) {
  if (act_is_sub(component) || uires_trail_reading() != 0 || uires_trail_tutorial_mode() != 0) return 0;
  // A list that cannot be read counts as a callback.
  if (_ui_krn_action_is_set(component, action) != 0) return 0;
  if (_ui_krn_menu_is_changed(component) != 0 || global_flag_first() != 0) return 0;
  if (uires_trail_cmd_output_enabled(DB_HANDLE_ERROR) == 0) return 0;
  return _ui_krn_get_trail_output(component, action) == 1 ? 1 : 0;
}

int _ui_krn_defer_action(DBHandle component, int action, const char* const* names, int count) {
  if (_ui_krn_action_is_deferred(component, action) == 0) {
    _ui_krn_deliver_action(component, action, 0);
    return 0;
  }
  if (act_occured() != nullptr) act_occured()(component, action);
  _ui_krn_notify_previous_focus(component);
  act_deferred entry{component, action, {}};
  for (int i = 0; action == kActSelect && names != nullptr && i < count; ++i) {
    entry.names.emplace_back(names[i] != nullptr ? names[i] : "");
  }
  act_deferred_list().push_back(std::move(entry));
  return 0;
}

int _ui_krn_deferred_action_exists(DBHandle component, int action) {
  for (const act_deferred& e : act_deferred_list()) {
    if (e.component == component && e.action == action) return 1;
  }
  return 0;
}

int _ui_krn_deferred_actions_pending() { return act_deferred_list().empty() ? 0 : 1; }

int output_defered_action(DBHandle component, int action, const char* const* names, int count) {
  int written = 0;
  if (action == kActSelect && act_has(component, UI_selected_names_Attr)) {
    // The line names the selection of that moment; the component keeps its own.
    char** now = nullptr;
    const int n = _ui_attr_retrieve(component, UI_selected_names_Attr, &now);
    std::vector<std::string> kept;
    for (int i = 0; i < n && now != nullptr; ++i) kept.emplace_back(now[i]);
    _ui_attr_modify(component, UI_selected_names_Attr, names, count);
    written = uires_trail_write_action(component, action);
    std::vector<const char*> back;
    for (const std::string& k : kept) back.push_back(k.c_str());
    _ui_attr_modify(component, UI_selected_names_Attr, back.data(), static_cast<int>(back.size()));
  } else {
    written = uires_trail_write_action(component, action);
  }
  if (written == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error writing action: %d, to trail, for component: %s",
                  "output_defered_action", action, act_path(component));
  }
  return written;
}

void _ui_krn_flush_deferred_actions(int write) {
  // Taken first: a written line may raise actions of its own.
  std::vector<act_deferred> list;
  list.swap(act_deferred_list());
  for (const act_deferred& e : list) {
    if (write == 0 || !act_valid(e.component)) continue;
    std::vector<const char*> names;
    for (const std::string& n : e.names) names.push_back(n.c_str());
    output_defered_action(e.component, e.action, names.data(), static_cast<int>(names.size()));
  }
}

int _ui_krn_deliver_close(DBHandle component) {
  uiCmdCommand* command = nullptr;
  int palette = 0;
  uiCmdContext* context = nullptr;
  const int waiting = _ui_peek_cmd_action(&command, &palette, &context);
  return _ui_krn_deliver_action(component, kActClose, waiting != 0 ? 0 : 1);
}

int _ui_krn_menu_close_action(DBHandle component) {
  DBHandle head = DB_HANDLE_ERROR;
  int head_action = 0;
  const int step =
      _ui_krn_get_class_id(component) == UI_CascadeButton_Class ? kActSelect : kActOpen;
  if (_ui_krn_action_is_deferred(component, kActClose) == 0 || _ui_peek_dialog_action(&head, &head_action) == 1 ||
      _ui_krn_deferred_action_exists(component, step) == 0) {
    _ui_krn_push_action_front(component, kActClose, 1);
    return 0;
  }
  // Closed without a choice: the wandering through the menu leaves no lines.
  if (act_occured() != nullptr) act_occured()(component, kActClose);
  _ui_krn_notify_previous_focus(component);
  _ui_krn_flush_deferred_actions(0);
  return 0;
}

// ---- Termination ----------------------------------------------------------------------

int _ui_krn_terminate() {
  const int result = uires_mgr_destroy_everything();
  _ui_krn_forget_classes();
  return result;
}

// ---- Bindings and the menu stack --------------------------------------------------------

int _ui_krn_action_or_command_set(DBHandle component, int action) {
  return _ui_krn_action_is_set(component, action) == 1 || uires_cmd_action_has_command(component, action) == 1 ? 1 : 0;
}

int _ui_krn_set_action_callback(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  return set_action_func(component, action, function, data, data2);
}

namespace {

using act_menu_hook = int (*)(void* record);

// The host's function bound under name, asked once; else the kernel's own.
act_menu_hook act_menu_hook_for(const char* name, act_menu_hook own) {
  return zel_is_bound(name) != 0 ? reinterpret_cast<act_menu_hook>(zel_call(name)) : own;
}

}  // namespace

int zelmenu_backup_stack(void* record) {
  static const act_menu_hook hook = act_menu_hook_for("zelmenu_backup_stack", uig_backup_actions);
  return hook(record);
}

int zelmenu_restore_stack(void* record) {
  static const act_menu_hook hook = act_menu_hook_for("zelmenu_restore_stack", uig_restore_actions);
  return hook(record);
}
