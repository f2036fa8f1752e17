// Hover help: the state machine that components' events feed, the popup's
// text and placement, the help text hook, the global switch and the help
// tags (the key under which the application finds help for a component,
// from its command, its own or an ancestor's HelpTag, or its dialog's
// resource).
#include "uiplatform/help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "help_internal.h"
#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/cursors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uiplatform/timers.h"

namespace {

// The first command attribute set names the command.
constexpr int kCommandAttrs[] = {UI_activate_command_id_Attr, UI_select_command_id_Attr,
                                 UI_update_command_id_Attr, UI_ext_activate_command_id_Attr,
                                 UI_disarm_command_id_Attr};

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }

// The result is a getmem block, owned by whoever receives it; null when getmem gives nothing.
char* copy_of(const std::string& s) {
  auto* out = static_cast<char*>(getmem(s.size() + 1));
  if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

const uiCmdCommand* command_of(DBHandle c) {
  for (int attribute : kCommandAttrs) {
    if (db_value_by_name(c, attribute) == DB_HANDLE_ERROR) continue;
    if (const void* command = _ui_attr_retrieve_ptr(c, attribute); command != nullptr) {
      return static_cast<const uiCmdCommand*>(command);
    }
  }
  return nullptr;
}

}  // namespace

// Looks in a fixed order: the component's command, a non-empty HelpTag on it or an ancestor up to
// the device, then the device's resource. A walk that ends without reaching the device gives 0
// with *out null; -1 means that no resource name was found.
int _ui_help_get_helptag(DBHandle component, char** out) {
  static const char* const fn = "_ui_help_get_helptag";
  char* none = nullptr;
  if (out == nullptr) out = &none;
  *out = nullptr;
  if (!live(component)) return 0;
  const DBHandle device = _ui_krn_get_device(component);
  // Reported, but the search goes on: a command or a tag can still be found without a device,
  // while the resource step is then skipped.
  if (!live(device)) _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device of component\n", fn);
  // A command comes before any HelpTag: one named "save" gives "save@CMD", one without a name just
  // "@CMD".
  if (const uiCmdCommand* command = command_of(component); command != nullptr) {
    const char* name = uires_cmd_name(command);
    *out = copy_of(std::string(name != nullptr ? name : "") + "@CMD");
    return 0;
  }
  DBHandle last = component;
  for (DBHandle c = component; live(c);) {
    last = c;
    const char* tag = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_help_tag_Attr));
    if (db_value_by_name(c, UI_help_tag_Attr) != DB_HANDLE_ERROR && tag != nullptr && *tag != 0) {
      *out = copy_of(tag);
      return 0;
    }
    if (c == device) break;
    const DBHandle parent = _ui_krn_get_parent(c);
    // A component that is its own parent is the top; without this test the loop would not end.
    if (parent == c) break;
    c = parent;
  }
  if (last != device || !live(device)) return 0;
  const DBHandle resource = _ui_krn_get_resource(device);
  const DBHandle top = live(resource) ? _ui_krn_get_resource_ancestor(resource) : DB_HANDLE_ERROR;
  const char* name = live(top) ? _ui_krn_component_name(top) : nullptr;
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get resource name of device", fn);
    return -1;
  }
  *out = copy_of(std::string(name) + "@DLG");
  return 0;
}

// ---- The state machine -----------------------------------------------------------------------

