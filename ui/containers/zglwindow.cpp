// The ZGLWindow's class: its records, the host's functions bound and its
// window made, sized and destroyed, the frame and the background painted,
// the checks of changes and the operations.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "container_common.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/wstrfun.h"
#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uistyles/styles.h"
#include "viewwin_common.h"
#include "zglwindow_internal.h"

namespace zgl {

int get(DBHandle c, int attribute, int fallback) { return ctnr::get(c, attribute, fallback); }
int put(DBHandle c, int attribute, intptr_t value) { return ctnr::put(c, attribute, value); }

namespace {

using vwin::scaled;
using vwin::unscaled;

// The toolkit's colour of a host colour (0x..RRGGBB).
int colour_of(uint32_t host) {
  // Red and blue change places and green stays, under a top byte of 1: 0x00336699 gives 0x990000,
  // 0x6600 and 0x33, together 0x01996633.
  return static_cast<int>(0x01000000u | ((host & 0xFF) << 16) | (host & 0xFF00) | ((host >> 16) & 0xFF));
}

// The host's background colours, or the defaults.
void colours(DBHandle c, uint32_t* top, uint32_t* bottom) {
  *top = kDefaultTop, *bottom = kDefaultBottom;
  // The host is asked only when it is in use, offers the function and has an instance for c. Its
  // answer lands in t and b first, so a call that fails halfway leaves both defaults whole.
  const host& h = bound();
  uint32_t t = 0, b = 0;
  if (h.in_use && h.colors != nullptr && handle_of(c) != nullptr && h.colors(handle_of(c), &t, &b) == 0)
    *top = t, *bottom = b;
}

// Handed to the host in bound(), which then calls it when its content or colours may have changed.
// It returns 1 on every path, even for a component that is gone or not realized.
int redraw_cb(void* /*handle*/, DBHandle c) {
  if (!alive(c) || !ctnr::realized(c)) return 1;
  uint32_t top = 0, bottom = 0;
  colours(c, &top, &bottom);
  // Without double buffering the host gives the background only its two colours, so equal colours
  // mean there is nothing to repaint. With it the picture itself may differ, so the redraw goes
  // ahead. The casts make colours with the top bit set compare equal although get returns an int.
  if (get(c, UI_double_buffered_Attr) == 0 && top == static_cast<uint32_t>(get(c, UI_zgl_top_color_Attr)) &&
      bottom == static_cast<uint32_t>(get(c, UI_zgl_bottom_color_Attr)))
    return 1;
  // The new colours are recorded before the redraw, so that the next call compares with what was
  // last painted.
  put(c, UI_zgl_top_color_Attr, static_cast<intptr_t>(top));
  put(c, UI_zgl_bottom_color_Attr, static_cast<intptr_t>(bottom));
  _ui_comp_redraw(c, nullptr, 0);
  return 1;
}

}  // namespace

// The host's functions are looked up once, at the first call, and the record stays as it is for
// the rest of the run. A function bound after that first call is not noticed.
const host& bound() {
  static const host h = [] {
    host b;
    // Create, destroy and resize must all be there or none of the host is used: an instance that
    // could not be resized or destroyed would be of no use. The functions fetched below are
    // optional, and their callers test them for null.
    const bool mandatory = zel_is_bound("ZGLWindowUICreate") != 0 && zel_is_bound("ZGLWindowUIDestroy") != 0 &&
                           zel_is_bound("ZGLWindowUIResize") != 0;
    if (mandatory) {
      b.in_use = true;
      b.create = vwin::fetch<ui_zgl_create_fn>("ZGLWindowUICreate");
      b.destroy = vwin::fetch<ui_zgl_destroy_fn>("ZGLWindowUIDestroy");
      b.resize = vwin::fetch<ui_zgl_resize_fn>("ZGLWindowUIResize");
      // The setter is called here at once and not kept in the record, since nothing needs it
      // again.
      if (auto set = vwin::fetch<ui_zgl_set_redraw_cb_fn>("ZGLWindowUISetRedrawCB"); set != nullptr) set(redraw_cb);
      b.colors = vwin::fetch<ui_zgl_get_bg_colors_fn>("ZGLWindowUIGetBGColors");
      b.image = vwin::fetch<ui_zgl_get_bg_image_fn>("ZGLWindowUIGetBGImage");
      b.record_motion = vwin::fetch<ui_zgl_record_motion_fn>("ZGLWindowUIRecordMouseMotion");
      b.mouse = vwin::fetch<ui_zgl_mouse_cb_fn>("ZGLWindowUIMouseCB");
      b.highlight = vwin::fetch<ui_zgl_touch_highlight_fn>("put_oa_sel_prhl");
    }
    // The argument completes the word: "U" gives "Using embedded ZGLWindow API" and "Not u" gives
    // "Not using embedded ZGLWindow API".
    _ui_msg_info(UI_MSG_INTERNAL, "%ssing embedded ZGLWindow API", b.in_use ? "U" : "Not u");
    return b;
  }();
  return h;
}

// Without a host the attribute may still hold a value that no host made, so null is returned
// whatever it holds. Callers can thus pass any non-null result to the host's functions.
void* handle_of(DBHandle c) { return bound().in_use ? ctnr::get_ptr(c, UI_zgl_window_Attr) : nullptr; }

// ---- Painting ---------------------------------------------------------------------------------

void paint_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background) {
  // An undecorated component has no border to draw. Its rectangle is either filled with the
  // parent's background or, when no background is wanted, left untouched.
  if (get(c, UI_decorated_Attr) == 0) {
    if (background) {
      const int origin[2] = {rect[0], rect[1]};
      _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
    }
    return;
  }
  vwin::draw_border(c, gc, rect, background);
}

