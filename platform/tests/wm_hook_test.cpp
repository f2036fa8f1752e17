// Thread hooks: creation and destruction seen by a CBT hook, the chain,
// and mouse messages seen (and discarded) by a mouse hook.
#include <gtest/gtest.h>

#include "plat/error.h"
#include "plat/thread.h"
#include "plat/wm_hook.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

class WmHook : public WmTest {};

struct HookCall {
  // 1 for first_hook, 2 for second_hook.
  int which;
  int code;
  WPARAM wparam;
  // Copied text, filled in by first_hook at HCBT_CREATEWND; empty otherwise.
  std::u16string class_name;  // of a window being made
};
thread_local std::vector<HookCall> t_hooks;
// Each hook hands its own handle to CallNextHookEx, so these must be set before a hook runs.
thread_local HHOOK t_first, t_second;
// The code at which first_hook refuses; -1 stands for no refusal.
thread_local int t_veto_code = -1;

// Logs before it refuses, so a vetoed call still shows. A refusal returns without calling the next
// hook, so second_hook does not hear of it.
LRESULT first_hook(int code, WPARAM wparam, LPARAM lparam) {
  std::u16string name;
  // Reads the class as text, which holds because these tests create windows by class name and not
  // by atom.
  if (code == HCBT_CREATEWND) name = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->lpszClass;
  t_hooks.push_back({1, code, wparam, name});
  if (code == t_veto_code) return 1;
  return CallNextHookEx(t_first, code, wparam, lparam);
}

LRESULT second_hook(int code, WPARAM wparam, LPARAM lparam) {
  t_hooks.push_back({2, code, wparam, {}});
  return CallNextHookEx(t_second, code, wparam, lparam);
}

