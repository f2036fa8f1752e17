// Window classes, windows, their tree and geometry, properties and the
// default window procedure.
//
// The table lock is never held while a procedure runs, so a procedure may
// create, destroy, post and send freely; every message below goes through
// SendMessageW, which reads the procedure at the moment of the call (a CBT
// hook may replace it while the window is made).
#include <algorithm>
#include <cstring>

#include "plat/atom.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/wm_hook.h"
#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace wm {

// Callers take m.lock themselves. It is a plain std::mutex, so a function that locks it must not
// be called by code already holding it, or the thread deadlocks. Helpers here that take a Manager&
// expect it held, while the Win32 entry points take it on their own.
Manager& manager() {
  static Manager* m = new Manager;  // lives to the very end: threads end after static destructors
  return *m;
}

// Only ASCII letters are folded: "EDIT" and "Edit" both give "edit", while an accented capital
// stays as it is. The text must not be null and is read up to its first zero.
std::u16string fold(const char16_t* text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(*text >= u'A' && *text <= u'Z' ? *text + 32 : *text);
  return out;
}

namespace {

// Works out to 65534 / 4 - 1 = 16382 slots. The last one, slot 16381, gets the handle 16382 * 4 +
// 2 = 65530, which still fits in 16 bits.
constexpr size_t kMaxWindows = (0x10000 - 2) / 4 - 1;  // every value stays below 0x10000
// Below this many slots, a freed slot behind the cursor is left alone and the table grows instead,
// which delays the return of an old handle value.
constexpr size_t kWrapAfter = 1024;
constexpr ATOM kFirstClassAtom = 0xC000;
// The limit applies separately to the class bytes and the window bytes; exactly 40000 is still
// accepted.
constexpr int kMaxExtraBytes = 40000;

// Handles run 6, 10, 14 and so on: 6 / 4 - 1 gives slot 0 and 10 / 4 - 1 gives slot 1. A value
// with other low bits, too small or above 16 bits is refused and leaves `slot` unwritten. The slot
// may still lie beyond the table or be empty, so callers test that themselves.
bool slot_of(HWND window, size_t& slot) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(window);
  if (v < 6 || (v & 3) != 2 || v >= 0x10000) return false;
  slot = v / 4 - 1;
  return true;
}

// The inverse of slot_of: slot 0 becomes 6. The low two bits are 10 in binary, the pattern slot_of
// checks for.
HWND hwnd_of(size_t slot) { return reinterpret_cast<HWND>((slot + 1) * 4 + 2); }

