// xprobe: looks at and drives the X display named by DISPLAY from outside
// our process, through the X server alone: screenshots of the root window,
// windows found by name, and pointer and keyboard input through XTest.
//
// Each argument is one command; without arguments commands come one a line
// on standard input. Every command answers one line on standard output
// after the server has processed it ("error ..." when it fails):
//   shot X Y W H FILE     the root window's rectangle as an RGB PNG -> ok
//   find TITLE            a mapped top-level window of that name -> X Y W H | none
//   stack                 names of the mapped top-level windows, top first, '|' between
//   focus                 the name of the window with the input focus
//   move X Y              the pointer to a root point -> ok
//   button N down|up      presses or releases pointer button N -> ok
//   click X Y N           move, then press and release button N -> ok
//   key KEYSYM down|up|tap  a key by its keysym name (a, Return, F5, KP_Add) -> ok
//   bells                 how often a client rang the bell since xprobe started -> N
//   pointer               where the server's pointer is -> X Y
//   cursor                the cursor the server shows now -> W H XHOT YHOT DIGEST
//   fontcursor GLYPH      the same for the X font cursor of that glyph number,
//                         shown for a moment through a pointer grab of xprobe's
// and, with the desktop's window manager, as a pager or a user would:
//   manager               the name of the window manager that runs | none
//   ready                 whether the manager that runs manages a newly shown window
//                         yet (a window of xprobe's own, shown on each ask until
//                         managed, then gone): a manager names itself before it
//                         takes new windows -> yes | no | none
//   client TITLE          the managed window of that name (_NET_CLIENT_LIST):
//                         class=NAME.CLASS type=TYPE transient=TITLE|none
//                         state=N(WM_STATE) net=ATOM,... pid=N protocols=ATOM,...
//                         motif=DECORATIONS minmax=MINW,MINH,MAXW,MAXH icon=N
//                         -> that line | none
//   popup TITLE           a shown override-redirect window of that name -> type=TYPE | none
//   close TITLE           asks the manager to close it (_NET_CLOSE_WINDOW) -> ok
//   place TITLE X Y W H   asks the manager to move and size it (_NET_MOVERESIZE_WINDOW) -> ok
//   activate TITLE        asks the manager to focus it (_NET_ACTIVE_WINDOW, as a pager) -> ok
//   iconify TITLE         asks the manager to minimise it (WM_CHANGE_STATE) -> ok
//   maximize TITLE on|off asks the manager to maximise or restore it -> ok
//   window TITLE X Y W H  shows a window of xprobe's own (another program's) -> ok
//   unwindow TITLE        takes such a window away -> ok | none
//   watch TITLE           notes from now on what becomes of the managed window's
//                         pointer and keyboard (one window at a time) -> ok | none
//   grabbed               whether another client's grab has taken the pointer or the
//                         keyboard from the watched window (not its own press) -> yes | no
//   above A B             whether the window named A (one word) shows above B -> yes | no
//   panel H|off           a panel of xprobe's own along the screen's bottom edge,
//                         H pixels high, that the work area leaves out; off: none -> ok
//   monitors X Y W H ...|off  the screen cut into these monitors (RandR), the first
//                         holding the screen's output; off: the screen's own -> ok
//   touch X Y             whether a client holds the touch events of the window at
//                         the root point (XInput 2.2 lets one client a window) -> taken | free
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;
int g_xkb_event = -1;  // the XKB extension's event code; -1: none
long g_bells = 0;

std::string text_property(Window w, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(g_display, w, property, 0, 4096, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr)
    return {};
  std::string out(reinterpret_cast<char*>(data), format == 8 ? count : 0);
  XFree(data);
  return out;
}

std::string name_of(Window w) {
  std::string name = text_property(w, XInternAtom(g_display, "_NET_WM_NAME", False));
  return name.empty() ? text_property(w, XA_WM_NAME) : name;
}

Atom atom(const char* name) { return XInternAtom(g_display, name, False); }

std::vector<long> longs(Window w, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(g_display, w, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr)
    return out;
  if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  XFree(data);
  return out;
}

std::string atom_name(long a) {
  if (a == 0) return "none";
  char* n = XGetAtomName(g_display, static_cast<Atom>(a));
  std::string out = n != nullptr ? n : "?";
  if (n != nullptr) XFree(n);
  return out;
}

