// Drag and drop: the drag's state and data, the start rule, the state
// machine and the notifications of the drop target and the source.
#include "uiplatform/dragdrop.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/zfa.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

namespace {

constexpr int kActDrag = UI_Drag_Action, kActDrop = UI_Drop_Action,
              kActDragOver = UI_DragOver_Action, kActDropOverNothing = UI_DropOverNothing_Action,
              kActDragFinished = UI_DragFinished_Action, kActDragEnter = UI_DragEnter_Action,
              kActDragLeave = UI_DragLeave_Action, kActDragOverNothing = UI_DragOverNothing_Action;
constexpr int kNoValue = -32768;
constexpr char kArrowImage[] = "UI arrow cursor image";
constexpr char kIllegalImage[] = "UI illegal cursor image";

struct dnd_state {
  int type = 0;
  std::u16string text;
  ui_dnd_image_t image{0, 0, 0, 0, -1, -1, nullptr};
  std::vector<std::string> files;
  std::string image_name;  // an image a trail names
  DBHandle reference = DB_HANDLE_ERROR;
  DBHandle source = DB_HANDLE_ERROR;
  DBHandle target = DB_HANDLE_ERROR;
  DBHandle resolved = DB_HANDLE_ERROR;  // the component the target was resolved for
  DBHandle armed = DB_HANDLE_ERROR;
  ui_arg_rect armed_rect{0, 0, 0, 0};
  POINT pointer{0, 0};
  POINT offset{0, 0};
  int action = 0;
  int zone = 1;
  int saved_capture = 1;
  std::string copy_name, refuse_name;
  bool copy_named = false, refuse_named = false;
  HCURSOR copy = nullptr, refuse = nullptr, current = nullptr;
  // What the trail rows hand out.
  std::vector<const char*> file_words;
  std::string pair[2];
  const char* pair_words[2] = {nullptr, nullptr};
};

dnd_state g;

// ---- The back ends ----

int none_register(HWND, int) { return 0; }
int none_revoke(HWND) { return 0; }
int none_grab(int) { return 0; }
int none_cursor(HCURSOR) { return 0; }
int refused_register(HWND, int) { return -1; }
int refused_revoke(HWND) { return -1; }
int refused_grab(int) { return -1; }
int refused_cursor(HCURSOR) { return -1; }

constexpr ui_dnd_backend kNoGraphics{none_register, none_revoke, none_grab, none_cursor};
constexpr ui_dnd_backend kRefused{refused_register, refused_revoke, refused_grab, refused_cursor};
constexpr ui_dnd_backend kWin32{_uint_dnd_register, _uint_dnd_revoke, _uint_dragdrop_grab, _uint_dnd_set_cursor};

// The windowless mode draws in the same windows as the Windows row.
ui_dnd_backend g_backends[5] = {kNoGraphics, kRefused, kWin32, kRefused, kWin32};

const ui_dnd_backend& backend() {
  const int type = _ui_display_type();
  return g_backends[type >= 0 && type < 5 ? type : 1];
}

// ---- Helpers ----

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }
bool has(DBHandle c, int attribute) {
  return live(c) && db_value_by_name(c, attribute) != DB_HANDLE_ERROR;
}
int int_attr(DBHandle c, int attribute, int absent) {
  return has(c, attribute) ? _ui_attr_retrieve_int(c, attribute) : absent;
}

void drain() {
  while (_ui_queued_action_count() > 0 && _ui_process_queued_action() != 0) {
  }
}

// An action with a bound callback, then the queued actions.
void run_bound(DBHandle c, int action) {
  if (!live(c) || _ui_krn_action_is_set(c, action) != 1) return;
  _ui_krn_do_action(c, action);
  drain();
}

HCURSOR cursor_of(const char* image) { return static_cast<HCURSOR>(_ui_cursor_by_name(image)); }

void show_cursor(HCURSOR wanted) {
  if (wanted == g.current) return;
  g.current = wanted;
  backend().set_cursor(wanted);
}

// A cursor from a kept image name, the default image's without one or
// when the image gives none.
HCURSOR resolve_cursor(bool named, const std::string& name, const char* fallback) {
  HCURSOR c = named && !name.empty() ? cursor_of(name.c_str()) : nullptr;
  return c != nullptr ? c : cursor_of(fallback);
}

