// The colour back end by display type: row 2 reads the platform's system
// colours and its true-colour screen; row 0 answers without graphics.
#include <strings.h>

#include <cstring>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/registry.h"
#include "uikernel/fonts.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiplatform/uint.h"

namespace {

constexpr int kUicBasicRgb[16] = {
    0x01000000, 0x01000080, 0x01008000, 0x01008080, 0x01800000, 0x01800080, 0x01808000, 0x01C0C0C0,
    0x01808080, 0x010000FF, 0x0100FF00, 0x0100FFFF, 0x01FF0000, 0x01FF00FF, 0x01FFFF00, 0x01FFFFFF};
// The system colour each role entry 16-44 follows; -1 the fixed link blue.
constexpr int kRoleSysColor[29] = {20, 22, 16, 21, 15, 8,  5, 17, 4,  7,  13, 14, 24, 23, 2,
                                   9,  10, 3,  19, 11, 18, 0, 15, 15, 15, 15, -1, 27, 28};

// ---- Row 2 ----------------------------------------------------------------------------

bool g_first_setup = true;

int uic_setup(void* /*data*/, void* palette, int* native_basic, int* palette_indexes) {
  _uint_add_app_message_handler(WM_SYSCOLORCHANGE, _ui_color_system_changed);
  // The screen's own context, or one compatible with it.
  HDC screen = GetDC(nullptr);
  const bool own = screen == nullptr;
  HBITMAP colour = nullptr;
  HGDIOBJ before = nullptr;
  if (own) {
    screen = CreateCompatibleDC(nullptr);
    colour = CreateCompatibleBitmap(screen, 1, 1);
    before = SelectObject(screen, colour);
  }
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  const bool true_color =
      palette == nullptr && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) == 0;
  if (true_color) {
    _ui_krn_set_color_depth(bits < 32 ? 24 : 32);
    _ui_msg_info(UI_MSG_INTERNAL, "Using True Colors");
  } else {
    // The platform's screen has no palettes; a host's palette is not realised.
    _ui_krn_set_color_depth(bits < 14 ? 4 : 24);
    _ui_msg_info(UI_MSG_INTERNAL, "Using Logical Color Palette");
  }
  for (int i = 0; i < 16; ++i) {
    const COLORREF wanted = static_cast<COLORREF>(kUicBasicRgb[i] & 0xFFFFFF);
    const COLORREF got = GetNearestColor(screen, wanted);
    native_basic[i] = static_cast<int>(got);
    _ui_msg_info(UI_MSG_INTERNAL, "Using color RGB(%d,%d,%d) for color RGB(%d,%d,%d)",
                 GetRValue(got), GetGValue(got), GetBValue(got), GetRValue(wanted),
                 GetGValue(wanted), GetBValue(wanted));
  }
  if (own) {
    SelectObject(screen, before);
    DeleteObject(colour);
    DeleteDC(screen);
  } else {
    ReleaseDC(nullptr, screen);
  }
  if (g_first_setup) {
    for (int i = 0; i < 16; ++i) palette_indexes[i] = true_color ? 0 : UI_COLOR_FLAG + i;
    g_first_setup = false;
  }
  return 0;
}

int uic_read_system(int* table) {
  for (int i = 0; i < 29; ++i) {
    const int index = kRoleSysColor[i];
    table[16 + i] = index == -1 ? 0x00FF0000 : static_cast<int>(GetSysColor(index));
  }
  return 0;
}

int uic_native_of_rgb(void* /*data*/, void* /*palette*/, int /*previous*/, int rgb, int /*set*/) {
  return rgb & 0xFFFFFF;
}

int uic_rgb_of_native(void* /*data*/, void* /*palette*/, int native, int* out) {
  *out = native | UI_COLOR_FLAG;
  return 0;
}

int uic_apply_scheme(const ui_color_scheme_t* /*scheme*/) { return 0; }
int uic_system_scheme(const char** /*name*/) { return -1; }

int uic_high_contrast() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) != FALSE &&
      (hc.dwFlags & HCF_HIGHCONTRASTON) != 0) {
    return 1;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Appearance", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return 0;
  char text[256] = {};
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  const LSTATUS got =
      RegQueryValueExA(key, "Current", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  return got == ERROR_SUCCESS && type == REG_SZ && strncasecmp(text, "High Contrast ", 14) == 0 ? 1
                                                                                                : 0;
}

// ---- Row 0 and the placeholders -------------------------------------------------------

int uic0_setup(void* /*data*/, void* /*palette*/, int* native_basic, int* palette_indexes) {
  _ui_krn_set_color_depth(24);
  for (int i = 0; i < 16; ++i) {
    native_basic[i] = kUicBasicRgb[i];
    palette_indexes[i] = 0;
  }
  return 0;
}
int uic0_read_system(int* /*table*/) { return 0; }
int uic0_native_of_rgb(void* /*data*/, void* /*palette*/, int /*previous*/, int rgb, int /*set*/) {
  return rgb;
}
int uic0_rgb_of_native(void* /*data*/, void* /*palette*/, int native, int* out) {
  *out = native;
  return 0;
}
int uic0_zero() { return 0; }

int uicx_setup(void*, void*, int*, int*) { return -1; }
int uicx_read_system(int*) { return -1; }
int uicx_native_of_rgb(void*, void*, int, int, int) { return -1; }
int uicx_rgb_of_native(void*, void*, int, int*) { return -1; }
int uicx_apply_scheme(const ui_color_scheme_t*) { return -1; }
int uicx_system_scheme(const char**) { return -1; }

const ui_color_backend_t kRows[4] = {
    {uic0_setup, uic0_read_system, uic0_native_of_rgb, uic0_rgb_of_native,
     [](const ui_color_scheme_t*) { return 0; }, uicx_system_scheme, uic0_zero},
    {uicx_setup, uicx_read_system, uicx_native_of_rgb, uicx_rgb_of_native, uicx_apply_scheme,
     uicx_system_scheme, uic0_zero},
    {uic_setup, uic_read_system, uic_native_of_rgb, uic_rgb_of_native, uic_apply_scheme,
     uic_system_scheme, uic_high_contrast},
    {uicx_setup, uicx_read_system, uicx_native_of_rgb, uicx_rgb_of_native, uicx_apply_scheme,
     uicx_system_scheme, uic0_zero},
};

}  // namespace

const ui_color_backend_t& _ui_color_backend_row(int display_type) {
  return kRows[display_type >= 0 && display_type < 4 ? display_type : 0];
}
