// Recording a ghost session: the option, the kind table's records written
// into the output trail, the ghost copies of the files read, the argument
// signatures and "ghost.txt".
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ghost_internal.h"
#include "ghost_values.h"
#include "plat/crtfile.h"
#include "plat/file.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"

namespace ghost {
namespace {

constexpr size_t kOptionMax = 255;
// The options' names; ui/platform/options.h lists them with the others.
constexpr char kOptGhost[] = "UI_GHOST";
constexpr char kOptGhostDir[] = "UI_GHOST_DIR";

struct Run {
  bool option_read = false;
  std::string option;
  bool dir_read = false;
  std::string dir;
  int recording = -1;
  int playing = -1;
  FileTable files;
  // Begins waiting for something recorded inside them.
  struct Pending {
    bool written;
    std::string device;
    std::string component;
    DBHandle key;
    int notification;
  };
  std::vector<Pending> pending;
  int trail_file = -1;  // -1 undecided, 0 none, 1 open
};

Run& run() {
  static Run r;
  return r;
}

const std::string& option() {
  Run& r = run();
  if (!r.option_read) {
    r.option_read = true;
    const char* value = _ui_getenv_hidden(kOptGhost);
    r.option = value != nullptr ? std::string(value, strnlen(value, kOptionMax)) : "";
    for (char& c : r.option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return r.option;
}

std::string device_name(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const char* name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  return name != nullptr ? name : "";
}

std::string key_name(DBHandle component) {
  const char* name = component != DB_HANDLE_ERROR ? db_key_name(component) : nullptr;
  return name != nullptr ? name : "";
}

bool component_ok(DBHandle component) {
  return component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0 && _ui_krn_is_sub_component(component) == 0;
}

void write_pending_begins();

// Writes the record: pending Begins first (unless the record is one),
// the header, then the values, the last one ending the line.
int emit(int kind, const Values& values) {
  if (kind != UI_GHOST_BEGIN && kind != UI_GHOST_END) write_pending_begins();
  std::string head = std::string("~ Ghost") + kind_name(kind);
  const std::u16string wide(head.begin(), head.end());
  _ui_trail_put_line(wide.c_str());
  for (size_t i = 0; i < values.size(); ++i) {
    if (put(values[i], i + 1 == values.size() ? UI_TRAIL_END_LINE : UI_TRAIL_SAME_LINE) != 0) return -1;
  }
  return 0;
}

Values step_values(const std::string& device, const std::string& component, int notification) {
  Values v;
  v.push_back(text(device.c_str()));
  v.push_back(text(component.c_str()));
  v.push_back(text(notification_name(notification)));
  v.push_back(integer(notification));
  return v;
}

void write_pending_begins() {
  for (Run::Pending& p : run().pending) {
    if (p.written) continue;
    p.written = true;
    emit(UI_GHOST_BEGIN, step_values(p.device, p.component, p.notification));
  }
}

bool valid_extension(const std::string& ext) {
  if (ext.empty()) return true;
  if (ext[0] != '.' || ext.size() > 16) return false;
  for (size_t i = 1; i < ext.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(ext[i])) == 0) return false;
  }
  return true;
}

int record_device(int kind, const char* device) {
  if (_ui_ghost_is_recording() == 0 || device == nullptr || *device == 0) return -1;
  Values v;
  v.push_back(text(device));
  return emit(kind, v);
}

int record_create(const char* device, const char* file) {
  if (_ui_ghost_is_recording() == 0 || device == nullptr || *device == 0 || file == nullptr || *file == 0) return -1;
  Values v;
  v.push_back(text(device));
  v.push_back(text(file));
  return emit(UI_GHOST_CREATE, v);
}

int record_create_from_string(const char* device, const char* resource, const char* text_) {
  if (_ui_ghost_is_recording() == 0 || device == nullptr || *device == 0 || resource == nullptr ||
      *resource == 0 || text_ == nullptr || *text_ == 0) {
    return -1;
  }
  if (_ui_ghost_capture_file(resource, ".res", text_, static_cast<int64_t>(std::strlen(text_))) != 0) return -1;
  Values v;
  v.push_back(text(device));
  v.push_back(text(resource));
  return emit(UI_GHOST_CREATE_FROM_STRING, v);
}

int record_file(int kind, const char* name, const char* ext, const void* data, int64_t length) {
  if (_ui_ghost_is_recording() == 0) return -1;
  // A library's compiled copy is kept apart from the text file of its name.
  const char* e = kind == UI_GHOST_LIBRARY_FILE && ext != nullptr && std::strcmp(ext, ".res") == 0 ? ".crc" : ext;
  return _ui_ghost_capture_file(name, e, data, length);
}

int record_modify(DBHandle component, int id, const void* value, int count) {
  if (_ui_ghost_is_recording() == 0 || !component_ok(component) || _ui_krn_has_attr(component, id) == 0) return -1;
  int code = 0;
  if (_ui_krn_attr_data_type(id, &code) != 0) return -1;
  Values v;
  v.push_back(text(device_name(component).c_str()));
  v.push_back(text(key_name(component).c_str()));
  const char* name = _ui_krn_attr_name(component, id);
  v.push_back(text(name != nullptr ? name : ""));
  v.push_back(integer(id));
  if (!attr_value(code, value, count, &v)) return -1;
  return emit(UI_GHOST_MODIFY, v);
}

int record_execute(DBHandle component, int operation, const ui_arg_cursor* args) {
  if (_ui_ghost_is_recording() == 0 || !component_ok(component) || args == nullptr) return -1;
  const Signature* sig = operation_signature(operation, _ui_krn_get_class_id(component));
  if (sig == nullptr) return -1;
  Values v;
  v.push_back(text(device_name(component).c_str()));
  v.push_back(text(key_name(component).c_str()));
  v.push_back(text(sig->name));
  v.push_back(integer(operation));
  ui_arg_cursor cursor(*args);
  if (!write_args(component, sig->codes, &cursor, &v)) return -1;
  return emit(UI_GHOST_EXECUTE, v);
}

int record_global_modify(int id, intptr_t value) {
  if (_ui_ghost_is_recording() == 0 || !global_attr_recorded(id)) return -1;
  Values v;
  v.push_back(integer(id));
  if (id == kGlobalTextAttr) {
    v.push_back(text(reinterpret_cast<const char*>(value)));
  } else {
    v.push_back(integer(static_cast<int>(value)));
  }
  return emit(UI_GHOST_GLOBAL_MODIFY, v);
}

int record_global_execute(int operation, const ui_arg_cursor* args) {
  if (_ui_ghost_is_recording() == 0 || args == nullptr) return -1;
  const Signature* sig = global_signature(operation);
  if (sig == nullptr) return -1;
  Values v;
  v.push_back(text(sig->name));
  v.push_back(integer(operation));
  ui_arg_cursor cursor(*args);
  if (!write_args(DB_HANDLE_ERROR, sig->codes, &cursor, &v)) return -1;
  return emit(UI_GHOST_GLOBAL_EXECUTE, v);
}

int record_step(int kind, DBHandle component, int notification) {
  if (_ui_ghost_is_recording() == 0 || notification_name(notification) == nullptr || component == DB_HANDLE_ERROR ||
      db_key_is_valid(component) == 0) {
    return -1;
  }
  Run& r = run();
  switch (kind) {
    case UI_GHOST_BEGIN:
      r.pending.push_back({false, device_name(component), key_name(component), component, notification});
      return 0;
    case UI_GHOST_END: {
      if (r.pending.empty()) return -1;
      const Run::Pending last = r.pending.back();
      if (last.key != component || last.notification != notification) return -1;
      r.pending.pop_back();
      if (!last.written) return 0;
      return emit(UI_GHOST_END, step_values(last.device, last.component, last.notification));
    }
    default:
      if (!component_ok(component)) return -1;
      return emit(UI_GHOST_PERFORM, step_values(device_name(component), key_name(component), notification));
  }
}

int record_trail(const WCHAR* line) {
  if (_ui_ghost_is_recording() == 0 || line == nullptr) return -1;
  Run& r = run();
  const std::string path = directory() + "ghost.txt";
  if (r.trail_file == -1) {
    r.trail_file = 0;
    if (!_ui_ghost_has_word("trail")) return -1;
    char head[64];
    std::snprintf(head, sizeof head, "%cUI %s Session\n", _ui_trail_comment_char(), "Ghost");
    if (!plat::write_file(path.c_str(), head)) return -1;
    r.trail_file = 1;
  }
  if (r.trail_file != 1) return -1;
  const std::string narrow = narrow_text(line);
  return plat::write_file(path.c_str(), narrow, true) ? 0 : -1;
}

// ---- The kind table's rows ------------------------------------------------------

const char* va_text(va_list* args) { return va_arg(*args, const char*); }

int rec_file(int kind, va_list* args) {
  const char* name = va_text(args);
  const char* ext = va_text(args);
  const void* data = va_arg(*args, const void*);
  const int64_t length = va_arg(*args, int64_t);
  return record_file(kind, name, ext, data, length);
}
int rec_create(int, va_list* args) {
  const char* device = va_text(args);
  return record_create(device, va_text(args));
}
int rec_create_from_string(int, va_list* args) {
  const char* device = va_text(args);
  const char* resource = va_text(args);
  return record_create_from_string(device, resource, va_text(args));
}
int rec_device(int kind, va_list* args) { return record_device(kind, va_text(args)); }
int rec_modify(int, va_list* args) {
  const DBHandle component = va_arg(*args, DBHandle);
  const int id = va_arg(*args, int);
  const void* value = va_arg(*args, const void*);
  return record_modify(component, id, value, va_arg(*args, int));
}
int rec_execute(int, va_list* args) {
  const DBHandle component = va_arg(*args, DBHandle);
  const int operation = va_arg(*args, int);
  return record_execute(component, operation, va_arg(*args, const ui_arg_cursor*));
}
int rec_global_modify(int, va_list* args) {
  const int id = va_arg(*args, int);
  return record_global_modify(id, va_arg(*args, intptr_t));
}
int rec_global_execute(int, va_list* args) {
  const int operation = va_arg(*args, int);
  return record_global_execute(operation, va_arg(*args, const ui_arg_cursor*));
}
int rec_step(int kind, va_list* args) {
  const DBHandle component = va_arg(*args, DBHandle);
  return record_step(kind, component, va_arg(*args, int));
}
int rec_trail(int, va_list* args) { return record_trail(va_arg(*args, const WCHAR*)); }
// Instantiation records as a Begin or End of its own notification.
int rec_instantiation(int kind, va_list* args) {
  return record_step(kind == UI_GHOST_INSTANTIATE_BEGIN ? UI_GHOST_BEGIN : UI_GHOST_END, va_arg(*args, DBHandle), UI_GHOST_COMMAND_INITIALIZE);
}

int play_begin(int kind, va_list* args) {
  const DBHandle component = va_arg(*args, DBHandle);
  return replay_begin(component, kind == UI_GHOST_BEGIN ? va_arg(*args, int) : UI_GHOST_COMMAND_INITIALIZE);
}
int play_end(int kind, va_list* args) {
  const DBHandle component = va_arg(*args, DBHandle);
  return replay_end(component, kind == UI_GHOST_END ? va_arg(*args, int) : UI_GHOST_COMMAND_INITIALIZE);
}

int rp_file(int, const WCHAR** at) { return replay_file_record(at); }
int rp_create(int, const WCHAR** at) { return replay_create(at); }
int rp_modify(int, const WCHAR** at) { return replay_modify(at); }
int rp_execute(int, const WCHAR** at) { return replay_execute(at); }
int rp_global_modify(int, const WCHAR** at) { return replay_global_modify(at); }
int rp_global_execute(int, const WCHAR** at) { return replay_global_execute(at); }
int rp_begin(int, const WCHAR** at) { return replay_begin_record(at); }
int rp_end(int, const WCHAR** at) { return replay_end_record(at); }
int rp_perform(int, const WCHAR** at) { return replay_perform(at); }

}  // namespace

// ---- The option -------------------------------------------------------------

const std::string& directory() {
  Run& r = run();
  if (!r.dir_read) {
    r.dir_read = true;
    const char* value = _ui_getenv_hidden(kOptGhostDir);
    if (value != nullptr && *value != 0) {
      const DWORD attributes = GetFileAttributesA(value);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        r.dir = value;
        if (r.dir.back() != '/') r.dir += '/';
      }
    }
    // Without a folder of their own the files go into the user's state
    // folder, never the directory the program was started in; where it
    // cannot be made, writing them fails.
    if (r.dir.empty()) {
      r.dir = plat::made_state_directory();
      if (r.dir.empty()) r.dir = plat::state_directory();
      if (!r.dir.empty()) r.dir += '/';
    }
  }
  return r.dir;
}

