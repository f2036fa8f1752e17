// The neighbour tables and their neutral answers.
#include "uikernel/neighbours.h"

#include "coreservices/msg.h"
#include "plat/stack.h"
#include "rtlcore/wrappers.h"

namespace {

const char* ui_neutral_getenv_hidden(const char* name) { return btk_getenv(name); }
int ui_neutral_key_is_command(int key) { return ((key >> 16) & 0xFF) != 0 ? 1 : 0; }
const char16_t* ui_neutral_accelerator_text(int /*key*/) { return u""; }
int ui_neutral_current_language() { return 0; }
unsigned ui_neutral_font_charset_for_language(int /*language*/) { return 0xFC000000u; }
int ui_neutral_get_help_setting(int /*setting*/) { return 0; }
const char16_t* ui_neutral_msg_text(int id, int /*flag*/) {
  WCHAR* text = nullptr;
  return msg_translate(id, &text) == 1 ? text : nullptr;
}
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
const char* ui_neutral_function_name(const void* function) {
  plat::AddressInfo info{};
  if (!plat::describe_address(function, &info) || info.symbol_address != function) return nullptr;
  return info.symbol_name;
}

constexpr ui_platform_neighbour kUiPlatformNeutral = {
#define UI_NEIGHBOUR_NEUTRAL(result, name, params, args, neutral) neutral,
    UI_PLATFORM_NEIGHBOUR_LIST(UI_NEIGHBOUR_NEUTRAL)
#undef UI_NEIGHBOUR_NEUTRAL
};

ui_platform_neighbour g_ui_platform = kUiPlatformNeutral;

}  // namespace

ui_platform_neighbour ui_platform_neighbour_install(const ui_platform_neighbour& table) {
  const ui_platform_neighbour before = g_ui_platform;
#define UI_NEIGHBOUR_PUT(result, name, params, args, neutral) \
  g_ui_platform.name = table.name != nullptr ? table.name : kUiPlatformNeutral.name;
  UI_PLATFORM_NEIGHBOUR_LIST(UI_NEIGHBOUR_PUT)
#undef UI_NEIGHBOUR_PUT
  return before;
}

const ui_platform_neighbour& ui_platform_neighbour_current() { return g_ui_platform; }

#define UI_NEIGHBOUR_FORWARD(result, name, params, args, neutral) \
  result name params { return g_ui_platform.name args; }
UI_PLATFORM_NEIGHBOUR_LIST(UI_NEIGHBOUR_FORWARD)
#undef UI_NEIGHBOUR_FORWARD

// ---- Styles, images and rich text ----------------------------------------------------

namespace {

int ui_neutral_image_load(const char* /*name*/, int /*path*/) { return -1; }
int ui_neutral_image_has_alpha(const char* /*name*/, int /*path*/) { return 0; }

constexpr ui_styles_neighbour kUiStylesNeutral = {
#define UI_NEIGHBOUR_NEUTRAL(result, name, params, args, neutral) neutral,
    UI_STYLES_NEIGHBOUR_LIST(UI_NEIGHBOUR_NEUTRAL)
#undef UI_NEIGHBOUR_NEUTRAL
};

ui_styles_neighbour g_ui_styles = kUiStylesNeutral;

}  // namespace

ui_styles_neighbour ui_styles_neighbour_install(const ui_styles_neighbour& table) {
  const ui_styles_neighbour before = g_ui_styles;
#define UI_NEIGHBOUR_PUT(result, name, params, args, neutral) \
  g_ui_styles.name = table.name != nullptr ? table.name : kUiStylesNeutral.name;
  UI_STYLES_NEIGHBOUR_LIST(UI_NEIGHBOUR_PUT)
#undef UI_NEIGHBOUR_PUT
  return before;
}

const ui_styles_neighbour& ui_styles_neighbour_current() { return g_ui_styles; }

#define UI_NEIGHBOUR_FORWARD(result, name, params, args, neutral) \
  result name params { return g_ui_styles.name args; }
UI_STYLES_NEIGHBOUR_LIST(UI_NEIGHBOUR_FORWARD)
#undef UI_NEIGHBOUR_FORWARD
