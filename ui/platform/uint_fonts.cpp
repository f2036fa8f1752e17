// The Windows row of the font back end: the installed faces, the system
// fonts, native fonts made from descriptions and described again.
#include <deque>
#include <string>

#include "fonts_internal.h"
#include "intl/utf8.h"
#include "plat/gdi.h"
#include "uikernel/fonts.h"
#include "uikernel/platform_upcalls.h"

namespace {

// The descriptions of the enumerated and system faces live as long as the
// database's entries that point at them.
std::deque<LOGFONTW>& descriptions() {
  static std::deque<LOGFONTW> d;
  return d;
}

int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

int screen_dpi() {
  static const int dpi = [] {
    HDC screen = CreateCompatibleDC(nullptr);
    const int d = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    return d > 0 ? d : 96;
  }();
  return dpi;
}

int charset_code(BYTE charset) {
  switch (charset) {
    case 0:
    case 1: return 0x19;
    case 2: return 0x64;
    case 128: return 0x2F;
    case 129: return 0x30;
    case 134: return 0x2D;
    case 136: return 0x2E;
    case 161: return 0x26;
    case 162: return 0x27;
    case 177: return 0x28;
    case 178: return 0x29;
    case 186: return 0x2A;
    case 204: return 0x24;
    case 222: return 0x1E;
    case 238: return 0x23;
    default: return 0xFC;
  }
}

std::string face_name(const LOGFONTW& lf) {
  WCHAR face[LF_FACESIZE + 1] = {};
  int n = 0;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i] != 0; ++i)
    if (!(lf.lfFaceName[i] == '\r' && lf.lfFaceName[i + 1] == '\n')) face[n++] = lf.lfFaceName[i];
  char narrow[4 * LF_FACESIZE + 1] = {};
  int used = 0;
  if (btk_wide_to_native(narrow, sizeof narrow, &used, face, n) != 0) used = 0;
  return std::string(narrow, static_cast<size_t>(used));
}

int style_of(const LOGFONTW& lf) {
  int style = UI_FONT_STYLE_GIVEN;
  if (lf.lfWeight >= FW_BOLD) style |= UI_FONT_BOLD;
  if (lf.lfItalic != 0) style |= UI_FONT_ITALIC;
  return style | (charset_code(lf.lfCharSet) << 24);
}

int add_face(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM /*data*/) {
  const std::string name = face_name(*font);
  if (name.empty() || name[0] == '@') return 1;
  LOGFONTW copy = *font;
  int style = style_of(copy);
  double size = 0;
  const bool plain = (style & 0xFFFFFF) == UI_FONT_STYLE_GIVEN;
  if ((type & TRUETYPE_FONTTYPE) != 0) {
    copy.lfHeight = 0;
    copy.lfWidth = 0;
  } else {
    size = mul_div(metrics->tmHeight - metrics->tmInternalLeading, 72, screen_dpi());
  }
  // A plain scalable face (or plain screen raster face) serves every style.
  const bool any = plain && ((type & TRUETYPE_FONTTYPE) != 0 || (type & DEVICE_FONTTYPE) == 0);
  if (any) {
    copy.lfItalic = 255;
    style = (style & static_cast<int>(0xFF000000u)) | UI_FONT_ANY_STYLE;
  }
  descriptions().push_back(copy);
  _ui_krn_add_font(name.c_str(), style, size, &descriptions().back());
  return 1;
}

int add_family(const LOGFONTW* font, const TEXTMETRICW* /*metrics*/, DWORD /*type*/, LPARAM data) {
  LOGFONTW faces{};
  std::copy(font->lfFaceName, font->lfFaceName + LF_FACESIZE, faces.lfFaceName);
  faces.lfCharSet = font->lfCharSet;
  faces.lfPitchAndFamily = font->lfCharSet == 177 || font->lfCharSet == 178 ? 8 : 0;
  EnumFontFamiliesExW(reinterpret_cast<HDC>(data), &faces, add_face, 0, 0);
  return 1;
}

int win_enumerate() {
  HDC screen = CreateCompatibleDC(nullptr);
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  LOGFONTW want{};
  std::copy(gui.lfFaceName, gui.lfFaceName + LF_FACESIZE, want.lfFaceName);
  want.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &want, add_family, reinterpret_cast<LPARAM>(screen), 0);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, add_family, reinterpret_cast<LPARAM>(screen), 0);
  DeleteDC(screen);
  return 0;
}

int win_describe(void* native, const char** name, int* style, double* size) {
  static std::string buffer;
  LOGFONTW lf{};
  if (native == nullptr || GetObjectW(static_cast<HGDIOBJ>(native), sizeof lf, &lf) == 0) return -1;
  int h = -lf.lfHeight;
  if (lf.lfHeight >= 0) {
    HDC screen = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(screen, static_cast<HGDIOBJ>(native));
    TEXTMETRICW tm{};
    GetTextMetricsW(screen, &tm);
    SelectObject(screen, old);
    DeleteDC(screen);
    h = tm.tmHeight - tm.tmInternalLeading;
  }
  buffer = face_name(lf);
  *name = buffer.c_str();
  *style = style_of(lf);
  *size = mul_div(h, 72, screen_dpi());
  return 0;
}

