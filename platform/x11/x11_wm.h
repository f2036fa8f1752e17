// Between the X11 presenter and the desktop's window manager (x11_wm.cpp):
// what our top-level windows tell the manager (ICCCM and EWMH hints), what
// its word means for them, the monitors and their work areas, and what the
// presenter does itself when no manager runs. Private to the presenter's
// files; Xlib comes after our headers in each.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "present_internal.h"

namespace xdesk {

/// One of our top-level windows on the X side.
struct Win {
  ::Window xid = 0;
  present::Rect rect;     // where the X server has it (root coordinates)
  bool mapped = false;    // we asked for it to show
  bool viewable = false;  // it shows (MapNotify came)
  std::string title;
  bool managed = false;   // an ordinary top-level window, not override-redirect
  bool described = false; // its hints are set
  present::Top seen;      // the window as the last scene had it
  bool iconic = false;    // as the manager has it
  bool maximized = false;
  std::vector<present::Rect> asked;  // our geometry requests not yet answered
  int asked_iconic = -1;  // a state we asked for and the manager has not shown yet (-1: none)
  int asked_maximized = -1;
  std::uintptr_t icon = 0;
};

/// A drag a thread hands to the manager (present::note_move_size).
struct MoveSize {
  std::uintptr_t id;
  int x, y, edge;
};

class Desktop {
 public:
  Desktop(Display* d, ::Window root);

  /// Watches the root window (the manager coming and going, its work
  /// area, the monitors) and reads what is there now.
  void begin();
  /// Whether a window manager runs (_NET_SUPPORTING_WM_CHECK).
  bool manager() const { return wm_check_ != 0; }
  /// Whether it moves and sizes windows for our drags.
  bool moves() const;

  /// The attributes a new X window for the window takes.
  void attributes(const present::Top& t, XSetWindowAttributes& a, unsigned long& mask) const;
  /// A new X window made for the window (not mapped yet).
  void adopt(const present::Top& t, ::Window xid);
  /// Brings the X window in line with the scene's window (hints, title,
  /// state, place, mapping), leaving alone what the manager's word about it
  /// still waits to reach the program (pending). True when the whole
  /// window must be drawn anew.
  bool sync(const present::Top& t, const std::set<std::uintptr_t>& pending);
  /// Forgets the window; its X window is the caller's to destroy.
  ::Window drop(std::uintptr_t id);
  const Win* find(std::uintptr_t id) const;
  std::uintptr_t id_of(::Window xid) const;
  /// Our managed windows that we mapped.
  std::set<std::uintptr_t> managed_shown() const;

  /// Stacks the shown windows as the scene orders them (top first).
  void restack(const std::vector<std::uintptr_t>& top_first);
  /// The input focus follows the scene's active window where the program
  /// moved it.
  void focus(std::uintptr_t active);
  /// Hands a drag to the manager.
  void move_size(const MoveSize& m);
  /// The program answers the manager's ping.
  void pong(std::uintptr_t id, unsigned long stamp);

  /// Takes what an event means for the desktop. Input events stay the
  /// presenter's as well.
  void handle(const XEvent& ev);
  /// After a batch of events: what they changed reaches the program.
  void settle();
  /// The manager's moves and states that came, for the program to take.
  std::map<std::uintptr_t, present::Rect> take_moved() { return std::exchange(moved_, {}); }
  std::map<std::uintptr_t, std::pair<bool, bool>> take_states() { return std::exchange(states_, {}); }
  /// Windows with a word of the manager not yet handed to the program: no
  /// request may answer the program's older state meanwhile.
  void add_untold(std::set<std::uintptr_t>& ids) const {
    for (const auto& [id, r] : moved_) ids.insert(id);
    for (const auto& [id, s] : states_) ids.insert(id);
  }

  // The atoms, in the order of the name table in x11_wm.cpp.
  enum Name : int {
    kWmProtocols, kWmDeleteWindow, kWmTakeFocus, kNetWmPing, kWmState, kNetWmName, kUtf8String,
    kNetWmPid, kNetWmWindowType, kTypeNormal, kTypeDialog, kTypeUtility, kTypeSplash,
    kTypePopupMenu, kTypeDropdownMenu, kTypeTooltip, kTypeDnd, kNetWmState, kStateModal,
    kStateMaxVert, kStateMaxHorz, kNetWmIcon, kMotifWmHints, kNetSupportingWmCheck,
    kNetSupported, kNetActiveWindow, kNetMoveResize, kNetWorkarea, kNetCurrentDesktop,
    kNetWmUserTime, kAtomCount
  };

 private:
  Atom atom(Name n) const { return atoms_[n]; }
  bool supports(Name n) const;
  void read_manager();
  void read_monitors();
  void describe(Win& w, const present::Top& t);
  void name(Win& w, const std::string& title);
  void set_type(const Win& w, const present::Top& t);
  void set_size_hints(const Win& w, const present::Top& t);
  void set_transient(const Win& w, const present::Top& t);
  void set_wm_hints(const Win& w, const present::Top& t);
  void set_icon(Win& w, const present::Top& t);
  void set_state_property(const Win& w, const present::Top& t);
  void change_state(const Win& w, Name first, Name second, bool on);
  void read_state(Win& w, std::uintptr_t id);
  void send_to_root(::Window about, Atom type, long a, long b, long c, long d, long e);
  present::Rect root_rect(const Win& w, const XConfigureEvent* c) const;
  void try_focus();
  void end_drag();
  void note_user_time(Time t) {
    if (t != CurrentTime) user_time_ = t;
  }

  Display* d_;
  ::Window root_;
  Atom atoms_[kAtomCount] = {};
  ::Window wm_check_ = 0;           // the manager's check window; 0: none runs
  std::vector<Atom> supported_;     // _NET_SUPPORTED
  int randr_event_ = -1;
  std::string host_;
  std::map<std::uintptr_t, Win> wins_;
  std::map<::Window, std::uintptr_t> by_xid_;
  Time user_time_ = CurrentTime;    // of the last input the user gave us
  // Focus: which of ours has the X input focus, what the program was told
  // of it, the scene's active window, and one to focus once it shows.
  std::uintptr_t x_focus_ = 0, told_focus_ = 0, active_seen_ = 0, focus_wanted_ = 0;
  bool focused_ = false;            // without a manager: we gave the focus
  std::uintptr_t top_managed_ = 0;  // the scene's top managed window last time
  bool raise_popups_ = false;
  std::vector<::Window> order_;     // shown windows top first, as last stacked
  std::map<std::uintptr_t, present::Rect> moved_;
  std::map<std::uintptr_t, std::pair<bool, bool>> states_;
  // A drag handed to the manager, and whether its pointer grab was seen.
  std::uintptr_t drag_ = 0;
  bool drag_grabbed_ = false;
};

}  // namespace xdesk
