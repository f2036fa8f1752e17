// Access states and command execution.
#include "uiresources/cmd_execute.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/trail.h"

namespace {

// Names the command whose accessibility is traced.
constexpr const char* kExecTraceOption = "UI_CMD_TRACE";
// Longest trace text in characters. The buffer in exec_trace is one larger for the terminator, and
// vsnprintf cuts anything longer.
constexpr int kExecTraceMax = 511;

// Second receiver of the trace lines, set by _uicmd_trace_print. While it is null the lines go to
// stdout only.
uicmd_trace_fn g_exec_echo = nullptr;

// The option is looked up on each call and nothing is kept here. The match is exact and
// case-sensitive, so one name can be traced at a time. An unset option, a null command or a
// command without a name means no trace.
bool exec_traced(const uiCmdCommand* command) {
  const char* name = _ui_getenv_hidden(kExecTraceOption);
  return name != nullptr && command != nullptr && command->name != nullptr && std::strcmp(name, command->name) == 0;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
// The line is flushed at once, so it is out before the next access function or action runs. The
// echo function gets the same, possibly shortened, text.
[[gnu::format(printf, 1, 2)]] void exec_trace(const char* format, ...) {
  char line[kExecTraceMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fflush(stdout);
  if (g_exec_echo != nullptr) g_exec_echo(line);
}

// For display with %x only: where pointers are wider than unsigned, just the low bits remain, so
// the result must not be turned back into a pointer.
unsigned exec_addr(const uiCmdFunction* f) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(f->function));
}

// Keeps a null name from reaching a %s in the messages.
const char* exec_fn_name(const char* name) { return name != nullptr ? name : "<undefined>"; }

using exec_tk_access_fn = int (*)(void* handle, int id, int mode);
using exec_tk_action_fn = int (*)(void* handle, int id, uiCmdCommand* command, uiCmdValue* value, void* completion);
using exec_log_fn = void (*)(void* handle, int phase, const char* format, const char* function, const char* command);

template <typename F>
F exec_bound(const char* name) {
  // The binding is tested first, so an unbound name gives nullptr instead of a call. The caller
  // has to name the right function type, as the cast checks nothing.
  return zel_is_bound(name) != 0 ? reinterpret_cast<F>(zel_call(name)) : nullptr;
}

exec_log_fn exec_log() {
  // Looked up once, on the first call, and then kept, a null result included. A function bound to
  // this name later is not noticed.
  static exec_log_fn fn = exec_bound<exec_log_fn>("ZelTkLog");
  return fn;
}

// The current palette, put back when the scope ends.
struct exec_palette_scope {
  // The member initialiser runs before the constructor body, so this holds the palette that was
  // current before the body sets the new one.
  int saved = _uicmd_get_current_palette();
  explicit exec_palette_scope(int palette) { _uicmd_set_current_palette(palette); }
  // Functions called inside the scope may have destroyed the saved palette. Its handle is
  // therefore tested first, and 0 is set if it is no longer valid.
  ~exec_palette_scope() { _uicmd_set_current_palette(_uicmd_palette_valid(saved) != 0 ? saved : 0); }
  // A copy would put the palette back a second time, at the wrong moment.
  exec_palette_scope(const exec_palette_scope&) = delete;
  exec_palette_scope& operator=(const exec_palette_scope&) = delete;
};

// Groups being tested or run, so that one holding itself is caught.
std::vector<const uiCmdCommand*>& exec_open_groups() {
  // One list shared by the access test, the group run and the priority lookup, so a group opened
  // by one of them is also seen as open by the others.
  static std::vector<const uiCmdCommand*> open;
  return open;
}

// Compares command pointers, not names: two groups with the same name are different groups here.
bool exec_group_is_open(const uiCmdCommand* group) {
  for (const uiCmdCommand* g : exec_open_groups()) {
    if (g == group) return true;
  }
  return false;
}

// Marks a group as open for the life of the scope. The destructor removes the last entry without
// looking at it, which is right only because the scopes are locals and end in reverse order, also
// on an early return.
struct exec_group_scope {
  explicit exec_group_scope(const uiCmdCommand* group) { exec_open_groups().push_back(group); }
  ~exec_group_scope() { exec_open_groups().pop_back(); }
  exec_group_scope(const exec_group_scope&) = delete;
  exec_group_scope& operator=(const exec_group_scope&) = delete;
};

// Takes a copy of the list, so the callers can reorder it or run commands without walking the live
// list.
std::vector<uiCmdCommand*> exec_sub_commands(const uiCmdCommand* group) {
  std::vector<uiCmdCommand*> out;
  if (group->sub_commands == nullptr) return out;
  // The list is circular and its head carries no item: the walk starts behind the head and ends on
  // returning to it. An empty list has a head that points to itself.
  for (const uiCmdListItem* i = group->sub_commands->next; i != group->sub_commands; i = i->next) {
    out.push_back(static_cast<uiCmdCommand*>(i->item));
  }
  return out;
}

// The sub-commands in the order the group's order function gives them.
std::vector<uiCmdCommand*> exec_ordered_sub_commands(const uiCmdCommand* group, const char* format,
                                                     const char* fallback) {
  std::vector<uiCmdCommand*> subs = exec_sub_commands(group);
  // The order function gets the copied array, so the group's own list keeps its order. It is not
  // called for an empty group.
  if (group->order != nullptr && !subs.empty()) {
    _ui_msg_info(UI_MSG_COMMAND, format, group->order_name != nullptr ? group->order_name : fallback,
                 _uicmd_command_name(group));
    // Any answer but 0 counts as a failure. It is only reported: the sub-commands are still
    // returned, in whatever order the function left them.
    if (group->order(subs.data(), static_cast<int>(subs.size())) != 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: failed to order group command '%s'", fallback, _uicmd_command_name(group));
    }
  }
  return subs;
}

// Gives the untyped field its type. The result may be null, so the callers here test it before
// indexing.
uiCmdAttrRecord* exec_attr_records(const uiCmdCommand* command) {
  return static_cast<uiCmdAttrRecord*>(command->attr_records);
}

// The palette's pre, post, access pre or access post functions in order,
// stopping at the first that answers 0.
int exec_palette_list(int palette, int list, const char* fn, const char* announce, const char* stopped) {
  // Note the two senses: a list function answers 0 to stop, while this function returns 0 when the
  // whole list ran and -1 when it was stopped or the palette is unknown.
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: palette is NULL", fn);
    return -1;
  }
  uiCmdListItem* head = p->lists[list];
  // No list was ever made for this kind of function, which counts as a list that ran through.
  if (head == nullptr) return 0;
  for (uiCmdListItem* i = head->next; i != head; i = i->next) {
    const auto* f = static_cast<const uiCmdFunction*>(i->item);
    // Both texts are formats from the caller: announce must take the caller's name, an address and
    // a function name, and stopped the caller's name and a function name.
    _ui_msg_info(UI_MSG_COMMAND, announce, fn, exec_addr(f), exec_fn_name(f->name));
    // An entry without a function is announced but cannot stop the list.
    if (f->function != nullptr && reinterpret_cast<int (*)(int)>(f->function)(palette) == 0) {
      _ui_msg_info(UI_MSG_COMMAND, stopped, fn, exec_fn_name(f->name));
      return -1;
    }
  }
  return 0;
}

