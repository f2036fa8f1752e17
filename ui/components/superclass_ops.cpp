// The superclass's operations: geometry in application units, the scaling
// conversions, timers, trail actions and application actions, the
// component image without graphics, and the answers every component gives.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "comp_common.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "superclass_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

using comp::kUnset;

using comp::path;

int fail(const char* format, DBHandle c) {
  _ui_msg_error(UI_MSG_APPLICATION, format, path(c));
  return -1;
}

int get_int(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

void put_int(DBHandle c, int id, int value) {
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

// Sizes and places are application units unless the display is at 100 %,
// the parent places its children, or the database parent does not take
// HighDPIEnabled or has it on.
bool converted(DBHandle c) {
  if (_ui_scale_table(100) == 100 || _ui_krn_can_set_size_pos(c) == 0) return false;
  int high_dpi = 0;
  return _ui_attr_retrieve(_ui_krn_get_db_parent(c), UI_high_dpi_enabled_Attr, &high_dpi) >= 0 &&
         high_dpi == 0;
}
int to_app(DBHandle c, int v) { return converted(c) ? _ui_unscale(v) : v; }
int to_pixels(DBHandle c, int v) { return converted(c) ? _ui_scale(v) : v; }

// Out pointers for a pair; both null fails with the message.
int get_pair(DBHandle c, ui_arg_cursor* args, int first, int second, const char* failure) {
  auto* a = static_cast<int*>(args->next_ptr());
  auto* b = static_cast<int*>(args->next_ptr());
  if (a == nullptr && b == nullptr) return fail(failure, c);
  if (a != nullptr) *a = to_app(c, get_int(c, first));
  if (b != nullptr) *b = to_app(c, get_int(c, second));
  return 0;
}

int set_rect(DBHandle c, const int* rect) {
  if (rect == nullptr) return fail("SetComponentRect: Arguments are NULL for %s", c);
  if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentRect: Sizing and positioning not allowed for %s", c);
  const int x = rect[0] == kUnset ? get_int(c, UI_x_Attr) : to_pixels(c, rect[0]);
  const int y = rect[1] == kUnset ? get_int(c, UI_y_Attr) : to_pixels(c, rect[1]);
  const int old_w = get_int(c, UI_width_Attr), old_h = get_int(c, UI_height_Attr);
  const int w = rect[2] < 0 ? old_w : to_pixels(c, rect[2]);
  const int h = rect[3] < 0 ? old_h : to_pixels(c, rect[3]);
  bool width_failed = false;
  if (const int min_w = get_int(c, UI_min_width_Attr); w < min_w) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetComponentRect: Cannot set width of %s to be less than minimum width (%d)",
                  path(c), min_w);
    width_failed = true;
  }
  if (const int min_h = get_int(c, UI_min_height_Attr); h < min_h) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetComponentRect: Cannot set height of %s to be less than minimum height (%d)",
                  path(c), min_h);
    return -1;
  }
  if (width_failed) return -1;
  const DBHandle parent = _ui_krn_get_parent(c);
  if (parent != DB_HANDLE_ERROR && _ui_krn_is_realized(parent) != 0) {
    if (w == old_w && h == old_h && (_ui_krn_is_realized(c) != 0 || _ui_krn_is_managed(c) == 0)) {
      const int position[2] = {x, y};
      _ui_krn_child_reposition(c, position);
      return 0;
    }
    put_int(c, UI_x_Attr, x);
    put_int(c, UI_y_Attr, y);
    put_int(c, UI_resized_Attr, 0);
    const int size[2] = {w, h};
    _ui_krn_child_resize(c, size);
    return 0;
  }
  put_int(c, UI_x_Attr, x);
  put_int(c, UI_y_Attr, y);
  put_int(c, UI_width_Attr, w);
  put_int(c, UI_height_Attr, h);
  return 0;
}

int anchor_pos(DBHandle c, int x, int y, int anchor) {
  if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentAnchorPos: Positioning not allowed for %s", c);
  const int w = to_app(c, get_int(c, UI_width_Attr)), h = to_app(c, get_int(c, UI_height_Attr));
  if (anchor >= 1 && anchor <= 9) {
    const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
    x -= column == 1 ? w / 2 : column == 2 ? w : 0;
    y -= row == 1 ? h / 2 : row == 2 ? h : 0;
  }
  const int rect[4] = {x, y, kUnset, kUnset};
  return set_rect(c, rect);
}

