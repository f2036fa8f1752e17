// The BrowserWindow's class: its records, the host's browser made, placed,
// told of the focus and the dialog's state and destroyed, navigation turned
// into Update, browser actions recorded and replayed as Trail lines, and
// the framed area drawn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>

#include "browserwindow_internal.h"
#include "container_common.h"
#include "ctwcfun/wstrfun.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "uistyles/styles.h"
#include "viewwin_common.h"

namespace brow {

using vals::get;
using vals::put;

namespace {

// The components that hold a browser.
std::set<DBHandle>& holders() {
  // Built on first use, so no other static's construction order matters. bw_create adds a
  // component once its browser exists and destroy_browser takes it out again; membership, not the
  // attribute's value, tells whether there is a browser.
  static std::set<DBHandle> h;
  return h;
}

}  // namespace

// The lambda runs on the first call and its result is kept for the process, so a host function
// that appears later is not picked up. Eight functions must all be found for available to be true.
// Of the others, set_device_comp, blocked and focusable are tested for null before each call here.
const host& bound() {
  static const host h = [] {
    host b;
    b.create = vwin::fetch<ui_browser_create_fn>("browser_create");
    b.set_device_comp = vwin::fetch<ui_browser_set_device_comp_fn>("browser_set_device_comp");
    b.add_url_cb = vwin::fetch<ui_browser_add_url_cb_fn>("browser_add_url_cb");
    b.set_trail_cb = vwin::fetch<ui_browser_set_trail_cb_fn>("browser_set_trail_cb");
    b.destroy = vwin::fetch<ui_browser_destroy_fn>("browser_destroy");
    b.resize = vwin::fetch<ui_browser_resize_fn>("browser_resize");
    b.accelerator = vwin::fetch<ui_browser_accelerator_fn>("browser_accelerator");
    b.focus = vwin::fetch<ui_browser_focus_fn>("browser_focus");
    b.blocked = vwin::fetch<ui_browser_blocked_fn>("browser_blocked");
    b.focusable = vwin::fetch<ui_browser_focusable_fn>("browser_focusable");
    b.trail = vwin::fetch<ui_browser_trail_fn>("browser_trail");
    b.load = vwin::fetch<ui_browser_load_fn>("browser_load");
    b.get_url = vwin::fetch<ui_browser_get_url_fn>("browser_get_url");
    b.available = b.create != nullptr && b.add_url_cb != nullptr && b.set_trail_cb != nullptr &&
                  b.destroy != nullptr && b.resize != nullptr && b.trail != nullptr && b.load != nullptr &&
                  b.get_url != nullptr;
    // Logged once, with the binding: the prefix makes it "Using embedded browser API" or "Not
    // using embedded browser API".
    _ui_msg_info(UI_MSG_INTERNAL, "%ssing embedded browser API", b.available ? "U" : "Not u");
    return b;
  }();
  return h;
}

// The attribute alone can't be trusted to be a browser: bw_create also reads a parent window from
// it, and restores an earlier value there when the host has no API. The set lookup tells these
// cases apart, so callers need test only for null.
void* browser_of(DBHandle c) {
  return holders().count(c) != 0 ? vals::get_ptr(c, UI_naked_window_Attr) : nullptr;
}

// The border goes first and the fill then covers only what lies inside it. A colour of -1 leaves
// the inside unfilled, as does a rectangle too small to have any inside.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool background) {
  vwin::draw_border(c, gc, rect, background);
  const ui_rect_t inner = vwin::inner_of(c, rect);
  const int colour = get(c, UI_background_color_Attr);
  if (colour == -1 || inner.width <= 0 || inner.height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, inner.x, inner.y, inner.width, inner.height);
}

// Fixes the last argument, giving a three-argument function for places that take no flag.
void draw_with_background(DBHandle c, ui_gc_t* gc, const int* rect) { draw(c, gc, rect, true); }

