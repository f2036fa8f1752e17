// Windows, window classes and per-thread message queues.
//
// One lock guards the class list, the window table and every queue; it is
// never held while a window procedure runs, so a procedure may post,
// destroy and peek freely.
#include "plat/window.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/thread.h"
#include "plat/time.h"

namespace {

// A handle is (slot + 1) * 4 + 2, so the division leaves room for the low bits and the final -1
// for the skipped first step. The result is 16382 slots; the last, 16381, gives 65530 (0xFFFA).
constexpr size_t kMaxWindows = (0x10000 - 2) / 4 - 1;  // every value stays below 0x10000
// Until the table has this many slots, creation grows it rather than going back to freed slots
// below the cursor.
constexpr size_t kWrapAfter = 1024;
constexpr size_t kMaxPosted = 10000;
constexpr ATOM kFirstAtom = 0xC000;

// A filter value for PeekMessageW, not a window. slot_of() rejects it because it is far above
// 0x10000, so it can't collide with a real handle.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(intptr_t{-1});

// Shared by its thread's holder, the manager's map and each window the thread created. Quit is a
// flag beside the deque, so it takes no room in the posted limit and can be held back until no
// posted message matches.
struct Queue {
  DWORD thread = 0;
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
};

struct Class {
  std::u16string name;  // as registered
  std::u16string folded;
  WNDPROC proc = nullptr;
  ATOM atom = 0;
};

// Reached through a slot in the manager's table. A raw pointer to one is good only while the lock
// is held, so callers copy out the procedure before they unlock.
struct Window {
  WNDPROC proc = nullptr;
  std::u16string folded_class;
  std::u16string title;
  std::shared_ptr<Queue> queue;
  bool message_only = false;
  // Set once DestroyWindow has begun. The window stays in the table while its last messages run,
  // but FindWindowW skips it.
  bool destroying = false;
};

struct Manager {
  std::mutex lock;
  std::vector<Class> classes;
  std::vector<std::unique_ptr<Window>> slots;  // null: free
  size_t next = 0;
  std::map<DWORD, std::shared_ptr<Queue>> queues;  // by thread id
};

Manager& manager() {
  static Manager* m = new Manager;  // lives to the very end: threads end after static destructors
  return *m;
}

// Folds ASCII letters only: u'A' (65) becomes u'a' (97), while accented and other letters stay as
// they are. Names differing in the case of such letters are therefore different classes.
std::u16string fold(const char16_t* text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(*text >= u'A' && *text <= u'Z' ? *text + 32 : *text);
  return out;
}

// Inverse of hwnd_of(): 6 gives slot 0 and 10 gives slot 1. Values with other low bits, such as 8,
// are refused. Success says only that the form is right; the caller must still check the slot
// against the table size and for null.
bool slot_of(HWND window, size_t& slot) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(window);
  if (v < 6 || (v & 3) != 2 || v >= 0x10000) return false;
  slot = v / 4 - 1;
  return true;
}

HWND hwnd_of(size_t slot) { return reinterpret_cast<HWND>((slot + 1) * 4 + 2); }

// Lock held.
Window* find(Manager& m, HWND window) {
  size_t slot;
  if (!slot_of(window, slot) || slot >= m.slots.size()) return nullptr;
  return m.slots[slot].get();
}

void drop_windows_of(DWORD thread);

// Ends with its thread: the thread's windows and queue go (no messages are
// sent; the thread can no longer run their procedures).
struct ThreadQueueHolder {
  // The destructor body runs before this member is released, so the queue can still be read for
  // its thread id there.
  std::shared_ptr<Queue> queue;
  ~ThreadQueueHolder() {
    if (queue) drop_windows_of(queue->thread);
  }
};
thread_local ThreadQueueHolder t_holder;

// Lock held.
std::shared_ptr<Queue> own_queue(Manager& m) {
  // The queue is made on the thread's first need of one. Setting the holder also arms the cleanup
  // at thread end.
  if (!t_holder.queue) {
    auto q = std::make_shared<Queue>();
    q->thread = GetCurrentThreadId();
    m.queues[q->thread] = q;
    t_holder.queue = q;
  }
  return t_holder.queue;
}