// Null counts as an atom by this test, so callers check for null before they use it.
bool is_atom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Lock held.
Class* find_class(Manager& m, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  if (is_atom(name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : m.classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  // Both sides are folded, so names match whatever the case of their ASCII letters. The classes
  // are held by pointer, so the result stays good when the list grows.
  const std::u16string folded = fold(name);
  for (auto& c : m.classes)
    if (c->folded == folded) return c.get();
  return nullptr;
}

// Lock held. The window, or null with ERROR_INVALID_WINDOW_HANDLE.
Window* checked(Manager& m, HWND window) {
  Window* w = find(m, window);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The parent link decides, not the WS_CHILD style bit. An owned window has an owner but no parent,
// so it counts as top-level here.
bool is_child(const Window* w) { return w->parent != nullptr; }

// Lock held. The sibling list a window lives in, or null (message-only).
std::vector<HWND>* siblings(Manager& m, const Window* w) {
  if (w->parent != nullptr) {
    Window* p = find(m, w->parent);
    return p != nullptr ? &p->children : nullptr;
  }
  return w->message_only ? nullptr : &m.tops;
}

void erase_from(std::vector<HWND>& list, HWND window) {
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// This style bit is the only record of membership in the topmost band. order_top counts the
// windows carrying it at the front of m.tops, so the bit and the order have to agree.
bool is_topmost(const Window* w) { return (w->ex_style & WS_EX_TOPMOST) != 0; }

// Lock held. Whether `owner` owns the window, directly or through owners.
bool owned_by(Manager& m, const Window* w, HWND owner) {
  // The walk starts at the owner, so a window does not count as owned by itself through this test
  // alone. It ends at the first owner that is null or no longer exists.
  for (const Window* o = find(m, w->owner); o != nullptr; o = find(m, o->owner))
    if (o->self == owner) return true;
  return false;
}

// Lock held. The windows `owner` owns, front first, each with the windows
// it owns (and theirs) just in front of it, siblings in their z-order; the
// owner of a topmost window takes them into the band. A window whose owner
// changed (GWLP_HWNDPARENT) thus regains its place in front of it.
void owned_in_front(Manager& m, HWND owner, bool topmost, size_t depth, std::vector<HWND>& out) {
  // Each call goes one owner deeper, so the number of top-level windows, which order_top passes
  // in, is enough for the longest chain and bounds the recursion.
  if (depth == 0) return;
  for (HWND h : m.tops) {
    Window* o = find(m, h);
    if (o == nullptr || o->owner != owner || h == owner) continue;
    if (topmost)
      o->ex_style |= WS_EX_TOPMOST;
    else if (is_topmost(o))
      continue;  // already above, in the band
    // The windows that h owns go into the list before h does. If A owns B and B owns C, the result
    // for A is C, B, and order_top inserts it ahead of A to give C, B, A.
    owned_in_front(m, h, topmost, depth - 1, out);
    out.push_back(h);
  }
}

// Lock held. Puts a top-level window at `after` (HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a top-level window) in the order, the
// topmost band kept above the rest; unless `alone`, the windows it owns
// follow it to just above it, keeping their order.
void order_top(Manager& m, Window* w, HWND after, bool alone) {
  if (after == HWND_NOTOPMOST && !is_topmost(w)) return;  // already out of the band: stays put
  // A raised owned window brings its root owner's group along, itself on top.
  if (after == HWND_TOP && !alone && find(m, w->owner) != nullptr) {
    // With the order X, A, B, R, where R owns A and B, raising B first brings the group forward as
    // A, B, R, X. The rest of this call then moves B to the front: B, A, R, X. The root has no
    // living owner, so the inner call does not come back here.
    Window* root = find(m, w->owner);
    while (find(m, root->owner) != nullptr) root = find(m, root->owner);
    order_top(m, root, HWND_TOP, false);
  }
  // The bit changes before the band is counted and the place chosen, since is_topmost(w) steers
  // both limits below.
  if (after == HWND_TOPMOST)
    w->ex_style |= WS_EX_TOPMOST;
  else if (after == HWND_NOTOPMOST || after == HWND_BOTTOM)
    w->ex_style &= ~WS_EX_TOPMOST;
  // The window leaves the list first, so the positions worked out below are positions in the list
  // without it and can be passed straight to insert.
  erase_from(m.tops, w->self);
  // Counts the topmost windows, which stand together at the front. Each handle in m.tops must name
  // a living window here, because the result of find is used unchecked.
  size_t band = 0;
  while (band < m.tops.size() && is_topmost(find(m, m.tops[band]))) ++band;
  const size_t top = is_topmost(w) ? 0 : band;
  size_t at = top;
  if (after == HWND_BOTTOM) {
    // An owned window never goes below its owner: it lands just above it.
    at = m.tops.size();
    if (auto owner = std::find(m.tops.begin(), m.tops.end(), w->owner); owner != m.tops.end())
      at = std::max(static_cast<size_t>(owner - m.tops.begin()), is_topmost(w) ? size_t{0} : band);
  } else if (auto it = std::find(m.tops.begin(), m.tops.end(), after); it != m.tops.end()) {
    // Just behind the window named by `after`, then pulled to the right side of the band's edge.
    // With two topmost windows, a normal window asked to go behind the first gets 1 and is moved
    // on to 2; a topmost one asked to go behind position 4 is held at 2.
    at = static_cast<size_t>(it - m.tops.begin()) + 1;
    at = is_topmost(w) ? std::min(at, band) : std::max(at, band);
  }
  m.tops.insert(m.tops.begin() + static_cast<std::ptrdiff_t>(at), w->self);
  if (alone) return;
  // The owned windows are gathered from the order as it stands, taken out, and put back directly
  // in front of the window. The insertion point is searched for again because the erasures shift
  // positions.
  std::vector<HWND> owned;
  owned_in_front(m, w->self, is_topmost(w), m.tops.size(), owned);
  for (HWND h : owned) erase_from(m.tops, h);
  m.tops.insert(std::find(m.tops.begin(), m.tops.end(), w->self), owned.begin(), owned.end());
}

// Lock held. The window and its descendants, parents before children.
void subtree(Manager& m, HWND window, std::vector<HWND>& out) {
  // The window itself is the first entry. EnumChildWindows skips it by starting at 1, and
  // DestroyWindow walks the list backwards to reach children before their parents.
  out.push_back(window);
  if (Window* w = find(m, window))
    for (HWND c : w->children) subtree(m, c, out);
}

// An empty or inverted rectangle adds nothing, so callers may pass strips that turn out to have no
// width or height. The region is in client coordinates.
void add_rect(Window* w, const RECT& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  w->update = rgn::combine(w->update, rgn::from_rect(r), rgn::Op::Or);
}

RECT client_of(const Window* w) { return client_size(w); }

// Lock held: the whole client area needs painting, and so do the shown
// children's, which show with it.
void invalidate_all(Manager& m, Window* w) {
  // The window's own visibility is left to the caller. A hidden child is skipped with everything
  // under it, and an empty client area leaves the erase flag as it was.
  add_rect(w, client_of(w));
  if (!w->update.empty()) w->erase = true;
  note_update(m, w);
  for (HWND c : w->children)
    if (Window* cw = find(m, c); cw != nullptr && (cw->style & WS_VISIBLE) != 0)
      invalidate_all(m, cw);
}

ATOM register_class(const WNDCLASSEXW& info) {
  // The class name must be text: null, an atom value and an empty string are refused. The atom
  // test comes before the first character is read, since an atom value is no address. Negative
  // extra sizes are refused because they are converted to size_t further down.
  if (info.lpfnWndProc == nullptr || info.lpszClassName == nullptr ||
      (!is_atom(info.lpszClassName) && info.lpszClassName[0] == 0) || is_atom(info.lpszClassName) ||
      info.cbClsExtra < 0 || info.cbWndExtra < 0 || info.cbClsExtra > kMaxExtraBytes ||
      info.cbWndExtra > kMaxExtraBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Manager& m = manager();
  // The lock covers both the search for the name and the insertion, so two threads cannot register
  // the same class at once.
  std::lock_guard<std::mutex> g(m.lock);
  if (find_class(m, info.lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms run from 0xC000 to 0xFFFF, which leaves room for 16384 classes.
  if (m.classes.size() >= 0x10000u - kFirstClassAtom) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  auto c = std::make_unique<Class>();
  c->name = info.lpszClassName;
  c->folded = fold(info.lpszClassName);
  c->info = info;
  c->info.lpszClassName = nullptr;  // the caller's text may go; the name is kept above
  c->info.lpszMenuName = nullptr;
  // The atom comes from the place in the list: the first class gets 0xC000, the third 0xC002.
  // Atoms stay unique only as long as classes are appended and none is taken out.
  c->atom = static_cast<ATOM>(kFirstClassAtom + m.classes.size());
  c->extra.assign(static_cast<size_t>(info.cbClsExtra), 0);
  // Read before the move below, which leaves `c` empty.
  const ATOM atom = c->atom;
  m.classes.push_back(std::move(c));
  return atom;
}

// WM_SIZE with the client size, WM_MOVE with the client origin in the
// parent's client coordinates.
void send_size_move(HWND window) {
  // The numbers are copied under the lock and the messages sent after it is released, since the
  // procedure may call functions that take the lock. A child at x 10 whose client area starts 2 in
  // reports a WM_MOVE x of 12.
  RECT c{};
  POINT at{};
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) return;
    c = client_size(w);
    at = POINT{w->rect.left + w->client.left, w->rect.top + w->client.top};
  }
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  SendMessageW(window, WM_MOVE, 0, MAKELPARAM(at.x, at.y));
}

// Lock held: keeps what WM_NCCALCSIZE gave (parent coordinates) as the
// client area, inside the window.
void keep_client(Window* w, const RECT& calc) {
  // The result is stored relative to the window's corner. For a window at (100,50)-(300,150), a
  // calculated (104,70)-(296,146) becomes (4,20)-(196,96). w->rect must already be the new one,
  // and its sides must not be inverted, for clamp needs a valid range.
  const LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT c{calc.left - w->rect.left, calc.top - w->rect.top, calc.right - w->rect.left, calc.bottom - w->rect.top};
  c.left = std::clamp<LONG>(c.left, 0, width);
  c.top = std::clamp<LONG>(c.top, 0, height);
  // Left and top are settled first because they are the lower bounds here; a client area turned
  // inside out by the procedure becomes empty instead of negative.
  c.right = std::clamp<LONG>(c.right, c.left, width);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
  w->client = c;
}

}  // namespace

// Lock held. Does the raise on the real list, compares, and puts the saved order back. The answer
// thus takes in the owner groups and the topmost band without repeating order_top's rules.
bool raise_moves(Manager& m, Window* w) {
  const std::vector<HWND> before = m.tops;
  order_top(m, w, HWND_TOP, false);
  const bool moved = m.tops != before;
  m.tops = before;
  return moved;
}

void notify_parents(HWND child, WORD event, const POINT* pointer) {
  struct To {
    HWND window;
    LPARAM lparam;
  };
  // The receivers are gathered under the lock and messaged after it, as their procedures may
  // change the tree. Changes made by one receiver do not alter who else is told.
  std::vector<To> to;
  WPARAM wparam = 0;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    const Window* at = find(m, child);
    if (at == nullptr) return;
    // The high word carries the child's id for creation and destruction, but 0 when a pointer
    // position is passed.
    wparam = MAKEWPARAM(event, pointer == nullptr ? static_cast<WORD>(at->id) : 0);
    // The style is tested on each window on the way up, so a parent with WS_EX_NOPARENTNOTIFY is
    // told itself but stops the message from going further.
    while (at->parent != nullptr && (at->ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
      const Window* p = find(m, at->parent);
      if (p == nullptr) break;
      LPARAM lparam = reinterpret_cast<LPARAM>(child);
      if (pointer != nullptr) {
        // The pointer comes in screen coordinates and each receiver gets its own client
        // coordinates: (120,80) on the screen is (20,30) for a parent whose client area starts at
        // (100,50).
        const POINT o = origin(m, p);
        lparam = MAKELPARAM(pointer->x - o.x, pointer->y - o.y);
      }
      to.push_back(To{p->self, lparam});
      at = p;
    }
  }
  for (const To& t : to) SendMessageW(t.window, WM_PARENTNOTIFY, wparam, t.lparam);
}

// Lock held. Gives null for a null or malformed handle and for an empty slot. A handle carries no
// generation count, so an old value finds whatever window holds the slot now; CreateWindowExW
// therefore reuses slots late.
Window* find(Manager& m, HWND window) {
  size_t slot;
  if (!slot_of(window, slot) || slot >= m.slots.size()) return nullptr;
  return m.slots[slot].get();
}

// Lock held. The screen position of the client area's corner, summed up the parent chain. A
// top-level window at (100,50) with its client area 4 in and 20 down, holding a frameless child at
// (10,10), gives (114,80) for the child.
POINT origin(Manager& m, const Window* w) {
  POINT p{0, 0};
  for (const Window* at = w; at != nullptr; at = at->parent != nullptr ? find(m, at->parent) : nullptr) {
    p.x += at->rect.left + at->client.left;
    p.y += at->rect.top + at->client.top;
  }
  return p;
}

// Lock held. One hidden ancestor hides the window. Owners do not count, and a null window gives
// true, so callers check for null first.
bool is_visible(Manager& m, const Window* w) {
  for (const Window* at = w; at != nullptr; at = at->parent != nullptr ? find(m, at->parent) : nullptr)
    if ((at->style & WS_VISIBLE) == 0) return false;
  return true;
}

// Lock held. A window contains itself, which SetParent relies on and IsChild rules out. Only
// parent links are followed, not owners.
bool contains(Manager& m, HWND outer, HWND inner) {
  for (const Window* at = find(m, inner); at != nullptr; at = find(m, at->parent))
    if (at->self == outer) return true;
  return false;
}

// Lock held. Takes the windows out of the lists, owner links and queues that could still name
// them, then hands the objects back so the caller decides when they are freed. A handle with no
// window, or one listed twice, is passed over.
std::vector<std::unique_ptr<Window>> unlink(Manager& m, const std::vector<HWND>& windows) {
  std::vector<std::unique_ptr<Window>> gone;
  for (HWND h : windows) {
    size_t slot;
    if (!slot_of(h, slot) || slot >= m.slots.size() || !m.slots[slot]) continue;
    Window* w = m.slots[slot].get();
    if (std::vector<HWND>* list = siblings(m, w)) erase_from(*list, h);
    // Children that stay (another thread's windows under a parent that
    // goes with its thread) become top-level windows.
    for (HWND c : w->children) {
      if (Window* cw = find(m, c); cw != nullptr && std::find(windows.begin(), windows.end(), c) == windows.end()) {
        // The parent link goes first, making the window top-level, and then order_top gives it a
        // place in m.tops. The dying window has already left that list, so the order is built from
        // living windows.
        cw->parent = nullptr;
        order_top(m, cw, HWND_TOP, true);
      }
    }
    // Owner links to the window are cleared in the whole table, for the handle value may later
    // belong to a different window.
    for (auto& other : m.slots)
      if (other && other->owner == h) other->owner = nullptr;
    Queue& q = *w->queue;
    auto& posted = q.posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [h](const MSG& msg) { return msg.hwnd == h; }),
                 posted.end());
    auto& input = q.input;
    input.erase(std::remove_if(input.begin(), input.end(), [h](const InputMsg& i) { return i.msg.hwnd == h; }),
                input.end());
    // Sent messages still waiting here will not reach a procedure. Each is marked done and its
    // sender woken, so a thread waiting for the answer is released.
    for (auto it = q.sent.begin(); it != q.sent.end();) {
      if ((*it)->hwnd != h) {
        ++it;
        continue;
      }
      (*it)->done = true;
      if ((*it)->sender) (*it)->sender->wake(0);
      it = q.sent.erase(it);
    }
    drop_timers(q, h);
    forget_input_of(m, h);
    // Moving the pointer out empties the slot: find fails for this handle from now on, and the
    // slot is free to be handed out again.
    gone.push_back(std::move(m.slots[slot]));
  }
  return gone;
}

}  // namespace wm

using namespace wm;

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (window_class == nullptr || window_class->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*window_class);
}

