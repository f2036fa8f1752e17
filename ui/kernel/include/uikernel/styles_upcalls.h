// The kernel's upcalls to the styles, images and rich text (see
// uikernel/upcalls.h): the image database, which the kernel and the
// resource manager reach through forwarders that carry the image layer's
// function names.
#pragma once

#include "uikernel/upcalls.h"

#define UI_STYLES_UPCALL_LIST(X) \
  X(int, _ui_image_load, (const char* name, int path), (name, path), ui_neutral_image_load) \
  X(int, _ui_image_has_alpha, (const char* name, int path), (name, path), ui_neutral_image_has_alpha) \
  /* Cursors of the back end (window objects, the program-wide cursor). */ \
  X(int, _ui_cursor_load, (const char* name, int flags), (name, flags), ui_neutral_cursor_load) \
  X(void*, _ui_cursor_by_name, (const char* name), (name), ui_neutral_cursor_by_name) \
  X(int, _ui_image_hot_spot, (const char* name), (name), ui_neutral_image_hot_spot)

/// The image layer's rows as the kernel and the resource manager reach them.
struct ui_styles_upcalls {
  UI_STYLES_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_styles_upcalls)

// _ui_image_load (image name, search path id): makes sure the image is in
// the image database, reading its file along the search path; 0, or -1 when
// it could not be loaded; neutral: there is no image database, -1.
// _ui_image_has_alpha (image name, search path id): loads the image when it
// is not loaded yet; 1 when it has transparent pixels, else 0; neutral: 0.
// _ui_cursor_load (image name, load flags): loads the image as a cursor; 0,
// or -1 when it is no cursor; neutral: there is no image, -1.
// _ui_cursor_by_name (image name): the image's native cursor (HCURSOR);
// neutral: the system's arrow.
// _ui_image_hot_spot (image name): the image's hot spot as a pixel index
// (row by row), -1 when it has none; neutral: -1.
#define UI_STYLES_UPCALL_DECL(result, name, params, args, neutral) result name params;
UI_STYLES_UPCALL_LIST(UI_STYLES_UPCALL_DECL)
#undef UI_STYLES_UPCALL_DECL