// ---- Timers, trail and application entries ------------------------------------------------

int set_timer(DBHandle c, ui_arg_cursor* args, uint8_t flags) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int ms = args->next_int();
  const auto callback = reinterpret_cast<ui_entry_callback>(args->next_ptr());
  void* user_data = args->next_ptr();
  void* client_data = args->next_ptr();
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("SetTimer: No timer name given for %s", owner);
  if (ms <= 0) return fail("SetTimer: Timer duration must be > 0 for %s", owner);
  if (callback == nullptr) return fail("SetTimer: No timer function given for %s", owner);
  if (find_entry(owner, UI_ENTRY_TIMER, name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetTimer: A timer named \"%s\" already exists on %s", name, path(owner));
    return -1;
  }
  auto* entry = new ui_timer_trail_entry{UI_ENTRY_TIMER, flags, nullptr, nullptr, callback, user_data, client_data,
                                         next_timer_id()};
  entry->name = static_cast<char*>(getmem(std::strlen(name) + 1));
  std::strcpy(entry->name, name);
  std::vector<ui_timer_trail_entry*> list = entries_of(owner);
  list.push_back(entry);
  store_entries(owner, list);
  bind_once(owner, kActTimer, superclass_timer_action_cb);
  if ((flags & UI_ENTRY_AS_APPLICATION) != 0) bind_once(owner, kActApplication, superclass_application_action);
  entry->detail = _ui_timer_add(ms, superclass_timer_action, reinterpret_cast<void*>(static_cast<intptr_t>(owner)),
                                entry);
  return 0;
}

int kill_timer(DBHandle c, const char* name) {
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("KillTimer: No timer name given for %s", owner);
  ui_timer_trail_entry* entry = find_entry(owner, UI_ENTRY_TIMER, name);
  if (entry == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "KillTimer: A timer named \"%s\" does not exist on %s", name, path(owner));
    return -1;
  }
  kill_timer_entry(owner, entry);
  return 0;
}

int timer_trail_output(DBHandle c, ui_arg_cursor* args, bool set) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  ui_timer_trail_entry* entry =
      name != nullptr && *name != '\0' ? find_entry(_ui_krn_get_owner(c), UI_ENTRY_TIMER, name) : nullptr;
  if (set) {
    const int on = args->next_int();
    if (entry == nullptr) return -1;
    entry->flags = static_cast<uint8_t>(on != 0 ? entry->flags | UI_ENTRY_TRAIL_OUTPUT
                                                : entry->flags & ~UI_ENTRY_TRAIL_OUTPUT);
    return 0;
  }
  auto* out = static_cast<int*>(args->next_ptr());
  if (entry == nullptr || out == nullptr) return -1;
  *out = entry->flags & UI_ENTRY_TRAIL_OUTPUT;
  return 0;
}

int set_trail_action(DBHandle c, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto callback = reinterpret_cast<ui_entry_callback>(args->next_ptr());
  void* user_data = args->next_ptr();
  void* client_data = args->next_ptr();
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("SetTrailAction: No trail name given for %s", owner);
  ui_timer_trail_entry* existing = find_entry(owner, UI_ENTRY_TRAIL, name);
  if (callback == nullptr) {
    if (existing == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "SetTrailAction: A trail action named \"%s\" does not exist on %s", name,
                    path(owner));
      return -1;
    }
    remove_entry(owner, existing);
    return 0;
  }
  if (existing != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetTrailAction: A trail action named \"%s\" already exists on %s", name,
                  path(owner));
    return -1;
  }
  auto* entry = new ui_timer_trail_entry{UI_ENTRY_TRAIL, 0, nullptr, nullptr, callback, user_data, client_data, 0};
  entry->name = static_cast<char*>(getmem(std::strlen(name) + 1));
  std::strcpy(entry->name, name);
  std::vector<ui_timer_trail_entry*> list = entries_of(owner);
  list.push_back(entry);
  store_entries(owner, list);
  bind_once(owner, kActTrail, superclass_trail_action);
  return 0;
}

