// What the style files share: the style list and the walk over the levels
// that every query and drawing request takes.
#pragma once

#include <string>
#include <vector>

#include "uikernel/name_hash.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

struct ui_style_list_t {
  std::vector<ui_style_t> styles;
  std::vector<char*> names;  // requested names; null marks a free slot from 2 on
  std::vector<char*> files;  // paths as the callers gave them (may be the name itself)
  ui_name_hash* hash = nullptr;
};

/// The size style 0 gives a built-in image that stands for one of its parts
/// (its scaled width and height), 0; -1 for any other image or without an
/// answer.
int _ui_style_builtin_image_size(DBHandle image, int* out);

/// The list, null before the first set-up.
ui_style_list_t* uis_list();
ui_style_list_t& uis_make_list();
void uis_drop_list();
/// Sets the built-in default record up (once its data exists).
void uis_setup_default_record();

/// Asks the method of the style at index, then of style 0, then of the
/// built-in default record; the first answer other than -1 is returned, -1
/// when none answers. fn(record) calls the method with the record's data
/// and map.
template <typename F>
int uis_ask(int index, F&& fn) {
  ui_style_list_t* list = uis_list();
  if (list != nullptr) {
    const int count = static_cast<int>(list->styles.size());
    if (index > 0 && index < count && list->styles[index].in_use != 0) {
      const int r = fn(list->styles[index]);
      if (r != -1) return r;
    }
    if (count > 0 && list->styles[0].in_use != 0) {
      const int r = fn(list->styles[0]);
      if (r != -1) return r;
    }
  }
  if (const ui_style_t* d = _ui_style_default_record(); d != nullptr) return fn(*d);
  return -1;
}

/// An entry of a data-driven style, null when the part is out of range.
inline ui_style_part_t* uis_entry(ui_sdata data, ui_smap map, int part) {
  if (data == nullptr || part < 0 || part >= UI_STYLE_PARTS) return nullptr;
  const int i = map != nullptr ? map[part] : part;
  if (i < 0 || i >= static_cast<int>(data->entries.size())) return nullptr;
  return &data->entries[i];
}

// The rows behind the forwarders of uikernel/styles_upcalls.h.
int uis_part_by_name(const char* name);
int uis_defines_part(int index, int part, int state);
int uis_part_flag(int index, int part, int state);
int uis_get_int(int index, int part, int state);
int uis_get_margins(int index, int part, int* out);
int uis_get_part_size(int index, int part, int* size);
int uis_transition_duration(int index, int part, int state, int new_part, int new_state);

// The platform style methods of the current display mode; -1 where the
// mode has none.
int uis_platform_region(const ui_image_ref_t* ref, HRGN* out);
int uis_platform_shape(HWND window, const ui_rect_t* rect, HRGN region);
int uis_platform_theme(ui_style_t* record);
/// Fills the record with the native theme style; -1 while the desktop's
/// theme does not draw.
int uis_native_theme_builder(ui_style_t* record);
int uis_platform_glass(ui_style_t* record);

/// Whether data is the built-in default or the Windows Classic data, which
/// live for the run.
bool uis_built_in_data(const ui_style_data_t* data);

/// A fresh entry.
ui_style_part_t uis_fresh_entry();
/// Frees what an entry owns (font text and derived-font cache).
void uis_free_entry(ui_style_part_t& e);

/// Draws the picture of image (pixels of any depth) into rect on gc,
/// nine-sliced by borders, stretched or tiled by the sizing type, only
/// inside clip (when given); a depth-1 picture takes colour. 0, -1 when
/// there is nothing to draw.
int uis_blit_image(ui_gc_t* gc, DBHandle image, const ui_rect_t* rect, const int* borders, int sizing_type,
                   HRGN clip, int colour);
/// The pixels of an image record (made ready), its size and depth.
struct uis_pixels {
  DBHandle key = DB_HANDLE_ERROR;
  int width = 0, height = 0, depth = 0;
  const uint8_t* pixels = nullptr;
};
int uis_image_pixels(DBHandle image, uis_pixels* out);

// The options the styles read through _ui_getenv_hidden.
inline constexpr char kOptVisualStyle[] = "UI_VISUAL_STYLE";
inline constexpr char kOptStyleFile[] = "UI_STYLE_FILE";
inline constexpr char kOptButtonAlignment[] = "UI_BUTTON_ALIGNMENT";
inline constexpr char kOptLeftCloseButton[] = "UI_LEFT_CLOSE_BUTTON";
inline constexpr char kOptStyleResourceSearch[] = "UI_STYLE_RESOURCE_SEARCH";
inline constexpr char kOptNoPlaybackImages[] = "UI_NO_PLAYBACK_BGIMAGES";
inline constexpr char kOptDisabledImage[] = "UI_DISABLED_IMAGE";