// A bracket list walked forwards (phase 1) until one answers 0, or back from
// start (phase 0).
template <typename Call>
uiCmdListItem* exec_brackets(uiCmdListItem* head, int phase, uiCmdListItem* start, Call call) {
  if (head == nullptr) return nullptr;
  if (phase != 0) {
    for (uiCmdListItem* i = head->next; i != head; i = i->next) {
      // The item that answered 0 is returned so the caller can hand it back as start for the walk
      // back.
      if (call(static_cast<const uiCmdFunction*>(i->item), 1) == 0) return i;
    }
    return nullptr;
  }
  // Undoes just what ran. With brackets A, B, C where B answered 0, start is B and the after-calls
  // go to B, then A; C was never entered. With no start, the forward walk was complete and the
  // order is C, B, A.
  for (uiCmdListItem* i = start != nullptr ? start : head->prev; i != head; i = i->prev) {
    // The answer is ignored in this phase, so one after-call cannot keep the others from running.
    call(static_cast<const uiCmdFunction*>(i->item), 0);
  }
  return nullptr;
}

// Adds the palette lookup and the messages to exec_brackets. The list must be one whose functions
// take the palette, the phase and their own data.
uiCmdListItem* exec_palette_brackets(int palette, int list, int phase, uiCmdListItem* start, const char* fn) {
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: palette is NULL", fn);
    return nullptr;
  }
  return exec_brackets(p->lists[list], phase, start, [&](const uiCmdFunction* f, int ph) {
    _ui_msg_info(UI_MSG_COMMAND,
                 ph != 0 ? "%s: (Pre)  Invoking bracket function at %%x%x (%s)"
                         : "%s: (Post) Invoking bracket function at %%x%x (%s)",
                 fn, exec_addr(f), exec_fn_name(f->name));
    // An entry without a function answers 1, so the walk goes on past it.
    if (f->function == nullptr) return 1;
    return reinterpret_cast<int (*)(int, int, void*)>(f->function)(palette, ph, f->data);
  });
}

// Attribute pre or post functions: each record's in turn; 0 stops.
int exec_attr_funcs(uiCmdCommand* command, bool pre) {
  uiCmdAttrRecord* records = exec_attr_records(command);
  for (int r = 0; records != nullptr && r < command->attr_record_count; ++r) {
    uiCmdListItem* head = pre ? records[r].pre : records[r].post;
    // A record may have functions for one side only, or none at all.
    if (head == nullptr) continue;
    for (uiCmdListItem* i = head->next; i != head; i = i->next) {
      const auto* f = static_cast<const uiCmdFunction*>(i->item);
      // The first 0 ends the work for all records, not just for this one, and the caller gets -1.
      if (f->function != nullptr && reinterpret_cast<int (*)(uiCmdCommand*)>(f->function)(command) == 0) {
        _ui_msg_info(UI_MSG_COMMAND,
                     pre ? "%s: Pre function processing stopped by call to \"%s\""
                         : "%s: Post function processing stopped by call to \"%s\"",
                     pre ? "_uicmd_attr_do_pre_func" : "_uicmd_attr_do_post_func", exec_fn_name(f->name));
        _ui_msg_error(UI_MSG_INTERNAL,
                      pre ? "%s: error doing pre func for attibute on command '%s'"
                          : "%s: error doing post func for attibute on command '%s'",
                      pre ? "command_attr_do_pre_funcs" : "command_attr_do_post_funcs", _uicmd_command_name(command));
        return -1;
      }
    }
  }
  return 0;
}

// Command pre or post functions: direct ones only; a toolkit one needs the
// application's call function, which nobody provides here.
int exec_command_funcs(uiCmdCommand* command, bool pre, int* proceed) {
  // Gives two answers. The return value is -1 only if an entry has no direct function. A function
  // that answers 0 is no error: the return value is 0 and proceed is set to 0, which
  // _uicmd_cmd_execute takes as a quiet abort.
  const char* const fn = pre ? "_uicmd_command_do_pre_func" : "_uicmd_command_do_post_func";
  *proceed = 1;
  uiCmdListItem* head = pre ? command->pre : command->post;
  if (head == nullptr) return 0;
  for (uiCmdListItem* i = head->next; i != head; i = i->next) {
    const auto* f = static_cast<const uiCmdFunction*>(i->item);
    _ui_msg_info(UI_MSG_COMMAND, pre ? "%s: Invoking Pre function '%s'" : "%s: Invoking Post function '%s'", fn,
                 exec_fn_name(f->name));
    // The entries before this one have already run; those after it are skipped.
    if (f->function == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - No ZelToolkit app call function bound", fn);
      return -1;
    }
    if (reinterpret_cast<int (*)(uiCmdCommand*)>(f->function)(command) == 0) {
      _ui_msg_info(UI_MSG_COMMAND,
                   pre ? "%s: Pre function processing stopped by call to '%s'"
                       : "%s: Post function processing stopped by call to '%s'",
                   fn, exec_fn_name(f->name));
      *proceed = 0;
      return 0;
    }
  }
  return 0;
}

// Phase 3 before the call, 4 after it.
void exec_log_call(const uiCmdCommand* command, int phase, const char* format, const char* function) {
  // Logging needs both the application handle of the command and a bound log function; without
  // either the call is silently left out.
  if (command->app_handle != nullptr && exec_log() != nullptr) {
    exec_log()(command->app_handle, phase, format, function, _uicmd_command_name(command));
  }
}

}  // namespace

// Passing null turns the echo off again. Output to stdout is not affected.
void _uicmd_trace_print(uicmd_trace_fn function) { g_exec_echo = function; }

void _uicmd_trace_update(const uiCmdCommand* command) {
  if (exec_traced(command)) {
    exec_trace("Checking info of command '%s' - com_count = %d\n", _uicmd_command_name(command),
               command->component_count);
  }
}