ATOM RegisterClassW(const WNDCLASSW* window_class) {
  if (window_class == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Widened to the extended form so both entry points share the same checks. Zero initialisation
  // leaves the small icon, which the older structure lacks, null.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = window_class->style;
  ex.lpfnWndProc = window_class->lpfnWndProc;
  ex.cbClsExtra = window_class->cbClsExtra;
  ex.cbWndExtra = window_class->cbWndExtra;
  ex.hInstance = window_class->hInstance;
  ex.hIcon = window_class->hIcon;
  ex.hCursor = window_class->hCursor;
  ex.hbrBackground = window_class->hbrBackground;
  ex.lpszMenuName = window_class->lpszMenuName;
  ex.lpszClassName = window_class->lpszClassName;
  return register_class(ex);
}

// The class is looked up before `out` is checked, so an unknown class is the error reported when
// both are wrong. The returned name points into the class record and is not a copy.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out) {
  WNDCLASSEXW ex{};
  if (GetClassInfoExW(instance, class_name, &ex) == 0) return FALSE;
  if (out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = WNDCLASSW{ex.style,     ex.lpfnWndProc, ex.cbClsExtra,     ex.cbWndExtra, ex.hInstance,
                   ex.hIcon,     ex.hCursor,     ex.hbrBackground, nullptr,       ex.lpszClassName};
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR class_name, WNDCLASSEXW* out) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Class* c = find_class(m, class_name);
  if (c == nullptr || out == nullptr) {
    SetLastError(c == nullptr ? ERROR_CANNOT_FIND_WND_CLASS : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = c->info;
  out->cbSize = sizeof(WNDCLASSEXW);
  out->lpszMenuName = nullptr;
  out->lpszClassName = c->name.c_str();
  // The atom serves as the true result; it is at least 0xC000, so it cannot be mistaken for
  // failure.
  return c->atom;
}

int GetClassNameW(HWND window, LPWSTR buffer, int size) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One place is kept for the ending zero. "Button" with a size of 4 gives "But" and returns 3.
  const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
  std::copy_n(w->cls->name.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  if (index == GCW_ATOM) return w->cls->atom;
  if (index == GCL_STYLE) return w->cls->info.style;
  if (index == GCLP_HBRBACKGROUND) return reinterpret_cast<ULONG_PTR>(w->cls->info.hbrBackground);
  // An index from 0 up is a byte offset into the class's extra bytes, and the whole value must
  // fit. With 16 bytes and 8-byte pointers, offset 8 is the last that works. memcpy is used since
  // the offset need not be aligned.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= w->cls->extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, w->cls->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Only the style can be set. It lives in the class record that its windows share, so the change
// reaches all windows of the class, for example in SetWindowPos's CS_HREDRAW test. A result of 0
// can be a failure or an old style of 0.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  if (index != GCL_STYLE) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  const ULONG_PTR before = w->cls->info.style;
  w->cls->info.style = static_cast<UINT>(value);
  return before;
}

// The window enters the table first, so its handle already works while the hook and the procedure
// run. Then come the CBT hook, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE and, if visible, the showing
// messages. The lock is dropped around each of these, so the window is looked up again afterwards.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // A default x settles y as well, and a default width settles the height; whatever was passed for
  // the second value is dropped.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (height == CW_USEDEFAULT) height = 0;
  Manager& m = manager();
  HWND window = nullptr;
  RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // WS_POPUP wins when both bits are set: such a window is owned by `parent` and not placed inside
  // it.
  const bool child = (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
  if (!child && parent != HWND_MESSAGE) present::start();  // the first top-level window brings the display
  BOOL cues = FALSE;
  // If the setting cannot be read, the keyboard cues are shown, which means a ui_state with no
  // hide bits.
  if (!SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0)) cues = TRUE;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Class* cls = find_class(m, class_name);
    if (cls == nullptr) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Window* parent_window = nullptr;
    if (parent != nullptr && parent != HWND_MESSAGE) {
      parent_window = checked(m, parent);
      if (parent_window == nullptr) return nullptr;
    } else if (child && parent == nullptr) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    // Free slots after the cursor first, then growth before wrapping, so a
    // value comes back only after many others were handed out.
    size_t slot = m.slots.size();
    for (size_t s = m.next; s < m.slots.size(); ++s) {
      if (!m.slots[s]) {
        slot = s;
        break;
      }
    }
    // The free slots behind the cursor are tried only once the table has reached kWrapAfter. With
    // 10 slots, slot 3 free and the cursor at 10, the new window gets slot 10 and not 3.
    if (slot == m.slots.size() && m.slots.size() >= kWrapAfter) {
      for (size_t s = 0; s < m.slots.size(); ++s) {
        if (!m.slots[s]) {
          slot = s;
          break;
        }
      }
    }
    if (slot == m.slots.size()) {
      if (m.slots.size() >= kMaxWindows) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
      }
      m.slots.emplace_back();
    }
    window = hwnd_of(slot);
    auto w = std::make_unique<Window>();
    w->self = window;
    w->cls = cls;
    w->proc = cls->info.lpfnWndProc;
    w->title = window_name != nullptr ? window_name : u"";
    // Ties the window to the creating thread: its messages go to this queue, and DestroyWindow
    // accepts calls only from that thread.
    w->queue = own_queue(m);
    w->message_only = parent == HWND_MESSAGE;
    w->style = style;
    w->ex_style = ex_style;
    w->instance = instance;
    w->rect = rect;
    w->client = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    w->extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
    w->ui_state = cues ? 0 : UISF_HIDEFOCUS | UISF_HIDEACCEL;
    if (parent_window != nullptr && child) {
      w->ui_state = parent_window->ui_state;
      w->parent = parent;
      w->id = reinterpret_cast<LONG_PTR>(menu);
      // The front of the list is the top of the z-order, so a new child starts above its siblings.
      parent_window->children.insert(parent_window->children.begin(), window);
    } else {
      if (parent_window != nullptr) {
        // The owner of an owned window is always a top-level window.
        Window* root = parent_window;
        while (root->parent != nullptr) root = find(m, root->parent);
        w->owner = root->self;
        // The topmost bit is inherited from the owner before order_top runs, because order_top
        // picks the band by it.
        if (is_topmost(root)) w->ex_style |= WS_EX_TOPMOST;
      }
      // The handle goes into m.tops while its slot is still empty. That works because order_top
      // with `alone` set does not look the new handle up, and the slot is filled below before the
      // lock is released.
      if (!w->message_only) order_top(m, w.get(), HWND_TOP, true);
    }
    m.slots[slot] = std::move(w);
    m.next = slot + 1;
  }

  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  CBT_CREATEWNDW cbt{&cs, HWND_TOP};
  // A nonzero answer refuses the window. It has had no message yet, so it is taken out of the
  // table without WM_DESTROY or WM_NCDESTROY.
  if (call_hooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&cbt)) != 0) {
    std::lock_guard<std::mutex> g(m.lock);
    auto gone = unlink(m, {window});
    return nullptr;
  }
  const LPARAM create = reinterpret_cast<LPARAM>(&cs);
  // A refusal here is answered with WM_NCDESTROY alone, since WM_CREATE has not run. The default
  // procedure returns TRUE for WM_NCCREATE, so creation depends on the message being passed on or
  // answered.
  if (SendMessageW(window, WM_NCCREATE, 0, create) == FALSE) {
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::mutex> g(m.lock);
    auto gone = unlink(m, {window});
    return nullptr;
  }
  // With FALSE as wparam the message carries a single rectangle: the window's on the way in, the
  // client area's on the way out, both in the parent's coordinates.
  RECT calc = rect;
  SendMessageW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (Window* w = find(m, window)) keep_client(w, calc);
  }
  // From WM_CREATE on, a failure goes through the full DestroyWindow, so the procedure can release
  // what it has already set up.
  if (SendMessageW(window, WM_CREATE, 0, create) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (!IsWindow(window)) return nullptr;  // destroyed by its own creation
  if ((style & WS_VISIBLE) != 0) {
    SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
    // The style has held WS_VISIBLE since the window was entered, so this only announces it. The
    // no-size and no-move flags keep DefWindowProcW from sending WM_SIZE and WM_MOVE;
    // send_size_move below sends them for shown and hidden windows alike.
    WINDOWPOS pos{window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE};
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    {
      std::lock_guard<std::mutex> g(m.lock);
      if (Window* w = find(m, window)) invalidate_all(m, w);
    }
    repaint_frame(window);
  }
  send_size_move(window);
  if (child) notify_parents(window, WM_CREATE, nullptr);
  if ((style & WS_VISIBLE) != 0 && !child && parent != HWND_MESSAGE) SetActiveWindow(window);
  present::note_changed();
  return window;
}