void relative() {
  g.pointer.x -= g.offset.x;
  g.pointer.y -= g.offset.y;
}
void absolute() {
  g.pointer.x += g.offset.x;
  g.pointer.y += g.offset.y;
}

void free_image() {
  freemem(g.image.pixels);
  g.image = {0, 0, 0, 0, -1, -1, nullptr};
}

char* copy_text(const std::string& s) {
  auto* out = static_cast<char*>(getmem(s.size() + 1));
  if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

DBHandle target_for(DBHandle c) { return c == g.resolved ? g.target : _ui_dnd_drop_target_of(c); }

// The target leaves: its position, the zone and DragLeave when it accepts.
void leave_target(DBHandle t) {
  if (_ui_dnd_accepts_type(t) == 0) return;
  _ui_krn_class_do_operation(t, UI_drag_leave_Op, static_cast<int>(g.pointer.x),
                             static_cast<int>(g.pointer.y));
  _ui_dnd_set_drop_zone(t);
  run_bound(t, kActDragLeave);
}

void dismiss_menus() { _ui_krn_dismiss_menus_above(DB_HANDLE_ERROR, DB_HANDLE_ERROR); }

// Whether the target under the pointer takes a drop; the cursor to match.
void choose_cursor(int answer) {
  const bool allowed = answer == 1 && _ui_dnd_is_drop_site(g.target) != 0;
  show_cursor(allowed ? g.copy : g.refuse);
}

void tell_source_position() {
  if (!live(g.source)) return;
  _ui_krn_class_do_operation(g.source, UI_drag_moved_Op, static_cast<int>(g.pointer.x + g.offset.x),
                             static_cast<int>(g.pointer.y + g.offset.y));
}

void start(DBHandle c) {
  _ui_dnd_clear_data();
  g.reference = g.source = c;
  g.type = 8;
  _ui_krn_class_do_operation(c, UI_drag_start_Op);
  _ui_dnd_notify(c, 27);
  if (int_attr(c, UI_valid_drag_site_Attr, 0) == 0) {
    _ui_dnd_event(c, 54);
    return;
  }
  const char* drag = has(c, UI_drag_cursor_Attr)
                         ? static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_drag_cursor_Attr))
                         : nullptr;
  const char* illegal =
      has(c, UI_illegal_drag_cursor_Attr)
          ? static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_illegal_drag_cursor_Attr))
          : nullptr;
  g.copy_named = drag != nullptr && *drag != 0 && cursor_of(drag) != nullptr;
  g.copy_name = g.copy_named ? drag : "";
  g.refuse_named = illegal != nullptr && *illegal != 0 && cursor_of(illegal) != nullptr;
  g.refuse_name = g.refuse_named ? illegal : "";
  g.copy = resolve_cursor(g.copy_named, g.copy_name, kArrowImage);
  g.refuse = resolve_cursor(g.refuse_named, g.refuse_name, kIllegalImage);
  g.current = g.copy;
  backend().grab(1);
  g.saved_capture = _ui_set_capture_mode(0);
  uit()._ui_help_event(c, 4);
  _ui_get_cursor_pos(&g.pointer);
  g.action = 0;
  _ui_dnd_event(c, 50);
}

void finish(DBHandle c) {
  g.resolved = g.target = g.source = DB_HANDLE_ERROR;
  if (live(c)) _ui_krn_class_do_operation(c, UI_redraw_Op);
  if (g.saved_capture != 0) _ui_set_capture_mode(1);
  g.copy_name.clear();
  g.refuse_name.clear();
  g.copy_named = g.refuse_named = false;
  g.copy = g.refuse = g.current = nullptr;
  backend().grab(0);
  run_bound(c, kActDragFinished);
}

void leave() {
  const POINT kept = g.pointer;
  relative();
  leave_target(g.target);
  g.pointer = kept;
  g.copy = resolve_cursor(g.copy_named, g.copy_name, kArrowImage);
  g.refuse = resolve_cursor(g.refuse_named, g.refuse_name, kIllegalImage);
}

