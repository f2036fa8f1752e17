// Private to the drawing files: the object table, device contexts and the
// raster interface every drawing call (and text, later) goes through.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/gdi.h"
#include "region_internal.h"

namespace gdi {

enum class Kind : uint8_t { Free, Pen, Brush, Region, Bitmap, Dc, Icon, Font };

/// A picture's pixels: `stride` pixels from one row to the next (negative
/// for bottom-up sections).
struct Surface {
  uint32_t* row0 = nullptr;  // row 0 of the picture
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
  uint32_t* row(int y) const { return row0 + stride * y; }
};

struct Bitmap {
  int width = 0;
  int height = 0;
  bool mono = false;     // 1 bit a pixel: black or white pixels
  bool section = false;  // a DIB section with a bits pointer
  bool bottom_up = false;
  std::unique_ptr<uint32_t[]> own;  // the pixels
  Surface surface() const {
    Surface s;
    s.width = width;
    s.height = height;
    s.stride = bottom_up ? -static_cast<ptrdiff_t>(width) : width;
    s.row0 = own.get() + (bottom_up ? static_cast<ptrdiff_t>(width) * (height - 1) : 0);
    return s;
  }
  /// The pixel in column x of row y.
  uint32_t at(int x, int y) const { return surface().row(y)[x]; }
  int selected = 0;  // device contexts holding it (0 or 1)
};

struct Pen {
  int style = PS_SOLID;  // PS_SOLID, PS_DOT, PS_NULL, PS_ALTERNATE
  int width = 1;
  COLORREF color = 0;
  bool dc_pen = false;  // the stock DC_PEN: the context's pen colour
  int selected = 0;
};

struct Brush {
  enum { Solid, Null, Pattern, DcBrush } type = Solid;
  COLORREF color = 0;
  Bitmap pattern;  // Pattern: a copy of the bitmap
  int selected = 0;
};

struct Icon {
  bool icon = true;
  POINT hotspot{0, 0};
  Bitmap mask;   // monochrome; double height without colour
  Bitmap color;  // empty (width 0) for monochrome icons
};

struct Realized;  // a face at one size (font_internal.h)

struct Font {
  LOGFONTW lf{};
  std::shared_ptr<Realized> real;  // chosen on first use
  int selected = 0;
};

struct Dc;

struct Object {
  Kind kind = Kind::Free;
  bool stock = false;
  Pen pen;
  Brush brush;
  rgn::Region region;
  Bitmap bitmap;
  std::unique_ptr<Dc> dc;
  std::unique_ptr<Icon> icon;
  std::unique_ptr<Font> font;
};

/// GetObjectW of a font.
int font_object(const Font& font, int size, void* out);

/// A copy of a bitmap's pixels.
Bitmap copy_bitmap(const Bitmap& b);

struct State {
  COLORREF text = 0, bk = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fill_mode = ALTERNATE;
  int arc_dir = AD_COUNTERCLOCKWISE;
  int stretch_mode = BLACKONWHITE;
  POINT org{0, 0};        // window origin
  POINT brush_org{0, 0};  // device
  POINT pos{0, 0};        // current position, logical
  COLORREF dc_pen = 0, dc_brush = 0xFFFFFF;
  HGDIOBJ pen = nullptr, brush = nullptr, bitmap = nullptr, font = nullptr;
  UINT text_align = TA_LEFT | TA_TOP;
  bool has_clip = false;
  rgn::Region clip;  // device
};

/// A window context's surface and where the window lies on it.
struct WindowTarget {
  Surface surface;
  POINT offset{0, 0};
  HWND top = nullptr;
};
/// Finds a window's target (whole: window coordinates, else client ones);
/// the window manager hands its finder to each window context it makes.
using FindTarget = bool (*)(HWND window, bool whole, WindowTarget& out);

struct Dc {
  HDC self = nullptr;
  bool memory = false;
  HWND window = nullptr;        // window contexts: the window drawn on
  FindTarget target = nullptr;  // window contexts: finds the window's surface
  bool paint = false;           // handed out by BeginPaint
  bool whole = false;           // window coordinates (GetWindowDC), not client ones
  POINT offset{0, 0};           // device (0, 0) on the surface
  rgn::Region vis;              // what the system lets it reach, device
  State st;
  std::vector<State> saved;
  // Path being recorded (device coordinates), one list per figure.
  bool in_path = false;
  bool path_done = false;
  std::vector<std::vector<rgn::PointD>> path;
};

struct Table {
  std::recursive_mutex lock;
  std::vector<Object> slots;
  std::vector<uint32_t> free_slots;
};

/// Changes a system colour and its brush (draw.cpp).
void set_sys_color(int index, COLORREF color);

/// Puts the stock fonts into their slots (font.cpp).
void make_stock_fonts(Table& t);
/// The LOGFONTW of a system font: the face at the height and weight (font.cpp).
LOGFONTW system_logfont(const char16_t* face, LONG height, LONG weight);
/// The screen's dots an inch (plat::set_dpi).
int dpi();

/// The one table. Callers hold its lock while they use what they found.
Table& table();
HGDIOBJ make_handle(size_t slot);
Object* find(HGDIOBJ h, Kind kind);
Object* find_any(HGDIOBJ h);
/// A new object of the kind; its handle in *out.
Object& create(Kind kind, HGDIOBJ* out);
/// Frees an object's slot.
void release_object(HGDIOBJ h);
Dc* find_dc(HDC dc);

/// The picture a device context draws on (empty when none).
Surface surface_of(Dc& dc);
/// Whether the context draws on a monochrome bitmap.
bool mono_target(Dc& dc);
/// What the context may touch, in device coordinates: the surface bounds,
/// the system region and the clip.
rgn::Region effective_clip(Dc& dc);

/// Colour values in the surface's order.
constexpr uint32_t to_pixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF to_colorref(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
/// A colour as a monochrome target takes it: white or black.
uint32_t mono_of(uint32_t pixel);

// The raster: paints areas of a device context's surface. Areas are in
// device coordinates and get clipped to effective_clip. Colour bytes only;
// the alpha byte of the destination stays.

/// A source of colour for each pixel: a solid colour or a brush pattern.
struct Fill {
  uint32_t color = 0;
  const Bitmap* pattern = nullptr;  // when set: pattern pixels
  bool pattern_mono = false;
  uint32_t fore = 0, back = 0;  // a monochrome pattern's 0 and 1 colours
  POINT origin{0, 0};           // the brush origin, surface coordinates
  int rop2 = R2_COPYPEN;
};
/// The fill of a brush object in the context, false for a null brush.
bool fill_of_brush(Dc& dc, HGDIOBJ brush, Fill& out);
/// The pen's colour as a fill.
Fill fill_of_color(Dc& dc, COLORREF color);

/// Paints the area.
void paint_region(Dc& dc, const rgn::Region& area, const Fill& fill);
/// Paints single pixels (device), each once, clipped.
void paint_pixels(Dc& dc, const std::vector<POINT>& pixels, const Fill& fill);
/// Applies a binary raster operation to colour bytes.
uint32_t rop2_apply(int rop2, uint32_t pen, uint32_t dst);
/// A ternary raster operation's code byte applied to colour bytes.
uint32_t rop3_apply(uint8_t code, uint32_t pat, uint32_t src, uint32_t dst);

/// The pixels of a line from a to b, end excluded (the algorithm of gdi.h).
void line_pixels(POINT a, POINT b, std::vector<POINT>& out);

/// A top-level window's picture and how it shows.
struct Picture {
  Bitmap bitmap;
  enum { Plain, Updated, Attributes } layered = Plain;  // UpdateLayeredWindow: premultiplied pixels
  BYTE alpha = 255;                                     // SetLayeredWindowAttributes
  bool keyed = false;
  COLORREF key = 0;
};
/// The picture of the top-level window, sized to it; null when it has none.
Picture* picture_of(HWND top);

/// The window manager's FindTarget (wm/paint.cpp).
bool window_target(HWND window, bool whole, WindowTarget& out);
/// BeginPaint hides the thread's caret in the window, EndPaint shows it
/// again (caret.cpp).
void caret_paint(HWND window, bool begin);
/// The calling thread's caret: its window, rectangle (client coordinates)
/// and whether it is shown; false when the thread has none.
bool own_caret(HWND& window, RECT& rect, bool& shown);
/// A new device context (memory, or of a window found by `target`).
HDC new_dc(bool memory, HWND window, FindTarget target = nullptr);
void free_dc(HDC dc);

/// The desktop's own icon for a system icon id, null when it has none;
/// set by the theme once the desktop's theme is on (icon.cpp).
using DesktopIcon = HICON (*)(uintptr_t id);
void set_desktop_icons(DesktopIcon source);

}  // namespace gdi