std::string atom_list(Window w, const char* property) {
  std::string out;
  for (long a : longs(w, atom(property))) out += (out.empty() ? "" : ",") + atom_name(a);
  return out.empty() ? "none" : out;
}

// The windows of _NET_CLIENT_LIST, the managed ones.
std::vector<Window> clients() {
  std::vector<Window> out;
  for (long w : longs(DefaultRootWindow(g_display), atom("_NET_CLIENT_LIST"))) out.push_back(static_cast<Window>(w));
  return out;
}

Window client_named(const std::string& title) {
  for (Window w : clients())
    if (name_of(w) == title) return w;
  return None;
}

void send_to_root(Window about, const char* type, long a, long b, long c, long d, long e) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = about;
  ev.xclient.message_type = atom(type);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  ev.xclient.data.l[3] = d;
  ev.xclient.data.l[4] = e;
  XSendEvent(g_display, DefaultRootWindow(g_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &ev);
}

std::string client_line(Window w) {
  std::string out;
  XClassHint ch{};
  if (XGetClassHint(g_display, w, &ch) != 0) {
    out += std::string("class=") + (ch.res_name != nullptr ? ch.res_name : "") + "." +
           (ch.res_class != nullptr ? ch.res_class : "");
    if (ch.res_name != nullptr) XFree(ch.res_name);
    if (ch.res_class != nullptr) XFree(ch.res_class);
  } else {
    out += "class=none";
  }
  out += " type=" + atom_list(w, "_NET_WM_WINDOW_TYPE");
  Window owner = None;
  out += " transient=" + (XGetTransientForHint(g_display, w, &owner) != 0 && owner != None ? name_of(owner)
                                                                                          : std::string("none"));
  const std::vector<long> state = longs(w, atom("WM_STATE"));
  out += " state=" + std::to_string(state.empty() ? 0 : state[0]);
  out += " net=" + atom_list(w, "_NET_WM_STATE");
  const std::vector<long> pid = longs(w, atom("_NET_WM_PID"));
  out += " pid=" + std::to_string(pid.empty() ? 0 : pid[0]);
  out += " protocols=" + atom_list(w, "WM_PROTOCOLS");
  const std::vector<long> motif = longs(w, atom("_MOTIF_WM_HINTS"));
  out += " motif=" + (motif.size() >= 3 && (motif[0] & 2) != 0 ? std::to_string(motif[2]) : std::string("none"));
  XSizeHints h{};
  long supplied = 0;
  if (XGetWMNormalHints(g_display, w, &h, &supplied) != 0 && (h.flags & PMinSize) != 0 && (h.flags & PMaxSize) != 0)
    out += " minmax=" + std::to_string(h.min_width) + "," + std::to_string(h.min_height) + "," +
           std::to_string(h.max_width) + "," + std::to_string(h.max_height);
  else
    out += " minmax=none";
  out += " icon=" + std::to_string(longs(w, atom("_NET_WM_ICON")).size());
  return out;
}

std::vector<Window> g_own;  // windows of xprobe's own, kept to the end

Window own_window(const std::string& title, int x, int y, int w, int h) {
  const Window root = DefaultRootWindow(g_display);
  const Window made = XCreateSimpleWindow(g_display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                          0, 0x808080);
  XStoreName(g_display, made, title.c_str());
  XChangeProperty(g_display, made, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.c_str()), static_cast<int>(title.size()));
  g_own.push_back(made);
  return made;
}

// Mapped children of the root, bottom first.
std::vector<Window> mapped_tops() {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> out;
  if (XQueryTree(g_display, DefaultRootWindow(g_display), &root_return, &parent, &children,
                 &count) == 0)
    return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(g_display, children[i], &a) != 0 && a.map_state == IsViewable)
      out.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return out;
}

std::string shot(int x, int y, int w, int h, const std::string& file) {
  XImage* img = XGetImage(g_display, DefaultRootWindow(g_display), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (img == nullptr) return "error XGetImage";
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const unsigned long p = XGetPixel(img, col, row);
      unsigned char* out =
          &rgb[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)) * 3];
      out[0] = static_cast<unsigned char>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      out[1] = static_cast<unsigned char>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      out[2] = static_cast<unsigned char>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
    }
  XDestroyImage(img);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) == 0)
    return std::string("error ") + image.message;
  return "ok";
}

