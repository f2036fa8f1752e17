// Cursors: an image read to be shown as a cursor is checked once, when its
// file is read (cursors are 32 x 32 and have a hot spot; the checks only
// report, the image is used as it is); an image's native cursor is made on
// first use; the system's own icons and cursors stand for some built-ins.
#include <cstring>

#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uikernel/uimsg.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"

namespace {

// Checks cursor images as they are read, matches built-in image names to system picture ids, and
// supplies native cursors by image handle or by name. A lookup by name goes through the lookup by
// handle, which makes the cursor once and stores it with the image in the kernel's image table.
// When that yields nothing, the lookup by name falls back to the system arrow.
constexpr int kCursorSide = 32;
constexpr const char* kArrow = "UI arrow cursor image";

// The built-in images the system has pictures of: {name, id, cursor, large}.
struct system_picture {
  const char* name;
  WORD id;
  bool cursor, large;
};
constexpr system_picture kSystemPictures[] = {
    {"UI error image", IDI_HAND, false, true},
    {"UI small error image", IDI_HAND, false, false},
    {"UI warning image", IDI_EXCLAMATION, false, true},
    {"UI small warning image", IDI_EXCLAMATION, false, false},
    {"UI info image", IDI_ASTERISK, false, true},
    {"UI small info image", IDI_ASTERISK, false, false},
    {"UI question image", IDI_QUESTION, false, true},
    {"UI small question image", IDI_QUESTION, false, false},
    {"UI arrow cursor image", IDC_ARROW, true, false},
    {"UI app starting cursor image", IDC_APPSTARTING, true, false},
    {"UI busy cursor image", IDC_WAIT, true, false},
    {"UI ibeam cursor image", IDC_IBEAM, true, false},
    {"UI illegal cursor image", IDC_NO, true, false},
    {"UI help cursor image", IDC_HELP, true, false},
    {"UI horz size cursor image", IDC_SIZEWE, true, false},
    {"UI vert size cursor image", IDC_SIZENS, true, false},
    {"UI all size cursor image", IDC_SIZEALL, true, false},
    {"UI NWSE size cursor image", IDC_SIZENWSE, true, false},
    {"UI NESW size cursor image", IDC_SIZENESW, true, false},
};

}  // namespace

int _ui_cursor_load_row(const char* name, int path) {
  if (name == nullptr || name[0] == '\0') return -1;
  const DBHandle before = _ui_krn_image_find(name);
  // Must be worked out before the read below, which may change the image's state. An image that
  // was already present is not checked again, so its messages aren't repeated.
  const bool loaded = before != DB_HANDLE_ERROR && (_ui_krn_image_flags(before) & UI_IMAGE_MISSING) == 0;
  ui_image_ref_t ref = _ui_image_ref(name);
  const int r = _ui_image_read(&ref, name, path, 0);
  if (r != 0 || loaded) return r;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & UI_IMAGE_STATIC) != 0) return r;
  int width = 0, height = 0, hot = -1;
  _ui_krn_image_get_info(image, &width, &height, nullptr, &hot, nullptr);
  // One side over 32 is enough for "too large", and that test comes first: 40 x 20 is reported as
  // too large, not also as too small.
  if (width > kCursorSide || height > kCursorSide) {
    _ui_msg_error(UI_MSG_USER, "Cursor image \"%s\" is too large (%dx%d)", name, width, height);
  } else if (width < kCursorSide || height < kCursorSide) {
    _ui_msg_info(UI_MSG_USER, "Cursor image \"%s\" is too small (%dx%d)", name, width, height);
  }
  if (hot < 0) _ui_msg_error(UI_MSG_USER, "Cursor image \"%s\" has no hotspot", name);
  return r;
}

int _uint_system_image_id(const ui_image_ref_t* ref, int* cursor, int* large) {
  if (ref == nullptr) return 0;
  // A valid key wins over the name held in the reference.
  const char* name = ref->key != DB_HANDLE_ERROR ? _ui_krn_image_name(ref->key) : ref->name;
  if (name == nullptr) return 0;
  // Names must match exactly, case included. Without a match the result is 0 and the caller's
  // cursor and large values stay untouched.
  for (const system_picture& p : kSystemPictures) {
    if (std::strcmp(p.name, name) != 0) continue;
    if (cursor != nullptr) *cursor = p.cursor ? 1 : 0;
    if (large != nullptr) *large = p.large ? 1 : 0;
    return p.id;
  }
  return 0;
}

HCURSOR _ui_cursor_get(DBHandle image) {
  if (image == DB_HANDLE_ERROR) return nullptr;
  // A missing image is replaced by the arrow image, so the cursor is then stored under the arrow's
  // handle. If the arrow is missing too, the caller gets null.
  if ((_ui_krn_image_flags(image) & UI_IMAGE_MISSING) != 0) {
    image = _ui_krn_image_find(kArrow);
    if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & UI_IMAGE_MISSING) != 0) return nullptr;
  }
  void* stored = nullptr;
  _ui_krn_image_get_handles(image, nullptr, nullptr, nullptr, &stored);
  // A cursor made by an earlier call is returned as it is, without creating the image again.
  if (stored != nullptr) return static_cast<HCURSOR>(stored);
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
  ref.key = image;
  if (_ui_image_create(&ref) != 0) return nullptr;
  _ui_msg_error(UI_MSG_INTERNAL, "Creating cursor \"%s\"", ref.name);
  int width = 0, height = 0, hot = -1;
  _ui_krn_image_get_info(image, &width, &height, nullptr, &hot, nullptr);
  ref.width = width, ref.height = height;
  if (hot >= 0 && width > 0) {
    // The hot spot is stored as one pixel index, counted row by row. With width 32, index 69 gives
    // x = 69 % 32 = 5 and y = 69 / 32 = 2. The width test above keeps the division from failing;
    // without a hot spot the centre is used.
    ref.hot_x = hot % width, ref.hot_y = hot / width;
  } else {
    ref.hot_x = width / 2, ref.hot_y = height / 2;
  }
  // The backend works on a copy, so ref keeps the native_extra it had before the call, and that is
  // the value stored below.
  ui_image_ref_t made = ref;
  if (_ui_image_backend().make_cursor(&made) != 0) return nullptr;
  // Storing the handle is what lets the next call return early; a failed make stores nothing, so
  // it is tried again.
  _ui_krn_image_set_handles(image, nullptr, nullptr, &ref.native_extra, &made.native_cursor);
  return static_cast<HCURSOR>(made.native_cursor);
}

void* _ui_cursor_by_name_row(const char* name) {
  // A name that finds no cursor still leaves the pointer shown: the arrow.
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  if (name == nullptr || name[0] == '\0') return arrow;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to find image \"%s\"", name);
    return arrow;
  }
  const HCURSOR cursor = _ui_cursor_get(image);
  return cursor != nullptr ? cursor : arrow;
}
