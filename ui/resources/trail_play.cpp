// Playing an input trail back: one logical line per pass of the event loop,
// parsed, its component found and its data read back by the component's
// class, the component and action (or the command and its value) handed to
// the kernel's action delivery. Also comment commands, application lines,
// failed lines and the end of the trail.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "trail_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

constexpr int kTpLevel1 = UI_MSG_USER;
constexpr int kTpLevel2 = UI_MSG_APPLICATION;
constexpr int kTpLevel4 = UI_MSG_INTERNAL;
constexpr int kTpLevel9 = UI_MSG_USER | UI_MSG_SEVERE;
constexpr int kTpLevel10 = UI_MSG_APPLICATION | UI_MSG_SEVERE;
constexpr int kTpTrailAction = UI_Trail_Action;
constexpr int kTpTrailEnd = UI_TrailEnd_Action;
constexpr int kTpTrailOos = 55;
constexpr size_t kTpMapkeyBuffer = 260;

using filter_fn = int (*)(int code);

// The one playback state, reached through tp(). A reset assigns a fresh tp_state, so the default
// written beside a field is also its value after a reset; a new field needs a default that means
// "no trail".
struct tp_state {
  std::string input_file;
  // Drops to 0 when reading is switched off or the trail ends, while started stays 1 until a
  // reset. That difference lets reading be resumed and keeps the input file from being changed
  // after the start.
  int playing = 0;
  int started = 0;
  // When set, lines come from this function instead of the coordinator and are counted in
  // source_lines.
  ui_trail_line_source source = nullptr;
  int source_lines = 0;
  // When set, its answer replaces playing in _ui_is_reading_trail().
  ui_trail_reading_query query = nullptr;
  // 1 while the single-step callback runs. Reading is reported as off for that time, and a nested
  // step check returns at once.
  int step_guard = 0;
  // Switched off through global attribute 4043 after the start, until it is
  // switched on again or the trail ends.
  int paused = 0;
  // A one-line slot: the text waits in app_line until _ui_trail_current_line() hands it out, once.
  bool has_app_line = false;
  std::u16string app_line;
  std::vector<ui_trail_mapkey_fixer> mapkey_fixers;
  // -1 means not decided yet; the first question settles it to 0 or 1, and that holds until a
  // reset.
  int tutorial = -1;
  int mouse_animation = 0;
  // Remembers that the lookup was made, not that it succeeded, so an unbound filter is not
  // searched for again.
  int filter_looked_up = 0;
  filter_fn filter = nullptr;
};

tp_state& tp() {
  static tp_state state;
  return state;
}

bool tp_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }

// The next line from the line source or the coordinator.
int tp_take_line(WCHAR** line) {
  // Returns 1 with a line the caller must release with freemem(), or 0 with a null line when there
  // is none. A line source therefore has to return memory that freemem() accepts.
  tp_state& s = tp();
  *line = nullptr;
  if (s.source != nullptr) {
    *line = s.source();
    if (*line == nullptr) return 0;
    ++s.source_lines;
    return 1;
  }
  return tc_next_line(line) != 0 && *line != nullptr ? 1 : 0;
}

// A null result of the conversion becomes an empty string, and the converted buffer is released
// here.
std::string tp_narrow(const WCHAR* text) {
  char* narrow = _ui_parser_wide_to_native(text);
  std::string out = narrow != nullptr ? narrow : "";
  freemem(narrow);
  return out;
}