// A native font described and turned into an entry with a font of its own.
DBHandle entry_of(HFONT native) {
  const char* name = nullptr;
  int style = 0;
  double size = 0;
  if (win_describe(native, &name, &style, &size) != 0) return DB_HANDLE_ERROR;
  return _ui_font_open(name, style, size);
}

int win_system_fonts(ui_font_role_t* roles) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = 500;
  HFONT menu = nullptr, status = nullptr, message = nullptr, caption = nullptr, icon = nullptr;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0) != FALSE) {
    menu = CreateFontIndirectW(&metrics.lfMenuFont);
    status = CreateFontIndirectW(&metrics.lfStatusFont);
    message = CreateFontIndirectW(&metrics.lfMessageFont);
    caption = CreateFontIndirectW(&metrics.lfCaptionFont);
  }
  LOGFONTW icon_font{};
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon_font, &icon_font, 0) != FALSE)
    icon = CreateFontIndirectW(&icon_font);
  const char* option = _ui_getenv_hidden("UI_MESSAGE_FONT_DEFAULT");
  static const bool message_default = option != nullptr && (option[0] == 'T' || option[0] == 't');
  const HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const DBHandle fallback = entry_of(message_default && message != nullptr ? message : gui);
  if (fallback == DB_HANDLE_ERROR) return -1;
  auto take = [fallback](HFONT font) {
    if (font == nullptr) return fallback;
    const DBHandle e = entry_of(font);
    DeleteObject(font);
    return e != DB_HANDLE_ERROR ? e : fallback;
  };
  const DBHandle menu_e = take(menu), status_e = take(status), message_e = take(message),
                 caption_e = take(caption), icon_e = take(icon);
  // No console TrueType face on this platform: the system's fixed font.
  DBHandle fixed_e = entry_of(static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)));
  if (fixed_e == DB_HANDLE_ERROR) fixed_e = fallback;
  for (ui_font_role_t* r = roles; r->role != 100; ++r) {
    switch (r->role) {
      case 1: r->font = menu_e; break;
      case 2: r->font = status_e; break;
      case 3: r->font = message_e; break;
      case 4: r->font = caption_e; break;
      case 5: r->font = fixed_e; break;
      case 6: r->font = icon_e; break;
      default: r->font = fallback; break;
    }
  }
  return 0;
}

int win_metrics(void* native, int* width, int* height, int* ascent) {
  if (native == nullptr) return -1;
  HDC screen = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(screen, static_cast<HGDIOBJ>(native));
  TEXTMETRICW tm{};
  const BOOL ok = GetTextMetricsW(screen, &tm);
  SelectObject(screen, old);
  DeleteDC(screen);
  if (ok == FALSE) return -1;
  *width =
      std::min(2 * static_cast<int>(tm.tmAveCharWidth) + 1, static_cast<int>(tm.tmMaxCharWidth));
  *height = tm.tmHeight;
  *ascent = tm.tmAscent;
  return 0;
}

void* win_create(const void* description, int style, double size) {
  LOGFONTW lf{};
  if (description != nullptr) lf = *static_cast<const LOGFONTW*>(description);
  if (lf.lfItalic == 255) {
    lf.lfItalic = (style & UI_FONT_ITALIC) != 0 ? 1 : 0;
    if ((style & UI_FONT_BOLD) != 0) lf.lfWeight = FW_BOLD;
  }
  if (lf.lfHeight == 0 && size > 0)
    lf.lfHeight = -mul_div(static_cast<int>(size), screen_dpi(), 72);
  if (uint_fonts_antialiased()) lf.lfQuality = ANTIALIASED_QUALITY;
  return CreateFontIndirectW(&lf);
}

int win_destroy(void* native) {
  return DeleteObject(static_cast<HGDIOBJ>(native)) != FALSE ? 0 : -1;
}

}  // namespace

bool uint_fonts_antialiased() {
  static const bool on = _ui_getenv_hidden("UI_ANTIALIAS_FONTS") != nullptr;
  return on;
}

const ui_font_backend_t g_uint_font_backend = {win_enumerate,   win_system_fonts, win_metrics,
                                               win_create,      win_destroy,      win_describe,
                                               win_system_fonts};

DBHandle _ui_font_from_system_font(DBHandle fallback, const char* /*name*/,
                                   const LOGFONTW* description) {
  if (description == nullptr) return fallback;
  void* native = win_create(description, UI_FONT_STYLE_GIVEN, 0);
  const char* face = nullptr;
  int style = 0;
  double size = 0;
  if (native == nullptr || win_describe(native, &face, &style, &size) != 0) {
    if (native != nullptr) win_destroy(native);
    return fallback;
  }
  descriptions().push_back(*description);
  const DBHandle entry = _ui_krn_add_font(face, style, size, &descriptions().back());
  if (entry == DB_HANDLE_ERROR) {
    win_destroy(native);
    return fallback;
  }
  if (_ui_krn_font_data(entry) == nullptr) {
    _ui_krn_set_font_data(entry, native);
  } else {
    win_destroy(native);
  }
  return entry;
}