namespace {

using writer_fn = int (*)(DBHandle, int);
using reader_fn = int (*)(DBHandle, int, const WCHAR**);

// The superclass's methods, saved by get_methods before it puts this class's own in their place.
// The overrides below pass on what they don't handle, and test for null because a superclass slot
// may be empty.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
int (*g_super_pre_callback)(DBHandle, int) = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;
// The BrowserWindow whose Value is being loaded.
DBHandle g_loading = 0;

// Callbacks carry their data as void*, so a component or device key travels as the pointer's bits
// and key_of turns it back. The result is not an address and must not be dereferenced.
void* word_of(DBHandle k) { return reinterpret_cast<void*>(static_cast<uintptr_t>(k)); }
DBHandle key_of(void* word) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(word)); }
using vwin::scaled;
using vwin::unscaled;

// ---- The host's calls back ------------------------------------------------------------------

void on_popup(void* /*handle*/, DBHandle c) {
  // The host holds only the key, so a call can name a component that has since gone; it is then
  // dropped.
  if (vals::alive(c)) _ui_krn_call_action(c, UI_Popup_Action);
}

void on_navigation(void* /*handle*/, const WCHAR* /*url*/, int* flag, DBHandle c) {
  // Only a flag that is present and 0 leads to Update; a null pointer or another value is ignored.
  // The action is queued, not called at once as in on_popup.
  if (flag != nullptr && *flag == 0 && vals::alive(c)) _ui_krn_queue_action(c, UI_Update_Action);
}

int on_trail(void* /*handle*/, const WCHAR* text, DBHandle c) {
  // While a trail is being read nothing is recorded, or playback would produce new trail lines of
  // its own. The host gets the non-zero reading state as the answer; in the other cases it gets 0.
  if (const int reading = _ui_is_reading_trail(); reading != 0) return reading;
  if (!vals::alive(c)) return 0;
  put(c, UI_trail_name_Attr, reinterpret_cast<intptr_t>(""));
  put(c, UI_trail_data_Attr, reinterpret_cast<intptr_t>(text != nullptr ? text : u""));
  _ui_krn_deliver_action(c, UI_Trail_Action, 1);
  return 0;
}

// Places the browser inside the border: d[0] and d[1] are the left and top offsets, the size is
// what bw_resize last stored. Without a browser nothing happens, so callers need not check first.
void resize_browser(DBHandle c) {
  void* b = browser_of(c);
  if (b == nullptr) return;
  int d[4];
  vwin::border_of(c, d);
  bound().resize(b, d[0], d[1], get(c, UI_browser_width_Attr), get(c, UI_browser_height_Attr), get(c, UI_browser_live_resize_Attr));
}

// The device's state relayed to the browser.
void on_blocked(void* device, void* component) {
  // The browser is told 1 when the device's input state is 2, and 0 for every other state. The
  // relay is skipped when the host doesn't offer the function.
  const DBHandle c = key_of(component);
  if (void* b = browser_of(c); b != nullptr && bound().blocked != nullptr)
    bound().blocked(b, _ui_dlg_can_get_user_input(key_of(device)) == 2 ? 1 : 0);
}
void on_loop_entered(void* /*device*/, void* component) {
  const DBHandle c = key_of(component);
  // Only the flag changes here; the browser learns of it with the next resize_browser call, which
  // passes the flag along.
  if (vals::alive(c)) put(c, UI_browser_live_resize_Attr, 1);
}
void on_loop_left(void* /*device*/, void* component) {
  const DBHandle c = key_of(component);
  if (!vals::alive(c)) return;
  // The flag must be cleared before the resize: the browser then gets its final size once more,
  // this time marked as no longer live.
  put(c, UI_browser_live_resize_Attr, 0);
  resize_browser(c);
}

// One row per device action relayed to the browser. bw_create and destroy_browser both walk the
// same table, so a row added here is registered and removed without further change.
struct device_callback {
  int action;
  ui_action_fn fn;
};
const device_callback kDeviceCallbacks[] = {
    {UI_BlockedChanged_Action, on_blocked}, {UI_Enter_Action, on_loop_entered}, {UI_Exit_Action, on_loop_left}};

