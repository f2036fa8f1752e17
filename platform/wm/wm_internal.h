// Private to the window manager's files: the one table of classes, windows
// and queues, guarded by one lock that is never held while a procedure or
// hook runs.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gdi/region_internal.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/present.h"
#include "plat/touch.h"
#include "plat/window.h"
#include "plat/wm_timer.h"

struct pollfd;

namespace wm {

struct Queue;

struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> sender;  // null: nobody waits (SendNotifyMessageW)
  std::function<void()> task;     // run in place of the procedure (post_task)
};

struct Timer {
  HWND hwnd;  // null: a thread timer
  UINT_PTR id;
  UINT interval;
  ULONGLONG due;
  TIMERPROC proc;
  bool pending = false;
  bool system = false;  // runs inside the message look and is never delivered
};

struct InputMsg {
  MSG msg;
  unsigned long long serial;
  // A press that came as the second of a double click: over the frame it
  // is one whatever the class's CS_DBLCLKS.
  bool second = false;
  // A key that came while nothing had the focus went to the active window
  // as a system key; a focus the thread has when it takes the key gets it
  // as this message instead (0: the key had a focus window).
  UINT focused_message = 0;
  // Pointer input the capture took: where it goes is asked again when the
  // thread takes it, should the capture have moved on meanwhile.
  bool captured = false;
  // A key the keyboard's input method answered for: what it typed (UTF-16,
  // maybe nothing), for TranslateMessage.
  bool typed = false;
  std::u16string text{};
  // GetMessageExtraInfo's word once the message is taken.
  LPARAM extra = 0;
  // A touch point not yet read (touch.cpp): never taken as it is.
  bool touch = false;
  struct TouchPoint {
    unsigned long long sequence = 0;  // of the touch it belongs to
    unsigned id = 0;
    plat::TouchPhase phase = plat::TouchPhase::down;
    POINT at{0, 0};
    ULONGLONG time = 0;
    bool notified = false;  // its window has been told the touch begins
  } point{};
};

/// The input method's context of a thread (IMM32): its windows share it.
struct ImeContext {
  HWND window = nullptr;  // the window ImmGetContext was last asked for
  std::u16string result;  // of the composition message taken last
  DWORD form_style = 0;   // the composition window: CFS_ style, point, area
  POINT form_point{0, 0};
  RECT form_area{0, 0, 0, 0};
  bool has_font = false;
};

/// A thread's reading of the touch it takes, finger by finger
/// (touch.cpp).
struct TouchFinger {
  unsigned id = 0;
  POINT start{0, 0}, at{0, 0};
  ULONGLONG down = 0;
  bool moved = false;  // beyond the slop
  bool lifted = false;
};
struct TouchReading {
  unsigned long long sequence = 0;
  int mode = 0;
  HWND window = nullptr;
  TouchFinger first, second;
  DWORD gesture = 0;  // the GID_ under way
  double distance0 = 0, angle0 = 0, angle = 0, turned = 0;
  POINT center0{0, 0};
  ULONGLONG sent_arguments = 0;  // of the gesture's last step
  POINT sent_at{0, 0};
  DWORD instance = 0, step = 0;
  GESTURENOTIFYSTRUCT notify{};  // WM_GESTURENOTIFY's lParam
};

/// The last key-down message a thread took, with what it typed.
struct TakenKey {
  MSG msg{};
  bool typed = false;
  std::u16string text;
};

