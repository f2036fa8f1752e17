// The thread's mouse filter and the window objects' event hook each have
// one slot; a gallery menu and a cascade holding the pointer for its
// gallery may both need one at once, so they share it through these lists.
#include <algorithm>
#include <vector>

#include "menupane_internal.h"
#include "uiplatform/uint.h"
#include "uiplatform/winobj.h"

namespace menus {

namespace {

std::vector<uint_mouse_filter_t> g_filters;
std::vector<event_hook_t> g_hooks;

// Each filter sees the message, the newest last so that its decision on
// the capture stands; the message goes on unless one stops it.
int call_filters(HWND window, UINT message, WPARAM wparam, POINT at, DWORD time) {
  int answer = 1;
  // A filter may take itself off the list while it runs.
  const std::vector<uint_mouse_filter_t> now = g_filters;
  for (const uint_mouse_filter_t f : now)
    if (f(window, message, wparam, at, time) == 0) answer = 0;
  return answer;
}

int call_hooks(ui_winobj_event_t* event, void* /*data*/) {
  int answer = 1;
  const std::vector<event_hook_t> now = g_hooks;
  for (const event_hook_t h : now)
    if (h(event, nullptr) == 0) answer = 0;
  return answer;
}

}  // namespace

void add_mouse_filter(uint_mouse_filter_t filter) {
  if (std::find(g_filters.begin(), g_filters.end(), filter) != g_filters.end()) return;
  g_filters.push_back(filter);
  if (g_filters.size() == 1) _uint_set_mouse_filter(call_filters);
}

void remove_mouse_filter(uint_mouse_filter_t filter) {
  const auto gone = std::erase(g_filters, filter);
  if (gone != 0 && g_filters.empty()) _uint_set_mouse_filter(nullptr);
}

void add_event_hook(event_hook_t hook) {
  if (std::find(g_hooks.begin(), g_hooks.end(), hook) != g_hooks.end()) return;
  g_hooks.push_back(hook);
  if (g_hooks.size() == 1) _ui_winobj_set_event_hook(call_hooks, nullptr);
}

void remove_event_hook(event_hook_t hook) {
  const auto gone = std::erase(g_hooks, hook);
  if (gone != 0 && g_hooks.empty()) _ui_winobj_set_event_hook(nullptr, nullptr);
}

}  // namespace menus
