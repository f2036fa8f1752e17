// The X11 presenter: one thread owns the X connection and makes every Xlib
// call. The window manager notes what changed (present_internal.h); the
// thread takes a snapshot of our top-level windows, makes the X side match
// (as the desktop's window manager wants it: x11_wm.h; our frame is the
// frame), puts the damaged pixels with XPutImage and turns X input into
// injected input (keys and the input method: x11_keys.cpp,
// x11_input_method.cpp; touch: x11_touch.cpp).
//
// Our headers come before Xlib's: its macros (Status, Bool, None...) must
// not reach them, and this file compiles on its own, outside the batches.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "present_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include "x11_composition.h"
#include "x11_input.h"

#include "x11_wm.h"

namespace {

using present::Rect;

struct XWin {
  ::Window xid = 0;
  GC gc = nullptr;
  bool layered = false;
};

// What the window manager noted since the thread last looked; guarded by
// `lock`, which is taken last of all locks and never held while waiting.
struct Notes {
  std::mutex lock;
  std::condition_variable done;
  bool changed = true;
  bool cursor = true;
  bool warp = false;
  int warp_x = 0, warp_y = 0;
  int bells = 0;
  std::map<std::uintptr_t, Rect> damage;
  std::map<std::uintptr_t, std::pair<int, int>> spots;  // the input method's, by window
  unsigned long long flush_asked = 0, flush_done = 0;
  // The desktop's manager: whether it runs, what of its word the program's
  // threads have still to take, and what they ask of it.
  bool manager = false, moves = false;
  std::set<std::uintptr_t> managed_shown;
  std::map<std::uintptr_t, Rect> manager_rects;
  std::map<std::uintptr_t, std::pair<bool, bool>> manager_states;
  std::vector<std::pair<std::uintptr_t, unsigned long>> pongs;
  std::vector<xdesk::MoveSize> move_sizes;
};

enum : int { kUntried, kRunning, kStopped };

std::atomic<int> g_state{kUntried};
std::once_flag g_once;
Notes* g_notes = nullptr;
int g_wake = -1;
std::atomic<bool> g_lost{false};

Rect join(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

void wake() {
  const uint64_t one = 1;
  if (write(g_wake, &one, sizeof one) < 0) {
    // The counter is full: the thread is awake already.
  }
}

unsigned glyph_of(unsigned idc) {
  switch (idc) {
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_UPARROW: return XC_sb_up_arrow;
    case IDC_SIZENWSE: return XC_bottom_right_corner;
    case IDC_SIZENESW: return XC_bottom_left_corner;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_NO: return XC_X_cursor;
    case IDC_HAND: return XC_hand2;
    case IDC_APPSTARTING: return XC_watch;
    case IDC_HELP: return XC_question_arrow;
    default: return XC_left_ptr;
  }
}

// Errors come only from requests the presenter can do without (a shared
// memory segment the server cannot reach); they are counted, not fatal.
std::atomic<int> g_x_errors{0};
int ignore_x_error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}
int note_io_error(Display*) { return 0; }
void note_lost(Display*, void*) { g_lost = true; }

class Presenter {
 public:
  Presenter(Display* d, const XVisualInfo& vi)
      : d_(d), visual_(vi.visual), depth_(vi.depth), desk_(d, DefaultRootWindow(d)) {
    root_ = DefaultRootWindow(d_);
    colormap_ = XCreateColormap(d_, root_, visual_, AllocNone);
    desk_.begin();
    publish();
    shifts_[0] = shift_of(vi.red_mask);
    shifts_[1] = shift_of(vi.green_mask);
    shifts_[2] = shift_of(vi.blue_mask);
    plain_ = vi.red_mask == 0xFF0000 && vi.green_mask == 0xFF00 && vi.blue_mask == 0xFF;
    shm_ok_ = XShmQueryExtension(d_) != 0;
  }

