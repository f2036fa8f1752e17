// The tools' doors and their neutral answers.
#include "uiresources/tools_neighbour.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "coreservices/dbg.h"
#include "uikernel/arglist.h"
#include "uiresources/global.h"
#include "uiresources/global_seams.h"
#include "uiresources/instances.h"
#include "uiresources/menus.h"
#include "uiresources/relations.h"
#include "tools_internal.h"

namespace {

// The public layer is absent: every call of it is refused.
int uit_neutral_operation(const char*, const char*, int, const uit_value*, int) { return -1; }
int uit_neutral_modify(const char*, const char*, int, uit_value) { return -1; }
int uit_neutral_retrieve(const char*, const char*, int, uit_value*) { return -1; }
int uit_neutral_set_action(const char*, const char*, int, uit_action_fn, void*, void*) { return -1; }
int uit_neutral_push_action(const char*, const char*, int) { return -1; }
int uit_neutral_device(const char*) { return -1; }
int uit_neutral_exit_device(const char*, int) { return -1; }
int uit_neutral_create_device(const char*, const char*, const char*) { return -1; }
int uit_neutral_message_dialog(int, const char16_t*, const char16_t*, void*, int, int) { return -1; }
int uit_neutral_clipboard(int, const void*) { return -1; }
int uit_neutral_point_help(const char*, uit_help_fn, int, int) { return -1; }
int uit_neutral_point_help_saved(const char**, uit_help_fn*, int*, int*) { return -1; }
void uit_neutral_nothing() {}
void uit_neutral_int_nothing(int) {}

// The kernel runs the global operations itself; the words travel as a
// cursor over pointer-sized words, a double as the bits of one word.
int uit_neutral_global_operation(int operation, const uit_value* args, int count) {
  std::vector<intptr_t> words(static_cast<size_t>(count > 0 ? count : 0) + 1, 0);
  for (int i = 0; i < count; ++i) {
    if (args[i].kind == uit_value::DOUBLE) {
      std::memcpy(&words[static_cast<size_t>(i)], &args[i].number, sizeof(double));
    } else {
      words[static_cast<size_t>(i)] = args[i].word;
    }
  }
  ui_arg_cursor cursor(words.data());
  return _ui_krn_global_do_voperation(operation, &cursor);
}

DBHandle uit_neutral_no_menu() { return DB_HANDLE_ERROR; }
const char* uit_neutral_style_name(int) { return ""; }

// The kernel's own steps: the device's default-button action, and the
// class's making of the platform side.
int uit_neutral_press_default(DBHandle component) { return ::_ui_krn_press_default_button(component); }
int uit_neutral_create_instance(DBHandle component) { return ::_ui_krn_create_instance(component); }

int uit_neutral_debug_messages() { return dbg_debug_switch(); }

const auto g_process_start = std::chrono::steady_clock::now();
int64_t uit_neutral_process_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_process_start)
      .count();
}

const char* uit_neutral_spy_text() { return ""; }
uit_action_fn uit_neutral_spy_handler(const char*) { return nullptr; }
void uit_neutral_spy_fill(void*, const char*) {}

ui_tools_neighbour neutral_table() {
  ui_tools_neighbour t{};
#define UI_TOOLS_NEUTRAL(result, name, params, args, neutral) t.name = neutral;
  UI_TOOLS_NEIGHBOUR_LIST(UI_TOOLS_NEUTRAL)
#undef UI_TOOLS_NEUTRAL
  return t;
}

ui_tools_neighbour& current() {
  static ui_tools_neighbour table = neutral_table();
  return table;
}

}  // namespace

ui_tools_neighbour ui_tools_neighbour_install(const ui_tools_neighbour& table) {
  const ui_tools_neighbour before = current();
  const ui_tools_neighbour neutral = neutral_table();
#define UI_TOOLS_PUT(result, name, params, args, neutral_fn) \
  current().name = table.name != nullptr ? table.name : neutral.name;
  UI_TOOLS_NEIGHBOUR_LIST(UI_TOOLS_PUT)
#undef UI_TOOLS_PUT
  return before;
}

const ui_tools_neighbour& uit() { return current(); }

int uit_do_operation(const char* device, const char* component, int operation,
                     std::initializer_list<uit_value> args) {
  return uit().ui_do_operation(device, component, operation, args.begin(), static_cast<int>(args.size()));
}

int uit_global_do_operation(int operation, std::initializer_list<uit_value> args) {
  return uit().ui_global_do_operation(operation, args.begin(), static_cast<int>(args.size()));
}

int uit_add_component(const char* device, const char* parent, const char* class_name, const char* name,
                      std::initializer_list<uit_pair> pairs) {
  std::vector<uit_value> args{uit_text(class_name), uit_text(name)};
  for (const uit_pair& p : pairs) {
    args.push_back(uit_int(p.attribute));
    if (p.attribute == uit_attr::Action) args.push_back(uit_int(p.action));
    args.push_back(p.value);
    if (p.attribute == uit_attr::Action) {
      args.push_back(p.data);
      args.push_back(p.data2);
    }
  }
  args.push_back(uit_int(0));
  return uit().ui_do_operation(device, parent, uit_op::AddComponent, args.data(), static_cast<int>(args.size()));
}

int uit_device_exists(const char* device) {
  int status = 0;
  if (uit_global_do_operation(uit_op::ComponentExists, {uit_text(device), uit_text(device), uit_ptr(&status)}) != 0) {
    return 0;
  }
  return status != 0 ? 1 : 0;
}

std::u16string uit_retrieve_wide(const char* device, const char* component, int attribute, int* status) {
  uit_value v{uit_value::WIDE, 0, 0.0, 0};
  *status = uit().ui_retrieve(device, component, attribute, &v);
  const auto* text = reinterpret_cast<const char16_t*>(v.word);
  return *status == 0 && text != nullptr ? std::u16string(text) : std::u16string();
}
