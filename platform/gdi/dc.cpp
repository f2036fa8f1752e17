// The object table, stock objects, device contexts and their attributes,
// selection and clipping.
#include <algorithm>
#include <utility>
#include <atomic>

#include "gdi_internal.h"
#include "plat/error.h"

namespace gdi {

namespace {

// Handles are numbers, not pointers: slot s becomes kHandleBase + (s + 1) * 4 + 1, so slot 0 is
// 0x10005 and slot 1 is 0x10009. The base keeps them clear of the small COLOR_x + 1 values that
// brush arguments may carry.
constexpr uintptr_t kHandleBase = 0x10000;
std::atomic<int> g_dpi{96};

// Stock objects live in the first slots and are never freed.
constexpr int kStockCount = DC_PEN + 1;

// The slot number is the stock index itself, so GetStockObject and new_dc can build a handle
// straight from it. The table comes in as a parameter because this runs inside the initialiser of
// table(); calling table() or create() here would re-enter it.
void make_stock(Table& t) {
  t.slots.resize(kStockCount);
  auto brush = [&](int i, COLORREF c, bool null = false) {
    Object& o = t.slots[static_cast<size_t>(i)];
    o.kind = Kind::Brush;
    o.stock = true;
    o.brush.type = null ? Brush::Null : Brush::Solid;
    o.brush.color = c;
  };
  auto pen = [&](int i, COLORREF c, int style) {
    Object& o = t.slots[static_cast<size_t>(i)];
    o.kind = Kind::Pen;
    o.stock = true;
    o.pen.style = style;
    o.pen.color = c;
  };
  brush(WHITE_BRUSH, RGB(255, 255, 255));
  brush(LTGRAY_BRUSH, RGB(192, 192, 192));
  brush(GRAY_BRUSH, RGB(128, 128, 128));
  brush(DKGRAY_BRUSH, RGB(64, 64, 64));
  brush(BLACK_BRUSH, 0);
  brush(NULL_BRUSH, 0, true);
  pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
  pen(BLACK_PEN, 0, PS_SOLID);
  pen(NULL_PEN, 0, PS_NULL);
  brush(DC_BRUSH, 0);
  t.slots[DC_BRUSH].brush.type = Brush::DcBrush;
  pen(DC_PEN, 0, PS_SOLID);
  t.slots[DC_PEN].pen.dc_pen = true;
  // The 1 x 1 monochrome bitmap of new memory contexts.
  Object& b = t.slots[9];
  b.kind = Kind::Bitmap;
  b.stock = true;
  b.bitmap.width = b.bitmap.height = 1;
  b.bitmap.mono = true;
  b.bitmap.own.reset(new uint32_t[1]{0});
  make_stock_fonts(t);
}

}  // namespace

// Built on first use and not deleted, so it outlives the other static objects. The helpers below
// take no lock themselves; the public calls hold table().lock around them.
Table& table() {
  static Table* t = [] {
    auto* made = new Table;
    make_stock(*made);
    return made;
  }();
  return *t;
}

int dpi() { return g_dpi.load(); }

HGDIOBJ make_handle(size_t slot) { return reinterpret_cast<HGDIOBJ>(kHandleBase + (slot + 1) * 4 + 1); }

// Returns null unless the handle names a live slot. The range test comes first so that the
// subtraction cannot wrap, and the low two bits must be 01: 0x1000D passes and gives 13 / 4 - 1 =
// slot 2. The result points into the slot array, so do not keep it across a create().
Object* find_any(HGDIOBJ h) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kHandleBase + 5 || (v & 3) != 1) return nullptr;
  const size_t slot = (v - kHandleBase) / 4 - 1;
  Table& t = table();
  if (slot >= t.slots.size() || t.slots[slot].kind == Kind::Free) return nullptr;
  return &t.slots[slot];
}

Object* find(HGDIOBJ h, Kind kind) {
  Object* o = find_any(h);
  return o != nullptr && o->kind == kind ? o : nullptr;
}

// The Dc sits behind a unique_ptr, so unlike an Object pointer this one stays good when the slot
// array grows. It ends with free_dc.
Dc* find_dc(HDC dc) {
  Object* o = find(dc, Kind::Dc);
  return o != nullptr ? o->dc.get() : nullptr;
}

// Reuses the most recently freed slot before growing the table. Growing may move the objects, so
// fill in the returned reference before anything else is created.
Object& create(Kind kind, HGDIOBJ* out) {
  Table& t = table();
  size_t slot;
  if (!t.free_slots.empty()) {
    slot = t.free_slots.back();
    t.free_slots.pop_back();
  } else {
    slot = t.slots.size();
    t.slots.emplace_back();
  }
  Object& o = t.slots[slot];
  o = Object{};
  o.kind = kind;
  *out = make_handle(slot);
  return o;
}

