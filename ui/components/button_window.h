// What the button classes' windows and windowless views share: the hover
// bits of a window, the keys they read, their painting messages and the
// marks of a view.
#pragma once

#include <map>

#include "comp_common.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"

namespace comp {

/// Hover bits of each of a class's button windows: 1 the pointer is
/// inside, 2 pressed.
class HoverBits {
 public:
  int of(HWND w) const {
    const auto it = bits_.find(w);
    return it != bits_.end() ? it->second : 0;
  }
  void set(HWND w, int bits, bool on) {
    int& v = bits_[w];
    v = on ? (v | bits) : (v & ~bits);
  }
  void forget(HWND w) { bits_.erase(w); }

 private:
  std::map<HWND, int> bits_;
};

/// The key a window's key message stands for.
ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam);
/// A key with a modifier that is a command with an accelerator of the
/// component's device: it goes to the accelerators, not the button.
bool accelerator_kind(DBHandle c, ui_keycode_t key);
/// The keys that press a button: Space always, Return inside a popup or a
/// menu; by a window's virtual key or by a view's key.
bool activation_vk(DBHandle c, WPARAM vk);
bool activation_key(DBHandle c, int key);
/// WM_SYSCHAR: Alt with a printable key is a mnemonic the toolkit handled
/// already; true when the message ends there (no default beep).
bool mnemonic_syschar(HWND w, WPARAM wparam, LPARAM lparam);
/// WM_PAINT of an animated component window: the animation's next frame
/// when one runs, else the picture through WM_PRINTCLIENT; answers 0.
LRESULT paint_animated(DBHandle c, HWND w);
/// The pointer shape of the component, now.
void show_cursor(DBHandle c);
/// A highlight through the class's select-item operation, as a menu gives.
void menu_highlight(DBHandle c, bool enter);

/// A button's window or view: the parts of the PushButton's and the
/// CheckButton's platform rows that are the same. looks: the attribute
/// shows in the button's picture.
int redraw_button_window(DBHandle c);
int button_window_modified(DBHandle c, int id, bool looks);
int destroy_button_window(DBHandle c, HoverBits* hover);
int set_button_window_geometry(DBHandle c, int x, int y, int width, int height);
int button_view_modified(DBHandle c, int id, bool looks);

/// After a press or its end: the help's event and the parent told, unless
/// the button went away in its callbacks.
void after_press(DBHandle c);
/// A press of the pointer takes the focus where the button takes keys.
void focus_on_press(DBHandle c);

/// An activation key pressed on a button window (m its message): a repeat
/// does nothing, an accelerator goes on to the key dispatch, else the
/// button shows pressed and keeps the capture until the key's release.
void press_by_key(DBHandle c, HWND w, HoverBits* hover, ui_keycode_t key, LPARAM lparam, const MSG* m);
/// The release of an activation key (activation) on a button window:
/// true when it ends a press, which the caller then activates.
bool release_by_key(DBHandle c, HWND w, HoverBits* hover, bool activation, ui_keycode_t key);
/// The same on a windowless view, whose grab stands for the capture.
void press_view_by_key(DBHandle c, ui_view_t* v, ui_keycode_t key, bool repeat);
bool release_view_by_key(DBHandle c, ui_view_t* v, bool activation, ui_keycode_t key);

/// The pointer moved to (x, y) over a button window: a drag that starts
/// from a press ends the press; a pressed button shows whether the
/// pointer is inside. False: the button is not pressed, the move is the
/// caller's.
bool track_pointer(DBHandle c, HWND w, HoverBits* hover, WPARAM buttons, int x, int y);
/// The same on a windowless view, (x, y) in its own coordinates.
bool track_view_pointer(DBHandle c, ui_view_t* v, const ui_winobj_event_t* e, int x, int y);

/// A button's main windowless view with the given rows, showing the
/// button's cursor; a failure is reported for the named row (fn), the
/// kind of control and the component's name. The view or null.
ui_view_t* create_button_view(DBHandle c, const ui_view_methods* m, const char* fn, const char* control,
                              const char* name);

/// WM_PRINTCLIENT: draw(gc) on the given device context, unless asked to
/// check visibility of a hidden window; answers 0.
template <class Draw>
LRESULT print_client(HWND w, WPARAM dc, LPARAM flags, Draw&& draw) {
  if ((flags & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(dc), &gc) == 0) {
    draw(&gc);
    _ui_gr_close_gc(&gc);
  }
  return 0;
}

/// A windowless view's event point in the view's own coordinates.
void local_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y);
inline bool inside(const ui_view_t* v, int x, int y) {
  return x >= 0 && y >= 0 && x < v->base.width && y < v->base.height;
}
/// Sets or clears a view's hover and pressed marks.
inline void set_mark(ui_view_t* v, int bits, bool on) { v->state = on ? (v->state | bits) : (v->state & ~bits); }

}  // namespace comp
