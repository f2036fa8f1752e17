// The invisible-pick switch, decided once.
#include "options.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/invisible_pick.h"

namespace {

int g_pick_decided = 0;
int g_pick_mode = 0;

}  // namespace

int _ui_invisible_pick_mode(int default_mode) {
  if (g_pick_decided == 0) {
    g_pick_decided = 1;
    const char* text = _ui_getenv_hidden(kOptInvisiblePick);
    if (text == nullptr) {
      g_pick_mode = default_mode != 0 ? 1 : 0;
    } else {
      g_pick_mode = *text == '\0' || *text == 'T' || *text == 't' ? 1 : 0;
      _ui_msg_info(UI_MSG_INTERNAL, "Invisible pick mode overridden by environment variable to %s",
                   g_pick_mode != 0 ? "TRUE" : "FALSE");
    }
  }
  return g_pick_mode;
}

int _ui_invisible_pick() { return _ui_invisible_pick_mode(0); }