bool tp_starts(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Comment lines the coordinator hands over: some are commands.
void tp_comment(const char* line) {
  if (line == nullptr || *line == 0) return;
  // Skips the comment character itself, whichever it is, so the words below are compared from the
  // second character on.
  const char* text = line + 1;
  if (tp_starts(text, "single_step_mode")) {
    tc_set_single_step(1);
  } else if (tp_starts(text, "run_mode ")) {
    // 9 is the length of "run_mode " with its blank: "!run_mode 12" leaves "12" and gives 12. Text
    // that is no number gives 0.
    const int mode = std::atoi(text + 9);
    _ui_msg_info(kTpLevel2, "Changing run mode in trail to %d", mode);
    set_run_mode(mode);
  } else if (tp_starts(text, "start_mouse_animation")) {
    tp().mouse_animation = 1;
  } else if (tp_starts(text, "stop_mouse_animation")) {
    tp().mouse_animation = 0;
  } else if (tp_starts(text, "!> trl_debug ")) {
    // 13 is the length of "!> trl_debug " with its last blank. As the first character of the line
    // is already skipped, a matching line in the file begins with "!!> trl_debug ".
    const char* word = text + 13;
    if (tp_starts(word, "ui_debug_apis_on")) _ui_krn_set_attr_debug(1);
    if (tp_starts(word, "ui_debug_apis_off")) _ui_krn_set_attr_debug(0);
    if (tp_starts(word, "ui_debug_functions_on")) _ui_set_callback_trace(1);
    if (tp_starts(word, "ui_debug_functions_off")) _ui_set_callback_trace(0);
  }
  // "breakpoint", "debug_memory_loop" and "checkmem_chain" ask nothing of
  // the toolkit itself.
}

// The application's action runs before the retry mode is read, so a mode it changes already counts
// here. Without retry mode the trail ends.
void tp_out_of_sequence() {
  if (_ui_krn_global_action_is_set(kTpTrailOos) != 0) _ui_krn_global_call_action(kTpTrailOos);
  if (tc_retry_mode() == 0) _ui_trail_end_of_input();
}

// Any of the pointers may be null. The value is set to the empty kind, so that a caller can
// release it even when the line fails before a value is read.
void tp_clear_outputs(DBHandle* component, int* action, uiCmdCommand** command, uiCmdContext** context,
                      uiCmdValue* value) {
  if (component != nullptr) *component = DB_HANDLE_ERROR;
  if (action != nullptr) *action = 0;
  if (command != nullptr) *command = nullptr;
  if (context != nullptr) *context = nullptr;
  if (value != nullptr) _uicmd_value_init(value, UI_CMD_VAL_NONE);
}

// The class's answer whether the action moves the focus; yes when it cannot
// say, or has no such operation to be asked.
int tp_takes_focus(DBHandle component, int action) {
  // An answer of 1 keeps the dialog and availability checks of _ui_parse_action_component_id() in
  // force, so both doubtful cases lead to the stricter path.
  int takes = 0;
  if (_ui_krn_operation_exists(component, UI_take_focus_on_action_Op) == 0) return 1;
  if (_ui_krn_class_do_operation(component, UI_take_focus_on_action_Op, action, &takes) != 0) {
    _ui_msg_error(kTpLevel4, "%s - error doing %s for component %s", "_ui_parse_action_component_id",
                  "ui_take_focus_on_action_Op", _ui_msg_component_path(component));
    return 1;
  }
  return takes != 0 ? 1 : 0;
}

// A device name without its ".N" suffix names the one device of that name.
DBHandle tp_find_by_base(const char* device, const char* component) {
  const char* dot = std::strchr(device, '.');
  if (dot == nullptr) return DB_HANDLE_ERROR;
  // Cuts at the first dot: "main.2" gives "main", which is compared with the whole name of each
  // device.
  const std::string base(device, static_cast<size_t>(dot - device));
  DBHandle found = DB_HANDLE_ERROR;
  int count = 0;
  for (DBHandle d = _ui_mgr_first_device(); tp_valid(d); d = _ui_mgr_next_device(d)) {
    const char* name = db_key_name(d);
    if (name != nullptr && base == name) {
      found = d;
      ++count;
    }
  }
  // With no match or several, the base name does not tell which device was meant, so nothing is
  // picked.
  if (count != 1) return DB_HANDLE_ERROR;
  // Equal names mean the device itself. The component name still carries the suffix here, so the
  // device found is returned without a search by that name.
  if (std::strcmp(device, component) == 0) return found;
  return _ui_mgr_find_component(base.c_str(), component);
}

}  // namespace

// ---- Shared -----------------------------------------------------------------

void trl_play_reset() {
  // The handlers are installed by _ui_trail_start_input(), which also sets started. The flag must
  // be read before the state is replaced below.
  if (tp().started != 0) {
    tc_set_comment_handler(nullptr);
    tc_set_out_of_sequence_handler(nullptr);
  }
  tp() = tp_state{};
}