// Checks nothing: the handle must name a live slot, and a second call would list the slot as free
// twice. Assigning Object{} also destroys what the slot owned, and the next create() gives out the
// same handle value.
void release_object(HGDIOBJ h) {
  Table& t = table();
  const size_t slot = (reinterpret_cast<uintptr_t>(h) - kHandleBase) / 4 - 1;
  t.slots[slot] = Object{};
  t.free_slots.push_back(static_cast<uint32_t>(slot));
}

namespace {

void release(HGDIOBJ h) { release_object(h); }

// Regions have no count because selecting one copies it into the state; the region object can be
// deleted straight afterwards.
int* selected_count(Object& o) {
  switch (o.kind) {
    case Kind::Pen: return &o.pen.selected;
    case Kind::Brush: return &o.brush.selected;
    case Kind::Bitmap: return &o.bitmap.selected;
    case Kind::Font: return &o.font->selected;
    default: return nullptr;
  }
}

void hold(HGDIOBJ h, int delta) {
  if (Object* o = find_any(h))
    if (int* n = selected_count(*o)) *n += delta;
}

// A State, current or saved, accounts for one count on each of these objects. new_dc, SaveDC,
// RestoreDC and free_dc keep that balance, and DeleteObject reads the counts to refuse an object
// in use.
void hold_state(const State& s, int delta) {
  hold(s.pen, delta);
  hold(s.brush, delta);
  hold(s.bitmap, delta);
  hold(s.font, delta);
}

}  // namespace

// The copy owns its pixels in rows exactly width long. Going through row() makes the result
// independent of how the source lays out its rows.
Bitmap copy_bitmap(const Bitmap& b) {
  Bitmap copy;
  copy.width = b.width;
  copy.height = b.height;
  copy.mono = b.mono;
  const size_t n = static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height);
  copy.own.reset(new uint32_t[n]);
  const Surface s = b.surface();
  for (int y = 0; y < copy.height; ++y)
    std::copy_n(s.row(y), copy.width, copy.own.get() + static_cast<size_t>(y) * static_cast<size_t>(copy.width));
  return copy;
}

HDC new_dc(bool memory, HWND window, FindTarget target) {
  HGDIOBJ h;
  Object& o = create(Kind::Dc, &h);
  o.dc = std::make_unique<Dc>();
  Dc& d = *o.dc;
  d.self = static_cast<HDC>(h);
  d.memory = memory;
  d.window = window;
  d.target = target;
  d.st.pen = make_handle(BLACK_PEN);
  d.st.brush = make_handle(WHITE_BRUSH);
  if (memory) d.st.bitmap = make_handle(9);
  d.st.font = make_handle(SYSTEM_FONT);
  hold_state(d.st, 1);
  return d.self;
}

// States still saved hold counts too, so they are dropped as well; otherwise their objects could
// not be deleted any more. This must come before release(), which destroys the Dc.
void free_dc(HDC dc) {
  Dc* d = find_dc(dc);
  if (d == nullptr) return;
  hold_state(d->st, -1);
  for (const State& s : d->saved) hold_state(s, -1);
  release(dc);
}

// Weighted brightness, where white reaches 25500 and the limit is half of that. Grey 128 gives
// 12800 and turns white, grey 127 gives 12700 and turns black; pure red (7650) is black.
uint32_t mono_of(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 12750 ? 0xFFFFFF : 0;
}

// For a window this also refreshes dc.offset, so code that adds the offset to a coordinate must
// call this or effective_clip() first. On failure the surface is a default one and the offset
// keeps its old value.
Surface surface_of(Dc& dc) {
  if (dc.memory) {
    Object* b = find(dc.st.bitmap, Kind::Bitmap);
    return b != nullptr ? b->bitmap.surface() : Surface{};
  }
  WindowTarget t;
  if (dc.target == nullptr || !dc.target(dc.window, dc.whole, t)) return Surface{};
  dc.offset = t.offset;  // the window may have moved inside its top-level window
  return t.surface;
}

bool mono_target(Dc& dc) {
  if (!dc.memory) return false;
  Object* b = find(dc.st.bitmap, Kind::Bitmap);
  return b != nullptr && b->bitmap.mono;
}