// Safe to repeat: once the component is out of the holders, browser_of answers null and a second
// call returns at once. bw_destroy relies on this after bw_unrealize. The handle stays in b
// because the attribute is cleared before the host destroys it.
void destroy_browser(DBHandle c) {
  void* b = browser_of(c);
  if (b == nullptr) return;
  const host& h = bound();
  // The callbacks are cut first, so that neither the host's trail nor the device's actions reach
  // this component while the browser is being taken down.
  h.set_trail_cb(b, nullptr, 0, 0);
  const DBHandle device = _ui_krn_get_device(c);
  for (const device_callback& d : kDeviceCallbacks)
    _ui_krn_remove_action_callback(device, d.action, d.fn, word_of(device), word_of(c));
  // From here browser_of(c) is null, so code that runs during the host's destroy finds no browser
  // instead of a half-destroyed one.
  holders().erase(c);
  _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(nullptr));
  h.destroy(b);
}

// ---- Records ----------------------------------------------------------------------------------

const ui_class_attr_name kPrivate[] = {{UI_browser_live_resize_Attr, "_BrowserLiveResize"},
                                       {UI_browser_width_Attr, "_BrowserWidth"},
                                       {UI_browser_height_Attr, "_BrowserHeight"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_allow_mouse_wheel_Attr, 1},
    {UI_default_button_action_Attr, 0}, {UI_browser_context_Attr, 0}, {UI_naked_display_Attr, 0},
    {UI_naked_window_Attr, 0}, {UI_naked_width_Attr, 100}, {UI_naked_height_Attr, 100},
    {UI_browser_width_Attr, 100}, {UI_browser_height_Attr, 100}, {UI_naked_min_width_Attr, -1},
    {UI_naked_min_height_Attr, -1}, {UI_decorated_Attr, 1}, {UI_left_decor_dim_Attr, 0},
    {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0},
    {UI_value_Attr, reinterpret_cast<intptr_t>(u"about:blank")}, {UI_browser_live_resize_Attr, 0},
    {UI_high_dpi_enabled_Attr, 0}, {UI_inherit_popup_menu_Attr, 0}, {UI_auto_focus_Attr, 1},
    {UI_ATTR_LIST_END, 0},
};
// Carries no end marker, unlike the two tables above; its length is taken from the array and held
// at 25 by the assertion below, which must change with the list. The three private attributes are
// left out.
const int kApplAttrs[] = {
    UI_help_text_Attr, UI_visible_Attr, UI_mapped_Attr, UI_sensitive_Attr, UI_cursor_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_user_data_Attr, UI_modal_overide_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_browser_context_Attr, UI_naked_window_Attr, UI_naked_width_Attr,
    UI_naked_height_Attr, UI_naked_min_width_Attr, UI_naked_min_height_Attr, UI_valid_drop_types_Attr,
    UI_valid_drop_site_Attr, UI_decorated_Attr, UI_value_Attr, UI_allow_mouse_wheel_Attr,
    UI_default_button_action_Attr, UI_high_dpi_enabled_Attr, UI_auto_focus_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 25);
// The kernel asks these before it delivers an action or pops up a menu.
const int kOperations[] = {UI_take_focus_on_action_Op, UI_popup_allowed_Op};
// Of these, bw_write_trail and bw_read_trail handle Trail themselves and leave the drag and drop
// actions to the superclass.
const int kTrailActions[] = {UI_Trail_Action, UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                             UI_Drop_Action};

// Before the native part exists there is nothing to update, so the answer is 0, meaning success,
// and the change stays in the attribute.
int modified_op(DBHandle c, int id) {
  const vals::ops* o = platform();
  return o != nullptr && vals::realized(c) ? o->modified(c, id) : 0;
}

// ---- Set-up -----------------------------------------------------------------------------------

