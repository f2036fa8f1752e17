// The toolkit's folders above the kernel as its start sees them: each
// layer linked into the program registers itself while the program starts
// (a static object of its library, which every program that links the
// library keeps) and installs its rows in the upcall tables at once; the
// toolkit's start installs every registered layer again, so that no
// neutral answer stands in for a layer that is linked in.
#pragma once

struct ui_layer {
  const char* name;
  /// Installs the layer's rows in the upcall tables it owns rows of.
  void (*install)();
  ui_layer* next;  // kept by the kernel
};

/// Adds the layer to those ui_layers_install installs and installs it; 1,
/// or 0 when it was registered already.
int ui_layer_register(ui_layer* layer);
/// Installs every registered layer, in the order they registered.
void ui_layers_install();
/// The registered layer of that name, or null.
const ui_layer* ui_layer_find(const char* name);