void forget_run() {
  run() = Run{};
  forget_replay();
}

// ---- Tables -----------------------------------------------------------------

const char* kind_name(int kind) { return kind >= 0 && kind < UI_GHOST_KINDS ? _ui_ghost_kinds[kind].name : ""; }

const char* notification_name(int kind) {
  switch (kind) {
    case UI_Resize_Action: return "Resize";
    case UI_DestroyNotify_Action: return "DestroyNotify";
    case UI_PreManageNotify_Action: return "PreManageNotify";
    case UI_PostManageNotify_Action: return "PostManageNotify";
    case UI_ChildResize_Action: return "ChildResize";
    case UI_InstantiateNotify_Action: return "InstantiateNotify";
    case UI_GHOST_COMMAND_INITIALIZE: return "CommandInitialize";
    default: return nullptr;
  }
}

bool FileOrder::operator()(const FileEntry& a, const FileEntry& b) const {
  if (a.name != b.name) return a.name < b.name;
  if (a.ext != b.ext) return a.ext < b.ext;
  if (a.length != b.length) return a.length < b.length;
  return a.ghost < b.ghost;
}

void add_file(FileEntry entry) { run().files.insert(std::move(entry)); }

const FileEntry* first_file(const std::string& name, const std::string& ext) {
  const FileTable& files = run().files;
  const auto at = files.lower_bound(FileEntry{"", name, ext, INT64_MIN});
  return at != files.end() && at->name == name && at->ext == ext ? &*at : nullptr;
}