// Refusals come first: a bad handle, another thread's window, a hook's veto. Then the owned
// windows go, each through its own DestroyWindow, followed by the window with its descendants as
// one group, which is messaged first and unlinked after.
BOOL DestroyWindow(HWND window) {
  Manager& m = manager();
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    if (w->queue->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A procedure that destroys its window again while it goes is answered
    // at once: the window is already on its way out.
    if (w->destroying) return TRUE;
  }
  if (call_hooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(window), 0) != 0) return FALSE;
  notify_parents(window, WM_DESTROY, nullptr);
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> g(m.lock);
    // The handles are collected first because each DestroyWindow below takes the lock and changes
    // the table. Owned windows of other threads are left out, as this thread may not destroy them.
    for (auto& w : m.slots)
      if (w && w->owner == window && !w->destroying && w->queue->thread == GetCurrentThreadId())
        owned.push_back(w->self);
  }
  for (HWND o : owned) DestroyWindow(o);
  std::vector<HWND> all;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr || w->destroying) return TRUE;  // an owned window's procedure took it along
    subtree(m, window, all);
    // The whole group is marked before any of it is messaged, so a procedure that destroys itself
    // or a child during WM_DESTROY gets TRUE at once and no window is taken down twice.
    for (HWND h : all) {
      Window* d = find(m, h);
      d->destroying = true;
      forget_input_of(m, h);
    }
  }
  // WM_DESTROY goes from parents to children, so a parent still finds its children alive;
  // WM_NCDESTROY goes the other way, so a window's last message comes after those of its children.
  for (HWND h : all) SendMessageW(h, WM_DESTROY, 0, 0);
  for (auto it = all.rbegin(); it != all.rend(); ++it) SendMessageW(*it, WM_NCDESTROY, 0, 0);
  std::vector<std::unique_ptr<Window>> gone;  // freed outside the lock
  // A shown child leaves its parent to paint what it covered; a parent on
  // its way out too has nothing to show.
  HWND uncovered = nullptr;
  RECT covered{};
  {
    std::lock_guard<std::mutex> g(m.lock);
    // Read before unlink, which takes the window with its rectangle and parent link out of the
    // table.
    if (Window* w = find(m, window); w != nullptr && is_child(w) && is_visible(m, w))
      if (Window* p = find(m, w->parent); p != nullptr && !p->destroying) {
        uncovered = w->parent;
        covered = w->rect;
      }
    gone = unlink(m, all);
  }
  if (uncovered != nullptr) RedrawWindow(uncovered, &covered, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  drop_pictures(all);
  drop_menus(all);
  present::note_changed();
  return TRUE;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const std::u16string folded = class_name != nullptr && !is_atom(class_name) ? fold(class_name) : u"";
  // An atom that names no class leaves this null, which equals no window's class, so nothing is
  // found.
  const Class* by_atom = class_name != nullptr && is_atom(class_name) ? find_class(m, class_name) : nullptr;
  // The search runs in slot order, not z-order. A null class or title matches anything; class
  // names compare without ASCII case, titles exactly. Children, message-only windows and windows
  // being destroyed are passed over.
  for (size_t s = 0; s < m.slots.size(); ++s) {
    const Window* w = m.slots[s].get();
    if (w == nullptr || w->message_only || w->destroying || is_child(w)) continue;
    if (class_name != nullptr && (is_atom(class_name) ? w->cls != by_atom : w->cls->folded != folded)) continue;
    if (window_name != nullptr && w->title != window_name) continue;
    return hwnd_of(s);
  }
  return nullptr;
}