int bw_create(DBHandle /*device*/, DBHandle c, const char* name) {
  // Read before anything below can change the attribute, so that the value found on entry can be
  // put back when the host has no browser API.
  void* remembered = vals::get_ptr(c, UI_naked_window_Attr);
  _ui_comp_load_style(c);
  const DBHandle popup = _ui_krn_get_popup_ancestor(c);
  // Turns the overlay plane off on the nearest popup ancestor, or on the device when there is
  // none.
  _ui_krn_class_modify(popup != DB_HANDLE_ERROR ? popup : _ui_krn_get_device(c), UI_overlay_plane_Attr, 0, 0);
  vals::load_cursor(c);
  vwin::set_border(c);
  const vals::ops* o = platform();
  // Comes before the browser, whose parent window is read from the attribute further down. An
  // already realized component is not created again; a failure here is the one that makes the
  // whole creation fail.
  if (o != nullptr && !vals::realized(c) && o->create(_ui_krn_get_parent(c), c, name) != 0) return -1;
  const host& h = bound();
  if (!h.available) {
    _ui_attr_modify_value(c, UI_naked_window_Attr, remembered);
    return 0;
  }
  // The attributes first supply the host's display and parent window, then are emptied, and the
  // window attribute is reused for the browser's handle. Both must be read before they are
  // cleared.
  void* display = vals::get_ptr(c, UI_naked_display_Attr);
  void* parent = vals::get_ptr(c, UI_naked_window_Attr);
  _ui_attr_modify_value(c, UI_naked_display_Attr, static_cast<void*>(nullptr));
  _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(nullptr));
  void* handle = nullptr;
  // Scaling 256 rather than 1 keeps the fraction that integer scaling would lose: if
  // _ui_scale(256) gives 384, the scale is 1.5.
  const double scale = _ui_scale(256) / 256.0;
  // The position and the 100 by 100 size are only a start; bw_resize sets the real ones.
  if (h.create(&handle, display, parent, 0, 0, 100, 100, vals::get_ptr(c, UI_browser_context_Attr), scale, on_popup,
               c) != 0)
    handle = nullptr;
  _ui_attr_modify_value(c, UI_naked_window_Attr, handle);
  // A browser that can't be made is not an error: the component lives on without one, stays out of
  // the holders, and the browser calls elsewhere do nothing.
  if (handle == nullptr) return 0;
  holders().insert(c);
  const DBHandle device = _ui_krn_get_device(c);
  if (h.set_device_comp != nullptr) h.set_device_comp(handle, db_key_name(device), db_key_name(c));
  h.add_url_cb(handle, on_navigation, c, 0);
  h.set_trail_cb(handle, on_trail, c, 0);
  // The device and component words given here must be the same as those destroy_browser passes,
  // since they identify the registration to remove.
  for (const device_callback& d : kDeviceCallbacks)
    _ui_krn_add_action_callback_always(device, d.action, d.fn, word_of(device), word_of(c));
  if (h.focusable != nullptr) h.focusable(handle, get(c, UI_auto_focus_Attr));
  return 0;
}

// ---- Geometry ---------------------------------------------------------------------------------

int bw_get_size(DBHandle c, int* size, const void* minimum_out) {
  // The border is worked out afresh first, because the size asked for depends on it.
  vwin::set_border(c);
  vwin::naked_size(c, size, minimum_out);
  return 0;
}

// Takes the border off the outer size and stores the rest twice: through unscaled() in the naked
// attributes, and as it stands in the private ones used for the browser. With a width of 300 and
// borders of 2 on each side, bw is 296; with a width of 3 it would be -1 and becomes 0.
int bw_resize(DBHandle c) {
  int d[4];
  vwin::border_of(c, d);
  const int x = get(c, UI_x_Attr), y = get(c, UI_y_Attr), w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const int bw = std::max(w - d[0] - d[2], 0), bh = std::max(h - d[1] - d[3], 0);
  put(c, UI_naked_width_Attr, unscaled(c, bw));
  put(c, UI_naked_height_Attr, unscaled(c, bh));
  put(c, UI_browser_width_Attr, bw);
  put(c, UI_browser_height_Attr, bh);
  int result = 0;
  // The native part is sized before the browser inside it. Its result is what the caller gets, but
  // the browser is resized even when it fails.
  if (const vals::ops* o = platform(); o != nullptr && vals::realized(c)) result = o->set_geometry(c, x, y, w, h);
  resize_browser(c);
  return result;
}

// The browser's area follows the naked size, never below 0; a granted
// width goes back to the parent's layout.
constexpr vwin::NakedSizing kSizing{UI_browser_width_Attr, UI_browser_height_Attr, true, true};

