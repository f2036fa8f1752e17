// Replaying a ghost session: each trail line is offered here first; ghost
// records become the public calls the application made, the files read are
// served from their ghost copies, and the calls made inside notification
// callbacks wait in deferred blocks until the replaying program raises the
// same notification.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "ghost_internal.h"
#include "ghost_values.h"
#include "publicapi_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uistyles/image_files.h"

namespace ghost {
namespace {

constexpr size_t kMaxWord = 63;
constexpr char kDesktop[] = "UI Desktop";

using BlockKey = std::tuple<int, std::string, std::string>;  // notification, device, component
// An occurrence's lines; replayed ones are emptied (nullopt).
using Occurrence = std::optional<std::vector<std::u16string>>;

struct Replay {
  std::map<BlockKey, std::vector<Occurrence>> blocks;
  std::optional<BlockKey> capturing;
  int depth = 0;
  bool flushed = false;
  bool started = false;
  int hooks = 0;  // Begin hooks running inside each other
};

Replay& state() {
  static Replay r;
  return r;
}

void flush_once() {
  Replay& r = state();
  if (r.flushed) return;
  r.flushed = true;
  _ui_flush_pending();
}

bool skip_blanks(const WCHAR** at) {
  while (**at == u' ' || **at == u'\t') ++*at;
  return **at != 0;
}

// The record's kind by its header word, -1 for an ordinary line.
int classify(const WCHAR** at, bool* command) {
  *command = false;
  ++*at;  // the '~'
  skip_blanks(at);
  std::u16string word;
  while (**at != 0 && **at != u' ' && **at != u'\t' && **at != u'\n' && **at != u'\r') {
    if (word.size() < kMaxWord) word += **at;
    ++*at;
  }
  if (word == u"Command") {
    *command = true;
    return -1;
  }
  if (word.size() < 5 || word.compare(0, 5, u"Ghost") != 0) return -1;
  const std::u16string rest = word.substr(5);
  for (int kind = UI_GHOST_KINDS - 1; kind >= 0; --kind) {
    const char* name = kind_name(kind);
    if (std::strlen(name) != rest.size()) continue;
    bool same = true;
    for (size_t i = 0; i < rest.size() && same; ++i) {
      const char16_t c = rest[i] >= u'A' && rest[i] <= u'Z' ? static_cast<char16_t>(rest[i] + 32) : rest[i];
      const char n = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      same = c == static_cast<char16_t>(n);
    }
    if (same) return kind;
  }
  return -1;
}

bool read_step(const WCHAR** at, BlockKey* key) {
  std::string device, component, name;
  int notification = 0;
  if (!read_text(at, &device) || !read_text(at, &component) || !read_text(at, &name) ||
      // Component instantiation's code is the highest a record names.
      !read_int(at, &notification) || notification < 1 || notification > UI_GHOST_COMMAND_INITIALIZE) {
    return false;
  }
  *key = {notification, device, component};
  return true;
}

}  // namespace

int replay_file_record(const WCHAR** at) {
  std::string name, ext, file;
  if (!read_text(at, &name) || !read_text(at, &ext) || !read_text(at, &file)) return -1;
  // The name is joined to the ghost directory: only the names recording makes.
  if (name.empty() || !ghost_file_name_ok(file) || file.substr(11) != ext) return -1;
  if (first_file(name, ext) != nullptr) return -1;
  add_file({directory() + file, name, ext, 0});
  return 0;
}

int replay_create(const WCHAR** at) {
  std::string device, file;
  if (!read_text(at, &device) || !read_text(at, &file) || device.empty() || file.empty()) return -1;
  flush_once();
  return ui_create_device(device.c_str(), file.c_str());
}

int replay_device(int kind, const WCHAR** at) {
  std::string device;
  if (!read_text(at, &device) || device.empty()) return -1;
  switch (kind) {
    case UI_GHOST_DESTROY: return ui_destroy_device(device.c_str());
    case UI_GHOST_MANAGE: return ui_manage_device(device.c_str());
    case UI_GHOST_UNMANAGE: return ui_unmanage_device(device.c_str());
    case UI_GHOST_ACTIVATE: return ui_activate_device(device.c_str());
    default: return ui_exit_device(device.c_str(), 0);
  }
}

int replay_modify(const WCHAR** at) {
  std::string device, component, name;
  int id = 0;
  if (!read_text(at, &device) || !read_text(at, &component) || !read_text(at, &name) || !read_int(at, &id) ||
      id < 1 || id > UI_ATTR_MAX_ID) {
    return -1;
  }
  Words w;
  w.words.push_back(id);
  if (!read_attr_value(id, at, &w)) return -1;
  w.words.push_back(0);
  ui_arg_cursor cursor(w.words.data());
  return pub::vmodify(device.c_str(), component.c_str(), &cursor);
}

int replay_execute(const WCHAR** at) {
  std::string device, component, name;
  int id = 0;
  if (!read_text(at, &device) || !read_text(at, &component) || !read_text(at, &name) || !read_int(at, &id) ||
      id < UI_FIRST_OP || id > UI_LAST_OP) {
    return -1;
  }
  // The row for the class of the component of that name; for every class
  // when there is none.
  const DBHandle c = _ui_mgr_find_component(device.c_str(), component.c_str());
  const int klass = c != DB_HANDLE_ERROR ? _ui_krn_get_class_id(c) : 0;
  const Signature* sig = operation_signature(id, klass);
  Words w;
  if (sig == nullptr || !read_args(sig->codes, at, &w)) return -1;
  w.words.push_back(0);
  if (id == UI_add_component_Op && device == kDesktop && component == kDesktop) flush_once();
  ui_arg_cursor cursor(w.words.data());
  pub::vdo_operation(device.c_str(), component.c_str(), id, &cursor);
  return 0;
}

int replay_global_modify(const WCHAR** at) {
  int id = 0;
  if (!read_int(at, &id) || !global_attr_recorded(id)) return -1;
  if (id == kGlobalTextAttr) {
    std::string value;
    if (!read_text(at, &value)) return -1;
    const int result = ui_global_modify(id, value.c_str(), 0);
    // Without a device the style's colours are set up at the next update.
    if (result == 0 && _ui_krn_get_devices(nullptr) == 0) _ui_color_mark_changed();
    return result;
  }
  int value = 0;
  if (!read_int(at, &value)) return -1;
  return ui_global_modify(id, value, 0);
}

int replay_global_execute(const WCHAR** at) {
  std::string name;
  int id = 0;
  if (!read_text(at, &name) || !read_int(at, &id) || id < UI_FIRST_GLOBAL_OP || id > UI_LAST_GLOBAL_OP) return -1;
  const Signature* sig = global_signature(id);
  Words w;
  if (sig == nullptr || !read_args(sig->codes, at, &w)) return -1;
  w.words.push_back(0);
  if (id == UI_create_dialog_component_Op) flush_once();
  ui_arg_cursor cursor(w.words.data());
  pub::global_do_voperation(id, &cursor);
  return 0;
}

int replay_begin_record(const WCHAR** at) {
  BlockKey key;
  if (!read_step(at, &key)) return -1;
  Replay& r = state();
  r.blocks[key].emplace_back(std::vector<std::u16string>{});
  r.capturing = key;
  r.depth = 0;
  return 0;
}

int replay_end_record(const WCHAR** at) {
  BlockKey key;
  if (!read_step(at, &key)) return -1;
  Replay& r = state();
  if (r.capturing.has_value() && *r.capturing == key) r.capturing.reset();
  return 0;
}

int replay_perform(const WCHAR** at) {
  BlockKey key;
  if (!read_step(at, &key)) return -1;
  const DBHandle c = _ui_mgr_find_component(std::get<1>(key).c_str(), std::get<2>(key).c_str());
  if (c == DB_HANDLE_ERROR) return -1;
  _ui_krn_process_act_prepost(c, std::get<0>(key), nullptr, 1, 0, 0);
  return 0;
}

namespace {

std::optional<BlockKey> key_of(DBHandle component, int notification) {
  if (notification_name(notification) == nullptr) return std::nullopt;
  const DBHandle device = _ui_krn_get_device(component);
  const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* c = db_key_name(component);
  if (d == nullptr || c == nullptr) return std::nullopt;
  return BlockKey{notification, d, c};
}

void exit_program(void* /*data*/, void* /*data2*/) { zel_exit(0); }

// At the end of the trail: the dialogs still up close the program when they
// close; with none, or with "exit", it ends now.
void* end_of_trail(void* /*data*/, void* /*data2*/) {
  DBHandle* list = nullptr;
  const int n = _ui_krn_get_devices(&list);
  bool any = false;
  for (int i = n - 1; i >= 0; --i) {
    const DBHandle d = list[i];
    if (_ui_krn_is_managed(d) != 1 || _ui_krn_has_attr(d, UI_mapped_Attr) == 0 ||
        _ui_attr_retrieve_int(d, UI_mapped_Attr) == 0) {
      continue;
    }
    any = true;
    _ui_krn_modify(d, UI_user_input_Attr, 0, 0);
    const char* name = db_key_name(d);
    if (name != nullptr) ui_set_action(name, name, UI_Close_Action, exit_program, nullptr, nullptr);
  }
  _ui_krn_free_device_list(&list);
  if (!any || _ui_ghost_has_word("exit")) zel_exit(0);
  if (_ui_ghost_has_word("spy")) ui_global_do_operation(UI_global_open_spy_Op);
  return nullptr;
}

}  // namespace

void start_playback() {
  Replay& r = state();
  if (r.started) return;
  r.started = true;
  _ui_msg_info(UI_MSG_INTERNAL, "Using ghost session playback");
  _ui_krn_global_set_action(UI_TrailEnd_Action, end_of_trail, nullptr, nullptr);
  if (_ui_ghost_has_word("anim")) set_tutorial_mode(1);
  // A line that cannot be performed is passed over rather than ending the playback.
  if (_ui_ghost_has_word("skip")) _ui_trail_set_failed_line_switch(0);
  _ui_image_force_png(_ui_ghost_has_word("bif") ? 0 : 1);
}

void forget_replay() { state() = Replay{}; }

int replay_begin(DBHandle component, int notification) {
  const auto key = key_of(component, notification);
  Replay& r = state();
  if (!key.has_value() || r.hooks >= kMaxNesting) return -1;
  const auto found = r.blocks.find(*key);
  if (found == r.blocks.end()) return -1;
  std::vector<std::u16string> lines;
  bool taken = false;
  for (Occurrence& o : found->second) {
    if (!o.has_value()) continue;
    if (o->empty()) return -1;
    lines = std::move(*o);
    o.reset();
    taken = true;
    break;
  }
  if (!taken) return -1;
  ++r.hooks;
  for (const std::u16string& l : lines) _ui_ghost_replay_file(l.c_str());
  --r.hooks;
  return 0;
}

int replay_end(DBHandle component, int notification) {
  const auto key = key_of(component, notification);
  Replay& r = state();
  if (!key.has_value()) return -1;
  const auto found = r.blocks.find(*key);
  if (found == r.blocks.end()) return -1;
  auto& list = found->second;
  size_t used = 0;
  while (used < list.size() && !list[used].has_value()) ++used;
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(used));
  if (list.empty() && !(r.capturing.has_value() && *r.capturing == *key)) r.blocks.erase(found);
  return 0;
}

}  // namespace ghost