void _ui_trail_reset() {
  trl_record_reset();
  trl_play_reset();
  trl_data_reset();
}

void _ui_trail_reset_playback() { trl_play_reset(); }

int _ui_trail_get_line(WCHAR** line) { return tp_take_line(line); }

// ---- State and questions ----------------------------------------------------

int _ui_trail_set_input_file(const char* name) {
  tp_state& s = tp();
  if (name == nullptr || *name == 0) {
    _ui_msg_error(kTpLevel2, "NULL filename given for UI_trail_input_file_Attr");
    return -1;
  }
  // The name is fixed once a trail has started, and stays so after its end until a reset. A start
  // that fails leaves started at 0, so another name can then be given.
  if (s.started != 0) {
    _ui_msg_error(kTpLevel2, "Cannot modify UI_trail_input_file_Attr because trail input has started");
    return -1;
  }
  s.input_file = name;
  return _ui_trail_start_input();
}

// Opens the stored file, installs the handlers and takes the leading comment lines. The playing
// flags are set last, so a failure to open leaves the state as it was.
int _ui_trail_start_input() {
  tp_state& s = tp();
  if (s.input_file.empty()) return -1;
  if (tc_open_input(s.input_file.c_str()) != 1) return -1;
  tc_set_comment_handler(tp_comment);
  tc_set_out_of_sequence_handler(tp_out_of_sequence);
  // The header was read ahead before the comment handler was there.
  for (;;) {
    WCHAR* ahead = nullptr;
    // Looks before taking, because the first line that is no comment must stay for the event loop.
    // Both the peeked and the taken text are released here; having no line ends the loop too.
    const int has = tc_peek_line(&ahead);
    const bool comment = has != 0 && ahead != nullptr && *ahead == static_cast<WCHAR>(_ui_trail_comment_char());
    freemem(ahead);
    if (!comment) break;
    WCHAR* taken = nullptr;
    tc_next_line(&taken);
    freemem(taken);
  }
  s.playing = 1;
  s.started = 1;
  return 0;
}

// The order decides: a running step callback hides the trail even from the query, and the query
// outranks the playing flag.
int _ui_is_reading_trail() {
  const tp_state& s = tp();
  if (s.step_guard != 0) return 0;
  if (s.query != nullptr) return s.query() != 0 ? 1 : 0;
  return s.playing;
}

// The coordinator is asked just for trails whose comment character is '!'; with another character
// the answer is 1 at once.
int _ui_trail_tags_ready() {
  if (_ui_trail_comment_char() != '!') return 1;
  return tc_tags_ready();
}

void _ui_trail_single_step_check() {
  tp_state& s = tp();
  if (s.step_guard != 0) return;
  s.step_guard = 1;
  const int answer = tc_call_step_callback();
  // Cleared before the answer is acted on, so that code run by the end of the trail is no longer
  // treated as being inside the callback. An answer of 0 ends the trail, 2 leaves single stepping,
  // and other values go on.
  s.step_guard = 0;
  if (answer == 0) {
    _ui_trail_end_of_input();
  } else if (answer == 2) {
    tc_set_single_step(0);
  }
}

void _ui_trail_set_reading(int flag) {
  tp_state& s = tp();
  // Needs a started trail, so switching reading off beforehand does not count as a pause. After a
  // start, flag 0 gives playing 0 and paused 1; a later flag 1 gives playing 1 and paused 0.
  s.paused = flag == 0 && s.started != 0 ? 1 : 0;
  // With a query set, the flag is kept whether or not a trail was started, and is passed on to the
  // coordinator. Without one, switching on has an effect just for a started trail.
  if (s.query != nullptr) {
    s.playing = flag != 0 ? 1 : 0;
    tc_set_trail_input(s.playing);
  } else if (flag != 0) {
    if (s.started != 0) s.playing = 1;
  } else {
    s.playing = 0;
  }
}

int _ui_trail_suspended() {
  const tp_state& s = tp();
  return s.step_guard != 0 || s.paused != 0 ? 1 : 0;
}