const char* _uicmd_access_state_name(int state) {
  static const char* const kNames[] = {"ACCESS_REMOVE", "ACCESS_INVISIBLE", "ACCESS_UNAVAILABLE", "ACCESS_DISALLOW",
                                       "ACCESS_AVAILABLE"};
  // States run from -1 to 3, so the index is shifted by one: -1 gives kNames[0], ACCESS_REMOVE,
  // and 3 gives kNames[4], ACCESS_AVAILABLE. The numbers are ranked, with a higher one meaning
  // more access, and the minimum and limit tests below depend on that.
  return state >= -1 && state <= 3 ? kNames[state + 1] : "<ILLEGAL VALUE>";
}

// ---- Access -------------------------------------------------------------------------

int _uicmd_access_get_state(uiCmdAccess* record, uiCmdAccessEval* eval) {
  static const char* const fn = "_uicmd_access_get_state";
  // Looked up once, on the first call, and kept for all records.
  static exec_tk_access_fn tk = exec_bound<exec_tk_access_fn>("call_tk_access_command_func");
  // A record that yields no answer counts as available, so it never lowers the result.
  int state = ACCESS_AVAILABLE;
  // Mode 0 only inquires and may use the stored state. Mode 1 is the test just before a command
  // runs and always asks.
  if (eval->mode == 0) {
    // The stored state is used only if the record allows it, nothing has marked it stale and the
    // caller accepts cached answers. If one of these fails, the function is asked.
    if ((record->flags & UI_CMD_ACCESS_CACHEABLE) != 0 && (record->flags & UI_CMD_ACCESS_STALE) == 0 &&
        eval->cache != 0) {
      state = record->state;
    } else if (record->function != nullptr) {
      state = record->function(0);
      record->state = state;
      // The state just stored is fresh, so the next inquiry that accepts cached answers may use it
      // if the record is cacheable.
      record->flags &= ~UI_CMD_ACCESS_STALE;
    } else if (record->tk_id < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: no access function found to get state from", fn);
      record->state = state;
    } else if (tk != nullptr) {
      state = tk(record->app_handle, record->tk_id, 0);
      record->state = state;
    } else {
      _ui_msg_error(UI_MSG_COMMAND, "%s - Attempt to call ZelToolkit function, but no func bound", fn);
      record->state = state;
    }
  } else if (eval->mode == 1) {
    // The answer given in mode 1 is not stored in the record, so the next inquiry has to ask again
    // instead of using the older state.
    record->flags |= UI_CMD_ACCESS_STALE;
    if (record->function != nullptr) {
      state = record->function(1);
    } else if (tk != nullptr && record->tk_id >= 0) {
      state = tk(record->app_handle, record->tk_id, 1);
    } else {
      _ui_msg_error(UI_MSG_COMMAND, "%s - Attempt to call ZelToolkit function, but no func bound", fn);
      record->state = ACCESS_AVAILABLE;
      // Returns before the minimum is touched and lets the walk go on, so such a record has no
      // influence.
      return 1;
    }
  } else {
    return 1;
  }
  // Keeps the lowest state of the walk. The return value tells _uicmd_access_eval to go on (1)
  // only while this state is above the limit. With limit -1 only ACCESS_REMOVE stops it; with
  // limit 2 anything below ACCESS_AVAILABLE does.
  if (state < eval->minimum) eval->minimum = state;
  return state > eval->limit ? 1 : 0;
}

// The result is the lowest state among the records asked. With limit -1 and records answering 3,
// 1, -1, 0, the minimum goes 3, 1, -1 and the walk ends there; the last record is never asked. A
// missing or empty list gives ACCESS_AVAILABLE.
int _uicmd_access_eval(uiCmdListItem* list, int mode, int limit, int cache) {
  uiCmdAccessEval eval{mode, ACCESS_AVAILABLE, limit, cache};
  if (list == nullptr) return eval.minimum;
  for (uiCmdListItem* i = list->next; i != list; i = i->next) {
    if (_uicmd_access_get_state(static_cast<uiCmdAccess*>(i->item), &eval) == 0) break;
  }
  return eval.minimum;
}

int _uicmd_attr_is_accessible(uiCmdAttrRecord* record, int mode, int limit, int cache) {
  // A null record is allowed and has no access list, so it counts as available.
  const int state = _uicmd_access_eval(record != nullptr ? record->access : nullptr, mode, limit, cache);
  if (state != ACCESS_AVAILABLE) _ui_msg_info(UI_MSG_COMMAND, "%s: Attribute is inaccessible", "_uicmd_attr_is_accessible");
  return state;
}

int _uicmd_palette_is_accessible(int palette, int mode, int limit, int cache) {
  static const char* const fn = "_uicmd_palette_is_accessible";
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p == nullptr) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Palette is NULL", fn);
    return ACCESS_UNAVAILABLE;
  }
  // An inactive palette is settled here, without calling any of its access functions.
  if (p->active == 0) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Palette \"%s\" is inactive", fn, p->name);
    return ACCESS_UNAVAILABLE;
  }
  const int state = _uicmd_access_eval(p->access, mode, limit, cache);
  if (state != ACCESS_AVAILABLE) _ui_msg_info(UI_MSG_COMMAND, "%s: Palette \"%s\" is inaccessible", fn, p->name);
  return state;
}