int push_application(DBHandle c, ui_arg_cursor* args) {
  const auto callback = reinterpret_cast<ui_entry_callback>(args->next_ptr());
  void* user_data = args->next_ptr();
  void* client_data = args->next_ptr();
  const DBHandle owner = _ui_krn_get_owner(c);
  if (callback == nullptr) return fail("PushCallback: No callback function given for %s", owner);
  auto* entry =
      new ui_timer_trail_entry{UI_ENTRY_APPLICATION, 0, nullptr, nullptr, callback, user_data, client_data, 0};
  std::vector<ui_timer_trail_entry*> list = entries_of(owner);
  list.insert(list.begin(), entry);
  store_entries(owner, list);
  bind_once(owner, kActApplication, superclass_application_action);
  _ui_krn_queue_action(owner, kActApplication);
  return 0;
}

// ---- Images ---------------------------------------------------------------------------------

int component_image(DBHandle c, ui_component_image* image) {
  if (image == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetComponentImage: NULL pointer for image");
    return -1;
  }
  if (_ui_display_type() != 0) {
    if (_ui_krn_is_realized(c) != 1) return fail("GetComponentImage: Component %s has not been displayed", c);
    HBITMAP bitmap = nullptr;
    const int made = superclass_sysdep_image(c, &bitmap);
    if (made != 0) return made;
    // The image layer reads the picture; at 24 bits a pixel the flag byte
    // of each four-byte pixel loses bit 1, so that no pixel reads as
    // transparent.
    image->bits_per_pixel = 24;
    const int copied = uig_image_get_pixels(bitmap, image);
    if (copied == 0 && image->bits_per_pixel == 24 && image->pixels != nullptr && image->width > 0 &&
        image->height > 0) {
      const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
      for (size_t i = 0; i < count; ++i) image->pixels[i * 4 + 3] &= static_cast<unsigned char>(~2u);
    }
    _ui_gr_destroy_bitmap(&bitmap);
    return copied;
  }
  const int w = get_int(c, UI_width_Attr), h = get_int(c, UI_height_Attr);
  // A size that is not set leaves nothing to picture.
  if (w < 0 || h < 0) return -1;
  image->format = 23;
  image->width = w;
  image->height = h;
  image->bits_per_pixel = 8;
  image->hot_x = image->hot_y = -1;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h);
  image->pixels = static_cast<unsigned char*>(bytes != 0 ? getmem(bytes) : nullptr);
  if (image->pixels != nullptr) std::memset(image->pixels, 255, bytes);
  return 0;
}

// Actions after which the focus stays where it is.
int takes_focus(int action) {
  static const int kKeep[] = {5, 6, 12, 27, 28, 32, 39, 40, 45, 47, 50, 53, 54, 59, 60, 61, 68};
  for (int a : kKeep) {
    if (a == action) return 0;
  }
  return 1;
}

int scale_words(DBHandle /*c*/, int* words, int count, int (*first)(int), int (*rest)(int)) {
  if (words == nullptr) return -1;
  for (int i = 0; i < count; ++i) words[i] = i < 2 ? first(words[i]) : rest(words[i]);
  return 0;
}

int screen_pos(DBHandle c, int* x, int* y) {
  int sx = kUnset, sy = kUnset;
  _ui_redraw_list_enable(_ui_krn_get_device(c));
  DBHandle target = c;
  const DBHandle parent = _ui_krn_get_db_parent(c);
  if (parent != c && _ui_krn_operation_exists(parent, UI_shown_component_Op) == 1) {
    DBHandle substitute = c;
    if (_ui_krn_class_do_operation(parent, UI_shown_component_Op, &substitute) == 0 &&
        db_key_is_valid(substitute) != 0) {
      target = substitute;
    }
  }
  // An unrealized component has no place on the screen yet: 0, 0.
  _ui_get_screen_pos(target, &sx, &sy);
  if (x != nullptr) *x = sx;
  if (y != nullptr) *y = sy;
  return 0;
}

// Out answers of the kernel's questions about the class.
int answer(ui_arg_cursor* args, int (*question)(DBHandle, int), DBHandle c) {
  const int id = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = question(c, id) == 1 ? 1 : 0;
  return 0;
}

