// The superclass's operations: geometry in application units, the scaling
// conversions, timers, trail actions and application actions, the
// component image without graphics, and the answers every component gives.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "superclass_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/env_helpers.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

constexpr int kUnset = -32768;

const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}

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
  return _ui_attr_retrieve(_ui_krn_get_db_parent(c), kAttrHighDpi, &high_dpi) >= 0 && high_dpi == 0;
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
  const int x = rect[0] == kUnset ? get_int(c, kAttrX) : to_pixels(c, rect[0]);
  const int y = rect[1] == kUnset ? get_int(c, kAttrY) : to_pixels(c, rect[1]);
  const int old_w = get_int(c, kAttrWidth), old_h = get_int(c, kAttrHeight);
  const int w = rect[2] < 0 ? old_w : to_pixels(c, rect[2]);
  const int h = rect[3] < 0 ? old_h : to_pixels(c, rect[3]);
  bool width_failed = false;
  if (const int min_w = get_int(c, kAttrMinWidth); w < min_w) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetComponentRect: Cannot set width of %s to be less than minimum width (%d)",
                  path(c), min_w);
    width_failed = true;
  }
  if (const int min_h = get_int(c, kAttrMinHeight); h < min_h) {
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
    put_int(c, kAttrX, x);
    put_int(c, kAttrY, y);
    put_int(c, kAttrResized, 0);
    const int size[2] = {w, h};
    _ui_krn_child_resize(c, size);
    return 0;
  }
  put_int(c, kAttrX, x);
  put_int(c, kAttrY, y);
  put_int(c, kAttrWidth, w);
  put_int(c, kAttrHeight, h);
  return 0;
}

int anchor_pos(DBHandle c, int x, int y, int anchor) {
  if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentAnchorPos: Positioning not allowed for %s", c);
  const int w = to_app(c, get_int(c, kAttrWidth)), h = to_app(c, get_int(c, kAttrHeight));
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
  const int w = get_int(c, kAttrWidth), h = get_int(c, kAttrHeight);
  // A size that is not set leaves nothing to picture.
  if (w < 0 || h < 0) return -1;
  image->format = 23;
  image->width = w;
  image->height = h;
  image->bits_per_pixel = 8;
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
  if (parent != c && _ui_krn_operation_exists(parent, 2278) == 1) {
    DBHandle substitute = c;
    if (_ui_krn_class_do_operation(parent, 2278, &substitute) == 0 && db_key_is_valid(substitute) != 0) {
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
  _ui_attr_modify_int(owner, kAttrTrailName, name);
  _ui_attr_modify_int(owner, kAttrTrailData, data);
  return uires_trail_write_action(owner, kActTrail);
}

int read_trail(DBHandle c, const char* name, void* out) {
  const DBHandle owner = _ui_krn_get_owner(c);
  if (name == nullptr || *name == '\0') return fail("ReadTrail: No trail name given for %s", owner);
  if (out == nullptr) return fail("ReadTrail: No trail data given for %s", owner);
  const char* current = static_cast<const char*>(_ui_attr_retrieve_ptr(owner, kAttrTrailName));
  if (current == nullptr || std::strcmp(current, name) != 0) {
    return fail("ReadTrail: Trail data does not match name for %s", owner);
  }
  return _ui_attr_inquire(owner, kAttrTrailData, out) < 0 ? -1 : 0;
}

// Label, HelpText, Labels and ItemHelpText stand for their message ids.
constexpr int kMsgIdPairs[4][2] = {{455, 2}, {456, 25}, {457, 68}, {458, 41}};

int is_resource_attr(DBHandle c, int id) {
  int stands_for = id;
  for (const auto& pair : kMsgIdPairs) {
    if (pair[0] == id) stands_for = pair[1];
  }
  const bool considered = (id >= 1 && id <= 56) || (id >= 59 && id <= 328) || (id >= 330 && id <= 454) ||
                          (id >= 459 && id <= 558) ||
                          (stands_for != id) || (id >= 559 && id <= 735 && _ui_krn_has_component_flags(c) == 1);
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
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, kAttrClassParts));
  if (parts == nullptr || parts[0] == nullptr) return 0;
  int visible = 1;
  const bool shown = _ui_attr_retrieve(component, kAttrVisible, &visible) < 0 || visible != 0;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : 0);
  return superclass_place_window(parts[0], get_int(component, kAttrX), get_int(component, kAttrY),
                                 get_int(component, kAttrWidth), get_int(component, kAttrHeight), flags) != FALSE
             ? 0
             : -1;
}

BOOL superclass_place_window(HWND window, int x, int y, int width, int height, UINT flags) {
  return IsWindow(window) != FALSE ? _uint_set_window_pos(window, nullptr, x, y, width, height, flags)
                                   : _uint_vwin_set_window_pos(window, nullptr, x, y, width, height, flags);
}

