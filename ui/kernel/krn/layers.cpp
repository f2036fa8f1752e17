// The layers registered above the kernel.
#include "uikernel/layers.h"

#include <cstring>

namespace {

// Constant-initialized: layers register while the program starts.
ui_layer* g_first = nullptr;

}  // namespace

int ui_layer_register(ui_layer* layer) {
  ui_layer** at = &g_first;
  for (; *at != nullptr; at = &(*at)->next) {
    if (*at == layer) return 0;
  }
  layer->next = nullptr;
  *at = layer;
  layer->install();
  return 1;
}

void ui_layers_install() {
  for (const ui_layer* l = g_first; l != nullptr; l = l->next) l->install();
}

const ui_layer* ui_layer_find(const char* name) {
  for (const ui_layer* l = g_first; l != nullptr; l = l->next) {
    if (std::strcmp(l->name, name) == 0) return l;
  }
  return nullptr;
}
