// libFuzzer target for the image readers: the input is parsed as an image
// file through the whole reader cascade (every frame), and read as image
// text block after block. Nothing may be read outside the input, and every
// frame's pixels must be as large as its size says.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uistyles/image_files.h"
#include "uistyles/image_text.h"
#include "uistyles/images.h"

namespace {

// Messages stay quiet: the audience takes none of them.
const char* options(const char* name) { return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "COMMAND" : nullptr; }

bool setup() {
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = options;
  ui_platform_upcalls_install(rows);
  if (db_initialize(29) != 1) return false;
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  return _ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)) == 0;
}

// Touches every byte a frame claims, so that a short buffer shows.
void touch(const ui_image_desc_t& d) {
  if (d.pixels == nullptr) return;
  const size_t n = static_cast<size_t>(d.width) * d.height * (d.depth < 24 ? 1 : 4);
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(d.pixels)[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready) return 0;
  ui_image_desc_t* frames = nullptr;
  int* delays = nullptr;
  const int count = _ui_image_sniff("fuzz", data, size, &frames, &delays);
  for (int i = 0; i < count; ++i) {
    touch(frames[i]);
    freemem(frames[i].pixels);
  }
  freemem(frames);
  freemem(delays);
  const uint8_t* at = data;
  size_t left = size;
  for (int blocks = 0; left > 0 && blocks < 64; ++blocks) {
    ui_image_desc_t d{};
    const size_t before = left;
    if (_ui_image_text_read(&at, &left, &d, nullptr, nullptr) == 0) {
      touch(d);
      freemem(d.pixels);
    }
    if (left == before) break;
  }
  return 0;
}