// The result is in device coordinates: the surface bounds moved back by the offset, so an 800 x
// 600 surface at offset (10, 20) starts as (-10, -20, 790, 580). A point inside the result is
// therefore inside the surface once the offset is added.
rgn::Region effective_clip(Dc& dc) {
  const Surface s = surface_of(dc);
  rgn::Region r = rgn::from_rect(RECT{-dc.offset.x, -dc.offset.y, s.width - dc.offset.x, s.height - dc.offset.y});
  if (!dc.memory) r = rgn::combine(r, dc.vis, rgn::Op::And);
  if (dc.st.has_clip) r = rgn::combine(r, dc.st.clip, rgn::Op::And);
  return r;
}

}  // namespace gdi

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The type of `bad` follows from what f returns, so callers can pass CLR_INVALID, FALSE or nullptr
// as it suits. The lock is recursive, which lets f call other public functions.
template <typename F>
auto with_dc(HDC dc, F f, decltype(f(std::declval<Dc&>())) bad) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return bad;
  }
  return f(*d);
}

RECT to_device(const Dc& d, int l, int t, int r, int b) {
  return RECT{l - d.st.org.x, t - d.st.org.y, r - d.st.org.x, b - d.st.org.y};
}

}  // namespace

void plat::set_dpi(int dpi) { gdi::g_dpi = dpi > 0 ? dpi : 96; }

HGDIOBJ GetStockObject(int index) {
  Lock g(table().lock);
  if (index < 0 || index >= 20) return nullptr;
  const Kind kind = table().slots[static_cast<size_t>(index)].kind;
  // Between the pens and DC_BRUSH only fonts are handed out. This hides slot 9, the internal
  // bitmap, and slots that were left free.
  if (index > NULL_PEN && index < DC_BRUSH && kind != Kind::Font) return nullptr;
  return make_handle(static_cast<size_t>(index));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  style &= PS_STYLE_MASK;
  if (style != PS_SOLID && style != PS_DOT && style != PS_NULL && style != PS_DASH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock g(table().lock);
  HGDIOBJ h;
  Object& o = create(Kind::Pen, &h);
  o.pen.style = style == PS_DASH ? PS_DOT : style;
  o.pen.width = std::max(width, 1);
  o.pen.color = color & 0xFFFFFF;
  return static_cast<HPEN>(h);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles) {
  const int kind = static_cast<int>(style & PS_STYLE_MASK);
  const bool geometric = (style & PS_GEOMETRIC) != 0;
  // A cosmetic pen must be exactly 1 wide and PS_ALTERNATE must be cosmetic. A geometric pen may
  // be 0 wide, which is raised to 1 below, and a null brush turns either sort into a null pen.
  if (brush == nullptr || style_count != 0 || styles != nullptr ||
      (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) ||
      (kind != PS_SOLID && kind != PS_DOT && kind != PS_NULL && kind != PS_ALTERNATE) ||
      (kind == PS_ALTERNATE && (geometric || width != 1)) || (!geometric && width != 1) || width > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock g(table().lock);
  HGDIOBJ h;
  Object& o = create(Kind::Pen, &h);
  o.pen.style = brush->lbStyle == BS_NULL ? PS_NULL : kind;
  o.pen.width = std::max<int>(static_cast<int>(width), 1);
  o.pen.color = brush->lbColor & 0xFFFFFF;
  return static_cast<HPEN>(h);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Lock g(table().lock);
  HGDIOBJ h;
  Object& o = create(Kind::Brush, &h);
  o.brush.color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(h);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Lock g(table().lock);
  Object* b = find(bitmap, Kind::Bitmap);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Bitmap copy = copy_bitmap(b->bitmap);
  HGDIOBJ h;
  Object& o = create(Kind::Brush, &h);  // may move the table: b is not used again
  o.brush.type = Brush::Pattern;
  o.brush.pattern = std::move(copy);
  return static_cast<HBRUSH>(h);
}

COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.st.dc_pen, color & 0xFFFFFF); }, CLR_INVALID);
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.st.dc_brush, color & 0xFFFFFF); }, CLR_INVALID);
}