TEST_F(WmHook, TheCbtHookSeesCreationAndDestructionFirst) {
  const char16_t* cls = recording_class(u"ZvHookCbt");
  t_hooks.clear();
  // The order matters: first_hook is set after second_hook, and the newest hook is called first.
  t_second = SetWindowsHookExW(WH_CBT, second_hook, nullptr, GetCurrentThreadId());
  t_first = SetWindowsHookExW(WH_CBT, first_hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(t_first, nullptr);
  ASSERT_NE(t_second, nullptr);

  // The hook may put its own procedure in while the window is made.
  static thread_local bool t_subclassed;
  t_subclassed = false;
  // Notes WM_NCCREATE and passes everything on, so the shared log stays complete. It captures
  // nothing, as a window procedure must be a plain function; the flag is static for that reason.
  auto sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_NCCREATE) t_subclassed = true;
    return recording_proc(h, m, wp, lp);
  };
  static thread_local WNDPROC t_sub;
  static thread_local HHOOK t_third;
  t_sub = +sub;
  auto subclassing = [](int code, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // At this code wparam is the new window's handle. The window exists but has had no message
    // yet, so the swap is in time for WM_NCCREATE.
    if (code == HCBT_CREATEWND)
      SetWindowLongPtrW(reinterpret_cast<HWND>(wparam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t_sub));
    return CallNextHookEx(t_third, code, wparam, lparam);
  };
  // The newest of the three, so it runs before first_hook. It does not log, which keeps
  // first_hook's entry at the front of t_hooks.
  t_third = SetWindowsHookExW(WH_CBT, +subclassing, nullptr, GetCurrentThreadId());

  t_seen.clear();
  HWND w = windows_.make(cls, 0, 0, 0, 1, 1);
  ASSERT_FALSE(t_hooks.empty());
  EXPECT_EQ(t_hooks[0].code, HCBT_CREATEWND);
  EXPECT_EQ(t_hooks[0].class_name, std::u16string(cls));
  EXPECT_EQ(t_hooks[0].wparam, reinterpret_cast<WPARAM>(w));
  EXPECT_TRUE(t_subclassed) << "WM_NCCREATE went to the procedure the hook put in";
  EXPECT_EQ(t_seen.front().message, WM_NCCREATE);
  // Removed before the destruction checks, which then deal with the two logging hooks alone.
  ASSERT_TRUE(UnhookWindowsHookEx(t_third));

  // Newest first; each passes on to the next.
  ASSERT_EQ(t_hooks.size(), 2u);
  EXPECT_EQ(t_hooks[0].which, 1);
  EXPECT_EQ(t_hooks[1].which, 2);

  t_hooks.clear();
  t_seen.clear();
  ASSERT_TRUE(DestroyWindow(w));
  ASSERT_EQ(t_hooks.size(), 2u);
  EXPECT_EQ(t_hooks[0].code, HCBT_DESTROYWND);
  EXPECT_EQ(t_seen.front().message, WM_DESTROY) << "after the hook";

  // A hook's non-zero answer refuses.
  t_veto_code = HCBT_CREATEWND;
  t_seen.clear();
  EXPECT_EQ(CreateWindowExW(0, cls, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(t_seen.empty()) << "no message reached a refused window";
  // Creation passes again, since the veto now matches destruction.
  t_veto_code = HCBT_DESTROYWND;
  HWND kept = CreateWindowExW(0, cls, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(DestroyWindow(kept));
  EXPECT_TRUE(IsWindow(kept));
  // Lifted so that the window kept alive by the veto can be destroyed at the end.
  t_veto_code = -1;

  ASSERT_TRUE(UnhookWindowsHookEx(t_first));
  ASSERT_TRUE(UnhookWindowsHookEx(t_second));
  SetLastError(0);
  EXPECT_FALSE(UnhookWindowsHookEx(t_first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
  t_hooks.clear();
  // The window outlives the hooks on purpose: its destruction would be logged if one of them were
  // still in the chain.
  EXPECT_TRUE(DestroyWindow(kept));
  EXPECT_TRUE(t_hooks.empty()) << "unhooked";
}

TEST_F(WmHook, HooksAreForOneThreadAndTwoKinds) {
  struct Case {
    int kind;
    DWORD thread;
    DWORD error;
  };
  // Both supported kinds are refused without a thread, and a kind outside the two is refused even
  // for the calling thread.
  const Case cases[] = {
      {WH_CBT, 0, ERROR_GLOBAL_ONLY_HOOK},
      {2, GetCurrentThreadId(), ERROR_INVALID_HOOK_FILTER},
      {WH_MOUSE, 0, ERROR_GLOBAL_ONLY_HOOK},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetWindowsHookExW(c.kind, first_hook, nullptr, c.thread), nullptr) << c.kind;
    EXPECT_EQ(GetLastError(), c.error) << c.kind;
  }
}

thread_local std::vector<std::pair<int, WPARAM>> t_mouse;
thread_local HHOOK t_mouse_hook;
// Logs each call, then answers 1 for a right press, which discards it. Other messages go down the
// chain.
LRESULT mouse_hook(int code, WPARAM wparam, LPARAM lparam) {
  t_mouse.emplace_back(code, wparam);
  const auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lparam);
  EXPECT_EQ(info->wHitTestCode, static_cast<UINT>(HTCLIENT));
  if (wparam == WM_RBUTTONDOWN) return 1;  // swallowed
  return CallNextHookEx(t_mouse_hook, code, wparam, lparam);
}

TEST_F(WmHook, TheMouseHookSeesMessagesAsTheyAreTakenAndMayDiscardThem) {
  HWND w = windows_.make(recording_class(u"ZvHookMouse"), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  pump();
  t_mouse.clear();
  t_mouse_hook = SetWindowsHookExW(WH_MOUSE, mouse_hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(t_mouse_hook, nullptr);
  // The window covers (0,0) to (50,50), so the point (10,10) is in its client area, as the hook
  // expects.
  plat::inject_mouse_move(10, 10);
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  MSG msg;
  // A look also calls the hook, with HC_NOREMOVE, so the move is logged twice: once here and once
  // when it is taken.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  std::vector<UINT> got;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg.message);
  // The discarded press is skipped inside the peek, which goes on to the release without returning
  // to the loop.
  EXPECT_EQ(got, (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONUP}));
  const std::vector<std::pair<int, WPARAM>> expected = {
      {HC_NOREMOVE, WM_MOUSEMOVE}, {HC_ACTION, WM_MOUSEMOVE}, {HC_ACTION, WM_RBUTTONDOWN}, {HC_ACTION, WM_RBUTTONUP}};
  EXPECT_EQ(t_mouse, expected);
  ASSERT_TRUE(UnhookWindowsHookEx(t_mouse_hook));
  (void)w;
}

}  // namespace
