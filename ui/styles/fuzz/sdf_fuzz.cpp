// libFuzzer target for style definition files: the input is read as a
// definition held in memory, then loaded through the style manager and
// unloaded. Nothing may be read outside the input, and every line is
// copied only within its bounds. Image files are not read: every image a
// definition names is missing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "style_files.h"
#include "uikernel/db.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/colors.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// Messages stay quiet: the audience takes none of them.
const char* options(const char* name) { return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "COMMAND" : nullptr; }
int no_image_files(const char*, int) { return -1; }

bool setup() {
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = options;
  ui_platform_upcalls_install(rows);
  ui_styles_upcalls images{};
  images._ui_image_load = no_image_files;
  ui_styles_upcalls_install(images);
  if (db_initialize(29) != 1) return false;
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
  return _ui_krn_init_color_db(kernel) == 0 && _ui_krn_init_image_db(kernel) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready || size == 0 || size > 1 << 20) return 0;
  char name[1024] = "";
  ui_color_scheme_t* scheme = nullptr;
  int* map = nullptr;
  ui_style_data_t* read = _ui_style_read_definition("fuzz.sdf", reinterpret_cast<const char*>(data),
                                                    static_cast<int>(size), 0, name, &scheme, nullptr, &map, -1);
  _ui_style_free_data(read);
  delete[] map;
  // The manager's way: a text without its terminator is copied first.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int index = _ui_style_load_file("fuzz.sdf", 0, 0, text.c_str());
  if (index >= 2) _ui_style_unload(index);
  _ui_style_terminate();
  _ui_image_terminate();
  return 0;
}
