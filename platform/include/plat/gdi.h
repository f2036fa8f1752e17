// Drawing: device contexts on our own 32-bit rasteriser.
//
// Every surface is 32 bits a pixel, 0xAARRGGBB in memory order B, G, R, A:
// a top-level window's picture (children draw into it at their offset),
// compatible bitmaps, 32-bit DIB sections (top-down or bottom-up) and
// monochrome bitmaps (kept as black and white pixels). Drawing touches the
// colour bytes only; BitBlt and StretchBlt with SRCCOPY copy all four bytes
// and AlphaBlend writes the alpha it computes. The screen is a true-colour
// device: there are no palettes.
//
// GDI objects are handles of their own kind ((slot + 1) * 4 + 1 above
// 0x10000), never equal to a kernel handle or a window. DeleteObject of an
// object selected into a device context fails and keeps it.
//
// Pixel rules. Coordinates name pixel corners; a pixel is inside a filled
// figure when its centre is (a centre on a left or top edge is inside, on a
// right or bottom edge outside). Rectangle, Ellipse, Pie and Chord fill the
// figure whose corners are (left, top) and (right - 1, bottom - 1), so
// Rectangle with NULL_PEN fills (right - left - 1) x (bottom - top - 1);
// their pen outlines that figure, so a 1-pixel pen reaches right - 1 and
// bottom - 1. CreateEllipticRgn uses the same figure as Ellipse.
//
// Lines. One algorithm serves LineTo, Polyline, PolylineTo, the outlines
// and LineDDA: from the start point, step one pixel along the major axis
// (|dx| >= |dy| makes x major) and take the minor coordinate
// start + round(k * dminor / dmajor), halves rounding away from the start
// towards the end; the end point itself is never set. Pens wider than one
// pixel stroke each segment as a square-capped band of their width.
//
// Not done: palettes, metafiles, world transforms, mapping modes other
// than MM_TEXT, hatched brushes.
//
// Fonts are FreeType faces that fontconfig chooses for a LOGFONTW (see the
// font section below); text is drawn by FreeType into the same rasters.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/window.h"

struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
struct HPEN__;
using HPEN = HPEN__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct SIZE {
  LONG cx;
  LONG cy;
};

// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13,
              SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;
HGDIOBJ GetStockObject(int index);

// Pens.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF;
constexpr DWORD PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200;
constexpr DWORD PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000;
constexpr DWORD PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000;
constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_PATTERN = 3;
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
/// PS_SOLID, PS_DOT (one pixel on, one off, times the width), PS_NULL;
/// PS_ALTERNATE only cosmetic and width 1. Caps and joins: square.
HPEN CreatePen(int style, int width, COLORREF color);
/// A solid LOGBRUSH only; style counts are refused.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
/// A pattern of the bitmap (copied): a monochrome one draws 0 bits in the
/// text colour and 1 bits in the background colour at the time of use.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);

// Bitmaps.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[3];  // BI_BITFIELDS: the red, green and blue masks
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
constexpr DWORD BI_RGB = 0, BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
/// Bitmaps are at most 32767 pixels a side and 2^28 pixels in all; larger,
/// negative or zero sizes fail with ERROR_INVALID_PARAMETER.
constexpr LONG kMaxBitmapSide = 32767;
constexpr long long kMaxBitmapPixels = 1LL << 28;
/// One plane of 1 or 32 bits a pixel; `bits` (may be null: zeroed) holds
/// rows padded to 16 bits (1 bit) or packed 0x00RRGGBB values (32 bits).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
/// A 32-bit bitmap without a bits pointer, zeroed; 0 x 0 gives a 1 x 1
/// monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
/// 32 bits a pixel, BI_RGB or BI_BITFIELDS with the masks 0x00FF0000,
/// 0x0000FF00, 0x000000FF; a negative height is top-down. The bits start
/// zeroed and live until DeleteObject. Sections and mappings are not done
/// (`section` must be null).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
/// BITMAP for a bitmap (DIBSECTION when the size allows and it is a
/// section), LOGBRUSH for a solid or null brush, the LOGFONTW a font was
/// made from; the bytes written.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_REGION = 8, OBJ_BITMAP = 7,
               OBJ_MEMDC = 10;
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/// Fails (FALSE) for an object selected into a device context, and for
/// stock objects answers TRUE without deleting them.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
/// Nothing is queued: every call has drawn when it returns.
BOOL GdiFlush();