void drop_windows_of(DWORD thread) {
  Manager& m = manager();
  // Declared before the guard, so it is destroyed after the guard has unlocked. Swapping the two
  // lines would free the windows under the lock.
  std::vector<std::unique_ptr<Window>> gone;  // freed outside the lock
  std::lock_guard<std::mutex> g(m.lock);
  // Moving out leaves null in place instead of shrinking the vector. Handles encode slot
  // positions, so erasing an element would make later handles name the wrong windows.
  for (auto& w : m.slots)
    if (w && w->queue->thread == thread) gone.push_back(std::move(w));
  m.queues.erase(thread);
}

// Takes the window out of the table and drops what was posted to it.
void remove_window(HWND window) {
  Manager& m = manager();
  std::unique_ptr<Window> gone;
  std::lock_guard<std::mutex> g(m.lock);
  size_t slot;
  if (!slot_of(window, slot) || slot >= m.slots.size() || !m.slots[slot]) return;
  gone = std::move(m.slots[slot]);
  auto& posted = gone->queue->posted;
  // Purging matters because slot values are reused: a leftover message would otherwise reach a
  // later window with the same handle. erase() returns the next element, so the iterator advances
  // by itself in that case.
  for (auto it = posted.begin(); it != posted.end();) it = it->hwnd == window ? posted.erase(it) : it + 1;
}