// ---- Changes ----------------------------------------------------------------------------------

int bw_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  // Once the component is managed the window can't be replaced through bw_modify. The class's own
  // writes use _ui_attr_modify_value and so don't pass this check.
  if (id == UI_naked_window_Attr && vals::managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Cannot modify %s of %s", "BrowserWindow", _ui_krn_attr_name(c, id),
                  vals::path(c));
    return -1;
  }
  // Trail data with no name is meant for the browser, so it is refused without one. Named data
  // passes, which is why the name must be set before the data.
  if (id == UI_trail_data_Attr && browser_of(c) == nullptr) {
    const char* name = vals::text(c, UI_trail_name_Attr);
    if (name == nullptr || *name == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Cannot replay trail file as no browser has been created for %s",
                    "BrowserWindow", vals::path(c));
      return -1;
    }
  }
  return 0;
}

void load_value(DBHandle c) {
  void* b = browser_of(c);
  if (b == nullptr) return;
  // Reports a load begun while another component's is still running, but goes ahead with it.
  // Reloading the same component is not reported, and the alive test keeps a destroyed component
  // from being named.
  if (g_loading != 0 && g_loading != c && vals::alive(g_loading))
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s of %s whilst modifying %s", _ui_krn_attr_name(c, UI_value_Attr),
                  vals::path(c), db_key_name(g_loading));
  const auto* stored = static_cast<const WCHAR*>(vals::get_ptr(c, UI_value_Attr));
  // The duplicate is needed because the next line overwrites the attribute, while the text must
  // last through the load. It is freed once the host returns.
  WCHAR* url = wstr_dup(stored != nullptr ? stored : u"");
  put(c, UI_value_Attr, reinterpret_cast<intptr_t>(u""));
  // Saving and restoring lets loads nest: if B loads during A's load, g_loading goes from A to B
  // and back to A.
  const DBHandle before = g_loading;
  g_loading = c;
  bound().load(b, url, 0);
  g_loading = before;
  freemem(url);
}

using bw_after_step = int (*)(DBHandle c, int id);

// Serves both visible and mapped; id tells the helper which one changed. Before the component is
// managed there is nothing to show or hide.
int bw_after_visible(DBHandle c, int id) {
  const bool managed = vals::managed(c);
  if (managed) vwin::shown_changed(c, id);
  return 0;
}

// Needs no managed test: without a browser load_value returns early and the value stays in its
// attribute.
int bw_after_value(DBHandle c, int /*id*/) {
  load_value(c);
  return 0;
}

int bw_after_decorated(DBHandle c, int /*id*/) {
  const bool managed = vals::managed(c);
  if (managed) vwin::set_border(c);
  return 0;
}

// One step for both directions: the width attribute gives axis 0, the height attribute axis 1.
// kSizing names the attributes that hold the resulting browser area.
int bw_after_naked_width(DBHandle c, int id) {
  const bool managed = vals::managed(c);
  if (managed) vwin::wanted_changed(c, id == UI_naked_width_Attr ? 0 : 1, kSizing);
  return 0;
}

// Same mapping of id to axis as for the wanted size, here for the minimum.
int bw_after_naked_min_width(DBHandle c, int id) {
  const bool managed = vals::managed(c);
  if (managed) vwin::least_changed(c, id == UI_naked_min_width_Attr ? 0 : 1, kSizing);
  return 0;
}

// bw_create passes the first value to the browser; this passes on later changes.
int bw_after_auto_focus(DBHandle c, int /*id*/) {
  if (void* b = browser_of(c); b != nullptr && bound().focusable != nullptr)
    bound().focusable(b, get(c, UI_auto_focus_Attr));
  return 0;
}

// clang-format off
#define UI_BROWSERWINDOW_AFTER_MODIFY(X) \
  X(UI_visible_Attr, bw_after_visible) \
  X(UI_mapped_Attr, bw_after_visible) \
  X(UI_value_Attr, bw_after_value) \
  X(UI_decorated_Attr, bw_after_decorated) \
  X(UI_naked_width_Attr, bw_after_naked_width) \
  X(UI_naked_height_Attr, bw_after_naked_width) \
  X(UI_naked_min_width_Attr, bw_after_naked_min_width) \
  X(UI_naked_min_height_Attr, bw_after_naked_min_width) \
  X(UI_auto_focus_Attr, bw_after_auto_focus)