// Gives 0 when no trail is being read, which includes the time inside the step callback.
int _ui_trail_input_line_number() {
  if (_ui_is_reading_trail() == 0) return 0;
  return tp().source != nullptr ? tp().source_lines : tc_line_number();
}

int _ui_trail_in_test_run() { return tc_single_step() != 0 || get_run_mode() == 1111 ? 1 : 0; }

// Gives an application the line it was called for first, then the following trail lines one by
// one, so it can read data that spans several lines. The caller releases the text with freemem().
// Returns -1 with a null line when there is nothing to give.
int _ui_trail_current_line(WCHAR** line) {
  tp_state& s = tp();
  *line = nullptr;
  if (_ui_is_reading_trail() == 0 && _ui_trail_in_test_run() == 0) return -1;
  if (s.has_app_line) {
    *line = static_cast<WCHAR*>(getmem((s.app_line.size() + 1) * sizeof(WCHAR)));
    // The added 1 copies the terminating zero as well.
    std::memcpy(*line, s.app_line.c_str(), (s.app_line.size() + 1) * sizeof(WCHAR));
    s.has_app_line = false;
    s.app_line.clear();
    return 0;
  }
  return tp_take_line(line) != 0 ? 0 : -1;
}

// Decides once, from the environment or tutorial_mode(), and just when a display is present. The
// answer is also 1 while mouse animation is on, so "start_mouse_animation" in a trail turns it on
// without tutorial mode, while "stop_mouse_animation" does not turn off a tutorial.
int _ui_trail_tutorial_mode() {
  tp_state& s = tp();
  if (s.tutorial == -1) {
    const bool on = (_ui_getenv_hidden("UI_TRAIL_TUTORIAL") != nullptr || tutorial_mode() != 0) &&
                    ui_playback_upcalls_current().display_present() != 0;
    s.tutorial = on ? 1 : 0;
    _ui_msg_info(kTpLevel4, "%ssing tutorial mode for trail file playback", s.tutorial != 0 ? "U" : "Not u");
    if (s.tutorial != 0) {
      const char* delay = _ui_getenv_hidden("UI_TRAIL_TUTORIAL_DELAY");
      const int ms = delay != nullptr ? std::atoi(delay) : 0;
      const DBHandle desktop = _ui_krn_get_desktop();
      // A missing, zero, negative or non-numeric delay leaves the desktop's attribute alone.
      if (ms > 0 && tp_valid(desktop))
        _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{ms}));
      s.mouse_animation = 1;
    }
  }
  return s.tutorial != 0 || s.mouse_animation != 0 ? 1 : 0;
}

// Fixers are kept in the order they were added, and a line uses the first one that answers
// nonzero. Adding the same one twice stores it twice.
int _ui_trail_add_mapkey_input_fixer(ui_trail_mapkey_fixer fixer) {
  if (fixer == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL function ptr", "_ui_trail_add_mapkey_input_fixer");
    return -1;
  }
  tp().mapkey_fixers.push_back(fixer);
  return 0;
}

// Nonzero lets the caller carry on in spite of an error; 0 makes the line fail. With no filter
// bound the answer is 1.
int _ui_trail_filter_last_error(int code) {
  tp_state& s = tp();
  if (s.filter_looked_up == 0) {
    s.filter_looked_up = 1;
    if (zel_is_bound("_dui_filter_last_error") != 0) {
      // The bound function is not the filter itself: calling it returns the filter's address,
      // which is kept.
      s.filter = reinterpret_cast<filter_fn>(zel_call("_dui_filter_last_error"));
    }
  }
  return s.filter != nullptr ? s.filter(code) : 1;
}

// A null source goes back to the coordinator's lines. The count starts again, so the first line
// taken from a new source is number 1.
int _ui_trail_set_line_source(ui_trail_line_source source) {
  tp().source = source;
  tp().source_lines = 0;
  return 0;
}

int _ui_trail_set_reading_query(ui_trail_reading_query query) {
  tp().query = query;
  return 0;
}

// ---- End --------------------------------------------------------------------

