// The window manager's side of the presenter: snapshots of the top-level
// windows, their pixels as shown, the cursor SetCursor chose and the input
// coming back.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "plat/present.h"
#include "plat/text.h"
#include "plat/touch.h"
#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

// Joins the window manager's state to the presenter in both directions. Going out, scene(),
// pixels(), icon() and cursor_picture() copy windows, pixels and icons while holding the manager's
// or the GDI table's lock. Coming in, most of the desktop's requests are posted as tasks for the
// window, which then changes itself through ordinary window calls, while pointer and key input
// goes straight to the input functions. The manager's mutex is not recursive, so nothing that
// takes it may be called with it held; the GDI table's is recursive. The current cursor is an
// atomic and needs neither lock.
std::atomic<HCURSOR> g_cursor{nullptr};

// The presenter's ids are window handles cast to integers.
HWND present_hwnd(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }

std::mutex g_class_lock;
// Empty means no name was set, and application_class() falls back to the program's name.
std::string g_class;  // g_class_lock

// Lock held. What the window is to the desktop: as its hints say, else a
// window with a caption, a sizing frame or a taskbar button is managed, a
// tool window as a utility, an owned one as a dialog.
present::Kind present_kind(wm::Manager& m, const wm::Window* w) {
  using present::Kind;
  switch (w->desktop.role) {
    case plat::DesktopRole::Normal: return Kind::Normal;
    case plat::DesktopRole::Dialog: return Kind::Dialog;
    case plat::DesktopRole::Utility: return Kind::Utility;
    case plat::DesktopRole::Splash: return Kind::Splash;
    case plat::DesktopRole::Menu: return Kind::Menu;
    case plat::DesktopRole::DropDown: return Kind::DropDown;
    case plat::DesktopRole::Tooltip: return Kind::Tooltip;
    case plat::DesktopRole::Drag: return Kind::Drag;
    case plat::DesktopRole::Automatic: break;
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, hence the comparison with the full value: a
  // window with a plain border has one of them and no caption.
  const bool framed = (w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_THICKFRAME) != 0 ||
                      (w->ex_style & WS_EX_APPWINDOW) != 0;
  // Tested before the tool window style, so an unframed tool window is a popup, not a utility.
  if (!framed) return Kind::Popup;
  if ((w->ex_style & WS_EX_TOOLWINDOW) != 0) return Kind::Utility;
  // The owner has to exist still; a handle to a window that is gone gives Normal.
  return wm::find(m, w->owner) != nullptr ? Kind::Dialog : Kind::Normal;
}

bool present_shown(const wm::Window* w) {
  // WM_SETREDRAW FALSE only stops the drawing: the window stays on the screen.
  return ((w->style & WS_VISIBLE) != 0 || w->redraw_off) && !w->destroying;
}

// Lock held. The shown top-level window the window belongs to: its hints'
// one, else its owner, else none.
std::uintptr_t present_transient_for(wm::Manager& m, const wm::Window* w) {
  // The hint replaces the owner even when it names a window that is gone: the result is then 0,
  // not the owner.
  const wm::Window* to = wm::find(m, w->desktop.transient_for != nullptr ? w->desktop.transient_for : w->owner);
  if (to == nullptr || to == w || to->parent != nullptr || !present_shown(to)) return 0;
  return reinterpret_cast<std::uintptr_t>(to->self);
}

// The icon's pixels at its size as EWMH wants them: width, height, then
// straight 0xAARRGGBB rows; nothing for no such icon.
void present_icon_rows(HICON icon_handle, std::vector<unsigned long>& out) {
  // Needs the GDI table's lock, which icon() holds, since the object is read until the end.
  gdi::Object* o = gdi::find(icon_handle, gdi::Kind::Icon);
  if (o == nullptr || o->icon == nullptr) return;
  const gdi::Icon& ic = *o->icon;
  const bool has_color = ic.color.width != 0;
  // Without a colour bitmap the mask holds the AND half above the XOR half, so a 32 by 64 mask is
  // a 32 by 32 icon.
  const int width = ic.mask.width, height = has_color ? ic.mask.height : ic.mask.height / 2;
  if (width <= 0 || height <= 0) return;
  // A single pixel with alpha makes the whole icon an alpha icon and the mask is ignored; a colour
  // bitmap whose top bytes are all 0 is drawn through the mask.
  bool alpha = false;
  if (has_color)
    for (int y = 0; y < height && !alpha; ++y)
      for (int x = 0; x < width && !alpha; ++x) alpha = (ic.color.at(x, y) >> 24) != 0;
  out.push_back(static_cast<unsigned long>(width));
  out.push_back(static_cast<unsigned long>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = 0;
      if (alpha) {
        // Premultiplied in the bitmap, straight in the property.
        const uint32_t c = ic.color.at(x, y), a = c >> 24;
        // Fully transparent pixels stay 0, which also avoids dividing by zero.
        if (a != 0) {
          p = a << 24;
          // Divides by alpha with rounding: for 0x80400000 red is (64 * 255 + 64) / 128 = 128,
          // giving 0x80800000. The cap at 255 keeps a channel larger than its alpha from spilling
          // into the next one.
          for (int sh = 0; sh < 24; sh += 8) p |= std::min<uint32_t>(255, (((c >> sh) & 0xFF) * 255 + a / 2) / a) << sh;
        }
      } else if ((ic.mask.at(x, y) & 0xFFFFFF) == 0) {
        // Reached where the AND mask is 0. Elsewhere the pixel stays transparent, so one that
        // would invert the screen vanishes here, while cursor_picture() shows it black.
        p = 0xFF000000u | (has_color ? ic.color.at(x, y) & 0xFFFFFF
                                     : ((ic.mask.at(x, y + height) & 0xFFFFFF) != 0 ? 0xFFFFFF : 0));
      }
      out.push_back(p);
    }
}

// Straight alpha of `over` on an opaque `under`.
uint32_t present_over(uint32_t over, uint32_t under) {
  // Adding 127 rounds to the nearest value: 0x80FF0000 over black has red (255 * 128 + 127) / 255
  // = 128, so 0x00800000. The result's top byte is 0.
  const uint32_t a = over >> 24;
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t o = (over >> sh) & 0xFF, u = (under >> sh) & 0xFF;
    out |= ((o * a + u * (255 - a) + 127) / 255) << sh;
  }
  return out;
}

}  // namespace