// A dropped name made whole against the current directory: its directory
// part combined with it, then its name part; as given when a step fails.
std::string resolved_name(const std::string& name) {
  Zfa* cur = zfa_cur_dir();
  if (cur == nullptr) return name;
  Zfa* z = zfa_new_from_name(name.c_str());
  if (z == nullptr) return name;
  char part[ZFA_NAME_SIZE] = "", dir[ZFA_NAME_SIZE] = "", native[ZFA_NAME_SIZE] = "";
  bool ok = zfa_get_obj_type(z) == -5 || zfa_get_file_name(z, 56, part) == ZFA_OK;
  ok = ok && zfa_get_file_name(z, 7, dir) == ZFA_OK && zfa_put_name(z, dir) == ZFA_OK;
  Zfa* combined = ok ? zfa_duplicate(z) : nullptr;
  ok = combined != nullptr && zfa_put_name_rel(combined, cur, dir) == ZFA_OK &&
       zfa_to_native_path(combined, native) == ZFA_OK;
  std::string out = ok ? std::string(native) + part : std::string();
  if (combined != nullptr) zfa_free_zel_file(&combined);
  zfa_free_zel_file(&z);
  return out.empty() || native[0] == 0 ? name : out;
}

// ---- Rows of the global operations ----

int row_get_point(ui_arg_point* out, const POINT& p) {
  if (out == nullptr) return -1;
  *out = {static_cast<int>(p.x), static_cast<int>(p.y)};
  return 0;
}

int row_set_position(const ui_arg_point* start, const ui_arg_point* offset, int state, int action) {
  if (start != nullptr) g.pointer = {start->x, start->y};
  if (offset != nullptr) g.offset = {offset->x, offset->y};
  g.zone = state;
  g.action = action;
  return 0;
}

int row_set_trail_data(int kind, const void* data, int count) {
  _ui_dnd_clear_data();
  switch (kind) {
    case 1: _ui_dnd_set_data(1, static_cast<const WCHAR*>(data)); return 0;
    case 2:
      g.image_name = data != nullptr ? static_cast<const char*>(data) : "";
      g.type = 2;
      return 0;
    case 4: _ui_dnd_set_data(4, count, static_cast<const char* const*>(data), 0); return 0;
    case 8: {
      const auto* names = static_cast<const char* const*>(data);
      if (names == nullptr || count != 2) return -1;
      _ui_dnd_set_data(8, names[0], names[1]);
      return 0;
    }
    default: return kind == 0 ? 0 : -1;
  }
}

int row_get_trail_data(int* kind, const void** data, int* count) {
  if (kind == nullptr || data == nullptr || count == nullptr) return -1;
  *kind = g.type;
  *data = nullptr;
  *count = 0;
  switch (g.type) {
    case 1: *data = g.text.c_str(), *count = 1; break;
    case 2:
      if (!g.image_name.empty()) *data = g.image_name.c_str(), *count = 1;
      break;
    case 4:
      g.file_words.clear();
      for (const std::string& f : g.files) g.file_words.push_back(f.c_str());
      *data = g.file_words.data(), *count = static_cast<int>(g.file_words.size());
      break;
    case 8: {
      const DBHandle device = live(g.reference) ? _ui_krn_get_device(g.reference) : DB_HANDLE_ERROR;
      g.pair[0] = live(device) ? db_key_name(device) : "";
      g.pair[1] = live(g.reference) ? db_key_name(g.reference) : "";
      g.pair_words[0] = g.pair[0].c_str();
      g.pair_words[1] = g.pair[1].c_str();
      *data = g.pair_words, *count = 2;
      break;
    }
    default: break;
  }
  return 0;
}

// The parent may name another component as the drag site (the component
// goes as a pointer-sized word: the classes read it so).
void offer_drag_site(DBHandle component, DBHandle* site) {
  const DBHandle parent = _ui_krn_get_parent(component);
  if (live(parent) && parent != component) {
    _ui_krn_class_do_operation(parent, UI_drag_source_Op, static_cast<intptr_t>(component), site);
  }
}

}  // namespace

// ---- Arming and starting ----

void _ui_dnd_arm(DBHandle component, const ui_arg_rect* rect) {
  if (g.source != DB_HANDLE_ERROR) return;
  // No component: the button went up before a drag started.
  if (component == 0 || component == DB_HANDLE_ERROR) {
    g.armed = DB_HANDLE_ERROR;
    return;
  }
  if (!live(component)) return;
  DBHandle c = component;
  if (_ui_krn_get_device(c) != c) offer_drag_site(component, &c);
  g.armed = c;
  g.armed_rect = rect != nullptr ? *rect
                                 : ui_arg_rect{0, 0, int_attr(c, UI_width_Attr, 0),
                                               int_attr(c, UI_height_Attr, 0)};
}

