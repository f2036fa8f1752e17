// Our top-level windows on a desktop with a window manager, the way ICCCM
// and EWMH have it (and GTK and Qt do it with frames of their own): each
// window that is one of the desktop's (present::managed_kind) is an
// ordinary X top-level window with WM_CLASS, its names, WM_PROTOCOLS
// (WM_DELETE_WINDOW, WM_TAKE_FOCUS, _NET_WM_PING), _NET_WM_PID,
// WM_CLIENT_MACHINE, its _NET_WM_WINDOW_TYPE, WM_TRANSIENT_FOR, size hints
// with the place the program chose (static gravity: the position is the
// window's own), _NET_WM_ICON and _MOTIF_WM_HINTS without the manager's
// decorations, as our frame is drawn by us. Menus, drop-downs, tooltips and
// drag images are override-redirect. The manager's moves, sizes, focus,
// states and closes come back as words for the program's threads
// (present::manager_*). The program's own changes go to the manager as
// requests: geometry and mapping as configure and map requests, focus as
// _NET_ACTIVE_WINDOW, states as _NET_WM_STATE and WM_CHANGE_STATE messages,
// drags as _NET_WM_MOVERESIZE. Without a manager (_NET_SUPPORTING_WM_CHECK
// absent) the presenter places, stacks and focuses every window itself.
//
// Our changes and the manager's word cross: a change is passed on only when
// the side it comes from changed it (the scene against the last scene, the
// server's report against our own requests), never by comparing both sides,
// so that neither undoes a change of the other still on its way.
#include "x11_wm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace xdesk {

