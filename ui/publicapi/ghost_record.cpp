// Recording a ghost session: the option, the kind table's records written
// into the output trail, the ghost copies of the files read, the argument
// signatures and "ghost.txt".
#include <algorithm>
#include <cctype>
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
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"

namespace ghost {
namespace {

constexpr size_t kOptionMax = 255;
constexpr char kOptGhost[] = "UI_GHOST";
constexpr char kOptGhostDir[] = "UI_GHOST_DIR";

struct Run {
  bool option_read = false;
  std::string option;
  bool dir_read = false;
  std::string dir;
  int recording = -1;
  int playing = -1;
  std::vector<FileEntry> files;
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
  if (kind != kBegin && kind != kEnd) write_pending_begins();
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
    emit(kBegin, step_values(p.device, p.component, p.notification));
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

int capture(const char* name, const char* ext, const void* data, int64_t length) {
  if (length <= 0 || data == nullptr || name == nullptr) return -1;
  const std::string e = ext != nullptr ? ext : "";
  Run& r = run();
  for (const FileEntry& f : r.files) {
    if (f.name == name && f.ext == e && f.length == length) return 0;
  }
  // The copy's name carries the extension, so it must be one a name may end with.
  if (!valid_extension(e)) return -1;
  char number[32];
  std::snprintf(number, sizeof number, "ghost%06d", static_cast<int>(r.files.size()) + 1);
  const std::string ghost_name = number + e;
  const std::string path = directory() + ghost_name;
  if (!plat::write_file(path.c_str(), std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)))) {
    return -1;
  }
  add_file({ghost_name, name, e, length});
  Values v;
  v.push_back(text(name));
  v.push_back(text(e.c_str()));
  v.push_back(text(ghost_name.c_str()));
  return emit(kFile, v);
}

}  // namespace

// ---- The option -------------------------------------------------------------

bool has_word(const char* word) { return word != nullptr && option().find(word) != std::string::npos; }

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
  }
  return r.dir;
}

int playing() {
  Run& r = run();
  if (r.playing == -1) {
    r.playing = has_word("play") ? 1 : 0;
    if (r.playing == 1) start_playback();
  }
  return r.playing;
}

int recording() {
  Run& r = run();
  if (r.recording == -1) {
    r.recording = has_word("rec") && playing() == 0 ? 1 : 0;
    if (r.recording == 1) {
      _ui_msg_info(UI_MSG_INTERNAL, "Using ghost session recording");
      _ui_trail_set_output(1);
    }
  }
  return r.recording;
}

void forget_run() {
  run() = Run{};
  forget_replay();
}

// ---- Tables -----------------------------------------------------------------

const char* kind_name(int kind) {
  static const char* const kNames[kKinds] = {"File",   "File",         "Create",        "Create", "Destroy",
                                             "Manage", "Unmanage",     "Activate",      "Exit",   "Modify",
                                             "Execute", "GlobalModify", "GlobalExecute", "Begin",  "End",
                                             "Perform", "Trail",        "",              ""};
  return kind >= 0 && kind < kKinds ? kNames[kind] : "";
}

const char* notification_name(int kind) {
  switch (kind) {
    case UI_Resize_Action: return "Resize";
    case UI_DestroyNotify_Action: return "DestroyNotify";
    case UI_PreManageNotify_Action: return "PreManageNotify";
    case UI_PostManageNotify_Action: return "PostManageNotify";
    case UI_ChildResize_Action: return "ChildResize";
    case UI_InstantiateNotify_Action: return "InstantiateNotify";
    case kCommandInitialize: return "CommandInitialize";
    default: return nullptr;
  }
}

std::vector<FileEntry>& files() { return run().files; }

void add_file(FileEntry entry) {
  std::vector<FileEntry>& list = run().files;
  const auto before = [](const FileEntry& a, const FileEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.ext != b.ext) return a.ext < b.ext;
    if (a.length != b.length) return a.length < b.length;
    return a.ghost < b.ghost;
  };
  list.insert(std::upper_bound(list.begin(), list.end(), entry, before), std::move(entry));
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

// ---- Records ----------------------------------------------------------------

int record_device(int kind, const char* device) {
  if (recording() == 0 || device == nullptr || *device == 0) return -1;
  Values v;
  v.push_back(text(device));
  return emit(kind, v);
}

int record_create(const char* device, const char* file) {
  if (recording() == 0 || device == nullptr || *device == 0 || file == nullptr || *file == 0) return -1;
  Values v;
  v.push_back(text(device));
  v.push_back(text(file));
  return emit(kCreate, v);
}

