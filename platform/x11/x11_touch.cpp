// The presenter's touch screens (x11_input.h): XInput 2.2's touch events
// on our windows become the window manager's touch points.
//
// Our headers come before Xlib's: its macros must not reach them.
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "present_internal.h"

#include "x11_input.h"

#include <X11/extensions/XInput2.h>

namespace x11in {

namespace {

// The presenter's, for the tests' events; it lives as long as the process.
std::atomic<Touch*> g_touch{nullptr};

// A mask of XInput events.
struct Mask {
  // Starts all zero, so the bits for the listed events are the only ones set. mask keeps a pointer
  // to this array, so a copied Mask would still point into the first one.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask;
  Mask(int device, std::initializer_list<int> events) : mask{device, static_cast<int>(sizeof bits), bits} {
    for (int e : events) XISetMask(bits, e);
  }
};

}  // namespace

Touch::Touch(Display* d) : d_(d) {
  int event = 0, error = 0;
  if (XQueryExtension(d_, "XInputExtension", &opcode_, &event, &error) == 0) {
    opcode_ = -1;
  } else {
    // Goes in as the version we speak and comes back as the server's: an answer of 2.0 leaves
    // opcode_ at -1, which turns off window_made and handle.
    int major = 2, minor = 2;
    if (XIQueryVersion(d_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) opcode_ = -1;
  }
  if (opcode_ >= 0) {
    // Touch screens come and go.
    Mask m(XIAllDevices, {XI_HierarchyChanged});
    // Selected before the first load, so that a screen plugged in between the two still brings an
    // event and another load.
    XISelectEvents(d_, DefaultRootWindow(d_), &m.mask, 1);
    load();
  }
  // Set even without the extension: take does not look at opcode_, so feed_touch works there too.
  g_touch = this;
}

void Touch::window_made(::Window w) {
  if (opcode_ < 0) return;
  // The server refuses a selection that names some of these three without the others.
  Mask m(XIAllMasterDevices, {XI_TouchBegin, XI_TouchUpdate, XI_TouchEnd});
  XISelectEvents(d_, w, &m.mask, 1);
}

bool Touch::handle(XEvent& ev) {
  if (opcode_ < 0 || ev.type != GenericEvent || ev.xcookie.extension != opcode_) return false;
  // The event is XInput's even when its data cannot be had, so the caller is still told it was
  // handled.
  if (XGetEventData(d_, &ev.xcookie) == 0) return true;
  switch (ev.xcookie.evtype) {
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd: {
      const auto* e = static_cast<const XIDeviceEvent*>(ev.xcookie.data);
      // The selection is on master devices, so sourceid is what names the physical screen; detail
      // is the touch's own number.
      take(e->evtype, e->sourceid, static_cast<unsigned>(e->detail), e->root_x, e->root_y);
      break;
    }
    case XI_HierarchyChanged: load(); break;
    default: break;
  }
  XFreeEventData(d_, &ev.xcookie);
  return true;
}

void Touch::take(int evtype, int device, unsigned touch, double root_x, double root_y) {
  {
    // Held for the lookup alone, so present::touch runs without it.
    std::lock_guard<std::mutex> g(lock_);
    auto it = assumed_.find(device);
    if (it == assumed_.end()) it = direct_.find(device);
    if (it == direct_.end() || !it->second) return;
  }
  int phase;
  switch (evtype) {
    case XI_TouchBegin: phase = present::kTouchDown; break;
    case XI_TouchUpdate: phase = present::kTouchMove; break;
    case XI_TouchEnd: phase = present::kTouchUp; break;
    default: return;
  }
  // Halves round away from zero: 10.5 becomes 11, -0.5 becomes -1.
  present::touch(touch, phase, static_cast<int>(std::lround(root_x)), static_cast<int>(std::lround(root_y)));
}

void Touch::assume(int device, bool direct) {
  std::lock_guard<std::mutex> g(lock_);
  // Outlasts a change of devices, as load replaces direct_ alone.
  assumed_[device] = direct;
}

void Touch::load() {
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(d_, XIAllDevices, &count);
  std::map<int, bool> found;
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < info[i].num_classes; ++c)
      if (info[i].classes[c]->type == XITouchClass)
        found[info[i].deviceid] = reinterpret_cast<const XITouchClassInfo*>(info[i].classes[c])->mode == XIDirectTouch;
  if (info != nullptr) XIFreeDeviceInfo(info);
  std::lock_guard<std::mutex> g(lock_);
  // A failed query leaves found empty, and so no device direct. The old map is freed after the
  // lock is let go, as found was declared before it.
  direct_.swap(found);
}

}  // namespace x11in

namespace present {

// True means the event reached take, not that a touch came of it: with direct false it is dropped
// there.
bool feed_touch(int evtype, int device, bool direct, unsigned touch, double root_x, double root_y) {
  if (!running()) return false;
  x11in::Touch* t = x11in::g_touch.load();
  if (t == nullptr) return false;
  t->assume(device, direct);
  t->take(evtype, device, touch, root_x, root_y);
  return true;
}

}  // namespace present