int superclass_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  switch (operation) {
    case 2003: return get_pair(c, args, kAttrWidth, kAttrHeight, "GetComponentSize: Arguments are NULL for %s");
    case 2155: return get_pair(c, args, kAttrX, kAttrY, "GetComponentPos: Arguments are NULL for %s");
    case 2218:
      return get_pair(c, args, kAttrMinWidth, kAttrMinHeight, "GetComponentMinSize: Arguments are NULL for %s");
    case 2296: {
      auto* rect = static_cast<int*>(args->next_ptr());
      if (rect == nullptr) return fail("GetComponentRect: Arguments are NULL for %s", c);
      const int ids[4] = {kAttrX, kAttrY, kAttrWidth, kAttrHeight};
      for (int i = 0; i < 4; ++i) rect[i] = to_app(c, get_int(c, ids[i]));
      return 0;
    }
    case 2156: {
      const int w = args->next_int(), h = args->next_int();
      if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentSize: Sizing not allowed for %s", c);
      const int rect[4] = {kUnset, kUnset, w, h};
      return set_rect(c, rect);
    }
    case 2157: {
      const int x = args->next_int(), y = args->next_int();
      if (_ui_krn_can_set_size_pos(c) == 0) return fail("SetComponentPos: Positioning not allowed for %s", c);
      const int rect[4] = {x, y, kUnset, kUnset};
      return set_rect(c, rect);
    }
    case 2158: {
      const int x = args->next_int(), y = args->next_int(), anchor = args->next_int();
      return anchor_pos(c, x, y, anchor);
    }
    case 2297: return set_rect(c, static_cast<const int*>(args->next_ptr()));
    case 2380: return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_scale, _ui_scale);
    case 2381: return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_scale_delta, _ui_scale_delta);
    case 2382: return scale_words(c, static_cast<int*>(args->next_ptr()), 4, _ui_scale, _ui_scale_delta);
    case 2383:
    case 2384: return scale_words(c, static_cast<int*>(args->next_ptr()), 2, _ui_unscale, _ui_unscale);
    case 2385: return scale_words(c, static_cast<int*>(args->next_ptr()), 4, _ui_unscale, _ui_unscale);
    case 2005: {
      auto* x = static_cast<int*>(args->next_ptr());
      auto* y = static_cast<int*>(args->next_ptr());
      if (x == nullptr && y == nullptr) return fail("GetCompScreenPos: Arguments are NULL for %s", c);
      return screen_pos(c, x, y);
    }
    case 2348: {
      auto* rect = static_cast<int*>(args->next_ptr());
      if (rect == nullptr) return fail("GetCompScreenRect: Arguments are NULL for %s", c);
      if (screen_pos(c, &rect[0], &rect[1]) != 0) return -1;
      rect[2] = get_int(c, kAttrWidth);
      rect[3] = get_int(c, kAttrHeight);
      return 0;
    }
    case 2268: {
      auto* rect = static_cast<ui_rect_t*>(args->next_ptr());
      if (rect == nullptr) return fail("GetScreenRect: NULL rectangle specified for %s", c);
      return _ui_get_monitor_area(c, nullptr, rect);
    }
    case 2250:
    case 2298: {
      const int action = args->next_int();
      auto* on = static_cast<int*>(args->next_ptr());
      if (on == nullptr) return -1;
      const int got = operation == 2250 ? _ui_krn_get_trail_output(c, action)
                                        : _ui_krn_get_action_cmd_update(_ui_krn_get_owner(c), action);
      if (got == -1) return -1;
      *on = got;
      return 0;
    }
    case 2251: {
      const int action = args->next_int(), on = args->next_int();
      return _ui_krn_set_trail_output(c, action, on);
    }
    case 2299: {
      const int action = args->next_int(), on = args->next_int();
      return _ui_krn_set_action_cmd_update(_ui_krn_get_owner(c), action, on);
    }
    case 2181: return answer(args, _ui_krn_appl_attr_exists, c);
    case 2360: return answer(args, _ui_krn_operation_exists, c);
    case 2361: return answer(args, _ui_krn_action_valid_for_class, c);
    case 2362: {
      const int id = args->next_int();
      auto* out = static_cast<const char**>(args->next_ptr());
      const char* name = _ui_krn_attr_name(c, id);
      if (name != nullptr && id >= 455 && id <= 458 && *name == '_') ++name;
      if (out != nullptr) *out = name;
      return name == nullptr && (id < 1 || id > 735) ? -1 : 0;
    }
    case 2113: {
      args->next_ptr();
      args->next_ptr();
      auto* text = static_cast<void**>(args->next_ptr());
      if (text != nullptr) *text = _ui_krn_has_attr(c, kAttrHelpText) == 1 ? _ui_attr_retrieve_ptr(c, kAttrHelpText) : nullptr;
      return 0;
    }
    case 2092: {
      auto* instance = static_cast<HINSTANCE*>(args->next_ptr());
      auto* main = static_cast<HWND*>(args->next_ptr());
      auto* active = static_cast<HWND*>(args->next_ptr());
      const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, kAttrClassParts));
      if (instance != nullptr) *instance = _uint_get_instance();
      if (main != nullptr) *main = parts != nullptr ? parts[0] : nullptr;
      if (active != nullptr) *active = parts != nullptr ? parts[1] : nullptr;
      return 0;
    }
    case 2262: {
      const auto* name = static_cast<const char*>(args->next_ptr());
      return write_trail(c, name, static_cast<const char16_t*>(args->next_ptr()));
    }
    case 2261: {
      const auto* name = static_cast<const char*>(args->next_ptr());
      return read_trail(c, name, args->next_ptr());
    }
    case 2370:
    case 2372: {
      const int mine = _ui_krn_get_class_id(c) & 0x7F;
      std::vector<int> ids;
      if (operation == 2370) {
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
    case 2371:
    case 2373: {
      const int other = args->next_int();
      auto* out = static_cast<int*>(args->next_ptr());
      const int mine = _ui_krn_get_class_id(c) & 0x7F;
      if (out != nullptr) {
        *out = (operation == 2371 ? _ui_krn_child_class_allowed(other, mine) : _ui_krn_child_class_allowed(mine, other)) == 1
                   ? 1
                   : 0;
      }
      return 0;
    }
    case 2357: {
      const int* list = nullptr;
      const int count = _ui_krn_get_appl_attrs(c, &list);
      return give_list(args, from_kernel(count, list));
    }
    case 2358: {
      const int* list = nullptr;
      const int count = _ui_krn_get_action_attr_list(c, &list);
      return give_list(args, from_kernel(count, list));
    }
    case 2359: {
      int* list = nullptr;
      const int count = _ui_krn_class_actions(_ui_krn_get_class_id(c) & 0x7F, &list);
      std::vector<int> ids = from_kernel(count, list);
      std::free(list);
      return give_list(args, ids);
    }
    case 2354: {
      const int id = args->next_int();
      auto* out = static_cast<int*>(args->next_ptr());
      if (out != nullptr) *out = is_resource_attr(c, id);
      return 0;
    }
    case 2356: return give_list(args, resource_attrs(c));
    case 2355: {
      std::vector<int> ids = resource_attrs(c);
      const int* list = nullptr;
      const int count = _ui_krn_get_appl_attrs(c, &list);
      for (int id : from_kernel(count, list)) {
        if (id >= 1 && id <= 735) ids.push_back(id);
      }
      return give_list(args, ids);
    }
    case 2366: {
      const int id = args->next_int();
      const int* partners = nullptr;
      const int count = _ui_krn_attr_dependents(c, id, &partners);
      return give_list(args, from_kernel(count, partners));
    }
    case 2309: {
      args->next_int();
      auto* rect = static_cast<int*>(args->next_ptr());
      auto* label = static_cast<void**>(args->next_ptr());
      auto* help = static_cast<void**>(args->next_ptr());
      const bool has_label = _ui_krn_has_attr(c, 2) == 1, has_help = _ui_krn_has_attr(c, kAttrHelpText) == 1;
      if (rect != nullptr) {
        const bool texts = has_label || has_help;
        rect[0] = rect[1] = 0;
        rect[2] = texts ? get_int(c, kAttrWidth) : 0;
        rect[3] = texts ? get_int(c, kAttrHeight) : 0;
      }
      if (label != nullptr) {
        *label = nullptr;
        if (has_label) _ui_attr_inquire(c, 2, label);
      }
      if (help != nullptr) {
        *help = nullptr;
        if (has_help) _ui_attr_inquire(c, kAttrHelpText, help);
      }
      return 0;
    }
    case 2338: {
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
    case 2244:
    case 2245: uit()._ui_help_event(c, operation == 2244 ? 1 : 2); return 0;
    case 2143: {
      // The host hears how many actions were queued before the press.
      const int queued = _ui_queued_action_count();
      uit()._ui_krn_press_default_button(c);
      _ui_operation_notify(queued);
      return 0;
    }
    case 2142: return _ui_comp_redraw(c, nullptr, 0);
    case 2216: return set_timer(c, args, UI_ENTRY_TRAIL_OUTPUT);
    case 2369: return set_timer(c, args, UI_ENTRY_TRAIL_OUTPUT | UI_ENTRY_AS_APPLICATION);
    case 2217: return kill_timer(c, static_cast<const char*>(args->next_ptr()));
    case 2374: return timer_trail_output(c, args, false);
    case 2375: return timer_trail_output(c, args, true);
    case 2260: return set_trail_action(c, args);
    case 2365: return push_application(c, args);
    case 2294: return component_image(c, static_cast<ui_component_image*>(args->next_ptr()));
    case 2101: {
      args->next_ptr();
      if (auto* item = static_cast<int*>(args->next_ptr()); item != nullptr) *item = 0;
      return 0;
    }
    case 2137: {
      const int action = args->next_int();
      auto* answer = static_cast<int*>(args->next_ptr());
      if (answer != nullptr) *answer = takes_focus(action);
      return 0;
    }
    default: return superclass_extra_operation(c, operation, args);
  }
}