  void run() {
    for (;;) {
      pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {g_wake, POLLIN, 0}};
      if (XPending(d_) == 0 && !g_lost) poll(fds, 2, -1);
      // The server's end closed: stop before Xlib meets it.
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char byte;
        if (recv(fds[0].fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0 ||
            (fds[0].revents & POLLERR) != 0)
          return;
      }
      if ((fds[1].revents & POLLIN) != 0) {
        uint64_t n;
        if (read(g_wake, &n, sizeof n) < 0) {
          // Nothing to drain.
        }
      }
      take_events();
      if (g_lost) return;
      bool changed, cursor, warp;
      std::set<std::uintptr_t> pending;
      std::vector<std::pair<std::uintptr_t, unsigned long>> pongs;
      std::vector<xdesk::MoveSize> move_sizes;
      int warp_x, warp_y, bells;
      std::map<std::uintptr_t, Rect> damage;
      std::map<std::uintptr_t, std::pair<int, int>> spots;
      unsigned long long asked;
      {
        std::lock_guard<std::mutex> g(g_notes->lock);
        changed = g_notes->changed;
        cursor = g_notes->cursor;
        warp = g_notes->warp;
        warp_x = g_notes->warp_x;
        warp_y = g_notes->warp_y;
        bells = g_notes->bells;
        g_notes->bells = 0;
        damage.swap(g_notes->damage);
        spots.swap(g_notes->spots);
        asked = g_notes->flush_asked;
        g_notes->changed = g_notes->cursor = g_notes->warp = false;
        for (const auto& [id, r] : g_notes->manager_rects) pending.insert(id);
        for (const auto& [id, st] : g_notes->manager_states) pending.insert(id);
        pongs.swap(g_notes->pongs);
        move_sizes.swap(g_notes->move_sizes);
      }
      if (warp) {
        // The motion the warp makes over our windows is where we are
        // already; taken at once, it cannot arrive after a later move of
        // ours and pull the pointer back.
        XWarpPointer(d_, None, root_, 0, 0, 0, 0, warp_x, warp_y);
        XSync(d_, False);
        echo_ = true;
        echo_x_ = warp_x;
        echo_y_ = warp_y;
        take_events();
        echo_ = false;
      }
      for (int i = 0; i < bells; ++i) XBell(d_, 0);
      for (const auto& [id, r] : exposed_) damage[id] = join(damage[id], r);
      exposed_.clear();
      desk_.add_untold(pending);
      if (changed) reconcile(damage, pending);
      for (const auto& [id, stamp] : pongs) desk_.pong(id, stamp);
      for (const xdesk::MoveSize& m : move_sizes) desk_.move_size(m);
      if (cursor) set_cursor();
      for (const auto& [id, at] : spots)
        if (auto it = wins_.find(id); it != wins_.end()) input_.set_spot(it->second.xid, at.first, at.second);
      // A layered window shows what lies below it: any change may change it.
      if (changed || !damage.empty())
        for (auto& [id, w] : wins_)
          if (const xdesk::Win* dw = desk_.find(id); w.layered && dw != nullptr && dw->mapped)
            damage[id] = Rect{0, 0, dw->rect.right - dw->rect.left, dw->rect.bottom - dw->rect.top};
      for (const auto& [id, r] : damage) put(id, r);
      if (asked != seen_flush_) {
        XSync(d_, False);
        // What the changes uncovered is shown before the flush returns.
        for (int round = 0; round < 8 && !g_lost; ++round) {
          take_events();
          if (exposed_.empty()) break;
          for (const auto& [id, r] : exposed_) put(id, r);
          exposed_.clear();
          XSync(d_, False);
        }
        seen_flush_ = asked;
      } else {
        XFlush(d_);
      }
      if (g_lost) return;
      std::lock_guard<std::mutex> g(g_notes->lock);
      g_notes->flush_done = asked;
      g_notes->done.notify_all();
    }
  }

