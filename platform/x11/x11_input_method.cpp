// The X input method: what a key types is what the input method says it
// typed, so every layout, dead key and Compose sequence types what it types
// for every other X program; a key the method takes into a composition
// comes as VK_PROCESSKEY, and what it commits without a key of its own as a
// composition's result (present_internal.h).
#include <cstring>

#include "plat/text.h"
#include "plat/wm_input.h"
#include "present_internal.h"
#include "x11_input.h"

#include <X11/keysym.h>

namespace x11in {

namespace {

// The composition drawn at the spot, where the method draws one, in the
// common core fonts.
constexpr const char* kFontSetName = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*,*";

bool is_dead(KeySym ks) { return ks >= XK_dead_grave && ks <= XK_dead_greek; }

}  // namespace

InputMethod::InputMethod(Display* d, Keyboard& keyboard) : d_(d), keyboard_(keyboard) {
  // XMODIFIERS names the method's server; without one, the built-in method.
  if (XSupportsLocale() != False) XSetLocaleModifiers("");
  open();
}

InputMethod::~InputMethod() { drop(); }

void InputMethod::open() {
  if (XSupportsLocale() == False) return;
  im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
  if (im_ == nullptr) {
    XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
    XSetLocaleModifiers("");
  }
  if (im_ == nullptr) return;
  XIMCallback gone{reinterpret_cast<XPointer>(this), destroyed};
  XSetIMValues(im_, XNDestroyCallback, &gone, nullptr);
  // The method draws the composition where the program says (over the
  // spot), or where it likes.
  XIMStyles* styles = nullptr;
  style_ = 0;
  if (XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
    for (XIMStyle want : {XIMStyle{XIMPreeditPosition | XIMStatusNothing}, XIMStyle{XIMPreeditNothing | XIMStatusNothing},
                          XIMStyle{XIMPreeditNone | XIMStatusNone}}) {
      for (unsigned short i = 0; i < styles->count_styles && style_ == 0; ++i)
        if (styles->supported_styles[i] == want) style_ = want;
      if (style_ != 0) break;
    }
    XFree(styles);
  }
  if (style_ == 0) {
    XCloseIM(im_);
    im_ = nullptr;
    return;
  }
  if ((style_ & XIMPreeditPosition) != 0 && fonts_ == nullptr) {
    char** missing = nullptr;
    int count = 0;
    char* fallback = nullptr;
    fonts_ = XCreateFontSet(d_, kFontSetName, &missing, &count, &fallback);
    if (missing != nullptr) XFreeStringList(missing);
  }
  for (auto& [w, c] : contexts_) c.ic = make_context(w);
}

void InputMethod::drop() {
  for (auto& [w, c] : contexts_) {
    if (c.ic != nullptr && im_ != nullptr) XDestroyIC(c.ic);
    c.ic = nullptr;
  }
  if (im_ != nullptr) XCloseIM(im_);
  im_ = nullptr;
  if (fonts_ != nullptr) XFreeFontSet(d_, fonts_);
  fonts_ = nullptr;
}

void InputMethod::instantiated(Display* d, XPointer self, XPointer) {
  auto* me = reinterpret_cast<InputMethod*>(self);
  if (me->im_ != nullptr) return;
  XUnregisterIMInstantiateCallback(d, nullptr, nullptr, nullptr, instantiated, self);
  me->waiting_ = false;
  me->open();
}

void InputMethod::destroyed(XIM, XPointer self, XPointer) {
  // The server went: its contexts went with it. Keys are looked up without
  // a method until a server comes again.
  auto* me = reinterpret_cast<InputMethod*>(self);
  me->im_ = nullptr;
  for (auto& [w, c] : me->contexts_) c.ic = nullptr;
  if (!me->waiting_)
    me->waiting_ = XRegisterIMInstantiateCallback(me->d_, nullptr, nullptr, nullptr, instantiated, self) != False;
}

XIC InputMethod::make_context(::Window w) {
  if (im_ == nullptr) return nullptr;
  XIC ic = nullptr;
  if ((style_ & XIMPreeditPosition) != 0) {
    XPoint spot = contexts_[w].spot;
    XVaNestedList pre = fonts_ != nullptr ? XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fonts_, nullptr)
                                          : XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, w, XNFocusWindow, w, XNPreeditAttributes, pre, nullptr);
    XFree(pre);
  } else {
    ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, w, XNFocusWindow, w, nullptr);
  }
  if (ic == nullptr) return nullptr;
  // The events the method needs of the window, and its focus.
  long filter = 0;
  XGetICValues(ic, XNFilterEvents, &filter, nullptr);
  XWindowAttributes a{};
  if (XGetWindowAttributes(d_, w, &a) != 0) XSelectInput(d_, w, a.your_event_mask | filter | FocusChangeMask);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d_, &focus, &revert);
  if (focus == w) XSetICFocus(ic);
  return ic;
}