// A sorted copy for the caller (getmem; freemem frees it) and its count.
int give_list(ui_arg_cursor* args, std::vector<int> ids) {
  auto* count = static_cast<int*>(args->next_ptr());
  auto* out = static_cast<int**>(args->next_ptr());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (count != nullptr) *count = static_cast<int>(ids.size());
  if (out != nullptr) {
    *out = ids.empty() ? nullptr : static_cast<int*>(getmem(ids.size() * sizeof(int)));
    if (*out != nullptr) std::copy(ids.begin(), ids.end(), *out);
  }
  return 0;
}

std::vector<int> from_kernel(int count, const int* list) {
  return count > 0 && list != nullptr ? std::vector<int>(list, list + count) : std::vector<int>{};
}

// The data is wide text, as _TrailData keeps it.
int write_trail(DBHandle c, const char* name, const char16_t* data) {
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("WriteTrail: No trail name given for %s", owner);
  if (data == nullptr) return fail("WriteTrail: No trail data given for %s", owner);
  if (find_entry(owner, UI_ENTRY_TRAIL, name) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "WriteTrail: A trail action named \"%s\" does not exist on %s", name,
                  path(owner));
    return -1;
  }
  _ui_attr_modify_int(owner, UI_trail_name_Attr, name);
  _ui_attr_modify_int(owner, UI_trail_data_Attr, data);
  return uires_trail_write_action(owner, kActTrail);
}

int read_trail(DBHandle c, const char* name, void* out) {
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("ReadTrail: No trail name given for %s", owner);
  if (out == nullptr) return fail("ReadTrail: No trail data given for %s", owner);
  const char* current = static_cast<const char*>(_ui_attr_retrieve_ptr(owner, UI_trail_name_Attr));
  if (current == nullptr || std::strcmp(current, name) != 0) {
    return fail("ReadTrail: Trail data does not match name for %s", owner);
  }
  return _ui_attr_inquire(owner, UI_trail_data_Attr, out) < 0 ? -1 : 0;
}

// Label, HelpText, Labels and ItemHelpText stand for their message ids.
constexpr int kMsgIdPairs[4][2] = {{UI_label_msg_id_Attr, UI_label_Attr},
                                   {UI_help_text_msg_id_Attr, UI_help_text_Attr},
                                   {UI_labels_msg_ids_Attr, UI_labels_Attr},
                                   {UI_item_help_text_msg_ids_Attr, UI_item_help_text_Attr}};
bool is_msg_id_attr(int id) {
  return id >= UI_label_msg_id_Attr && id <= UI_item_help_text_msg_ids_Attr;
}

int is_resource_attr(DBHandle c, int id) {
  int stands_for = id;
  for (const auto& pair : kMsgIdPairs) {
    if (pair[0] == id) stands_for = pair[1];
  }
  // The table's attributes but the offsets, DecoratedStyle and the message ids.
  const bool listed = id >= 1 && id < UI_ATTR_LIST_END && id != UI_horz_offset_Attr &&
                      id != UI_vert_offset_Attr && id != UI_decorated_style_Attr &&
                      !is_msg_id_attr(id);
  const bool considered =
      listed || (stands_for != id) ||
      (id >= UI_ATTR_LIST_END && id <= 735 && _ui_krn_has_component_flags(c) == 1);
  if (!considered) return 0;
  const char* name = _ui_krn_attr_name(c, stands_for);
  if (name == nullptr || name[0] == '_') return 0;
  return _ui_krn_has_attr(c, id) == 1 && db_value_on_parent(c, id) == 0 ? 1 : 0;
}

std::vector<int> resource_attrs(DBHandle c) {
  std::vector<int> ids;
  const int values = db_num_values(c);
  for (int i = values - 1; i >= 0; --i) {
    int id = -1;
    db_value_info_name(db_value_by_index(c, i), &id);
    if (id < 0 || is_resource_attr(c, id) == 0) continue;
    ids.push_back(id);
    for (const auto& pair : kMsgIdPairs) {
      if (pair[1] == id && is_resource_attr(c, pair[0]) == 1) ids.push_back(pair[0]);
    }
  }
  return ids;
}

}  // namespace

int superclass_platform_resize(DBHandle component) {
  if (superclass_windowless()) return superclass_view_geometry(component);
  const auto* parts =
      static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  if (parts == nullptr || parts[0] == nullptr) return 0;
  int visible = 1;
  const bool shown = _ui_attr_retrieve(component, UI_visible_Attr, &visible) < 0 || visible != 0;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : 0);
  return superclass_place_window(parts[0], get_int(component, UI_x_Attr),
                                 get_int(component, UI_y_Attr), get_int(component, UI_width_Attr),
                                 get_int(component, UI_height_Attr), flags) != FALSE
             ? 0
             : -1;
}