 private:
  void take_events() {
    bool any = false;
    while (!g_lost && XPending(d_) > 0) {
      XEvent ev;
      XNextEvent(d_, &ev);
      if (comp_.handle(ev)) continue;
      desk_.handle(ev);
      if (!touch_.handle(ev) && !input_.handle(ev)) handle(ev);
      any = true;
    }
    if (!any || g_lost) return;
    desk_.settle();
    // The manager's word goes to the windows' threads, which take it from
    // the notes when they come to it.
    std::map<std::uintptr_t, Rect> moved = desk_.take_moved();
    std::map<std::uintptr_t, std::pair<bool, bool>> states = desk_.take_states();
    if (!moved.empty() || !states.empty()) {
      std::lock_guard<std::mutex> g(g_notes->lock);
      for (const auto& [id, r] : moved) g_notes->manager_rects[id] = r;
      for (const auto& [id, st] : states) g_notes->manager_states[id] = st;
    }
    for (const auto& [id, r] : moved) present::manager_moved(id);
    for (const auto& [id, st] : states) present::manager_state_changed(id);
    publish();
  }

  // What the program's threads may ask about the desktop.
  void publish() {
    std::set<std::uintptr_t> shown = desk_.managed_shown();
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->manager = desk_.manager();
    g_notes->moves = desk_.moves();
    g_notes->managed_shown.swap(shown);
  }

