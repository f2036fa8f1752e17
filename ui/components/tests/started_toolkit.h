// Helpers of the tests that start the toolkit itself: the event processing
// of one pass over the waiting messages, and components added by attribute
// words.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/window.h"
#include "uikernel/arglist.h"
#include "uikernel/actions.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uiresources/instances.h"

namespace started_toolkit {

/// Processes the waiting messages as the event loop does, then the queued
/// actions.
inline void pump() {
  MSG m{};
  int n = 0;
  while (n++ < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
  }
  while (_ui_process_queued_action() != 0) {
  }
}

/// A component with (attribute, value) words.
inline DBHandle add(DBHandle parent, const char* name, const char* klass, std::vector<intptr_t> words) {
  words.push_back(0);
  ui_arg_cursor args(words.data());
  return _ui_krn_vadd_component(parent, name, klass, &args);
}

}  // namespace started_toolkit