int _uicmd_command_is_accessible(uiCmdCommand* command, int palette, int mode, int cache, int limit, int no_disallow) {
  static const char* const fn = "_uicmd_command_is_accessible";
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  // Tells the kernel which command and palette the access functions are called for. An unknown
  // palette is pushed with error handles and a null context. The push must be matched by the pop
  // below, so nothing in between may return early.
  _ui_krn_push_command_callback(p != nullptr ? p->device : DB_HANDLE_ERROR, DB_HANDLE_ERROR, command, palette,
                                p != nullptr ? p->context : nullptr);
  const bool traced = exec_traced(command);
  if (traced) exec_trace("Check accessibility of command '%s'\n", _uicmd_command_name(command));
  int result = ACCESS_AVAILABLE;
  int palette_state = ACCESS_AVAILABLE;
  if ((command->flags & UI_CMD_PLACEHOLDER) != 0) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Command '%s' not registered - Only a placeholder", fn,
                 _uicmd_command_name(command));
    // A placeholder is -1, which is not above the limits -1 and 2 used in the calls here, so with
    // those its own access functions are not asked.
    result = ACCESS_REMOVE;
  } else {
    palette_state = _uicmd_palette_is_accessible(palette, mode, limit, cache);
    result = palette_state;
    if (palette_state != ACCESS_AVAILABLE) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: Palette containing command '%s' is not available", fn,
                   _uicmd_command_name(command));
    }
  }
  // The command's own records matter only while the palette leaves something to decide. With limit
  // -1 a palette that is unavailable (1) still lets them lower the result; with limit 2 it ends
  // the test. A palette state of ACCESS_DISALLOW is final.
  if (result > limit && palette_state != ACCESS_DISALLOW) {
    bool disallowed = false;
    const int own = _uicmd_access_eval(command->access, mode, limit, cache);
    if (own != ACCESS_AVAILABLE) _ui_msg_info(UI_MSG_COMMAND, "%s: command '%s' is not available", fn,
                                              _uicmd_command_name(command));
    if (own == ACCESS_DISALLOW) {
      // Disallow is noted apart from the result, because whether it counts depends on no_disallow
      // and on the other records.
      disallowed = true;
    } else if (own < result) {
      result = own;
    }
    uiCmdAttrRecord* records = exec_attr_records(command);
    for (int r = 0; records != nullptr && r < command->attr_record_count && result > limit && result != 2; ++r) {
      const int state = _uicmd_attr_is_accessible(&records[r], mode, limit, cache);
      if (state == ACCESS_DISALLOW) {
        disallowed = true;
      } else if (state < result) {
        result = state;
      }
    }
    // Disallow replaces any state above the limit, even a lower one. With limit -1, a command
    // answering 2 and an attribute answering 1 give 2, while an attribute answering -1 leaves
    // ACCESS_REMOVE. If no_disallow is set, the note is dropped and the other states decide.
    if (disallowed && no_disallow == 0 && result > limit) result = ACCESS_DISALLOW;
  }
  // Popped before the sub-commands are tested, since each of those tests pushes an entry of its
  // own.
  _ui_krn_pop_callback();
  if (result == ACCESS_AVAILABLE && _uicmd_command_is_group(command) != 0) {
    // A group that is itself available is only as accessible as its sub-commands. They are asked
    // in mode 0 even if the group was asked in mode 1; _uicmd_cmd_execute asks each one in mode 1
    // when it runs it.
    result = _uicmd_command_group_is_accessible(command, palette, 0, cache, no_disallow);
  }
  if (traced) {
    exec_trace("      accessibility of command '%s' is: %s\n", _uicmd_command_name(command),
               _uicmd_access_state_name(result));
  }
  // A palette with this flag raises remove, invisible and unavailable to disallow. Callers that
  // set no_disallow get the plain state.
  if (no_disallow == 0 && result < ACCESS_DISALLOW && p != nullptr && (p->flags & UI_CMD_PALETTE_DISALLOW) != 0) {
    result = ACCESS_DISALLOW;
  }
  return result;
}

int _uicmd_command_group_is_accessible(uiCmdCommand* group, int palette, int mode, int cache, int no_disallow) {
  static const char* const fn = "_uicmd_command_group_is_accessible";
  const std::vector<uiCmdCommand*> subs = exec_sub_commands(group);
  if (subs.empty()) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: attempt to enumerate empty list", fn);
    // An empty group offers nothing to run, so it is treated like a command to be removed.
    return ACCESS_REMOVE;
  }
  // Without this test a group that contains itself, directly or through another group, would
  // recurse without end. It must come before the scope below, which adds the group to the open
  // ones.
  if (exec_group_is_open(group)) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: group command '%s' holds itself", fn, _uicmd_command_name(group));
    return ACCESS_UNAVAILABLE;
  }
  const exec_group_scope open(group);
  int best = ACCESS_REMOVE;
  // The choice belongs to one test only, so the one from an earlier test is cleared first.
  group->chosen = nullptr;
  const bool shared = (group->flags & UI_CMD_GROUP_SHARED) != 0;
  for (uiCmdCommand* sub : subs) {
    // Limit -1 lets the test find the sub-command's full state, as the best one is wanted and not
    // just a yes or no.
    const int state = _uicmd_command_is_accessible(sub, palette, mode, cache, -1, no_disallow);
    // The group takes the best state of its sub-commands. With states 1, 1, 3, 0 best becomes 1,
    // the second is no improvement, 3 is taken and the loop ends before the fourth. A sub-command
    // at ACCESS_REMOVE never counts, since best starts there.
    if (state > best) {
      best = state;
      // A sub-command is chosen only if the group has the shared flag, the sub-command is
      // available and it passes the shared attribute test; the comparison with 1 also rejects the
      // error answer -1.
      group->chosen = shared && state == ACCESS_AVAILABLE && _uicmd_command_group_is_shared_attrs(group, sub) == 1
                          ? sub
                          : nullptr;
    }
    if (best == ACCESS_AVAILABLE) break;
  }
  return best;
}

int _uicmd_command_group_is_shared_attrs(uiCmdCommand* group, uiCmdCommand* sub) {
  if (group == nullptr || sub == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Invalid NULL command id", "_uicmd_command_group_is_shared_attrs");
    return -1;
  }
  // A command that is not a group has no attributes to share, so the question is answered with
  // yes.
  if (group->is_group == 0) return 1;
  for (int i = 0; i < group->shared_attr_count; ++i) {
    // One shared attribute that does not answer 1 for the sub-command is enough for a no. A group
    // with no shared attributes gives 1.
    if (uicmd_default_attr_stored(sub, nullptr, group->shared_attrs[i]) != 1) return 0;
  }
  return 1;
}

int _uicmd_command_group_cmd_inquire(uiCmdCommand* group, uiCmdCommand*** out, int* count) {
  if (group == nullptr || out == nullptr || count == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Invalid NULL command id", "_uicmd_command_group_cmd_inquire");
    return -1;
  }
  // Returns the direct sub-commands only; a sub-command that is a group is given as one entry. An
  // empty group is a success with count 0 and a null array.
  const std::vector<uiCmdCommand*> subs = exec_sub_commands(group);
  *count = static_cast<int>(subs.size());
  *out = nullptr;
  if (subs.empty()) return 0;
  *out = static_cast<uiCmdCommand**>(getmem(subs.size() * sizeof(uiCmdCommand*)));
  if (*out == nullptr) {
    *count = 0;
    return -1;
  }
  // The array comes from getmem and is not kept here, so it belongs to the caller, who has to
  // release it. The commands it points to still belong to the registry.
  std::copy(subs.begin(), subs.end(), *out);
  return 0;
}