DWORD GetObjectType(HGDIOBJ object) {
  Lock g(table().lock);
  Object* o = find_any(object);
  if (o == nullptr) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Region: return OBJ_REGION;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Font: return OBJ_FONT;
    case Kind::Dc: return o->dc->memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  Object* o = find_any(object);
  if (d == nullptr || o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen: slot = &d->st.pen; break;
    case Kind::Brush: slot = &d->st.brush; break;
    case Kind::Font: slot = &d->st.font; break;
    case Kind::Bitmap:
      // A bitmap goes into one memory context at a time; the stock bitmap
      // of new contexts is in all of them.
      if (!d->memory || (!o->stock && o->bitmap.selected > 0 && d->st.bitmap != object)) return nullptr;
      slot = &d->st.bitmap;
      break;
    case Kind::Region: {
      // For a region the result is the kind of the new clip cast to a handle, not a previously
      // selected object.
      const int kind = SelectClipRgn(dc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    default: return nullptr;
  }
  HGDIOBJ old = *slot;
  // Selecting the same object again nets zero, for example 1, 0, 1. The counts must move together
  // with *slot, or DeleteObject would refuse a free object or destroy one in use.
  hold(old, -1);
  hold(object, 1);
  *slot = object;
  return old;
}

// Deleting a stock object reports success and does nothing. An object still selected somewhere,
// even just in a saved state, gives FALSE without setting an error code.
BOOL DeleteObject(HGDIOBJ object) {
  Lock g(table().lock);
  Object* o = find_any(object);
  if (o == nullptr || o->kind == Kind::Dc || o->kind == Kind::Icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  if (int* n = selected_count(*o); n != nullptr && *n > 0) return FALSE;
  release(object);
  return TRUE;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  return with_dc(dc, [&](Dc& d) -> HGDIOBJ {
    switch (type) {
      case OBJ_PEN: return d.st.pen;
      case OBJ_BRUSH: return d.st.brush;
      case OBJ_BITMAP: return d.st.bitmap;
      case OBJ_FONT: return d.st.font;
      default: return nullptr;
    }
  }, nullptr);
}

BOOL GdiFlush() { return TRUE; }

HDC CreateCompatibleDC(HDC reference) {
  Lock g(table().lock);
  if (reference != nullptr && find_dc(reference) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return new_dc(true, nullptr);
}

BOOL DeleteDC(HDC dc) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr || !d->memory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  free_dc(dc);
  return TRUE;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  return with_dc(dc, [&](Dc& d) { return mono_target(d) ? to_colorref(mono_of(to_pixel(color))) : color & 0xFFFFFF; },
                 CLR_INVALID);
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.st.text, c & 0xFFFFFF); }, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return with_dc(dc, [](Dc& d) { return d.st.text; }, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) {
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.st.bk, c & 0xFFFFFF); }, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return with_dc(dc, [](Dc& d) { return d.st.bk; }, CLR_INVALID); }

namespace {
// The value is checked before the context. Returning 0 for failure is unambiguous because none of
// the modes set through here accepts 0.
template <typename Check>
int set_int(HDC dc, int State::*field, int value, Check ok) {
  if (!ok(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.st.*field, value); }, 0);
}
int get_int(HDC dc, int State::*field) {
  return with_dc(dc, [&](Dc& d) { return d.st.*field; }, 0);
}
}  // namespace

int SetBkMode(HDC dc, int mode) {
  return set_int(dc, &State::bk_mode, mode, [](int v) { return v == TRANSPARENT || v == OPAQUE; });
}
int GetBkMode(HDC dc) { return get_int(dc, &State::bk_mode); }
int SetROP2(HDC dc, int rop2) {
  return set_int(dc, &State::rop2, rop2, [](int v) { return v >= R2_BLACK && v <= R2_WHITE; });
}
int GetROP2(HDC dc) { return get_int(dc, &State::rop2); }
int SetPolyFillMode(HDC dc, int mode) {
  return set_int(dc, &State::fill_mode, mode, [](int v) { return v == ALTERNATE || v == WINDING; });
}
int GetPolyFillMode(HDC dc) { return get_int(dc, &State::fill_mode); }
int SetArcDirection(HDC dc, int dir) {
  return set_int(dc, &State::arc_dir, dir, [](int v) { return v == AD_CLOCKWISE || v == AD_COUNTERCLOCKWISE; });
}
int GetArcDirection(HDC dc) { return get_int(dc, &State::arc_dir); }
int SetStretchBltMode(HDC dc, int mode) {
  return set_int(dc, &State::stretch_mode, mode, [](int v) { return v >= BLACKONWHITE && v <= HALFTONE; });
}