// The shown cursor's size, hot spot and a digest of its pixels (FNV-1a
// over the ARGB words), which tells shapes apart.
std::string cursor_now() {
  XFixesCursorImage* c = XFixesGetCursorImage(g_display);
  if (c == nullptr) return "error XFixesGetCursorImage";
  unsigned long long digest = 14695981039346656037ull;
  for (size_t i = 0; i < static_cast<size_t>(c->width) * c->height; ++i) {
    const unsigned long argb = c->pixels[i] & 0xFFFFFFFFul;
    for (int sh = 0; sh < 32; sh += 8) digest = (digest ^ ((argb >> sh) & 0xFF)) * 1099511628211ull;
  }
  char out[96];
  std::snprintf(out, sizeof out, "%u %u %u %u %016llx", c->width, c->height, c->xhot, c->yhot,
                digest);
  XFree(c);
  return out;
}

// Shown through a pointer grab on the root window: the server changes the
// cursor while it handles the grab request, so what is read next is that
// cursor whatever the pointer is over, and no queued motion is waited for.
std::string font_cursor(unsigned glyph) {
  const Window root = DefaultRootWindow(g_display);
  const Cursor cursor = XCreateFontCursor(g_display, glyph);
  const int got = XGrabPointer(g_display, root, False, 0, GrabModeAsync, GrabModeAsync, None,
                               cursor, CurrentTime);
  XSync(g_display, False);
  const std::string out = got == GrabSuccess ? cursor_now() : "error pointer grab " + std::to_string(got);
  if (got == GrabSuccess) XUngrabPointer(g_display, CurrentTime);
  XFreeCursor(g_display, cursor);
  XSync(g_display, False);
  return out;
}

int g_touch_errors = 0;
int count_error(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) ++g_touch_errors;
  return 0;
}