namespace {

constexpr int kUnsetPosition = -32768;
// The help owner's action before a popup and the global one around the
// hook's text.
constexpr int kHelpAction = UI_Help_Action;
constexpr int kQuickDelay = 50;
// Room kept below a popup before it opens above the pointer instead.
constexpr int kBottomRoom = 16;
// The pointer's extent below its hot spot when the cursor tells none.
constexpr int kCursorBelow = 21;
// Classes whose popup is centred below the component.
constexpr int kCenteredClasses[] = {UI_InputPanel_Class, UI_SpinBox_Class};

// The type decides what the pointer's arrival can bring: 0 a popup, 1 the hook's text, 2 both, 3
// neither. shown is already true while a quick show waits for its timer, done keeps moves from
// starting the wait, quick lets the next popup come early, and looked_up means that the hook's
// text has yet to be cleared.
struct ui_help_state_t {
  DBHandle current = DB_HANDLE_ERROR;
  int type = 3, timer = 1000, reset = 500;
  DBHandle names = DB_HANDLE_ERROR;
  const char16_t* override_text = nullptr;
  ui_timer_t* show_timer = nullptr;
  ui_timer_t* id_timer = nullptr;
  ui_timer_t* delayed_timer = nullptr;
  bool looked_up = false, shown = false, done = false, quick = false, id_recorded = false;
};

// What the popup shows, kept from a show to the next one or the end.
struct popup_content {
  std::u16string text;
  DBHandle font = DB_HANDLE_ERROR;
  int style = 0, state = 0, alignment = 0;
  int content[4] = {};  // origin inside the popup, size
};

ui_help_state_t g_state;
// Filled by show_text and read by _ui_help_paint, so a repaint needs neither the component nor its
// attributes.
popup_content g_popup;
const ui_help_backend* g_started = nullptr;  // the back end whose popup was made
// Kept outside g_state so that _ui_help_reset leaves the switch as it is.
int g_enabled = 1;

bool has(DBHandle c, int attribute) { return db_value_by_name(c, attribute) != DB_HANDLE_ERROR; }
int get(DBHandle c, int attribute, int fallback) {
  return has(c, attribute) ? _ui_attr_retrieve_int(c, attribute) : fallback;
}
DBHandle handle(DBHandle c, int attribute) {
  return has(c, attribute) ? static_cast<DBHandle>(_ui_attr_retrieve_int(c, attribute))
                           : DB_HANDLE_ERROR;
}

// Chosen anew on each call from the display type. Type 0 reports success and shows nothing; a type
// without a row answers -1, which show_text passes on so that shown does not become true.
const ui_help_backend* backend() {
  static const ui_help_backend none = {[] { return 0; }, [] { return 0; },
                                       [](DBHandle, int, int, int, const int*, int) { return 0; },
                                       [](int) { return 0; }};
  static const ui_help_backend refused = {[] { return -1; }, [] { return -1; },
                                          [](DBHandle, int, int, int, const int*, int) { return -1; },
                                          [](int) { return -1; }};
  switch (_ui_sysdep_index()) {
    case 0: return &none;
    case 2: return _uint_help_backend();
    case 4: return _ui_help_view_backend();
    default: return &refused;
  }
}

void stop(ui_timer_t*& timer) {
  if (timer != nullptr) _ui_timer_kill(timer);
  timer = nullptr;
}

int show_timer_proc(void*, void*) {
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_SHOW_TIMER);
  return 0;
}

int id_timer_proc(void*, void*) {
  g_state.id_timer = nullptr;  // it runs once
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_ID_TIMER);
  return 0;
}

void stop_id_capture() {
  stop(g_state.id_timer);
  g_state.id_recorded = false;
}

// While texts show where they come from, the identifier a help text
// carries is listed once the pointer rested twice the help timer.
void start_id_capture() {
  stop_id_capture();
  // A help timer of 1000 waits 2000 here; 0 or -1 starts no timer.
  if (g_state.timer > 0) g_state.id_timer = _ui_timer_add(2 * g_state.timer, id_timer_proc, nullptr, nullptr);
}

void record_id() {
  const char16_t* text = _ui_help_get_text(g_state.current);
  if (g_state.id_recorded || text == nullptr || text[0] != u'[') return;
  uires_help_id_record(text);
  g_state.id_recorded = true;
}

// Replaces a wait already running, so the time counts from the latest call. Zero or less, as
// without a device, just stops it.
void start_show_timer(int ms) {
  stop(g_state.show_timer);
  if (ms > 0) g_state.show_timer = _ui_timer_add(ms, show_timer_proc, nullptr, nullptr);
}