// clang-format on
UI_ATTR_STEPS_DEFINE(kBrowserAfterModify, bw_after_step, UI_BROWSERWINDOW_AFTER_MODIFY);

// An attribute without a row in the table needs no follow-up and counts as success.
int bw_post_modify(DBHandle c, int id) {
  const bw_after_step step = _ui_attr_step_of(kBrowserAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int bw_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, bw_validate, nullptr, bw_post_modify, modified_op);
}

// With a browser, Value is the address it shows now, which navigation may have moved on from what
// was set. The caller receives a fresh duplicate, not the host's own string. Without a browser the
// stored attribute answers.
int bw_inquire(DBHandle c, int id, void* out, int* count) {
  if (id == UI_value_Attr && out != nullptr) {
    if (void* b = browser_of(c); b != nullptr) {
      const WCHAR* url = bound().get_url(b);
      *static_cast<WCHAR**>(out) = wstr_dup(url != nullptr ? url : u"");
      if (count != nullptr) *count = 1;
      return 0;
    }
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "browserwin_inquire",
                  _ui_krn_attr_name(c, id), vals::path(c));
    return -1;
  }
  return 0;
}

// ---- Operations, callbacks and trails ---------------------------------------------------------

int bw_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  if (operation == UI_take_focus_on_action_Op) {
    // The arguments are read from a copy, so that for any other action the superclass still finds
    // the cursor at the first argument.
    ui_arg_cursor copy = *args;
    const int action = copy.next_int();
    if (action == UI_Update_Action || action == UI_Trail_Action) {
      // Update and Trail arise from the browser's own activity, so they are answered with 0:
      // delivering them takes no focus.
      if (auto* answer = static_cast<int*>(copy.next_ptr()); answer != nullptr) *answer = 0;
      return 0;
    }
  } else if (operation == UI_popup_allowed_Op) {
    // Reads from the cursor itself, since this branch always returns and nobody reads the
    // arguments afterwards.
    if (auto* answer = static_cast<int*>(args->next_ptr()); answer != nullptr) *answer = 1;
    return 0;
  }
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int bw_pre_callback(DBHandle c, int action) {
  if (action == UI_Trail_Action) {
    const char* name = vals::text(c, UI_trail_name_Attr);
    // This is where playback reaches the browser: bw_read_trail has stored the data, and unnamed
    // data is handed over here. Named data is left alone for the callbacks. The superclass runs in
    // both cases.
    if (void* b = browser_of(c); b != nullptr && (name == nullptr || *name == 0)) {
      const auto* data = static_cast<const WCHAR*>(vals::get_ptr(c, UI_trail_data_Attr));
      bound().trail(b, data != nullptr ? data : u"");
    }
  }
  return g_super_pre_callback != nullptr ? g_super_pre_callback(c, action) : 0;
}

int bw_write_trail(DBHandle c, int action) {
  if (action != UI_Trail_Action)
    return g_super_write_trail != nullptr ? reinterpret_cast<writer_fn>(reinterpret_cast<void (*)()>(g_super_write_trail))(c, action) : -1;
  // A Trail line holds an optional name and then the data, both on one line. The data is written
  // even when empty, so that the line is always ended and bw_read_trail can tell the forms apart
  // by the number of values.
  const char* name = vals::text(c, UI_trail_name_Attr);
  if (name != nullptr && *name != 0) _ui_trail_write_value_by_type(1, name, UI_KIND_ASCII, 0, UI_TRAIL_SAME_LINE);
  const auto* data = static_cast<const WCHAR*>(vals::get_ptr(c, UI_trail_data_Attr));
  return _ui_trail_write_value_by_type(1, data != nullptr ? data : u"", UI_KIND_WCHAR, 0, UI_TRAIL_END_LINE);
}

