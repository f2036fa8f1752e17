// The image layer's registration as a layer of the toolkit: its rows of the
// kernel's image upcalls (loading and hot spots), of the global operations on images and of the
// start's end.
#include <cstddef>
#include <cstdint>

#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/layers.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"

namespace {

int hot_spot(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) return -1;
  int hot = -1;
  _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, &hot, nullptr);
  return hot;
}

void styles_install() {
  ui_styles_upcalls styles{};
  styles._ui_image_hot_spot = hot_spot;
  styles._ui_image_load = _ui_image_load_row;
  styles._ui_image_has_alpha = _ui_image_has_alpha_row;
  ui_styles_upcalls_install(styles);

  ui_global_upcalls global{};
  global.image_get_info = [](const char* name, void* desc, void* rect) {
    return _ui_image_get_info(name, static_cast<ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_make = [](const char* name, void* desc, void* rect) {
    return _ui_image_make(name, static_cast<const ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_remove = _ui_image_remove_by_name;
  global.image_parse_lines = [](const char* name, void* lines, void* out) {
    return _ui_image_read_text_format(name, static_cast<const char* const*>(lines), static_cast<ui_image_desc_t*>(out));
  };
  global.image_write_text = [](const char* name, void* desc, void* out) {
    return _ui_image_encode_text(name, static_cast<const ui_image_desc_t*>(desc), static_cast<char**>(out));
  };
  global.image_parse_text = [](const char* name, const char* text, int length, void* out) {
    return _ui_image_parse_data(name, reinterpret_cast<const uint8_t*>(text), length > 0 ? static_cast<size_t>(length) : 0,
                                static_cast<ui_image_desc_t*>(out));
  };
  global.image_write = [](const char* name, void* desc, void* data, void* size) {
    if (size == nullptr) return -1;
    size_t written = 0;
    const int r = _ui_image_encode(name, static_cast<const ui_image_desc_t*>(desc), static_cast<uint8_t**>(data), &written);
    if (r == 0) *static_cast<int*>(size) = static_cast<int>(written);
    return r;
  };
  ui_global_upcalls_install(global);

  ui_start_upcalls start{};
  start.images_stop = _ui_image_terminate;
  ui_start_upcalls_install(start);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the styles.
extern "C" {
ui_layer ui_styles_layer = {"styles", styles_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_styles_layer);
}  // namespace