// Type, timer and reset of the component: its own HelpType or its device's,
// the device's timer and reset; -1 each without a device. No popup while a
// trail plays back.
void load(DBHandle p) {
  g_state.current = p;
  g_state.done = false;
  const DBHandle device = _ui_krn_get_device(p);
  const bool with_device = live(device);
  g_state.type = has(p, UI_help_type_Attr) ? _ui_attr_retrieve_int(p, UI_help_type_Attr)
                 : with_device             ? get(device, UI_help_type_Attr, 3)
                                           : -1;
  g_state.timer = with_device ? get(device, UI_help_timer_Attr, 1000) : -1;
  g_state.reset = with_device ? get(device, UI_help_reset_Attr, 500) : -1;
  // Type 2 becomes 1 and not 3, so the hook's text still comes while the popup stays away.
  if (_ui_loop_reading_trail() != 0) {
    if (g_state.type == 0) g_state.type = 3;
    if (g_state.type == 2) g_state.type = 1;
  }
}

// Called before show_text reads the text, so a text that the action sets is the one the popup
// shows.
void call_owner_action(DBHandle c) {
  if (!live(c)) return;
  const DBHandle owner = _ui_help_owner(c);
  if (live(owner) && _ui_krn_action_is_set(owner, kHelpAction) == 1) _ui_krn_call_action(owner, kHelpAction);
}

std::string narrow(const std::u16string& text) {
  const char* n = _ui_scratch_str_from_wstr(text.c_str());
  return n != nullptr ? n : "";
}

std::string device_name_of(DBHandle c) {
  char buffer[256] = {};
  const char* name = _ui_krn_get_device_name(c, buffer, sizeof buffer);
  return name != nullptr ? name : "";
}

// The text as the popup and the hook show it: with show tags on, the
// device's and the component's names in angle brackets first.
std::u16string tagged_text(DBHandle c) {
  // With names shown, the text "Save" of component "ok" on device "main" gives "<main><ok>Save".
  // The result is then never empty, so a component without help text gets a popup too.
  const char16_t* text = _ui_help_get_text(c);
  std::u16string out = text != nullptr ? text : u"";
  if (_ui_krn_help_show_names() != 0) {
    const char* name = _ui_krn_component_name(c);
    const std::string tags = "<" + device_name_of(c) + "><" + (name != nullptr ? name : "") + ">";
    const WCHAR* wide = _ui_scratch_wstr_from_str(tags.c_str());
    out = std::u16string(wide != nullptr ? wide : u"") + out;
  }
  return out;
}

void hook_text(DBHandle c, const std::u16string& text) {
  std::string device = device_name_of(c);
  _ui_help_lookup(narrow(text).c_str(), device.data());
}

void do_lookup(DBHandle c) {
  if (!live(c)) return;
  const DBHandle owner = _ui_help_owner(c);
  // Set before the action runs, so that an action calling _ui_help_get_component_names is told the
  // component this text belongs to.
  g_state.names = _ui_krn_is_sub_component(owner) == 1 ? _ui_krn_get_owner(c) : owner;
  _ui_krn_global_call_action(kHelpAction);
  const std::u16string text = tagged_text(c);
  if (!text.empty()) hook_text(c, text);
}

// The names go first, so the action finds none, unlike at the start of a lookup; the hook then
// gets an empty text.
void clear_lookup(DBHandle c) {
  g_state.names = DB_HANDLE_ERROR;
  _ui_krn_global_call_action(kHelpAction);
  if (live(c)) hook_text(c, u"");
}

// Whether the component lies in a popup menu reached from itself through
// its popup ancestors. `_Parent` and `_PopupAncestor` may run in a loop:
// a walk back at a component it met ends as one with no way further up.
bool in_popup_menu(DBHandle c) {
  if (_ui_krn_in_menu(c, nullptr) != 1) return false;
  std::set<DBHandle> met;
  for (DBHandle at = c; live(at) && met.insert(at).second;) {
    const DBHandle popup = _ui_krn_get_popup_ancestor(at);
    if (!live(popup)) return false;
    const DBHandle parent = _ui_krn_get_parent(popup);
    if (parent == popup) return true;
    if (parent == at) return false;  // no way further up
    at = parent;
  }
  return false;
}