int _ui_dnd_check_start(DBHandle component, int x, int y) {
  if (g.source != DB_HANDLE_ERROR || component == DB_HANDLE_ERROR || !live(component)) return -1;
  DBHandle c = component;
  if (_ui_krn_get_device(c) != c) {
    offer_drag_site(component, &c);
    if (c == DB_HANDLE_ERROR || !live(c)) return -1;
  }
  bool starts = x == kNoValue || y == kNoValue;
  if (!starts && c == g.armed) {
    const ui_arg_rect& r = g.armed_rect;
    starts = x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height;
  }
  if (!starts) return -1;
  if (int_attr(c, UI_valid_drag_site_Attr, 0) == 0) return -1;
  const DBHandle device = _ui_krn_get_device(c);
  if (!live(device) || _ui_krn_is_realized(device) != 1 || int_attr(device, UI_mapped_Attr, 0) == 0)
    return -1;
  g.armed = DB_HANDLE_ERROR;
  _ui_dnd_event(c, 27);
  return 0;
}

// ---- The state machine ----

int _ui_dnd_event(DBHandle component, int code) {
  switch (code) {
    case 27: start(component); break;
    case 28:
      leave();
      dismiss_menus();
      if (_ui_dnd_accepts_type(g.target) != 0) {
        _ui_dnd_notify(g.resolved, 28);
      } else {
        g.offset = {0, 0};
        run_bound(g.source, kActDropOverNothing);
      }
      finish(g.source);
      break;
    case 40:
      leave();
      dismiss_menus();
      finish(g.source);
      break;
    case 50:
      if (component == g.resolved) {
        choose_cursor(_ui_dnd_notify(component, 50));
      } else {
        leave();
        choose_cursor(_ui_dnd_notify(component, 59));
      }
      tell_source_position();
      break;
    case 54: finish(component); break;
    case 59: choose_cursor(_ui_dnd_notify(component, 59)); break;
    case 60: leave(); break;
    default: break;
  }
  return 0;
}

int _ui_dnd_notify(DBHandle component, int code) {
  const DBHandle c = component;
  switch (code) {
    case 27: run_bound(c, kActDrag); return 1;
    case 59:
    case 50: {
      DBHandle t = DB_HANDLE_ERROR;
      if (code == 59) {
        g.resolved = c;
        if (c == DB_HANDLE_ERROR) {
          g.offset = {0, 0};
          g.target = DB_HANDLE_ERROR;
        } else {
          t = _ui_dnd_drop_target_of(c);
          const DBHandle placed = live(c) && _ui_krn_is_sub_component(c) == 1 && t != _ui_krn_get_owner(c) ? c : t;
          int x = 0, y = 0;
          if (live(placed) &&
              _ui_krn_class_do_operation(placed, UI_get_comp_screen_pos_Op, &x, &y) == 0) {
            g.offset = {x, y};
          } else {
            g.offset = {0, 0};
          }
          g.target = t;
        }
        t = g.target;
      } else {
        t = target_for(c);
      }
      relative();
      const int kept = _ui_set_capture_mode(0);
      int answer = _ui_dnd_accepts_type(t);
      if (answer != 0) {
        if (_ui_top_active_menu() == DB_HANDLE_ERROR) {
          const DBHandle device = _ui_krn_get_device(t);
          if (live(device)) _ui_krn_class_do_operation(device, UI_activate_dialog_Op);
        }
        _ui_krn_class_do_operation(t, code == 59 ? UI_drag_hover_Op : UI_drag_over_Op,
                                   static_cast<int>(g.pointer.x), static_cast<int>(g.pointer.y),
                                   &answer);
        _ui_dnd_set_drop_zone(t);
        run_bound(t, code == 59 ? kActDragEnter : kActDragOver);
      }
      if (answer == 0) {
        absolute();
        g.offset = {0, 0};
        _ui_dnd_handle_drag_menu(t);
        backend().set_cursor(g.current);
        run_bound(g.source, kActDragOverNothing);
      }
      if (kept != 0) _ui_set_capture_mode(1);
      return answer;
    }
    case 60: {
      const DBHandle t = target_for(c);
      relative();
      leave_target(t);
      return 1;
    }
    case 28: {
      const DBHandle t = target_for(c);
      relative();
      _ui_dnd_set_drop_zone(t);
      const int queued = _ui_queued_action_count();
      if (live(t)) _ui_krn_do_action(t, kActDrop);
      _ui_operation_notify(queued);
      return 1;
    }
    case 53:
      g.offset = {0, 0};
      run_bound(c, code);
      return 1;
    case 54: run_bound(c, code); return 1;
    default: return 1;
  }
}