void _ui_trail_end_of_input() {
  _ui_msg_info(kTpLevel2, "End of trail file");
  // Both flags are cleared before the end action runs, so the action finds the trail neither
  // playing nor paused. started stays set.
  tp().playing = 0;
  tp().paused = 0;
  const ui_playback_upcalls& playback = ui_playback_upcalls_current();
  // With an end action or a display there is still something to drive the program, so it goes on.
  // With neither, no more input can come and the process exits with status 0.
  if (_ui_krn_global_action_is_set(kTpTrailEnd) != 0 || playback.display_present() != 0) {
    _ui_krn_global_call_action(kTpTrailEnd);
    playback.resume_after_playback();
    return;
  }
  stdio_redirect_fprintf(stderr, "Unable to continue processing input - Exiting.\n");
  zel_exit(0);
}

int _ui_trail_terminate() {
  if (tp().started != 0 && _ui_is_reading_trail() != 0) {
    _ui_msg_info(kTpLevel2, "Trail file processing terminated by application");
    _ui_trail_end_of_input();
  }
  return 0;
}

// ---- Lines ------------------------------------------------------------------

DBHandle _ui_trail_find_component(const char* device, const char* component) {
  if (device == nullptr || component == nullptr) return DB_HANDLE_ERROR;
  const DBHandle found = _ui_mgr_find_component(device, component);
  if (tp_valid(found)) return found;
  return tp_find_by_base(device, component);
}

// Checks the component, its device and its availability, then lets the class read the data.
// Returns -1 for a failed line, -2 when the class's reading used the line up, otherwise the result
// of that reading. After -1 the component may still hold the handle that was found, so callers
// must look at the result first.
int _ui_parse_action_component_id(const WCHAR* cursor, const char* device, const char* component_name, int action,
                                  DBHandle* component) {
  const char* action_name = _ui_action_name(action);
  bool failed = false;
  *component = _ui_trail_find_component(device, component_name);
  DBHandle top = DB_HANDLE_ERROR;
  if (!tp_valid(*component)) {
    _ui_msg_error(kTpLevel9, "Invalid trail file device and component, '%s', '%s'", device, component_name);
    failed = true;
  } else {
    // A device looked up under its own name gives its top component, which the dialog check and
    // the comparison with *component below need.
    top = _ui_trail_find_component(device, device);
    if (!tp_valid(top)) {
      _ui_msg_error(kTpLevel4, "%s - failed to find instance of device: %s", "_ui_parse_action_component_id", device);
      failed = true;
    }
  }
  // An action that does not take the focus skips both the blocked-dialog and the availability
  // check.
  const int takes = failed ? 0 : tp_takes_focus(*component, action);
  if (!failed && takes != 0 && _ui_krn_get_class_id(top) == UI_Dialog_Class) {
    // 0 passes silently; 1 gives a message, unless the device has the override attribute set, and
    // the action still goes ahead; other values mean the dialog is blocked and fail the line.
    const int input = _ui_dlg_can_get_user_input(top);
    if (input == 1) {
      const DBHandle owner = _ui_krn_get_device(*component);
      const bool overide = tp_valid(owner) &&
                           db_value_by_name(owner, UI_modal_overide_Attr) != DB_HANDLE_ERROR &&
                           _ui_attr_retrieve_int(owner, UI_modal_overide_Attr) != 0;
      if (!overide) {
        _ui_msg_info(kTpLevel10, "Device: %s, is in callback. Cannot do action: %s, on component: %s", device,
                     action_name, component_name);
      }
    } else if (input != 0) {
      _ui_msg_error(kTpLevel9, "Device: %s, is blocked by device %s. Cannot do action: %s, on component: %s", device,
                    "<INVALID>", action_name, component_name);
      failed = true;
    }
  }
  // The device itself and actions that have a command are exempt from this check.
  if (!failed && takes != 0 && *component != top && _ui_krn_action_has_command(*component, action) == 0 &&
      _ui_krn_is_available(*component, 1) == 0) {
    const bool asks = action == UI_Select_Action || action == UI_Activate_Action ||
                      action == UI_Update_Action || action == UI_FocusIn_Action;
    // Chooses the wording of the message and nothing else. Whether the line fails is up to the
    // filter below.
    const bool insensitive = asks &&
                             db_value_by_name(*component, UI_sensitive_Attr) != DB_HANDLE_ERROR &&
                             _ui_attr_retrieve_int(*component, UI_sensitive_Attr) == 0;
    _ui_msg_error(kTpLevel9, "Component: %s is not available %s. Cannot do action: %s",
                  _ui_msg_component_path(*component), insensitive ? "(insensitive)" : "(invisible)", action_name);
    if (_ui_trail_filter_last_error(0) == 0) failed = true;
  }
  const WCHAR* rest = cursor != nullptr ? cursor : u"";
  while (*rest == u' ' || *rest == u'\t' || *rest == u'\r' || *rest == u'\n') ++rest;
  if (failed) {
    // A backslash here means the data stands on the next trail line. That line is taken and
    // dropped, or it would be read as a line of its own.
    if (*rest == u'\\') {
      WCHAR* dropped = nullptr;
      tp_take_line(&dropped);
      freemem(dropped);
    }
    return -1;
  }
  const int klass = _ui_krn_get_class_id(*component);
  if (_ui_krn_trail_bit(klass, action) < 0) {
    _ui_msg_error(kTpLevel9, "Invalid action type <%s> in trail file for %s <%s> in device <%s>", action_name,
                  _ui_krn_get_type_name(*component), component_name, device);
    return -1;
  }
  // These classes read their own continued data.
  const bool raw = action == UI_Activate_Action &&
                   (klass == UI_CheckButton_Class || klass == UI_OptionMenu_Class ||
                    klass == UI_TextArea_Class || klass == UI_InputPanel_Class);
  // The raw classes get the rest of the line with its backslash. For the others, an empty rest or
  // a continuation mark becomes null, meaning no data on this line.
  const WCHAR* data = raw ? rest : (*rest == 0 || *rest == u'\\' ? nullptr : rest);
  const int read = trl_class_read(*component, action, &data);
  if (read == -1) {
    _ui_msg_error(kTpLevel9, "Invalid trail file data for, '%s', '%s'", device, component_name);
    // When the filter lets the error pass, 0 is returned with the component still set, so the
    // action is delivered in spite of its unreadable data.
    return _ui_trail_filter_last_error(0) != 0 ? 0 : -1;
  }
  // The handle is cleared so that the caller finds no component to deliver an action to.
  if (read == -2) {
    *component = DB_HANDLE_ERROR;
    return -2;
  }
  return read;
}