void paint_frame_full(DBHandle c, ui_gc_t* gc, const int* rect) { paint_frame(c, gc, rect, true); }

void paint_background(DBHandle c, ui_gc_t* gc, const int* rect) { paint_gradient(c, gc, rect, nullptr); }

// The gradient always runs over the whole of rect and clip only limits which pixels are painted. A
// part painted alone therefore has the same colours as in a full repaint.
void paint_gradient(DBHandle c, ui_gc_t* gc, const int* rect, HRGN clip) {
  uint32_t top = 0, bottom = 0;
  colours(c, &top, &bottom);
  const ui_rect_t r{rect[0], rect[1], rect[2], rect[3]};
  _ui_gr_fill_gradient(gc, &r, clip, 1, colour_of(top), colour_of(bottom));
}

namespace {

// The superclass's own do_operation, saved by get_methods before the class puts zw_do_operation in
// its place, and called through zw_super.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// ---- Records ----------------------------------------------------------------------------------

const ui_class_attr_name kPrivate[] = {{UI_zgl_key_inserted_Attr, "_ZGLKeyInserted"},
                                       {UI_zgl_top_color_Attr, "_ZGLTopColor"},
                                       {UI_zgl_bottom_color_Attr, "_ZGLBottomColor"},
                                       {UI_zgl_last_key_Attr, "_ZGLLastKey"},
                                       {UI_zgl_last_modifiers_Attr, "_ZGLLastModifiers"},
                                       {UI_zgl_width_Attr, "_ZGLWidth"},
                                       {UI_zgl_height_Attr, "_ZGLHeight"},
                                       {UI_zgl_touch_highlight_Attr, "_ZGLTouchHighlight"},
                                       {UI_zgl_dependent_data_Attr, "_DependentData"},
                                       {UI_zgl_keys_pressed_Attr, "_ZGLKeysPressed"},
                                       {UI_zgl_ime_position_Attr, "_ZGLIMEPosition"},
                                       {UI_ATTR_LIST_END, nullptr}};

// The defaults table holds intptr_t values, so the handle that stands for no font is converted
// once here.
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// A double does not fit the table's integer values, so the table keeps its address. The object
// must therefore outlive the table and cannot be a temporary.
const double kNoFontSize = 0.0;

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_zgl_dependent_data_Attr, 0}, {UI_container_Attr, 0}, {UI_help_type_Attr, 2},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 20}, {UI_allow_mouse_wheel_Attr, 1},
    {UI_default_button_action_Attr, 1}, {UI_always_allow_events_Attr, 0}, {UI_zgl_window_Attr, 0},
    {UI_zgl_callbacks_Attr, 1}, {UI_tracking_Attr, 0}, {UI_allow_chording_Attr, 0},
    {UI_allow_key_chording_Attr, 0}, {UI_allow_gestures_Attr, 1}, {UI_allow_touch_drag_Attr, 0},
    {UI_naked_width_Attr, 100}, {UI_naked_height_Attr, 100}, {UI_zgl_width_Attr, 100},
    {UI_zgl_height_Attr, 100}, {UI_naked_min_width_Attr, -1}, {UI_naked_min_height_Attr, -1},
    {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_drag_item_Attr, 0}, {UI_rectangle_Attr, 0}, {UI_decorated_Attr, 1},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_keyboard_input_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_cursor_pos_Attr, 0}, {UI_zgl_last_key_Attr, 0}, {UI_zgl_last_modifiers_Attr, 0},
    {UI_zgl_keys_pressed_Attr, 0}, {UI_zgl_key_inserted_Attr, 0}, {UI_zgl_touch_highlight_Attr, -1},
    {UI_item_states_Attr, 0}, {UI_highlight_Attr, 0}, {UI_double_buffered_Attr, 0},
    {UI_zgl_top_color_Attr, static_cast<intptr_t>(kDefaultTop)},
    {UI_zgl_bottom_color_Attr, static_cast<intptr_t>(kDefaultBottom)},
    {UI_high_dpi_enabled_Attr, 1}, {UI_zgl_ime_position_Attr, 0}, {UI_zelvo_window_Attr, 0},
    {UI_ATTR_LIST_END, 0},
};
// None of the attributes named in kPrivate appears here. The assertion after the list pins its
// length, so adding or removing an entry means changing both.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_type_Attr, UI_help_text_Attr, UI_visible_Attr,
    UI_mapped_Attr, UI_sensitive_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr, UI_user_data_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_zgl_callbacks_Attr, UI_tracking_Attr,
    UI_allow_chording_Attr, UI_allow_key_chording_Attr, UI_allow_gestures_Attr, UI_allow_touch_drag_Attr,
    UI_zelvo_window_Attr, UI_naked_width_Attr, UI_naked_height_Attr, UI_naked_min_width_Attr,
    UI_naked_min_height_Attr, UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_drag_item_Attr, UI_rectangle_Attr, UI_decorated_Attr,
    UI_allow_mouse_wheel_Attr, UI_default_button_action_Attr, UI_keyboard_input_Attr, UI_modal_overide_Attr,
    UI_always_allow_events_Attr, UI_key_pressed_Attr, UI_zgl_window_Attr, UI_high_dpi_enabled_Attr,
    UI_double_buffered_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 45);