// The origin is subtracted on the way to the device: with origin (10, 5), logical (12, 9) is
// device (2, 4).
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return with_dc(dc, [&](Dc& d) {
    if (old != nullptr) *old = d.st.org;
    d.st.org = POINT{x, y};
    return TRUE;
  }, FALSE);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) {
  return with_dc(dc, [&](Dc& d) {
    if (origin != nullptr) *origin = d.st.org;
    return origin != nullptr ? TRUE : FALSE;
  }, FALSE);
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
  return with_dc(dc, [&](Dc& d) {
    for (int i = 0; i < count; ++i) points[i].x -= d.st.org.x, points[i].y -= d.st.org.y;
    return TRUE;
  }, FALSE);
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
  return with_dc(dc, [&](Dc& d) {
    for (int i = 0; i < count; ++i) points[i].x += d.st.org.x, points[i].y += d.st.org.y;
    return TRUE;
  }, FALSE);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return with_dc(dc, [&](Dc& d) {
    if (old != nullptr) *old = d.st.brush_org;
    d.st.brush_org = POINT{x, y};
    return TRUE;
  }, FALSE);
}

// The returned depth is the level RestoreDC accepts. The saved copy needs counts of its own, since
// it and the live state now both name the objects. A path is not part of State and is not saved.
int SaveDC(HDC dc) {
  return with_dc(dc, [&](Dc& d) {
    hold_state(d.st, 1);
    d.saved.push_back(d.st);
    return static_cast<int>(d.saved.size());
  }, 0);
}

BOOL RestoreDC(HDC dc, int saved) {
  return with_dc(dc, [&](Dc& d) {
    const int n = static_cast<int>(d.saved.size());
    // Negative values count back from the newest entry: with 3 saved, -1 means level 3 and -3
    // means level 1, while 0 and -4 fail.
    const int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    // A bitmap selected meanwhile elsewhere cannot come back.
    hold_state(d.st, -1);
    // The entry's counts pass to the live state with it, so none are added. Entries above it lose
    // theirs: with 3 saved and level 1, indexes 2 and 1 are released and the list ends up empty.
    d.st = d.saved[static_cast<size_t>(level - 1)];
    for (int i = n - 1; i >= level; --i) hold_state(d.saved[static_cast<size_t>(i)], -1);
    d.saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
  }, FALSE);
}

// Clipping.

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  Object* r = region != nullptr ? find(region, Kind::Region) : nullptr;
  if (d == nullptr || (region != nullptr && r == nullptr) || mode < RGN_AND || mode > RGN_COPY ||
      (region == nullptr && mode != RGN_COPY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  if (region == nullptr) {
    d->st.has_clip = false;
    d->st.clip.clear();
  } else if (mode == RGN_COPY) {
    // The region is copied and taken as device coordinates; the window origin is not applied to
    // it.
    d->st.clip = r->region;
    d->st.has_clip = true;
  } else {
    // No clip means everything the system allows.
    rgn::Region base = d->st.has_clip ? d->st.clip : effective_clip(*d);
    static constexpr rgn::Op ops[] = {rgn::Op::And, rgn::Op::Or, rgn::Op::Xor, rgn::Op::Diff};
    d->st.clip = rgn::combine(base, r->region, ops[mode - 1]);
    d->st.has_clip = true;
  }
  return effective_clip(*d).kind();
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) return ERROR;
  // Cutting a hole needs an area to cut from, so without a clip the part that can be drawn on
  // right now is used.
  rgn::Region base = d->st.has_clip ? d->st.clip : effective_clip(*d);
  d->st.clip = rgn::combine(base, rgn::from_rect(to_device(*d, l, t, r, b)), rgn::Op::Diff);
  d->st.has_clip = true;
  return effective_clip(*d).kind();
}

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) return ERROR;
  const rgn::Region rect = rgn::from_rect(to_device(*d, l, t, r, b));
  // Without a clip the rectangle alone will do, because effective_clip() cuts it to the surface
  // and the visible region at each use.
  d->st.clip = d->st.has_clip ? rgn::combine(d->st.clip, rect, rgn::Op::And) : rect;
  d->st.has_clip = true;
  return effective_clip(*d).kind();
}

// Returns 1 with the region filled in, 0 with it untouched when no clip is set, and -1 for a bad
// handle. It reports st.clip, not the narrower effective_clip().
int GetClipRgn(HDC dc, HRGN region) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  Object* r = find(region, Kind::Region);
  if (d == nullptr || r == nullptr) return -1;
  if (!d->st.has_clip) return 0;
  r->region = d->st.clip;
  return 1;
}

int GetClipBox(HDC dc, LPRECT box) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr || box == nullptr) return ERROR;
  const rgn::Region c = effective_clip(*d);
  *box = c.box;
  if (!c.empty()) {
    box->left += d->st.org.x;
    box->right += d->st.org.x;
    box->top += d->st.org.y;
    box->bottom += d->st.org.y;
  }
  return c.kind();
}