bool matches(const MSG& msg, HWND window, UINT filter_min, UINT filter_max) {
  if (window == kThreadMessagesOnly) {
    if (msg.hwnd != nullptr) return false;
  } else if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  // 0, 0 means no range filter. Otherwise both ends are inclusive, and a minimum above the maximum
  // matches nothing.
  if (filter_min == 0 && filter_max == 0) return true;
  return msg.message >= filter_min && msg.message <= filter_max;
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (window_class == nullptr || window_class->cbSize != sizeof(WNDCLASSEXW) ||
      window_class->lpfnWndProc == nullptr || window_class->lpszClassName == nullptr ||
      window_class->lpszClassName[0] == 0 || window_class->cbClsExtra < 0 || window_class->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Negative sizes were refused above as invalid. Positive ones are well formed, but Window has no
  // storage for extra bytes.
  if (window_class->cbClsExtra != 0 || window_class->cbWndExtra != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Class c;
  c.name = window_class->lpszClassName;
  c.folded = fold(window_class->lpszClassName);
  for (const Class& other : m.classes) {
    if (other.folded == c.folded) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  // Atoms must fit in 16 bits: from 0xC000 up to 0xFFFF there is room for 0x4000 classes.
  if (m.classes.size() >= 0x10000u - kFirstAtom) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  c.proc = window_class->lpfnWndProc;
  // The atom follows from the position in the list, so it stays unique only as long as classes are
  // appended and not removed.
  c.atom = static_cast<ATOM>(kFirstAtom + m.classes.size());
  m.classes.push_back(c);
  return c.atom;
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Must come before fold(), which would read through the small value as if it were a pointer.
  if (class_name == nullptr || reinterpret_cast<uintptr_t>(class_name) < 0x10000) {
    // Class atoms in place of names are not supported.
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Manager& m = manager();
  HWND window = nullptr;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (parent != nullptr && parent != HWND_MESSAGE) {
      // Child windows are refused either way; the error tells a live parent from a bad handle.
      SetLastError(find(m, parent) != nullptr ? ERROR_NOT_SUPPORTED : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    const std::u16string folded = fold(class_name);
    // Points into the class vector, which a registration may reallocate, so it must not be used
    // after the lock is released. Names are unique, so at most one class matches.
    const Class* cls = nullptr;
    for (const Class& c : m.classes)
      if (c.folded == folded) cls = &c;
    if (cls == nullptr) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Free slots after the cursor first, then growth before wrapping, so a
    // value comes back only after many others were handed out.
    size_t slot = m.slots.size();
    // With three slots, slot 0 freed and the cursor at 3, this loop finds nothing and the table
    // grows: the new window gets slot 3, handle 18, and handle 6 stays unused for now.
    for (size_t s = m.next; s < m.slots.size(); ++s) {
      if (!m.slots[s]) {
        slot = s;
        break;
      }
    }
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
    auto w = std::make_unique<Window>();
    w->proc = cls->proc;
    w->folded_class = folded;
    w->title = window_name != nullptr ? window_name : u"";
    w->queue = own_queue(m);
    w->message_only = parent == HWND_MESSAGE;
    // The window enters the table before its procedure first runs, so calls the procedure makes
    // with the new handle during creation can find it.
    m.slots[slot] = std::move(w);
    m.next = slot + 1;
    window = hwnd_of(slot);
    proc = cls->proc;
  }

  // Lives on this stack frame, so the pointer passed in lParam is valid only during the two
  // creation messages.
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
  const LPARAM create = reinterpret_cast<LPARAM>(&cs);
  // FALSE refuses the window. WM_CREATE and WM_DESTROY are not sent then, just WM_NCDESTROY before
  // the slot is freed.
  if (proc(window, WM_NCCREATE, 0, create) == FALSE) {
    proc(window, WM_NCDESTROY, 0, 0);
    remove_window(window);
    return nullptr;
  }
  // Here the window counts as created, so failure goes through the full DestroyWindow sequence.
  if (proc(window, WM_CREATE, 0, create) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  Manager& m = manager();
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The procedure is called directly on the current thread, so only the thread that owns the
    // window may destroy it.
    if (w->queue->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A procedure that destroys its window again while it goes is answered
    // at once: the window is already on its way out.
    if (w->destroying) return TRUE;
    w->destroying = true;
    proc = w->proc;
  }
  proc(window, WM_DESTROY, 0, 0);
  proc(window, WM_NCDESTROY, 0, 0);
  // Comes after both messages, so the handle stays valid for the procedure, and anything it posts
  // to the window meanwhile is dropped as well.
  remove_window(window);
  return TRUE;
}

// A null argument matches anything. The lowest matching slot wins, whichever thread owns it. Class
// names compare folded, titles exactly.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const std::u16string folded = class_name != nullptr ? fold(class_name) : u"";
  for (size_t s = 0; s < m.slots.size(); ++s) {
    const Window* w = m.slots[s].get();
    if (w == nullptr || w->message_only || w->destroying) continue;
    if (class_name != nullptr && w->folded_class != folded) continue;
    if (window_name != nullptr && w->title != window_name) continue;
    return hwnd_of(s);
  }
  return nullptr;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<Queue> queue;
  if (window == nullptr) {
    // With no window, the message goes to the calling thread's own queue with a null hwnd;
    // DispatchMessageW later ignores it.
    queue = own_queue(m);
  } else {
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = w->queue;
  }
  if (queue->posted.size() >= kMaxPosted) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = GetTickCount();
  queue->posted.push_back(msg);
  return TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if (window != nullptr && window != kThreadMessagesOnly && find(m, window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The calling thread's queue is searched even if the filter names another thread's window; that
  // handle passes the check above but finds no messages here.
  std::shared_ptr<Queue> queue = own_queue(m);
  auto& posted = queue->posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!matches(*it, window, filter_min, filter_max)) continue;
    *msg = *it;
    // Erasing invalidates the iterator, so the message is copied out first and the loop is left at
    // once.
    if ((remove & PM_REMOVE) != 0) posted.erase(it);
    return TRUE;
  }
  // WM_QUIT belongs to no window: a window filter never sees it.
  if (queue->quit && (window == nullptr || window == kThreadMessagesOnly)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(static_cast<intptr_t>(queue->quit_code));
    msg->time = GetTickCount();
    // Without PM_REMOVE the flag stays set and the next peek reports quit again.
    if ((remove & PM_REMOVE) != 0) queue->quit = false;
    return TRUE;
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Thread messages have no procedure to call, so this is a plain 0 with no error set.
  if (msg->hwnd == nullptr) return 0;
  Manager& m = manager();
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, msg->hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->queue->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
    // Copied so the call below runs unlocked; the procedure may call back into functions that take
    // this non-recursive mutex.
    proc = w->proc;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<Queue> queue = own_queue(m);
  // Repeated calls before the quit is taken leave one pending quit, with the latest code.
  queue->quit = true;
  queue->quit_code = exit_code;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_NCCREATE:
    case WM_QUERYENDSESSION:
      // For WM_NCCREATE, TRUE is what lets CreateWindowExW go on; a 0 from the default branch
      // would cancel the creation.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      // Also serves WM_CREATE, where 0 means success because only -1 aborts.
      return 0;
  }
}
