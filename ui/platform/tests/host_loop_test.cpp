// Host-loop mode in a process of its own (it lasts to the process's end):
// every toolkit window created afterwards is wrapped, and the messages
// another program's loop dispatches pass through the toolkit's processing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "coreservices/dllaq.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uip_test_support.h"
#include "uiplatform/uint.h"

namespace {

std::vector<UINT>& host_seen() {
  static std::vector<UINT> s;
  return s;
}
int host_arms = 0;

LRESULT host_record_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  host_seen().push_back(message);
  return message == WM_USER ? 42 : DefWindowProcW(window, message, wparam, lparam);
}
int host_loop() { return 0; }
void* host_arm(void*, void*) {
  ++host_arms;
  return nullptr;
}

TEST(HostLoop, WrappedWindowsPassTheirMessagesThroughTheToolkit) {
  const auto instance = reinterpret_cast<HINSTANCE>(intptr_t{0x6c000});
  _uint_set_instance(instance);
  _uint_set_main_thread_id(GetCurrentThreadId());
  ASSERT_EQ(_uint_create_app_window(), 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_record_proc;
  wc.hInstance = instance;
  wc.lpszClassName = u"HostLoopWindow";
  const ATOM atom = _uint_register_class(&wc);
  ASSERT_NE(atom, 0);
  char* command_line = nullptr;
  ASSERT_EQ(_uint_attach_host_loop(host_loop, WM_USER + 5, &command_line), 0);
  ASSERT_NE(command_line, nullptr);
  EXPECT_EQ(std::string(command_line).find('\r'), std::string::npos);
  std::free(command_line);

  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                           nullptr, instance, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)), _uint_host_wnd_proc);
  EXPECT_EQ(_uint_get_window_proc(w), host_record_proc);
  // A message sent straight to the window reaches its own procedure, with
  // its answer, through the toolkit's processing.
  host_seen().clear();
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 42);
  EXPECT_EQ(host_seen(), std::vector<UINT>{WM_USER});
  // A click dispatched by the host's loop raises Arm on the way.
  _ui_krn_global_add_action(1, host_arm, nullptr, nullptr);
  SetActiveWindow(w);
  plat::inject_mouse_move(50, 50);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(host_arms, 1);
  // Leaving, the host's own quit message is posted.
  EXPECT_EQ(_uint_post_quit(), 0);
  ASSERT_NE(PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE), FALSE);
  DestroyWindow(w);
  _ui_krn_global_actions_reset();
  _uint_detach_host_loop();
  _uint_destroy_app_window();
}

}  // namespace