BOOL IsWindow(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return find(m, window) != nullptr;
}

BOOL IsWindowVisible(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  return w != nullptr && is_visible(m, w);
}

BOOL IsWindowEnabled(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  return w != nullptr && (w->style & WS_DISABLED) == 0;
}

BOOL IsWindowUnicode(HWND window) { return IsWindow(window); }

BOOL IsChild(HWND parent, HWND child) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return parent != child && find(m, parent) != nullptr && contains(m, parent, child);
}

HWND GetParent(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return nullptr;
  return w->parent != nullptr ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND new_parent) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, child);
  if (w == nullptr) return nullptr;
  Window* p = nullptr;
  if (new_parent != nullptr) {
    p = checked(m, new_parent);
    if (p == nullptr) return nullptr;
    // A window cannot move under itself or one of its own descendants, as that would close the
    // parent chain into a loop and hang the walks in origin and contains.
    if (contains(m, child, new_parent) || w->message_only) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  const HWND old = w->parent;
  // Must run before the parent link changes, since siblings picks the list by that link.
  if (std::vector<HWND>* list = siblings(m, w)) erase_from(*list, child);
  w->parent = new_parent;
  w->owner = nullptr;
  if (p != nullptr)
    p->children.insert(p->children.begin(), child);
  else
    order_top(m, w, HWND_TOP, true);
  // Null is also the right answer for a window that was top-level, so null alone does not tell
  // failure from success.
  return old;
}

HWND GetAncestor(HWND window, UINT flags) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent != nullptr) w = find(m, w->parent);
      if (flags == GA_ROOTOWNER)
        while (w->owner != nullptr && find(m, w->owner) != nullptr) w = find(m, w->owner);
      return w->self;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetLastActivePopup(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return nullptr;
  // The remembered popup counts only if it still exists, is not being destroyed and is still owned
  // by this window; otherwise the window itself is the answer.
  const Window* last = find(m, w->last_active);
  return last != nullptr && !last->destroying && owned_by(m, last, window) ? last->self : window;
}

HWND GetWindow(HWND window, UINT command) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return nullptr;
  if (command == GW_OWNER) return w->owner;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  std::vector<HWND>* list = siblings(m, w);
  if (list == nullptr || list->empty()) return nullptr;
  auto at = std::find(list->begin(), list->end(), window);
  switch (command) {
    case GW_HWNDFIRST:
      return list->front();
    case GW_HWNDLAST:
      return list->back();
    case GW_HWNDNEXT:
      // `at` can be the end if the window is missing from its list, so that is tested before
      // stepping. Next means further back in the z-order, previous means nearer the front.
      return at == list->end() || at + 1 == list->end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == list->begin() || at == list->end() ? nullptr : *(at - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam) {
  std::vector<HWND> all;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    if (checked(m, parent) == nullptr || proc == nullptr) return FALSE;
    subtree(m, parent, all);
  }
  // Entry 0 is the parent itself. The callback runs without the lock on a snapshot, so each handle
  // is checked again in case an earlier call destroyed it; windows created meanwhile are not
  // visited.
  for (size_t i = 1; i < all.size(); ++i)
    if (IsWindow(all[i]) && !proc(all[i], lparam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM lparam) {
  std::vector<HWND> tops;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    for (HWND h : m.tops)
      if (find(m, h)->queue->thread == thread_id) tops.push_back(h);
  }
  if (tops.empty() || proc == nullptr) return FALSE;
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, lparam)) return FALSE;
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD pid) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  if (pid != nullptr) *pid = GetCurrentProcessId();
  return w->queue->thread;
}

