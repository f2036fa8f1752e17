// Helpers of the window manager's tests: a procedure that records what it
// is sent, classes registered once per process, and windows that go at the
// end of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "testkit/fonts.h"

namespace wmt {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Every recording window's messages, in order, for the thread that ran
// its procedure.
inline thread_local std::vector<Seen> t_seen;
// A test's own answer for a message, taking the place of the default.
inline thread_local std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> t_answer;

inline LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  t_seen.push_back({window, message, wparam, lparam});
  LRESULT r = 0;
  if (t_answer && t_answer(window, message, wparam, lparam, r)) return r;
  return DefWindowProcW(window, message, wparam, lparam);
}

// The messages one window saw, optionally only those in the list.
inline std::vector<UINT> seen_by(HWND window, const std::vector<UINT>& only = {}) {
  std::vector<UINT> out;
  for (const Seen& s : t_seen) {
    if (s.window != window) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), s.message) == only.end()) continue;
    out.push_back(s.message);
  }
  return out;
}

// The last record of a message to a window; null when none.
inline const Seen* last(HWND window, UINT message) {
  for (auto it = t_seen.rbegin(); it != t_seen.rend(); ++it)
    if (it->window == window && it->message == message) return &*it;
  return nullptr;
}

// Registers the recording class of that name once per process.
inline const char16_t* recording_class(const char16_t* name, UINT style = 0, int window_bytes = 0) {
  static std::mutex lock;
  static std::map<std::u16string, bool> done;
  std::lock_guard<std::mutex> g(lock);
  if (!done[name]) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = recording_proc;
    wc.cbWndExtra = window_bytes;
    wc.lpszClassName = name;
    EXPECT_NE(RegisterClassExW(&wc), 0);
    done[name] = true;
  }
  return name;
}

// Destroys its windows (those still alive) when the test ends.
class Windows {
 public:
  ~Windows() { clear(); }
  void clear() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    made_.clear();
  }
  HWND make(const char16_t* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
            const char16_t* title = u"") {
    HWND made = CreateWindowExW(0, cls, title, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(made, nullptr);
    made_.push_back(made);
    return made;
  }

 private:
  std::vector<HWND> made_;
};

using zvt::pin_plain_fonts;

// Takes everything queued for this thread, dispatching it.
inline int pump() {
  MSG msg;
  int n = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++n;
  }
  return n;
}

// The injected state (buttons, keys, capture, focus) back at rest, and the
// recording state empty.
class WmTest : public testing::Test {
 protected:
  void SetUp() override {
    t_seen.clear();
    t_answer = nullptr;
  }
  void TearDown() override {
    for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
      if (GetAsyncKeyState(vk) != 0) plat::inject_button(vk, false);
    for (int vk = 1; vk < 0xFF; ++vk)
      if (GetAsyncKeyState(vk) != 0) plat::inject_key(vk, false);
    pump();  // the thread's key state follows the releases while their windows live
    ReleaseCapture();
    SetFocus(nullptr);
    plat::use_virtual_clock(false);
    t_answer = nullptr;
    windows_.clear();
    pump();
    t_seen.clear();
  }
  Windows windows_;
};

}  // namespace wmt
