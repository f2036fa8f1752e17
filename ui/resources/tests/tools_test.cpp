// The trail tools, the context-help pick step, inspector windows and the
// message-id window against a recording public component interface: the
// fake keeps the devices and attributes it was given, renders every call
// as a line, runs a modal dialog by the presses a case scripts, and keeps a
// rich text area's lines as HTML, reading them back as the plain text a
// user sees. The trail coordinator reading real trail files is the real
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uir_menu_fixture.h"
#include "uir_test_support.h"
#include "uiresources/tools.h"
#include "uiresources/trailcoord.h"

namespace {

using Strings = std::vector<std::string>;

// An action handler with the two data words it was registered with. press() hands both back to the
// function, the way a real button press would.
struct Bound {
  uit_action_fn function = nullptr;
  void* data = nullptr;
  void* data2 = nullptr;
};

// An attribute's last value, copied out of the caller's argument. Strings are copied into text or
// wide, because the pointer kept in i may dangle once the call returns; i is meaningful only for
// the INT kind.
struct Stored {
  uit_value::Kind kind = uit_value::INT;
  intptr_t i = 0;
  double d = 0.0;
  std::string text;
  std::u16string wide;
};

// The public layer as the tools see it.
struct FakeUi {
  // One line per logged call, in call order. Cases compare whole lines, so a change to any line
  // format below changes their expected text too.
  Strings log;
  // Names of the devices that exist at the moment. Global operation 6006 answers from this set,
  // and a case can insert a name to make it look taken.
  std::set<std::string> devices;
  // Entries outlive their device: fake_destroy() removes only the name from devices, so
  // attributes, actions and rich lines stay readable after a destroy.
  std::map<std::string, std::map<int, Stored>> attrs;       // "device/component"
  std::map<std::string, Bound> actions;                     // "device/component/action"
  std::map<std::string, std::vector<std::u16string>> rich;  // a text area's lines as HTML
  // Each modal run takes one entry from the front. A user who presses two buttons in the same run
  // therefore needs one entry that makes both presses.
  std::deque<std::function<void()>> presses;                // the user's part in each modal run
  // Shared by all devices. The value -99 means that no exit call has been made since the modal run
  // began.
  int exit_status = -99;
  // Any value but zero makes fake_create() fail: the call is still logged, but no device is
  // recorded.
  int create_result = 0;
  // Kept apart from log, so copying to the clipboard does not disturb cases that look at the last
  // logged call.
  Strings clipboard;
  // Point mode.
  std::string picked_device, picked_component;
  ui_arg_point pointer{0, 0};
  std::string item_at_pointer;
  std::map<std::string, ui_arg_rect> item_rects;
  bool point_help_began = false;
  // Handed out by fake_saved() as the help function that was active when point mode began.
  uit_help_fn help = nullptr;
  int debug = 0;
  int64_t ms = 0;
  // Variables as fake_getenv() sees them. A name with an empty value counts as set; a name that is
  // absent reads as null.
  std::map<std::string, std::string> env;
};

// One instance for the whole program, since the upcalls are plain functions and have nowhere else
// to find their state. Each fixture's SetUp assigns a new FakeUi over it.
FakeUi& fake() {
  static FakeUi f;
  return f;
}

// A null name becomes an empty part, so the separator is present even when both are null.
std::string key(const char* device, const char* component) {
  return std::string(device != nullptr ? device : "") + "/" + (component != nullptr ? component : "");
}

// An id without a known name is shown as its number, so the log line still tells which attribute
// was meant.
std::string attr_name(int id) {
  const char* n = _ui_krn_attr_name(DB_HANDLE_ERROR, id);
  return n != nullptr ? n : std::to_string(id);
}

std::string render(const uit_value& v) {
  switch (v.kind) {
    case uit_value::INT: {
      // Large words are shown in hex to keep codes made of bit fields legible: 65535 prints as
      // 65535, while 1000000 prints as 0xf4240, which is how MaxInteger appears in the expected
      // lines.
      if (v.word > 0xFFFF) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", static_cast<long>(v.word));
        return hex;
      }
      return std::to_string(v.word);
    }
    case uit_value::DOUBLE: {
      char d[32];
      std::snprintf(d, sizeof d, "%g", v.number);
      return d;
    }
    case uit_value::TEXT: return reinterpret_cast<const char*>(v.word);
    case uit_value::WIDE: return uir_n(reinterpret_cast<const char16_t*>(v.word));
    // An array of names becomes a bracketed list, as in [file]; a count of zero gives [], the form
    // a cleared menu selection takes in the log.
    case uit_value::ARRAY: {
      std::string out = "[";
      const auto* names = reinterpret_cast<const char* const*>(v.word);
      for (int i = 0; i < v.count; ++i) out += (i > 0 ? "," : "") + std::string(names[i]);
      return out + "]";
    }
    // Other kinds are not printed by value, because an address would differ between runs and could
    // not be compared.
    default: return "ptr";
  }
}

// Overwrites the entry's number fields, but text and wide change only for their own kind. A string
// stored earlier therefore remains when an integer is stored over it.
void store(const std::string& where, int id, const uit_value& v) {
  Stored& s = fake().attrs[where][id];
  s.kind = v.kind;
  s.i = v.word;
  s.d = v.number;
  if (v.kind == uit_value::TEXT) s.text = reinterpret_cast<const char*>(v.word);
  if (v.kind == uit_value::WIDE) s.wide = reinterpret_cast<const char16_t*>(v.word);
}

// What a text area shows of an HTML line.
std::u16string plain_of(const std::u16string& html) {
  std::u16string out;
  for (size_t i = 0; i < html.size(); ++i) {
    // The index jumps to the closing bracket and the loop's own increment steps past it. A tag
    // that is not closed ends the text there.
    if (html[i] == u'<') {
      i = html.find(u'>', i);
      if (i == std::u16string::npos) break;
    } else if (html.compare(i, 4, u"&lt;") == 0) {
      out += u'<';
      // Three here plus the loop's increment cover the four characters of the entity. Decoding is
      // a single pass, so "&amp;lt;" comes out as "&lt;" and not as "<".
      i += 3;
    } else if (html.compare(i, 4, u"&gt;") == 0) {
      out += u'>';
      i += 3;
    } else if (html.compare(i, 5, u"&amp;") == 0) {
      out += u'&';
      i += 4;
    } else {
      out += html[i];
    }
  }
  return out;
}