// Selects the touch events of the deepest window at the point for xprobe
// itself: the server refuses (BadAccess) while another client has them.
std::string touch_holder(int x, int y) {
  int major = 2, minor = 2;
  if (XIQueryVersion(g_display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
    return "error the X server has no XInput 2.2";
  Window at = DefaultRootWindow(g_display), child = None;
  int wx = 0, wy = 0;
  while (XTranslateCoordinates(g_display, DefaultRootWindow(g_display), at, x, y, &wx, &wy, &child) != 0 &&
         child != None)
    at = child;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_TouchBegin);
  XISetMask(bits, XI_TouchUpdate);
  XISetMask(bits, XI_TouchEnd);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XSync(g_display, False);
  g_touch_errors = 0;
  auto* before = XSetErrorHandler(count_error);
  XISelectEvents(g_display, at, &mask, 1);
  XSync(g_display, False);
  const bool taken = g_touch_errors != 0;
  if (!taken) {
    std::fill(std::begin(bits), std::end(bits), 0);
    XISelectEvents(g_display, at, &mask, 1);
    XSync(g_display, False);
  }
  XSetErrorHandler(before);
  return taken ? "taken" : "free";
}

Window g_watched = None;
bool g_watched_grabbed = false;  // the latest crossing or focus change of it came from a grab

// Takes what the server has sent so far: a layout changed from outside
// (setxkbmap, xmodmap), bells rung, and the watched window's crossings and
// focus changes. A grab of another client shows there as NotifyGrab, its end
// as NotifyUngrab; the window's own press grabs without either.
void take_events() {
  XSync(g_display, False);
  while (XPending(g_display) > 0) {
    XEvent ev;
    XNextEvent(g_display, &ev);
    if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
    if (ev.type == g_xkb_event && reinterpret_cast<XkbAnyEvent&>(ev).xkb_type == XkbBellNotify)
      ++g_bells;
    if (ev.xany.window != g_watched || g_watched == None) continue;
    int mode = -1;
    if (ev.type == EnterNotify || ev.type == LeaveNotify) mode = ev.xcrossing.mode;
    if (ev.type == FocusIn || ev.type == FocusOut) mode = ev.xfocus.mode;
    if (mode == NotifyGrab) g_watched_grabbed = true;
    if (mode == NotifyUngrab) g_watched_grabbed = false;
  }
}

bool key(const std::string& name, bool down) {
  take_events();
  const KeySym ks = XStringToKeysym(name.c_str());
  const KeyCode code = ks != NoSymbol ? XKeysymToKeycode(g_display, ks) : 0;
  return code != 0 && XTestFakeKeyEvent(g_display, code, down ? True : False, CurrentTime) != 0;
}

std::string run(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  if (cmd == "shot") {
    int x, y, w, h;
    std::string file;
    if (!(in >> x >> y >> w >> h >> file) || w <= 0 || h <= 0)
      return "error usage: shot X Y W H FILE";
    return shot(x, y, w, h, file);
  }
  if (cmd == "find") {
    std::string title;
    std::getline(in >> std::ws, title);
    // A window the manager manages sits in its frame, a child of the root.
    std::vector<Window> candidates = mapped_tops();
    for (Window w : clients()) candidates.push_back(w);
    for (Window w : candidates) {
      if (name_of(w) != title) continue;
      XWindowAttributes a{};
      if (XGetWindowAttributes(g_display, w, &a) == 0 || a.map_state != IsViewable) continue;
      int x = 0, y = 0;
      Window child;
      XTranslateCoordinates(g_display, w, DefaultRootWindow(g_display), 0, 0, &x, &y, &child);
      return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(a.width) + " " +
             std::to_string(a.height);
    }
    return "none";
  }
  if (cmd == "ready") {
    static Window trial = None;
    if (longs(DefaultRootWindow(g_display), atom("_NET_SUPPORTING_WM_CHECK")).empty()) return "none";
    if (trial == None) {
      trial = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 10, 10, 0, 0, 0);
      XStoreName(g_display, trial, "xprobe trial");
    }
    const std::vector<Window> managed = clients();
    if (std::find(managed.begin(), managed.end(), trial) == managed.end()) {
      // Asked again each time: a request the manager took while starting may be lost.
      XMapWindow(g_display, trial);
      XSync(g_display, False);
      return "no";
    }
    XDestroyWindow(g_display, trial);
    trial = None;
    XSync(g_display, False);
    return "yes";
  }
  if (cmd == "manager") {
    const std::vector<long> check = longs(DefaultRootWindow(g_display), atom("_NET_SUPPORTING_WM_CHECK"));
    if (check.empty()) return "none";
    const std::string name = name_of(static_cast<Window>(check[0]));
    return name.empty() ? "unnamed" : name;
  }
  if (cmd == "client" || cmd == "close" || cmd == "activate" || cmd == "iconify" || cmd == "place" ||
      cmd == "maximize") {
    std::string rest;
    std::getline(in >> std::ws, rest);
    // The title is all but the numbers (or the word) that follow it.
    std::vector<std::string> words;
    std::istringstream split(rest);
    for (std::string word; split >> word;) words.push_back(word);
    const size_t tail = cmd == "place" ? 4 : cmd == "maximize" ? 1 : 0;
    if (words.size() <= tail) return "error usage: " + cmd + " TITLE";
    std::string title;
    for (size_t i = 0; i + tail < words.size(); ++i) title += (i == 0 ? "" : " ") + words[i];
    const Window w = client_named(title);
    if (w == None) return "none";
    if (cmd == "client") return client_line(w);
    if (cmd == "close") {
      send_to_root(w, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0, 0, 0);
    } else if (cmd == "activate") {
      send_to_root(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0, 0);
    } else if (cmd == "iconify") {
      send_to_root(w, "WM_CHANGE_STATE", IconicState, 0, 0, 0, 0);
    } else if (cmd == "maximize") {
      send_to_root(w, "_NET_WM_STATE", words.back() == "on" ? 1 : 0,
                   static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                   static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), 2, 0);
    } else {
      const size_t n = words.size();
      // Static gravity: the numbers are the window's own place; source: a pager.
      const long flags = 10 | (0xF << 8) | (2 << 12);
      send_to_root(w, "_NET_MOVERESIZE_WINDOW", flags, std::stol(words[n - 4]), std::stol(words[n - 3]),
                   std::stol(words[n - 2]), std::stol(words[n - 1]));
    }
    XSync(g_display, False);
    return "ok";
  }
  if (cmd == "popup") {
    std::string title;
    std::getline(in >> std::ws, title);
    for (Window w : mapped_tops()) {
      XWindowAttributes a;
      if (name_of(w) == title && XGetWindowAttributes(g_display, w, &a) != 0 && a.override_redirect != 0)
        return "type=" + atom_list(w, "_NET_WM_WINDOW_TYPE");
    }
    return "none";
  }
  if (cmd == "above") {
    std::string a, b;
    if (!(in >> a >> b)) return "error usage: above A B";
    // The root's child that holds each (its frame, under a manager), in the root's order.
    const auto top_of = [](Window w) {
      for (;;) {
        Window root, parent;
        Window* kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(g_display, w, &root, &parent, &kids, &n) == 0) return Window{None};
        if (kids != nullptr) XFree(kids);
        if (parent == root || parent == None) return w;
        w = parent;
      }
    };
    const Window wa = client_named(a), wb = client_named(b);
    if (wa == None || wb == None) return "none";
    const std::vector<Window> tops = mapped_tops();
    const auto ia = std::find(tops.begin(), tops.end(), top_of(wa)), ib = std::find(tops.begin(), tops.end(), top_of(wb));
    if (ia == tops.end() || ib == tops.end()) return "none";
    return ia > ib ? "yes" : "no";
  }
  if (cmd == "watch") {
    std::string title;
    std::getline(in >> std::ws, title);
    const Window w = client_named(title);
    if (w == None) return "none";
    if (g_watched != None && g_watched != w) XSelectInput(g_display, g_watched, NoEventMask);
    g_watched = w;
    g_watched_grabbed = false;
    XSelectInput(g_display, w, EnterWindowMask | LeaveWindowMask | FocusChangeMask);
    XSync(g_display, False);
    return "ok";
  }
  if (cmd == "grabbed") {
    // Asked without a grab of xprobe's own, which would stand in another's way.
    take_events();
    return g_watched_grabbed ? "yes" : "no";
  }
  if (cmd == "window") {
    std::string title;
    int x, y, w, h;
    if (!(in >> title >> x >> y >> w >> h)) return "error usage: window TITLE X Y W H";
    XMapWindow(g_display, own_window(title, x, y, w, h));
    XSync(g_display, False);
    return "ok";
  }
  if (cmd == "unwindow") {
    // Takes one of xprobe's own windows away, so that it holds no focus or
    // user time a later case would meet.
    std::string title;
    if (!(in >> title)) return "error usage: unwindow TITLE";
    for (auto it = g_own.begin(); it != g_own.end(); ++it) {
      if (name_of(*it) != title) continue;
      XDestroyWindow(g_display, *it);
      g_own.erase(it);
      XSync(g_display, False);
      return "ok";
    }
    return "none";
  }
  if (cmd == "panel") {
    static std::vector<Window> panels;
    std::string word;
    in >> word;
    if (word == "off") {
      for (Window p : panels) XDestroyWindow(g_display, p);
      panels.clear();
      XSync(g_display, False);
      return "ok";
    }
    const int h = std::atoi(word.c_str());
    if (h <= 0) return "error usage: panel H|off";
    const int sw = DisplayWidth(g_display, DefaultScreen(g_display)),
              sh = DisplayHeight(g_display, DefaultScreen(g_display));
    const Window p = own_window("xprobe panel", 0, sh - h, sw, h);
    panels.push_back(p);
    const long dock = static_cast<long>(atom("_NET_WM_WINDOW_TYPE_DOCK"));
    XChangeProperty(g_display, p, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, 0, h, 0, 0, 0, 0, 0, 0, 0, sw - 1};
    XChangeProperty(g_display, p, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(g_display, p, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(g_display, p);
    XSync(g_display, False);
    return "ok";
  }
  if (cmd == "monitors") {
    static std::vector<Atom> made;
    const Window root = DefaultRootWindow(g_display);
    for (Atom name : made) XRRDeleteMonitor(g_display, root, name);
    made.clear();
    std::string rest;
    std::getline(in >> std::ws, rest);
    XSync(g_display, False);
    if (rest == "off") return "ok";
    std::vector<int> v;
    std::istringstream numbers(rest);
    for (int n; numbers >> n;) v.push_back(n);
    if (v.empty() || v.size() % 4 != 0 || !numbers.eof()) return "error usage: monitors X Y W H ...|off";
    XRRScreenResources* res = XRRGetScreenResources(g_display, root);
    if (res == nullptr || res->noutput == 0) {
      if (res != nullptr) XRRFreeScreenResources(res);
      return "error no RandR output";
    }
    RROutput output = res->outputs[0];
    for (size_t i = 0; i < v.size(); i += 4) {
      XRRMonitorInfo* m = XRRAllocateMonitor(g_display, i == 0 ? 1 : 0);
      m->name = atom(("xprobe-" + std::to_string(i / 4)).c_str());
      m->x = v[i];
      m->y = v[i + 1];
      m->width = v[i + 2];
      m->height = v[i + 3];
      m->mwidth = v[i + 2] / 4;  // any size in millimetres will do
      m->mheight = v[i + 3] / 4;
      if (i == 0) m->outputs[0] = output;
      XRRSetMonitor(g_display, root, m);
      made.push_back(m->name);
      XRRFreeMonitors(m);
    }
    XRRFreeScreenResources(res);
    XSync(g_display, False);
    return "ok";
  }
  if (cmd == "stack") {
    const std::vector<Window> tops = mapped_tops();
    std::string out;
    // A window without a title still takes its place.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
      out += (it == tops.rbegin() ? "" : "|") + name_of(*it);
    return out;
  }
  if (cmd == "focus") {
    Window w;
    int revert;
    XGetInputFocus(g_display, &w, &revert);
    return w == None || w == PointerRoot ? std::string("none") : name_of(w);
  }
  if (cmd == "pointer") {
    Window root, child;
    int x, y, wx, wy;
    unsigned mask;
    if (XQueryPointer(g_display, DefaultRootWindow(g_display), &root, &child, &x, &y, &wx, &wy,
                      &mask) == 0)
      return "error the pointer is on another screen";
    return std::to_string(x) + " " + std::to_string(y);
  }
  if (cmd == "cursor") return cursor_now();
  if (cmd == "bells") {
    if (g_xkb_event < 0) return "error the X server has no XKB extension";
    take_events();
    return std::to_string(g_bells);
  }
  if (cmd == "touch") {
    int x, y;
    if (!(in >> x >> y)) return "error usage: touch X Y";
    return touch_holder(x, y);
  }
  if (cmd == "fontcursor") {
    unsigned glyph;
    if (!(in >> glyph)) return "error usage: fontcursor GLYPH";
    return font_cursor(glyph);
  }
  bool ok = false;
  if (cmd == "move") {
    int x, y;
    ok = static_cast<bool>(in >> x >> y) &&
         XTestFakeMotionEvent(g_display, -1, x, y, CurrentTime) != 0;
  } else if (cmd == "button") {
    unsigned n;
    std::string how;
    ok = static_cast<bool>(in >> n >> how) && (how == "down" || how == "up") &&
         XTestFakeButtonEvent(g_display, n, how == "down" ? True : False, CurrentTime) != 0;
  } else if (cmd == "click") {
    int x, y;
    unsigned n;
    ok = static_cast<bool>(in >> x >> y >> n) &&
         XTestFakeMotionEvent(g_display, -1, x, y, CurrentTime) != 0 &&
         XTestFakeButtonEvent(g_display, n, True, CurrentTime) != 0 &&
         XTestFakeButtonEvent(g_display, n, False, CurrentTime) != 0;
  } else if (cmd == "key") {
    std::string name, how;
    if (in >> name >> how)
      ok = how == "tap" ? key(name, true) && key(name, false)
                        : (how == "down" || how == "up") && key(name, how == "down");
  } else {
    return "error unknown command: " + cmd;
  }
  if (!ok) return "error " + line;
  XSync(g_display, False);
  return "ok";
}

}  // namespace