// Whether a value follows on the line.
bool more_on(const WCHAR* p) {
  while (p != nullptr && (*p == u' ' || *p == u'\t')) ++p;
  // The blanks are already skipped, so " x" gives true, while a line with only blanks before its
  // end gives false.
  return p != nullptr && *p != 0 && *p != u'\n' && *p != u'\r';
}

int bw_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  if (action != UI_Trail_Action)
    return g_super_read_trail != nullptr ? reinterpret_cast<reader_fn>(reinterpret_cast<void (*)()>(g_super_read_trail))(c, action, cursor) : -1;
  WCHAR* first = nullptr;
  // The first value is required; a missing or unreadable one fails the whole line.
  if (!more_on(*cursor) || _ui_trail_read_value_by_type(cursor, UI_KIND_WCHAR, &first) != 1) {
    freemem(first);
    return -1;
  }
  WCHAR* second = nullptr;
  // The second value is optional, but one that is present and unreadable is an error, not a line
  // with a single value.
  if (more_on(*cursor) && _ui_trail_read_value_by_type(cursor, UI_KIND_WCHAR, &second) != 1) {
    freemem(first);
    freemem(second);
    return -1;
  }
  // Only now is the first value's role known: a line with A alone gives data A, a line with A and
  // B gives name A and data B. The name is narrowed because that attribute holds narrow text; data
  // only borrows first or second, so both are freed after the changes below.
  char* name = second != nullptr ? _ui_parser_wide_to_narrow(first) : nullptr;
  const WCHAR* data = second != nullptr ? second : first;
  // Through the class's own checks: data without a browser is refused.
  int result = bw_modify(c, UI_trail_name_Attr, name != nullptr ? name : "", 0);
  // The order matters: bw_validate looks at the stored name when the data is set. A refused name
  // leaves the data untouched.
  if (result == 0) result = bw_modify(c, UI_trail_data_Attr, data != nullptr ? data : u"", 0);
  freemem(name);
  freemem(first);
  freemem(second);
  return result == 0 ? 0 : -1;
}

// ---- Life -------------------------------------------------------------------------------------

int bw_unrealize(DBHandle c) {
  if (!vals::realized(c)) return 0;
  // The browser goes before the native part it was created in.
  destroy_browser(c);
  if (const vals::ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// The browser is destroyed outside the realized test; after bw_unrealize both steps find nothing
// left to do.
int bw_destroy(DBHandle c) {
  destroy_browser(c);
  if (vals::realized(c)) {
    if (const vals::ops* o = platform(); o != nullptr) o->destroy(c);
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  }
  const char* cursor = vals::text(c, UI_cursor_Attr);
  // Gives back the cursor image that bw_create had loaded, and must come before the generic
  // destroy, while the attribute can still be read.
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  if (g_loading == c) g_loading = 0;
  return _ui_genclass_destroy(c);
}

int bw_draw_foreground(DBHandle c, void* gc, const void* area) {
  draw(c, static_cast<ui_gc_t*>(gc), static_cast<const int*>(area), false);
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_browserwin_get_methods";
  // If the records can't be added, the method tables are left as they were.
  if (ctnr::add_class_records(class_key, {fn, UI_BrowserWindow_Class, kPrivate, kDefaults, kApplAttrs, kOperations,
                                          {}, {}, kTrailActions}) != 0)
    return -1;
  // Must come before the assignments below; saved afterwards, these would hold this class's own
  // methods and the overrides would call themselves without end.
  g_super_do_operation = m->do_operation;
  g_super_pre_callback = m->pre_callback;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  b->create_instance = bw_create;
  m->modify = bw_modify;
  m->inquire = bw_inquire;
  m->do_operation = bw_do_operation;
  m->pre_callback = bw_pre_callback;
  m->destroy = bw_destroy;
  m->resize = bw_resize;
  m->get_size = bw_get_size;
  m->unrealize = bw_unrealize;
  // The trail methods have other parameters than ui_method, so they are stored through a cast.
  // Whoever calls them must cast back to the real signature first, as bw_write_trail does for the
  // superclass's method.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(bw_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(bw_read_trail));
  m->draw_foreground = bw_draw_foreground;
  return 0;
}

}  // namespace brow

int _ui_browserwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  return brow::get_methods(class_key, a, b, m);
}
