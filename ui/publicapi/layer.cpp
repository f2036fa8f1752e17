// The public layer's registration: the public calls take the rows of the
// tools' table, so that the trail tools, the message-id window and the
// point-help pick run through the real entries; ghost sessions take the
// ghost rows of the global table and the playback table's line offer.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ghost_internal.h"
#include "publicapi_internal.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/tools_upcalls.h"
#include "uiresources/playback_upcalls.h"
#include "uispy_internal.h"

namespace {

// A word list as the kernel's cursor reads it: a double as the bits of one
// word, an array as its address.
void put(std::vector<intptr_t>* words, const uit_value& v) {
  if (v.kind == uit_value::DOUBLE) {
    intptr_t w = 0;
    std::memcpy(&w, &v.number, sizeof v.number);
    words->push_back(w);
  } else {
    words->push_back(v.word);
  }
}

int row_do_operation(const char* device, const char* component, int operation, const uit_value* args, int count) {
  std::vector<intptr_t> words;
  for (int i = 0; i < count; ++i) put(&words, args[i]);
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return pub::vdo_operation(device, component, operation, &cursor);
}

int row_global_operation(int operation, const uit_value* args, int count) {
  std::vector<intptr_t> words;
  for (int i = 0; i < count; ++i) put(&words, args[i]);
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return pub::global_do_voperation(operation, &cursor);
}

int row_modify(const char* device, const char* component, int attribute, uit_value value) {
  std::vector<intptr_t> words{attribute};
  if (value.kind == uit_value::ARRAY) words.push_back(value.count);
  put(&words, value);
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return pub::vmodify(device, component, &cursor);
}

int row_retrieve(const char* device, const char* component, int attribute, uit_value* out) {
  int number = 0;
  double real = 0.0;
  void* pointer = nullptr;
  std::vector<intptr_t> words{attribute};
  switch (out->kind) {
    case uit_value::INT: words.push_back(reinterpret_cast<intptr_t>(&number)); break;
    case uit_value::DOUBLE: words.push_back(reinterpret_cast<intptr_t>(&real)); break;
    case uit_value::ARRAY:
      words.push_back(reinterpret_cast<intptr_t>(&number));
      words.push_back(reinterpret_cast<intptr_t>(&pointer));
      break;
    default: words.push_back(reinterpret_cast<intptr_t>(&pointer)); break;
  }
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  const int r = pub::vretrieve(device, component, &cursor);
  if (r != 0) return r;
  switch (out->kind) {
    case uit_value::INT: out->word = number; break;
    case uit_value::DOUBLE: out->number = real; break;
    case uit_value::ARRAY:
      out->count = number;
      out->word = reinterpret_cast<intptr_t>(pointer);
      break;
    default: out->word = reinterpret_cast<intptr_t>(pointer); break;
  }
  return 0;
}

// The tools' action functions hear the names and the action as well: each
// binding calls through a record kept for the process, one per distinct
// binding, so that binding the same again costs nothing.
struct Binding {
  uit_action_fn function;
  std::string device;
  std::string component;
  int action;
  void* data;
  void* data2;
};

std::deque<Binding>& bindings() {
  static std::deque<Binding> list;
  return list;
}

void call_binding(void* record, void* /*unused*/) {
  const auto* b = static_cast<const Binding*>(record);
  b->function(b->device.c_str(), b->component.c_str(), b->action, b->data, b->data2);
}

Binding* binding(const char* device, const char* component, int action, uit_action_fn function, void* data,
                 void* data2) {
  const std::string d = device != nullptr ? device : "";
  const std::string c = component != nullptr ? component : "";
  for (Binding& b : bindings()) {
    if (b.function == function && b.device == d && b.component == c && b.action == action && b.data == data &&
        b.data2 == data2)
      return &b;
  }
  bindings().push_back({function, d, c, action, data, data2});
  return &bindings().back();
}

int row_set_action(const char* device, const char* component, int action, uit_action_fn function, void* data,
                   void* data2) {
  if (function == nullptr) return ui_set_action(device, component, action, nullptr, data, data2);
  return ui_set_action(device, component, action, call_binding,
                       binding(device, component, action, function, data, data2), nullptr);
}

int row_add_action_callback(const char* device, const char* component, int action, uit_action_fn function,
                            void* data, void* data2) {
  if (function == nullptr) return ui_add_action_callback(device, component, action, nullptr, data, data2);
  return ui_add_action_callback(device, component, action, call_binding,
                                binding(device, component, action, function, data, data2), nullptr);
}

int row_set_clipboard(int kind, const void* value) { return ui_set_clipboard(kind, value); }

void row_beep() { ui_beep(); }

void public_install() {
  ui_tools_upcalls rows{};
  rows.ui_do_operation = row_do_operation;
  rows.ui_global_do_operation = row_global_operation;
  rows.ui_modify = row_modify;
  rows.ui_retrieve = row_retrieve;
  rows.ui_set_action = row_set_action;
  rows.ui_add_action_callback = row_add_action_callback;
  rows.ui_push_action = ui_push_action;
  rows.ui_activate_device = ui_activate_device;
  rows.ui_manage_device = ui_manage_device;
  rows.ui_destroy_device = ui_destroy_device;
  rows.ui_exit_device = ui_exit_device;
  rows.ui_create_device_from_string = ui_create_device_from_string;
  rows.ui_message_dialog = ui_message_dialog;
  rows.ui_set_clipboard = row_set_clipboard;
  rows.ui_begin_point_help = ui_begin_point_help;
  rows.ui_beep = row_beep;
  rows._ui_point_help_saved = pub::point_help_saved;
  rows._ui_spy_resource_text = spy::resource_text;
  rows._ui_spy_handler = spy::window_handler;
  rows._ui_spy_fill_tree = spy::fill_tree;
  ui_tools_upcalls_install(rows);

  ui_global_upcalls global{};
  global.ghost_recording = _ui_ghost_is_recording;
  global.ghost_playing = _ui_ghost_is_playing;
  global.ghost_record_operation = [](int id, const ui_arg_cursor* args) {
    _ui_ghost_record(UI_GHOST_GLOBAL_EXECUTE, id, args);
  };
  global.ghost_record_attr = [](int id, intptr_t value) { _ui_ghost_record(UI_GHOST_GLOBAL_MODIFY, id, value); };
  global.ghost_record_trail = [](const char16_t* line) { _ui_ghost_record(UI_GHOST_TRAIL, line); };
  // The kernel's steps: Begin, End and Perform with the action, the
  // instantiation's two without.
  global.ghost_record_step = [](int kind, DBHandle component, int action) {
    _ui_ghost_record(kind, component, action);
  };
  global.ghost_record_modify = [](DBHandle component, int id, const void* value, int count) {
    _ui_ghost_record(UI_GHOST_MODIFY, component, id, value, count);
  };
  global.ghost_record_execute = [](DBHandle component, int id, const ui_arg_cursor* args) {
    _ui_ghost_record(UI_GHOST_EXECUTE, component, id, args);
  };
  global.ghost_record_file = [](int kind, const char* name, const char* ext, const void* data, int64_t length) {
    _ui_ghost_record(kind, name, ext, data, length);
  };
  global.ghost_replay_value = _ui_ghost_replay_value;
  global.ghost_replay_notify = _ui_ghost_replay_notify;
  ui_global_upcalls_install(global);

  ui_playback_upcalls playback{};
  playback.ghost_offer_line = _ui_ghost_replay_file;
  ui_playback_upcalls_install(playback);
}

}  // namespace

int pub::remove_tools_action(const char* device, const char* component, int action) {
  return ui_remove_action(device, component, action, call_binding);
}

int pub::remove_tools_callback(const char* device, const char* component, int action, uit_action_fn function,
                               void* data, void* data2) {
  return ui_remove_action_callback(device, component, action, call_binding,
                                   binding(device, component, action, function, data, data2), nullptr);
}

// The linker keeps this object (and the registration beside it) in every
// program that links the public layer.
extern "C" {
ui_layer ui_publicapi_layer = {"publicapi", public_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_publicapi_layer);
}  // namespace
