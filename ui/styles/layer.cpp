// The image layer's registration as a layer of the toolkit: its rows of the
// kernel's image upcalls (loading and hot spots), of the global operations on images and of the
// start's end.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uiplatform/services.h"

#include "uikernel/devices.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/layers.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "image_internal.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"
// Visual styles.
#include "uikernel/tools_upcalls.h"
#include "uiresources/genclass_upcalls.h"
#include "style_internal.h"
#include "uistyles/styles.h"
#include "uistyles/caption.h"
#include "uistyles/html_doc.h"

namespace {

// Answers from a lookup by name and never calls a loader. A null or empty name and a name the
// lookup does not find all give -1.
int hot_spot(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) return -1;
  // Preset to -1, so an info call that leaves it alone also reads as no answer.
  int hot = -1;
  _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, &hot, nullptr);
  return hot;
}

// A component's image (kind 0), cursor (1) or symbol image tested for
// transparency (2), along its resource search path.
int load_for_component(DBHandle component, const char* name, int kind) {
  // The component supplies only its search id; the loaders then work from the name and that path.
  const int path = _ui_krn_get_res_search_id(component);
  if (kind == 1) return _ui_cursor_load(name, path);
  const int loaded = _ui_image_load(name, path);
  // Runs only after a load that returned 0. Its own result is dropped, so the caller gets the
  // load's code for kind 2 just as for kind 0.
  if (loaded == 0 && kind == 2) _ui_image_has_alpha(name, path);
  return loaded;
}

// Visual styles: the rows through which components, global operations,
// the tools and the start reach the style layer.
const ui_rect_t* as_rect(const int* r) { return reinterpret_cast<const ui_rect_t*>(r); }

// Lists the images of a style by name. Count and return value differ: the count receives the
// number of names or -1, the return value is only 0 or -1. A style with no images gives count 0
// and returns 0; an unknown name gives count -1 and returns -1, with list left untouched.
int style_images(const char* name, int* count, void* list) {
  // Null, an empty name and "Default" all mean index 0 and skip the lookup, so a negative index
  // can only come from _ui_style_lookup.
  const int index = name == nullptr || name[0] == '\0' || std::strcmp(name, "Default") == 0 ? 0 : _ui_style_lookup(name);
  const int n = index < 0 ? -1 : _ui_style_image_names(index, static_cast<char***>(list));
  if (count != nullptr) *count = n;
  return n < 0 ? -1 : 0;
}

// Hands out names that stay owned here. The array and its strings are valid until the next call,
// which frees them, so a caller must neither free them nor keep them across calls.
int style_names(const char* const** names) {
  static std::vector<const char*> held;
  char** copies = nullptr;
  const int n = _ui_style_names(&copies);
  for (const char* h : held) freemem(const_cast<char*>(h));
  // Takes over the string pointers themselves, which is why only the outer array is freed below. A
  // negative n is clamped to 0, leaving an empty list while the caller still receives the negative
  // n.
  held.assign(copies, copies + std::max(n, 0));
  freemem(copies);
  *names = held.data();
  return n;
}

// Fills the tables for the style side. styles_install later installs further tables of the styles,
// global and start kinds with other rows set, so this split relies on an install keeping the rows
// that a table leaves null.
void install_style_rows() {
  ui_styles_upcalls rows{};
  rows._ui_style_part_by_name = uis_part_by_name;
  // The upcall signature carries plain pointers, so the lambda only casts. It captures nothing,
  // which lets it convert to a function pointer. as_rect relies on ui_rect_t having the layout of
  // the int array passed in.
  rows._ui_style_draw_part = [](void* gc, int style, int part, int state, const int* rect, const int* clip,
                                void* excluded) {
    return _ui_style_draw_part(static_cast<ui_gc_t*>(gc), style, part, state, as_rect(rect), as_rect(clip),
                               static_cast<const ui_rect_t*>(excluded));
  };
  rows._ui_style_get_margins = uis_get_margins;
  rows._ui_style_defines_part = uis_defines_part;
  rows._ui_style_window_shape = [](void* window, int style, int part, int state, const int* rect) {
    return _ui_style_window_shape(static_cast<HWND>(window), style, part, state, as_rect(rect));
  };
  rows._ui_style_get_part_size = uis_get_part_size;
  rows._ui_style_part_flag = uis_part_flag;
  rows._ui_style_get_int = uis_get_int;
  rows._ui_style_part_background = _ui_style_get_background_color;
  // This row answers with a font handle for a style and part, not with a number.
  rows._ui_style_get_metric = _ui_style_get_font;
  rows._ui_style_transition_duration = uis_transition_duration;
  // Answers whether a change of part and state is visible, whereas the row above gives the
  // duration.
  rows._ui_style_transition_duration2 = _ui_style_state_change_visible;
  // Captions.
  rows._ui_caption_layout = _ui_caption_layout_row;
  rows._ui_caption_draw = _ui_caption_draw_row;
  rows._ui_html_handle_event = _ui_html_handle_event_row;
  rows._ui_html_clear_hover = _ui_html_clear_hover_row;
  rows._ui_html_reset_paint_flag = _ui_html_reset_paint_flag_row;
  ui_styles_upcalls_install(rows);

  ui_global_upcalls global{};
  global.style_unload = _ui_style_unload_named;
  global.style_images = style_images;
  global.style_set_list = _ui_style_set_prefixes;
  global.style_names = style_names;
  // The result of setting the user file is discarded, so a failure does not reach whoever reports
  // the change.
  global.style_changed = [](const char* name) { _ui_style_set_user_file(name); };
  ui_global_upcalls_install(global);

  ui_tools_upcalls tools{};
  tools._ui_style_name_at = _ui_style_name;
  ui_tools_upcalls_install(tools);

  ui_genclass_upcalls genclass{};
  genclass.comp_load_style = _ui_comp_load_style;
  genclass.comp_load_style_part = _ui_comp_set_style_part;
  genclass.comp_load_named_style = _ui_comp_load_named_style;
  genclass.image_load = load_for_component;
  // Unloading goes by name alone; the component is ignored, although loading uses its search path.
  genclass.image_unload = [](DBHandle, const char* name) { return _ui_image_unload_by_name(name); };
  genclass.caption_style = _ui_caption_code_flags;
  ui_genclass_upcalls_install(genclass);

  ui_start_upcalls start{};
  // The look and feel is read when the start calls this row, not when the row is installed.
  start.style_init = [] { return _ui_style_init(_ui_get_look_and_feel()); };
  ui_start_upcalls_install(start);
}