namespace present {

Scene scene() {
  Scene s;
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  // The order of tops is kept, topmost first; pixels() relies on it when it blends from the back.
  for (HWND h : m.tops) {
    const wm::Window* w = wm::find(m, h);
    if (w == nullptr || w->parent != nullptr || w->message_only) continue;
    Top t;
    t.id = reinterpret_cast<std::uintptr_t>(h);
    t.minimized = (w->style & WS_MINIMIZE) != 0;
    t.maximized = (w->style & WS_MAXIMIZE) != 0;
    t.rect = Rect{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
    // A minimised window reports the rectangle it will be restored to, if one was saved; otherwise
    // both rectangles are the same.
    const RECT& n = t.minimized && w->has_normal ? w->normal : w->rect;
    t.normal = Rect{n.left, n.top, n.right, n.bottom};
    t.shown = present_shown(w) && !t.rect.empty();
    t.layered = (w->ex_style & WS_EX_LAYERED) != 0;
    t.title = plat::to_utf8(w->title);
    t.kind = present_kind(m, w);
    t.transient_for = present_transient_for(m, w);
    // Modal needs a shown window to be modal to, so the hint is dropped when there is none.
    t.modal = w->desktop.modal && t.transient_for != 0;
    t.enabled = (w->style & WS_DISABLED) == 0;
    const bool sizing = (w->style & WS_THICKFRAME) != 0;
    // Without a sizing frame both dimensions are fixed; with one the hints may still fix either of
    // them.
    t.fixed_width = !sizing || w->desktop.fixed_width;
    t.fixed_height = !sizing || w->desktop.fixed_height;
    t.min_width = w->min_track.x, t.min_height = w->min_track.y;
    t.max_width = w->max_track.x, t.max_height = w->max_track.y;
    t.icon = reinterpret_cast<std::uintptr_t>(w->icon_big != nullptr ? w->icon_big : w->icon_small);
    s.tops.push_back(std::move(t));
  }
  s.active = reinterpret_cast<std::uintptr_t>(m.active);
  return s;
}

// Fills dst with the part r of the window, r being relative to the window's top left corner. The
// stride counts pixels, not bytes, and dst needs a row for each line of r. A layered window is
// blended over the program's own windows below it; another is copied from its surface.
bool pixels(std::uintptr_t id, const Rect& r, std::uint32_t* dst, int stride) {
  const HWND window = present_hwnd(id);
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) {
    // Our own windows from the bottom up to this one, each over the rest.
    RECT at{};
    if (!GetWindowRect(window, &at)) return false;
    const Rect screen{at.left + r.left, at.top + r.top, at.left + r.right, at.top + r.bottom};
    const int width = r.right - r.left;
    // Places that none of the program's windows cover stay 0.
    for (int y = r.top; y < r.bottom; ++y)
      std::fill_n(dst + static_cast<ptrdiff_t>(y - r.top) * stride, width, 0u);
    // scene() takes and releases the manager's lock itself, so no lock is held here while the
    // windows' pixels are fetched.
    const Scene s = scene();
    auto self =
        std::find_if(s.tops.begin(), s.tops.end(), [id](const Top& t) { return t.id == id; });
    if (self == s.tops.end()) return false;
    // A reverse iterator made from self points at the element before it, so the loop still visits
    // self and then stops. With tops A, B, C and B asked for, it blends C, then B, and leaves out
    // A, which lies above.
    for (auto it = s.tops.rbegin(); it != std::make_reverse_iterator(self);
         ++it) {  // bottom up to itself
      if (!it->shown) continue;
      // The overlap of the wanted area and this window, in screen coordinates.
      const Rect c{std::max(screen.left, it->rect.left), std::max(screen.top, it->rect.top),
                   std::min(screen.right, it->rect.right),
                   std::min(screen.bottom, it->rect.bottom)};
      if (c.empty()) continue;
      plat::Pixels px;
      // A window without pixels is left out, and what lies below it shows through.
      if (!plat::window_pixels(present_hwnd(it->id), true, px)) continue;
      for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* out = dst + static_cast<ptrdiff_t>(y - screen.top) * stride;
        const uint32_t* in = px.argb.data() + static_cast<ptrdiff_t>(y - it->rect.top) * px.width;
        // The picture is fetched after the scene was taken, so its size may no longer match the
        // rectangle; the test in the loop keeps the reads inside it.
        for (int x = c.left; x < c.right; ++x)
          if (x - it->rect.left < px.width && y - it->rect.top < px.height)
            out[x - screen.left] = present_over(in[x - it->rect.left], out[x - screen.left]);
      }
    }
    return true;
  }
  // Held to the end, as the rows are read directly from the window's surface.
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  gdi::WindowTarget t;
  if (!gdi::window_target(window, true, t)) return false;
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* out = dst + static_cast<ptrdiff_t>(y - r.top) * stride;
    // The surface may be smaller than the area asked for; rows below it are filled with 0.
    if (y >= t.surface.height) {
      std::fill_n(out, r.right - r.left, 0u);
      continue;
    }
    // With a surface 100 wide and r from 80 to 120, 20 pixels are copied and 20 filled with 0.
    // When r starts beyond the right edge the clamp gives 0 and the whole row is filled.
    const int inside = std::clamp(t.surface.width - r.left, 0, r.right - r.left);
    std::copy_n(t.surface.row(y) + r.left, inside, out);
    std::fill_n(out + inside, r.right - r.left - inside, 0u);
  }
  return true;
}