int record_create_from_string(const char* device, const char* resource, const char* text_) {
  if (recording() == 0 || device == nullptr || *device == 0 || resource == nullptr || *resource == 0 ||
      text_ == nullptr || *text_ == 0) {
    return -1;
  }
  if (capture(resource, ".res", text_, static_cast<int64_t>(std::strlen(text_))) != 0) return -1;
  Values v;
  v.push_back(text(device));
  v.push_back(text(resource));
  return emit(kCreateFromString, v);
}

int record_file(int kind, const char* name, const char* ext, const void* data, int64_t length) {
  if (recording() == 0) return -1;
  // A library's compiled copy is kept apart from the text file of its name.
  const char* e = kind == kLibraryFile && ext != nullptr && std::strcmp(ext, ".res") == 0 ? ".crc" : ext;
  return capture(name, e, data, length);
}

int record_modify(DBHandle component, int id, const void* value, int count) {
  if (recording() == 0 || !component_ok(component) || _ui_krn_has_attr(component, id) == 0) return -1;
  int code = 0;
  if (_ui_krn_attr_data_type(id, &code) != 0) return -1;
  Values v;
  v.push_back(text(device_name(component).c_str()));
  v.push_back(text(key_name(component).c_str()));
  const char* name = _ui_krn_attr_name(component, id);
  v.push_back(text(name != nullptr ? name : ""));
  v.push_back(integer(id));
  if (!attr_value(code, value, count, &v)) return -1;
  return emit(kModify, v);
}

int record_execute(DBHandle component, int operation, const ui_arg_cursor* args) {
  if (recording() == 0 || !component_ok(component) || args == nullptr) return -1;
  const Signature* sig = operation_signature(operation);
  if (sig == nullptr) return -1;
  Values v;
  v.push_back(text(device_name(component).c_str()));
  v.push_back(text(key_name(component).c_str()));
  v.push_back(text(sig->name));
  v.push_back(integer(operation));
  ui_arg_cursor cursor(*args);
  if (!write_args(component, sig->codes, &cursor, &v)) return -1;
  return emit(kExecute, v);
}

int record_global_modify(int id, intptr_t value) {
  if (recording() == 0 || !global_attr_recorded(id)) return -1;
  Values v;
  v.push_back(integer(id));
  if (id == kGlobalTextAttr) {
    v.push_back(text(reinterpret_cast<const char*>(value)));
  } else {
    v.push_back(integer(static_cast<int>(value)));
  }
  return emit(kGlobalModify, v);
}

int record_global_execute(int operation, const ui_arg_cursor* args) {
  if (recording() == 0 || args == nullptr) return -1;
  const Signature* sig = global_signature(operation);
  if (sig == nullptr) return -1;
  Values v;
  v.push_back(text(sig->name));
  v.push_back(integer(operation));
  ui_arg_cursor cursor(*args);
  if (!write_args(DB_HANDLE_ERROR, sig->codes, &cursor, &v)) return -1;
  return emit(kGlobalExecute, v);
}

int record_step(int kind, DBHandle component, int notification) {
  if (kind == kInstantiateBegin || kind == kInstantiateEnd) {
    kind = kind == kInstantiateBegin ? kBegin : kEnd;
    notification = kCommandInitialize;
  }
  if (recording() == 0) {
    if (playing() == 0 || component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) return -1;
    if (kind == kBegin) return replay_begin(component, notification);
    if (kind == kEnd) return replay_end(component, notification);
    return -1;
  }
  if (notification_name(notification) == nullptr || component == DB_HANDLE_ERROR ||
      db_key_is_valid(component) == 0) {
    return -1;
  }
  Run& r = run();
  switch (kind) {
    case kBegin:
      r.pending.push_back({false, device_name(component), key_name(component), component, notification});
      return 0;
    case kEnd: {
      if (r.pending.empty()) return -1;
      const Run::Pending last = r.pending.back();
      if (last.key != component || last.notification != notification) return -1;
      r.pending.pop_back();
      if (!last.written) return 0;
      return emit(kEnd, step_values(last.device, last.component, last.notification));
    }
    case kPerform:
      if (!component_ok(component)) return -1;
      return emit(kPerform, step_values(device_name(component), key_name(component), notification));
    default: return -1;
  }
}

int record_trail(const WCHAR* line) {
  if (recording() == 0 || line == nullptr) return -1;
  Run& r = run();
  const std::string path = directory() + "ghost.txt";
  if (r.trail_file == -1) {
    r.trail_file = 0;
    if (!has_word("trail")) return -1;
    char head[64];
    std::snprintf(head, sizeof head, "%cUI %s Session\n", _ui_trail_comment_char(), "Ghost");
    if (!plat::write_file(path.c_str(), head)) return -1;
    r.trail_file = 1;
  }
  if (r.trail_file != 1) return -1;
  const std::string narrow = narrow_text(line);
  return plat::write_file(path.c_str(), narrow, true) ? 0 : -1;
}

}  // namespace ghost
