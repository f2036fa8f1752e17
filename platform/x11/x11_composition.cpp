// Our headers come before Xlib's (its macros clash with our names).
#include <atomic>
#include <string>

#include "present_internal.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "x11_composition.h"

namespace {

// Written by read() on the presenter's thread and atomic because composited() may be asked from
// another.
std::atomic<bool> g_composited{false};

}  // namespace

namespace xcomp {

Watch::Watch(Display* d) : d_(d) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
  // False creates the atom if no client has named it yet, so a manager that starts later can still
  // be noticed.
  selection_ = XInternAtom(d_, name.c_str(), False);
  int error_base = 0;
  if (XFixesQueryExtension(d_, &event_base_, &error_base) != 0) {
    XFixesSelectSelectionInput(d_, DefaultRootWindow(d_), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    event_base_ = -1;  // read once: no word of later changes
  }
  // Read after selecting: an owner change in between still arrives as an event, where the reverse
  // order could miss it.
  read();
}

bool Watch::handle(const XEvent& ev) {
  if (event_base_ < 0 || ev.type != event_base_ + XFixesSelectionNotify) return false;
  const auto& e = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
  if (e.selection != selection_) return true;
  const bool was = g_composited;
  read();
  // One manager replacing another may leave the answer true both times, and then nothing is
  // announced.
  if (g_composited != was) present::composition_changed();
  return true;
}

void Watch::read() { g_composited = XGetSelectionOwner(d_, selection_) != None; }

}  // namespace xcomp

namespace present {

// The flag keeps its last value when the presenter stops, so running() must hold too.
bool composited() { return running() && g_composited; }

}  // namespace present
