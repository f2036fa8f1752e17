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

/// What a top-level window is to the desktop's window manager.
enum class Kind {
  Normal,  // managed: the desktop's window manager places, focuses and stacks it
  Dialog,
  Utility,
  Splash,
  Menu,  // the rest shows where we put it, above the managed windows
  DropDown,
  Tooltip,
  Drag,
  Popup,  // any other
};
inline bool managed_kind(Kind k) { return k <= Kind::Splash; }

/// One top-level window as the presenter shows it.
struct Top {
  std::uintptr_t id = 0;
  Rect rect;    // screen coordinates
  Rect normal;  // where a minimised window goes back to; else rect
  bool shown = false;
  bool layered = false;
  std::string title;  // UTF-8
  Kind kind = Kind::Popup;
  std::uintptr_t transient_for = 0;  // a shown top-level window, or 0
  bool modal = false;
  bool enabled = true;
  bool minimized = false, maximized = false;
  bool fixed_width = false, fixed_height = false;
  int min_width = 0, min_height = 0;  // 0: none
  int max_width = 0, max_height = 0;
  std::uintptr_t icon = 0;  // changes when the window's icon does (0: none)
};

/// The top-level windows, top of the z-order first, and the active one.
struct Scene {
  std::vector<Top> tops;
  std::uintptr_t active = 0;
};

/// A monitor of the display: its area and the part the desktop's panels
/// leave (root coordinates).
struct Monitor {
  Rect area, work;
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
/// The display's monitors, the primary one first.
void set_monitors(const std::vector<Monitor>& monitors);
/// The window's icon as _NET_WM_ICON holds it: width, height and straight
/// 0xAARRGGBB rows, for each size it has; empty for none.
std::vector<unsigned long> icon(std::uintptr_t id);
/// The class of WM_CLASS.
std::string application_class();

// The desktop's window manager spoke: each reaches the window's thread as
// the messages of the same change made there, without a wait.
/// It moved or sized the window: the thread takes the rectangle (the latest
/// one, from manager_rect) when it comes to it.
void manager_moved(std::uintptr_t id);
/// It asks to close the window (the system menu's Close).
void manager_close(std::uintptr_t id);
/// It gave the input focus to one of our windows (0: to none of ours).
void manager_focus(std::uintptr_t id);
/// It minimised or restored, maximised or restored the window: the thread
/// takes the state (manager_state) when it comes to it.
void manager_state_changed(std::uintptr_t id);
/// It asks whether the program still answers: the thread answers with
/// note_pong when it comes to it.
void manager_ping(std::uintptr_t id, unsigned long stamp);
/// A drag handed to it with note_move_size ended: it let the pointer go.
void manager_drag_ended(std::uintptr_t id);
/// A compositing manager came or went (composited's answer changed).
void composition_changed();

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
/// A finger of a touch screen landed, moved or lifted at a screen point.
constexpr int kTouchDown = 0, kTouchMove = 1, kTouchUp = 2;
void touch(unsigned id, int phase, int x, int y);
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
/// Rings the X server's bell (MessageBeep): the desktop sounds it as it
/// sounds any program's.
void note_bell();
/// Where the input method shows what is being composed: a point of the
/// top-level window (window coordinates).
void note_ime_spot(std::uintptr_t top, int x, int y);
/// Returns once the X server has processed everything noted before.
void flush();
/// The manager's word the thread is to take: false when nothing new came
/// since it last took it. It stays noted until the thread has made the
/// change (manager_*_taken), so that meanwhile the presenter does not ask
/// the manager to undo it.
bool manager_rect(std::uintptr_t id, Rect& r);
void manager_rect_taken(std::uintptr_t id, const Rect& r);
bool manager_state(std::uintptr_t id, bool& minimized, bool& maximized);
void manager_state_taken(std::uintptr_t id, bool minimized, bool maximized);
/// The program answers the manager's ping.
void note_pong(std::uintptr_t id, unsigned long stamp);
/// Whether the desktop's window manager runs.
bool manager_running();
/// Whether a compositing manager runs on the screen (x11_composition.cpp).
bool composited();
/// Whether it moves and sizes a window for a drag of ours
/// (_NET_WM_MOVERESIZE).
bool manager_moves();
/// Hands a drag begun at the screen point to the manager: it moves the
/// window (edge 0) or sizes it from the edge (WMSZ_ codes); false when it
/// cannot. The drag's end comes as manager_drag_ended.
bool note_move_size(std::uintptr_t id, int x, int y, int edge);
/// Tests: a touch event (XInput's XI_TouchBegin, XI_TouchUpdate or
/// XI_TouchEnd) of a device, a touch screen when direct, taken as the X
/// server's are; false without a presenter.
bool feed_touch(int evtype, int device, bool direct, unsigned touch, double root_x, double root_y);

}  // namespace present