BOOL superclass_place_window(HWND window, int x, int y, int width, int height, UINT flags) {
  return IsWindow(window) != FALSE ? _uint_set_window_pos(window, nullptr, x, y, width, height, flags)
                                   : _uint_vwin_set_window_pos(window, nullptr, x, y, width, height, flags);
}

int superclass_get_component_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return get_pair(c, args, UI_width_Attr, UI_height_Attr,
                  "GetComponentSize: Arguments are NULL for %s");
}

int superclass_get_component_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return get_pair(c, args, UI_x_Attr, UI_y_Attr, "GetComponentPos: Arguments are NULL for %s");
}

int superclass_get_component_min_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return get_pair(c, args, UI_min_width_Attr, UI_min_height_Attr,
                  "GetComponentMinSize: Arguments are NULL for %s");
}

int superclass_get_component_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* rect = static_cast<int*>(args->next_ptr());
  if (rect == nullptr) return fail("GetComponentRect: Arguments are NULL for %s", c);
  const int ids[4] = {UI_x_Attr, UI_y_Attr, UI_width_Attr, UI_height_Attr};
  for (int i = 0; i < 4; ++i) rect[i] = to_app(c, get_int(c, ids[i]));
  return 0;
}

int superclass_set_component_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int w = args->next_int(), h = args->next_int();
  if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentSize: Sizing not allowed for %s", c);
  const int rect[4] = {kUnset, kUnset, w, h};
  return set_rect(c, rect);
}

int superclass_set_component_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int();
  if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentPos: Positioning not allowed for %s", c);
  const int rect[4] = {x, y, kUnset, kUnset};
  return set_rect(c, rect);
}

int superclass_set_component_anchor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int(), anchor = args->next_int();
  return anchor_pos(c, x, y, anchor);
}

int superclass_set_component_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_rect(c, static_cast<const int*>(args->next_ptr()));
}

int superclass_scale_point(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_scale, _ui_scale);
}

int superclass_scale_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_scale_delta,
                     _ui_scale_delta);
}

int superclass_scale_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return scale_words(c, static_cast<int*>(args->next_ptr()), 4, _ui_scale, _ui_scale_delta);
}

int superclass_unscale_point(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_unscale, _ui_unscale);
}

int superclass_unscale_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return scale_words(c, static_cast<int*>(args->next_ptr()), 4, _ui_unscale, _ui_unscale);
}

int superclass_get_comp_screen_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* x = static_cast<int*>(args->next_ptr());
  auto* y = static_cast<int*>(args->next_ptr());
  if (x == nullptr && y == nullptr) return fail("GetCompScreenPos: Arguments are NULL for %s", c);
  return screen_pos(c, x, y);
}

int superclass_get_comp_screen_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* rect = static_cast<int*>(args->next_ptr());
  if (rect == nullptr) return fail("GetCompScreenRect: Arguments are NULL for %s", c);
  if (screen_pos(c, &rect[0], &rect[1]) != 0) return -1;
  rect[2] = get_int(c, UI_width_Attr);
  rect[3] = get_int(c, UI_height_Attr);
  return 0;
}

int superclass_get_screen_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* rect = static_cast<ui_rect_t*>(args->next_ptr());
  if (rect == nullptr) return fail("GetScreenRect: NULL rectangle specified for %s", c);
  return _ui_get_monitor_area(c, nullptr, rect);
}

int superclass_get_action_trail_output(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  auto* on = static_cast<int*>(args->next_ptr());
  if (on == nullptr) return -1;
  const int got = operation == UI_get_action_trail_output_Op
                      ? _ui_krn_get_trail_output(c, action)
                      : _ui_krn_get_action_cmd_update(_ui_krn_get_owner(c), action);
  if (got == -1) return -1;
  *on = got;
  return 0;
}

int superclass_set_action_trail_output(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int action = args->next_int(), on = args->next_int();
  return _ui_krn_set_trail_output(c, action, on);
}

int superclass_set_action_cmd_update(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int action = args->next_int(), on = args->next_int();
  return _ui_krn_set_action_cmd_update(_ui_krn_get_owner(c), action, on);
}

