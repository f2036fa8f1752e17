// The UI Desktop's class: its records, the screen and its monitors, the
// pointer read, set and moved along a path, the Move target captured by
// its accelerator and carried by trails, Focus and the components made and
// deleted by name. Drawing is in desktop_draw.cpp, the window system's part
// in uint_desktop.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "container_common.h"
#include "coreservices/zelfunc.h"
#include "desktop_internal.h"
#include "rtlcore/memmgr.h"
#include "uicontainers/desktop.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/cursors.h"
#include "uiplatform/focus.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"

namespace desk {

void put(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}

namespace {

constexpr int kUnsetXY = -32768;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
int (*g_super_post_callback)(DBHandle, int, int) = nullptr;
ui_trail_writer g_super_write_trail = nullptr;
ui_trail_reader g_super_read_trail = nullptr;

const ui_class_attr_name kPrivate[] = {{UI_desktop_target_defined_Attr, "_TargetDefined"},
                                       {UI_desktop_target_Attr, "_Target"},
                                       {UI_desktop_target_x_Attr, "_TargetX"},
                                       {UI_desktop_target_y_Attr, "_TargetY"},
                                       {UI_desktop_rectangle_cache_Attr, "_RectangleCache"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 1}, {UI_attach_top_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_bottom_Attr, 1},
    {UI_left_offset_Attr, 0}, {UI_top_offset_Attr, 0}, {UI_right_offset_Attr, 0}, {UI_bottom_offset_Attr, 0},
    {UI_width_Attr, -1}, {UI_height_Attr, -1}, {UI_class_parts_Attr, 0}, {UI_line_style_Attr, 0},
    {UI_line_width_Attr, 1}, {UI_fill_mode_Attr, 0}, {UI_arc_direction_Attr, 0}, {UI_arc_fill_mode_Attr, 0},
    {UI_polygon_fill_mode_Attr, 0}, {UI_desktop_rectangle_cache_Attr, 0}, {UI_accelerator_Attr, 0},
    {UI_accelerator_code_Attr, 0x030F0000}, {UI_desktop_target_defined_Attr, 0}, {UI_desktop_target_Attr, kNoKey}, {UI_desktop_target_x_Attr, 0},
    {UI_desktop_target_y_Attr, 0}, {UI_cursor_pos_Attr, 0}, {UI_power_state_Attr, 0}, {UI_delay_Attr, 4000},
    {UI_popup_ancestor_Attr, kNoKey}, {UI_focus_follows_pointer_Attr, 0}, {UI_valid_drop_site_Attr, 1},
    {UI_valid_drop_types_Attr, 0}, {UI_modal_overide_Attr, 0}, {UI_redraw_Attr, 1}, {UI_label_Attr, 0},
    {UI_bitmap_Attr, reinterpret_cast<intptr_t>("VRQ logo image")}, {UI_res_search_id_Attr, 0},
    {UI_mnemonic_table_Attr, 0}, {UI_hash_table_Attr, 0}, {UI_ATTR_LIST_END, 0}};
const int kApplAttrs[] = {
    UI_line_style_Attr, UI_line_width_Attr, UI_fill_mode_Attr, UI_arc_direction_Attr, UI_arc_fill_mode_Attr,
    UI_polygon_fill_mode_Attr, UI_accelerator_Attr, UI_accelerator_code_Attr, UI_power_state_Attr,
    UI_delay_Attr, UI_focus_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_modal_overide_Attr,
    UI_redraw_Attr, UI_label_Attr, UI_bitmap_Attr};
static_assert(std::size(kApplAttrs) == 17);
const int kTrailActions[] = {UI_Move_Action,      UI_Power_Action,     UI_DragEnter_Action,
                             UI_DragOver_Action,  UI_DragLeave_Action, UI_Drop_Action};
const int kPowerTrail[] = {UI_power_state_Attr};

int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool live(DBHandle k) { return k != DB_HANDLE_ERROR && k != 0 && db_key_is_valid(k) != 0; }

// ---- Screen and pointer ------------------------------------------------------------------------

// The screen as the monitor layer gives it, kept as the desktop's geometry.
ui_rect_t screen_rect(DBHandle c) {
  ui_rect_t r{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, nullptr, &r);
  put(c, UI_x_Attr, r.x);
  put(c, UI_y_Attr, r.y);
  put(c, UI_width_Attr, r.width);
  put(c, UI_height_Attr, r.height);
  return r;
}

void flush_windows() {
  ui_tools_upcalls_current()._ui_redraw_all_windows();
  ui_tools_upcalls_current()._ui_process_pending_changes();
}

// The host's "mousexy_flush_windows", looked up once; a miss is kept.
void host_flush() {
  static bool looked = false;
  static zel_function found = nullptr;
  if (!looked) {
    looked = true;
    if (zel_is_bound("mousexy_flush_windows") != 0) found = zel_call("mousexy_flush_windows");
  }
  if (found != nullptr) found();
}

// The pointer moves visibly along the straight path, taking the desktop's
// Delay for the screen's length; a bound Delay callback moves it itself.
// The times are in 64 bits: a long path and a long Delay overflow 32.
int move_cursor(DBHandle c, int x, int y, int wait) {
  const ui_rect_t screen = screen_rect(c);
  if (x == kUnsetXY) x = screen.width / 2;
  if (y == kUnsetXY) y = screen.height / 2;
  if (!realized(c)) return 0;
  const bool tutorial = _ui_trail_tutorial_mode() != 0;
  if (tutorial) ui_platform_upcalls_current()._ui_flush_pending();
  flush_windows();
  if (tutorial) host_flush();
  POINT at{};
  _ui_get_cursor_pos(&at);
  const int64_t dx = int64_t{x} - at.x, dy = int64_t{y} - at.y;
  const auto distance = static_cast<int64_t>(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
  if (_ui_krn_action_is_set(c, UI_Delay_Action) != 0) {
    const int path[4] = {static_cast<int>(at.x), static_cast<int>(at.y), x, y};
    _ui_attr_modify(c, UI_cursor_pos_Attr, path, 4);
    _ui_krn_call_action(c, UI_Delay_Action);
  } else {
    // Thousandths of a millisecond; products in 128 bits, as a far target
    // and a long Delay overflow 64.
    using wide = __int128;
    const int64_t longest = std::max<int64_t>({screen.width, screen.height, 1});
    const int64_t delay = std::max(get(c, UI_delay_Attr), 0);
    const wide total = distance * 1000 < longest ? wide{delay} * distance * 1000 / longest
                                                 : wide{distance * 1000 / longest} * delay;
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    ui_timeval start{};
    _ui_timer_now(&start);
    for (int64_t i = 1; i <= steps; ++i) {
      _ui_set_cursor_pos(clamp_int(at.x + dx * i / steps), clamp_int(at.y + dy * i / steps));
      int64_t elapsed = 0;
      do {
        flush_windows();
        elapsed = std::llabs(_ui_timer_elapsed_ms(start));
      } while (elapsed < total * i / (wide{steps} * 1000));
      if (total == 0) {
        i = steps;
        continue;
      }
      // Behind time: the steps the clock has passed are skipped.
      const wide k = wide{elapsed} * steps * 1000 / total;
      if (i < k) i = static_cast<int64_t>(std::min<wide>(k, steps));
    }
    POINT now{};
    _ui_get_cursor_pos(&now);
    if (now.x != x || now.y != y) {
      _ui_set_cursor_pos(x, y);
      flush_windows();
    }
  }
  if (wait != 0 && distance > 0) _ui_wait_with_redraw(-32768);
  return 0;
}

// ---- The target --------------------------------------------------------------------------------

// The component under the pointer (its owner, not a part of it) and the
// pointer's offset in it; without one, the pointer's screen position.
int capture_target(DBHandle c) {
  if (!realized(c)) return -1;
  DBHandle target = _ui_comp_under_pointer(0);
  int sx = 0, sy = 0;
  if (live(target)) {
    target = _ui_krn_get_owner(target);
    _ui_krn_class_do_operation(target, UI_get_comp_screen_pos_Op, &sx, &sy);
  } else {
    target = DB_HANDLE_ERROR;
  }
  POINT at{};
  _ui_get_cursor_pos(&at);
  put(c, UI_desktop_target_Attr, static_cast<intptr_t>(target));
  put(c, UI_desktop_target_x_Attr, clamp_int(int64_t{at.x} - sx));
  put(c, UI_desktop_target_y_Attr, clamp_int(int64_t{at.y} - sy));
  return 0;
}

// The offset as thousandths of the target's size, so that a replay finds
// the same place on a component of another size.
int write_target(DBHandle c) {
  const DBHandle target = static_cast<DBHandle>(get(c, UI_desktop_target_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  const char* names[2] = {"", ""};
  int fractions[2] = {0, 0};
  if (live(target)) {
    const DBHandle device = _ui_krn_get_device(target);
    const char* device_name = live(device) ? db_key_name(device) : nullptr;
    const char* name = db_key_name(target);
    if (device_name != nullptr && name != nullptr) {
      names[0] = device_name;
      names[1] = name;
      const int width = get(target, UI_width_Attr), height = get(target, UI_height_Attr);
      if (width > 0) fractions[0] = clamp_int(int64_t{get(c, UI_desktop_target_x_Attr)} * 1000 / width);
      if (height > 0) fractions[1] = clamp_int(int64_t{get(c, UI_desktop_target_y_Attr)} * 1000 / height);
    }
  }
  if (_ui_trail_write_value_by_type(2, names, UI_KIND_ARRAY | UI_KIND_ASCII, 0, UI_TRAIL_SAME_LINE) != 0)
    return -1;
  return _ui_trail_write_value_by_type(2, fractions, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

int read_target(DBHandle c, const WCHAR** cursor) {
  char** names = nullptr;
  int* fractions = nullptr;
  const int name_count = _ui_trail_read_value_from(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names);
  const int fraction_count =
      name_count < 0 ? -1 : _ui_trail_read_value_from(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &fractions);
  int result = -1;
  if (name_count >= 2 && fraction_count >= 2 && names != nullptr && fractions != nullptr &&
      names[0] != nullptr && names[1] != nullptr) {
    const DBHandle found = _ui_mgr_find_component(names[0], names[1]);
    DBHandle target = DB_HANDLE_ERROR;
    int x = 0, y = 0;
    if (live(found)) {
      target = found;
      const int width = get(found, UI_width_Attr), height = get(found, UI_height_Attr);
      // Any numbers a line holds give an offset an int holds.
      x = width < 1 ? 0 : clamp_int(int64_t{width} * fractions[0] / 1000);
      y = height < 1 ? 0 : clamp_int(int64_t{height} * fractions[1] / 1000);
    }
    if (_ui_trail_tutorial_mode() != 0) {
      _ui_krn_class_do_operation(c, UI_replay_action_Op, UI_Move_Action, static_cast<intptr_t>(target), x, y);
    } else {
      _ui_krn_class_modify(c, UI_desktop_target_defined_Attr, 1, UI_desktop_target_Attr, static_cast<intptr_t>(target), UI_desktop_target_x_Attr, x,
                           UI_desktop_target_y_Attr, y, 0);
    }
    result = 0;
  }
  if (names != nullptr) _ui_trail_free_value(UI_KIND_ARRAY | UI_KIND_ASCII, names, name_count);
  if (fractions != nullptr) _ui_trail_free_value(UI_KIND_ARRAY | UI_KIND_INT32, fractions, fraction_count);
  return result;
}

int desktop_write_trail(DBHandle c, int action) {
  if (action == UI_Move_Action) return write_target(c);
  return g_super_write_trail != nullptr ? g_super_write_trail(c, action) : -1;
}

int desktop_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  if (action == UI_Move_Action) return read_target(c, cursor);
  return g_super_read_trail != nullptr ? g_super_read_trail(c, action, cursor) : -1;
}

// ---- Methods -----------------------------------------------------------------------------------

int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  return o != nullptr && realized(c) ? o->modified(c, id) : 0;
}

char* copy_text(const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(getmem(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}

int desktop_modify(DBHandle c, int id, const void* value, int count) {
  switch (id) {
    case UI_focus_Attr: {
      const auto* name = static_cast<const char*>(value);
      if (name == nullptr || *name == 0) return -1;
      const DBHandle dialog = _ui_mgr_find_component(name, name);
      if (live(dialog) && realized(dialog)) return _ui_krn_class_do_operation(dialog, UI_activate_dialog_Op);
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot set %s on to %s", "Focus", name);
      return -1;
    }
    case UI_delay_Attr: return 0;  // the pace of playback is the resource's
    case UI_accelerator_code_Attr: {
      _ui_krn_remove_accelerator(c, get(c, UI_accelerator_code_Attr));
      const int result = _ui_genclass_modify(c, id, value, count, nullptr, nullptr, nullptr, modified_op);
      _ui_krn_set_accelerator(c, get(c, UI_accelerator_code_Attr));
      return result;
    }
    default: return _ui_genclass_modify(c, id, value, count, nullptr, nullptr, nullptr, modified_op);
  }
}

int desktop_inquire(DBHandle c, int id, void* out, int* count) {
  if (id == UI_focus_Attr) {
    DBHandle device = _ui_focus_get_device();
    if (!live(device)) {
      const DBHandle pending = _ui_focus_get_deferred();
      device = live(pending) ? _ui_krn_get_device(pending) : DB_HANDLE_ERROR;
    }
    const char* name = live(device) ? db_key_name(device) : nullptr;
    if (out != nullptr) *static_cast<char**>(out) = copy_text(name != nullptr ? name : "");
    return 0;
  }
  if (_ui_genclass_inquire(c, id, out, count) == 0) return 0;
  const char* name = _ui_krn_attr_name(c, id);
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s", "desktop_inquire", name != nullptr ? name : "");
  return -1;
}

// What the class leaves to its superclass.
int desktop_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int desktop_get_cursor_pos(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return 0;
  POINT at{};
  _ui_get_cursor_pos(&at);
  out[0] = static_cast<int>(at.x);
  out[1] = static_cast<int>(at.y);
  return 0;
}

int desktop_set_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  int x = args->next_int(), y = args->next_int();
  if (x == kUnsetXY) x = get(c, UI_width_Attr) / 2;
  if (y == kUnsetXY) y = get(c, UI_height_Attr) / 2;
  if (realized(c)) _ui_set_cursor_pos(x, y);
  return 0;
}

int desktop_move_cursor(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int();
  return move_cursor(c, x, y, args->next_int());
}

int desktop_get_cursor_path(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* from = static_cast<int*>(args->next_ptr());
  auto* to = static_cast<int*>(args->next_ptr());
  int* path = nullptr;
  if (db_value_by_name(c, UI_cursor_pos_Attr) == DB_HANDLE_ERROR ||
      _ui_attr_retrieve(c, UI_cursor_pos_Attr, &path) != 4 || path == nullptr)
    return -1;
  if (from != nullptr) std::copy_n(path, 2, from);
  if (to != nullptr) std::copy_n(path + 2, 2, to);
  return 0;
}

int desktop_get_component_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<ui_rect_t*>(args->next_ptr());
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetScreenRect: NULL rectangle specified");
    return -1;
  }
  *out = screen_rect(c);
  return 0;
}

int desktop_get_comp_screen_pos(DBHandle c, int operation, ui_arg_cursor* args) {
  auto* first = static_cast<int*>(args->next_ptr());
  auto* second = static_cast<int*>(args->next_ptr());
  const ui_rect_t r = screen_rect(c);
  const bool size = operation == UI_get_component_size_Op;
  if (first != nullptr) *first = size ? r.width : r.x;
  if (second != nullptr) *second = size ? r.height : r.y;
  return 0;
}

int desktop_get_screen_rects(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  auto* count = static_cast<int*>(args->next_ptr());
  auto** out = static_cast<ui_rect_t**>(args->next_ptr());
  ui_rect_t work{};
  const int n = _ui_monitors_init(&work, nullptr);
  if (count != nullptr) *count = n;
  if (n >= 1 && out != nullptr) {
    std::vector<ui_rect_t> monitors(static_cast<size_t>(n));
    _ui_monitors_init(&work, monitors.data());
    *out = static_cast<ui_rect_t*>(getmem(sizeof(ui_rect_t) * static_cast<size_t>(n)));
    if (*out != nullptr) std::copy(monitors.begin(), monitors.end(), *out);
  }
  return 0;
}

int desktop_get_target_info(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto** device_out = static_cast<const char**>(args->next_ptr());
  auto** name_out = static_cast<const char**>(args->next_ptr());
  auto* offset = static_cast<int*>(args->next_ptr());
  if (get(c, UI_desktop_target_defined_Attr) == 0) capture_target(c);
  const DBHandle target = static_cast<DBHandle>(get(c, UI_desktop_target_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  const char* device_name = "";
  const char* name = "";
  if (live(target) && db_key_name(target) != nullptr) {
    const DBHandle device = _ui_krn_get_device(target);
    if (live(device) && db_key_name(device) != nullptr) {
      device_name = db_key_name(device);
      name = db_key_name(target);
    }
  }
  if (device_out != nullptr) *device_out = device_name;
  if (name_out != nullptr) *name_out = name;
  if (offset != nullptr) {
    offset[0] = get(c, UI_desktop_target_x_Attr);
    offset[1] = get(c, UI_desktop_target_y_Attr);
  }
  return 0;
}

int desktop_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor rest(*args);
  if (rest.next_int() != UI_Move_Action) return desktop_super(c, operation, args);
  const auto target = static_cast<DBHandle>(rest.next_int());
  const int x = rest.next_int(), y = rest.next_int();
  _ui_krn_class_modify(c, UI_desktop_target_defined_Attr, 1, UI_desktop_target_Attr, static_cast<intptr_t>(target), UI_desktop_target_x_Attr, x,
                       UI_desktop_target_y_Attr, y, 0);
  if (live(target)) {
    _ui_krn_class_do_operation(target, UI_move_cursor_Op, x, y, 0);
    _ui_wait_with_redraw(-32768);
  }
  return 0;
}

int desktop_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor rest(*args);
  const int action = rest.next_int();
  if (action != UI_Move_Action && action != UI_Power_Action) return desktop_super(c, operation, args);
  if (auto* takes = static_cast<int*>(rest.next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int desktop_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* class_name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Desktop AddComponent: New component name is NULL");
    return -1;
  }
  if (class_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Desktop AddComponent: New component class is NULL");
    return -1;
  }
  return _ui_krn_vadd_component(c, name, class_name, args) == DB_HANDLE_ERROR ? -1 : 0;
}

int desktop_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Desktop DeleteComponent: Component name is NULL");
    return -1;
  }
  if (live(_ui_krn_device_by_name(name))) return ui_tools_upcalls_current().ui_destroy_device(name);
  if (live(_ui_krn_find_in_device(c, name))) return _ui_krn_delete_component(c, name);
  _ui_msg_error(UI_MSG_APPLICATION, "Desktop DeleteComponent: Failed to find component named '%s'", name);
  return -1;
}

int desktop_activate_dialog(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* /*args*/) {
  return 0;
}

// clang-format off
#define UI_DESKTOP_OPERATIONS(X) \
  X(UI_get_cursor_pos_Op, desktop_get_cursor_pos) \
  X(UI_set_cursor_pos_Op, desktop_set_cursor_pos) \
  X(UI_move_cursor_Op, desktop_move_cursor) \
  X(UI_get_cursor_path_Op, desktop_get_cursor_path) \
  X(UI_get_component_rect_Op, desktop_get_component_rect) \
  X(UI_get_comp_screen_rect_Op, desktop_get_component_rect) \
  X(UI_get_screen_rect_Op, desktop_get_component_rect) \
  X(UI_get_comp_screen_pos_Op, desktop_get_comp_screen_pos) \
  X(UI_get_component_pos_Op, desktop_get_comp_screen_pos) \
  X(UI_get_component_size_Op, desktop_get_comp_screen_pos) \
  X(UI_get_screen_rects_Op, desktop_get_screen_rects) \
  X(UI_get_target_info_Op, desktop_get_target_info) \
  X(UI_replay_action_Op, desktop_replay_action) \
  X(UI_take_focus_on_action_Op, desktop_take_focus_on_action) \
  X(UI_add_component_Op, desktop_add_component) \
  X(UI_delete_component_Op, desktop_delete_component) \
  X(UI_clear_area_Op, draw_clear_area) \
  X(UI_draw_arc_Op, draw_arcs) \
  X(UI_draw_arcs_Op, draw_arcs) \
  X(UI_draw_drag_drop_indicator_Op, draw_drag_drop_indicator) \
  X(UI_draw_ellipse_Op, draw_box) \
  X(UI_draw_ellipses_Op, draw_boxes) \
  X(UI_draw_line_Op, draw_line) \
  X(UI_draw_lines_Op, draw_lines) \
  X(UI_draw_point_Op, draw_point) \
  X(UI_draw_points_Op, draw_points) \
  X(UI_draw_polygon_Op, draw_polyline) \
  X(UI_draw_polyline_Op, draw_polyline) \
  X(UI_draw_rect_Op, draw_box) \
  X(UI_draw_rects_Op, draw_boxes) \
  X(UI_draw_rubber_band_Op, draw_rubber_band) \
  X(UI_fill_arc_Op, draw_arcs) \
  X(UI_fill_arcs_Op, draw_arcs) \
  X(UI_fill_ellipse_Op, draw_box) \
  X(UI_fill_ellipses_Op, draw_boxes) \
  X(UI_fill_polygon_Op, draw_polyline) \
  X(UI_fill_rect_Op, draw_box) \
  X(UI_fill_rects_Op, draw_boxes)
#define UI_DESKTOP_UNLISTED_OPERATIONS(X) \
  X(UI_activate_dialog_Op, desktop_activate_dialog) \
  X(UI_redraw_component_Op, desktop_activate_dialog)
// clang-format on

UI_OP_TABLE_DEFINE(kDesktopOps, UI_DESKTOP_OPERATIONS, UI_DESKTOP_UNLISTED_OPERATIONS)

int desktop_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kDesktopOps_rows, desktop_super, c, operation, args);
}

int desktop_post_callback(DBHandle c, int action, int flag) {
  const int result = g_super_post_callback != nullptr ? g_super_post_callback(c, action, flag) : 0;
  if (action == UI_Move_Action) put(c, UI_desktop_target_defined_Attr, 0);
  return result;
}

int desktop_destroy(DBHandle c) {
  erase_cache(c);
  if (void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr); parts != nullptr) {
    freemem(parts);
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  }
  return _ui_genclass_destroy(c);
}