int uicmd_cmd_is_accessible(uiCmdCommand* command, int palette, int with_access_functions, int no_disallow) {
  static const char* const fn = "uicmd_cmd_is_accessible";
  // The access functions run with this palette as the current one; the former one is back on
  // return.
  const exec_palette_scope current(palette);
  int result = ACCESS_AVAILABLE;
  bool ok = true;
  bool brackets_ran = false;
  uiCmdListItem* stopped = nullptr;
  if (with_access_functions != 0) {
    // Failing pre functions skip the brackets and the test itself. The result is then -1, the same
    // number as ACCESS_REMOVE.
    if (_uicmd_palette_do_access_pre_func(palette) != 0) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: error doing access pre funcs for palette", fn);
      result = -1;
      ok = false;
    } else if (brackets_ran = true, (stopped = _uicmd_pal_do_access_bracket_func(palette, 1, nullptr)) != nullptr) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: error doing access bracket funcs for palette", fn);
      result = -1;
      ok = false;
    }
  }
  if (ok) {
    // The cache argument is the reverse of with_access_functions: once the palette's access
    // functions have run, the records are asked anew, otherwise stored states are good enough.
    result = _uicmd_command_is_accessible(command, palette, 0, with_access_functions == 0 ? 1 : 0, -1, no_disallow);
    if (result != ACCESS_AVAILABLE) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: Command \"%s\" not accessible", fn, _uicmd_command_name(command));
    }
  }
  if (with_access_functions != 0) {
    // Only brackets that ran before get their after-calls.
    if (brackets_ran) _uicmd_pal_do_access_bracket_func(palette, 0, stopped);
    // The post functions run even if the pre functions or brackets failed. Their own failure is
    // only reported and does not change the result.
    if (_uicmd_pal_do_access_post_func(palette) != 0) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: error doing access post funcs for palette", fn);
    }
  }
  return result;
}

int _uicmd_cmd_is_available(uiCmdCommand* command, int palette) {
  // Runs the palette's access functions and sets no_disallow, then reduces the state to yes or no:
  // anything below ACCESS_AVAILABLE is 0.
  return uicmd_cmd_is_accessible(command, palette, 1, 1) == ACCESS_AVAILABLE ? 1 : 0;
}

// ---- Function lists -----------------------------------------------------------------

int _uicmd_palette_do_access_pre_func(int palette) {
  // The doubled percent sign prints a literal %x in front of the address, so an address of hex
  // 1f40 shows as %x1f40.
  return exec_palette_list(palette, UI_CMD_PAL_ACCESS_PRE, "_uicmd_palette_do_access_pre_func",
                           "%s: Invoking pre function at at %%x%x (%s)",
                           "%s: Access Pre function processing stopped by call to \"%s\"");
}

int _uicmd_pal_do_access_post_func(int palette) {
  return exec_palette_list(palette, UI_CMD_PAL_ACCESS_POST, "_uicmd_pal_do_access_post_func",
                           "%s: Invoking post function at at %%x%x (%s)",
                           "%s: Post function processing stopped by call to \"%s\"");
}

int _uicmd_palette_do_pre_func(int palette) {
  return exec_palette_list(palette, UI_CMD_PAL_PRE, "_uicmd_palette_do_pre_func",
                           "%s: Invoking pre function at at %%x%x (%s)",
                           "%s: Pre function processing stopped by call to \"%s\"");
}

int _uicmd_palette_do_post_func(int palette) {
  return exec_palette_list(palette, UI_CMD_PAL_POST, "_uicmd_palette_do_post_func",
                           "%s: Invoking post function at at %%x%x (%s)",
                           "%s: Post function processing stopped by call to \"%s\"");
}

uiCmdListItem* _uicmd_pal_do_access_bracket_func(int palette, int phase, uiCmdListItem* start) {
  return exec_palette_brackets(palette, UI_CMD_PAL_ACCESS_BRACKETS, phase, start, "_uicmd_pal_do_access_bracket_func");
}

uiCmdListItem* _uicmd_palette_do_bracket(int palette, int phase, uiCmdListItem* start) {
  return exec_palette_brackets(palette, UI_CMD_PAL_BRACKETS, phase, start, "_uicmd_palette_do_bracket");
}

uiCmdListItem* _uicmd_command_do_bracket(uiCmdCommand* command, uiCmdValue* value, int phase, uiCmdListItem* start) {
  static const char* const fn = "_uicmd_command_do_bracket";
  // The caller's value is used directly, so it must not be null once the command has a bracket
  // function.
  return exec_brackets(command->brackets, phase, start, [&](const uiCmdFunction* f, int ph) {
    _ui_msg_info(UI_MSG_COMMAND, ph != 0 ? "%s: (Pre)  Invoking bracket function (%s)" : "%s: (Post) Invoking bracket function (%s)",
                 fn, exec_fn_name(f->name));
    exec_log_call(command, 3,
                  ph != 0 ? "CmdMgr pre bracket_func '%s' called %s for cmd '%s'"
                          : "CmdMgr post bracket_func '%s' called %s for cmd '%s'",
                  exec_fn_name(f->name));
    if (f->function == nullptr) return 1;
    // Taken before the call to find out whether the function altered the value. A change is
    // reported but not taken back, so the later brackets and the action see it.
    const uiCmdValue before = *value;
    const int answer =
        reinterpret_cast<int (*)(uiCmdCommand*, uiCmdValue*, int, void*)>(f->function)(command, value, ph, f->data);
    if (before.type != value->type || before.number != value->number || before.text != value->text ||
        before.wtext != value->wtext || before.texts != value->texts) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Value change not implemented", fn);
    }
    exec_log_call(command, 4,
                  ph != 0 ? "CmdMgr pre bracket_func '%s' returned %s for cmd '%s'"
                          : "CmdMgr post bracket_func '%s' returned %s for cmd '%s'",
                  exec_fn_name(f->name));
    // Only the forward walk can be stopped, so the message is left out for the after-calls, whose
    // answers are ignored.
    if (ph != 0 && answer == 0) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: Brackets terminated by call to function (%s)", fn, exec_fn_name(f->name));
    }
    return answer;
  });
}

int _uicmd_command_do_pre_func(uiCmdCommand* command, int* proceed) { return exec_command_funcs(command, true, proceed); }

int _uicmd_command_do_post_func(uiCmdCommand* command) {
  // Nothing follows that a post function could prevent, so proceed is dropped: an answer of 0 just
  // ends the list.
  int proceed = 1;
  return exec_command_funcs(command, false, &proceed);
}

int command_attr_do_pre_funcs(uiCmdCommand* command) { return exec_attr_funcs(command, true); }
int command_attr_do_post_funcs(uiCmdCommand* command) { return exec_attr_funcs(command, false); }

// ---- Execution ----------------------------------------------------------------------