// Device contexts.
/// A memory device context holding a 1 x 1 monochrome bitmap.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
              LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104;
constexpr int RC_BITBLT = 1, RC_PALETTE = 0x100, RC_DI_BITMAP = 0x80, RC_STRETCHBLT = 0x800;
int GetDeviceCaps(HDC dc, int index);
COLORREF GetNearestColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
constexpr int TRANSPARENT = 1, OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
              R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
/// Any of the sixteen; the previous one, 0 for a bad value.
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
constexpr int ALTERNATE = 1, WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
constexpr int AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
constexpr int BLACKONWHITE = 1, COLORONCOLOR = 3, HALFTONE = 4;
/// Kept and answered; stretching always takes the nearest source pixel.
int SetStretchBltMode(HDC dc, int mode);
/// Logical point (x, y) is device point (x - origin x, y - origin y).
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
/// The brush origin in device coordinates.
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
/// Saves the attributes, objects, origin and clip; RestoreDC(-1) the last.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

// Regions (device units).
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
/// Pixel centres inside the polygon by the fill mode.
HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
/// The kind of the result, or ERROR (destination kept). RGN_COPY ignores b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT box);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
/// The banded rectangles after the header. With a null buffer the size
/// needed; with a buffer too small 0 and nothing written; else the size.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
/// Any rectangles (no transform allowed); at most 1,000,000 of them, and
/// nCount must fit in `size`.
struct XFORM;
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);

// Clipping (device coordinates).
/// A copy of the region as the clip (null: none); the kind of the result.
int SelectClipRgn(HDC dc, HRGN region);
/// Combines the clip with the region; a null region only with RGN_COPY.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
/// Logical coordinates.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
/// 1 and a copy of the clip in region, 0 when there is none, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
/// The bounds of what can be drawn, in logical coordinates.
int GetClipBox(HDC dc, LPRECT box);

// Drawing (logical coordinates).
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
/// CLR_INVALID outside the clip or the surface.
COLORREF GetPixel(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
using LINEDDAPROC = void (*)(int x, int y, LPARAM data);
/// Calls proc for every pixel LineTo would set, in order.
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
/// The arc runs from the ray towards (xs, ys) to the ray towards (xe, ye)
/// in the arc direction.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
/// Covers left..right - 1, top..bottom - 1 with the brush (COLOR_x + 1 is
/// the system colour's brush).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
/// FillRgn with the selected brush.
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);
/// The dotted frame (every other pixel), drawn with XOR.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
/// The system colours of the 32-bit screen.
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Paths: figures drawn between BeginPath and EndPath are kept instead.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
/// The closed path's area by the fill mode, in device units; the path goes.
HRGN PathToRegion(HDC dc);
/// Fills the path with the brush; the path goes.
BOOL FillPath(HDC dc);

// Gradients.
using COLOR16 = WORD;
struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1;
/// Rectangles only; colours interpolated per column or row, alpha kept.
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertex_count, const void* mesh, ULONG mesh_count,
                  ULONG mode);

// Blits (ternary raster operations: pattern 0xF0, source 0xCC, destination
// 0xAA; any of the 256).
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
/// A monochrome source draws 0 bits in the destination's text colour and 1
/// bits in its background colour; a colour source onto a monochrome
/// destination gives 1 where it equals the source's background colour.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
/// Nearest-pixel stretching; a negative size mirrors, the rectangle then
/// spanning x + width to x.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight,
                DWORD rop);