void styles_install() {
  install_style_rows();
  ui_styles_upcalls styles{};
  styles._ui_image_hot_spot = hot_spot;
  styles._ui_image_load = _ui_image_load_row;
  styles._ui_image_has_alpha = _ui_image_has_alpha_row;
  styles._ui_cursor_load = _ui_cursor_load_row;
  styles._ui_cursor_by_name = _ui_cursor_by_name_row;
  styles._ui_image_watch = _ui_image_listen_by_name;
  styles._ui_image_unwatch = _ui_image_unlisten_by_name;
  styles._ui_image_take_natives = _ui_image_take_natives_row;
  styles._ui_image_refresh = _ui_image_refresh_row;
  ui_styles_upcalls_install(styles);

  ui_global_upcalls global{};
  // The description is the output here and the rectangle is read-only. In image_make below both
  // are inputs, hence the const casts.
  global.image_get_info = [](const char* name, void* desc, void* rect) {
    return _ui_image_get_info(name, static_cast<ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_make = [](const char* name, void* desc, void* rect) {
    return _ui_image_make(name, static_cast<const ui_image_desc_t*>(desc), static_cast<const ui_image_rect_t*>(rect));
  };
  global.image_remove = _ui_image_remove_by_name;
  global.image_get_pixels = [](void* bitmap, void* desc) {
    return _ui_image_get_pixels(static_cast<HBITMAP>(bitmap), static_cast<ui_image_desc_t*>(desc));
  };
  global.image_parse_lines = [](const char* name, void* lines, void* out) {
    return _ui_image_read_text_format(name, static_cast<const char* const*>(lines), static_cast<ui_image_desc_t*>(out));
  };
  global.image_write_text = [](const char* name, void* desc, void* out) {
    return _ui_image_encode_text(name, static_cast<const ui_image_desc_t*>(desc), static_cast<char**>(out));
  };
  global.image_parse_text = [](const char* name, const char* text, int length, void* out) {
    // A negative length must not reach the size_t cast: -1 would turn into the largest size_t. It
    // is passed as 0 instead, while a length of 12 stays 12.
    return _ui_image_parse_data(name, reinterpret_cast<const uint8_t*>(text), length > 0 ? static_cast<size_t>(length) : 0,
                                static_cast<ui_image_desc_t*>(out));
  };
  global.image_write = [](const char* name, void* desc, void* data, void* size) {
    // Checked before encoding, so a call that could not report the size produces no data.
    if (size == nullptr) return -1;
    // The encoder counts in size_t but the caller's size is an int, so a local takes the count.
    // The caller's int is written only on success and keeps its old value otherwise.
    size_t written = 0;
    const int r = _ui_image_encode(name, static_cast<const ui_image_desc_t*>(desc), static_cast<uint8_t**>(data), &written);
    if (r == 0) *static_cast<int*>(size) = static_cast<int>(written);
    return r;
  };
  ui_global_upcalls_install(global);

  // The natives of a record go through the back end of the display type.
  _ui_image_release_row() = {[](ui_image_ref_t* ref) { return _ui_image_backend().free_natives(ref); },
                             [](ui_image_ref_t* ref) { return _ui_image_backend().free_cursor(ref); }};

  ui_start_upcalls start{};
  start.images_init = _ui_image_load_builtin;
  // The styles hold images: they go first.
  start.images_stop = [] {
    // The result of the stop is that of the image shutdown alone; ending the styles reports
    // nothing.
    _ui_style_terminate();
    return _ui_image_terminate();
  };
  ui_start_upcalls_install(start);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the styles.
extern "C" {
// Has external C linkage and so stands outside the unnamed namespaces. Its install function is a
// pointer to styles_install, so no row is set until the layer is installed.
ui_layer ui_styles_layer = {"styles", styles_install, nullptr};
}

namespace {
// The initializer exists for its side effect: registration happens during static initialization,
// and the stored value is not read again. The layer record is defined above it in the same file
// and is therefore ready when its address is passed.
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_styles_layer);
}  // namespace
