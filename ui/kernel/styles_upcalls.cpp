// The image layer's upcall table and its neutral answers.
#include "uikernel/styles_upcalls.h"

#include "plat/gdi.h"

namespace {

int ui_neutral_image_load(const char* /*name*/, int /*path*/) { return -1; }
int ui_neutral_image_has_alpha(const char* /*name*/, int /*path*/) { return 0; }
int ui_neutral_cursor_load(const char* /*name*/, int /*flags*/) { return -1; }
int ui_neutral_image_hot_spot(const char* /*name*/) { return -1; }
void* ui_neutral_cursor_by_name(const char* /*name*/) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)); }

}  // namespace

UI_UPCALL_DEFINE(ui_styles_upcalls, UI_STYLES_UPCALL_LIST)

#define UI_STYLES_UPCALL_FORWARD(result, name, params, args, neutral) \
  result name params { return ui_styles_upcalls_in_place.name args; }
UI_STYLES_UPCALL_LIST(UI_STYLES_UPCALL_FORWARD)
#undef UI_STYLES_UPCALL_FORWARD