// Finds the command and its context, reads a value of the kind the command's type asks for, and
// stores command and context just on success. After -1 they are still as the caller cleared them.
int _ui_trail_perform_command(const WCHAR* cursor, const char* context_name, const char* command_name,
                              uiCmdContext** context, uiCmdCommand** command, uiCmdValue* value) {
  uiCmdCommand* found = _uicmd_command_find(command_name);
  if (found == nullptr) {
    _ui_msg_error(kTpLevel9, "Invalid trail file command action, '%s'", command_name);
    return -1;
  }
  uiCmdContext* where = nullptr;
  // A line without "@context" runs in the current context, filled in below.
  if (context_name != nullptr) {
    const int palette = _uicmd_palette_find(context_name);
    if (palette == 0) {
      _ui_msg_error(kTpLevel9, "Invalid trail file command action, '%s@%s'", command_name, context_name);
      return -1;
    }
    where = _uicmd_palette_get_context(palette);
  }
  const WCHAR* data = cursor;
  if (data != nullptr) {
    while (*data == u' ' || *data == u'\t') ++data;
    // A rest that is blank or just a line ending becomes null, as for component data.
    if (*data == 0 || *data == u'\r' || *data == u'\n') data = nullptr;
  }
  int failed = 0;
  switch (_uicmd_command_type(found)) {
    case 1:
    case 3: {
      int number = 0;
      failed = _ui_trail_read_value_from(&data, UI_KIND_INT32, &number) < 0;
      // Set up after reading but before the failure test, in this and the other cases, so that the
      // release on failure works on a value of the right kind. The number is assigned afterwards,
      // since the setup comes first.
      _uicmd_value_init(value, _uicmd_command_type(found) == 1 ? UI_CMD_VAL_TOGGLE : UI_CMD_VAL_INT);
      value->number = number;
      break;
    }
    case 4: {
      double real = 0;
      failed = _ui_trail_read_value_from(&data, UI_KIND_FLOAT, &real) < 0;
      _uicmd_value_init(value, UI_CMD_VAL_DOUBLE);
      value->real = real;
      value->low = value->high = -1;
      break;
    }
    case 2:
    case 6: {
      char* text = nullptr;
      failed = _ui_trail_read_value_from(&data, UI_KIND_ASCII, &text) < 0;
      _uicmd_value_init(value, UI_CMD_VAL_STRING);
      if (!failed) uicmd_set_char_value(value, text);
      freemem(text);
      break;
    }
    case 7: {
      WCHAR* text = nullptr;
      failed = _ui_trail_read_value_from(&data, UI_KIND_WCHAR, &text) < 0;
      _uicmd_value_init(value, UI_CMD_VAL_WSTRING);
      if (!failed) uicmd_set_wchar_value(value, text);
      freemem(text);
      break;
    }
    case 5: {
      char** texts = nullptr;
      // The result is the number of texts: 0 is a valid empty array, a negative one a failure. The
      // texts are released below after a successful reading.
      const int count = _ui_trail_read_value_from(&data, UI_KIND_ARRAY | UI_KIND_ASCII, &texts);
      failed = count < 0;
      _uicmd_value_init(value, UI_CMD_VAL_STRING_ARRAY);
      if (!failed) uicmd_set_char_array_value(value, texts, count);
      if (!failed) _ui_trail_free_value(UI_KIND_ARRAY | UI_KIND_ASCII, texts, count);
      break;
    }
    default: _uicmd_value_init(value, UI_CMD_VAL_NONE); break;
  }
  if (failed) {
    _uicmd_value_free(value);
    return -1;
  }
  *command = found;
  *context = where != nullptr ? where : _ui_krn_current_context();
  // A tutorial shows where the command is before it runs.
  if (_ui_trail_tutorial_mode() != 0) _uicmd_command_replay(found, *context, value);
  return 0;
}