int superclass_is_appl_attr(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return answer(args, _ui_krn_appl_attr_exists, c);
}

int superclass_is_operation(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return answer(args, _ui_krn_operation_exists, c);
}

int superclass_is_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return answer(args, _ui_krn_action_valid_for_class, c);
}

int superclass_get_attr_name(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int id = args->next_int();
  auto* out = static_cast<const char**>(args->next_ptr());
  const char* name = _ui_krn_attr_name(c, id);
  if (name != nullptr && is_msg_id_attr(id) && *name == '_') ++name;
  if (out != nullptr) *out = name;
  return name == nullptr && (id < 1 || id > 735) ? -1 : 0;
}

int superclass_get_help_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  args->next_ptr();
  args->next_ptr();
  auto* text = static_cast<void**>(args->next_ptr());
  if (text != nullptr) {
    *text = _ui_krn_has_attr(c, UI_help_text_Attr) == 1
                ? _ui_attr_retrieve_ptr(c, UI_help_text_Attr)
                : nullptr;
  }
  return 0;
}

int superclass_get_comp_dep_info(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* instance = static_cast<HINSTANCE*>(args->next_ptr());
  auto* main = static_cast<HWND*>(args->next_ptr());
  auto* active = static_cast<HWND*>(args->next_ptr());
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (instance != nullptr) *instance = _uint_get_instance();
  if (main != nullptr) *main = parts != nullptr ? parts[0] : nullptr;
  if (active != nullptr) *active = parts != nullptr ? parts[1] : nullptr;
  return 0;
}

int superclass_write_trail(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  return write_trail(c, name, static_cast<const char16_t*>(args->next_ptr()));
}

int superclass_read_trail(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  return read_trail(c, name, args->next_ptr());
}

int superclass_get_parent_classes(DBHandle c, int operation, ui_arg_cursor* args) {
  const int mine = _ui_krn_get_class_id(c) & 0x7F;
  std::vector<int> ids;
  if (operation == UI_get_parent_classes_Op) {
    for (int p = 0; p <= UI_MAX_CLASS_ID; ++p) {
      if (_ui_krn_child_class_allowed(p, mine) == 1) ids.push_back(p);
    }
  } else {
    const int* list = nullptr;
    const int count = _ui_krn_class_children(mine, &list);
    ids = from_kernel(count, list);
  }
  return give_list(args, ids);
}

int superclass_is_parent_class(DBHandle c, int operation, ui_arg_cursor* args) {
  const int other = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  const int mine = _ui_krn_get_class_id(c) & 0x7F;
  if (out != nullptr) {
    *out = (operation == UI_is_parent_class_Op ? _ui_krn_child_class_allowed(other, mine)
                                               : _ui_krn_child_class_allowed(mine, other)) == 1
               ? 1
               : 0;
  }
  return 0;
}

int superclass_get_appl_attrs(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int* list = nullptr;
  const int count = _ui_krn_get_appl_attrs(c, &list);
  return give_list(args, from_kernel(count, list));
}

int superclass_get_operations(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int* list = nullptr;
  const int count = _ui_krn_get_action_attr_list(c, &list);
  return give_list(args, from_kernel(count, list));
}

int superclass_get_actions(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  int* list = nullptr;
  const int count = _ui_krn_class_actions(_ui_krn_get_class_id(c) & 0x7F, &list);
  std::vector<int> ids = from_kernel(count, list);
  std::free(list);
  return give_list(args, ids);
}

int superclass_is_resource_attr(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int id = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out != nullptr) *out = is_resource_attr(c, id);
  return 0;
}

int superclass_get_resource_attrs(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return give_list(args, resource_attrs(c));
}

int superclass_get_attrs(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  std::vector<int> ids = resource_attrs(c);
  const int* list = nullptr;
  const int count = _ui_krn_get_appl_attrs(c, &list);
  for (int id : from_kernel(count, list)) {
    if (id >= 1 && id <= 735) ids.push_back(id);
  }
  return give_list(args, ids);
}

int superclass_get_attr_dependencies(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int id = args->next_int();
  const int* partners = nullptr;
  const int count = _ui_krn_attr_dependents(c, id, &partners);
  return give_list(args, from_kernel(count, partners));
}