bool has_file(const std::string& name, const std::string& ext, int64_t length) {
  const FileTable& files = run().files;
  const auto at = files.lower_bound(FileEntry{"", name, ext, length});
  return at != files.end() && at->name == name && at->ext == ext && at->length == length;
}

bool ghost_file_name_ok(const std::string& name) {
  if (name.size() < 11 || name.compare(0, 5, "ghost") != 0) return false;
  for (size_t i = 5; i < 11; ++i) {
    if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) return false;
  }
  return valid_extension(name.substr(11));
}

bool global_attr_recorded(int id) {
  static constexpr int kRecorded[] = {UI_dialog_top_offset_Attr, UI_trail_comment_char_Attr,
                                      UI_trail_data_end_char_Attr, UI_cmd_trail_output_Attr,
                                      UI_trail_option_4040_Attr,   kGlobalTextAttr,
                                      UI_focus_group_key_Attr};
  return std::find(std::begin(kRecorded), std::end(kRecorded), id) != std::end(kRecorded);
}


}  // namespace ghost

// ---- The session's entries ----------------------------------------------------

const ui_ghost_kind _ui_ghost_kinds[UI_GHOST_KINDS] = {
    {"File", ghost::rec_file, ghost::rp_file, nullptr},
    {"File", ghost::rec_file, ghost::rp_file, nullptr},
    {"Create", ghost::rec_create, ghost::rp_create, nullptr},
    {"Create", ghost::rec_create_from_string, ghost::rp_create, nullptr},
    {"Destroy", ghost::rec_device, ghost::replay_device, nullptr},
    {"Manage", ghost::rec_device, ghost::replay_device, nullptr},
    {"Unmanage", ghost::rec_device, ghost::replay_device, nullptr},
    {"Activate", ghost::rec_device, ghost::replay_device, nullptr},
    {"Exit", ghost::rec_device, ghost::replay_device, nullptr},
    {"Modify", ghost::rec_modify, ghost::rp_modify, nullptr},
    {"Execute", ghost::rec_execute, ghost::rp_execute, nullptr},
    {"GlobalModify", ghost::rec_global_modify, ghost::rp_global_modify, nullptr},
    {"GlobalExecute", ghost::rec_global_execute, ghost::rp_global_execute, nullptr},
    {"Begin", ghost::rec_step, ghost::rp_begin, ghost::play_begin},
    {"End", ghost::rec_step, ghost::rp_end, ghost::play_end},
    {"Perform", ghost::rec_step, ghost::rp_perform, nullptr},
    {"Trail", ghost::rec_trail, nullptr, nullptr},
    {"", ghost::rec_instantiation, nullptr, ghost::play_begin},
    {"", ghost::rec_instantiation, nullptr, ghost::play_end},
};