const int kTrailActions[] = {
    UI_FocusIn_Action,       UI_FocusOut_Action,      UI_Key_Action,           UI_Move_Action,
    UI_Enter_Action,         UI_Exit_Action,          UI_LButtonArm_Action,    UI_LButtonDisarm_Action,
    UI_LButtonActivate_Action, UI_LButtonDblClk_Action, UI_MButtonArm_Action,  UI_MButtonDisarm_Action,
    UI_MButtonActivate_Action, UI_MButtonDblClk_Action, UI_RButtonArm_Action,  UI_RButtonDisarm_Action,
    UI_RButtonActivate_Action, UI_RButtonDblClk_Action, UI_Wheel_Action,       UI_Drag_Action,
    UI_DragEnter_Action,     UI_DragOver_Action,      UI_DragLeave_Action,     UI_DragOverNothing_Action,
    UI_DragFinished_Action,  UI_Drop_Action,          UI_DropOverNothing_Action};
// Pins the length of the list above, as for the attributes, so that an entry lost in an edit stops
// the build.
static_assert(std::size(kTrailActions) == 27);

// Passes a change on to the platform's window. With no platform or an unrealized component there
// is no window to tell, and 0 reports success. Both zw_modify and zw_set_font use it.
int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  return o != nullptr && ctnr::realized(c) ? o->modified(c, id) : 0;
}

// ---- Set-up -----------------------------------------------------------------------------------

int zw_init(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  // The class's default is 1, but each instance begins with gestures off.
  put(c, UI_allow_gestures_Attr, 0);
  _ui_comp_load_style(c);
  // The overlay plane is switched off on the popup that holds the component or, when there is no
  // such popup, on the device.
  const DBHandle popup = _ui_krn_get_popup_ancestor(c);
  _ui_krn_class_modify(popup != DB_HANDLE_ERROR ? popup : _ui_krn_get_device(c), UI_overlay_plane_Attr, 0, 0);
  unset_children(c);
  return 0;
}

int zw_create(DBHandle /*device*/, DBHandle c, const char* name) {
  // The three cursor images are loaded by name here and unloaded by the same loop in zw_destroy,
  // so the two lists must stay alike. Null and empty names are skipped.
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const char* image = static_cast<const char*>(ctnr::get_ptr(c, id));
    if (image != nullptr && *image != 0) uigc_image_load(c, image, 1);
  }
  const ops* o = platform();
  // The platform's window comes first because the host is given it below. A component already
  // realized keeps the window it has, and a failure returns before the host is called.
  if (o != nullptr && !ctnr::realized(c) && o->create(_ui_krn_get_parent(c), c, name) != 0) return -1;
  const host& h = bound();
  if (!h.in_use) return 0;
  void* instance = ctnr::get_ptr(c, UI_container_Attr);
  // Without graphics the host is told 1 for its window.
  void* window = o != nullptr ? ctnr::get_ptr(c, UI_zgl_window_Attr) : reinterpret_cast<void*>(1);
  // The naked size is kept in unscaled units, while the host and the zgl width and height use
  // scaled ones.
  const int w = scaled(c, get(c, UI_naked_width_Attr)), ht = scaled(c, get(c, UI_naked_height_Attr));
  put(c, UI_zgl_width_Attr, w);
  put(c, UI_zgl_height_Attr, ht);
  bind_action_45(c);
  // Passed by address, so the host can change the setting. Its answer is written back below as 0
  // or 1.
  int buffered = get(c, UI_double_buffered_Attr);
  void* handle = nullptr;
  // The last argument is the scale as a fraction: if _ui_scale(256) gives 384, the host is told
  // 1.5. When the call fails, whatever it left in handle is dropped.
  if (h.create(&handle, instance, window, 0, 0, w, ht, db_key_name(c), c, &buffered, _ui_scale(256) / 256.0) != 0)
    handle = nullptr;
  put(c, UI_double_buffered_Attr, buffered != 0 ? 1 : 0);
  // From here the attribute holds the host's instance and no longer the window read above. After a
  // failed creation it becomes null, so handle_of gives null, the default gradient is painted and
  // the component still exists, since 0 is returned all the same.
  _ui_attr_modify_value(c, UI_zgl_window_Attr, handle);
  // The hook is put in only when there is an instance to serve; destroy_host takes it out again.
  if (handle != nullptr && o != nullptr && ctnr::realized(c) && o->hook != nullptr) o->hook(c, true);
  return 0;
}

// The drag rectangle is the component's own copy: the caller's may be
// gone by the time a press arms a drag.
void keep_rectangle(DBHandle c, const void* value) {
  // The old copy is fetched first and freed last, after the attribute has been given its new
  // value, so the attribute never points at freed memory. A null value just drops the copy, which
  // is how zw_destroy releases it.
  void* old = ctnr::get_ptr(c, UI_rectangle_Attr);
  int* copy = nullptr;
  if (value != nullptr) {
    copy = static_cast<int*>(getmem(4 * sizeof(int)));
    std::memcpy(copy, value, 4 * sizeof(int));
  }
  _ui_attr_modify_value(c, UI_rectangle_Attr, static_cast<void*>(copy));
  freemem(old);
}