/// The foreground operation where the mask bit is 1, the background one
/// (high byte of rop) where it is 0; no mask: the foreground everywhere.
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop);
/// 32-bit rows of the DIB (top-down for a negative height) stretched onto
/// the device context.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
/// Source-over: with AC_SRC_ALPHA the source is premultiplied; every
/// channel (alpha included) becomes s * k + d * (1 - sa * k) with k the
/// constant alpha. Fails for negative sizes or a source area outside the
/// source bitmap.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight,
                BLENDFUNCTION blend);

// Window painting. Every top-level window owns a picture of its outer size;
// a child draws into its top-level window's picture at its offset. Window
// coordinates equal client coordinates (there is no frame yet).
constexpr UINT WM_ERASEBKGND = 0x0014, WM_NCPAINT = 0x0085, WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318;
constexpr LPARAM PRF_CHECKVISIBLE = 0x1, PRF_NONCLIENT = 0x2, PRF_CLIENT = 0x4, PRF_ERASEBKGND = 0x8,
                 PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020, WS_EX_LAYERED = 0x00080000;
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND answered 0)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
/// A context clipped to the update region, which becomes empty; sends
/// WM_ERASEBKGND first when erasing was asked.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
/// The window's context: its area inside its ancestors, without its
/// visible children for WS_CLIPCHILDREN, without the visible siblings above
/// it for WS_CLIPSIBLINGS, inside its window region.
HDC GetDC(HWND window);
constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_CLIPCHILDREN = 0x8, DCX_CLIPSIBLINGS = 0x10,
                DCX_PARENTCLIP = 0x20, DCX_EXCLUDERGN = 0x40, DCX_INTERSECTRGN = 0x80;
/// GetDC and GetWindowDC of the desktop window give a copy of the screen
/// as it shows then (the visible top-level windows over black, alpha
/// blended); ReleaseDC hands each pixel drawn since to the window shown
/// there then, as the change of its colour bits (an inversion inverts the
/// window's pixel), and frees it. GetDC(null) is not the screen: null.
/// As GetDC with the flags; `clip` (client coordinates) stays the caller's.
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND window);
/// Frees a context of GetDC, GetDCEx or GetWindowDC: 1, or 0 for others.
int ReleaseDC(HWND window, HDC dc);
/// Adds the region (client coordinates; null: all) to the update region.
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRgn(HWND window, HRGN region);
/// A copy of the update region; its kind.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
constexpr UINT RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
               RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40, RDW_ALLCHILDREN = 0x80,
               RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200, RDW_FRAME = 0x400, RDW_NOFRAME = 0x800;
/// Children take part unless RDW_NOCHILDREN, or the window has
/// WS_CLIPCHILDREN and RDW_ALLCHILDREN is not given. RDW_FRAME and
/// RDW_NOFRAME change nothing (there is no frame). A null or the desktop
/// window means every top-level window, the rectangle in screen coordinates.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
/// Moves the pixels of rect (null: the client area) inside clip by (dx,
/// dy) and invalidates what they uncover; with a null rect the children
/// move too.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);
/// The window's shape (window coordinates), which clips drawing and hit
/// testing; the system keeps the region (the handle goes). Null: none.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
int GetWindowRgn(HWND window, HRGN region);

// Layered windows (WS_EX_LAYERED top-level windows).
constexpr DWORD ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4;
constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;
/// The source context's pixels at src_pos become the picture (moved to
/// dst_pos and resized to size when given); with ULW_ALPHA the source is
/// premultiplied (AC_SRC_ALPHA) or opaque, scaled by the constant alpha.
/// ERROR_INVALID_PARAMETER without the style.
BOOL UpdateLayeredWindow(HWND window, HDC screen, const POINT* dst_pos, const SIZE* size, HDC src,
                         const POINT* src_pos, COLORREF key, const BLENDFUNCTION* blend, DWORD flags);
/// GDI painting stays the picture; shown with the window-wide alpha and
/// the colour key.
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);