void set_screen(int width, int height) { plat::set_screen_size(width, height); }

void set_monitors(const std::vector<Monitor>& monitors) {
  std::vector<plat::Monitor> list;
  for (const Monitor& mon : monitors)
    list.push_back(plat::Monitor{RECT{mon.area.left, mon.area.top, mon.area.right, mon.area.bottom},
                                 RECT{mon.work.left, mon.work.top, mon.work.right, mon.work.bottom}});
  plat::set_monitors(list);
}

// The handles are copied under the manager's lock, which is released before the GDI lock is taken,
// so the two are not nested here. An icon destroyed in between is not found and adds nothing.
std::vector<unsigned long> icon(std::uintptr_t id) {
  HICON big = nullptr, small = nullptr;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    const wm::Window* w = wm::find(m, present_hwnd(id));
    if (w == nullptr) return {};
    big = w->icon_big;
    small = w->icon_small;
  }
  std::vector<unsigned long> out;
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  for (HICON h : {big, small})
    if (h != nullptr && (h != small || small != big)) present_icon_rows(h, out);
  return out;
}

// A name that was set is returned unchanged; the capital is given to the program's name alone, so
// notes becomes Notes.
std::string application_class() {
  {
    std::lock_guard<std::mutex> g(g_class_lock);
    if (!g_class.empty()) return g_class;
  }
  // The program's name, its first letter in capitals.
  std::string name = program_invocation_short_name != nullptr ? program_invocation_short_name : "";
  // The cast matters: toupper is undefined for negative values, which a plain char may hold.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// The rectangle is read when the task runs, not when it is posted, so a task that had to wait uses
// what manager_rect gives by then.
void manager_moved(std::uintptr_t id) {
  const HWND window = present_hwnd(id);
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  wm::post_task(m, window, [window, id] {
    Rect r;
    if (!manager_rect(id, r)) return;
    RECT now{};
    // A minimised window is not moved or sized.
    if (GetWindowRect(window, &now) && !IsIconic(window)) {
      UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
      if (now.left == r.left && now.top == r.top) flags |= SWP_NOMOVE;
      if (now.right - now.left == r.right - r.left && now.bottom - now.top == r.bottom - r.top) flags |= SWP_NOSIZE;
      // Both flags set means the window is already there, and SetWindowPos is skipped.
      if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    }
    // Reported even if the window was not moved, because it was gone, minimised or already in
    // place.
    manager_rect_taken(id, r);
  });
}

// Posted as the system menu's Close, so the caller does not wait and the window handles it like
// any other close command.
void manager_close(std::uintptr_t id) { PostMessageW(present_hwnd(id), WM_SYSCOMMAND, SC_CLOSE, 0); }

void manager_focus(std::uintptr_t id) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  // Id 0 means that none of the program's windows has the focus; without an active window there is
  // nothing to give up.
  if (id == 0) {
    if (m.active != nullptr) wm::post_task(m, m.active, [] { wm::lose_activation(); });
    return;
  }
  const HWND window = present_hwnd(id);
  // Visibility is tested when the task runs, as the window may have been hidden since.
  wm::post_task(m, window, [window] {
    if (IsWindowVisible(window)) wm::regain_activation(window);
  });
}

