// The platform back end's upcall table, its neutral answers and the
// kernel's default ones.
#include "uikernel/platform_upcalls.h"

#include "coreservices/msg.h"
#include "uikernel/actions.h"
#include "plat/stack.h"
#include "rtlcore/wrappers.h"

namespace {

int ui_neutral_key_is_command(int key) { return ((key >> 16) & 0xFF) != 0 ? 1 : 0; }
const char16_t* ui_neutral_accelerator_text(int /*key*/) { return u""; }
int ui_neutral_current_language() { return 0; }
unsigned ui_neutral_font_charset_for_language(int /*language*/) { return 0xFC000000u; }
int ui_neutral_get_help_setting(int /*setting*/) { return 0; }
void ui_neutral_show_debug_image(DBHandle /*component*/) {}
int ui_neutral_group_size(DBHandle /*device*/, int /*group*/, int /*size*/) { return 0; }
int ui_neutral_modal_override(DBHandle /*device*/) { return 0; }
int ui_neutral_can_get_user_input(DBHandle /*device*/) { return 0; }
DBHandle ui_neutral_focus_child(DBHandle /*device*/) { return DB_HANDLE_ERROR; }
DBHandle ui_neutral_focus_take_deferred() { return DB_HANDLE_ERROR; }
void ui_neutral_focus_apply_deferred() {}
void ui_neutral_flush_pending() {}
void ui_neutral_focus_update(DBHandle /*component*/) {}
int ui_neutral_accepts_input(DBHandle component) { return component != DB_HANDLE_ERROR ? 1 : 0; }
int ui_neutral_key_hook(int /*key*/) { return 0; }
DBHandle ui_neutral_next_device(DBHandle /*device*/) { return DB_HANDLE_ERROR; }

// The kernel's own answers: the process environment, the core services'
// catalogues, the dynamic symbols and the kernel's callback steps.
const char* ui_default_getenv_hidden(const char* name) { return btk_getenv(name); }
const char16_t* ui_default_msg_text(int id, int /*flag*/) {
  WCHAR* text = nullptr;
  return msg_translate(id, &text) == 1 ? text : nullptr;
}
int ui_default_call_pre_cb(DBHandle component, DBHandle device, int action, const char* text, int* flags) {
  *flags = 0;
  return _ui_pre_CB_func(component, device, action, text, flags);
}
const char* ui_default_function_name(const void* function) {
  plat::AddressInfo info{};
  if (!plat::describe_address(function, &info) || info.symbol_address != function) return nullptr;
  return info.symbol_name;
}

}  // namespace

UI_UPCALL_DEFINE(ui_platform_upcalls, UI_PLATFORM_UPCALL_LIST)

#define UI_PLATFORM_UPCALL_FORWARD(result, name, params, args, fallback) \
  result name params { return ui_platform_upcalls_in_place.name args; }
UI_PLATFORM_UPCALL_LIST(UI_PLATFORM_UPCALL_FORWARD)
#undef UI_PLATFORM_UPCALL_FORWARD