// ---- Data ----

int _ui_dnd_set_data(int type, ...) {
  va_list list;
  va_start(list, type);
  ui_arg_cursor args(list);
  va_end(list);
  return _ui_dnd_set_data_v(type, &args);
}

int _ui_dnd_set_data_v(int type, ui_arg_cursor* args) {
  _ui_dnd_clear_data();
  switch (type) {
    case 1: {
      const auto* text = static_cast<const WCHAR*>(args->next_ptr());
      g.text = text != nullptr ? text : u"";
      g.type = 1;
      break;
    }
    case 2: {
      const auto* image = static_cast<const ui_dnd_image_t*>(args->next_ptr());
      if (image == nullptr || (image->flags & 23) != 23 || image->width <= 0 || image->height <= 0 ||
          image->depth <= 0 || image->pixels == nullptr) {
        break;
      }
      // Sizes come from other programs: checked in 64 bits against the cap.
      const uint64_t bytes = uint64_t{static_cast<uint32_t>(image->width)} * static_cast<uint32_t>(image->height) * 4;
      if (bytes > UI_DND_IMAGE_CAP) break;
      auto* pixels = static_cast<unsigned char*>(getmem(static_cast<size_t>(bytes)));
      if (pixels == nullptr) break;
      std::memcpy(pixels, image->pixels, static_cast<size_t>(bytes));
      g.image = *image;
      g.image.pixels = pixels;
      g.type = 2;
      break;
    }
    case 4: {
      const int count = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      const int resolve = args->next_int();
      if (count < 1 || names == nullptr) break;
      for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr) {
          g.files.emplace_back();
        } else {
          g.files.push_back(resolve != 0 ? resolved_name(names[i]) : std::string(names[i]));
        }
      }
      g.type = 4;
      break;
    }
    case 8: {
      const auto* device = static_cast<const char*>(args->next_ptr());
      const auto* name = static_cast<const char*>(args->next_ptr());
      g.reference = device != nullptr && *device != 0 && name != nullptr && *name != 0
                        ? uires_mgr_find_component(device, name)
                        : DB_HANDLE_ERROR;
      g.type = 8;
      break;
    }
    case 16: {
      const auto c = static_cast<DBHandle>(args->next_int());
      if (!live(c) || !has(c, UI_class_parts_Attr)) break;
      const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
      if (parts != nullptr && parts[0] != nullptr) backend().register_window(parts[0], 16);
      break;
    }
    default: break;
  }
  return 0;
}

int _ui_dnd_get_data(ui_arg_cursor* args) {
  switch (g.type) {
    case 1: {
      auto** out = static_cast<WCHAR**>(args->next_ptr());
      if (out == nullptr) return -1;
      auto* copy = static_cast<WCHAR*>(getmem((g.text.size() + 1) * sizeof(WCHAR)));
      if (copy == nullptr) return -1;
      std::memcpy(copy, g.text.c_str(), (g.text.size() + 1) * sizeof(WCHAR));
      *out = copy;
      return 0;
    }
    case 2: {
      auto* out = static_cast<ui_dnd_image_t*>(args->next_ptr());
      if (out == nullptr) return -1;
      *out = g.image;
      out->pixels = nullptr;
      if ((g.image.flags & 23) == 23 && g.image.pixels != nullptr) {
        const size_t bytes = size_t{static_cast<uint32_t>(g.image.width)} * static_cast<uint32_t>(g.image.height) * 4;
        out->pixels = static_cast<unsigned char*>(getmem(bytes));
        if (out->pixels != nullptr) std::memcpy(out->pixels, g.image.pixels, bytes);
      }
      return 0;
    }
    case 4: {
      auto* count = static_cast<int*>(args->next_ptr());
      auto*** names = static_cast<char***>(args->next_ptr());
      if (count != nullptr) *count = static_cast<int>(g.files.size());
      if (names != nullptr) {
        *names = static_cast<char**>(getmem(g.files.size() * sizeof(char*)));
        for (size_t i = 0; *names != nullptr && i < g.files.size(); ++i) (*names)[i] = copy_text(g.files[i]);
      }
      return 0;
    }
    case 8: {
      auto** device = static_cast<char**>(args->next_ptr());
      auto** name = static_cast<char**>(args->next_ptr());
      const bool alive = live(g.reference);
      const DBHandle d = alive ? _ui_krn_get_device(g.reference) : DB_HANDLE_ERROR;
      if (device != nullptr) *device = copy_text(alive && live(d) ? db_key_name(d) : "");
      if (name != nullptr) *name = copy_text(alive ? db_key_name(g.reference) : "");
      return 0;
    }
    default: return -1;
  }
}

