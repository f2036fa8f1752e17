// The tools' upcall table, its neutral answers and the kernel's default
// ones.
#include "uikernel/tools_upcalls.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "coreservices/dbg.h"
#include "uikernel/arglist.h"
#include "uikernel/global.h"
#include "uikernel/menus.h"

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
void uit_neutral_help_event(DBHandle, int) {}

// The kernel runs the global operations itself; the words travel as a
// cursor over pointer-sized words, a double as the bits of one word.
int uit_default_global_operation(int operation, const uit_value* args, int count) {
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

// Without the instance layer a class makes no platform side.
int uit_neutral_create_instance(DBHandle /*component*/) { return 0; }

const auto g_process_start = std::chrono::steady_clock::now();
int64_t uit_default_process_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_process_start)
      .count();
}

const char* uit_neutral_spy_text() { return ""; }
uit_action_fn uit_neutral_spy_handler(const char*) { return nullptr; }
void uit_neutral_spy_fill(void*, const char*) {}

}  // namespace

UI_UPCALL_DEFINE(ui_tools_upcalls, UI_TOOLS_UPCALL_LIST)

const ui_tools_upcalls& uit() { return ui_tools_upcalls_in_place; }

int uit_do_operation(const char* device, const char* component, int operation,
                     std::initializer_list<uit_value> args) {
  return uit().ui_do_operation(device, component, operation, args.begin(), static_cast<int>(args.size()));
}

int uit_global_do_operation(int operation, std::initializer_list<uit_value> args) {
  return uit().ui_global_do_operation(operation, args.begin(), static_cast<int>(args.size()));
}