  static int shift_of(unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++s;
    }
    return s;
  }

  void reconcile(std::map<std::uintptr_t, Rect>& damage, const std::set<std::uintptr_t>& pending) {
    const present::Scene s = present::scene();
    std::vector<std::uintptr_t> order;
    std::map<std::uintptr_t, XWin> kept;
    for (const present::Top& t : s.tops) {
      auto it = wins_.find(t.id);
      if (it == wins_.end() && !t.shown) continue;
      const int width = t.rect.right - t.rect.left, height = t.rect.bottom - t.rect.top;
      if (it == wins_.end()) {
        XWin w;
        XSetWindowAttributes a{};
        a.background_pixmap = None;
        a.border_pixel = 0;
        a.colormap = colormap_;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       LeaveWindowMask | KeyPressMask | KeyReleaseMask;
        unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask;
        desk_.attributes(t, a, mask);
        const Rect& at = t.minimized ? t.normal : t.rect;
        w.xid = XCreateWindow(d_, root_, at.left, at.top,
                              static_cast<unsigned>(std::max(at.right - at.left, 1)),
                              static_cast<unsigned>(std::max(at.bottom - at.top, 1)), 0, depth_,
                              InputOutput, visual_, mask, &a);
        w.gc = XCreateGC(d_, w.xid, 0, nullptr);
        if (cursor_ != 0) XDefineCursor(d_, w.xid, cursor_);
        input_.window_made(w.xid);
        desk_.adopt(t, w.xid);
        touch_.window_made(w.xid);
        it = wins_.emplace(t.id, w).first;
      }
      XWin& w = it->second;
      if (desk_.sync(t, pending)) damage[t.id] = Rect{0, 0, width, height};
      w.layered = t.layered;
      if (t.shown) order.push_back(t.id);
      kept.emplace(t.id, w);
      wins_.erase(it);
    }
    if (!wins_.empty()) {  // the manager's word about windows gone is forgotten
      std::lock_guard<std::mutex> g(g_notes->lock);
      for (auto& [id, w] : wins_) {
        g_notes->manager_rects.erase(id);
        g_notes->manager_states.erase(id);
      }
    }
    for (auto& [id, w] : wins_) {  // gone from our side
      input_.window_gone(w.xid);
      desk_.drop(id);
      XFreeGC(d_, w.gc);
      XDestroyWindow(d_, w.xid);
      damage.erase(id);
    }
    wins_.swap(kept);
    desk_.restack(order);
    desk_.focus(s.active);
    publish();
  }

  void put(std::uintptr_t id, Rect r) {
    auto it = wins_.find(id);
    const xdesk::Win* dw = desk_.find(id);
    if (it == wins_.end() || dw == nullptr || !dw->mapped) return;
    const XWin& w = it->second;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, dw->rect.right - dw->rect.left);
    r.bottom = std::min(r.bottom, dw->rect.bottom - dw->rect.top);
    if (r.empty()) return;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Large pictures go through shared memory: the server reads them in
    // place instead of through the socket.
    if (count >= kShmFrom && shared(count)) {
      auto* px = reinterpret_cast<uint32_t*>(shm_.shmaddr);
      if (!present::pixels(id, r, px, width)) return;
      if (!plain_) convert(px, count);
      XImage* img =
          XShmCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, shm_.shmaddr, &shm_,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
      if (img != nullptr) {
        XShmPutImage(d_, w.xid, w.gc, img, 0, 0, r.left, r.top, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
        XSync(d_, False);  // the server has read the segment before it is written again
        img->data = nullptr;
        XDestroyImage(img);
        return;
      }
    }
    buffer_.resize(count);
    if (!present::pixels(id, r, buffer_.data(), width)) return;
    if (!plain_) convert(buffer_.data(), count);
    XImage* img =
        XCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                     reinterpret_cast<char*>(buffer_.data()), static_cast<unsigned>(width),
                     static_cast<unsigned>(height), 32, width * 4);
    if (img == nullptr) return;
    img->byte_order = LSBFirst;  // our pixels as they lie in memory
    XPutImage(d_, w.xid, w.gc, img, 0, 0, r.left, r.top, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    img->data = nullptr;  // the buffer stays ours
    XDestroyImage(img);
  }

  void convert(uint32_t* px, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t p = px[i];
      px[i] = (((p >> 16) & 0xFF) << shifts_[0]) | (((p >> 8) & 0xFF) << shifts_[1]) |
              ((p & 0xFF) << shifts_[2]);
    }
  }

  // A shared segment of at least `count` pixels attached by the server;
  // false (for good) where the server cannot share memory with us.
  bool shared(size_t count) {
    if (!shm_ok_) return false;
    if (shm_pixels_ >= count) return true;
    if (shm_pixels_ != 0) {
      XShmDetach(d_, &shm_);
      XSync(d_, False);
      shmdt(shm_.shmaddr);
      shm_pixels_ = 0;
    }
    const size_t want = std::max(count, static_cast<size_t>(256 * 256));
    shm_.shmid = shmget(IPC_PRIVATE, want * 4, IPC_CREAT | 0600);
    if (shm_.shmid < 0) return shm_ok_ = false;
    shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // goes with the last detach
    if (shm_.shmaddr == reinterpret_cast<char*>(-1)) return shm_ok_ = false;
    shm_.readOnly = True;
    const int errors = g_x_errors;
    XShmAttach(d_, &shm_);
    XSync(d_, False);
    if (g_x_errors != errors) {
      shmdt(shm_.shmaddr);
      return shm_ok_ = false;
    }
    shm_pixels_ = want;
    return true;
  }

  void set_cursor() {
    Cursor next = picture_cursor();
    if (next == 0) {
      const unsigned glyph = glyph_of(present::cursor_id());
      auto it = cursors_.find(glyph);
      if (it == cursors_.end()) it = cursors_.emplace(glyph, XCreateFontCursor(d_, glyph)).first;
      next = it->second;
    }
    if (next == cursor_) return;
    cursor_ = next;
    for (auto& [id, w] : wins_) XDefineCursor(d_, w.xid, cursor_);
    // The cursor of a picture shown before is no longer needed.
    if (own_cursor_ != 0 && own_cursor_ != cursor_) {
      XFreeCursor(d_, own_cursor_);
      own_cursor_ = 0;
    }
    if (next != 0 && cursors_.end() == std::find_if(cursors_.begin(), cursors_.end(),
                                                    [&](const auto& c) { return c.second == next; }))
      own_cursor_ = next;
  }

  // A cursor of the program's own picture (ARGB through the RENDER
  // extension); 0 for a stock cursor or when the server cannot make one.
  Cursor picture_cursor() {
    std::vector<uint32_t> argb;
    int w = 0, h = 0, hx = 0, hy = 0;
    if (!present::cursor_picture(argb, w, h, hx, hy)) return 0;
    int event_base = 0, error_base = 0;
    if (XRenderQueryExtension(d_, &event_base, &error_base) == 0) return 0;
    XRenderPictFormat* format = XRenderFindStandardFormat(d_, PictStandardARGB32);
    if (format == nullptr) return 0;
    const ::Window root = DefaultRootWindow(d_);
    const Pixmap pixmap = XCreatePixmap(d_, root, static_cast<unsigned>(w), static_cast<unsigned>(h), 32);
    XImage* image = XCreateImage(d_, nullptr, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(argb.data()), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, w * 4);
    if (image == nullptr) {
      XFreePixmap(d_, pixmap);
      return 0;
    }
    GC gc = XCreateGC(d_, pixmap, 0, nullptr);
    XPutImage(d_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(d_, gc);
    image->data = nullptr;  // the vector's
    XDestroyImage(image);
    const Picture picture = XRenderCreatePicture(d_, pixmap, format, 0, nullptr);
    const Cursor made = XRenderCreateCursor(d_, picture, static_cast<unsigned>(std::clamp(hx, 0, w - 1)),
                                            static_cast<unsigned>(std::clamp(hy, 0, h - 1)));
    XRenderFreePicture(d_, picture);
    XFreePixmap(d_, pixmap);
    return made;
  }

  void handle(XEvent& ev) {
    switch (ev.type) {
      case Expose: {
        const std::uintptr_t id = desk_.id_of(ev.xexpose.window);
        if (id == 0) return;
        const Rect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                     ev.xexpose.y + ev.xexpose.height};
        exposed_[id] = join(exposed_[id], r);
        return;
      }
      case MotionNotify:
        if (echo_ && ev.xmotion.x_root == echo_x_ && ev.xmotion.y_root == echo_y_) return;
        present::mouse_move(ev.xmotion.x_root, ev.xmotion.y_root);
        return;
      // Out of our windows no motion comes: the pointer's place on leaving
      // tells the window manager that it left them.
      case LeaveNotify:
        if (ev.xcrossing.mode == NotifyNormal && ev.xcrossing.detail != NotifyInferior)
          present::mouse_move(ev.xcrossing.x_root, ev.xcrossing.y_root);
        return;
      case ButtonPress:
      case ButtonRelease: {
        const bool down = ev.type == ButtonPress;
        present::mouse_move(ev.xbutton.x_root, ev.xbutton.y_root);
        switch (ev.xbutton.button) {
          case Button1: present::button(VK_LBUTTON, down); break;
          case Button2: present::button(VK_MBUTTON, down); break;
          case Button3: present::button(VK_RBUTTON, down); break;
          case Button4:
            if (down) present::wheel(WHEEL_DELTA);
            break;
          case Button5:
            if (down) present::wheel(-WHEEL_DELTA);
            break;
          default: break;
        }
        return;
      }
      default: return;
    }
  }

  Display* d_;
  Visual* visual_;
  int depth_;
  ::Window root_ = 0;
  Colormap colormap_ = 0;
  xdesk::Desktop desk_;
  int shifts_[3] = {16, 8, 0};
  bool plain_ = true;
  std::map<std::uintptr_t, XWin> wins_;
  std::map<std::uintptr_t, Rect> exposed_;
  std::vector<uint32_t> buffer_;
  std::map<unsigned, Cursor> cursors_;
  Cursor cursor_ = 0;
  Cursor own_cursor_ = 0;  // made of a picture, freed when another shows
  unsigned long long seen_flush_ = 0;
  bool echo_ = false;  // taking the events of a warp
  int echo_x_ = 0, echo_y_ = 0;
  static constexpr size_t kShmFrom = 64 * 64;
  bool shm_ok_ = false;
  XShmSegmentInfo shm_{};
  size_t shm_pixels_ = 0;
  x11in::Keyboard keyboard_{d_};
  x11in::InputMethod input_{d_, keyboard_};
  xcomp::Watch comp_{d_};
  x11in::Touch touch_{d_};
};