// The waiting show must be stopped too, or it would open the popup again after the hide.
void hide_popup() {
  stop(g_state.delayed_timer);
  backend()->hide(0);
}

int show_text(DBHandle c, int quick);

// By now show_text_soon has answered 0 and shown is set, so a failure is sent back as an event
// that clears shown.
int delayed_show_proc(void* data, void* argument) {
  g_state.delayed_timer = nullptr;
  const auto c = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  if (show_text(c, static_cast<int>(reinterpret_cast<intptr_t>(argument))) != 0) {
    _ui_help_event(c, UI_HELP_SHOW_FAILED);
  }
  return 0;
}

void start_delayed_show(DBHandle c, int quick) {
  stop(g_state.delayed_timer);
  g_state.delayed_timer = _ui_timer_add(kQuickDelay, delayed_show_proc, reinterpret_cast<void*>(intptr_t{c}),
                                        reinterpret_cast<void*>(intptr_t{quick}));
}

int show_text_soon(DBHandle c, int quick) {
  stop(g_state.delayed_timer);
  if (quick == 0) return show_text(c, 0);
  start_delayed_show(c, quick);
  return 0;
}

// Needs the type that load has set. Types without a popup and popup menus are done at once; for
// the others a popup comes from here only in the quick phase, otherwise a move starts the wait.
void enter_steps() {
  const DBHandle c = g_state.current;
  if (g_state.type == 1 || g_state.type == 3 || in_popup_menu(c)) {
    g_state.done = true;
  } else {
    // The pointer came from a component whose popup is still up, with no leave between; that popup
    // goes and the new one comes quickly.
    if (g_state.shown) {
      g_state.shown = false;
      g_state.quick = true;
      hide_popup();
    }
    if (g_state.quick) {
      stop(g_state.show_timer);
      call_owner_action(c);
      g_state.shown = show_text_soon(c, 1) == 0;
      if (g_state.shown || _ui_krn_in_popup(c) == 1) g_state.quick = false;
    }
  }
  if (g_state.type == 1 || g_state.type == 2) {
    do_lookup(c);
    g_state.looked_up = true;
  }
}

// Guarded by looked_up, so a press followed by a leave clears the hook's text once.
void end_lookup(DBHandle c) {
  if (!g_state.looked_up) return;
  clear_lookup(c);
  g_state.looked_up = false;
}

// A press or a dismissal: no waiting, the hook's text and the popup go.
void withdraw() {
  stop(g_state.show_timer);
  end_lookup(g_state.current);
  if (g_state.shown) {
    g_state.shown = false;
    hide_popup();
  }
}

// One timer serves two waits: with quick set it marks the end of the reset time after a leave,
// otherwise the end of the rest before a popup. Without a timer on record the event is ignored.
void on_show_timer() {
  if (g_state.show_timer == nullptr) return;
  if (g_state.quick) {
    g_state.quick = false;  // the reset time is over
  } else if (!g_state.shown && g_state.current != DB_HANDLE_ERROR) {
    call_owner_action(g_state.current);
    stop(g_state.delayed_timer);
    // show_text also gives 0 for a component without text, so shown becomes true and further moves
    // start no new wait.
    g_state.shown = show_text(g_state.current, 0) == 0;
  }
  g_state.show_timer = nullptr;  // it ran once and is gone
}

// ---- The popup's text, size and place --------------------------------------------------------

// The text broken at spaces into lines no wider than width (a word wider
// than that keeps a line of its own).
std::u16string wrapped(const std::u16string& text, DBHandle font, int width) {
  std::u16string out, line;
  auto fits = [&](const std::u16string& s) {
    return _ui_text_width(s.c_str(), static_cast<int>(s.size()), 0, font) <= width;
  };
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find_first_of(u" \n", at), text.size());
    const std::u16string word = text.substr(at, end - at);
    const std::u16string joined = line.empty() ? word : line + u" " + word;
    if (!line.empty() && !fits(joined)) {
      out += line + u"\n";
      line = word;
    } else {
      line = joined;
    }
    if (end < text.size() && text[end] == u'\n') {
      out += line + u"\n";
      line.clear();
    }
    at = end + 1;
  }
  return out + line;
}

