#include "testkit/ui_screen.h"

#include <gtest/gtest.h>

#include <chrono>

#include "plat/present.h"
#include "testkit/eventually.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"

namespace zvt {

namespace {

// The kernel's event loop runs while the word holds its level.
struct Waiting {
  const std::function<bool()>& done;
  std::chrono::steady_clock::time_point hang;
  int word = 1;
};

// A timer's message comes once nothing is posted and no input waits: the
// wait ends when the toolkit got there and no window needs painting (or
// when the hang guard runs out).
int waiting_check(void* data, void*) {
  auto* w = static_cast<Waiting*>(data);
  if (!(w->done() && HIWORD(GetQueueStatus(QS_PAINT)) == 0) &&
      std::chrono::steady_clock::now() < w->hang) {
    return 1;
  }
  w->word = 0;
  return 0;
}

}  // namespace

bool run_until(const std::function<bool()>& done) {
  Waiting w{done, std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs)};
  if (_ui_timer_add(1, waiting_check, &w, nullptr) == nullptr) {
    ADD_FAILURE() << "no timer for the wait";
    return false;
  }
  _ui_krn_event_loop(1, &w.word);
  plat::present_flush();
  return done();
}

bool run_until_drawn(HWND window) {
  const bool shown = run_until([window] { return IsWindowVisible(window) != FALSE; });
  EXPECT_TRUE(shown) << "the window never showed";
  return shown;
}

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

POINT origin_on_screen(DBHandle c, DBHandle window) {
  POINT at{0, 0};
  for (DBHandle k = c; k != window && db_key_is_valid(k) != 0; k = _ui_krn_get_parent(k)) {
    at.x += _ui_attr_retrieve_int(k, UI_x_Attr);
    at.y += _ui_attr_retrieve_int(k, UI_y_Attr);
  }
  ClientToScreen(window_of(window), &at);
  return at;
}

}  // namespace zvt