Presenter* g_presenter = nullptr;

void begin() {
  const char* name = getenv("DISPLAY");
  if (name == nullptr || *name == 0) {
    g_state = kStopped;
    return;
  }
  Display* d = XOpenDisplay(name);
  if (d == nullptr) {
    std::fprintf(stderr, "presenter: cannot open display %s; going on without one\n", name);
    g_state = kStopped;
    return;
  }
  XVisualInfo vi{};
  if (XMatchVisualInfo(d, DefaultScreen(d), 24, TrueColor, &vi) == 0) {
    std::fprintf(stderr,
                 "presenter: display %s has no 24-bit TrueColor visual; going on without it\n",
                 name);
    XCloseDisplay(d);
    g_state = kStopped;
    return;
  }
  XSetErrorHandler(ignore_x_error);
  XSetIOErrorHandler(note_io_error);
  XSetIOErrorExitHandler(d, note_lost, nullptr);
  g_notes = new Notes;  // lives to the end: the thread may outlive static destructors
  g_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  present::set_screen(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
  auto* p = g_presenter = new Presenter(d, vi);  // reads the desktop's monitors  // reachable to the end, as the thread is
  g_state = kRunning;
  std::thread([p] {
    p->run();
    // The X server went: the connection is unusable, and the process goes
    // on without a display.
    g_state = kStopped;
    std::fprintf(stderr, "presenter: lost the X server; going on without a display\n");
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->done.notify_all();
  }).detach();
}

}  // namespace