namespace {

const char* const kAtomNames[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE", "_NET_WM_NAME",
    "UTF8_STRING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_DND", "_NET_WM_STATE", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_ICON", "_MOTIF_WM_HINTS", "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_WM_MOVERESIZE", "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP", "_NET_WM_USER_TIME",
};
static_assert(sizeof kAtomNames / sizeof kAtomNames[0] == Desktop::kAtomCount);

// _NET_WM_STATE and _NET_WM_MOVERESIZE words.
constexpr long kStateRemove = 0, kStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr long kMoveResizeMove = 8;
// _MOTIF_WM_HINTS: the decorations field is given, and none are wanted.
constexpr unsigned long kMotifDecorations = 2;

bool same(const present::Rect& a, const present::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int width_of(const present::Rect& r) { return r.right - r.left; }
int height_of(const present::Rect& r) { return r.bottom - r.top; }

// A property of 32-bit items (longs in Xlib's hands); false when absent.
bool read_longs(Display* d, ::Window w, Atom property, Atom type, std::vector<long>& out) {
  Atom got_type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  out.clear();
  if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &got_type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr)
    return false;
  if (format == 32) {
    const auto* items = reinterpret_cast<const long*>(data);
    out.assign(items, items + count);
  }
  XFree(data);
  return format == 32;
}

void put_longs(Display* d, ::Window w, Atom property, Atom type, const std::vector<long>& items) {
  XChangeProperty(d, w, property, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                  static_cast<int>(items.size()));
}

// The EWMH direction of a drag from an edge of ours (WMSZ_: 1 left, 2
// right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom
// right; 0 a move).
long direction_of(int edge) {
  static const long kByEdge[] = {kMoveResizeMove, 7, 3, 1, 0, 2, 5, 6, 4};
  return edge >= 0 && edge <= 8 ? kByEdge[edge] : kMoveResizeMove;
}

std::string resource_name() {
  const char* name = getenv("RESOURCE_NAME");
  if (name != nullptr && *name != 0) return name;
  return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

}  // namespace

Desktop::Desktop(Display* d, ::Window root) : d_(d), root_(root) {
  XInternAtoms(d_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) host_ = host;
}

void Desktop::begin() {
  XSelectInput(d_, root_, PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
  int error_base = 0;
  if (XRRQueryExtension(d_, &randr_event_, &error_base) != 0)
    XRRSelectInput(d_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  else
    randr_event_ = -1;
  read_manager();
  read_monitors();
}

bool Desktop::supports(Name n) const {
  return std::find(supported_.begin(), supported_.end(), atom(n)) != supported_.end();
}

bool Desktop::moves() const { return manager() && supports(kNetMoveResize); }

// The manager runs while the root names a check window that names itself.
void Desktop::read_manager() {
  wm_check_ = 0;
  supported_.clear();
  std::vector<long> v;
  if (!read_longs(d_, root_, atom(kNetSupportingWmCheck), XA_WINDOW, v) || v.empty()) return;
  const auto check = static_cast<::Window>(v[0]);
  if (!read_longs(d_, check, atom(kNetSupportingWmCheck), XA_WINDOW, v) || v.empty() ||
      static_cast<::Window>(v[0]) != check)
    return;
  wm_check_ = check;
  XSelectInput(d_, check, StructureNotifyMask);  // its end is the manager's
  if (read_longs(d_, root_, atom(kNetSupported), XA_ATOM, v))
    for (long a : v) supported_.push_back(static_cast<Atom>(a));
}

// The monitors of RandR, the primary one first, each less what the
// manager's work area leaves out of it.
void Desktop::read_monitors() {
  std::vector<present::Monitor> list;
  if (randr_event_ >= 0) {
    int count = 0;
    XRRMonitorInfo* mons = XRRGetMonitors(d_, root_, True, &count);
    for (int i = 0; i < count && mons != nullptr; ++i) {
      const present::Rect r{mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height};
      if (r.empty()) continue;
      auto at = mons[i].primary != 0 ? list.begin() : list.end();
      list.insert(at, present::Monitor{r, r});
    }
    if (mons != nullptr) XRRFreeMonitors(mons);
  }
  if (list.empty()) {
    XWindowAttributes a{};
    XGetWindowAttributes(d_, root_, &a);
    const present::Rect r{0, 0, a.width, a.height};
    list.push_back(present::Monitor{r, r});
  }
  std::vector<long> v;
  if (manager() && read_longs(d_, root_, atom(kNetWorkarea), XA_CARDINAL, v) && v.size() >= 4) {
    std::vector<long> current;
    size_t desk = 0;
    if (read_longs(d_, root_, atom(kNetCurrentDesktop), XA_CARDINAL, current) && !current.empty() &&
        static_cast<size_t>(current[0]) * 4 + 4 <= v.size())
      desk = static_cast<size_t>(current[0]);
    const present::Rect work{static_cast<int>(v[desk * 4]), static_cast<int>(v[desk * 4 + 1]),
                             static_cast<int>(v[desk * 4] + v[desk * 4 + 2]),
                             static_cast<int>(v[desk * 4 + 1] + v[desk * 4 + 3])};
    for (present::Monitor& m : list) {
      const present::Rect in{std::max(m.area.left, work.left), std::max(m.area.top, work.top),
                             std::min(m.area.right, work.right), std::min(m.area.bottom, work.bottom)};
      if (!in.empty()) m.work = in;
    }
  }
  present::set_monitors(list);
}

void Desktop::attributes(const present::Top& t, XSetWindowAttributes& a, unsigned long& mask) const {
  const bool managed = present::managed_kind(t.kind);
  a.override_redirect = managed ? False : True;
  a.event_mask |= StructureNotifyMask;
  if (managed) a.event_mask |= FocusChangeMask | PropertyChangeMask | EnterWindowMask;
  mask |= CWOverrideRedirect | CWEventMask;
}

void Desktop::adopt(const present::Top& t, ::Window xid) {
  Win w;
  w.xid = xid;
  w.rect = t.rect;
  w.managed = present::managed_kind(t.kind);
  w.seen = t;
  by_xid_[xid] = t.id;
  Win& kept = wins_[t.id] = w;
  describe(kept, t);
}

::Window Desktop::drop(std::uintptr_t id) {
  auto it = wins_.find(id);
  if (it == wins_.end()) return 0;
  const ::Window xid = it->second.xid;
  by_xid_.erase(xid);
  wins_.erase(it);
  if (drag_ == id) end_drag();
  if (x_focus_ == id) x_focus_ = 0;
  return xid;
}

const Win* Desktop::find(std::uintptr_t id) const {
  auto it = wins_.find(id);
  return it != wins_.end() ? &it->second : nullptr;
}

std::uintptr_t Desktop::id_of(::Window xid) const {
  auto it = by_xid_.find(xid);
  return it != by_xid_.end() ? it->second : 0;
}

std::set<std::uintptr_t> Desktop::managed_shown() const {
  std::set<std::uintptr_t> out;
  for (const auto& [id, w] : wins_)
    if (w.managed && w.mapped) out.insert(id);
  return out;
}

// ---- What a window tells the manager -------------------------------------------------

void Desktop::name(Win& w, const std::string& title) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.c_str());
  const bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return (c & 0x80) == 0; });
  XChangeProperty(d_, w.xid, XA_WM_NAME, ascii ? XA_STRING : atom(kUtf8String), 8, PropModeReplace, bytes,
                  static_cast<int>(title.size()));
  XChangeProperty(d_, w.xid, atom(kNetWmName), atom(kUtf8String), 8, PropModeReplace, bytes,
                  static_cast<int>(title.size()));
  w.title = title;
}