// Returns 0 also when there is nothing to show, -1 when the text has no size, else the back end's
// answer. The text and the origin of a set position come from c; the offsets, style, columns and
// alignment come from its help owner.
int show_text(DBHandle c, int quick) {
  if (!live(c)) return 0;
  const std::u16string text = tagged_text(c);
  if (text.empty()) return 0;
  const DBHandle s = _ui_help_owner(c);
  int hx = get(s, UI_help_x_Attr, kUnsetPosition), hy = get(s, UI_help_y_Attr, kUnsetPosition);
  // Both coordinates must be set; one alone is ignored.
  const bool placed = hx != kUnsetPosition && hy != kUnsetPosition;
  int ay = 0;  // the anchor a popup opening upwards stays above
  if (placed) {
    int cx = 0, cy = 0;
    _ui_get_screen_pos(c, &cx, &cy);
    hx += cx, hy += cy;
    ay = hy;
  }
  g_popup = popup_content{};
  g_popup.style = get(s, UI_style_id_Attr, 0);
  g_popup.state = _ui_use_overlay_plane() != 0 ? 7 : 0;
  g_popup.font = _ui_krn_font_by_id(2);
  const int columns = get(s, UI_help_text_columns_Attr, 0);
  g_popup.text = columns > 0 ? wrapped(text, g_popup.font, _ui_font_char_width(g_popup.font) * columns) : text;
  SIZE size{};
  if (_ui_text_extent(g_popup.text.c_str(), static_cast<int>(g_popup.text.size()), 0, g_popup.font, &size) != 0 ||
      size.cx <= 0 || size.cy <= 0) {
    return -1;
  }
  // The margins are used as left, top, right, bottom. A text of 100 x 16 with margins 4, 3, 4, 3
  // gives a popup of 110 x 23 whose text starts at 5, 3.
  int m[4] = {};
  ui_styles_upcalls_current()._ui_style_get_margins(g_popup.style, UI_HELP_STYLE_PART, m);
  // The outer rectangle around {0, 0, size}; the popup is 2 wider, 1 taller.
  const int outer_x = -m[0], outer_y = -m[1];
  const int width = size.cx + m[0] + m[2] + 2, height = size.cy + m[1] + m[3] + 1;
  g_popup.content[0] = 1 - outer_x;
  g_popup.content[1] = -outer_y;
  g_popup.content[2] = size.cx;
  g_popup.content[3] = size.cy;
  int x = hx, y = hy;
  POINT pointer{};
  _ui_get_cursor_pos(&pointer);
  if (!placed) {
    ay = pointer.y;
    const int class_id = _ui_krn_get_class_id(s);
    if (std::find(std::begin(kCenteredClasses), std::end(kCenteredClasses), class_id) != std::end(kCenteredClasses)) {
      int sx = 0, sy = 0;
      _ui_get_screen_pos(s, &sx, &sy);
      // A component 80 wide at 200 and a popup 110 wide give x = 200 + (80 - 110) / 2 = 185. The
      // anchor becomes the component's top, so a popup opening upwards clears the component and
      // not just the pointer.
      x = sx + (get(s, UI_width_Attr, 0) - width) / 2;
      y = sy + get(s, UI_height_Attr, 0) + 1;
      ay = sy;
    } else {
      int left = 0, top = 0, right = 0, below = 0;
      if (_ui_get_cursor_extent(&left, &top, &right, &below) != 0 || below <= 0) below = kCursorBelow;
      x = pointer.x;
      y = pointer.y + below;
    }
  }
  // One pixel picks the monitor: the set position, else the pointer, even for a popup centred on
  // its component.
  const ui_rect_t probe{placed ? hx : pointer.x, placed ? hy : pointer.y, 1, 1};
  ui_rect_t area{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &probe, &area);
  // The maximum is outermost so that a popup wider than the area starts at its left edge. In an
  // area from 0 to 1920, a popup 110 wide at 1900 moves to 1810.
  x = std::max(area.x, std::min(x, area.x + area.width - width));
  int animation = UI_HELP_ANIM_DOWN;
  const int bottom = area.y + area.height;
  // With the area's bottom at 1040, the pointer at 1010 and 21 below it, y is 1031. For a height
  // of 23, 1031 + 23 + 16 = 1070 is too far, so y becomes 1010 - 23 - 1 = 986. The bound bottom -
  // height matters when the anchor lies below the area.
  if (y + height + kBottomRoom > bottom) {
    y = std::max(area.y, std::min(ay - height - 1, bottom - height));
    animation = UI_HELP_ANIM_UP;
  }
  g_popup.alignment = get(s, UI_help_text_alignment_Attr, 0);
  const int rect[4] = {x, y, width, height};
  return backend()->show(s, g_popup.style, UI_HELP_STYLE_PART, g_popup.state, rect,
                         quick != 0 ? UI_HELP_ANIM_NONE : animation);
}

}  // namespace