// The request becomes a WINDOWPOS that the procedure may edit, then a client area it calculates,
// and only then a change to the window under one lock. What needs redrawing is noted there and
// carried out after the lock is released, followed by WM_WINDOWPOSCHANGED.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  Manager& m = manager();
  WINDOWPOS pos{window, insert_after, x, y, width, height, flags};
  bool top_level;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    // Values the caller asked to keep are filled in from the window, so the new rectangle can be
    // built from `pos` without looking at the flags again.
    if ((flags & SWP_NOMOVE) != 0) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
      pos.cx = w->rect.right - w->rect.left;
      pos.cy = w->rect.bottom - w->rect.top;
    }
    top_level = !is_child(w) && !w->message_only;
  }
  // The procedure may change any part of `pos`, so from here on pos.flags counts and not the
  // `flags` argument.
  SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  const RECT new_rect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  // A move, a size or a new frame asks where the client area goes.
  const bool calc = (pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) ||
                    (pos.flags & SWP_FRAMECHANGED) != 0;
  NCCALCSIZE_PARAMS params{};
  if (calc) {
    {
      std::lock_guard<std::mutex> g(m.lock);
      Window* w = checked(m, window);
      if (w == nullptr) return FALSE;
      // The procedure gets the proposed window, the old window and the old client area, all in the
      // parent's coordinates. It leaves the new client area in the first one, which keep_client
      // stores further down.
      params.rgrc[1] = w->rect;
      params.rgrc[2] = RECT{w->rect.left + w->client.left, w->rect.top + w->client.top,
                            w->rect.left + w->client.right, w->rect.top + w->client.bottom};
    }
    params.rgrc[0] = new_rect;
    params.lppos = &pos;
    SendMessageW(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  }
  bool shown = false;
  // What a window that stays shown needs drawn anew: a child that moves or
  // changes size, all of it, and what it uncovers of its parent (children
  // draw on their top-level window's picture, which moves none of a
  // child's pixels along with it); a window that grows, what it gains, or
  // all of it when its class redraws on that change. A child hidden leaves
  // its parent what it covered.
  HWND parent = nullptr, whole = nullptr;
  RECT old_rect{};
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    // Visibility, rectangle and client size are saved before anything changes, since the redraw
    // choices below compare old with new.
    const bool was_visible = is_visible(m, w);
    old_rect = w->rect;
    const RECT old_client = client_of(w);
    w->rect = new_rect;
    // Follows the assignment of w->rect, for keep_client measures against the window's new corner
    // and size.
    if (calc) keep_client(w, params.rgrc[0]);
    if ((pos.flags & SWP_SHOWWINDOW) != 0) w->style |= WS_VISIBLE;
    if ((pos.flags & SWP_HIDEWINDOW) != 0) w->style &= ~WS_VISIBLE;
    if ((pos.flags & SWP_NOZORDER) == 0) {
      const HWND after = pos.hwndInsertAfter;
      std::vector<HWND>* list = siblings(m, w);
      if (list == &m.tops) {
        if (after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST || after == HWND_NOTOPMOST ||
            std::find(list->begin(), list->end(), after) != list->end())
          order_top(m, w, after, (pos.flags & SWP_NOOWNERZORDER) != 0);
      } else if (list != nullptr) {
        // A sibling that is not in the list leaves the order as it was. The topmost markers do
        // too, for children have no band.
        if (after == HWND_TOP || after == HWND_BOTTOM || std::find(list->begin(), list->end(), after) != list->end()) {
          erase_from(*list, window);
          if (after == HWND_TOP)
            list->insert(list->begin(), window);
          else if (after == HWND_BOTTOM)
            list->push_back(window);
          else
            list->insert(std::find(list->begin(), list->end(), after) + 1, window);
        }
      }
    }
    // True only if the window can now be seen, with its ancestors shown as well. Showing a child
    // of a hidden parent sets the bit but paints nothing yet.
    shown = !was_visible && is_visible(m, w);
    if (shown) invalidate_all(m, w);
    if (was_visible && !is_visible(m, w) && is_child(w) && (pos.flags & SWP_NOREDRAW) == 0) {
      parent = w->parent;  // a hidden child uncovers all it covered
    } else if (was_visible && is_visible(m, w) && (pos.flags & SWP_NOREDRAW) == 0) {
      const RECT now = client_of(w);
      const bool wider = now.right != old_client.right, taller = now.bottom != old_client.bottom;
      const UINT redraws = w->cls != nullptr ? w->cls->info.style : 0;
      if (is_child(w) &&
          (old_rect.left != new_rect.left || old_rect.top != new_rect.top || wider || taller)) {
        parent = w->parent;
        whole = window;
      } else if ((wider && (redraws & CS_HREDRAW) != 0) ||
                 (taller && (redraws & CS_VREDRAW) != 0)) {
        whole = window;
      } else if (now.right > old_client.right || now.bottom > old_client.bottom) {
        // Only the gained strips are added. From 100x80 to 120x90 these are (100,0)-(120,90) and
        // (0,80)-(120,90). If only the width grew, the second has no height and add_rect drops it.
        add_rect(w, RECT{old_client.right, 0, now.right, now.bottom});
        add_rect(w, RECT{0, old_client.bottom, now.right, now.bottom});
        if (!w->update.empty()) w->erase = true;
        note_update(m, w);
      }
    }
  }
  if (parent != nullptr)
    RedrawWindow(parent, &old_rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (whole != nullptr)
    RedrawWindow(whole, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // The desktop's manager sizes a shown window within its tracking sizes.
  if (shown && top_level && present::manager_running()) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if ((style & WS_THICKFRAME) != 0)
      min_max_info(window, style, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  }
  // The frame is left alone only when SWP_NOSIZE is set, SWP_FRAMECHANGED is not, and the window
  // was not just shown. A pure move therefore does not redraw it.
  if (shown || (pos.flags & (SWP_NOSIZE | SWP_FRAMECHANGED)) != SWP_NOSIZE) repaint_frame(window);
  if (shown && top_level && (pos.flags & SWP_NOACTIVATE) == 0) SetActiveWindow(window);
  if (top_level) present::note_changed();
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command) {
  bool was;
  bool to_state = false;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    // The window's own style bit, not whether it can be seen: a child with the bit set under a
    // hidden parent still reports that it was shown.
    was = (w->style & WS_VISIBLE) != 0;
    const bool changed = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    to_state = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
               command == SW_SHOWMINNOACTIVE || command == SW_FORCEMINIMIZE ||
               command == SW_SHOWMAXIMIZED ||
               (changed && (command == SW_RESTORE || command == SW_SHOWNORMAL ||
                            command == SW_SHOWDEFAULT || command == SW_SHOWNOACTIVATE));
    // Minimizing, maximizing and restoring are handed to show_in_state for top-level windows only.
    // For a child these commands just show it.
    to_state = to_state && !is_child(w) && !w->message_only;
  }
  if (to_state) return show_in_state(window, command);
  const bool show = command != SW_HIDE;
  // Nothing is sent when the window is already in the wanted state, not even WM_SHOWWINDOW.
  if (show == was) return was;
  const bool activate = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                        command == SW_RESTORE || command == SW_SHOWDEFAULT;
  SendMessageW(window, WM_SHOWWINDOW, show, 0);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                   (activate ? 0 : SWP_NOACTIVATE));
  // The active window hidden hands the activation on, to its owner first,
  // as Windows does; else the keyboard would stay with a window not seen.
  if (!show && GetActiveWindow() == window) {
    if (HWND next = next_active(window, true); next != nullptr) SetActiveWindow(next);
  }
  return was;
}

namespace {

// A lock of its own for the record of animations, so reading the record does not involve the
// window table.
std::mutex g_animations_lock;
std::vector<plat::Animation> g_animations;

}  // namespace