struct Queue {
  DWORD thread = 0;
  int fd = -1;  // eventfd, written when something arrives while the thread sleeps
  // A sleeper sets `sleeping` and then reads `arrivals`; a waker adds to
  // `arrivals` and then reads `sleeping`: one of them sees the other.
  std::atomic<unsigned long long> arrivals{0};  // counts every wake
  std::atomic<bool> sleeping{false};
  std::deque<MSG> posted;
  std::deque<InputMsg> input;
  std::deque<std::shared_ptr<Sent>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quit_code = 0;
  UINT changed = 0;  // QS_* kinds that arrived since the thread last looked
  // What the thread took last, and its key state as of then.
  DWORD msg_time = 0;
  POINT msg_pt{0, 0};
  LPARAM msg_extra = 0;
  TouchReading touch;
  bool last_input_key = false;  // the last key or button taken was a key
  TakenKey last_key;
  ImeContext ime;
  BYTE keys[256] = {};
  HWND move_size = nullptr;  // the window of the thread's move or size loop
  bool drag_ended = false;   // the desktop's manager ended the loop's drag
  HWND focus_kept = nullptr; // the focus when another program took the activation
  Queue();
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  /// Lock held: notes that kinds arrived and wakes the thread if it sleeps.
  void wake(UINT kinds);
  /// Lock held: notes that kinds arrived; true when the thread sleeps and
  /// wants kick() once the lock is released (so it does not wake to wait
  /// for the lock).
  bool note(UINT kinds);
  void kick();
  /// Lock not held: sleeps until a wake after `seen` (the arrival count the
  /// caller read before it last looked) or the time-out (-1: none), also
  /// waking for the extra descriptors; answers whether one of those is
  /// readable.
  bool sleep(unsigned long long seen, int timeout_ms, ::pollfd* extra = nullptr, size_t extra_count = 0);
};

struct Class {
  std::u16string name;
  std::u16string folded;
  WNDCLASSEXW info{};
  ATOM atom = 0;
  std::vector<BYTE> extra;
};

struct Prop {
  std::u16string folded;
  std::u16string name;
  ATOM atom = 0;  // non-zero: set through an atom
  HANDLE data;
};

struct Window {
  HWND self = nullptr;
  Class* cls = nullptr;
  WNDPROC proc = nullptr;
  std::u16string title;
  std::shared_ptr<Queue> queue;
  bool message_only = false;
  bool destroying = false;
  bool no_ime = false;  // ImmAssociateContext took the input context away
  DWORD gestures = 0;   // the gestures its touches make, a bit each GID_ (SetGestureConfig)
  bool gestures_set = false;
  DWORD style = 0;
  DWORD ex_style = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR user = 0;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // in the parent's client coordinates (screen for top-level)
  RECT client{};               // the client area in window coordinates (WM_NCCALCSIZE)
  bool frame_active = false;   // the frame shows the active look (WM_NCACTIVATE)
  RECT normal{};               // where a minimised or maximised window goes back to
  bool has_normal = false;
  bool restore_to_max = false;  // minimised from maximised
  HWND last_active = nullptr;  // of an owner: the window it or its owned windows last activated
  HICON icon_big = nullptr;    // WM_SETICON
  HICON icon_small = nullptr;
  std::vector<BYTE> extra;
  // Painting: WM_PAINT is due while has_update (a non-empty update region,
  // client coordinates, or an internal paint request).
  bool has_update = false;
  rgn::Region update;
  bool erase = false;           // WM_ERASEBKGND is due with the next paint
  bool internal_paint = false;  // RDW_INTERNALPAINT
  bool has_shape = false;       // SetWindowRgn: the window's shape, window coordinates
  rgn::Region shape;
  WORD ui_state = 0;            // UISF_ flags set
  rgn::Region locked_update;    // invalidated under LockWindowUpdate
  bool locked_erase = false;
  bool redraw_off = false;      // WM_SETREDRAW FALSE took WS_VISIBLE away
  plat::DesktopHints desktop;   // what the desktop's manager is told beyond the styles
  POINT min_track{0, 0};        // the tracking sizes last asked (WM_GETMINMAXINFO), 0: none
  POINT max_track{0, 0};
  std::vector<Prop> props;  // newest last
};

struct Manager {
  std::mutex lock;
  std::vector<std::unique_ptr<Class>> classes;
  std::vector<std::unique_ptr<Window>> slots;  // null: free
  size_t next = 0;
  std::vector<HWND> tops;                          // top-level windows in z-order, top first
  std::map<DWORD, std::shared_ptr<Queue>> queues;  // by thread id
  // Process-wide input state.
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND update_lock = nullptr;  // LockWindowUpdate's window
  POINT cursor{0, 0};
  int screen_w = 1920;
  int screen_h = 1080;
  std::vector<plat::Monitor> monitors;  // empty: one of the screen size
  HWND leave_track = nullptr;
  BYTE async_keys[256] = {};
  // The touch under way: its window and the fingers down.
  HWND touch_window = nullptr;
  std::vector<unsigned> touch_ids;
  unsigned long long touch_sequence = 0;
  std::vector<std::pair<DWORD, DWORD>> attached;  // threads sharing input state (AttachThreadInput)
};