void manager_state_changed(std::uintptr_t id) {
  const HWND window = present_hwnd(id);
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  wm::post_task(m, window, [window, id] {
    bool minimized = false, maximized = false;
    if (!manager_state(id, minimized, maximized)) return;
    // The system menu's road: the window may refuse, and the display follows it.
    const bool iconic = IsIconic(window) != FALSE, zoomed = IsZoomed(window) != FALSE;
    // At most one command is sent, and minimising goes first. A minimised window that comes back
    // gets SC_RESTORE whatever maximized says.
    if (minimized && !iconic)
      SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (!minimized && iconic)
      SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    else if (!minimized && maximized != zoomed)
      SendMessageW(window, WM_SYSCOMMAND, maximized ? SC_MAXIMIZE : SC_RESTORE, 0);
    // Passes on the state the manager asked for, not the one the window ended in.
    manager_state_taken(id, minimized, maximized);
  });
}

void manager_ping(std::uintptr_t id, unsigned long stamp) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  // The answer is given from the window's task, so it waits until that task is run.
  wm::post_task(m, present_hwnd(id), [id, stamp] { note_pong(id, stamp); });
}

// Ends the loop in sizemove_by_manager, which tests drag_ended on each round. The task keeps its
// own shared pointer, so the queue outlives the window if need be.
void manager_drag_ended(std::uintptr_t id) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  const wm::Window* w = wm::find(m, present_hwnd(id));
  if (w == nullptr) return;
  std::shared_ptr<wm::Queue> q = w->queue;
  const HWND window = present_hwnd(id);
  wm::post_task(m, window, [q, window] {
    q->drag_ended = true;
    // That loop tests the flag before it blocks in GetMessageW, so without a message it could go
    // on waiting.
    PostMessageW(window, WM_NULL, 0, 0);  // the loop looks again
  });
}
void mouse_move(int x, int y) { plat::inject_mouse_move(x, y); }
void button(int virtual_key, bool down) { plat::inject_button(virtual_key, down); }
void wheel(int delta) { plat::inject_wheel(delta); }
// A phase that is neither down nor move counts as up.
void touch(unsigned id, int phase, int x, int y) {
  plat::inject_touch(id,
                     phase == kTouchDown   ? plat::TouchPhase::down
                     : phase == kTouchMove ? plat::TouchPhase::move
                                           : plat::TouchPhase::up,
                     x, y);
}
void key(const KeyEvent& k) {
  // AltGr comes with Ctrl, as the toolkits of the other system expect it:
  // a character typed with it has both down.
  if (k.alt_gr && k.down) wm::key_input(VK_LCONTROL, true, wm::scan_code(VK_LCONTROL, nullptr), false, false, {});
  wm::key_input(k.virtual_key, k.down, k.scan, k.extended, k.typed, k.text);
  // Ctrl goes up after the key, mirroring the press, so it is down for the key's whole stroke.
  if (k.alt_gr && !k.down) wm::key_input(VK_LCONTROL, false, wm::scan_code(VK_LCONTROL, nullptr), false, false, {});
}