// Ends the host's instance but not the platform's window. It may run twice: the second time
// handle_of gives null and the host is not called again.
void destroy_host(DBHandle c) {
  const ops* o = platform();
  // The hook goes before the instance, so that no event reaches the host through it while the
  // instance is being destroyed.
  if (o != nullptr && ctnr::realized(c) && o->hook != nullptr) o->hook(c, false);
  if (void* handle = handle_of(c); handle != nullptr) {
    // The attribute is cleared before the host is called, so anything the host calls back during
    // its destruction finds no handle.
    _ui_attr_modify_value(c, UI_zgl_window_Attr, static_cast<void*>(nullptr));
    bound().destroy(handle);
  }
}

int zw_unrealize(DBHandle c) {
  if (!ctnr::realized(c)) return 0;
  // The host's instance ends while the platform's window it was created with still exists; the
  // window is destroyed next.
  destroy_host(c);
  if (const ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int zw_destroy(DBHandle c) {
  zw_unrealize(c);
  // zw_unrealize returns early for a component that was never realized, yet such a component can
  // have a host instance: without graphics zw_create passes the host 1 as its window. This call
  // ends that instance and does nothing when the first one already has.
  destroy_host(c);
  keep_rectangle(c, nullptr);
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const char* image = static_cast<const char*>(ctnr::get_ptr(c, id));
    if (image != nullptr && *image != 0) uigc_image_unload(c, image);
  }
  // This comes last because the steps above still read the component's attributes.
  return _ui_genclass_destroy(c);
}

// ---- Geometry ---------------------------------------------------------------------------------

int zw_get_size(DBHandle c, int* size, const void* minimum_out) {
  vwin::set_border(c);
  vwin::naked_size(c, size, minimum_out);
  return 0;
}

// Applies the size the component has been given: it works out the drawing area inside the border,
// records it, then tells the platform, the host, the children and finally the application.
int zw_resize(DBHandle c) {
  int d[4];
  vwin::border_of(c, d);
  const int x = get(c, UI_x_Attr), y = get(c, UI_y_Attr), w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const int frame[4] = {x, y, w, h};
  // The border is held as left, top, right and bottom. A component of 200 by 120 with a border of
  // 2 all round has its drawing area at 2, 2 with a size of 196 by 116. One narrower than its
  // borders gets 0 and not a negative width.
  const int drawing[4] = {d[0], d[1], std::max(w - d[0] - d[2], 0), std::max(h - d[1] - d[3], 0)};
  // The former naked size must be read before it is overwritten below, as it decides whether the
  // Resize action is called.
  const int before_w = get(c, UI_naked_width_Attr), before_h = get(c, UI_naked_height_Attr);
  const int natural_w = unscaled(c, drawing[2]), natural_h = unscaled(c, drawing[3]);
  // The naked size follows what was really granted, in unscaled units, so later inquiries report
  // the actual size and not the one wished for.
  put(c, UI_naked_width_Attr, natural_w);
  put(c, UI_naked_height_Attr, natural_h);
  put(c, UI_zgl_width_Attr, drawing[2]);
  put(c, UI_zgl_height_Attr, drawing[3]);
  int result = 0;
  // A failure here is kept for the return value but does not stop the remaining steps, so the host
  // and the children still follow the recorded size.
  if (const ops* o = platform(); o != nullptr && ctnr::realized(c)) result = o->set_geometry(c, frame, drawing);
  // The host's area starts at 0, 0: the border's offset has already gone into the drawing
  // rectangle given to the platform.
  if (void* handle = handle_of(c); handle != nullptr) bound().resize(handle, 0, 0, drawing[2], drawing[3]);
  relayout_children(c);
  // A component that only moved, or was resized to the same naked size, calls no action. The call
  // stands last because the application's callback may do anything to c, and nothing reads c
  // afterwards.
  if (natural_w >= 0 && natural_h >= 0 && (natural_w != before_w || natural_h != before_h))
    _ui_krn_call_action(c, UI_Resize_Action);
  return result;
}

// The drawing area follows the naked size.
constexpr vwin::NakedSizing kSizing{UI_zgl_width_Attr, UI_zgl_height_Attr, false, false};

// ---- Changes ----------------------------------------------------------------------------------

int zw_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  // The window is set by zw_create alone and can never be modified by the application. Double
  // buffering is agreed with the host at creation, so it can be chosen only while the component is
  // not yet managed.
  if (id == UI_zgl_window_Attr || (id == UI_double_buffered_Attr && ctnr::managed(c))) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for ZGLWindow %s", _ui_krn_attr_name(c, id), ctnr::path(c));
    return -1;
  }
  return 0;
}

using zw_after_step = int (*)(DBHandle c, int id);

// Serves both visible and mapped; id tells shown_changed which of them changed. Before the
// component is managed there is no layout to correct, so this step and the sizing ones below do
// nothing.
int zw_after_visible(DBHandle c, int id) {
  const bool managed = ctnr::managed(c);
  if (managed) vwin::shown_changed(c, id);
  return 0;
}

int zw_after_naked_width(DBHandle c, int id) {
  const bool managed = ctnr::managed(c);
  // The second argument is the axis: 0 for the width and 1 for the height, as one step serves both
  // attributes.
  if (managed) vwin::wanted_changed(c, id == UI_naked_width_Attr ? 0 : 1, kSizing);
  return 0;
}