void set_rich(const std::string& where, const std::u16string& text) {
  // Splits at line feeds and replaces all former lines. A final line feed adds no empty line:
  // "a\n" gives one line, "a\n\nb" gives three, and an empty text gives none.
  std::vector<std::u16string>& lines = fake().rich[where];
  lines.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find(u'\n', start);
    if (lf == std::u16string::npos) lf = text.size();
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

// Copies the string with its terminating zero into memory from getmem, because the receiver of an
// output string becomes its owner.
char* memmgr_copy(const std::string& s) {
  auto* p = static_cast<char*>(getmem(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// Reads the argument list of an add: name, class, then pairs of attribute id and value up to a
// zero id. A Dialog under UI Desktop becomes a device whose own attributes sit under "name/name".
// Anything else is keyed by its device and its own name, even if its parent is an inner container,
// so a text area under Content is found as "device/text_area".
int fake_add(const char* device, const char* parent, const uit_value* args, int count) {
  const std::string name = render(args[0]);
  const std::string cls = render(args[1]);
  const bool is_device = std::string(parent) == "UI Desktop" && cls == "Dialog";
  const std::string where = is_device ? key(name.c_str(), name.c_str()) : key(device, name.c_str());
  std::string line = "add " + key(device, parent) + " " + cls + " " + name;
  int i = 2;
  // Only the id position is tested for zero. Values are consumed inside the loop body, so an
  // attribute set to 0 does not end the list.
  while (i < count && args[i].word != 0) {
    const int id = static_cast<int>(args[i++].word);
    // Id 246 takes four arguments instead of one: the action number, the function and two data
    // words. The log shows the action and the first data word, so _Action=4:3 is action 4 with
    // data 3; the second word can only be checked through actions.
    if (id == 246) {
      const int action = static_cast<int>(args[i++].word);
      Bound b{reinterpret_cast<uit_action_fn>(args[i].word), reinterpret_cast<void*>(args[i + 1].word),
              reinterpret_cast<void*>(args[i + 2].word)};
      i += 3;
      fake().actions[where + "/" + std::to_string(action)] = b;
      line += " _Action=" + std::to_string(action) + ":" + std::to_string(reinterpret_cast<intptr_t>(b.data));
      continue;
    }
    line += " " + attr_name(id) + "=" + render(args[i]);
    store(where, id, args[i++]);
  }
  fake().log.push_back(line);
  if (is_device) fake().devices.insert(name);
  // A component given an accelerator code but no text for it gets a made-up one, "key " plus the
  // rendered code. Code 0x180000 yields "key 0x180000", the HelpText the single-step case expects.
  if (fake().attrs[where].count(209) == 0 && fake().attrs[where].count(310) != 0) {
    // store() creates the entry with the wide kind first; the next line then puts in the real
    // text.
    store(where, 209, uit_wide(u"accel"));
    fake().attrs[where][209].wide = uir_w("key " + render(uit_int(fake().attrs[where][310].i)));
  }
  // Gives labels a font size to read back. The training display case expects FontSize=19, twice
  // this number.
  if (cls == "Label") store(where, 309, uit_double(9.5));
  return 0;
}

// Dispatches on the operation number. Adding goes to fake_add() with the component as parent.
// Reads such as 2100 and 2203 return before the log call, so cases see only calls that act on the
// interface.
int fake_operation(const char* device, const char* component, int op, const uit_value* args, int count) {
  const std::string where = key(device, component);
  if (op == 2053) return fake_add(device, component, args, count);
  std::string line = "op " + where + " " + std::to_string(op);
  switch (op) {
    case 2100: {
      // Argument 0 is the line index from zero and argument 1 the place for the result. An
      // existing line comes back with a line feed, so an empty line reads "\n" while a line past
      // the end reads "", which lets a reader find the end.
      const auto& lines = fake().rich[where];
      const auto n = static_cast<size_t>(args[0].word);
      // A new string of the caller's, as the TextArea hands it out.
      const std::u16string text = n < lines.size() ? plain_of(lines[n]) + u"\n" : u"";
      // The size is in bytes, hence the factor for two-byte characters; the extra one is for the
      // terminating zero written after the copy.
      auto* out = static_cast<char16_t*>(getmem((text.size() + 1) * sizeof(char16_t)));
      std::copy(text.begin(), text.end(), out);
      out[text.size()] = 0;
      *reinterpret_cast<char16_t**>(args[1].word) = out;
      return 0;  // reads are not logged
    }
    case 2258: {
      auto& lines = fake().rich[where];
      const auto n = static_cast<size_t>(args[0].word);
      // An index past the end fails without adding a line and without leaving a trace in the log.
      if (n >= lines.size()) return -1;
      lines[n] = reinterpret_cast<const char16_t*>(args[1].word);
      line += " " + std::to_string(n) + " " + uir_n(lines[n]);
      break;
    }
    // Reports what was picked. An empty picked name is given out as null, which is how a case says
    // that nothing is under the pointer.
    case 2080:
      *reinterpret_cast<char**>(args[0].word) =
          fake().picked_device.empty() ? nullptr : memmgr_copy(fake().picked_device);
      *reinterpret_cast<char**>(args[1].word) =
          fake().picked_component.empty() ? nullptr : memmgr_copy(fake().picked_component);
      *reinterpret_cast<ui_arg_point*>(args[3].word) = fake().pointer;
      break;
    // Unlike operation 2080, an empty item name is given out as an empty string, not as null. The
    // menu bar case without an item relies on that form.
    case 2101: {
      // The point by its address, as every class takes it.
      const auto* at = reinterpret_cast<const ui_arg_point*>(args[0].word);
      *reinterpret_cast<char**>(args[1].word) = memmgr_copy(fake().item_at_pointer);
      line += " " + std::to_string(at->x) + "," + std::to_string(at->y);
      break;
    }
    case 2203: {
      const std::string item = render(args[0]);
      // For an item without a rectangle the caller's output is left as it was, though the call
      // still succeeds.
      if (fake().item_rects.count(item) != 0) *reinterpret_cast<ui_arg_rect*>(args[2].word) = fake().item_rects[item];
      return 0;
    }
    default:
      for (int i = 0; i < count; ++i) line += " " + render(args[i]);
  }
  fake().log.push_back(line);
  return 0;
}

// Operation 6006 asks whether a device exists, answered through argument 2 and not logged, so
// searching for a free name leaves no lines. Operation 6045 is logged and also records the device
// it names.
int fake_global(int op, const uit_value* args, int count) {
  if (op == 6006) {
    *reinterpret_cast<int*>(args[2].word) = fake().devices.count(render(args[0])) != 0 ? 1 : 0;
    return 0;
  }
  std::string line = "global " + std::to_string(op);
  for (int i = 0; i < count; ++i) line += " " + render(args[i]);
  fake().log.push_back(line);
  if (op == 6045) fake().devices.insert(render(args[0]));
  return 0;
}

// Logs the change and stores it, so a later retrieve reads the new value. The device need not
// exist, and the call succeeds for any id.
int fake_modify(const char* device, const char* component, int id, uit_value v) {
  const std::string where = key(device, component);
  fake().log.push_back("modify " + where + " " + attr_name(id) + "=" + render(v));
  // Id 508 carries a text area's whole content, so the line list is rebuilt as well; operations
  // 2100 and 2258 then work on those lines.
  if (id == 508) set_rich(where, reinterpret_cast<const char16_t*>(v.word));
  store(where, id, v);
  return 0;
}

// The kind the caller set in out selects the stored field to return. An attribute that was not
// stored gives -1 and leaves out untouched. A wide result points into the stored string, so it
// holds only until that attribute changes.
int fake_retrieve(const char* device, const char* component, int id, uit_value* out) {
  auto& a = fake().attrs[key(device, component)];
  if (a.count(id) == 0) return -1;
  const Stored& s = a[id];
  if (out->kind == uit_value::WIDE) out->word = reinterpret_cast<intptr_t>(s.wide.c_str());
  if (out->kind == uit_value::INT) out->word = s.i;
  if (out->kind == uit_value::DOUBLE) out->number = s.d;
  return 0;
}

// Uses the same key as fake_add(), so a handler set here replaces one given when the component was
// added, and press() finds whichever came last.
int fake_set_action(const char* device, const char* component, int action, uit_action_fn fn, void* data,
                    void* data2) {
  fake().log.push_back("set_action " + key(device, component) + " " + std::to_string(action));
  fake().actions[key(device, component) + "/" + std::to_string(action)] = {fn, data, data2};
  return 0;
}
// Only the registration is logged. The function is dropped, so press() cannot reach it.
int fake_add_callback(const char* device, const char* component, int action, uit_action_fn, void*, void*) {
  fake().log.push_back("callback " + key(device, component) + " " + std::to_string(action));
  return 0;
}
// Records the request without running the bound handler; a case that wants the handler to run
// calls press().
int fake_push(const char* device, const char* component, int action) {
  fake().log.push_back("push " + key(device, component) + " " + std::to_string(action));
  return 0;
}
// Plays a modal run at once instead of waiting for events. The result is the status given to
// fake_exit() during the press, or -99 if the press did not exit or none was queued.
int fake_activate(const char* device) {
  fake().log.push_back(std::string("activate ") + device);
  const auto& a = fake().attrs[key(device, device)];
  // Only a device whose attribute 16 is 3 runs modally. Others return here without using up a
  // queued press, so the second activation after a dialog run, made with DialogStyle=1, takes
  // nothing from the queue.
  if (a.count(16) == 0 || a.at(16).i != 3) return 0;
  fake().exit_status = -99;
  if (!fake().presses.empty()) {
    // Taken off the queue before it runs, so a press that leads to another modal run gets the next
    // entry and not itself again.
    auto press = fake().presses.front();
    fake().presses.pop_front();
    press();
  }
  return fake().exit_status;
}
int fake_manage(const char* device) {
  fake().log.push_back(std::string("manage ") + device);
  return 0;
}
int fake_destroy(const char* device) {
  fake().log.push_back(std::string("destroy ") + device);
  fake().devices.erase(device);
  return 0;
}
// Does not check which device exits; the status goes to the modal run in progress. If several
// exits happen in one run, the last one counts.
int fake_exit(const char* device, int status) {
  fake().log.push_back(std::string("exit ") + device + " " + std::to_string(status));
  fake().exit_status = status;
  return 0;
}
int fake_create(const char* device, const char* resource, const char*) {
  fake().log.push_back(std::string("create ") + device + " " + resource);
  if (fake().create_result == 0) fake().devices.insert(device);
  return fake().create_result;
}
// Logs the flags, title, buttons and default, but not the message text. The answer 32 is the
// button number that the expected lines show being offered.
int fake_message(int flags, const char16_t* title, const char16_t*, void*, int buttons, int def) {
  fake().log.push_back("message " + std::to_string(flags) + " " + uir_n(title) + " " + std::to_string(buttons) +
                       " " + std::to_string(def));
  return 32;
}
int fake_clipboard(int kind, const void* value) {
  fake().clipboard.push_back(std::to_string(kind) + " " + uir_n(static_cast<const char16_t*>(value)));
  return 0;
}
// Logs the device and the two numbers but not the function. A "point_help" line therefore tells a
// case that point mode was started again.
int fake_begin_point_help(const char* device, uit_help_fn, int a, int b) {
  fake().log.push_back("point_help " + std::string(device) + " " + std::to_string(a) + " " + std::to_string(b));
  return 0;
}
// Source of the "dlg" and the "7 8" in the expected help lines: these saved values must reach both
// the restarted point mode and the help function.
int fake_saved(const char** device, uit_help_fn* fn, int* a, int* b) {
  *device = "dlg";
  *fn = fake().help;
  *a = 7;
  *b = 8;
  return 0;
}
void fake_beep() { fake().log.push_back("beep"); }
int fake_debug() { return fake().debug; }
int64_t fake_ms() { return fake().ms; }
const char* fake_getenv(const char* name) {
  // Answered before env is consulted, so clearing or replacing env in a case does not affect this
  // variable.
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  auto it = fake().env.find(name);
  return it != fake().env.end() ? it->second.c_str() : nullptr;
}
// The same name for any index, which is enough to see the style inserted in the inspector's list.
const char* fake_style(int) { return "Classic"; }
int spy_handler_fn(const char*, const char*, int, void*, void*) { return 0; }
// Any handler name resolves to the one dummy function. Inspector cases can thus check which
// actions are bound and with what data, but not which handler went where.
uit_action_fn fake_spy_handler(const char*) { return spy_handler_fn; }
const char* fake_spy_text() { return "(Dialog uispy)"; }
void fake_fill(void*, const char* window) { fake().log.push_back(std::string("fill ") + window); }

ui_tools_upcalls fake_table() {
  // Entries not assigned below stay null. PickTest adds the menu entries it needs to a copy of
  // this table before installing it.
  ui_tools_upcalls t{};
  t.ui_do_operation = fake_operation;
  t.ui_global_do_operation = fake_global;
  t.ui_modify = fake_modify;
  t.ui_retrieve = fake_retrieve;
  t.ui_set_action = fake_set_action;
  t.ui_add_action_callback = fake_add_callback;
  t.ui_push_action = fake_push;
  t.ui_activate_device = fake_activate;
  t.ui_manage_device = fake_manage;
  t.ui_destroy_device = fake_destroy;
  t.ui_exit_device = fake_exit;
  t.ui_create_device_from_string = fake_create;
  t.ui_message_dialog = fake_message;
  t.ui_set_clipboard = fake_clipboard;
  t.ui_begin_point_help = fake_begin_point_help;
  t._ui_point_help_saved = fake_saved;
  t.ui_beep = fake_beep;
  t.dbg_messages_on = fake_debug;
  t._ui_process_milliseconds = fake_ms;
  t._ui_style_name_at = fake_style;
  t._ui_spy_handler = fake_spy_handler;
  t._ui_spy_resource_text = fake_spy_text;
  t._ui_spy_fill_tree = fake_fill;
  return t;
}

/// Presses the button bound for Activate, as the user would.
void press(const char* device, const char* component) {
  // Looking up a button that was not bound creates an empty entry, which the assertion below
  // reports. The assertion leaves only this function; the case goes on, and a modal run around it
  // ends with -99.
  const Bound b = fake().actions[key(device, component) + "/4"];
  ASSERT_NE(b.function, nullptr) << component;
  b.function(device, component, 4, b.data, b.data2);
}

Strings matching(const std::string& prefix) {
  Strings out;
  for (const std::string& l : fake().log) {
    // True only when the line starts with the prefix. A prefix may match more than one component,
    // so "op ui_single_step" collects operations on the dialog and on its parts.
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

// Runs the tools against the fake table with the real trail coordinator. Both the tools and the
// coordinator keep state beyond a single call, so SetUp starts from clean tool state and TearDown
// undoes trail, run mode and mouse settings before the earlier upcall tables go back in.
class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the upcalls write into this object as soon as they are installed.
    fake() = FakeUi{};
    // The table that was in force is kept so that TearDown can put it back for other tests in the
    // same program.
    before_ = ui_tools_upcalls_install(fake_table());
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = fake_getenv;
    platform_before_ = ui_platform_upcalls_install(p);
    // Forgets what an earlier case left behind, such as the training switches, which are decided
    // once and then kept.
    _ui_trail_tools_reset();
    _ui_tools_reset();
  }
  void TearDown() override {
    // The coordinator outlives the case, so the pause callback must not stay registered with it.
    // The call is repeated to cover more than one registration.
    for (int i = 0; i < 4; ++i) tc_remove_notification(_ui_trail_out_of_sequence_pause, nullptr);
    tc_close_input();
    tc_set_single_step(0);
    tc_set_retry_mode(0);
    tc_set_trail_input(0);
    set_run_mode(0);
    zel_set_mouse_animation(mouse_);
    // Done while the fake tables are still installed, before the calls below hand control back to
    // the former ones.
    _ui_trail_tools_reset();
    _ui_tools_reset();
    ui_platform_upcalls_install(platform_before_);
    ui_tools_upcalls_install(before_);
  }
  // Opens a trail of the lines and reads up to line n.
  void play(const std::string& bytes, int n) {
    // Writes the bytes to this case's own directory and reads n lines, so the coordinator's line
    // number afterwards is n. A second call in the same case overwrites the file, so the earlier
    // trail should be closed first.
    dir_.write("t.txt", bytes);
    ASSERT_EQ(tc_open_input(dir_.file("t.txt").c_str()), 1);
    // Whatever the coordinator prints while reading is captured and dropped. The assertions inside
    // leave only the lambda, not the case.
    uir_stdout_of([&] {
      for (int i = 0; i < n; ++i) {
        WCHAR* line = nullptr;
        ASSERT_EQ(tc_next_line(&line), 1);
        // The line handed out belongs to the caller, so each one is released here.
        freemem(line);
      }
    });
  }
  zvt::TempDir dir_{"tools"};
  ui_tools_upcalls before_{};
  ui_platform_upcalls platform_before_{};
  // Read when the fixture object is built, which is before SetUp and before the case can change
  // it.
  int mouse_ = zel_get_mouse_animation();
};

// ---- Single-step dialog -----------------------------------------------------------------

TEST_F(ToolsTest, WithoutSingleSteppingEachLineAsksForOneBeep) {
  // The dialog needs an open input trail and either single-step mode or run mode 1111. If one of
  // these is missing, the call beeps once, answers -1 and builds nothing. The first row has
  // single-step on but no trail, to show that the mode alone is not enough.
  struct Row {
    const char* what;
    bool trail;
    int single_step;
    int run_mode;
    bool beeps;
  } const rows[] = {
      {"no input trail", false, 1, 0, true},
      {"playing without single-step", true, 0, 0, true},
      {"playing in another run mode", true, 0, 43, true},
      {"single-step mode", true, 1, 0, false},
      {"run mode 1111", true, 0, 1111, false},
  };
  for (const Row& row : rows) {
    fake().log.clear();
    tc_close_input();
    if (row.trail) play("a\nb\n", 1);
    tc_set_single_step(row.single_step);
    set_run_mode(row.run_mode);
    // Rows that only beep leave this press in the queue. That does no harm, because every row
    // queues the same one.
    fake().presses.push_back([] { press("ui_single_step", "step"); });
    const int answer = _ui_trail_step_dialog();
    EXPECT_EQ(answer, row.beeps ? -1 : 1) << row.what;
    EXPECT_EQ(matching("beep"), row.beeps ? Strings{"beep"} : Strings{}) << row.what;
    EXPECT_EQ(fake().devices.count("ui_single_step"), row.beeps ? 0u : 1u) << row.what;
    // Removes the dialog so that the next row's device check starts from nothing.
    _ui_trail_destroy_step_dialogs();
    set_run_mode(0);
  }
}

TEST_F(ToolsTest, TheSingleStepDialogIsBuiltAsItsTableSays) {
  play("a\nb\n", 1);
  tc_set_single_step(1);
  fake().presses.push_back([] { press("ui_single_step", "step"); });
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  const Strings adds = matching("add ");
  // The dialog itself and its seven components. The spy and find buttons are absent because debug
  // messages are off by default.
  ASSERT_EQ(adds.size(), 8u);
  EXPECT_EQ(adds[0],
            "add UI Desktop/UI Desktop Dialog ui_single_step TrailOutput=0 LabelAlignment=0 StartLocation=9 "
            "Resizeable=0 LeftOffset=2 TopOffset=2 RightOffset=2 BottomOffset=2 DefaultButton=step AlwaysOnTop=1 "
            "_GridHorzCells=3 _GridVertCells=2");
  EXPECT_EQ(adds[1],
            "add ui_single_step/ui_single_step PushButton step _GridRow=0 _GridCol=0 Label=&Step "
            "AcceleratorCode=0x180000 _Action=4:1 _GridVertCells=2 AttachTop=1 AttachBottom=1 UseStandardWidth=1");
  EXPECT_EQ(adds[2], "add ui_single_step/ui_single_step PushButton continue _GridRow=0 _GridCol=1 "
                     "Label=&Continue AcceleratorCode=0x130000 _Action=4:2");
  EXPECT_EQ(adds[3], "add ui_single_step/ui_single_step PushButton end _GridRow=0 _GridCol=2 Label=&End "
                     "AcceleratorCode=0x1130000 _Action=4:0");
  EXPECT_EQ(adds[4], "add ui_single_step/ui_single_step PushButton run _GridRow=1 _GridCol=1 Label=&Run to: "
                     "AcceleratorCode=0x2180000 _Action=4:3");
  EXPECT_EQ(adds[5], "add ui_single_step/ui_single_step InputPanel line _GridRow=1 _GridCol=2 Columns=1 "
                     "InputType=2 MinInteger=0 MaxInteger=0xf4240 Integer=0");
  EXPECT_EQ(adds[6], "add ui_single_step/ui_single_step PushButton show_file _GridRow=0 _GridCol=3 "
                     "Label=Show Trail File _Action=4:0");
  EXPECT_EQ(adds[7], "add ui_single_step/ui_single_step PushButton pause_resume _GridRow=1 _GridCol=4 "
                     "Label=Pause _Action=4:0");
  // The accelerator text read back from the button becomes its help text. The Show Trail File
  // button has no accelerator, so no HelpText is expected for it further down.
  EXPECT_EQ(matching("modify ui_single_step/step"), (Strings{"modify ui_single_step/step HelpText=key 0x180000"}));
  EXPECT_EQ(matching("modify ui_single_step/end"), (Strings{"modify ui_single_step/end HelpText=key 0x1130000"}));
  EXPECT_EQ(matching("modify ui_single_step/show_file"), Strings{});
  EXPECT_EQ(tc_retry_mode(), 1);
  // The dialog is made modal with style 3 for the run and set back to style 1 afterwards, then
  // activated again. That is why one step leaves two activate lines.
  const Strings shown = matching("modify ui_single_step/ui_single_step");
  EXPECT_EQ(shown, (Strings{"modify ui_single_step/ui_single_step Label=Single Step Trail: " +
                                std::to_string(tc_line_number()) + "\n",
                            "modify ui_single_step/ui_single_step DialogStyle=3",
                            "modify ui_single_step/ui_single_step DialogStyle=1"}));
  EXPECT_EQ(matching("op ui_single_step"), (Strings{"op ui_single_step/ui_single_step 2010"}));
  EXPECT_EQ(matching("activate"), (Strings{"activate ui_single_step", "activate ui_single_step"}));
}

// The spy button depends on debug messages alone; the find button also needs TEXT_ORIGIN_TRACKING
// to be set. The first row shows that the variable has no effect without debug messages.
TEST_F(ToolsTest, SpyAndFindButtonsNeedDebugMessages) {
  struct Row {
    int debug;
    bool tracking;
    Strings buttons;
  } const rows[] = {
      {0, true, {}},
      {1, false, {"spy"}},
      {1, true, {"spy", "find"}},
  };
  play("a\n", 1);
  tc_set_single_step(1);
  for (const Row& row : rows) {
    fake().log.clear();
    fake().debug = row.debug;
    fake().env.clear();
    if (row.tracking) fake().env["TEXT_ORIGIN_TRACKING"] = "1";
    fake().presses.push_back([] { press("ui_single_step", "step"); });
    EXPECT_EQ(_ui_trail_step_dialog(), 1);
    Strings got;
    for (const char* name : {"spy", "find"}) {
      // A bound Activate handler is taken as proof that the button was built. Using count()
      // instead of an index keeps the check from creating the entry it looks for.
      if (fake().actions.count(std::string("ui_single_step/") + name + "/4") != 0) got.emplace_back(name);
    }
    EXPECT_EQ(got, row.buttons) << row.debug << row.tracking;
    _ui_trail_destroy_step_dialogs();
    // fake_destroy() keeps the actions, so without this the buttons of one row would be counted
    // again in the next.
    fake().actions.clear();
  }
  fake().debug = 1;
  fake().presses.push_back([] { press("ui_single_step", "spy"); });
  fake().presses.push_back([] { press("ui_single_step", "step"); });
  // The spy button runs global operation 6084 and the dialog stays modal.
  fake().presses.clear();
  // Both presses sit in one entry because they happen in the same modal run. If the spy button
  // ended the run, the answer below would not be the step button's 1.
  fake().presses.push_back([] {
    press("ui_single_step", "spy");
    press("ui_single_step", "step");
  });
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(matching("global"), (Strings{"global 6084"}));
}

// The answers are 1 for step, 2 for continue and 0 for end. Continue also leaves run mode 1111,
// setting it to 0. End destroys the dialog, so it comes last and shows one activation instead of
// two.
TEST_F(ToolsTest, TheButtonsAnswerTheCoordinator) {
  struct Row {
    const char* button;
    int run_mode;
    int answer;
    int run_mode_after;
    bool destroyed;
  } const rows[] = {
      {"step", 0, 1, 0, false},
      {"continue", 0, 2, 0, false},
      {"continue", 1111, 2, 0, false},
      {"end", 0, 0, 0, true},
  };
  play("a\nb\n", 1);
  tc_set_single_step(1);
  for (const Row& row : rows) {
    set_run_mode(row.run_mode);
    fake().log.clear();
    const std::string button = row.button;
    // The name is captured by value as a string, so the press owns the text it needs when the
    // modal run calls it.
    fake().presses.push_back([button] { press("ui_single_step", button.c_str()); });
    EXPECT_EQ(_ui_trail_step_dialog(), row.answer) << row.button;
    EXPECT_EQ(get_run_mode(), row.run_mode_after) << row.button;
    EXPECT_EQ(matching("destroy"), row.destroyed ? Strings{"destroy ui_single_step"} : Strings{}) << row.button;
    EXPECT_EQ(matching("activate").size(), row.destroyed ? 1u : 2u) << row.button;
  }
}

TEST_F(ToolsTest, RunToPlaysWithoutTheDialogUpToItsLine) {
  play("a\nb\nc\nd\ne\nf\n", 2);
  // Two lines have been read, so this is 2, and the targets used below are 2 and 4.
  const int here = tc_line_number();
  tc_set_single_step(1);
  const auto run_to = [](int line) {
    return [line] {
      // Puts the number into the input panel's stored value directly, as if the user had typed it,
      // before pressing the button that reads it.
      fake().attrs["ui_single_step/line"][115].i = line;
      press("ui_single_step", "run");
    };
  };
  // At or below the current line: the dialog shows again and the target is
  // cleared.
  fake().presses = {run_to(here), [] { press("ui_single_step", "step"); }};
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(_ui_trail_run_to_line(), 0);
  EXPECT_EQ(matching("op ui_single_step").size(), 2u);
  // Above it: lines play without the dialog until that line.
  fake().presses = {run_to(here + 2)};
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(_ui_trail_run_to_line(), here + 2);
  fake().log.clear();
  uir_stdout_of([] {
    WCHAR* line = nullptr;
    tc_next_line(&line);
    freemem(line);
  });
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(matching("activate"), Strings{});
  uir_stdout_of([] {
    WCHAR* line = nullptr;
    tc_next_line(&line);
    freemem(line);
  });
  fake().presses = {[] { press("ui_single_step", "step"); }};
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(matching("activate").size(), 2u);
}

TEST_F(ToolsTest, PauseAndResumeToggleSingleSteppingAndTheTrailInput) {
  play("a\nb\n", 1);
  tc_set_single_step(1);
  tc_set_trail_input(1);
  fake().presses = {[] { press("ui_single_step", "pause_resume"); }};
  // Answer 4 belongs to pause. Stepping and trail input are both switched off, and the user is
  // told by a message.
  EXPECT_EQ(_ui_trail_step_dialog(), 4);
  EXPECT_EQ(tc_single_step(), 0);
  EXPECT_EQ(tc_trail_input(), 0);
  EXPECT_EQ(matching("message"), (Strings{"message 1 Switch to pause mode 32 32"}));
  EXPECT_EQ(matching("exit"), (Strings{"exit ui_single_step 4"}));
  struct Row {
    const char* label_after;
    int single_step;
    bool message;
  } const rows[] = {{"Pause", 1, false}, {"Resume", 0, false}, {"Pause", 1, false}};
  // The button reads Resume after the pause above, so the first toggle resumes. Only the toggle
  // towards Resume, which is the pause, shows a message.
  for (const Row& row : rows) {
    fake().log.clear();
    EXPECT_EQ(_ui_trail_toggle_pause("ui_single_step", "pause_resume", 0), 0);
    EXPECT_EQ(uir_n(fake().attrs["ui_single_step/pause_resume"][2].wide), row.label_after);
    EXPECT_EQ(tc_single_step(), row.single_step);
    EXPECT_EQ(matching("message").empty(), !row.message);
  }
  // No label is stored for this component, so reading it fails and the toggle reports -1.
  EXPECT_EQ(_ui_trail_toggle_pause("ui_single_step", "nothing", 0), -1);
}

TEST_F(ToolsTest, ALineOutOfSequencePausesWhileTheButtonReadsPause) {
  play("a\nb\n", 1);
  tc_set_single_step(1);
  fake().presses = {[] { press("ui_single_step", "step"); }};
  // One ordinary run builds the dialog and its pause button; after it, an out-of-sequence report
  // reaches the pause code.
  ASSERT_EQ(_ui_trail_step_dialog(), 1);
  for (int round = 0; round < 2; ++round) {
    fake().log.clear();
    tc_set_single_step(1);
    // The first round left the button at Resume. Setting it back by hand shows that the pause
    // depends on the label alone and works more than once.
    if (round == 1) fake().attrs["ui_single_step/pause_resume"][2].wide = u"Pause";
    tc_out_of_sequence();
    EXPECT_EQ(uir_n(fake().attrs["ui_single_step/pause_resume"][2].wide), "Resume");
    EXPECT_EQ(tc_single_step(), 0);
    EXPECT_EQ(matching("message"), (Strings{"message 2 OOS Interception 32 32"})) << round;
  }
  fake().log.clear();
  // The button still reads Resume here, so the report is ignored: stepping stays on and no message
  // appears.
  tc_set_single_step(1);
  tc_out_of_sequence();
  EXPECT_EQ(tc_single_step(), 1);
  EXPECT_EQ(matching("message"), Strings{});
}

// ---- Trail file window ----------------------------------------------------------------------

TEST_F(ToolsTest, TheTrailFileWindowNumbersWholeLinesAsText) {
  // Long enough to show that the window keeps one trail line as one numbered line instead of
  // breaking it up.
  const std::string long_line(600, 'x');
  play("first\n" + long_line + "\nset <b>&amp; here\nlast\n", 3);
  ASSERT_EQ(tc_line_number(), 3);
  EXPECT_EQ(_ui_trail_show_file(), 0);
  const Strings adds = matching("add ");
  ASSERT_EQ(adds.size(), 5u);
  EXPECT_EQ(adds[0],
            "add UI Desktop/UI Desktop Dialog ui_singlestep_trail_dlg TrailOutput=0 LabelAlignment=2 "
            "StartLocation=3 LeftOffset=10 TopOffset=10 RightOffset=10 BottomOffset=10 DefaultButton=close_pb "
            "AlwaysOnTop=1 _GridVertCells=2 DialogStyle=4");
  EXPECT_EQ(adds[4], "add ui_singlestep_trail_dlg/Content TextArea text_area _GridRow=0 _GridCol=0 Columns=64 "
                     "Rows=64 Editable=0 RichText=2 MaxLen=0x1000000");
  // A reference into the fake's map, so the checks further down see later changes to the lines
  // without fetching them again.
  const auto& lines = fake().rich["ui_singlestep_trail_dlg/text_area"];
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(uir_n(lines[0]), "1.  first");
  EXPECT_EQ(uir_n(lines[1]), "2.  " + long_line);
  EXPECT_EQ(uir_n(lines[2]), "<span style=\"background:#00ff00\">3.  set &lt;b&gt;&amp;amp; here</span>");
  EXPECT_EQ(uir_n(lines[3]), "4.  last");
  EXPECT_EQ(uir_n(fake().attrs["ui_singlestep_trail_dlg/ui_singlestep_trail_dlg"][2].wide), dir_.file("t.txt"));
  EXPECT_NE(fake().actions.count("ui_singlestep_trail_dlg/ui_singlestep_trail_dlg/5"), 0u);
  // Close hides the window; showing it again maps it and keeps the mark.
  press("ui_singlestep_trail_dlg", "close_pb");
  EXPECT_EQ(fake().attrs["ui_singlestep_trail_dlg/ui_singlestep_trail_dlg"][43].i, 0);
  fake().log.clear();
  // An existing window is only mapped again. A single logged call shows that it was neither
  // rebuilt nor filled anew.
  EXPECT_EQ(_ui_trail_show_file(), 0);
  EXPECT_EQ(fake().log, (Strings{"modify ui_singlestep_trail_dlg/ui_singlestep_trail_dlg Mapped=1"}));
  // Moving the mark restores the old line as text.
  fake().log.clear();
  EXPECT_NE(_ui_trail_highlight_line(4), -1);
  EXPECT_EQ(uir_n(lines[2]), "3.  set &lt;b&gt;&amp;amp; here");
  EXPECT_EQ(uir_n(lines[3]), "<span style=\"background:#00ff00\">4.  last</span>");
  fake().log.clear();
  // Marking the line that already has the mark answers -1 and changes nothing.
  EXPECT_EQ(_ui_trail_highlight_line(4), -1);
  EXPECT_TRUE(fake().log.empty());
}

TEST_F(ToolsTest, WithoutAnInputTrailTheWindowIsNotShown) {
  // With no trail open there is no line to mark. The window's five parts are still built by the
  // next call, but it is not activated.
  EXPECT_EQ(_ui_trail_highlight_line(1), -1);
  EXPECT_EQ(_ui_trail_show_file(), 0);
  EXPECT_EQ(matching("activate"), Strings{});
  EXPECT_EQ(matching("add ").size(), 5u);
}

int g_host_flag = 0;
// Records each value the dialog code sets, in order. It is global because the bound host functions
// take no data pointer.
std::vector<int> g_host_flag_set;
int host_get_flag() { return g_host_flag; }
void host_set_flag(int on) { g_host_flag_set.push_back(on); }

TEST_F(ToolsTest, TheHostsEventLoopFlagIsOffWhileTheDialogRuns) {
  zel_bind("_dui_get_alien_eventloop_flag", reinterpret_cast<zel_function>(host_get_flag));
  zel_bind("_dui_set_alien_eventloop_flag", reinterpret_cast<zel_function>(host_set_flag));
  play("a\nb\n", 1);
  tc_set_single_step(1);
  struct Row {
    int flag;
    std::vector<int> sets;
  } const rows[] = {{1, {0, 1}}, {0, {}}};
  // With the flag on, it is switched off before the dialog and on again after it, giving 0 then 1.
  // With the flag already off, the setter is not called.
  for (const Row& row : rows) {
    g_host_flag = row.flag;
    g_host_flag_set.clear();
    fake().presses.push_back([] { press("ui_single_step", "step"); });
    EXPECT_EQ(_ui_trail_step_dialog(), 1);
    EXPECT_EQ(g_host_flag_set, row.sets) << row.flag;
  }
  // The two functions are not unbound here, so the flag goes back to 0 for cases that run later.
  g_host_flag = 0;
}

// ---- Training display ---------------------------------------------------------------------

TEST_F(ToolsTest, TrainingSwitchesAreDecidedOnceFromDebugMessagesAndTheEnvironment) {
  // A switch needs debug messages and its own variable. The values are empty strings on purpose:
  // being set is what counts, not the content.
  struct Row {
    int debug;
    const char* variable;
    int line, time;
  } const rows[] = {
      {0, "TEST_TRAINING_MODE_LINE", 0, 0},
      {1, "TEST_TRAINING_MODE_LINE", 1, 0},
      {1, "TEST_TRAINING_MODE_TIME", 0, 1},
      {1, "OTHER", 0, 0},
  };
  for (const Row& row : rows) {
    _ui_trail_tools_reset();
    fake().debug = row.debug;
    fake().env = {{row.variable, ""}};
    EXPECT_EQ(_ui_trail_training_line_mode(), row.line) << row.variable;
    EXPECT_EQ(_ui_trail_training_time_mode(), row.time) << row.variable;
    // Everything is now turned on, yet the answers must stay those of the row: the switches were
    // decided at the first question and hold until the reset at the top of the loop.
    fake().env = {{"TEST_TRAINING_MODE_LINE", "1"}, {"TEST_TRAINING_MODE_TIME", "1"}};
    fake().debug = 1;
    EXPECT_EQ(_ui_trail_training_line_mode(), row.line) << row.variable;
    EXPECT_EQ(_ui_trail_training_time_mode(), row.time) << row.variable;
  }
}

TEST_F(ToolsTest, TheTrainingDisplayShowsTheLineAndTheTime) {
  fake().debug = 1;
  fake().env["TEST_TRAINING_MODE_TIME"] = "1";
  // 3600000 for one hour, 120000 for two minutes, 3000 for three seconds and 999 left over. The
  // display shows 01:02:03, with the fraction cut off and not rounded up.
  fake().ms = 3723999;
  play("a\nb\nc\n", 3);
  tc_set_single_step(1);
  zel_set_mouse_animation(1);
  // No press is queued: the training window is managed rather than run modally, so the call
  // answers 1 by itself.
  EXPECT_EQ(_ui_trail_step_dialog(), 1);
  EXPECT_EQ(matching("add ")[0],
            "add UI Desktop/UI Desktop Dialog ui_single_step DialogStyle=21 TitleBar=1 LabelAlignment=2 "
            "StartLocation=9 Resizeable=0 LeftOffset=2 TopOffset=2 RightOffset=2 BottomOffset=2 AlwaysOnTop=1 "
            "_GridHorzCells=1 _GridVertCells=1");
  EXPECT_EQ(matching("modify"), (Strings{"modify ui_single_step/line FontSize=19", "modify ui_single_step/ui_single_step Label=01:02:03",
                                         "modify ui_single_step/line Label=" + std::to_string(tc_line_number())}));
  EXPECT_EQ(matching("manage"), (Strings{"manage ui_single_step"}));
  fake().log.clear();
  // With mouse animation off the training display ends: the answer becomes 2, single-stepping is
  // switched off and the window is destroyed.
  zel_set_mouse_animation(0);
  EXPECT_EQ(_ui_trail_step_dialog(), 2);
  EXPECT_EQ(tc_single_step(), 0);
  EXPECT_EQ(matching("destroy"), (Strings{"destroy ui_single_step"}));
}

// ---- Message-id window ----------------------------------------------------------------------

TEST_F(ToolsTest, TheIdWindowKeepsTheNewestTwentyIdentifiers) {
  _ui_trans_show_id_dialog();
  EXPECT_EQ(fake().log[0],
            "global 6045 id_dialog 2 Display String ID 16 1 168 1 35 9 0");
  EXPECT_EQ(fake().log[1], "add id_dialog/id_dialog TextArea idlist _GridRow=0 _GridCol=0 Columns=20 MaxLen=1024");
  EXPECT_EQ(_ui_trans_id_dialog_shown(), 1);
  // One more than the list holds, so the first identifier drops out. Twenty entries joined by
  // nineteen line feeds remain, with none after the last.
  for (int i = 1; i <= 21; ++i) _ui_trans_show_string_id(uir_w("[id " + std::to_string(i) + "]").c_str());
  std::string list = uir_n(fake().attrs["id_dialog/idlist"][15].wide);
  EXPECT_EQ(list.substr(0, 7), "[id 2]\n");
  EXPECT_EQ(list.substr(list.size() - 8), "\n[id 21]");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 19);
  // The clipboard gets every identifier as it arrives, including the one that later leaves the
  // list.
  EXPECT_EQ(fake().clipboard.size(), 21u);
  EXPECT_EQ(fake().clipboard.back(), "0 [id 21]");
  // Operation 2090 receives the text's length, here 151: 132 characters of identifiers and 19 line
  // feeds.
  EXPECT_EQ(fake().log.back(), "op id_dialog/idlist 2090 " + std::to_string(list.size()));
  // Closing the window sends the identifiers to standard output instead.
  const Bound close = fake().actions["id_dialog/id_dialog/5"];
  // Action 5 is the close action. press() handles only Activate, so the handler is called directly
  // with its stored data.
  close.function("id_dialog", "id_dialog", 5, close.data, close.data2);
  EXPECT_EQ(_ui_trans_id_dialog_shown(), 0);
  const std::string out = uir_stdout_of([] { _ui_trans_show_string_id(u"[file::key = 'x']"); });
  EXPECT_EQ(out, "[file::key = 'x']\n");
  EXPECT_EQ(fake().clipboard.back(), "0 [file::key = 'x']");
}

// ---- Inspector windows ----------------------------------------------------------------------

TEST_F(ToolsTest, InspectorsTakeTheNextFreeName) {
  fake().devices.insert("UI Spy 1");  // an application's device
  const Strings want = {"create UI Spy uispy", "create UI Spy 0 uispy", "create UI Spy 2 uispy"};
  // The first name has no number and counting starts at 0. Number 1 is taken by the device
  // inserted above, so the third window gets 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(_ui_spy_open(0), 0);
  EXPECT_EQ(matching("create"), want);
  // The hotkey is added once, although three windows are opened; the callbacks and the tree
  // filling are repeated for each window.
  EXPECT_EQ(matching("add "), (Strings{"add UI Desktop/UI Desktop PushButton spy hotkey AcceleratorCode=0x3460046"}));
  EXPECT_EQ(matching("callback").size(), 3u);
  EXPECT_EQ(matching("fill"), (Strings{"fill UI Spy", "fill UI Spy 0", "fill UI Spy 2"}));
  fake().create_result = -1;
  fake().log.clear();
  // When creation fails, the result is passed on and nothing is bound, filled or activated for the
  // name that was tried.
  EXPECT_EQ(_ui_spy_open(0), -1);
  EXPECT_EQ(fake().log, (Strings{"create UI Spy 3 uispy"}));
}

TEST_F(ToolsTest, TheInspectorBindsItsHandlersAndOpensTheTextFinder) {
  // Planted before the inspector opens, so that the icon's _BGColor=17 below can be traced to this
  // value.
  fake().attrs["UI Spy/icon"][211].i = 17;
  EXPECT_EQ(_ui_krn_global_do_operation(6089), 0);
  const Strings binds = matching("set_action UI Spy/");
  EXPECT_EQ(binds.size(), 40u);
  EXPECT_EQ(binds.front(), "set_action UI Spy/UI Spy 5");
  EXPECT_EQ(matching("op UI Spy/global_style"), (Strings{"op UI Spy/global_style 2279 0 2 Classic 0"}));
  EXPECT_EQ(matching("modify UI Spy/icon"), (Strings{"modify UI Spy/icon _FGColor=21", "modify UI Spy/icon _BGColor=17"}));
  EXPECT_EQ(matching("modify UI Spy/style_sample"),
            (Strings{"modify UI Spy/style_sample _FGColor=21", "modify UI Spy/style_sample _BGColor=255"}));
  EXPECT_EQ(matching("modify UI Spy/attributes"),
            (Strings{"modify UI Spy/attributes _TokenStart=1", "modify UI Spy/attributes _TokenEnd=2"}));
  const size_t n = fake().log.size();
  ASSERT_GE(n, 3u);
  // The last three calls in order: the inspector is hidden, its text finder button is pushed, and
  // only then is the device activated.
  EXPECT_EQ(fake().log[n - 3], "modify UI Spy/UI Spy Mapped=0");
  EXPECT_EQ(fake().log[n - 2], "push UI Spy/find_text 4");
  EXPECT_EQ(fake().log[n - 1], "activate UI Spy");
  const Bound find_text = fake().actions["UI Spy/find_text/4"];
  EXPECT_EQ(reinterpret_cast<intptr_t>(find_text.data2), 1);
  const Bound cursor = fake().actions["UI Spy/cursor/15"];
  EXPECT_EQ(reinterpret_cast<intptr_t>(cursor.data2), 242);
}

// ---- Context-help pick step ---------------------------------------------------------------------

int g_help_calls = 0;
std::string g_helped;
// Returns 5, a value the pick step does not otherwise give in these cases, so a pick that answers
// 5 has passed on this function's result.
int record_help(const char* device, const char* component, int a, int b) {
  ++g_help_calls;
  g_helped = std::string(device) + "/" + component + " " + std::to_string(a) + " " + std::to_string(b);
  return 5;
}

// Combines the menu database of the base fixture with the fake public layer. In "dlg" there is a
// menu bar, a pull-down "file" whose entry "recent" cascades to the menu "more", and a tab with
// two pages. log() is the fixture's menu log and is separate from fake().log.
class PickTest : public MenuDbTest {
 protected:
  void SetUp() override {
    MenuDbTest::SetUp();
    fake() = FakeUi{};
    ui_tools_upcalls t = fake_table();
    // The menu world of the fixture stays where the fake has no entry.
    t._ui_top_active_menu = mw_top;
    t._ui_bottom_active_menu = mw_bottom;
    t._ui_pop_active_menu = mw_pop;
    t._ui_krn_press_default_button = mw_press;
    t._ui_help_event = mw_help_event;
    ui_tools_upcalls_install(t);
    // Has to follow the reset of the fake above, which clears the help function.
    fake().help = record_help;
    g_help_calls = 0;
    g_helped.clear();
    _ui_tools_reset();
    dlg_ = device("dlg");
    bar_ = component(dlg_, "bar", 13);
    file_ = component(dlg_, "file", 14);
    more_ = component(dlg_, "more", 14);
    open_ = component(file_, "open", 20);
    recent_ = component(file_, "recent", 2);
    // Attribute 207 names the menu that the entry opens; the popup case uses the same attribute on
    // a button.
    text(recent_, 207, "more");
    deep_ = component(more_, "deep", 20);
    tab_ = component(dlg_, "tab", 30);
    // The page names and the names in the next line run in parallel: page "one" belongs to "First"
    // and "two" to "Second".
    names(tab_, 67, {"one", "two"});
    names(tab_, 394, {"First", "Second"});
    set(tab_, 34, 1);
  }
  void TearDown() override {
    _ui_tools_reset();
    // One case turns both switches off, so they are put back to 1 before the base fixture is taken
    // down.
    _ui_krn_set_button2_default(1);
    _ui_krn_set_button3_popup(1);
    MenuDbTest::TearDown();
  }
  // Sets what operation 2080 will report, then calls the handler as the shadow component would. In
  // these cases action 14 is the left button, 18 the middle, 22 the right and 52 a lost grab. An
  // empty name means nothing was hit.
  int pick(const char* component, int action = 14) {
    fake().picked_device = "dlg";
    fake().picked_component = component;
    return _ui_point_help_pick("dlg", "tb_context_help_shadow", action, nullptr, nullptr);
  }
  DBHandle dlg_ = 0, bar_ = 0, file_ = 0, more_ = 0, open_ = 0, recent_ = 0, deep_ = 0, tab_ = 0;
};

TEST_F(PickTest, PickingThroughMenusOpensThemAndAnEntryClosesThemAll) {
  fake().item_at_pointer = "file";
  fake().pointer = {12, 3};
  // Choosing a menu title gives no help yet. It selects the title in the bar, counts one open menu
  // and starts point mode again with the saved values.
  EXPECT_EQ(pick("bar"), 0);
  EXPECT_EQ(matching("modify"), (Strings{"modify dlg/bar _SelectedNames=[file]"}));
  EXPECT_EQ(matching("op dlg/bar"), (Strings{"op dlg/bar 2101 12,3"}));
  EXPECT_EQ(matching("point_help"), (Strings{"point_help dlg 7 8"}));
  EXPECT_EQ(_ui_point_help_menu_depth(), 1);
  // A cascade entry of the open pull-down opens its menu above it.
  log().clear();
  EXPECT_EQ(pick("recent"), 0);
  EXPECT_EQ(log(), (Strings{"2014 recent", "2015 recent"}));
  EXPECT_EQ(_ui_point_help_menu_depth(), 2);
  EXPECT_EQ(g_help_calls, 0);
  // An ordinary entry closes them all and gets its help.
  log().clear();
  fake().log.clear();
  // "deep" is an ordinary entry in the second menu. The cascade closes first, the bar's selection
  // is emptied, the depth returns to 0, and the help function gets the entry with 7 and 8.
  EXPECT_EQ(pick("deep"), 5);
  EXPECT_EQ(log(), (Strings{"2014 recent"}));
  EXPECT_EQ(matching("modify"), (Strings{"modify dlg/bar _SelectedNames=[]"}));
  EXPECT_EQ(_ui_point_help_menu_depth(), 0);
  EXPECT_EQ(g_helped, "dlg/deep 7 8");
  EXPECT_EQ(matching("op dlg/dlg"), (Strings{"op dlg/dlg 2085 tb_context_help_shadow"}));
}

TEST_F(PickTest, TheMiddleButtonCancelsAndTheSwitchesComeBack) {
  fake().item_at_pointer = "file";
  EXPECT_EQ(pick("bar"), 0);
  // Both switches are off while the pick is pending. The two ones passed as data below are the
  // values they must have afterwards.
  _ui_krn_set_button2_default(0);
  _ui_krn_set_button3_popup(0);
  fake().log.clear();
  EXPECT_EQ(_ui_point_help_pick("dlg", "tb_context_help_shadow", 18, reinterpret_cast<void*>(1),
                                reinterpret_cast<void*>(1)),
            0);
  EXPECT_EQ(g_help_calls, 0);
  EXPECT_EQ(_ui_point_help_menu_depth(), 0);
  EXPECT_EQ(matching("modify"), (Strings{"modify dlg/bar _SelectedNames=[]"}));
  EXPECT_EQ(_ui_krn_get_button2_default(), 1);
  EXPECT_EQ(_ui_krn_get_button3_popup(), 1);
  // Nothing under the pointer ends point mode too; a lost grab runs no
  // operation on the shadow.
  EXPECT_EQ(pick(""), 0);
  fake().log.clear();
  EXPECT_EQ(pick("open", 52), 0);
  EXPECT_TRUE(fake().log.empty());
  EXPECT_EQ(g_help_calls, 0);
}

TEST_F(PickTest, ADecoratedTabHandsOnThePageUnderThePointer) {
  // Each rectangle starts at the first two numbers and extends by the last two, so "one" covers x
  // from 0 to 50 and "two" from 50 to 100, both 20 high.
  fake().item_rects["one"] = {0, 0, 50, 20};
  fake().item_rects["two"] = {50, 0, 50, 20};
  struct Row {
    ui_arg_point at;
    const char* helped;
  } const rows[] = {{{60, 5}, "dlg/Second 7 8"}, {{10, 5}, "dlg/First 7 8"}, {{10, 50}, "dlg/tab 7 8"}};
  // Point 60,5 lies in the second page and 10,5 in the first, and help gets the parallel name, not
  // "two" or "one". Point 10,50 is below both, so the tab itself is handed on.
  for (const Row& row : rows) {
    fake().pointer = row.at;
    EXPECT_EQ(pick("tab"), 5);
    EXPECT_EQ(g_helped, row.helped);
  }
}

TEST_F(PickTest, TheRightButtonOpensTheComponentsOwnPopupMenu) {
  const DBHandle btn = component(dlg_, "btn", 20);
  text(btn, 207, "more");
  set(btn, 388, 1);
  set(more_, 42, 0);
  text(more_, 237, "");
  set(more_, 313, 0);
  // The right button opens the popup and counts it as one open menu without asking for help.
  EXPECT_EQ(pick("btn", 22), 0);
  EXPECT_EQ(log(), (Strings{"2198 btn", "2350 more", "help 4"}));
  EXPECT_EQ(_ui_point_help_menu_depth(), 1);
  EXPECT_EQ(g_help_calls, 0);
  // The left button over it asks for its help and closes the popup.
  fake().log.clear();
  EXPECT_EQ(pick("btn", 14), 5);
  // The popup is closed by an operation on the menu itself, and the result 5 above shows that help
  // was given in the same pick.
  EXPECT_EQ(matching("op dlg/more"), (Strings{"op dlg/more 2025"}));
  EXPECT_EQ(_ui_point_help_menu_depth(), 0);
}

TEST_F(PickTest, AMenuBarPickWithNoItemBeeps) {
  fake().item_at_pointer = "";
  EXPECT_EQ(pick("bar"), 0);
  // A miss on the bar does not end point mode: it beeps, opens no menu and starts picking again,
  // hence the single point_help line.
  EXPECT_EQ(matching("beep"), (Strings{"beep"}));
  EXPECT_EQ(matching("point_help").size(), 1u);
  EXPECT_EQ(_ui_point_help_menu_depth(), 0);
}

}  // namespace