int _ui_dnd_get_data_type() { return g.type; }

int _ui_dnd_set_data_type(int type) {
  if (type == 16) return -1;
  _ui_dnd_clear_data();
  g.type = type;
  return 0;
}

void _ui_dnd_clear_data() {
  g.type = 0;
  g.text.clear();
  free_image();
  g.files.clear();
  g.image_name.clear();
  g.target = g.resolved = DB_HANDLE_ERROR;
}

// ---- State ----

DBHandle _ui_dnd_source() { return g.source; }
DBHandle _ui_dnd_target() { return g.target; }
int _ui_dnd_get_action() { return g.action; }
void _ui_dnd_set_action(int action) { g.action = action; }

int _ui_dnd_get_pointer(int* x, int* y) {
  if (x == nullptr || y == nullptr) return -1;
  *x = g.pointer.x, *y = g.pointer.y;
  return 0;
}
void _ui_dnd_set_pointer(int x, int y) { g.pointer = {x, y}; }

int _ui_dnd_get_target_offset(int* x, int* y) {
  if (x == nullptr || y == nullptr) return -1;
  *x = g.offset.x, *y = g.offset.y;
  return 0;
}
void _ui_dnd_set_target_offset(int x, int y) { g.offset = {x, y}; }

int _ui_dnd_get_zone() { return g.zone; }
void _ui_dnd_set_zone(int zone) { g.zone = zone; }

void _ui_dnd_set_drop_zone(DBHandle component) {
  const int w = int_attr(component, UI_width_Attr, 0), h = int_attr(component, UI_height_Attr, 0);
  const bool right = int64_t{g.pointer.x} * 2 >= w, bottom = int64_t{g.pointer.y} * 2 >= h;
  g.zone = (bottom ? 7 : 1) + (right ? 2 : 0);
}

// ---- Cursors ----

namespace {

int replace_cursor(HCURSOR* slot, bool* named, std::string* kept, const char* image, const char* fallback) {
  const HCURSOR wanted = image != nullptr && *image != 0 ? cursor_of(image) : nullptr;
  *named = wanted != nullptr;
  *kept = *named ? image : "";
  const HCURSOR cursor = wanted != nullptr ? wanted : cursor_of(fallback);
  const bool shown = *slot == g.current && g.current != nullptr;
  *slot = cursor;
  if (shown) {
    g.current = cursor;
    backend().set_cursor(cursor);
  }
  return 0;
}

}  // namespace

int _ui_dnd_set_copy_cursor(const char* image) {
  return replace_cursor(&g.copy, &g.copy_named, &g.copy_name, image, kArrowImage);
}
int _ui_dnd_set_refuse_cursor(const char* image) {
  return replace_cursor(&g.refuse, &g.refuse_named, &g.refuse_name, image, kIllegalImage);
}
HCURSOR _ui_dnd_current_cursor() { return g.current; }

// ---- Targets ----

int _ui_dnd_accepts_type(DBHandle component) {
  if (g.type == 0 || !live(component) || !has(component, UI_valid_drop_types_Attr)) return 0;
  return (_ui_attr_retrieve_int(component, UI_valid_drop_types_Attr) & g.type) != 0 ? 1 : 0;
}

int _ui_dnd_is_drop_site(DBHandle component) {
  return int_attr(component, UI_valid_drop_site_Attr, 1) == 0 ? 0 : 1;
}

int _ui_dnd_comp_is_hidden(DBHandle component) {
  return int_attr(component, UI_visible_Attr, 1) == 0 ? 1 : 0;
}

DBHandle _ui_dnd_drop_target_of(DBHandle component) {
  if (!live(component)) return DB_HANDLE_ERROR;
  if (has(component, UI_sub_comp_copy_Attr)) {
    const auto copy =
        static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_sub_comp_copy_Attr));
    if (live(copy)) return copy;
  }
  DBHandle target = _ui_krn_get_owner(component);
  const DBHandle parent = _ui_krn_get_parent(component);
  if (live(parent) && parent != component) {
    _ui_krn_class_do_operation(parent, UI_drop_target_Op, static_cast<intptr_t>(component),
                               &target);
  }
  return target;
}

