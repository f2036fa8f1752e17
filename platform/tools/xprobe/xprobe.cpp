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
//   pointer               where the server's pointer is -> X Y
//   cursor                the cursor the server shows now -> W H XHOT YHOT DIGEST
//   fontcursor GLYPH      the same for the X font cursor of that glyph number,
//                         shown for a moment through a pointer grab of xprobe's
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;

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

bool key(const std::string& name, bool down) {
  // A layout changed from outside (setxkbmap, xmodmap) is the one to look in.
  XSync(g_display, False);
  while (XPending(g_display) > 0) {
    XEvent ev;
    XNextEvent(g_display, &ev);
    if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
  }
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
    for (Window w : mapped_tops()) {
      if (name_of(w) != title) continue;
      XWindowAttributes a;
      XGetWindowAttributes(g_display, w, &a);
      return std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.width) + " " +
             std::to_string(a.height);
    }
    return "none";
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

int main(int argc, char** argv) {
  g_display = XOpenDisplay(nullptr);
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
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) std::cout << run(argv[i]) << std::endl;
  } else {
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) std::cout << run(line) << std::endl;
  }
  XCloseDisplay(g_display);
  return 0;
}