int superclass_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  args->next_int();
  auto* rect = static_cast<int*>(args->next_ptr());
  auto* label = static_cast<void**>(args->next_ptr());
  auto* help = static_cast<void**>(args->next_ptr());
  const bool has_label = _ui_krn_has_attr(c, UI_label_Attr) == 1,
             has_help = _ui_krn_has_attr(c, UI_help_text_Attr) == 1;
  if (rect != nullptr) {
    const bool texts = has_label || has_help;
    rect[0] = rect[1] = 0;
    rect[2] = texts ? get_int(c, UI_width_Attr) : 0;
    rect[3] = texts ? get_int(c, UI_height_Attr) : 0;
  }
  if (label != nullptr) {
    *label = nullptr;
    if (has_label) _ui_attr_inquire(c, UI_label_Attr, label);
  }
  if (help != nullptr) {
    *help = nullptr;
    if (has_help) _ui_attr_inquire(c, UI_help_text_Attr, help);
  }
  return 0;
}

int superclass_inquire_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int action = args->next_int();
  auto* count = static_cast<int*>(args->next_ptr());
  auto* functions = static_cast<void***>(args->next_ptr());
  auto* users = static_cast<void***>(args->next_ptr());
  auto* clients = static_cast<void***>(args->next_ptr());
  std::vector<ui_action_entry> entries;
  if (_ui_krn_get_action_callbacks(c, action, &entries) != 0) return -1;
  const size_t n = entries.size();
  if (count != nullptr) *count = static_cast<int>(n);
  void*** outs[3] = {functions, users, clients};
  for (int k = 0; k < 3; ++k) {
    if (outs[k] == nullptr) continue;
    *outs[k] = n != 0 ? static_cast<void**>(getmem(n * sizeof(void*))) : nullptr;
    for (size_t i = 0; i < n && *outs[k] != nullptr; ++i) {
      (*outs[k])[i] = k == 0 ? reinterpret_cast<void*>(entries[i].function) : k == 1 ? entries[i].data
                                                                                       : entries[i].data2;
    }
  }
  return 0;
}

int superclass_help_enter_item(DBHandle c, int operation, ui_arg_cursor* /*args*/) {
  uit()._ui_help_event(c, operation == UI_help_enter_item_Op ? 1 : 2);
  return 0;
}

int superclass_press_defbtn(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // The host hears how many actions were queued before the press.
  const int queued = _ui_queued_action_count();
  uit()._ui_krn_press_default_button(c);
  _ui_operation_notify(queued);
  return 0;
}

int superclass_redraw_component(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return _ui_comp_redraw(c, nullptr, 0);
}

int superclass_set_timer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_timer(c, args, UI_ENTRY_TRAIL_OUTPUT);
}

int superclass_set_timer_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_timer(c, args, UI_ENTRY_TRAIL_OUTPUT | UI_ENTRY_AS_APPLICATION);
}

int superclass_kill_timer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return kill_timer(c, static_cast<const char*>(args->next_ptr()));
}

int superclass_get_timer_trail_output(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return timer_trail_output(c, args, false);
}

int superclass_set_timer_trail_output(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return timer_trail_output(c, args, true);
}

int superclass_set_trail_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_trail_action(c, args);
}

int superclass_set_app_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return push_application(c, args);
}

int superclass_get_component_image(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return component_image(c, static_cast<ui_component_image*>(args->next_ptr()));
}

int superclass_get_item_from_position(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  args->next_ptr();
  if (auto* item = static_cast<int*>(args->next_ptr()); item != nullptr) *item = 0;
  return 0;
}

int superclass_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  const int action = args->next_int();
  auto* answer = static_cast<int*>(args->next_ptr());
  if (answer != nullptr) *answer = takes_focus(action);
  return 0;
}