int zw_after_naked_min_width(DBHandle c, int id) {
  const bool managed = ctnr::managed(c);
  if (managed) vwin::least_changed(c, id == UI_naked_min_width_Attr ? 0 : 1, kSizing);
  return 0;
}

int zw_after_decorated(DBHandle c, int /*id*/) {
  const bool managed = ctnr::managed(c);
  if (!managed) return 0;
  // The border takes its new thickness first, since the least sizes of both axes are worked out
  // again from it.
  vwin::set_border(c);
  vwin::least_changed(c, 0, kSizing);
  vwin::least_changed(c, 1, kSizing);
  return 0;
}

// A change of style asks for a resize to the width and height the component already has, so its
// geometry is gone through again without a new size being chosen.
int zw_after_comp_style(DBHandle c, int /*id*/) {
  const bool managed = ctnr::managed(c);
  const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
  if (managed) _ui_krn_child_resize(c, size);
  return 0;
}

int zw_after_highlight(DBHandle c, int /*id*/) {
  if (ctnr::realized(c)) _ui_comp_redraw(c, nullptr, 1);
  return 0;
}

// clang-format off
#define UI_ZGLWINDOW_AFTER_MODIFY(X) \
  X(UI_visible_Attr, zw_after_visible) \
  X(UI_mapped_Attr, zw_after_visible) \
  X(UI_naked_width_Attr, zw_after_naked_width) \
  X(UI_naked_height_Attr, zw_after_naked_width) \
  X(UI_naked_min_width_Attr, zw_after_naked_min_width) \
  X(UI_naked_min_height_Attr, zw_after_naked_min_width) \
  X(UI_decorated_Attr, zw_after_decorated) \
  X(UI_comp_style_Attr, zw_after_comp_style) \
  X(UI_style_aware_Attr, zw_after_comp_style) \
  X(UI_highlight_Attr, zw_after_highlight)
// clang-format on
UI_ATTR_STEPS_DEFINE(kZglAfterModify, zw_after_step, UI_ZGLWINDOW_AFTER_MODIFY);

// An attribute without a row in the table needs no work after its change and gives 0.
int zw_attr_changed(DBHandle c, int id) {
  const zw_after_step step = _ui_attr_step_of(kZglAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

// The rectangle and the drag item are stored directly, so they pass none of the checks or steps
// below. Every other attribute goes through the general path.
int zw_modify(DBHandle c, int id, const void* value, int count) {
  // A non-null value must point at four ints, which are copied; null removes the rectangle.
  if (id == UI_rectangle_Attr) {
    keep_rectangle(c, value);
    return 0;
  }
  // The item of a Drag is the application's own text, kept as given.
  if (id == UI_drag_item_Attr) return value != nullptr ? _ui_attr_modify_int(c, UI_drag_item_Attr, value) : -1;
  // zw_validate can refuse the change, zw_attr_changed runs the step from the table and
  // modified_op tells the platform's window.
  return _ui_genclass_modify(c, id, value, count, zw_validate, nullptr, zw_attr_changed, modified_op);
}

int zw_inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "zglwin_inquire";
  if (id == UI_rectangle_Attr) {
    const void* kept = ctnr::get_ptr(c, UI_rectangle_Attr);
    // The rectangle's default is null, so until one is set there is nothing to copy and the
    // inquiry fails with -1.
    if (kept == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - can only inquire attribute: %s, of component: %s once it has been set",
                    fn, _ui_krn_attr_name(c, id), ctnr::path(c));
      return -1;
    }
    if (out == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL argument found inquiring attribute: %s, for component: %s", fn,
                    _ui_krn_attr_name(c, id), ctnr::path(c));
      return -1;
    }
    // The caller receives the four values and not the pointer, because the component frees its
    // copy at the next change. The array at out must hold four ints.
    std::memcpy(out, kept, 4 * sizeof(int));
    if (count != nullptr) *count = 4;
    return 0;
  }
  if (id == UI_drag_item_Attr && out != nullptr) {
    // Its own text, as the application or a played Drag set it.
    const char* item = static_cast<const char*>(ctnr::get_ptr(c, UI_drag_item_Attr));
    *static_cast<char**>(out) = str_dup(item != nullptr ? item : "");
    if (count != nullptr) *count = 1;
    return 0;
  }
  // A drag item asked for with a null out skips the branch above and ends here in the error,
  // without the general inquiry being tried.
  if ((id == UI_drag_item_Attr && out == nullptr) || _ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn,
                  _ui_krn_attr_name(c, id), ctnr::path(c));
    return -1;
  }
  return 0;
}

// ---- Operations -------------------------------------------------------------------------------

void answer(ui_arg_cursor* args, int value) {
  // The pointer is taken from the arguments even when it is null, so that a second answer in the
  // same operation reads the next one.
  if (auto* out = static_cast<int*>(args->next_ptr()); out != nullptr) *out = value;
}

