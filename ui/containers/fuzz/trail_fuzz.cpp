// Arbitrary trail lines replayed on the containers of the toolkit started
// without graphics; the first byte picks the class ('s': a Shadow's button
// line, the second byte picking the button action; else 1 after a multiple
// of 4: the desktop's Move; 3 after one: an OptionMenu, whose second byte
// picks an Update line on its integer items or a DoubleFormat text given to
// its double items; even: an Update of the value class its upper bits pick,
// or a SpinBox's DoubleFormat). Whatever a line holds, a ScrollBar's
// position stays in the range, on the grid of its intervals and within the
// page, every other value class's Integer stays within its bounds, the
// desktop's and the shadow's target is a component of the dialog (or the
// dialog) with an offset its size bounds, or none with no offset, and the
// format an OptionMenu or SpinBox keeps formats every number to a text.
// 'z' plays any line of a ZGLWindow's pointer, key or drag actions (the
// second byte picks which): its pointer record stays whole, ten values or
// none. 'b' plays a BrowserWindow's Trail line of any length: a browser of
// its own, bound by name, is handed exactly the data the line held. 'h'
// finds any pattern in any document text from any selection with any flags
// (found only where it lies whole inside the text), and replaces any range
// of it (the result's length is what the range and the text make).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "scrollbar_internal.h"
#include "slider_internal.h"
#include "spinbox_internal.h"
#include "thumbwheel_internal.h"
#include "uicomponents/double_format.h"
#include "uicontainers/optionmenu.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "coreservices/zelfunc.h"
#include "uicontainers/browserwindow.h"
#include "htmlwindow_text.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"

namespace {

DBHandle g_bar = DB_HANDLE_ERROR;
// The value classes besides the ScrollBar: the component's name, the
// bounds its Integer keeps to and whether it lies on a grid of steps.
struct value_class {
  const char* name;
  int low, high;
  bool (*on_grid)(DBHandle c, int value);
  DBHandle c;
};
bool anywhere(DBHandle, int) { return true; }
bool slider_grid(DBHandle c, int value) { return sldr::snap(c, value, false) == value; }
// The wheel's ribs stay at an angle of a turn.
bool wheel_angle(DBHandle c, int) {
  const int degrees = _ui_attr_retrieve_int(c, UI_thumb_wheel_degrees_Attr);
  return degrees >= 0 && degrees <= 360;
}
value_class g_values[] = {{"pg", -7, 100, anywhere, DB_HANDLE_ERROR},
                          {"sl", -7, 100, slider_grid, DB_HANDLE_ERROR},
                          {"tw", -7, 100, wheel_angle, DB_HANDLE_ERROR},
                          {"sp", -7, 100, anywhere, DB_HANDLE_ERROR}};
// A SpinBox of doubles whose DoubleFormat the lines of the last pick set.
DBHandle g_doubles = DB_HANDLE_ERROR;
DBHandle g_button = DB_HANDLE_ERROR;
DBHandle g_desktop = DB_HANDLE_ERROR;
DBHandle g_option_ints = DB_HANDLE_ERROR;
DBHandle g_option_doubles = DB_HANDLE_ERROR;
DBHandle g_shadow = DB_HANDLE_ERROR;
const char* const kButtonLines[] = {"LButtonArm", "LButtonDisarm", "LButtonActivate", "LButtonDblClk",
                                    "MButtonArm", "MButtonDisarm", "MButtonActivate", "MButtonDblClk",
                                    "RButtonArm", "RButtonDisarm", "RButtonActivate", "RButtonDblClk"};
DBHandle g_zgl = DB_HANDLE_ERROR;
DBHandle g_browser = DB_HANDLE_ERROR;
DBHandle g_html = DB_HANDLE_ERROR;
const char* const kZglLines[] = {"Move",          "Enter",        "Exit",           "Wheel",         "Key",
                                 "Drag",          "LButtonArm",   "LButtonDisarm",  "LButtonActivate",
                                 "LButtonDblClk", "MButtonArm",   "MButtonDisarm",  "RButtonArm",
                                 "RButtonDisarm", "RButtonDblClk"};
// What the browser was handed last, and its one handle.
std::u16string g_replayed;
bool g_was_replayed = false;
int browser_create(void** handle, void*, void*, int, int, int, int, void*, double, ui_browser_popup_cb, DBHandle) {
  static int one = 0;
  *handle = &one;
  return 0;
}
int browser_nothing(void*) { return 0; }
int browser_callback(void*, void*, DBHandle, int) { return 0; }
int browser_resize(void*, int, int, int, int, int) { return 0; }
int browser_load(void*, const WCHAR*, int) { return 0; }
const WCHAR* browser_url(void*) { return u"about:blank"; }
int browser_trail(void*, const WCHAR* data) {
  g_replayed = data != nullptr ? data : u"";
  g_was_replayed = true;
  return 0;
}
template <typename Fn>
void bind(const char* name, Fn fn) {
  zel_bind(name, reinterpret_cast<zel_function>(fn));
}

// A class's target and its offset.
struct target_attrs {
  int target, x, y;
};
constexpr target_attrs kShadowTarget{UI_shadow_target_Attr, UI_shadow_target_x_Attr, UI_shadow_target_y_Attr};
constexpr target_attrs kDesktopTarget{UI_desktop_target_Attr, UI_desktop_target_x_Attr, UI_desktop_target_y_Attr};

int drop_lines(const WCHAR*) { return 0; }

// Messages of refused values would swamp the run.
const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "" : nullptr;
}