void Desktop::set_type(const Win& w, const present::Top& t) {
  using present::Kind;
  Name type = kTypePopupMenu;
  switch (t.kind) {
    case Kind::Normal: type = kTypeNormal; break;
    case Kind::Dialog: type = kTypeDialog; break;
    case Kind::Utility: type = kTypeUtility; break;
    case Kind::Splash: type = kTypeSplash; break;
    case Kind::Menu: type = kTypePopupMenu; break;
    case Kind::DropDown: type = kTypeDropdownMenu; break;
    case Kind::Tooltip: type = kTypeTooltip; break;
    case Kind::Drag: type = kTypeDnd; break;
    case Kind::Popup: type = kTypePopupMenu; break;
  }
  put_longs(d_, w.xid, atom(kNetWmWindowType), XA_ATOM, {static_cast<long>(atom(type))});
}

// Where the program put the window and which sizes it takes; the static
// gravity makes the position the window's own, whatever frame the manager
// puts around it.
void Desktop::set_size_hints(const Win& w, const present::Top& t) {
  const present::Rect& r = t.minimized ? t.normal : t.rect;
  XSizeHints h{};
  h.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  h.x = r.left, h.y = r.top, h.width = width_of(r), h.height = height_of(r);
  h.win_gravity = StaticGravity;
  h.min_width = t.fixed_width ? h.width : std::max(1, t.min_width);
  h.min_height = t.fixed_height ? h.height : std::max(1, t.min_height);
  constexpr int kLargest = 32767;
  h.max_width = t.fixed_width ? h.width : t.max_width > 0 ? std::min(t.max_width, kLargest) : kLargest;
  h.max_height = t.fixed_height ? h.height : t.max_height > 0 ? std::min(t.max_height, kLargest) : kLargest;
  h.max_width = std::max(h.max_width, h.min_width);
  h.max_height = std::max(h.max_height, h.min_height);
  h.flags |= PMinSize | PMaxSize;
  XSetWMNormalHints(d_, w.xid, &h);
}

void Desktop::set_transient(const Win& w, const present::Top& t) {
  const Win* owner = find(t.transient_for);
  if (owner != nullptr)
    XSetTransientForHint(d_, w.xid, owner->xid);
  else
    XDeleteProperty(d_, w.xid, XA_WM_TRANSIENT_FOR);
}

// The window takes the input focus from the manager and is told when it
// gets it (WM_TAKE_FOCUS); it starts minimised when it is.
void Desktop::set_wm_hints(const Win& w, const present::Top& t) {
  XWMHints h{};
  h.flags = InputHint | StateHint;
  h.input = True;
  h.initial_state = t.minimized ? IconicState : NormalState;
  XSetWMHints(d_, w.xid, &h);
}