BOOL AnimateWindow(HWND window, DWORD time, DWORD flags) {
  if (IsWindow(window) == FALSE) return FALSE;
  const bool hide = (flags & AW_HIDE) != 0;
  const bool visible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  // Hiding needs a shown window and showing a hidden one; otherwise the call fails and nothing is
  // recorded.
  if (hide != visible) return FALSE;
  {
    // No frames are drawn: the request is noted and the window changes at once. The lock ends
    // before ShowWindow, whose messages may lead to another AnimateWindow call.
    std::lock_guard<std::mutex> g(g_animations_lock);
    g_animations.push_back({window, time, flags});
  }
  ShowWindow(window, hide ? SW_HIDE : (flags & AW_ACTIVATE) != 0 ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Manager& m = manager();
  bool was_disabled;
  bool lose_focus = false;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // The wanted state already holds, so no WM_ENABLE is sent. The result tells whether the window
    // was disabled before, not whether the call succeeded.
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
      // Disabling a window also takes the focus from any of its descendants, as contains covers
      // the whole branch below it.
      lose_focus = m.focus != nullptr && contains(m, window, m.focus);
    }
  }
  if (lose_focus) SetFocus(nullptr);
  SendMessageW(window, WM_ENABLE, enable != FALSE, 0);
  return was_disabled;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr || rect == nullptr) return FALSE;
  // origin gives the client corner, so the client offset is taken off again to reach the window's
  // corner: (104,70) less (4,20) is (100,50).
  POINT o = origin(m, w);
  o.x -= w->client.left;
  o.y -= w->client.top;
  *rect = RECT{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = client_of(w);
  return TRUE;
}

// MapWindowPoints returns 0 both on failure and for a window whose client area is at (0,0). The
// second test separates the two; ScreenToClient does the same.
BOOL ClientToScreen(HWND window, LPPOINT point) { return MapWindowPoints(window, nullptr, point, 1) != 0 || IsWindow(window); }

BOOL ScreenToClient(HWND window, LPPOINT point) { return MapWindowPoints(nullptr, window, point, 1) != 0 || IsWindow(window); }

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr) {
    Window* w = checked(m, from);
    if (w == nullptr) return 0;
    a = origin(m, w);
  }
  if (to != nullptr) {
    Window* w = checked(m, to);
    if (w == nullptr) return 0;
    b = origin(m, w);
  }
  // A null window stands for the screen with origin (0,0). Going from an origin of (114,80) to one
  // of (100,50) adds (14,30) to each point.
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(ERROR_SUCCESS);  // a result of 0 is a shift of 0
  // The low word is masked so a negative horizontal shift does not spill into the vertical one: -1
  // becomes 0xFFFF in the low half only.
  return static_cast<int>((static_cast<DWORD>(dx) & 0xFFFF) | (static_cast<DWORD>(dy) << 16));
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* p = checked(m, parent);
  if (p == nullptr) return nullptr;
  const RECT c = client_of(p);
  if (point.x < c.left || point.x >= c.right || point.y < c.top || point.y >= c.bottom) return nullptr;
  // Direct children only, front first, so the topmost match wins. The point and the child
  // rectangles share the parent's client coordinates, while in_shape is given the point relative
  // to the child's corner. If no child matches, the parent itself is returned.
  for (HWND h : p->children) {
    Window* w = find(m, h);
    if ((flags & CWP_SKIPINVISIBLE) != 0 && (w->style & WS_VISIBLE) == 0) continue;
    if ((flags & CWP_SKIPDISABLED) != 0 && (w->style & WS_DISABLED) != 0) continue;
    if (point.x >= w->rect.left && point.x < w->rect.right && point.y >= w->rect.top && point.y < w->rect.bottom &&
        in_shape(w, POINT{point.x - w->rect.left, point.y - w->rect.top}))
      return h;
  }
  return parent;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even if the procedure does not fill the
  // buffer.
  buffer[0] = 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA:
      return w->user;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Returns the previous value, so 0 may mean failure or an old value of 0. Values are only stored:
// no message is sent and nothing is redrawn.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return 0;
  LONG_PTR old;
  switch (index) {
    case GWLP_WNDPROC:
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT: {
      if (w->parent != nullptr) {  // a child's parent changes only through SetParent
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      const HWND owner = reinterpret_cast<HWND>(value);
      if (owner != nullptr && (find(m, owner) == nullptr || contains(m, owner, window) || owner == window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->owner);
      // Only the link changes here. The window keeps its place in m.tops until order_top next
      // arranges the group.
      w->owner = owner;
      return old;
    }
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->user;
      w->user = value;
      return old;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        // The old value is copied out before the new one overwrites the same bytes.
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc != nullptr ? proc(window, message, wparam, lparam) : 0;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  // Validating the whole window also cancels a pending internal paint; validating one rectangle
  // leaves that request in place.
  return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | (rect == nullptr ? RDW_NOINTERNALPAINT : 0));
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return FALSE;
  // The bounding box of the region, which can be larger than the area that really needs painting.
  if (rect != nullptr) *rect = w->update.box;
  return !w->update.empty();
}

BOOL UpdateWindow(HWND window) {
  bool due;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = checked(m, window);
    if (w == nullptr) return FALSE;
    due = w->has_update && is_visible(m, w);
  }
  // WM_PAINT is sent straight to the procedure and does not wait for the queue. It goes out after
  // the lock is released, since painting calls back into these functions.
  if (due) SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}

namespace {

// Lock held. The property's name as kept: an atom's name, or the text.
bool prop_key(LPCWSTR name, std::u16string& folded, std::u16string& text, ATOM& atom) {
  // Fails for null and for an atom that has no name. An atom and the text it stands for fold to
  // the same key, so a property set by one is found by the other; `atom` is 0 for a name given as
  // text.
  if (name == nullptr) return false;
  if (is_atom(name)) {
    atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    WCHAR buffer[256];
    if (GetAtomNameW(atom, buffer, 256) == 0) return false;
    text = buffer;
  } else {
    atom = 0;
    text = name;
  }
  folded = fold(text.c_str());
  return true;
}

}  // namespace

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  std::u16string folded, text;
  ATOM atom;
  if (!prop_key(name, folded, text, atom)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = checked(m, window);
  if (w == nullptr) return FALSE;
  for (Prop& p : w->props) {
    if (p.folded == folded) {
      // Only the data is replaced. The entry keeps its place in the list and the form of name it
      // was first set with.
      p.data = data;
      return TRUE;
    }
  }
  w->props.push_back(Prop{folded, text, atom, data});
  return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
  std::u16string folded, text;
  ATOM atom;
  if (!prop_key(name, folded, text, atom)) return nullptr;
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr) return nullptr;
  for (const Prop& p : w->props)
    if (p.folded == folded) return p.data;
  return nullptr;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
  std::u16string folded, text;
  ATOM atom;
  if (!prop_key(name, folded, text, atom)) return nullptr;
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (it->folded == folded) {
      // Only the entry goes; the data handle is passed back to the caller and not released here.
      HANDLE data = it->data;
      w->props.erase(it);
      return data;
    }
  }
  return nullptr;
}