// Icons and cursors: a monochrome mask and an optional 32-bit colour
// bitmap. Without colour the mask has double height: the AND half on top,
// the XOR half below (AND 1 and XOR 0 leaves the screen, AND 1 and XOR 1
// inverts it).
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;  // icons: the centre
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
/// Copies the bitmaps.
HICON CreateIconIndirect(const ICONINFO* info);
/// New copies of the bitmaps, for the caller to delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
/// Stock icons and cursors stay.
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
constexpr UINT DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3;
/// The mask ANDed, then the image XORed (a 32-bit image with alpha is
/// blended instead); sizes 0 take the icon's own. Animation steps and the
/// flicker-free brush are not done (step 0, null brush only).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
/// Resource names given as numbers.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id)); }
constexpr WORD IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
               IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645,
               IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650, IDC_HELP = 32651;
constexpr WORD IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_ERROR = 32513, IDI_QUESTION = 32514,
               IDI_EXCLAMATION = 32515, IDI_WARNING = 32515, IDI_ASTERISK = 32516, IDI_INFORMATION = 32516,
               IDI_WINLOGO = 32517;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
/// The image of an icon group (icon TRUE, resource type 14) or cursor
/// group (FALSE, type 12) directory that best fits cx x cy (0: SM_CXICON
/// or SM_CXCURSOR, and the same for the height) on the 32-bit screen: the
/// nearest size (width and height apart added up; 0 counts as 256; a
/// cursor's height twice its width counts half, the picture and mask
/// together), on a tie the larger, then the most bits up to 32, then the
/// first listed. Its id (the image's name under type 3 or 1), or 0 for a
/// directory of another kind or of no image. Reads the 6-byte header and 14
/// bytes per image it counts, which the caller's data must hold; only
/// LR_DEFAULTCOLOR (others: 0 with ERROR_INVALID_PARAMETER).
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL icon, int cx, int cy, UINT flags);
/// The built-in 32 x 32 monochrome shapes (instance null, a number above);
/// the same handle each time. Nothing else is found.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
/// The process's cursor; the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Fonts. A LOGFONTW goes to fontconfig as a pattern (the face name, bold
// for lfWeight 600 and above, italic) and the face it matches is drawn by
// FreeType with its default hinted load. Sizes: a negative lfHeight is the
// em in pixels, a positive one the cell height (em = height * unitsPerEm /
// (usWinAscent + usWinDescent), rounded), 0 is 12 pixels. The metrics come
// from the face's OS/2 and hhea tables scaled to the em. There is no
// kerning and no shaping. A character the face lacks comes from the first
// face fontconfig lists for the pattern that has it (else the face's
// missing-glyph box); the directional marks U+200E, U+200F, U+202A-U+202E
// take no room and draw nothing. lfWidth, lfEscapement and lfOrientation
// are kept but not applied.
constexpr int LF_FACESIZE = 32, LF_FULLFACESIZE = 64;
constexpr LONG FW_DONTCARE = 0, FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;
constexpr BYTE DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0x00, FF_ROMAN = 0x10,
               FF_SWISS = 0x20, FF_MODERN = 0x30;
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
/// tmPitchAndFamily bits: TMPF_FIXED_PITCH set means a variable pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04;
struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
struct NEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};
constexpr DWORD NTM_REGULAR = 0x40, NTM_BOLD = 0x20, NTM_ITALIC = 0x01, NTM_TT_OPENTYPE = 0x40000;
constexpr DWORD RASTER_FONTTYPE = 0x1, DEVICE_FONTTYPE = 0x2, TRUETYPE_FONTTYPE = 0x4;
struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};
struct KERNINGPAIR {
  WORD wFirst;
  WORD wSecond;
  int iKernAmount;
};
/// Copies the description; the face is chosen when the font is first used.
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCWSTR face);
/// tmAscent and tmDescent are usWinAscent and usWinDescent scaled to the em
/// and rounded up, tmExternalLeading the hhea line gap, tmAveCharWidth
/// xAvgCharWidth and tmMaxCharWidth advanceWidthMax, all scaled.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
/// The sum of the hinted advances in whole pixels; the height is tmHeight.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
/// A = left bearing, B = ink width, C = advance - A - B of each hinted glyph.
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
/// No pairs: 0 whatever the buffer.
DWORD GetKerningPairsW(HDC dc, DWORD count, KERNINGPAIR* pairs);
/// 0: text needs no reordering, shaping or glyph placement.
DWORD GetFontLanguageInfo(HDC dc);
/// The family fontconfig chose; with a null buffer the length with the
/// terminator, else the characters copied (without it).
int GetTextFaceW(HDC dc, int count, LPWSTR face);
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data);
/// The callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW. An empty
/// face name: once per installed family (its regular style first); a face
/// name: once per style of that family. Scalable faces are
/// TRUETYPE_FONTTYPE, every face ANSI_CHARSET. The callback's last answer;
/// 0 from it stops.
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags);

