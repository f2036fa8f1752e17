// The device-context cache: memory DCs are made once and reused, each
// given back with the bitmap it was made with.
#include <vector>

#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"

namespace {

struct dc_entry {
  HDC dc;
  HGDIOBJ first_bitmap;
  bool in_use;
};

std::vector<dc_entry>& dc_cache() {
  static std::vector<dc_entry> cache;
  return cache;
}

}  // namespace

int _uint_dc_caching_on() {
  static const int on = [] {
    const char* option = _ui_getenv_hidden("UI_DC_CACHING");
    if (option != nullptr && (option[0] == 'f' || option[0] == 'F')) return 0;
    _ui_msg_info(UI_MSG_INTERNAL, "Using DC caching for compatible contexts");
    return 1;
  }();
  return on;
}

HDC _uint_create_compatible_dc(HDC dc) {
  if (_uint_dc_caching_on() == 0) return CreateCompatibleDC(dc);
  std::vector<dc_entry>& cache = dc_cache();
  for (size_t i = cache.size(); i-- > 0;) {
    if (!cache[i].in_use) {
      cache[i].in_use = true;
      return cache[i].dc;
    }
  }
  const HDC made = CreateCompatibleDC(dc);
  if (made == nullptr) return nullptr;
  // The bitmap a new memory DC holds is learnt by putting another in its
  // place; a DC made without one keeps that other as its own.
  const HBITMAP probe = CreateCompatibleBitmap(made, 16, 16);
  HGDIOBJ first = probe != nullptr ? SelectObject(made, probe) : nullptr;
  if (first != nullptr) {
    SelectObject(made, first);
    DeleteObject(probe);
  } else {
    first = probe;
  }
  cache.push_back({made, first, true});
  return made;
}

int _uint_delete_dc(HDC dc) {
  for (dc_entry& e : dc_cache()) {
    if (e.dc == dc && e.in_use) {
      SelectObject(dc, e.first_bitmap);
      e.in_use = false;
      return 1;
    }
  }
  return DeleteDC(dc);
}