int _uicmd_cmd_execute(uiCmdCommand* command, int palette, uiCmdValue* value, void* completion) {
  static const char* const fn = "_uicmd_cmd_execute";
  static const char* const abort_fn = "uicmd_cmd_execute";
  // A group has no run of its own: each sub-command comes back here and goes through the whole
  // sequence, access test included.
  if (_uicmd_command_is_group(command) != 0) return _uicmd_cmd_group_execute(command, palette, value, completion);
  // Set before any test, so a command refused below starts out with status -1. Nothing later in
  // this function sets it again.
  command->status = -1;
  int result = 0;
  {
    // The inner block ends before the attribute post functions, which therefore run with the
    // caller's palette current again.
    const exec_palette_scope current(palette);
    // Access: may the command run now?
    uiCmdListItem* stopped = nullptr;
    bool brackets_ran = false;
    if (_uicmd_palette_do_access_pre_func(palette) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access pre funcs for palette", fn);
      result = -1;
    } else if (brackets_ran = true, (stopped = _uicmd_pal_do_access_bracket_func(palette, 1, nullptr)) != nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access bracket funcs for palette", fn);
      result = -1;
    } else if (_uicmd_command_is_accessible(command, palette, 1, 0, 2, 0) != ACCESS_AVAILABLE) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Command '%s' not accessible", fn, _uicmd_command_name(command));
      result = -1;
    }
    // The after-calls are made whether or not access was granted, so brackets that were opened get
    // closed before the function returns.
    if (brackets_ran) _uicmd_pal_do_access_bracket_func(palette, 0, stopped);
    // Unlike in uicmd_cmd_is_accessible, a failure here stops the command, even if access was
    // granted.
    if (_uicmd_pal_do_access_post_func(palette) != 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access post funcs for palette", fn);
      return -1;
    }
    // A refused command leaves here, before any attribute function has run, so no attribute post
    // functions are owed.
    if (result == -1) return -1;
    if (command_attr_do_pre_funcs(command) != 0) {
      // The action does not run; the attribute post functions still do.
      _ui_msg_info(UI_MSG_INTERNAL, "%s: Attribute pre func did not return success - Command '%s' aborted", abort_fn,
                   _uicmd_command_name(command));
      result = -1;
    } else if (_uicmd_palette_do_pre_func(palette) != 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s: Palette pre func did not return success - Command '%s' aborted", abort_fn,
                   _uicmd_command_name(command));
      result = -1;
      // The palette's post functions also follow failed pre functions. The palette brackets have
      // not been entered yet and get no after-calls.
      _uicmd_palette_do_post_func(palette);
    } else {
      // Kept until the end, so the walk back starts at the bracket that stopped and not at one
      // that never ran.
      uiCmdListItem* palette_stop = _uicmd_palette_do_bracket(palette, 1, nullptr);
      // A palette bracket that answers 0 prevents the command with its pre and post functions, but
      // the result stays 0: this is a refusal, not an error.
      if (palette_stop != nullptr) {
        const auto* f = static_cast<const uiCmdFunction*>(palette_stop->item);
        _ui_msg_info(UI_MSG_COMMAND, "%s: Brackets terminated by call to function at %%x%x (%s)", fn,
                     exec_addr(f), exec_fn_name(f->name));
      } else {
        int proceed = 1;
        const int pre = _uicmd_command_do_pre_func(command, &proceed);
        if (pre != 0) {
          _ui_msg_info(UI_MSG_INTERNAL, "%s: Command pre func did not return success - Command '%s' aborted", abort_fn,
                       _uicmd_command_name(command));
          result = -1;
        } else if (proceed == 0) {
          _ui_msg_info(UI_MSG_INTERNAL, "%s: Command '%s' aborted by pre func", abort_fn, _uicmd_command_name(command));
        } else {
          // A command bracket that stops skips the action, the stored values and the update; its
          // after-calls and the post functions still run.
          uiCmdListItem* command_stop = _uicmd_command_do_bracket(command, value, 1, nullptr);
          if (command_stop == nullptr) {
            const char* name = command->action_name;
            _ui_msg_info(UI_MSG_COMMAND, "%s: Invoking action func '%s' for command '%s'", fn,
                         name != nullptr ? name : "Null", _uicmd_command_name(command));
            const char* logged = name != nullptr ? name : "<NULL>";
            // An id of -1 marks a direct action function; any other id goes through the toolkit's
            // call function with the application handle.
            if (command->action_tk_id == -1) {
              exec_log_call(command, 3, "CmdMgr action_func '%s' called for cmd '%s'", logged);
              // A command without an action function is no error: the result stays 0 and the rest
              // of the sequence goes on.
              if (command->action != nullptr) result = command->action(command, value, completion);
              exec_log_call(command, 4, "CmdMgr action_func '%s' returned for cmd '%s'", logged);
            } else {
              // Looked up when the first toolkit action gets this far, and kept from then on. If
              // it is unbound, the action is skipped and the result stays 0.
              static exec_tk_action_fn tk = exec_bound<exec_tk_action_fn>("call_tk_action_command_func");
              if (tk == nullptr) {
                _ui_msg_info(UI_MSG_INTERNAL, "%s: call_tk_action_func was not bound", fn);
              } else {
                exec_log_call(command, 3, "CmdMgr action_func '%s' called for cmd '%s'", logged);
                result = tk(command->app_handle, command->action_tk_id, command, value, completion);
                exec_log_call(command, 4, "CmdMgr action_func '%s' returned for cmd '%s'", logged);
              }
            }
          }
          // What the action left: per-palette values and the components.
          if (command_stop == nullptr && _uicmd_palette_valid(palette) != 0) {
            _uicmd_command_store_values(command, palette, value);
            if (_uicmd_command_update(command, palette) == -1) {
              _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to update command '%s'", fn, _uicmd_command_name(command));
            }
          }
          _uicmd_command_do_bracket(command, value, 0, command_stop);
        }
        // Runs after failed or declining pre functions too, but not when a palette bracket stopped
        // the command.
        _uicmd_command_do_post_func(command);
      }
      // Tested again because the action, the brackets and the post functions may have removed the
      // palette.
      if (_uicmd_palette_valid(palette) != 0) {
        _uicmd_palette_do_bracket(palette, 0, palette_stop);
        _uicmd_palette_do_post_func(palette);
      }
    }
  }
  // Runs also when the attribute pre functions failed. Its answer does not change the result of
  // the command.
  command_attr_do_post_funcs(command);
  return result;
}