/// The system's fonts: DejaVu Sans -12 for the caption, small caption,
/// menu, status, message and icon-title fonts.
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F, SPI_GETNONCLIENTMETRICS = 0x0029;
struct NONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  int iPaddedBorderWidth;
};
/// SPI_GETNONCLIENTMETRICS (cbSize 500, without the padded border, or 504)
/// and SPI_GETICONTITLELOGFONT (param the size of a LOGFONTW); other
/// actions fail with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT win_ini);

// Text drawing: FreeType's 8-bit coverage blends the text colour into the
// colour bytes (NONANTIALIASED_QUALITY sets whole pixels); the alpha byte
// stays. The raster operation does not apply to text. In OPAQUE mode the
// text cell (advances wide, tmHeight high) is filled with the background
// colour first.
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
               TA_BOTTOM = 8, TA_BASELINE = 24;
/// The previous alignment; GDI_ERROR for a bad context. TA_UPDATECP is kept
/// but not honoured.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
/// ETO_OPAQUE fills rect with the background colour, ETO_CLIPPED keeps the
/// text inside it; character spacing (dx) is not done and must be null.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int* dx);
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
               DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
               DT_HIDEPREFIX = 0x100000;
/// Lines break at LF and CR LF, each tmHeight below the previous, and are
/// placed in the rectangle per line (DT_LEFT, DT_CENTER, DT_RIGHT); with
/// DT_SINGLELINE the breaks are drawn as characters and DT_VCENTER or
/// DT_BOTTOM place the line. "&x" draws x underlined, "&&" one '&', a '&'
/// at the end stays; DT_HIDEPREFIX drops the marks without underlining,
/// DT_NOPREFIX draws every '&'. Clipped to the rectangle unless DT_NOCLIP.
/// DT_CALCRECT draws nothing and sets right to left + the widest line and
/// bottom to top + the lines' height. The height of the text; 0 on error.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);

// Carets: one per thread, in a window of that thread. It starts hidden
// (ShowCaret once shows it; HideCaret and ShowCaret count) and blinks by
// inverting its rectangle in the window every GetCaretBlinkTime
// milliseconds while its thread looks at its queue. BeginPaint hides it
// until EndPaint.
/// A solid caret of width x height (0: 1 pixel), or the shape of a copy of
/// the bitmap (drawn with SRCINVERT). Replaces the thread's caret.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
/// Null or the caret's window; FALSE when the thread has no caret there.
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
/// Client coordinates of the caret's window; the caret shows at once.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
/// 530 unless set; the setting is the system's.
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

namespace plat {

/// The cursor SetCursor chose last (null: none).
HCURSOR current_cursor();

/// Dots per inch the screen answers (96 unless set).
void set_dpi(int dpi);

/// A zeroed 32-bit top-down section (BI_RGB) of width x height for dc
/// (may be null), its pixels 0x00RRGGBB in *bits; null, and *bits null,
/// when it cannot be made.
HBITMAP top_down_section(HDC dc, int width, int height, uint32_t** bits);

/// A window's picture as it shows: 0xAARRGGBB, rows top-down, not
/// premultiplied; alpha 255 for ordinary windows.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};
/// The client area or the whole window; false for no such window.
bool window_pixels(HWND window, bool whole, Pixels& out);
/// Writes window_pixels as an 8-bit RGBA PNG (RGB for an opaque picture).
bool snapshot_png(HWND window, bool whole, const char* path);

}  // namespace plat
