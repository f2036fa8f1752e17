// The image layer's registration as a layer of the toolkit: its rows of the
// kernel's image upcalls, of the global operations on images and of the
// start's end.
#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/layers.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/styles_upcalls.h"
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
  ui_styles_upcalls_install(styles);

  ui_global_upcalls global{};
  global.image_get_info = [](const char* name, void* desc, void* rect) {
    return _ui_image_get_info(name, static_cast<ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_make = [](const char* name, void* desc, void* rect) {
    return _ui_image_make(name, static_cast<const ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_remove = _ui_image_remove_by_name;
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
