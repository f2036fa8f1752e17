// The presenter's keyboard, input method and touch: private to platform/x11
// and run on the presenter's thread, which owns the X connection. Xlib's
// macros come with this header: include it after our own headers.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11in {

/// The X server's keyboard layout in the other system's terms: each key
/// code's virtual key (from the layout's key symbol: letters and the
/// punctuation every layout shares by their symbol, the rest by their
/// place on the keyboard) and set-1 scan code (by place), for each group.
/// Publishes the layout of the current group to the window manager, again
/// whenever the server's mapping or group changes.
class Keyboard {
 public:
  explicit Keyboard(Display* d);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  /// XKB's and the core protocol's mapping events; true when ev was one.
  bool handle(XEvent& ev);

  struct Key {
    int vk = 0;  // 0: no virtual key
    int scan = 0;
    bool extended = false;
    bool alt_gr = false;  // the key shifts to the third level
  };
  /// The key of a key event, by its group and (for the keypad) Num Lock.
  Key key_of(const XKeyEvent& ev) const;

 private:
  void load();
  void publish() const;

  Display* d_;
  int xkb_event_ = -1;  // XKB's first event number; -1 without XKB
  int group_ = 0;
  int groups_ = 1;
  unsigned num_lock_ = Mod2Mask;
  // By group, then key code.
  std::array<std::array<Key, 256>, 4> keys_{};
  // The keypad keys with Num Lock on: their virtual key then, by key code.
  std::array<int, 256> num_keys_{};
  std::array<std::array<KeySym, 4>, 256> syms_{};  // of the current group, levels 1 to 4
};

/// The X input method: one input context a top-level window, focused with
/// the window; keys filtered through it, their text looked up through it
/// (XLookupString without one), what it commits on its own sent on as a
/// composition's result. Opens the method named by XMODIFIERS, else the
/// built-in one (dead keys and Compose); a server that starts later is
/// taken up, one that goes is let go.
class InputMethod {
 public:
  InputMethod(Display* d, Keyboard& keyboard);
  ~InputMethod();
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  /// A top-level window of ours was made or is about to go.
  void window_made(::Window w);
  void window_gone(::Window w);
  /// Every event, before anything else sees it: true when the input method
  /// or the keyboard took it (keys included), false for the rest.
  bool handle(XEvent& ev);
  /// Where the window's composition shows (window coordinates).
  void set_spot(::Window w, int x, int y);

 private:
  void open();
  void drop();
  XIC make_context(::Window w);
  void key(XKeyEvent& e, bool filtered);
  std::u16string lookup(XKeyEvent& e, KeySym* keysym);
  static void instantiated(Display* d, XPointer self, XPointer);
  static void destroyed(XIM im, XPointer self, XPointer);

  Display* d_;
  Keyboard& keyboard_;
  XIM im_ = nullptr;
  XIMStyle style_ = 0;
  XFontSet fonts_ = nullptr;  // for the composition drawn at the spot
  bool waiting_ = false;      // for a server to start
  struct Context {
    XIC ic = nullptr;
    XPoint spot{0, 0};
  };
  std::map<::Window, Context> contexts_;
};

/// Touch screens: XInput 2.2's touch events on our windows (selected on
/// each, which keeps the server from making pointer events of those
/// touches for us), from direct touch devices only (a touchpad's touches
/// move the pointer already), go to the window manager as touch points.
/// Without XInput 2.2 nothing is selected.
class Touch {
 public:
  explicit Touch(Display* d);
  Touch(const Touch&) = delete;
  Touch& operator=(const Touch&) = delete;

  void window_made(::Window w);
  /// XInput's events; true when ev was one.
  bool handle(XEvent& ev);
  /// A touch event as the server sends it (XI_TouchBegin, XI_TouchUpdate,
  /// XI_TouchEnd; root coordinates); any thread.
  void take(int evtype, int device, unsigned touch, double root_x, double root_y);
  /// Tests: the device is a touch screen (direct) or not from now on.
  void assume(int device, bool direct);

 private:
  void load();

  Display* d_;
  int opcode_ = -1;  // XInput's major opcode; -1 without XInput 2.2
  std::mutex lock_;  // guards the tables: take runs on any thread
  std::map<int, bool> direct_;   // the server's touch devices: direct or dependent
  std::map<int, bool> assumed_;  // the tests' devices
};

}  // namespace x11in