// Splits the line into either device, component and action or a command with an optional context,
// and passes on the result of the matching function. A line that parses but yields neither pair
// keeps the -1.
int _ui_trail_perform_line(const WCHAR* line, DBHandle* component, int* action, uiCmdCommand** command,
                           uiCmdContext** context, uiCmdValue* value) {
  tp_clear_outputs(component, action, command, context, value);
  const WCHAR* cursor = line;
  char* device = nullptr;
  char* name = nullptr;
  char* context_name = nullptr;
  char* command_name = nullptr;
  int number = 0;
  if (parse_action(&cursor, &device, &name, &number, &context_name, &command_name) == -1) {
    _ui_msg_error(kTpLevel9, "Invalid trail file line");
    return -1;
  }
  int result = -1;
  if (device != nullptr && name != nullptr) {
    std::string device_name = device;
    std::string component_name = name;
    if (ui_playback_upcalls_current().is_replaying() != 0) {
      // Each fixer gets the names as parsed, not what an earlier one wrote. The first nonzero
      // answer ends the search, and a buffer left empty keeps the recorded name, so a fixer may
      // replace just one of the two.
      for (ui_trail_mapkey_fixer fixer : tp().mapkey_fixers) {
        char device_buffer[kTpMapkeyBuffer] = {};
        char component_buffer[kTpMapkeyBuffer] = {};
        if (fixer(device, device_buffer, name, component_buffer) == 0) continue;
        // Ends the text even if a fixer filled its whole buffer: at most 259 characters are used.
        device_buffer[kTpMapkeyBuffer - 1] = component_buffer[kTpMapkeyBuffer - 1] = 0;
        if (*device_buffer != 0) device_name = device_buffer;
        if (*component_buffer != 0) component_name = component_buffer;
        break;
      }
    }
    *action = number;
    result = _ui_parse_action_component_id(cursor, device_name.c_str(), component_name.c_str(), number, component);
  } else if (command_name != nullptr) {
    result = _ui_trail_perform_command(cursor, context_name, command_name, context, command, value);
  }
  freemem(device);
  freemem(name);
  freemem(context_name);
  freemem(command_name);
  return result;
}