int _uicmd_cmd_group_execute(uiCmdCommand* group, int palette, uiCmdValue* value, void* completion) {
  static const char* const fn = "_uicmd_cmd_group_execute";
  const std::vector<uiCmdCommand*> subs = exec_sub_commands(group);
  if (subs.empty()) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: attempt to enumerate empty list", fn);
    return -1;
  }
  if (exec_group_is_open(group)) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: group command '%s' holds itself", fn, _uicmd_command_name(group));
    return -1;
  }
  // This must come before the scope below. The access test opens the group itself, and if it were
  // already open the test would report that the group holds itself and refuse it.
  if (uicmd_cmd_is_accessible(group, palette, 1, 0) != ACCESS_AVAILABLE) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Command '%s' not accessible", fn, _uicmd_command_name(group));
    return -1;
  }
  // Stays open while the sub-commands run, so a nested group that leads back to this one is
  // refused instead of recursing.
  const exec_group_scope open(group);
  int result = 0;
  for (uiCmdCommand* sub : exec_ordered_sub_commands(group, "%s called for order %s group command", fn)) {
    // The result is that of the last sub-command run. With answers -1, 0, 5 the group gives 5;
    // with UI_CMD_GROUP_FIRST it stops after the second and gives 0. A failing sub-command does
    // not keep the next one from being tried.
    result = _uicmd_cmd_execute(sub, palette, value, completion);
    if (result != -1) _ui_trail_printf_comment("Executed sub-command %s.\n", _uicmd_command_name(sub));
    if (result != -1 && (group->flags & UI_CMD_GROUP_FIRST) != 0) break;
  }
  return result;
}

int _uicmd_command_get_priority(uiCmdCommand* command, int palette, int group) {
  // A plain command, or a caller that does not want groups resolved, gets the stored priority.
  if (_uicmd_command_is_group(command) == 0 || group == 0) return command->priority;
  if (exec_group_is_open(command)) return command->priority;
  // Marks the group as open during the tests below, so a nested group that leads back here is
  // found unavailable.
  const exec_group_scope open(command);
  for (uiCmdCommand* sub : exec_ordered_sub_commands(command, "function '%s' called to order group command '%s'",
                                                     "_uicmd_command_get_priority")) {
    // Accepts stored states and stops at the first state below ACCESS_AVAILABLE, as only the first
    // available sub-command matters.
    if (_uicmd_command_is_accessible(sub, palette, 0, 1, 2, 1) == ACCESS_AVAILABLE) {
      // The group takes over the priority and keeps it in its own field. A sub-command without a
      // priority leaves the group's as it was, and the search still ends with it.
      if (sub->priority != UI_CMD_NO_PRIORITY) command->priority = sub->priority;
      break;
    }
  }
  return command->priority;
}

// ---- Contexts -----------------------------------------------------------------------

int _uicmd_context_enum_palettes(uiCmdContext* context, uicmd_palette_visit function, void* data) {
  static const char* const fn = "_uicmd_context_enum_palettes";
  // No context means all palettes in the table; empty slots are skipped. An answer of 0 ends the
  // walk early, and the return value is 0 either way.
  if (context == nullptr) {
    const uiCmdTables& t = _uicmd_tables();
    for (int i = 0; i < t.count; ++i) {
      if (t.slots[i].palette != nullptr && function(t.slots[i].palette->handle, data) == 0) return 0;
    }
    return 0;
  }
  // Contexts may name each other as super contexts: each is visited once.
  std::vector<uiCmdContext*> seen{context};
  // Walks by index because supers are appended during the loop, which may move the vector's
  // storage. The context itself comes first, then its supers, then theirs. If A has supers B and
  // C, and B names A again, the order is A, B, C.
  for (size_t at = 0; at < seen.size(); ++at) {
    uiCmdListItem* palettes = seen[at]->palettes;
    for (uiCmdListItem* i = palettes != nullptr ? palettes->next : nullptr; i != nullptr && i != palettes; i = i->next) {
      const int answer = function(static_cast<uiCmdPalette*>(i->item)->handle, data);
      // The visitor answers 0 to stop with success and -1 to stop with an error; any other answer
      // goes on.
      if (answer == -1) {
        _ui_msg_error(UI_MSG_COMMAND, at == 0 ? "%s: Failed to enumerate palettes on context"
                                              : "%s: Failed to enumerate palettes on super contexts",
                      fn);
        return -1;
      }
      if (answer == 0) return 0;
    }
    uiCmdListItem* supers = seen[at]->supers;
    for (uiCmdListItem* i = supers != nullptr ? supers->next : nullptr; i != nullptr && i != supers; i = i->next) {
      auto* super = static_cast<uiCmdContext*>(i->item);
      bool known = false;
      // Compares with all contexts noted so far, visited or still waiting, so one reached by two
      // ways is queued only once.
      for (const uiCmdContext* c : seen) known = known || c == super;
      if (!known) seen.push_back(super);
    }
  }
  return 0;
}

int _uicmd_find_palette_in_context(uiCmdContext* context, uiCmdCommand* command) {
  struct exec_search {
    uiCmdCommand* command;
    int found;
  } search{command, 0};
  // The first match wins, so palettes of the context itself go before those of its supers. Without
  // a match the result is 0.
  _uicmd_context_enum_palettes(
      context,
      [](int palette, void* data) {
        auto* s = static_cast<exec_search*>(data);
        if (_uicmd_palette_find_command(palette, s->command) != 1) return 1;
        // Holding the command is not enough: the palette's access functions are run for each
        // candidate, and one that refuses lets the search go on.
        if (uicmd_cmd_is_accessible(s->command, palette, 1, 0) != ACCESS_AVAILABLE) return 1;
        s->found = palette;
        return 0;
      },
      &search);
  return search.found;
}

// ---- Palette updates ----------------------------------------------------------------

namespace {

void exec_mark_list_stale(uiCmdListItem* list) {
  // The null tests in the loop let a missing list pass as an empty one.
  for (uiCmdListItem* i = list != nullptr ? list->next : nullptr; i != nullptr && i != list; i = i->next) {
    static_cast<uiCmdAccess*>(i->item)->flags |= UI_CMD_ACCESS_STALE;
  }
}

}  // namespace

// Reaches the records of palettes, of commands and of their attributes. Nothing is asked here: the
// flag only makes _uicmd_access_get_state call the function at the next inquiry, even for
// cacheable records.
void _uicmd_access_mark_stale() {
  const uiCmdTables& t = _uicmd_tables();
  for (int i = 0; i < t.count; ++i) {
    if (t.slots[i].palette != nullptr) exec_mark_list_stale(t.slots[i].palette->access);
  }
  for (uiCmdCommand* c = _uicmd_command_list(); c != nullptr; c = c->next) {
    exec_mark_list_stale(c->access);
    for (int k = 0; k < c->attr_record_count; ++k) {
      exec_mark_list_stale(static_cast<uiCmdAttrRecord*>(c->attr_records)[k].access);
    }
  }
}