// Finds the stock cursor by comparing handles. No cursor, or one of the program's own, gives
// IDC_ARROW; cursor_picture() supplies the latter's pixels.
unsigned cursor_id() {
  static const WORD kStock[] = {
      IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,    IDC_SIZENESW,
      IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,    IDC_HAND,    IDC_APPSTARTING, IDC_HELP};
  const HCURSOR now = plat::current_cursor();
  for (WORD id : kStock)
    if (now != nullptr && LoadCursorW(nullptr, MAKEINTRESOURCEW(id)) == now) return id;
  return IDC_ARROW;
}

// A cursor of its own as the X server shows one: premultiplied ARGB. With
// alpha in its colour bitmap the colour is taken as it is; else the AND
// mask decides what shows: colour (or the XOR half's white) where it is 0.
// Pixels that would invert the screen show black.
bool cursor_picture(std::vector<std::uint32_t>& argb, int& width, int& height, int& hot_x, int& hot_y) {
  const HCURSOR cursor = g_cursor.load();
  if (cursor == nullptr) return false;
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  gdi::Object* o = gdi::find(cursor, gdi::Kind::Icon);
  // Stock cursors are refused here because cursor_id() names them.
  if (o == nullptr || o->stock || o->icon == nullptr) return false;
  const gdi::Icon& icon = *o->icon;
  const bool has_color = icon.color.width != 0;
  width = icon.mask.width;
  height = has_color ? icon.mask.height : icon.mask.height / 2;
  if (width <= 0 || height <= 0) return false;
  hot_x = icon.hotspot.x, hot_y = icon.hotspot.y;
  bool alpha = false;
  if (has_color)
    for (int y = 0; y < height && !alpha; ++y)
      for (int x = 0; x < width && !alpha; ++x) alpha = (icon.color.at(x, y) >> 24) != 0;
  // Starts fully transparent, which is what a pixel with its AND bit set and an XOR value of 0
  // keeps.
  argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t& out = argb[static_cast<size_t>(y) * width + x];
      if (alpha) {
        out = icon.color.at(x, y);
        continue;
      }
      const bool and_bit = (icon.mask.at(x, y) & 0xFFFFFF) != 0;
      // In a 32 by 64 mask the XOR value of pixel (5, 3) lies at (5, 35).
      const uint32_t xor_value = has_color ? icon.color.at(x, y) & 0xFFFFFF
                                           : ((icon.mask.at(x, y + height) & 0xFFFFFF) != 0 ? 0xFFFFFF : 0);
      if (!and_bit) out = 0xFF000000u | xor_value;
      else if (xor_value != 0) out = 0xFF000000u;
    }
  return true;
}

}  // namespace present

// Null is a valid argument and leaves no cursor. A handle that is not an icon fails before the
// exchange, so the current cursor stays.
HCURSOR SetCursor(HCURSOR cursor) {
  {
    std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
    if (cursor != nullptr && gdi::find(cursor, gdi::Kind::Icon) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  const HCURSOR old = g_cursor.exchange(cursor);
  // The presenter is told of real changes only, as programs often set the same cursor again on
  // every mouse move.
  if (old != cursor) present::note_cursor();
  return old;
}

HCURSOR GetCursor() { return g_cursor.load(); }

HCURSOR plat::current_cursor() { return g_cursor.load(); }

// More than a query: it calls present::start() and returns its result.
bool plat::interactive() { return present::start(); }

// The hints replace the earlier ones as a whole, so a caller changing one field must pass the
// others again.
BOOL plat::set_desktop_hints(HWND window, const DesktopHints& hints) {
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    wm::Window* w = wm::find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->desktop = hints;
  }
  // Called once the manager's lock is released, since scene() takes that lock.
  present::note_changed();
  return TRUE;
}

// Null or an empty name brings back the program's own name.
void plat::set_application_class(const char* name) {
  std::lock_guard<std::mutex> g(g_class_lock);
  g_class = name != nullptr ? name : "";
}

void plat::present_flush() { present::flush(); }