// A window that goes while it is looked at (another client destroys it)
// fails that request only: its answer is as if it were not there.
int ignore_error(Display*, XErrorEvent*) { return 0; }

int main(int argc, char** argv) {
  g_display = XOpenDisplay(nullptr);
  XSetErrorHandler(ignore_error);
  if (g_display == nullptr) {
    std::fprintf(stderr, "xprobe: cannot open display %s\n",
                 getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "(unset)");
    return 2;
  }
  int event, error, major, minor;
  if (XTestQueryExtension(g_display, &event, &error, &major, &minor) == 0) {
    std::fprintf(stderr, "xprobe: the X server has no XTest extension\n");
    return 2;
  }
  if (XFixesQueryExtension(g_display, &event, &error) == 0 ||
      XFixesQueryVersion(g_display, &major, &minor) == 0) {
    std::fprintf(stderr, "xprobe: the X server has no XFIXES extension\n");
    return 2;
  }
  int xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion, xkb_error = 0, xkb_opcode = 0;
  if (XkbQueryExtension(g_display, &xkb_opcode, &g_xkb_event, &xkb_error, &xkb_major, &xkb_minor) ==
          0 ||
      XkbSelectEvents(g_display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask) == 0)
    g_xkb_event = -1;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) std::cout << run(argv[i]) << std::endl;
  } else {
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) std::cout << run(line) << std::endl;
  }
  XCloseDisplay(g_display);
  return 0;
}