// A played pointer line moves the pointer where it was; a Drag takes its
// item. True when taken here, its result in *result.
bool replay(DBHandle c, ui_arg_cursor* args, int* result) {
  // Only a copy of the cursor is advanced. When false is returned the caller's args still stand at
  // the action, and the superclass can read them from the start.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  // The range test relies on the ids from Move to RButtonDblClk being consecutive. Enter lies
  // outside it and is tested by itself; both kinds carry x and y.
  if ((action >= UI_Move_Action && action <= UI_RButtonDblClk_Action) || action == UI_Enter_Action) {
    const int x = peek.next_int(), y = peek.next_int();
    // Only button actions show the menu path; moving or entering does not.
    if (action != UI_Move_Action && action != UI_Enter_Action) _ui_krn_display_menu_path(c);
    *result = _ui_krn_class_do_operation(c, UI_move_cursor_Op, x, y, 0);
    // Arms and disarms wait for the redraw they cause, whereas moves, activates and double clicks
    // go on at once.
    switch (action) {
      case UI_LButtonArm_Action:
      case UI_LButtonDisarm_Action:
      case UI_MButtonArm_Action:
      case UI_MButtonDisarm_Action:
      case UI_RButtonArm_Action:
      case UI_RButtonDisarm_Action: _ui_wait_with_redraw(-1); break;
      default: break;
    }
    // The component may have been destroyed during the move or the wait, so it is tested before
    // the help event.
    if (alive(c)) uit()._ui_help_event(c, 1);
    return true;
  }
  if (action == UI_Drag_Action) {
    // A Drag carries its item where the pointer actions carry x and y. A null item is refused by
    // zw_modify with -1.
    const void* item = peek.next_ptr();
    _ui_krn_display_menu_path(c);
    *result = _ui_krn_class_modify(c, UI_drag_item_Attr, item, 0);
    return true;
  }
  return false;
}

// What the class leaves to its superclass.
int zw_super(DBHandle c, int operation, ui_arg_cursor* args) {
  // Gives -1 when the superclass supplied no do_operation.
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int zw_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_child(c, args);
}

int zw_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_child(c, static_cast<const char*>(args->next_ptr()));
}

int zw_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The three arguments are read in separate statements because each read advances the cursor, and
  // C++ does not fix the order in which a call's arguments are evaluated.
  const char* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  // The platform is told only when the font really changed, which a result of 1 means.
  if (_ui_comp_update_font(c, name, style, size) == 1) modified_op(c, UI_font_Attr);
  return 0;
}

int zw_set_ime_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* point = static_cast<const int*>(args->next_ptr());
  const auto* rect = static_cast<const int*>(args->next_ptr());
  // Without a point there is nothing to set, and the operation still succeeds. The rectangle is
  // optional: a point of 10, 20 alone is stored as 10, 20, 0, 0, 0, 0.
  if (point == nullptr) return 0;
  const int six[6] = {point[0], point[1], rect != nullptr ? rect[0] : 0, rect != nullptr ? rect[1] : 0,
                      rect != nullptr ? rect[2] : 0, rect != nullptr ? rect[3] : 0};
  return zw_modify(c, UI_zgl_ime_position_Attr, six, 6);
}

int zw_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  int result = 0;
  if (replay(c, args, &result)) return result;
  return zw_super(c, operation, args);
}

int zw_get_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // Before the component is managed the caller's array is left untouched, which differs from the
  // -1, -1 given below for a position not yet known.
  if (!ctnr::managed(c)) return 0;
  auto* out = static_cast<int*>(args->next_ptr());
  const int* pos = static_cast<const int*>(ctnr::get_ptr(c, UI_cursor_pos_Attr));
  // The position counts as known only when the attribute holds at least two values. It is stored
  // in scaled units and handed out unscaled.
  const bool known = pos != nullptr && _ui_attr_count(c, UI_cursor_pos_Attr) >= 2;
  if (out != nullptr) {
    out[0] = known ? unscaled(c, pos[0]) : -1;
    out[1] = known ? unscaled(c, pos[1]) : -1;
  }
  return 0;
}

int zw_get_key_pressed(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (ctnr::managed(c)) answer(args, get(c, UI_key_pressed_Attr));
  return 0;
}

int zw_insert_key(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int k = args->next_int();
  // The flag stays up while the key is handled, so that zw_take_focus_on_action can tell an
  // inserted key from one typed by the user.
  put(c, UI_zgl_key_inserted_Attr, 1);
  key(c, k);
  // The key's callback may destroy the component, so the flag is lowered only if it still exists.
  if (alive(c)) put(c, UI_zgl_key_inserted_Attr, 0);
  return 0;
}

int zw_get_naked_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // Two pointers are taken from the arguments, the width's first, and both values are in unscaled
  // units.
  answer(args, get(c, UI_naked_width_Attr));
  answer(args, get(c, UI_naked_height_Attr));
  return 0;
}

int zw_get_naked_min_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  answer(args, get(c, UI_naked_min_width_Attr));
  answer(args, get(c, UI_naked_min_height_Attr));
  return 0;
}

int zw_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // A copy is read so that the superclass, if it is asked, finds the arguments at their start. For
  // an inserted key the answer is 0, so inserting it does not pull the focus here.
  ui_arg_cursor copy = *args;
  if (copy.next_int() == UI_Key_Action && get(c, UI_zgl_key_inserted_Attr) != 0) {
    answer(&copy, 0);
    return 0;
  }
  return zw_super(c, operation, args);
}

// clang-format off
#define UI_ZGLWINDOW_OPERATIONS(X) \
  X(UI_add_component_Op, zw_add_component) \
  X(UI_delete_component_Op, zw_delete_component) \
  X(UI_set_font_Op, zw_set_font) \
  X(UI_set_ime_position_Op, zw_set_ime_position) \
  X(UI_replay_action_Op, zw_replay_action) \
  X(UI_get_cursor_pos_Op, zw_get_cursor_pos) \
  X(UI_get_key_pressed_Op, zw_get_key_pressed) \
  X(UI_insert_key_Op, zw_insert_key) \
  X(UI_get_naked_size_Op, zw_get_naked_size) \
  X(UI_get_naked_min_size_Op, zw_get_naked_min_size) \
  X(UI_take_focus_on_action_Op, zw_take_focus_on_action)
