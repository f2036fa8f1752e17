// The generic class methods' upcall table and its neutral answers.
#include "uiresources/genclass_upcalls.h"

namespace {

int uigc_neutral_image(DBHandle /*component*/, const char* /*name*/, int /*kind*/) { return 0; }
int uigc_neutral_unload(DBHandle /*component*/, const char* /*name*/) { return 0; }
DBHandle uigc_neutral_no_component() { return DB_HANDLE_ERROR; }
int uigc_neutral_cursor(int /*refuse*/, const char* /*name*/) { return 0; }
// Without a drag there is nothing to hand data to or read it from.
int uigc_neutral_hand_data(int /*attribute*/, const void* /*value*/, int /*count*/) { return -1; }
int uigc_neutral_read_data(int /*attribute*/, void* /*out*/, int* /*count*/) { return -1; }
int uigc_neutral_offer(DBHandle /*component*/, int /*type*/) { return 0; }
void uigc_neutral_redraw(DBHandle /*component*/) {}
int uigc_neutral_resolve(DBHandle /*component*/) { return 0; }
int uigc_neutral_named_style(DBHandle /*component*/, const char* /*name*/) { return -1; }
int uigc_neutral_font(DBHandle /*component*/, int /*attribute*/, void* /*out*/) { return -1; }
int uigc_neutral_caption(int /*alignment*/, int /*flags*/) { return 1; }

}  // namespace

UI_UPCALL_DEFINE(ui_genclass_upcalls, UI_GENCLASS_UPCALL_LIST)

#define UI_GENCLASS_UPCALL_FORWARD(result, name, params, args, fallback) \
  result uigc_##name params { return ui_genclass_upcalls_in_place.name args; }
UI_GENCLASS_UPCALL_LIST(UI_GENCLASS_UPCALL_FORWARD)
#undef UI_GENCLASS_UPCALL_FORWARD