Manager& manager();

// Lock held for all of these.
Window* find(Manager& m, HWND window);
std::shared_ptr<Queue> own_queue(Manager& m);
std::u16string fold(const char16_t* text);
/// The window's client origin in screen coordinates.
POINT origin(Manager& m, const Window* w);
/// Hit test from the screen point down through visible, enabled windows;
/// with `disabled_tops` a disabled top-level window catches the point itself
/// (the pointer's input goes there and is refused).
HWND window_at(Manager& m, POINT screen, bool disabled_tops = false);
bool is_visible(Manager& m, const Window* w);
/// The desktop window's handle (no slot's).
inline HWND desktop_window() { return reinterpret_cast<HWND>(2); }
/// Whether LockWindowUpdate holds the window's painting.
bool update_locked(Manager& m, const Window* w);
/// Whether the window is an ancestor of (or is) inner.
bool contains(Manager& m, HWND outer, HWND inner);
/// Now on the clock the window manager follows (virtual or real).
ULONGLONG now_ms();
/// Marks the queue's timers that came due by now.
void note_due_timers(Queue& q, ULONGLONG now);
/// The earliest due time of the queue's timers (real clock only), or ~0.
ULONGLONG next_due(const Queue& q);
/// Removes the timers of a window being destroyed.
void drop_timers(Queue& q, HWND window);
/// Whether (hwnd, proc) names a live timer of the queue.
bool timer_has_proc(const Queue& q, HWND window, UINT_PTR id, TIMERPROC proc);
/// Called when the thread takes a message from its input queue: the
/// thread's key state follows it.
void note_input_taken(Queue& q, const MSG& msg, const InputMsg& in);
/// Unlinks windows from the table, the z-order lists and the queues, and
/// answers senders waiting on them with 0; freed by the caller outside the
/// lock.
std::vector<std::unique_ptr<Window>> unlink(Manager& m, const std::vector<HWND>& windows);
/// The QS_* kinds the queue holds now.
UINT current_kinds(Manager& m, Queue& q);
unsigned long long next_serial();
/// Recomputes has_update and wakes the window's thread when a paint is due.
void note_update(Manager& m, Window* w);
/// Whether the point (window coordinates) lies in the window's shape.
bool in_shape(const Window* w, POINT p);
/// The client area as a rectangle at 0, 0.
inline RECT client_size(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}
/// The default handling of the frame's messages (nonclient.cpp); false
/// when the message is not one of them.
bool frame_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// Whether the window has a frame around its client area (lock held).
inline bool has_frame(const Window* w) {
  return w->client.left != 0 || w->client.top != 0 || w->client.right != w->rect.right - w->rect.left ||
         w->client.bottom != w->rect.bottom - w->rect.top;
}
/// Whether bringing the top-level window to the top of its band (its owned
/// windows above it) would change the order.
bool raise_moves(Manager& m, Window* w);
/// Activates the top-level window for a click (WA_CLICKACTIVE; no lock held).
void activate_by_click(HWND root);
/// WM_PARENTNOTIFY up from a child (no lock held): event WM_CREATE or
/// WM_DESTROY with no pointer, or a press with the pointer on the screen.
void notify_parents(HWND child, WORD event, const POINT* pointer);
/// ShowWindow's minimising, maximising and restoring commands (no lock held).
BOOL show_in_state(HWND window, int command);
/// The defaults of WM_GETMINMAXINFO for the window, then the procedure's
/// word (no lock held).
MINMAXINFO min_max_info(HWND window, DWORD style, DWORD ex_style);
/// The move and size loops of SC_MOVE and SC_SIZE (no lock held).
void move_size_loop(HWND window, WPARAM command, LPARAM lparam);
/// The default WM_NCLBUTTONDOWN on the caption and the sizing edges, and
/// WM_CANCELMODE.
bool move_size_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// The default handling of WM_SYSCOMMAND (placement.cpp).
bool placement_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// Alt+Space and SC_KEYMENU: the system menu (no lock held).
bool menu_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// Whether the window's system menu has its Close item greyed or disabled
/// (no lock held; makes no menu).
bool system_close_greyed(HWND window);
/// Forgets the system menus of destroyed windows.
void drop_menus(const std::vector<HWND>& windows);
/// Sends WM_NCPAINT to a visible window with a frame (no lock held).
void repaint_frame(HWND window);
/// The client rectangle (window coordinates) the styles leave inside a
/// window of that size.
RECT client_for(DWORD style, DWORD ex_style, int width, int height);
/// A key pressed or released (no lock held): the message goes to the focus
/// window, else to the active one as a system key; a press carries what
/// the input method typed (typed) for TranslateMessage.
void key_input(int virtual_key, bool down, int scan, bool extended, bool typed, const std::u16string& text);
/// Text an input method committed (no lock held): a composition's result
/// for the focus window, as WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION and
/// WM_IME_ENDCOMPOSITION; WM_CHAR for a window without an input context.
void commit_text(const std::u16string& text);
/// DefWindowProcW of the input method's messages: a result becomes
/// WM_IME_CHAR, which becomes WM_CHAR.
bool ime_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// No lock held: the window to activate when `leaving` goes out of sight:
/// the thread's top visible, enabled, not minimised top-level window; with
/// owner_first, the owner of `leaving` when it is such a window.
HWND next_active(HWND leaving, bool owner_first);
/// Lock held: the pointer message the mouse makes with the pointer moved
/// to `at` (vk 0) or button vk pressed or released there, for the window
/// that gets it (the capture, else the window under the pointer), the
/// button's state kept: false when none gets it.
bool pointer_input(Manager& m, POINT at, int vk, bool down, InputMsg& out);
/// Lock held: queues it for its window's thread (a move after a move
/// replaces it) and wakes the thread.
InputMsg* queue_pointer(Manager& m, const InputMsg& in);
/// Lock held: the touch points queued for the thread become its messages,
/// up to the first WM_GESTURENOTIFY it has still to take.
void read_touches(Manager& m, Queue& q);
/// DefWindowProcW of the touch messages: a WM_GESTURE's handle is closed.
bool touch_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
/// Forgets focus, capture, activation and tracking of a window that goes.
void forget_input_of(Manager& m, HWND window);
/// Another program took the activation (no lock held): the active window
/// is deactivated as for any other activation, and the focus window loses
/// the focus; its thread keeps it for when the activation comes back.
void lose_activation();
/// The activation came back from another program to the window (no lock
/// held): it is activated, and the focus goes back where it was inside it.
void regain_activation(HWND window);
/// Lock held: the pointer's buttons count as released, without a message
/// (the desktop's manager took their release along).
void forget_buttons(Manager& m, Queue& q);

/// The monitors (the primary first) and the rectangle around them.
std::vector<plat::Monitor> monitors_of(Manager& m);
RECT virtual_screen(Manager& m);
/// The set-1 scan code of a key on the keyboard's layout (0: none).
BYTE scan_code(int vk, bool* extended);
/// The character of a key on the layout with the given key state (0: none).
WCHAR layout_char(int vk, const BYTE* keys);

// No lock held.
/// The default WM_PRINT: erase, client and children into the context by
/// the PRF_ flags.
void print_window(HWND window, HDC dc, LPARAM flags);
/// Drops the pictures of windows that went.
void drop_pictures(const std::vector<HWND>& windows);
/// Runs the hooks of the kind for the calling thread; 0 when there are none.
LRESULT call_hooks(int kind, int code, WPARAM wparam, LPARAM lparam);
/// Runs what other threads sent to this thread.
void run_sent();
/// Lock held: runs the task on the window's thread when it next looks at
/// its queue, as a message sent without a wait would; dropped with the
/// window.
void post_task(Manager& m, HWND window, std::function<void()> task);

}  // namespace wm