int _ui_ghost_record(int kind, ...) {
  if (kind < 0 || kind >= UI_GHOST_KINDS) return -1;
  va_list args;
  va_start(args, kind);
  int result = -1;
  if (_ui_ghost_is_recording() != 0) {
    result = _ui_ghost_kinds[kind].record(kind, &args);
  } else if (_ui_ghost_is_playing() != 0 && _ui_ghost_kinds[kind].hook != nullptr) {
    result = _ui_ghost_kinds[kind].hook(kind, &args);
  }
  va_end(args);
  return result;
}

bool _ui_ghost_has_word(const char* word) { return word != nullptr && ghost::option().find(word) != std::string::npos; }

int _ui_ghost_is_playing() {
  ghost::Run& r = ghost::run();
  if (r.playing == -1) {
    r.playing = _ui_ghost_has_word("play") ? 1 : 0;
    if (r.playing == 1) ghost::start_playback();
  }
  return r.playing;
}

int _ui_ghost_is_recording() {
  ghost::Run& r = ghost::run();
  if (r.recording == -1) {
    r.recording = _ui_ghost_has_word("rec") && _ui_ghost_is_playing() == 0 ? 1 : 0;
    if (r.recording == 1) {
      _ui_msg_info(UI_MSG_INTERNAL, "Using ghost session recording");
      _ui_trail_set_output(1);
    }
  }
  return r.recording;
}

const ghost::FileTable& _ui_ghost_files() { return ghost::run().files; }

int _ui_ghost_capture_file(const char* name, const char* ext, const void* data, int64_t length) {
  if (length <= 0 || data == nullptr || name == nullptr) return -1;
  const std::string e = ext != nullptr ? ext : "";
  ghost::Run& r = ghost::run();
  if (ghost::has_file(name, e, length)) return 0;
  // The copy's name carries the extension, so it must be one a name may end with.
  if (!ghost::valid_extension(e)) return -1;
  char number[32];
  std::snprintf(number, sizeof number, "ghost%06d", static_cast<int>(r.files.size()) + 1);
  const std::string ghost_name = number + e;
  const std::string path = ghost::directory() + ghost_name;
  if (!plat::write_file(path.c_str(), std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)))) {
    return -1;
  }
  ghost::add_file({ghost_name, name, e, length});
  ghost::Values v;
  v.push_back(ghost::text(name));
  v.push_back(ghost::text(e.c_str()));
  v.push_back(ghost::text(ghost_name.c_str()));
  return ghost::emit(UI_GHOST_FILE, v);
}