// A component with a live sub-component copy is handled as that copy. Events of one without a live
// owner, or whose owner has a shadow set, are dropped. The show and identifier timers come in
// without a component and pass this step.
void _ui_help_event(DBHandle p, int code) {
  if (live(p)) {
    DBHandle owner = DB_HANDLE_ERROR;
    if (const DBHandle copy = handle(p, UI_sub_comp_copy_Attr); live(copy)) {
      p = owner = copy;
    } else {
      owner = _ui_krn_get_owner(p);
    }
    if (!live(owner) || handle(owner, UI_shadow_Attr) != DB_HANDLE_ERROR) return;
  } else {
    p = DB_HANDLE_ERROR;
  }
  if (g_enabled == 0) return;
  ui_help_state_t& s = g_state;
  switch (code) {
    case UI_HELP_SHOW_FAILED: s.shown = false; return;
    case UI_HELP_ENTER:
      if (p == DB_HANDLE_ERROR) return;
      load(p);
      if (uires_help_id_mode() != 0) start_id_capture();
      enter_steps();
      return;
    case UI_HELP_LEAVE:
      // Acts on the remembered component, whatever p is; current stays set until the hook's text
      // is cleared, which needs it.
      if (s.current == DB_HANDLE_ERROR) return;
      stop(s.show_timer);
      stop_id_capture();
      end_lookup(s.current);
      if (s.shown) {
        s.shown = false;
        s.quick = true;
        hide_popup();
        // For the reset time of the component just left, the next popup needs only the short quick
        // delay; then on_show_timer ends the quick phase.
        start_show_timer(s.reset);
      }
      s.done = true;
      s.current = DB_HANDLE_ERROR;
      return;
    case UI_HELP_MOVE:
      // A move for a component other than the current one takes it over as an enter does, but
      // starts no identifier capture.
      if (p != DB_HANDLE_ERROR && p != s.current) {
        load(p);
        enter_steps();
      }
      // Each move restarts the wait, so the popup comes once the pointer has rested for the full
      // time.
      if (s.current != DB_HANDLE_ERROR && !s.shown && !s.done) start_show_timer(s.timer);
      return;
    case UI_HELP_PRESS:
      if (s.current == DB_HANDLE_ERROR) return;
      withdraw();
      // done is left alone, so a later move can bring the popup back after the full wait; a
      // dismissal sets done and rules that out.
      s.quick = false;
      return;
    case UI_HELP_DISMISS:
      if (p == DB_HANDLE_ERROR || p != s.current) return;
      stop_id_capture();
      withdraw();
      s.done = true;
      return;
    case UI_HELP_SHOW_TIMER: on_show_timer(); return;
    case UI_HELP_ID_TIMER: record_id(); return;
    case UI_HELP_TEXT_CHANGED:
      if (p == DB_HANDLE_ERROR || p != s.current) return;
      // g_popup holds a copy of the old text, so the popup is built again. shown stays true, and
      // changes in quick succession restart the delay and lead to one show.
      if (s.shown) {
        hide_popup();
        start_delayed_show(s.current, 1);
      }
      if (s.type == 1 || s.type == 2) {
        do_lookup(s.current);
        s.looked_up = true;
      }
      return;
    default: return;
  }
}