int _ui_trail_replay_line(const WCHAR* line) {
  DBHandle component = DB_HANDLE_ERROR;
  int action = 0;
  uiCmdCommand* command = nullptr;
  uiCmdContext* context = nullptr;
  uiCmdValue value{};
  const int performed = _ui_trail_perform_line(line, &component, &action, &command, &context, &value);
  // The -2 of a used-up line counts as success here, although nothing is delivered for it.
  int result = performed == -1 ? -1 : 0;
  // A line used up by its component's own reading leaves nothing to deliver.
  if (performed == 0 && (tp_valid(component) || command != nullptr)) {
    result = _ui_krn_callback_regardless(component, action, context, command, &value, 0, 0);
  }
  // Released after the delivery, which is given the value by pointer.
  _uicmd_value_free(&value);
  return result;
}

// Returns 1 when the event loop has something to handle, and 0 at the end of the trail, after a
// reported failure, or when reading stopped during a ghost player's line. Lines that are skipped
// do not return; the loop takes the next one.
int _ui_trail_play_next(DBHandle* component, int* action, uiCmdCommand** command, uiCmdContext** context,
                        uiCmdValue* value) {
  tp_state& s = tp();
  tp_clear_outputs(component, action, command, context, value);
  for (;;) {
    WCHAR* line = nullptr;
    if (tp_take_line(&line) == 0) {
      _ui_trail_end_of_input();
      return 0;
    }
    // An answer of 0 means the line needs no further handling here. Reading is asked about again
    // before the next line is taken, as it may have stopped meanwhile.
    if (ui_playback_upcalls_current().ghost_offer_line(line) == 0) {
      freemem(line);
      if (_ui_is_reading_trail() != 0) continue;
      return 0;
    }
    if (*line != u'~') {
      // Drops a line that was stored earlier and not fetched, so it cannot be taken for the
      // present one.
      s.has_app_line = false;
      s.app_line.clear();
      if (_ui_krn_global_action_is_set(kTpTrailAction) != 0) {
        // Stored before the call, because the action's code fetches the line through
        // _ui_trail_current_line(). A null answer means the application did not accept it, and the
        // line is reported as invalid.
        s.has_app_line = true;
        s.app_line = line;
        if (_ui_krn_global_call_action(kTpTrailAction) != nullptr) {
          freemem(line);
          // Queued actions must run before the next trail line, so control goes back to the event
          // loop. The outputs are still cleared then.
          if (_ui_queued_action_count() > 0) return 1;
          continue;
        }
      }
      // The mask keeps the character within seven bits for %c, so a line starting with U+00E9 is
      // reported as 'i' (0x69).
      _ui_msg_error(kTpLevel1, "Invalid trail file command prefix, '%c'", static_cast<int>(*line & 0x7F));
      freemem(line);
      continue;
    }
    const int performed = _ui_trail_perform_line(line, component, action, command, context, value);
    if (performed == -1) {
      // With the switch on, the failed line is stored first, so that code run from
      // tc_out_of_sequence() can fetch it. With it off, the line is skipped and playing goes on.
      if (trl_failed_line_switch() != 0) {
        s.has_app_line = true;
        s.app_line = line;
        freemem(line);
        tc_out_of_sequence();
        return 0;
      }
      freemem(line);
      continue;
    }
    if (!(_ui_msg_get_audience() == UI_MSG_USER &&
          ui_playback_upcalls_current().display_present() != 0)) {
      const int number = s.source != nullptr ? s.source_lines : (_ui_is_reading_trail() != 0 ? tc_line_number() : 0);
      std::string text = tp_narrow(line);
      // A last line of the file may lack its line feed; one is added so that the next output
      // starts on its own line.
      if (text.empty() || text.back() != '\n') text.push_back('\n');
      stdio_redirect_printf("%d::  %s", number, text.c_str());
    }
    freemem(line);
    return 1;
  }
}
