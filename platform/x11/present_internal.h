// Between the window manager and the X11 presenter. The presenter's file
// includes Xlib, whose macros clash with our names, so this header speaks
// in plain types only: windows are numbers, pixels 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace present {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};

/// One top-level window as the presenter shows it.
struct Top {
  std::uintptr_t id = 0;
  Rect rect;  // screen coordinates
  bool shown = false;
  bool layered = false;
  std::string title;  // UTF-8
};

/// The top-level windows, top of the z-order first, and the active one.
struct Scene {
  std::vector<Top> tops;
  std::uintptr_t active = 0;
};

// Window manager side (present.cpp); each takes the locks it needs, so
// the presenter thread calls them holding none.
Scene scene();
/// What the window shows in the rectangle (window coordinates), row by row
/// into dst (stride in pixels): its picture, or for a layered window its
/// picture composed over our windows below it (black where none is).
/// False when the window is gone.
bool pixels(std::uintptr_t id, const Rect& r, std::uint32_t* dst, int stride);
void set_screen(int width, int height);
void mouse_move(int x, int y);
void button(int virtual_key, bool down);
void wheel(int delta);
/// One key of the keyboard layout, by its virtual key.
struct LayoutKey {
  std::uint8_t scan = 0;  // set-1 scan code; 0: the layout has no such key
  bool extended = false;
  char16_t chars[4] = {};  // plain, Shift, AltGr, Shift+AltGr; 0: none
  bool caps = false;       // Caps Lock shifts it
};
struct Layout {
  LayoutKey keys[256];
};
/// The layout of the X server's keyboard, from now on (no display: US).
void set_layout(const Layout& layout);

/// A key as the X server reported it, in the layout's terms.
struct KeyEvent {
  int virtual_key = 0;
  int scan = 0;
  bool extended = false;
  bool down = false;
  bool alt_gr = false;  // the key is AltGr: it comes with Ctrl, as Alt and Ctrl
  bool typed = false;   // the input method answered for it: text is what it typed
  std::u16string text;  // UTF-16
};
void key(const KeyEvent& key);
/// Text an input method committed without a key of its own.
void commit(const std::u16string& text);
/// The stock cursor (IDC_ number) that SetCursor set last; IDC_ARROW for
/// any other.
unsigned cursor_id();
/// The picture of the cursor SetCursor set last when it is not a stock
/// one: premultiplied 0xAARRGGBB rows, its size and hot spot; false for a
/// stock cursor or none.
bool cursor_picture(std::vector<std::uint32_t>& argb, int& width, int& height, int& hot_x, int& hot_y);

// Presenter side (x11_presenter.cpp); the notes take only the presenter's
// own lock and never wait.
/// Connects when DISPLAY is set and starts the presenter thread, once;
/// true while it runs.
bool start();
bool running();
void note_changed();
void note_damage(std::uintptr_t top, const Rect& r);
void note_cursor();
/// Moves the X server's pointer to a screen point (SetCursorPos).
void note_warp(int x, int y);
/// Where the input method shows what is being composed: a point of the
/// top-level window (window coordinates).
void note_ime_spot(std::uintptr_t top, int x, int y);
/// Returns once the X server has processed everything noted before.
void flush();

}  // namespace present
