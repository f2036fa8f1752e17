// A script of steps run one at a time inside a dialog's loop: from a timer
// with windows, from the loop's callbacks without graphics; a step runs
// once the input of the step before has been taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plat/window.h"
#include "pubapi_fixture.h"
#include "uikernel/actions.h"
#include "uipublicapi/ui.h"

namespace pubapi_script {

using pubapi_tests::Mode;

inline Mode g_mode = Mode::none;
inline bool windowed() { return g_mode == Mode::windows; }

inline std::vector<std::function<void()>> g_steps;
inline size_t g_next = 0;
inline bool g_again = false;  // set by a step that is to run again once its input was taken
inline std::vector<std::string> g_log;

inline bool input_pending() {
  if (windowed() && HIWORD(GetQueueStatus(QS_INPUT)) != 0) return true;
  return _ui_queued_action_count() != 0;
}

// True while steps are left.
inline bool step() {
  if (!input_pending() && g_next < g_steps.size()) {
    g_again = false;
    g_steps[g_next]();
    if (!g_again) ++g_next;
  }
  return g_next < g_steps.size();
}

// Without graphics the loops run the callbacks they are given; with
// windows they sleep until a message comes, and a timer's is one.
inline void run_steps() {
  if (step()) pubapi_tests::soon(run_steps);
}
inline int tick(void*, void*) { return step() ? 1 : 0; }

inline void script(std::vector<std::function<void()>> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  g_log.clear();
  if (windowed()) {
    ui_set_timer(1, tick, nullptr, nullptr);
  } else {
    pubapi_tests::soon(run_steps);
  }
}

}  // namespace pubapi_script
