// Cursor files: an image read to be shown as a cursor is checked once, when
// its file is read: cursors are 32 x 32 and have a hot spot. The checks
// only report; the image is used as it is.
#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uikernel/uimsg.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"

namespace {

constexpr int kCursorSide = 32;

}  // namespace

int _ui_cursor_load_row(const char* name, int path) {
  if (name == nullptr || name[0] == '\0') return -1;
  const DBHandle before = _ui_krn_image_find(name);
  const bool loaded = before != DB_HANDLE_ERROR && (_ui_krn_image_flags(before) & UI_IMAGE_MISSING) == 0;
  ui_image_ref_t ref = _ui_image_ref(name);
  const int r = _ui_image_read(&ref, name, path, 0);
  if (r != 0 || loaded) return r;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & UI_IMAGE_STATIC) != 0) return r;
  int width = 0, height = 0, hot = -1;
  _ui_krn_image_get_info(image, &width, &height, nullptr, &hot, nullptr);
  if (width > kCursorSide || height > kCursorSide) {
    _ui_msg_error(UI_MSG_USER, "Cursor image \"%s\" is too large (%dx%d)", name, width, height);
  } else if (width < kCursorSide || height < kCursorSide) {
    _ui_msg_info(UI_MSG_USER, "Cursor image \"%s\" is too small (%dx%d)", name, width, height);
  }
  if (hot < 0) _ui_msg_error(UI_MSG_USER, "Cursor image \"%s\" has no hotspot", name);
  return r;
}
