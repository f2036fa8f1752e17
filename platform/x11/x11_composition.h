// Whether an X compositing manager runs on the screen: it owns the
// selection _NET_WM_CM_S<screen>. The presenter's thread makes the watch
// and hands it every event.
#pragma once

#include <X11/Xlib.h>

namespace xcomp {

class Watch {
 public:
  /// Reads the selection's owner now and, where the server has XFixes,
  /// asks to hear of each change.
  explicit Watch(Display* d);
  /// True for an event of the watch's own; a change of the answer tells
  /// every top-level window.
  bool handle(const XEvent& ev);

 private:
  void read();

  Display* d_;
  Atom selection_ = None;
  int event_base_ = -1;  // XFixes's; -1 without it
};

}  // namespace xcomp