// clang-format off
#define UI_SUPERCLASS_OPERATIONS(X) \
  X(UI_get_component_size_Op, superclass_get_component_size) \
  X(UI_get_component_pos_Op, superclass_get_component_pos) \
  X(UI_get_component_min_size_Op, superclass_get_component_min_size) \
  X(UI_get_component_rect_Op, superclass_get_component_rect) \
  X(UI_set_component_size_Op, superclass_set_component_size) \
  X(UI_set_component_pos_Op, superclass_set_component_pos) \
  X(UI_set_component_anchor_pos_Op, superclass_set_component_anchor_pos) \
  X(UI_set_component_rect_Op, superclass_set_component_rect) \
  X(UI_scale_point_Op, superclass_scale_point) \
  X(UI_scale_size_Op, superclass_scale_size) \
  X(UI_scale_rect_Op, superclass_scale_rect) \
  X(UI_unscale_point_Op, superclass_unscale_point) \
  X(UI_unscale_size_Op, superclass_unscale_point) \
  X(UI_unscale_rect_Op, superclass_unscale_rect) \
  X(UI_get_comp_screen_pos_Op, superclass_get_comp_screen_pos) \
  X(UI_get_comp_screen_rect_Op, superclass_get_comp_screen_rect) \
  X(UI_get_screen_rect_Op, superclass_get_screen_rect) \
  X(UI_get_action_trail_output_Op, superclass_get_action_trail_output) \
  X(UI_get_action_cmd_update_Op, superclass_get_action_trail_output) \
  X(UI_set_action_trail_output_Op, superclass_set_action_trail_output) \
  X(UI_set_action_cmd_update_Op, superclass_set_action_cmd_update) \
  X(UI_is_appl_attr_Op, superclass_is_appl_attr) \
  X(UI_is_operation_Op, superclass_is_operation) \
  X(UI_is_action_Op, superclass_is_action) \
  X(UI_get_attr_name_Op, superclass_get_attr_name) \
  X(UI_write_trail_Op, superclass_write_trail) \
  X(UI_read_trail_Op, superclass_read_trail) \
  X(UI_get_parent_classes_Op, superclass_get_parent_classes) \
  X(UI_get_child_classes_Op, superclass_get_parent_classes) \
  X(UI_is_parent_class_Op, superclass_is_parent_class) \
  X(UI_is_child_class_Op, superclass_is_parent_class) \
  X(UI_get_appl_attrs_Op, superclass_get_appl_attrs) \
  X(UI_get_operations_Op, superclass_get_operations) \
  X(UI_get_actions_Op, superclass_get_actions) \
  X(UI_is_resource_attr_Op, superclass_is_resource_attr) \
  X(UI_get_resource_attrs_Op, superclass_get_resource_attrs) \
  X(UI_get_attrs_Op, superclass_get_attrs) \
  X(UI_get_attr_dependencies_Op, superclass_get_attr_dependencies) \
  X(UI_redraw_component_Op, superclass_redraw_component) \
  X(UI_set_timer_Op, superclass_set_timer) \
  X(UI_set_timer_action_Op, superclass_set_timer_action) \
  X(UI_kill_timer_Op, superclass_kill_timer) \
  X(UI_get_timer_trail_output_Op, superclass_get_timer_trail_output) \
  X(UI_set_timer_trail_output_Op, superclass_set_timer_trail_output) \
  X(UI_set_trail_action_Op, superclass_set_trail_action) \
  X(UI_set_app_action_Op, superclass_set_app_action) \
  X(UI_get_component_image_Op, superclass_get_component_image)
#define UI_SUPERCLASS_UNLISTED_OPERATIONS(X) \
  X(UI_get_help_text_Op, superclass_get_help_text) \
  X(UI_get_comp_dep_info_Op, superclass_get_comp_dep_info) \
  X(UI_get_display_text_Op, superclass_get_display_text) \
  X(UI_inquire_action_Op, superclass_inquire_action) \
  X(UI_help_enter_item_Op, superclass_help_enter_item) \
  X(UI_help_leave_item_Op, superclass_help_enter_item) \
  X(UI_press_defbtn_Op, superclass_press_defbtn) \
  X(UI_get_item_from_position_Op, superclass_get_item_from_position) \
  X(UI_take_focus_on_action_Op, superclass_take_focus_on_action)
// clang-format on

UI_OP_TABLE_DEFINE(kSuperclassOps, UI_SUPERCLASS_OPERATIONS, UI_SUPERCLASS_UNLISTED_OPERATIONS)

int superclass_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kSuperclassOps_rows, superclass_extra_operation, c, operation, args);
}

int superclass_register_operations(DBHandle class_key) {
  return _ui_krn_add_action_attrs(class_key, kSuperclassOps_listed, static_cast<int>(std::size(kSuperclassOps_listed)));
}