namespace present {

bool start() {
  std::call_once(g_once, begin);
  return g_state == kRunning;
}

bool running() { return g_state == kRunning; }

void note_changed() {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->changed = true;
  }
  wake();
}

void note_damage(std::uintptr_t top, const Rect& r) {
  if (!running() || r.empty()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    Rect& at = g_notes->damage[top];
    at = join(at, r);
  }
  wake();
}

void note_cursor() {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->cursor = true;
  }
  wake();
}

void note_warp(int x, int y) {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->warp = true;
    g_notes->warp_x = x;
    g_notes->warp_y = y;
  }
  wake();
}

void note_bell() {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    ++g_notes->bells;
  }
  wake();
}

void note_ime_spot(std::uintptr_t top, int x, int y) {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->spots[top] = {x, y};
  }
  wake();
}

bool manager_rect(std::uintptr_t id, Rect& r) {
  if (g_notes == nullptr) return false;
  std::lock_guard<std::mutex> g(g_notes->lock);
  auto it = g_notes->manager_rects.find(id);
  if (it == g_notes->manager_rects.end()) return false;
  r = it->second;
  return true;
}

void manager_rect_taken(std::uintptr_t id, const Rect& r) {
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    auto it = g_notes->manager_rects.find(id);
    if (it != g_notes->manager_rects.end() && it->second.left == r.left && it->second.top == r.top &&
        it->second.right == r.right && it->second.bottom == r.bottom)
      g_notes->manager_rects.erase(it);
    g_notes->changed = true;
  }
  wake();
}

bool manager_state(std::uintptr_t id, bool& minimized, bool& maximized) {
  if (g_notes == nullptr) return false;
  std::lock_guard<std::mutex> g(g_notes->lock);
  auto it = g_notes->manager_states.find(id);
  if (it == g_notes->manager_states.end()) return false;
  minimized = it->second.first;
  maximized = it->second.second;
  return true;
}

void manager_state_taken(std::uintptr_t id, bool minimized, bool maximized) {
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    auto it = g_notes->manager_states.find(id);
    if (it != g_notes->manager_states.end() && it->second == std::make_pair(minimized, maximized))
      g_notes->manager_states.erase(it);
    g_notes->changed = true;
  }
  wake();
}

void note_pong(std::uintptr_t id, unsigned long stamp) {
  if (!running()) return;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    g_notes->pongs.emplace_back(id, stamp);
  }
  wake();
}

bool manager_running() {
  if (!running()) return false;
  std::lock_guard<std::mutex> g(g_notes->lock);
  return g_notes->manager;
}

bool manager_moves() {
  if (!running()) return false;
  std::lock_guard<std::mutex> g(g_notes->lock);
  return g_notes->moves;
}

bool note_move_size(std::uintptr_t id, int x, int y, int edge) {
  if (!running()) return false;
  {
    std::lock_guard<std::mutex> g(g_notes->lock);
    if (!g_notes->moves || g_notes->managed_shown.count(id) == 0) return false;
    g_notes->move_sizes.push_back(xdesk::MoveSize{id, x, y, edge});
  }
  wake();
  return true;
}

void flush() {
  if (!running()) return;
  std::unique_lock<std::mutex> g(g_notes->lock);
  const unsigned long long mine = ++g_notes->flush_asked;
  wake();
  g_notes->done.wait(g, [mine] { return g_notes->flush_done >= mine || g_state != kRunning; });
}

}  // namespace present
