// The view windows' tests' fixture (GifWindow, BrowserWindow, HTMLWindow,
// ZGLWindow): the value classes' start in the suite's display mode, a
// dialog with one component "v", and the actions a component fired, by
// name, in order.
#pragma once

#include <string>
#include <vector>

#include "browser_host.h"
#include "graphics_host.h"
#include "coreservices/dllaq.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "value_fixture.h"

namespace view_tests {

using value_tests::argb;
using value_tests::Mode;
using value_tests::picture;
using value_tests::pump;
using value_tests::wait_ms;

// What the callbacks saw, as action ids.
inline std::vector<int>& fired() {
  static std::vector<int> f;
  return f;
}
inline void note(void* /*data*/, void* action) { fired().push_back(static_cast<int>(reinterpret_cast<intptr_t>(action))); }

/// pump, then every queued action of any type, as the event loop runs them
/// (one held back ends the round).
inline void settle() {
  pump();
  while (_ui_queued_action_count() > 0) {
    void* head = nullptr;
    int type = 0;
    aq_peek_action(&type, &head);
    _ui_process_queued_action();
    void* now = nullptr;
    if (aq_peek_action(&type, &now) != 0 && now == head) break;
  }
}

class ViewWindowTest : public value_tests::ValueTest {
 public:
  void SetUp() override {
    // The browser is the test's own: bound before any BrowserWindow asks.
    browser_host::bind_all();
    browser_host::host().calls.clear();
    browser_host::host().fail = false;
    graphics_host::bind_all();
    graphics_host::host() = graphics_host::state{};
    ValueTest::SetUp();
    fired().clear();
  }
  static void listen(DBHandle c, std::initializer_list<int> actions) {
    for (int action : actions)
      _ui_krn_add_action_callback(c, action, note, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  }
  static int count(int action) {
    int n = 0;
    for (int a : fired()) n += a == action ? 1 : 0;
    return n;
  }
};

}  // namespace view_tests