int desktop_resize(DBHandle /*c*/) { return 0; }

// Ctrl+Shift+F1 by default: the target under the pointer goes to Move.
int desktop_accelerator(DBHandle c, int /*key*/) {
  capture_target(c);
  put(c, UI_desktop_target_defined_Attr, 1);
  return _ui_krn_do_action(c, UI_Move_Action);
}

int desktop_modify_notify(DBHandle c, int id) { return _ui_genclass_modify_notify(c, id, modified_op); }

int desktop_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  if (_ui_display_type() != 0) {
    if (const ops* o = platform(); o != nullptr) {
      auto** parts = static_cast<void**>(getmem(3 * sizeof(void*)));
      if (parts != nullptr && o->create(c, parts) == 0) {
        _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
      } else if (parts != nullptr) {
        freemem(parts);
      }
    }
  }
  _ui_krn_set_accelerator(c, get(c, UI_accelerator_code_Attr));
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_desktop_get_methods";
  if (ctnr::add_class_records(class_key, {fn, UI_Desktop_Class, kPrivate, kDefaults, kApplAttrs,
                                          kDesktopOps_listed, {UI_Power_Action}, kPowerTrail, {}}) != 0)
    return -1;
  if (_ui_krn_set_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  g_super_do_operation = m->do_operation;
  g_super_post_callback = m->post_callback;
  g_super_write_trail = reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_super_read_trail = reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  b->init_instance = desktop_setup;
  m->modify = desktop_modify;
  m->inquire = desktop_inquire;
  m->do_operation = desktop_do_operation;
  m->post_callback = desktop_post_callback;
  m->destroy = desktop_destroy;
  m->resize = desktop_resize;
  m->accelerator = desktop_accelerator;
  m->modify_notify = desktop_modify_notify;
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(desktop_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(desktop_read_trail));
  return 0;
}

}  // namespace desk

int _ui_desktop_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                            ui_instance_methods* m) {
  return desk::get_methods(class_key, b, m);
}