DBHandle find(DBHandle root, const char* name) {
  for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (std::string(db_key_name(k)) == name) return k;
    if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void set(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  std::string args[] = {"fuzz", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  _ui_parse_options(&argc, argv);
  bind("browser_create", browser_create);
  bind("browser_add_url_cb", browser_callback);
  bind("browser_set_trail_cb", browser_callback);
  bind("browser_destroy", browser_nothing);
  bind("browser_resize", browser_resize);
  bind("browser_trail", browser_trail);
  bind("browser_load", browser_load);
  bind("browser_get_url", browser_url);
  check(_ui_initialize(&argc, argv, "Fuzz", "sbarfuzz") == 0);
  // The lines the replayed actions write: until the output starts they are
  // kept, every one, as they would be for a program that never opens its
  // application; started, they are written, here to nowhere.
  _ui_trail_set_output_writer(drop_lines);
  _ui_trail_start_output(u"Fuzz");
  // An inverted range whose step is not a whole number, and a button of
  // a known width as the desktop's target.
  const DBHandle d = _ui_mgr_create_device_from_string(
      "fz", "fz.res",
      "(Dialog fz (Components (ScrollBar sb) (PushButton pb) (ProgressBar pg) (Slider sl) "
      "(ThumbWheel tw) (SpinBox sp) (SpinBox sd) (OptionMenu oi) (OptionMenu od) (ZGLWindow zg) (BrowserWindow bw) (HTMLWindow hw)) (Resources (.Layout "
      "(Grid (Rows 1) (Cols 1 1 1 1 1 1 1 1 1 1 1 1) sb pb pg sl tw sp sd oi od zg bw hw)) (sb.MinInteger 100) "
      "(zg.ZGLCallbacks 0) (zg.KeyboardInput 1) "
      "(sb.MaxInteger -7) (sb.Intervals 13) "
      "(sb.PageIntervals 4) (sb.Integer 50) (pg.MinInteger 100) (pg.MaxInteger -7) (pg.Integer 50) "
      "(sl.MinInteger 100) (sl.MaxInteger -7) (sl.Intervals 13) (sl.Integer 50) "
      "(tw.MinInteger 100) (tw.MaxInteger -7) (tw.UnitsPerRotation 7) (tw.Integer 50) "
      "(sp.MinInteger 100) (sp.MaxInteger -7) (sp.Integer 50) (sd.InputType 3) (sd.Double 2.5) "
      "(oi.InputType 2) (oi.MinInteger 10) (oi.MaxInteger -3) (oi.Integers 1 2 3) (od.InputType 3) "
      "(od.Doubles 0.5 -1e30 12345.678) (od.Digits 3)))",
      0);
  check(d != DB_HANDLE_ERROR);
  _ui_mgr_manage("fz");
  g_bar = find(d, "sb");
  g_button = find(d, "pb");
  g_desktop = _ui_krn_get_desktop();
  g_option_ints = find(d, "oi");
  g_option_doubles = find(d, "od");
  g_doubles = find(d, "sd");
  g_zgl = find(d, "zg");
  g_browser = find(d, "bw");
  g_html = find(d, "hw");
  check(g_zgl != DB_HANDLE_ERROR && g_browser != DB_HANDLE_ERROR);
  check(g_doubles != DB_HANDLE_ERROR);
  for (value_class& v : g_values) {
    v.c = find(d, v.name);
    check(v.c != DB_HANDLE_ERROR);
  }
  check(g_bar != DB_HANDLE_ERROR && g_button != DB_HANDLE_ERROR && g_desktop != DB_HANDLE_ERROR);
  check(g_option_ints != DB_HANDLE_ERROR && g_option_doubles != DB_HANDLE_ERROR);
  set(g_button, UI_width_Attr, 400);
  set(g_button, UI_height_Attr, 30);
  // A shadow over the button, whose button lines carry their target.
  check(_ui_krn_do_operation(d, UI_add_component_Op, "sh", "Shadow", UI_component_Attr, "pb", 0) == 0);
  g_shadow = find(d, "sh");
  check(g_shadow != DB_HANDLE_ERROR);
  return 0;
}

namespace {

// An Update line of any text on the integer items, or any DoubleFormat
// given through the class's checks to the double items.
int option_input(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string text;
  for (size_t i = 2; i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);
  if ((data[1] & 1) != 0) {
    std::u16string line = u"~ Update `fz` `oi` ";
    for (unsigned char ch : text) line += static_cast<char16_t>(ch);
    line += u"\n";
    _ui_trail_replay_line(line.c_str());
    while (_ui_process_queued_action() != 0) {}
    int value = 0;
    check(_ui_krn_class_inquire(g_option_ints, UI_integer_Attr, &value, 0) == 0);
    check(value >= -3 && value <= 10);
    return 0;
  }
  _ui_krn_class_modify(g_option_doubles, UI_double_format_Attr, text.c_str(), 0);
  const auto* kept = static_cast<const char*>(_ui_attr_retrieve_ptr(g_option_doubles, UI_double_format_Attr));
  const int digits = _ui_attr_retrieve_int(g_option_doubles, UI_digits_Attr);
  for (double x : {0.0, -1e30, 12345.678, 8.5070586659632215e+37})
    check(!_ui_format_double(kept, digits, x).empty());
  return 0;
}

// The target a line named (the dialog itself among them), with an offset a
// thousandth of its size bounds for each unit of an int; none has no offset.
void check_target(DBHandle c, const target_attrs& a) {
  const auto target = static_cast<DBHandle>(_ui_attr_retrieve_int(c, a.target));
  const int64_t x = _ui_attr_retrieve_int(c, a.x);
  const int64_t y = _ui_attr_retrieve_int(c, a.y);
  check(target == DB_HANDLE_ERROR ||
        (db_key_is_valid(target) != 0 && _ui_krn_get_device(target) == _ui_krn_get_device(g_button)));
  if (target == DB_HANDLE_ERROR) check(x == 0 && y == 0);
  if (target == g_button) check(std::llabs(x) <= int64_t{400} * 2147484 && std::llabs(y) <= int64_t{30} * 2147484);
}

}  // namespace

namespace {

void play(std::u16string line) {
  line += u"\n";
  _ui_trail_replay_line(line.c_str());
  while (_ui_process_queued_action() != 0) {}
}

int zgl_input(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::u16string line = u"~ ";
  for (const char* p = kZglLines[data[1] % std::size(kZglLines)]; *p != 0; ++p) line += static_cast<char16_t>(*p);
  line += u" `fz` `zg` ";
  for (size_t i = 2; i < size && data[i] != 0; ++i) line += static_cast<char16_t>(data[i]);
  play(line);
  const int count = _ui_attr_count(g_zgl, UI_cursor_pos_Attr);
  check(count == 0 || count == 10);
  return 0;
}

// The data of a Trail line: its bytes as one quoted text.
int browser_input(const uint8_t* data, size_t size) {
  std::u16string line = u"~ Trail `fz` `bw` ";
  for (size_t i = 1; i < size && data[i] != 0; ++i) line += static_cast<char16_t>(data[i]);
  g_was_replayed = false;
  play(line);
  if (!g_was_replayed) return 0;
  const auto* kept = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(g_browser, UI_trail_data_Attr));
  check(kept != nullptr && g_replayed == kept);
  return 0;
}

// After 'h': flags, then the selection's ends and a replaced range as
// signed bytes, then the document and the pattern (parted by byte 1), each
// byte a character.
int html_text_input(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int flags = data[1];
  const int anchor = static_cast<int8_t>(data[2]), caret = static_cast<int8_t>(data[3]);
  const int start = static_cast<int8_t>(data[4]), end = static_cast<int8_t>(data[5]);
  std::u16string text, pattern;
  size_t i = 6;
  for (; i < size && data[i] != 1; ++i) text += static_cast<char16_t>(data[i]);
  for (++i; i < size; ++i) pattern += static_cast<char16_t>(data[i]);
  for (bool forward : {true, false}) {
    const int at = htmlw::find(htmlw::find_request{text, pattern, anchor, caret, forward, flags});
    check(at == -1 || (!pattern.empty() && at >= 0 && static_cast<size_t>(at) + pattern.size() <= text.size()));
    if (at >= 0 && (flags & htmlw::kFindMatchCase) != 0) check(text.compare(at, pattern.size(), pattern) == 0);
  }
  const auto length = static_cast<long long>(text.size());
  const long long a = std::clamp<long long>(start, 0, length), b = end < 0 ? length : std::clamp<long long>(end, 0, length);
  const std::u16string out = htmlw::replaced(text, start, end, pattern);
  check(static_cast<long long>(out.size()) == length - std::llabs(a - b) + static_cast<long long>(pattern.size()));
  return 0;
}

// After 'w': flags, a replaced range as signed bytes, then the document
// and the pattern (parted by byte 1), each byte a character: the document
// shown in the HTMLWindow, the pattern found in it and put over the range,
// then replayed as the link of an Activate line.
int html_window_input(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int flags = data[1], start = static_cast<int8_t>(data[2]), end = static_cast<int8_t>(data[3]);
  std::u16string text, pattern;
  size_t i = 4;
  for (; i < size && data[i] > 1; ++i) text += static_cast<char16_t>(data[i]);
  for (++i; i < size && data[i] != 0; ++i) pattern += static_cast<char16_t>(data[i]);
  check(_ui_krn_class_modify(g_html, UI_wide_string_Attr, text.c_str(), 0) == 0);
  int found = -1;
  _ui_krn_class_do_operation(g_html, UI_find_text_Op, pattern.c_str(), flags & 1, flags, &found);
  check(found == 0 || found == 1 || pattern.empty());
  char16_t* selected = nullptr;
  check(_ui_krn_class_do_operation(g_html, UI_get_rich_selection_Op, &selected) == 0 && selected != nullptr);
  freemem(selected);
  _ui_krn_class_do_operation(g_html, UI_replace_text_Op, start, end, pattern.c_str());
  const auto* now = static_cast<const char*>(_ui_attr_retrieve_ptr(g_html, UI_string_Attr));
  check(now != nullptr && plat::to_utf16(now) == htmlw::replaced(text, start, end, pattern));
  std::u16string line = u"~ Activate `fz` `hw` ";
  for (char16_t ch : pattern) line += ch;
  play(line);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 'h') return html_text_input(data, size);
  if (data[0] == 'w') return html_window_input(data, size);
  if (data[0] == 'z') return zgl_input(data, size);
  if (data[0] == 'b') return browser_input(data, size);
  if (data[0] == 's') {
    if (size < 2) return 0;
    std::u16string shadow_line = u"~ ";
    for (const char* p = kButtonLines[data[1] % 12]; *p != 0; ++p) shadow_line += static_cast<char16_t>(*p);
    shadow_line += u" `fz` `sh` ";
    for (size_t i = 2; i < size && data[i] != 0; ++i) shadow_line += static_cast<char16_t>(data[i]);
    shadow_line += u"\n";
    set(g_shadow, kShadowTarget.target, static_cast<intptr_t>(DB_HANDLE_ERROR));
    set(g_shadow, kShadowTarget.x, 0);
    set(g_shadow, kShadowTarget.y, 0);
    _ui_trail_replay_line(shadow_line.c_str());
    while (_ui_process_queued_action() != 0) {}
    check_target(g_shadow, kShadowTarget);
    return 0;
  }
  if (data[0] % 4 == 3) return option_input(data, size);
  const bool desktop = data[0] % 4 == 1;
  // 0 the ScrollBar, then the value classes, last a DoubleFormat.
  const size_t pick = (data[0] >> 2) % (std::size(g_values) + 2);
  if (!desktop && pick == std::size(g_values) + 1) {
    const std::string format(reinterpret_cast<const char*>(data) + 1,
                             strnlen(reinterpret_cast<const char*>(data) + 1, size - 1));
    const int result = _ui_krn_class_modify(g_doubles, UI_double_format_Attr,
                                            reinterpret_cast<intptr_t>(format.c_str()), 0);
    // Taken only when the formatter can take it; what is kept always can.
    const auto* kept = static_cast<const char*>(_ui_attr_retrieve_ptr(g_doubles, UI_double_format_Attr));
    check((result == 0) == _ui_double_format_ok(format.c_str()));
    check(_ui_double_format_ok(kept));
    return 0;
  }
  std::u16string line = desktop ? u"~ Move `UI Desktop` `UI Desktop` " : u"~ Update `fz` `sb` ";
  if (!desktop && pick > 0) {
    const char* name = g_values[pick - 1].name;
    line = u"~ Update `fz` `" + std::u16string(name, name + std::strlen(name)) + u"` ";
  }
  for (size_t i = 1; i < size && data[i] != 0; ++i) line += static_cast<char16_t>(data[i]);
  line += u"\n";
  if (desktop) {
    set(g_desktop, kDesktopTarget.target, static_cast<intptr_t>(DB_HANDLE_ERROR));
    set(g_desktop, kDesktopTarget.x, 0);
    set(g_desktop, kDesktopTarget.y, 0);
  }
  _ui_trail_replay_line(line.c_str());
  while (_ui_process_queued_action() != 0) {}
  if (desktop) {
    check_target(g_desktop, kDesktopTarget);
    return 0;
  }
  if (pick > 0) {
    const value_class& v = g_values[pick - 1];
    const int value = _ui_attr_retrieve_int(v.c, UI_integer_Attr);
    check(value >= v.low && value <= v.high);
    check(v.on_grid(v.c, value));
    return 0;
  }
  const int value = _ui_attr_retrieve_int(g_bar, UI_integer_Attr);
  check(value >= -7 && value <= 100);
  check(sbar::snapped(g_bar, value) == value);
  return 0;
}