int _ui_help_init_popup() {
  // Remembered before initialize runs, so _ui_help_free_popup turns to this back end even if the
  // display type changes.
  g_started = backend();
  return g_started->initialize();
}

int _ui_help_free_popup() {
  // Comes first so that no help timer is left to show a popup after the back end has ended.
  _ui_help_reset();
  g_popup = popup_content{};
  // The popup that was made, whatever the display mode is now.
  const ui_help_backend* started = g_started != nullptr ? g_started : backend();
  g_started = nullptr;
  return started->terminate();
}

void _ui_help_reset() {
  // The timers must go before the state is overwritten, which drops the pointers needed to stop
  // them. The text override is forgotten as well; a popup on the screen is not hidden here.
  stop(g_state.show_timer);
  stop(g_state.id_timer);
  stop(g_state.delayed_timer);
  g_state = ui_help_state_t{};
}

int _ui_help_is_enabled() { return g_enabled; }
// Changes the switch alone: timers and a popup on the screen are left as they are, and events
// change no help state while it is off.
int _ui_help_set_enabled(int on) {
  g_enabled = on != 0 ? 1 : 0;
  return 0;
}

DBHandle _ui_help_current() { return g_state.current; }
int _ui_help_is_shown() { return g_state.shown ? 1 : 0; }

// Has an answer from do_lookup until clear_lookup or a reset, while the component and its device
// live; otherwise -1 and null names. Either output may be left out.
int _ui_help_get_component_names(const char** device, const char** component) {
  const DBHandle c = g_state.names;
  const DBHandle d = live(c) ? _ui_krn_get_device(c) : DB_HANDLE_ERROR;
  const bool known = live(c) && live(d);
  if (device != nullptr) *device = known ? _ui_krn_component_name(d) : nullptr;
  if (component != nullptr) *component = known ? _ui_krn_component_name(c) : nullptr;
  return known ? 0 : -1;
}

// The pointer itself is kept, so the text must stay valid until it is replaced or reset. The
// previous one is returned so that a caller can put it back.
const char16_t* _ui_help_set_text_override(const char16_t* text) {
  const char16_t* previous = g_state.override_text;
  g_state.override_text = text;
  return previous;
}

const char16_t* _ui_help_get_text(DBHandle c) {
  if (!live(c)) return nullptr;
  // The component may refresh its text first.
  if (const ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->inquire_notify != nullptr) {
    reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(m->inquire_notify))(
        c, UI_help_text_Attr);
  }
  // The override wins over the text of any live component, but the notification above runs even
  // then.
  if (g_state.override_text != nullptr) return g_state.override_text;
  return has(c, UI_help_text_Attr)
             ? static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr))
             : nullptr;
}

// Gives c itself when it has no live copy and no ancestor qualifies, so callers need no separate
// case for a component that owns its help.
DBHandle _ui_help_owner(DBHandle c) {
  if (const DBHandle copy = handle(c, UI_sub_comp_copy_Attr); live(copy)) return copy;
  // A sub-component whose text is its parent's: the nearest key above it
  // that is no sub-component.
  if (_ui_krn_is_sub_component(c) == 1 && db_value_on_parent(c, UI_help_text_Attr) != 0) {
    DBHandle at = db_parent_key(c);
    while (live(at) && _ui_krn_is_sub_component(at) == 1) at = db_parent_key(at);
    if (live(at)) return at;
  }
  return c;
}

void _ui_help_paint(ui_gc_t* gc) {
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  ui_styles_upcalls_current()._ui_style_draw_part(gc, g_popup.style, UI_HELP_STYLE_PART, g_popup.state, rect,
                                                  nullptr, nullptr);
  if (g_popup.text.empty()) return;
  const POINT at{b.x + g_popup.content[0], b.y + g_popup.content[1]};
  const SIZE size{g_popup.content[2], g_popup.content[3]};
  _ui_text_draw(g_popup.text.c_str(), 0, g_popup.font, at, size, g_popup.alignment, gc);
}