void InputMethod::window_made(::Window w) {
  Context& c = contexts_[w];
  c.ic = make_context(w);
  if (c.ic == nullptr) {
    // Focus changes are still wanted when a method comes later.
    XWindowAttributes a{};
    if (XGetWindowAttributes(d_, w, &a) != 0) XSelectInput(d_, w, a.your_event_mask | FocusChangeMask);
  }
}

void InputMethod::window_gone(::Window w) {
  auto it = contexts_.find(w);
  if (it == contexts_.end()) return;
  if (it->second.ic != nullptr) XDestroyIC(it->second.ic);
  contexts_.erase(it);
}

void InputMethod::set_spot(::Window w, int x, int y) {
  auto it = contexts_.find(w);
  if (it == contexts_.end()) return;
  it->second.spot = XPoint{static_cast<short>(x), static_cast<short>(y)};
  if (it->second.ic == nullptr || (style_ & XIMPreeditPosition) == 0) return;
  XVaNestedList pre = XVaCreateNestedList(0, XNSpotLocation, &it->second.spot, nullptr);
  XSetICValues(it->second.ic, XNPreeditAttributes, pre, nullptr);
  XFree(pre);
}

std::u16string InputMethod::lookup(XKeyEvent& e, KeySym* keysym) {
  *keysym = NoSymbol;
  auto it = contexts_.find(e.window);
  XIC ic = it != contexts_.end() ? it->second.ic : nullptr;
  std::string bytes(64, '\0');
  if (ic != nullptr) {
    Status status = 0;
    int n = Xutf8LookupString(ic, &e, bytes.data(), static_cast<int>(bytes.size()), keysym, &status);
    if (status == XBufferOverflow) {
      bytes.assign(static_cast<size_t>(n), '\0');
      n = Xutf8LookupString(ic, &e, bytes.data(), n, keysym, &status);
    }
    if (status != XLookupChars && status != XLookupBoth) n = 0;
    bytes.resize(static_cast<size_t>(std::max(n, 0)));
    return plat::to_utf16(bytes);
  }
  // No method: Latin-1 bytes.
  const int n = XLookupString(&e, bytes.data(), static_cast<int>(bytes.size()), keysym, nullptr);
  std::u16string out;
  for (int i = 0; i < n; ++i) out += static_cast<char16_t>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)]));
  return out;
}

void InputMethod::key(XKeyEvent& e, bool filtered) {
  const bool down = e.type == KeyPress;
  const Keyboard::Key k = keyboard_.key_of(e);
  present::KeyEvent out;
  out.virtual_key = k.vk;
  out.scan = k.scan;
  out.extended = k.extended;
  out.down = down;
  out.alt_gr = k.alt_gr;
  if (down) {
    KeySym ks = NoSymbol;
    out.typed = true;
    if (!filtered) {
      out.text = lookup(e, &ks);
    } else {
      XLookupString(&e, nullptr, 0, &ks, nullptr);
      // The built-in method ends a sequence by putting what it composed
      // back into the queue as a key without a code: it belongs to this key.
      XEvent next;
      if (XEventsQueued(d_, QueuedAlready) > 0) {
        XPeekEvent(d_, &next);
        if (next.type == KeyPress && next.xkey.keycode == 0 && next.xkey.window == e.window) {
          XNextEvent(d_, &next);
          KeySym composed = NoSymbol;
          out.text = lookup(next.xkey, &composed);
        }
      }
      // A key that starts or goes on with a composition is the method's.
      if (out.text.empty() && !is_dead(ks)) out.virtual_key = VK_PROCESSKEY;
    }
  }
  if (out.virtual_key != 0) present::key(out);
}

bool InputMethod::handle(XEvent& ev) {
  if (keyboard_.handle(ev)) return true;
  // The built-in method clears the code of a key that ends a sequence.
  const unsigned code = ev.type == KeyPress || ev.type == KeyRelease ? ev.xkey.keycode : 0;
  const bool filtered = XFilterEvent(&ev, None) != False;
  if (code != 0) ev.xkey.keycode = code;
  switch (ev.type) {
    case FocusIn:
    case FocusOut: {
      auto it = contexts_.find(ev.xfocus.window);
      if (it != contexts_.end() && it->second.ic != nullptr && ev.xfocus.detail != NotifyPointer) {
        if (ev.type == FocusIn)
          XSetICFocus(it->second.ic);
        else
          XUnsetICFocus(it->second.ic);
      }
      return filtered;
    }
    case KeyPress:
      if (ev.xkey.keycode == 0) {
        // Committed by the method on its own.
        if (!filtered) {
          KeySym ks = NoSymbol;
          present::commit(lookup(ev.xkey, &ks));
        }
        return true;
      }
      key(ev.xkey, filtered);
      return true;
    case KeyRelease:
      key(ev.xkey, filtered);
      return true;
    default: return filtered;
  }
}

}  // namespace x11in