void Desktop::set_icon(Win& w, const present::Top& t) {
  w.icon = t.icon;
  const std::vector<unsigned long> rows = t.icon != 0 ? present::icon(t.id) : std::vector<unsigned long>{};
  if (rows.empty()) {
    XDeleteProperty(d_, w.xid, atom(kNetWmIcon));
    return;
  }
  XChangeProperty(d_, w.xid, atom(kNetWmIcon), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(rows.data()), static_cast<int>(rows.size()));
}

// Before the window shows the manager reads its states from the property;
// afterwards it is asked by message.
void Desktop::set_state_property(const Win& w, const present::Top& t) {
  std::vector<long> states;
  if (t.modal) states.push_back(static_cast<long>(atom(kStateModal)));
  if (t.maximized) {
    states.push_back(static_cast<long>(atom(kStateMaxVert)));
    states.push_back(static_cast<long>(atom(kStateMaxHorz)));
  }
  put_longs(d_, w.xid, atom(kNetWmState), XA_ATOM, states);
}

void Desktop::describe(Win& w, const present::Top& t) {
  name(w, t.title);
  const std::string res_name = resource_name(), res_class = present::application_class();
  XClassHint ch{const_cast<char*>(res_name.c_str()), const_cast<char*>(res_class.c_str())};
  XSetClassHint(d_, w.xid, &ch);
  set_type(w, t);
  w.described = true;
  if (!w.managed) return;
  XTextProperty machine{};
  char* host = host_.data();
  if (XStringListToTextProperty(&host, 1, &machine) != 0) {
    XSetWMClientMachine(d_, w.xid, &machine);
    XFree(machine.value);
  }
  put_longs(d_, w.xid, atom(kNetWmPid), XA_CARDINAL, {static_cast<long>(getpid())});
  Atom protocols[] = {atom(kWmDeleteWindow), atom(kWmTakeFocus), atom(kNetWmPing)};
  XSetWMProtocols(d_, w.xid, protocols, 3);
  const unsigned long motif[5] = {kMotifDecorations, 0, 0, 0, 0};  // flags, functions, decorations, input, status
  XChangeProperty(d_, w.xid, atom(kMotifWmHints), atom(kMotifWmHints), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  set_wm_hints(w, t);
  set_size_hints(w, t);
  set_transient(w, t);
  set_state_property(w, t);
  set_icon(w, t);
}

void Desktop::send_to_root(::Window about, Atom type, long a, long b, long c, long d, long e) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = about;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  ev.xclient.data.l[3] = d;
  ev.xclient.data.l[4] = e;
  XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void Desktop::change_state(const Win& w, Name first, Name second, bool on) {
  send_to_root(w.xid, atom(kNetWmState), on ? kStateAdd : kStateRemove, static_cast<long>(atom(first)),
               second == kAtomCount ? 0 : static_cast<long>(atom(second)), kSourceApplication, 0);
}

// ---- The program's changes --------------------------------------------------------------

bool Desktop::sync(const present::Top& t, const std::set<std::uintptr_t>& pending) {
  auto it = wins_.find(t.id);
  if (it == wins_.end()) return false;
  Win& w = it->second;
  const present::Top was = w.seen;
  bool whole = false;
  // A window that became one of the desktop's, or stopped being one, is
  // made again for it: override-redirect only changes while unmapped.
  if (present::managed_kind(t.kind) != w.managed) {
    if (w.mapped) {
      if (w.managed) XWithdrawWindow(d_, w.xid, DefaultScreen(d_));
      else XUnmapWindow(d_, w.xid);
      w.mapped = w.viewable = false;
    }
    w.managed = present::managed_kind(t.kind);
    XSetWindowAttributes a{};
    unsigned long mask = 0;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                   KeyPressMask | KeyReleaseMask;
    attributes(t, a, mask);
    XChangeWindowAttributes(d_, w.xid, mask, &a);
    describe(w, t);
  }
  if (t.title != w.title) name(w, t.title);
  const bool by_manager = manager() && w.managed;
  if (w.managed) {
    if (t.kind != was.kind) set_type(w, t);
    if (t.transient_for != was.transient_for) set_transient(w, t);
    if (t.fixed_width != was.fixed_width || t.fixed_height != was.fixed_height || t.min_width != was.min_width ||
        t.min_height != was.min_height || t.max_width != was.max_width || t.max_height != was.max_height ||
        (t.fixed_width || t.fixed_height ? !same(t.rect, was.rect) : false))
      set_size_hints(w, t);
    if (t.icon != w.icon) set_icon(w, t);
    if (t.modal != was.modal) {
      if (w.mapped && by_manager)
        change_state(w, kStateModal, kAtomCount, t.modal);
      else
        set_state_property(w, t);
    }
  }
  const bool waiting = pending.count(t.id) != 0;
  if (!by_manager) {
    // We place it: where the scene has it, minimised windows off the screen.
    if (!same(t.rect, w.rect)) {
      if (t.shown || w.mapped)
        XMoveResizeWindow(d_, w.xid, t.rect.left, t.rect.top, static_cast<unsigned>(std::max(width_of(t.rect), 1)),
                          static_cast<unsigned>(std::max(height_of(t.rect), 1)));
      whole = whole || width_of(t.rect) != width_of(w.rect) || height_of(t.rect) != height_of(w.rect);
      w.rect = t.rect;
    }
  } else if (!waiting) {
    // Where the program has it differs from where the manager does, and no
    // word of the manager is on its way to the program: the manager is
    // asked, once, and answers.
    const present::Rect& want = t.minimized ? t.normal : t.rect;
    if (!same(want, w.rect) && !t.maximized && !t.minimized && !w.iconic &&
        (w.asked.empty() || !same(w.asked.back(), want))) {
      if (!w.mapped) {
        w.rect = want;  // it shows there, as its size hints say
        set_size_hints(w, t);
      }
      XMoveResizeWindow(d_, w.xid, want.left, want.top, static_cast<unsigned>(std::max(width_of(want), 1)),
                        static_cast<unsigned>(std::max(height_of(want), 1)));
      if (w.mapped) w.asked.push_back(want);
      if (w.asked.size() > 16) w.asked.erase(w.asked.begin());
    }
    if (w.mapped && t.shown) {
      const int iconic = t.minimized ? 1 : 0, maximized = t.maximized ? 1 : 0;
      if (iconic != (w.iconic ? 1 : 0) && iconic != w.asked_iconic) {
        if (t.minimized)
          XIconifyWindow(d_, w.xid, DefaultScreen(d_));
        else
          XMapWindow(d_, w.xid);
        w.asked_iconic = iconic;
      }
      if (!t.minimized && maximized != (w.maximized ? 1 : 0) && maximized != w.asked_maximized) {
        change_state(w, kStateMaxVert, kStateMaxHorz, t.maximized);
        w.asked_maximized = maximized;
      }
    }
  }
  if (t.shown && !w.mapped) {
    if (by_manager) {
      set_wm_hints(w, t);
      set_state_property(w, t);
      if (user_time_ != CurrentTime)
        put_longs(d_, w.xid, atom(kNetWmUserTime), XA_CARDINAL, {static_cast<long>(user_time_)});
      w.iconic = t.minimized;
      w.maximized = t.maximized;
      w.asked_iconic = w.asked_maximized = -1;
      w.asked.clear();
    }
    XMapWindow(d_, w.xid);
    w.mapped = true;
    whole = true;
  } else if (!t.shown && w.mapped) {
    if (w.managed)
      XWithdrawWindow(d_, w.xid, DefaultScreen(d_));
    else
      XUnmapWindow(d_, w.xid);
    w.mapped = w.viewable = false;
  }
  w.seen = t;
  return whole;
}

void Desktop::restack(const std::vector<std::uintptr_t>& top_first) {
  std::vector<::Window> order;
  for (std::uintptr_t id : top_first)
    if (const Win* w = find(id); w != nullptr && w->mapped) order.push_back(w->xid);
  if (!manager()) {
    if (order != order_ && !order.empty()) XRestackWindows(d_, order.data(), static_cast<int>(order.size()));
    order_ = order;
    return;
  }
  // The manager stacks its windows: the top one of ours is raised when the
  // program brought another to the top. Our popups stay above everything.
  std::uintptr_t top = 0;
  for (std::uintptr_t id : top_first)
    if (const Win* w = find(id); w != nullptr && w->mapped && w->managed && !w->iconic) {
      top = id;
      break;
    }
  if (top != 0 && top != top_managed_) XRaiseWindow(d_, find(top)->xid);
  top_managed_ = top;
  if (order != order_) raise_popups_ = true;
  order_ = order;
  if (raise_popups_) {
    for (auto it = top_first.rbegin(); it != top_first.rend(); ++it)
      if (const Win* w = find(*it); w != nullptr && w->mapped && !w->managed) XRaiseWindow(d_, w->xid);
    raise_popups_ = false;
  }
}

void Desktop::focus(std::uintptr_t active) {
  if (!manager()) {
    const Win* w = find(active);
    if (w != nullptr && w->mapped && (active != active_seen_ || !focused_)) {
      XSetInputFocus(d_, w->xid, RevertToParent, CurrentTime);
      focused_ = true;
    } else if (w == nullptr || !w->mapped) {
      focused_ = false;
    }
    active_seen_ = active;
    return;
  }
  if (active != active_seen_) focus_wanted_ = active;
  active_seen_ = active;
  try_focus();
}

// The activation the program made goes to the manager once the window
// shows; the manager's own focus changes are not asked back.
void Desktop::try_focus() {
  if (focus_wanted_ == 0) return;
  const Win* w = find(focus_wanted_);
  if (w == nullptr || !w->mapped || !w->managed) {
    focus_wanted_ = 0;
    return;
  }
  if (!w->viewable || w->iconic) return;
  if (x_focus_ != focus_wanted_) {
    const Win* now = find(x_focus_);
    if (supports(kNetActiveWindow))
      send_to_root(w->xid, atom(kNetActiveWindow), kSourceApplication, static_cast<long>(user_time_),
                   now != nullptr ? static_cast<long>(now->xid) : 0, 0, 0);
    else
      XSetInputFocus(d_, w->xid, RevertToParent, user_time_);
  }
  focus_wanted_ = 0;
}

void Desktop::move_size(const MoveSize& m) {
  // A press on it began the drag: it shows, whether or not its MapNotify
  // was taken yet.
  const Win* w = find(m.id);
  if (w == nullptr || !w->mapped || !moves()) {
    present::manager_drag_ended(m.id);
    return;
  }
  if (drag_ != 0) end_drag();
  // The press is the user's latest doing; the change also brings the
  // manager a time after the press's own grab, which its grab must follow.
  if (user_time_ != CurrentTime)
    put_longs(d_, w->xid, atom(kNetWmUserTime), XA_CARDINAL, {static_cast<long>(user_time_)});
  // The press's own grab goes, so that the manager can take the pointer.
  XUngrabPointer(d_, CurrentTime);
  send_to_root(w->xid, atom(kNetMoveResize), m.x, m.y, direction_of(m.edge), Button1, kSourceApplication);
  drag_ = m.id;
  drag_grabbed_ = false;
  // A release that came before the request ended the drag already: the
  // manager has no button to drag with.
  ::Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (XQueryPointer(d_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask) != 0 && (mask & Button1Mask) == 0) end_drag();
}

void Desktop::end_drag() {
  const std::uintptr_t id = drag_;
  drag_ = 0;
  drag_grabbed_ = false;
  if (id != 0) present::manager_drag_ended(id);
}

void Desktop::pong(std::uintptr_t id, unsigned long stamp) {
  const Win* w = find(id);
  if (w == nullptr) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = root_;
  ev.xclient.message_type = atom(kWmProtocols);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(atom(kNetWmPing));
  ev.xclient.data.l[1] = static_cast<long>(stamp);
  ev.xclient.data.l[2] = static_cast<long>(w->xid);
  XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// ---- The manager's word --------------------------------------------------------------------

// The window's place on the root: a synthetic report (the manager's)
// gives it, a real one is relative to the frame it sits in.
present::Rect Desktop::root_rect(const Win& w, const XConfigureEvent* c) const {
  int x = 0, y = 0, width = width_of(w.rect), height = height_of(w.rect);
  if (c != nullptr) {
    width = c->width;
    height = c->height;
  }
  if (c != nullptr && c->send_event != 0) {
    x = c->x;
    y = c->y;
  } else {
    ::Window child = 0;
    XTranslateCoordinates(d_, w.xid, root_, 0, 0, &x, &y, &child);
  }
  return present::Rect{x, y, x + width, y + height};
}

void Desktop::read_state(Win& w, std::uintptr_t id) {
  std::vector<long> v;
  bool iconic = false, maximized = false;
  if (read_longs(d_, w.xid, atom(kWmState), atom(kWmState), v) && !v.empty()) iconic = v[0] == IconicState;
  if (read_longs(d_, w.xid, atom(kNetWmState), XA_ATOM, v)) {
    const bool vert = std::find(v.begin(), v.end(), static_cast<long>(atom(kStateMaxVert))) != v.end();
    const bool horz = std::find(v.begin(), v.end(), static_cast<long>(atom(kStateMaxHorz))) != v.end();
    maximized = vert && horz;
  }
  // The answer to a request of ours is no news; a report that differs from
  // a request still standing came before the request was seen.
  bool stale = false, news = false;
  for (auto [asked, now, was] : {std::tuple{&w.asked_iconic, iconic, w.iconic},
                                 std::tuple{&w.asked_maximized, maximized, w.maximized}}) {
    const bool answer = *asked >= 0 && *asked == (now ? 1 : 0);
    if (*asked >= 0 && !answer) stale = true;
    if (answer) *asked = -1;
    // Told even where the program's state last seen agrees: a change of the
    // program's own may be on its way, and the window's thread compares with
    // its state when it comes to it.
    if (now != was && !answer) news = true;
  }
  if (iconic == w.iconic && maximized == w.maximized) return;
  w.iconic = iconic;
  w.maximized = maximized;
  if (news && !stale && w.mapped && manager() && w.managed) states_[id] = {iconic, maximized};
}

void Desktop::handle(const XEvent& ev) {
  switch (ev.type) {
    case ButtonPress: note_user_time(ev.xbutton.time); return;
    case KeyPress: note_user_time(ev.xkey.time); return;
    case ButtonRelease:
      // The manager did not take the drag: the press ended it here.
      if (drag_ != 0 && ev.xbutton.button == Button1) end_drag();
      return;
    case MotionNotify:
      if (drag_ != 0 && (ev.xmotion.state & Button1Mask) == 0) end_drag();
      return;
    case LeaveNotify:
    case FocusOut:
      if (drag_ != 0 && (ev.type == LeaveNotify ? ev.xcrossing.mode : ev.xfocus.mode) == NotifyGrab)
        drag_grabbed_ = true;
      break;
    case EnterNotify:
    case FocusIn:
      if (drag_ != 0 && drag_grabbed_ && (ev.type == EnterNotify ? ev.xcrossing.mode : ev.xfocus.mode) == NotifyUngrab)
        end_drag();
      break;
    default: break;
  }
  if (ev.type == randr_event_ + RRScreenChangeNotify || ev.type == randr_event_ + RRNotify) {
    if (randr_event_ < 0) return;
    XEvent copy = ev;
    XRRUpdateConfiguration(&copy);
    read_monitors();
    return;
  }
  switch (ev.type) {
    case PropertyNotify: {
      const XPropertyEvent& p = ev.xproperty;
      if (p.window == root_) {
        if (p.atom == atom(kNetSupportingWmCheck) || p.atom == atom(kNetSupported)) {
          read_manager();
          read_monitors();
        } else if (p.atom == atom(kNetWorkarea) || p.atom == atom(kNetCurrentDesktop)) {
          read_monitors();
        }
        return;
      }
      const std::uintptr_t id = id_of(p.window);
      if (id != 0 && (p.atom == atom(kWmState) || p.atom == atom(kNetWmState))) read_state(wins_[id], id);
      return;
    }
    case DestroyNotify:
      if (ev.xdestroywindow.window == wm_check_ && wm_check_ != 0) {
        read_manager();
        read_monitors();
      }
      return;
    case ConfigureNotify: {
      const XConfigureEvent& c = ev.xconfigure;
      if (c.event == root_) {
        if (c.window == root_) read_monitors();
        // Another window came up in the stacking order: our popups go back on top.
        else if (manager() && id_of(c.window) == 0) raise_popups_ = true;
        return;
      }
      const std::uintptr_t id = id_of(c.window);
      if (id == 0) return;
      Win& w = wins_[id];
      const present::Rect r = root_rect(w, &c);
      w.rect = r;
      if (!manager() || !w.managed) return;
      // Our own request answered, as asked: no news for the program.
      auto mine = std::find_if(w.asked.begin(), w.asked.end(), [&](const present::Rect& a) { return same(a, r); });
      if (mine != w.asked.end()) {
        w.asked.erase(w.asked.begin(), mine + 1);
        return;
      }
      if (w.iconic || !w.mapped) return;
      moved_[id] = r;
      return;
    }
    case ReparentNotify: {
      const std::uintptr_t id = id_of(ev.xreparent.window);
      if (id != 0) wins_[id].rect = root_rect(wins_[id], nullptr);
      return;
    }
    case MapNotify: {
      const std::uintptr_t id = id_of(ev.xmap.window);
      if (id == 0) return;
      wins_[id].viewable = true;
      if (manager()) read_state(wins_[id], id);
      return;
    }
    case UnmapNotify: {
      const std::uintptr_t id = id_of(ev.xunmap.window);
      if (id == 0) return;
      wins_[id].viewable = false;
      if (drag_ == id) end_drag();
      return;
    }
    case FocusIn:
    case FocusOut: {
      const XFocusChangeEvent& f = ev.xfocus;
      const std::uintptr_t id = id_of(f.window);
      if (id == 0 || (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed)) return;
      if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone ||
          f.detail == NotifyInferior)
        return;
      if (ev.type == FocusIn)
        x_focus_ = id;
      else if (x_focus_ == id)
        x_focus_ = 0;
      return;
    }
    case ClientMessage: {
      const XClientMessageEvent& m = ev.xclient;
      const std::uintptr_t id = id_of(m.window);
      if (id == 0 || m.message_type != atom(kWmProtocols) || m.format != 32) return;
      const auto what = static_cast<Atom>(m.data.l[0]);
      if (what == atom(kWmDeleteWindow)) {
        present::manager_close(id);
      } else if (what == atom(kWmTakeFocus)) {
        note_user_time(static_cast<Time>(m.data.l[1]));
        const Win& w = wins_[id];
        // A window that takes no input hands the focus on through the program.
        if (w.seen.enabled && w.viewable)
          XSetInputFocus(d_, w.xid, RevertToParent, static_cast<Time>(m.data.l[1]));
        else
          present::manager_focus(id);
      } else if (what == atom(kNetWmPing)) {
        present::manager_ping(id, static_cast<unsigned long>(m.data.l[1]));
      }
      return;
    }
    default: return;
  }
}

void Desktop::settle() {
  if (manager() && x_focus_ != told_focus_) {
    told_focus_ = x_focus_;
    present::manager_focus(x_focus_);
  }
  try_focus();
  if (raise_popups_ && manager()) {
    // Bottom first, in the order we last stacked them.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
      if (const std::uintptr_t id = id_of(*it); id != 0 && !wins_[id].managed) XRaiseWindow(d_, *it);
    raise_popups_ = false;
  }
}

}  // namespace xdesk
