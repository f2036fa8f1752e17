// What the styles' benchmark programs share: giving up when a set-up step
// fails, and the kernel's databases with the platform's colours (and
// fonts) started quietly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"

namespace uis_bench {

inline void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

inline const char* quiet(const char* name) {
  return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "COMMAND" : nullptr;
}

/// The colour and image databases and the colours on the drawing display
/// type; with fonts, the font database and the system's fonts too. The
/// kernel's key.
inline DBHandle start(bool fonts) {
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = quiet;
  ui_platform_upcalls_install(rows);
  must(db_initialize(29) == 1, "database");
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
  must(_ui_krn_init_color_db(kernel) == 0 && _ui_krn_init_image_db(kernel) == 0,
       "colour and image databases");
  _ui_set_display_type(2);
  must(_ui_color_init_system() == 0, "colours");
  if (fonts) must(_ui_krn_init_font_db(kernel) == 0 && _ui_font_init_system() == 0, "fonts");
  return kernel;
}

}  // namespace uis_bench