#define UI_ZGLWINDOW_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kZglWindowOps, UI_ZGLWINDOW_OPERATIONS, UI_ZGLWINDOW_UNLISTED_OPERATIONS)

int zw_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // An operation without a row in the table goes to zw_super.
  return _ui_krn_op_table_run(kZglWindowOps_rows, zw_super, c, operation, args);
}

int zw_focus(DBHandle c) {
  const ops* o = platform();
  // Gives 0 when there is no window or the platform has no focus function.
  return o != nullptr && o->focus != nullptr && ctnr::realized(c) ? o->focus(c) : 0;
}

int zw_allow_event(DBHandle c, const void* /*event*/) { return get(c, UI_always_allow_events_Attr); }

// The host's picture of box (in the context; the component's corner at
// origin) when it lies within wanted (x, y, width, height of the
// component); false when the host gave none.
bool paint_image(DBHandle c, ui_gc_t* gc, const int* origin, const int* wanted, const ui_rect_t& box) {
  const host& h = bound();
  void* handle = handle_of(c);
  // Each return of false comes before anything is drawn, so paint_area can paint the gradient
  // instead.
  if (h.image == nullptr || handle == nullptr || box.width <= 0 || box.height <= 0) return false;
  const int size[2] = {get(c, UI_zgl_width_Attr), get(c, UI_zgl_height_Attr)};
  // The host is given inclusive corners: a wanted area at 10, 20 of 50 by 30 becomes 10, 20, 59,
  // 49.
  const int want[4] = {wanted[0], wanted[1], wanted[0] + wanted[2] - 1, wanted[1] + wanted[3] - 1};
  // Taking off origin turns context coordinates into the component's: with origin 2, 2 a box at
  // 12, 25 of 5 by 4 becomes 10, 23, 14, 26.
  const int asked[4] = {box.x - origin[0], box.y - origin[1], box.x - origin[0] + box.width - 1,
                        box.y - origin[1] + box.height - 1};
  // A box reaching beyond the wanted area on any side is not asked for at all, not even in part.
  if (asked[0] < want[0] || asked[1] < want[1] || asked[2] > want[2] || asked[3] > want[3]) return false;
  void* pixels = nullptr;
  if (h.image(handle, size, want, asked, &pixels) != 0 || pixels == nullptr) return false;
  auto* bytes = static_cast<uint8_t*>(pixels);
  const size_t count = static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
  // The host's buffer must hold four bytes for each pixel of box. The fourth is set to 255, so the
  // picture is opaque whatever the host left there.
  for (size_t i = 0; i < count; ++i) bytes[i * 4 + 3] = 255;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = box.width;
  // A negative height tells GDI that the first row is the top one; a positive height would turn
  // the picture upside down.
  info.bmiHeader.biHeight = -box.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  StretchDIBits(gc->dc, box.x, box.y, box.width, box.height, 0, 0, box.width, box.height, pixels, &info,
                DIB_RGB_COLORS, SRCCOPY);
  // The picture belongs to this function once the host has returned it, and is freed here with
  // freemem, so the host must allocate it to match.
  freemem_clear(&pixels);
  return true;
}

// The drawing area's background: whole is the area in the context (its
// corner the component's origin), wanted (relative to the component) what
// the host may be asked to picture (null: all of it), clip the part painted
// (null: all). With image, the host's picture when it gives one, else the
// gradient that spans the whole area.
void paint_area(DBHandle c, ui_gc_t* gc, const int* whole, const int* wanted, const ui_rect_t* clip, bool image) {
  const ui_rect_t all{whole[0], whole[1], whole[2], whole[3]};
  const int every[4] = {0, 0, whole[2], whole[3]};
  // The picture is asked for the part to be painted: clip when there is one, else the whole area.
  if (image && paint_image(c, gc, whole, wanted != nullptr ? wanted : every, clip != nullptr ? *clip : all)) return;
  HRGN region = clip != nullptr ? _ui_gr_create_rect_region(clip) : nullptr;
  // The gradient gets whole even when only clip is painted, so neighbouring parts join without a
  // visible step. A null region leaves it unclipped.
  paint_gradient(c, gc, whole, region);
  if (region != nullptr) _ui_gr_destroy_region(&region);
}

// The background behind a child: the host's picture of that area when
// double buffered, else the area's part of the gradient that spans the
// whole drawing area, whose corner lies at offset.
int zw_draw_background(DBHandle c, DBHandle child, const int* rect, const int* /*excluded*/, const int* offset,
                       void* graphics) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  // A rectangle without width or height is refused, while a null one stands for the whole area.
  if (gc == nullptr || (rect != nullptr && (rect[2] <= 0 || rect[3] <= 0))) return -1;
  const int whole[4] = {offset != nullptr ? offset[0] : 0, offset != nullptr ? offset[1] : 0, get(c, UI_zgl_width_Attr),
                        get(c, UI_zgl_height_Attr)};
  // The host may be asked for no more than what lies under the child. With a null rect the box is
  // the whole area, so unless the child covers all of it paint_image declines and the gradient is
  // painted.
  const int wanted[4] = {get(child, UI_x_Attr), get(child, UI_y_Attr), get(child, UI_width_Attr),
                         get(child, UI_height_Attr)};
  const ui_rect_t area{rect != nullptr ? rect[0] : 0, rect != nullptr ? rect[1] : 0, rect != nullptr ? rect[2] : 0,
                       rect != nullptr ? rect[3] : 0};
  paint_area(c, gc, whole, wanted, rect != nullptr ? &area : nullptr, get(c, UI_double_buffered_Attr) != 0);
  return 0;
}