namespace {

struct menu_search {
  int id;
};

int skip_hidden(DBHandle key, void*) { return _ui_dnd_comp_is_hidden(key); }
int child_menu_of(DBHandle key, void* data) {
  const int id = static_cast<menu_search*>(data)->id;
  return has(key, UI_child_menu_id_Attr) && _ui_attr_retrieve_int(key, UI_child_menu_id_Attr) == id
             ? 0
             : 1;
}

}  // namespace

int _ui_dnd_handle_drag_menu(DBHandle component) {
  if (!live(component)) return 0;
  DBHandle c = component;
  const DBHandle stop = _ui_krn_get_db_parent(_ui_krn_get_device(c));
  DBHandle holder = DB_HANDLE_ERROR;
  int menu = static_cast<int>(DB_HANDLE_ERROR);
  // Every component carries the kernel's default (none): the holder is the
  // first whose value names a menu.
  for (DBHandle k = c; live(k) && k != stop; k = _ui_krn_get_db_parent(k)) {
    if (has(k, UI_drag_menu_id_Attr) &&
        live(static_cast<DBHandle>(_ui_attr_retrieve_int(k, UI_drag_menu_id_Attr)))) {
      holder = k;
      menu = _ui_attr_retrieve_int(k, UI_drag_menu_id_Attr);
      break;
    }
  }
  const auto menu_key = static_cast<DBHandle>(menu);
  if (live(menu_key)) {
    menu_search search{menu};
    DBHandle found = DB_HANDLE_ERROR;
    _ui_mgr_descend_database(live(holder) ? holder : c, &found, skip_hidden, child_menu_of, &search);
    if (live(found)) c = found;
    _ui_krn_dismiss_menus_above(c, menu_key);
  } else {
    _ui_krn_dismiss_menus_above(c, DB_HANDLE_ERROR);
  }
  return 0;
}

int _ui_dnd_get_start(ui_arg_point* out) { return row_get_point(out, g.pointer); }

DBHandle _ui_dnd_find_target(DBHandle component) {
  if (!live(component)) return DB_HANDLE_ERROR;
  _ui_dnd_handle_drag_menu(component);
  const DBHandle stop = _ui_krn_get_db_parent(_ui_krn_get_device(component));
  for (DBHandle k = component; live(k) && k != stop; k = _ui_krn_get_db_parent(k))
    if (_ui_dnd_is_drop_site(k) == 1 && _ui_dnd_comp_is_hidden(k) == 0) return k;
  return DB_HANDLE_ERROR;
}

int _ui_dnd_register_window(HWND window, int mode) { return backend().register_window(window, mode); }
int _ui_dnd_revoke_window(HWND window) { return backend().revoke_window(window); }

ui_dnd_backend _ui_dnd_set_backend(int display_type, const ui_dnd_backend& rows) {
  if (display_type < 0 || display_type >= 5) return kRefused;
  const ui_dnd_backend before = g_backends[display_type];
  g_backends[display_type] = rows;
  return before;
}

void _ui_dnd_install() {
  ui_global_upcalls rows{};
  rows.dnd_get_data = _ui_dnd_get_data;
  rows.dnd_set_data = [](ui_arg_cursor* args) { return _ui_dnd_set_data_v(args->next_int(), args); };
  rows.dnd_get_start = _ui_dnd_get_start;
  rows.dnd_get_offset = [](ui_arg_point* out) { return row_get_point(out, g.offset); };
  rows.dnd_get_state = [](int* out) { return out != nullptr ? (*out = g.zone, 0) : -1; };
  rows.dnd_get_action = [](int* out) { return out != nullptr ? (*out = g.action, 0) : -1; };
  rows.dnd_data_type = _ui_dnd_get_data_type;
  rows.dnd_set_data_type = _ui_dnd_set_data_type;
  rows.dnd_set_position = row_set_position;
  rows.dnd_set_trail_data = row_set_trail_data;
  rows.dnd_get_trail_data = row_get_trail_data;
  rows.dnd_target = _ui_dnd_target;
  rows.dnd_drag_menu = _ui_dnd_handle_drag_menu;
  ui_global_upcalls_install(rows);
}