void _uicmd_command_store_values(uiCmdCommand* command, int palette, const uiCmdValue* value) {
  // Stores nothing if the command keeps no values per palette or if the value's type does not fit
  // the command type, so a slot never takes a value of another type here.
  if (command->palette_values == nullptr || value == nullptr ||
      value->type != _uicmd_value_type_of(_uicmd_command_type(command))) {
    return;
  }
  struct exec_store {
    uiCmdCommand* command;
    const uiCmdValue* value;
  } store{command, value};
  // The value goes to all palettes in the palette's context and its supers that hold the command,
  // not just to the one it was run from.
  _uicmd_context_enum_palettes(
      _uicmd_palette_get_context(palette),
      [](int each, void* data) {
        auto* s = static_cast<exec_store*>(data);
        if (_uicmd_palette_find_command(each, s->command) != 1) return 1;
        // The xar calls take the address of an untyped pointer, so a local copy of the array
        // pointer is used.
        void* array = s->command->palette_values;
        const int n = xar_count(&array);
        uiCmdPaletteValue* slot = nullptr;
        for (int i = 0; i < n && slot == nullptr; ++i) {
          if (s->command->palette_values[i].palette == each) slot = &s->command->palette_values[i];
        }
        // No value has been stored for this palette yet, so a slot is added. If that fails, -1
        // ends the walk and the remaining palettes keep their old values.
        if (slot == nullptr) {
          slot = static_cast<uiCmdPaletteValue*>(xar_extend(&array, 1));
          if (slot == nullptr) return -1;
          // Extending may move the array, so the new address must be written back before the field
          // is used again.
          s->command->palette_values = static_cast<uiCmdPaletteValue*>(array);
          slot->palette = each;
          _uicmd_value_init(&slot->value, UI_CMD_VAL_NONE);
        }
        _uicmd_value_copy(&slot->value, s->value);
        return 1;
      },
      &store);
}

int _uicmd_palette_update_func(int palette, int with_access_functions, uiCmdCommand** commands, int count, int force,
                               uicmd_palette_update_fn function, void* data) {
  static const char* const fn = "_uicmd_palette_update_func";
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "_uicmd_palette_update_func: NULL palette passed");
    return -1;
  }
  // Nothing to do is answered with 1, the same as success. An inactive palette still marked
  // needs_update is updated once more, which lets its components show the change.
  if (force == 0 && p->active == 0 && p->needs_update == 0) return 1;
  int result = 1;
  {
    const exec_palette_scope current(palette);
    _ui_krn_push_callback(p->device, DB_HANDLE_ERROR, nullptr, palette, nullptr, 0, 0);
    uiCmdListItem* stopped = nullptr;
    bool brackets_ran = false;
    if (with_access_functions != 0) {
      if (_uicmd_palette_do_access_pre_func(palette) != 0) {
        _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access pre funcs for palette \"%s\"", fn, p->name);
        // The commands are not updated after this, but the after-calls, the post functions and the
        // kernel pop below still happen.
        result = -1;
      } else if (brackets_ran = true, (stopped = _uicmd_pal_do_access_bracket_func(palette, 1, nullptr)) != nullptr) {
        _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access bracket funcs for palette \"%s\"", fn, p->name);
        result = -1;
      }
    }
    if (result == 1) {
      // A copy: an update may add commands to the palette.
      std::vector<uiCmdCommand*> list;
      if (commands != nullptr) {
        // A negative count is taken as 0: with -3 the list is empty and no command is updated.
        // Commands given by the caller are not checked for being in the palette.
        list.assign(commands, commands + std::max(count, 0));
      } else {
        uiCmdListItem* head = p->commands;
        for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head; i = i->next) {
          list.push_back(static_cast<uiCmdCommand*>(i->item));
        }
      }
      for (uiCmdCommand* c : list) {
        // One failure marks the whole update as failed but does not keep the other commands from
        // being updated.
        if (function(c, palette, data) == -1) result = -1;
      }
      if (result == -1) _ui_msg_error(UI_MSG_COMMAND, "%s: error updating commands in palette \"%s\"", fn, p->name);
    }
    if (with_access_functions != 0) {
      if (brackets_ran) _uicmd_pal_do_access_bracket_func(palette, 0, stopped);
      if (_uicmd_pal_do_access_post_func(palette) != 0) {
        _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access post funcs for palette \"%s\"", fn, p->name);
        result = -1;
      }
    }
    _ui_krn_pop_callback();
  }
  // The functions called above may have destroyed the palette, so p is used again only if its
  // handle is still valid. The mark is cleared even after a failed update.
  if (_uicmd_palette_valid(palette) != 0) p->needs_update = 0;
  return result;
}

int _uicmd_palette_update_interface() {
  int result = 0;
  {
    // Sets the palette that is already current; the point is the end of the scope, which puts it
    // back after all updates.
    const exec_palette_scope keep(_uicmd_get_current_palette());
    for (uiCmdContext* x = _uicmd_tables().contexts; x != nullptr; x = x->next) {
      uiCmdListItem* head = x->palettes;
      if (head == nullptr || head->next == head) continue;
      // Done anew for each context that has palettes, so states stored while updating one context
      // are asked again for the next.
      _uicmd_access_mark_stale();
      for (uiCmdListItem* i = head->next; i != head; i = i->next) {
        auto* p = static_cast<uiCmdPalette*>(i->item);
        // The same test that _uicmd_palette_update_func makes when force is 0, made here to skip
        // the call.
        if (p->active == 0 && p->needs_update == 0) continue;
        const int answer = _uicmd_palette_update_func(
            p->handle, 1, nullptr, 0, 0,
            [](uiCmdCommand* command, int palette, void*) { return _uicmd_command_update(command, palette); },
            nullptr);
        // The update answers 1 for success, while this function returns 0; only -1 is carried
        // over, and the remaining palettes are still updated.
        if (answer == -1) result = -1;
      }
    }
    if (result == -1) _ui_msg_error(UI_MSG_COMMAND, "_uicmd_palette_update_interface: error updating palettes");
  }
  // Called after the scope has ended, so the action sees the caller's palette as the current one.
  // It is called even if an update failed.
  _ui_krn_global_call_action(UI_PostCmdUpdateInterface_Action);
  return result;
}