// The children over the drawing area (whole, in the context), back to
// front: each paints into a picture of its size that holds what lies under
// it, which then goes back in place.
void composite_children(DBHandle c, ui_gc_t* gc, const int* component, const int* whole) {
  void* data = nullptr;
  // The states list the children from front to back, so the loop runs down from the last. An empty
  // list, a failed read or a null pointer means no turn of the loop.
  const int n = _ui_attr_retrieve(c, UI_item_states_Attr, &data);
  const auto* stack = static_cast<const int*>(data);
  for (int i = n - 1; i >= 0 && stack != nullptr; --i) {
    const auto child = static_cast<DBHandle>(stack[i]);
    if (!alive(child) || !ctnr::realized(child) || get(child, UI_visible_Attr, 1) == 0) continue;
    // Children are placed relative to the drawing area, so its corner is added to reach the
    // context's coordinates.
    const int box[4] = {whole[0] + get(child, UI_x_Attr), whole[1] + get(child, UI_y_Attr), get(child, UI_width_Attr),
                        get(child, UI_height_Attr)};
    // The visible part is where the child's box meets the component's. With a component at 0, 0 of
    // 100 by 80 and a child at 90, 10 of 30 by 20, only 90 to 100 across and 10 to 30 down is
    // copied.
    const int x0 = std::max(box[0], component[0]), y0 = std::max(box[1], component[1]);
    const int x1 = std::min(box[0] + box[2], component[0] + component[2]);
    const int y1 = std::min(box[1] + box[3], component[1] + component[3]);
    if (box[2] <= 0 || box[3] <= 0 || x1 <= x0 || y1 <= y0) continue;
    ui_gc_t off{};
    // A child whose picture cannot be made is left out and the others are still painted.
    if (_ui_gr_create_offscreen(gc, box[2], box[3], &off) != 0) continue;
    // What is already painted is copied in first, including children further back, so it shows
    // through wherever this child does not paint.
    _ui_gr_copy_area(&off, x0 - box[0], y0 - box[1], x1 - x0, y1 - y0, gc, x0, y0, 0);
    // The child draws in full from its own corner at 0, 0. The cut to the visible part is made
    // only when the picture is copied back.
    const int own[4] = {0, 0, box[2], box[3]};
    _ui_krn_draw_foreground(child, &off, own);
    _ui_gr_copy_area(gc, x0, y0, x1 - x0, y1 - y0, &off, x0 - box[0], y0 - box[1], 0);
    _ui_gr_destroy_offscreen(&off);
  }
}

// The order counts: frame, then background, then children. A background painted later would cover
// the children, and their pictures need it beneath them.
int zw_draw_foreground(DBHandle c, void* target, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(target);
  const int* r = static_cast<const int*>(area);
  // No background is wanted with the frame, as the area inside it is filled next.
  paint_frame(c, gc, r, false);
  const ui_rect_t inner = vwin::inner_of(c, r);
  const int drawing[4] = {inner.x, inner.y, inner.width, inner.height};
  // The host's picture is tried here whatever the double buffered attribute says, unlike behind a
  // single child.
  if (inner.width > 0 && inner.height > 0) paint_area(c, gc, drawing, nullptr, nullptr, true);
  composite_children(c, gc, r, drawing);
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_zglwin_get_methods";
  if (ctnr::add_class_records(class_key, {fn, UI_ZGLWindow_Class, kPrivate, kDefaults, kApplAttrs, kZglWindowOps_listed, {},
                                          {}, kTrailActions}) != 0)
    return -1;
  // On entry m holds the superclass's methods, so these three must be saved before the assignments
  // below. Saved afterwards, zw_super would lead back to zw_do_operation without end.
  g_super_do_operation = m->do_operation;
  write_trail_super() = m->write_trail_data;
  read_trail_super() = m->read_trail_data;
  b->init_instance = zw_init;
  b->create_instance = zw_create;
  m->modify = zw_modify;
  m->inquire = zw_inquire;
  m->do_operation = zw_do_operation;
  m->post_callback = post_callback;
  m->destroy = zw_destroy;
  m->resize = zw_resize;
  m->set_focus = zw_focus;
  m->allow_event = zw_allow_event;
  m->get_size = zw_get_size;
  m->mousewheel = mousewheel;
  m->unrealize = zw_unrealize;
  // The trail methods and the background method have signatures unlike ui_method, so they are cast
  // by way of a plain function pointer. They must be called with their true signatures.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(read_trail));
  m->draw_foreground = zw_draw_foreground;
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(zw_draw_background));
  m->get_nursery = get_nursery;
  m->child_reposition = child_reposition;
  m->child_resize = child_resize;
  m->child_resized = child_resized;
  bind_for_host();
  return 0;
}

}  // namespace zgl

int _ui_zglwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  return zgl::get_methods(class_key, a, b, m);
}
