// The message-id display's form.
#include <cstring>

#include "coreservices/runmode.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/trans.h"

namespace {
// Settles the message-id display's form on the first call and keeps the answer for later ones: the
// run mode gives the default, a non-empty UI_MSGID_DISPLAY overrides it, and _ui_trans_msgid_reset
// brings back the undecided state.
int g_msgid_form = -1;  // -1 until decided
}  // namespace

int _ui_trans_msgid_form() {
  if (g_msgid_form < 0) {
    g_msgid_form = run_mode_is(43) != 0 ? UI_MSGID_NUMERIC : UI_MSGID_OFF;
    const char* option = _ui_getenv_hidden("UI_MSGID_DISPLAY");
    if (option != nullptr && option[0] != '\0')
      g_msgid_form = std::strcmp(option, "numeric") == 0 ? UI_MSGID_NUMERIC : UI_MSGID_NAMED;
  }
  return g_msgid_form;
}

int _ui_trans_msgid_display() { return _ui_trans_msgid_form() != UI_MSGID_OFF ? 1 : 0; }

void _ui_trans_msgid_reset() { g_msgid_form = -1; }