int EnumPropsExW(HWND window, PROPENUMPROCEXW proc, LPARAM param) {
  std::vector<Prop> props;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr || proc == nullptr) return -1;
    // A copy, newest first, so the callback may set or remove properties while the walk goes on.
    // Text names point into this copy and last only until the function returns.
    props.assign(w->props.rbegin(), w->props.rend());
  }
  if (props.empty()) return -1;
  int last = TRUE;
  for (Prop& p : props) {
    LPWSTR name = p.atom != 0 ? const_cast<LPWSTR>(MAKEINTATOM(p.atom)) : p.name.data();
    last = proc(window, name, p.data, static_cast<ULONG_PTR>(param));
    if (!last) break;
  }
  return last;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // Each helper returns true when it has dealt with the message and left the answer in `result`.
  // The first to do so ends the search, so their order matters if two handle the same message.
  if (frame_default(window, message, wparam, lparam, result)) return result;
  if (menu_default(window, message, wparam, lparam, result)) return result;
  if (placement_default(window, message, wparam, lparam, result)) return result;
  if (move_size_default(window, message, wparam, lparam, result)) return result;
  if (ime_default(window, message, wparam, lparam, result)) return result;
  if (touch_default(window, message, wparam, lparam, result)) return result;
  switch (message) {
    // TRUE lets things proceed: for WM_NCCREATE, 0 would make CreateWindowExW give the window up.
    case WM_NCCREATE:
    case WM_QUERYENDSESSION:
    case WM_POWERBROADCAST:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(window, &ps) != nullptr) EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The class brush (a handle, or COLOR_x + 1) fills what the context reaches.
      auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
      RECT r{};
      // 0 says the background was not erased, which is the answer for a class without a brush.
      if (brush == nullptr || !GetClientRect(window, &r)) return 0;
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
      return 1;
    }
    case WM_PRINT:
      print_window(window, reinterpret_cast<HDC>(wparam), lparam);
      return 0;
    case WM_SETREDRAW: {
      Manager& m = manager();
      std::lock_guard<std::mutex> g(m.lock);
      Window* w = find(m, window);
      if (w == nullptr) return 0;
      // Redrawing is switched off by clearing WS_VISIBLE. redraw_off remembers that this was the
      // cause, so a later TRUE does not show a window that was hidden in the ordinary way.
      if (wparam == FALSE && (w->style & WS_VISIBLE) != 0) {
        w->style &= ~WS_VISIBLE;
        w->redraw_off = true;
      } else if (wparam != FALSE && w->redraw_off) {
        w->style |= WS_VISIBLE;
        w->redraw_off = false;
      }
      return 0;
    }
    case WM_QUERYUISTATE: {
      Manager& m = manager();
      std::lock_guard<std::mutex> g(m.lock);
      Window* w = find(m, window);
      return w != nullptr ? w->ui_state : 0;
    }
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: {
      // WM_CHANGEUISTATE climbs to the top-level window, which sends WM_UPDATEUISTATE back down
      // the tree only if its own state would change. Only the update stores anything.
      const WORD action = LOWORD(wparam), flags = HIWORD(wparam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
      if (action < UIS_SET || action > UIS_INITIALIZE) return 0;
      HWND up = nullptr;
      WORD now = 0, next = 0;
      std::vector<HWND> children;
      {
        Manager& m = manager();
        std::lock_guard<std::mutex> g(m.lock);
        Window* w = find(m, window);
        if (w == nullptr) return 0;
        up = w->parent;
        now = w->ui_state;
        // A set bit hides a cue. UIS_INITIALIZE hides them unless the thread's last input was a
        // key. Clearing HIDEFOCUS while both hide bits are set leaves HIDEACCEL alone.
        const bool hide = action == UIS_SET || (action == UIS_INITIALIZE && !w->queue->last_input_key);
        next = hide ? static_cast<WORD>(now | flags) : static_cast<WORD>(now & ~flags);
        if (message == WM_UPDATEUISTATE) {
          w->ui_state = next;
          children = w->children;
        }
      }
      if (message == WM_CHANGEUISTATE) {
        // The top-level window decides, and tells the tree of a change.
        if (up != nullptr) return SendMessageW(up, WM_CHANGEUISTATE, wparam, 0);
        if (next != now) SendMessageW(window, WM_UPDATEUISTATE, wparam, 0);
        return 0;
      }
      // Each child gets the same request and applies it to its own state, which may differ from
      // its parent's.
      for (HWND c : children) SendMessageW(c, WM_UPDATEUISTATE, wparam, 0);
      return 0;
    }
    case WM_SETTEXT: {
      bool caption = false;
      {
        Manager& m = manager();
        std::lock_guard<std::mutex> g(m.lock);
        Window* w = find(m, window);
        if (w == nullptr) return FALSE;
        const auto* text = reinterpret_cast<LPCWSTR>(lparam);
        w->title = text != nullptr ? text : u"";
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole value is compared; a
        // plain border alone does not count as a title bar.
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
      }
      if (caption) repaint_frame(window);
      present::note_changed();
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      Manager& m = manager();
      std::lock_guard<std::mutex> g(m.lock);
      Window* w = find(m, window);
      if (w == nullptr) return 0;
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(w->title.size());
      auto* buffer = reinterpret_cast<LPWSTR>(lparam);
      if (buffer == nullptr || wparam == 0) return 0;
      // `wparam` counts the ending zero, so "abc" with 3 gives "ab" and returns 2.
      // WM_GETTEXTLENGTH above reports the full length without that zero.
      const size_t n = std::min(w->title.size(), static_cast<size_t>(wparam - 1));
      std::copy_n(w->title.begin(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    // WM_SIZE and WM_MOVE come from here, so a procedure that keeps this message from
    // DefWindowProcW does not get them from SetWindowPos. The state and sizes are read from the
    // window, while the flags in `pos` decide which of the two is sent.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (pos == nullptr) return 0;
      RECT c{};
      POINT at{};
      WPARAM kind = SIZE_RESTORED;
      {
        Manager& m = manager();
        std::lock_guard<std::mutex> g(m.lock);
        Window* w = find(m, window);
        if (w == nullptr) return 0;
        c = client_size(w);
        at = POINT{w->rect.left + w->client.left, w->rect.top + w->client.top};
        kind = (w->style & WS_MINIMIZE) != 0 ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
      }
      if ((pos->flags & SWP_NOSIZE) == 0) SendMessageW(window, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
      if ((pos->flags & SWP_NOMOVE) == 0) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // An unused wheel message goes to the parent, and from there on up while it stays unused.
      // GA_PARENT gives null for a top-level window and does not lead to its owner, so it ends
      // there.
      HWND parent = GetAncestor(window, GA_PARENT);
      return parent != nullptr ? SendMessageW(parent, message, wparam, lparam) : 0;
    }
    default:
      return 0;
  }
}

namespace plat {

// Returns a copy made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<Animation> animations() {
  std::lock_guard<std::mutex> g(g_animations_lock);
  return g_animations;
}

void clear_animations() {
  std::lock_guard<std::mutex> g(g_animations_lock);
  g_animations.clear();
}

}  // namespace plat