int _ui_ghost_replay_file(const WCHAR* line) {
  using namespace ghost;
  if (line == nullptr || _ui_ghost_is_playing() == 0) return -1;
  if (*line != u'~') return 0;
  const WCHAR* at = line;
  bool command = false;
  const int kind = classify(&at, &command);
  if (command) return 0;
  Replay& r = state();
  if (r.capturing.has_value()) {
    BlockKey key;
    const WCHAR* fields = at;
    const bool closes = kind == UI_GHOST_END && r.depth == 0 && read_step(&fields, &key) && key == *r.capturing;
    if (!closes) {
      if (kind == UI_GHOST_BEGIN && r.depth >= kMaxNesting) {
        _ui_msg_error(UI_MSG_USER, "Unable to replay \"%ws\"\n", line);
        return 0;
      }
      auto& occurrences = r.blocks[*r.capturing];
      if (occurrences.empty() || !occurrences.back().has_value()) occurrences.emplace_back(std::vector<std::u16string>{});
      occurrences.back()->emplace_back(line);
      if (kind == UI_GHOST_BEGIN) ++r.depth;
      if (kind == UI_GHOST_END && r.depth > 0) --r.depth;
      return 0;
    }
  }
  if (kind < 0) {
    uig_redraw_list_free();
    return -1;
  }
  const auto replay = _ui_ghost_kinds[kind].replay;
  if (replay == nullptr || replay(kind, &at) != 0) _ui_msg_error(UI_MSG_USER, "Unable to replay \"%ws\"\n", line);
  return 0;
}

const char* _ui_ghost_replay_value(const char* name, const char* ext) {
  if (name == nullptr || _ui_ghost_is_playing() == 0) return nullptr;
  const std::string n = name;
  const std::string e = ext != nullptr ? ext : "";
  // The copy of the name as given, with the extension added, or with it
  // taken off: the one that sorts first.
  std::vector<std::string> names = {n, n + e};
  if (n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) names.push_back(n.substr(0, n.size() - e.size()));
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (const ghost::FileEntry* f = ghost::first_file(candidate, e)) return f->ghost.c_str();
  }
  return nullptr;
}

int _ui_ghost_replay_notify(DBHandle component, int notification) {
  if (_ui_ghost_is_playing() == 0) return 0;
  const auto key = ghost::key_of(component, notification);
  return key.has_value() && ghost::state().blocks.count(*key) != 0 ? 1 : 0;
}
