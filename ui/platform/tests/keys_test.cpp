// Key codes from injected keys, wheel turns and commands, and the display
// text of accelerators.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/keys.h"

namespace {

LRESULT keys_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

int g_wheel_lines = 3;

class Keys : public testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = keys_window_proc;
      wc.lpszClassName = u"UipKeys";
      return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    window_ = CreateWindowExW(0, u"UipKeys", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetFocus(window_);
    drain();
    ui_window_upcalls rows{};
    rows.wheel_scroll_lines = [] { return g_wheel_lines; };
    saved_ = ui_window_upcalls_install(rows);
  }
  void TearDown() override {
    for (int vk = 1; vk < 0xFF; ++vk)
      if (GetAsyncKeyState(vk) != 0) plat::inject_key(vk, false);
    drain();
    ui_window_upcalls_install(saved_);
    DestroyWindow(window_);
  }
  static void drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  // Presses the keys in order and translates the last one's key-down, as the
  // loop does: TranslateMessage queues its character first. A layout's
  // character (posted) stands in where the US layout has none.
  ui_keycode_t press(const std::vector<int>& keys, WCHAR layout_char = 0) {
    for (int vk : keys) plat::inject_key(vk, true);
    MSG m{};
    MSG last{};
    int seen = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (++seen == static_cast<int>(keys.size())) {
          last = m;
          TranslateMessage(&m);
          break;
        }
      }
      DispatchMessageW(&m);
    }
    EXPECT_EQ(seen, static_cast<int>(keys.size()));
    if (layout_char != 0)
      PostMessageW(window_, last.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, layout_char, 0);
    const ui_keycode_t key = _uint_key_from_msg(&last);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) plat::inject_key(*it, false);
    drain();
    return key;
  }
  ui_keycode_t message(UINT n, WPARAM wparam, LPARAM lparam) {
    MSG m{window_, n, wparam, lparam, 0, {}};
    return _uint_key_from_msg(&m);
  }
  HWND window_ = nullptr;
  ui_window_upcalls saved_{};
};

constexpr ui_keycode_t id(int key_id) { return static_cast<ui_keycode_t>(key_id) << 16; }

TEST_F(Keys, InjectedKeys) {
  struct Case {
    std::vector<int> keys;
    WCHAR layout_char;
    ui_keycode_t expected;
  };
  const Case cases[] = {
      {{'S'}, 0, id('S') | 's'},
      {{VK_CONTROL, VK_SHIFT, 'S'}, 0, UI_KEY_CTRL | UI_KEY_SHIFT | id('S') | 0x13},
      {{VK_MENU, VK_F1 + 3}, 0, UI_KEY_ALT | id(18)},
      {{VK_RETURN}, 0, id(13) | '\n'},
      {{VK_TAB}, 0, id(9) | '\t'},
      {{VK_LEFT}, 0, id(4)},
      {{VK_DELETE}, 0, id(3)},
      {{VK_OEM_MINUS}, 0, id('-') | '-'},
      {{VK_OEM_2}, 0, id('/') | '/'},
      // The keypad's digits carry their mark and the character they type.
      {{VK_NUMPAD0 + 5}, u'5', id('5') | UI_KEY_KEYPAD | '5'},
      // The system sends F10 as a system key; Alt only when Alt is down.
      {{VK_F10}, 0, id(24)},
      {{VK_MENU, VK_F10}, 0, UI_KEY_ALT | id(24)},
      {{VK_SHIFT, VK_F10}, 0, UI_KEY_SHIFT | id(24)},
      // AltGr (right Alt with Ctrl) types the layout's character.
      {{VK_LCONTROL, VK_RMENU, 'Q'}, u'@', id('Q') | '@'},
      // Ctrl with the left Alt stays a shortcut.
      {{VK_LCONTROL, VK_LMENU, 'Q'}, u'@', UI_KEY_CTRL | UI_KEY_ALT | id('Q') | '@'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(press(c.keys, c.layout_char), c.expected) << std::hex << c.expected;
  // Modifier keys alone: their modifier, no id.
  EXPECT_EQ(press({VK_SHIFT}), UI_KEY_SHIFT);
}

TEST_F(Keys, CharactersWheelAndCommands) {
  EXPECT_EQ(message(WM_CHAR, u'\u00E9', 0), ui_keycode_t{0xE9});
  EXPECT_EQ(message(WM_SYSCHAR, u'x', 0), UI_KEY_ALT | 'x');
  const WPARAM notch_down = static_cast<WPARAM>(static_cast<WORD>(-WHEEL_DELTA)) << 16;
  const WPARAM notch_up = static_cast<WPARAM>(WHEEL_DELTA) << 16;
  g_wheel_lines = -1;  // pages
  EXPECT_EQ(message(WM_MOUSEWHEEL, notch_down, 0), id(11));
  EXPECT_EQ(message(WM_MOUSEWHEEL, notch_up | MK_SHIFT, 0), UI_KEY_SHIFT | id(10));
  g_wheel_lines = 0;
  EXPECT_EQ(message(WM_MOUSEWHEEL, notch_down, 0), ui_keycode_t{0});
  g_wheel_lines = 3;
  EXPECT_EQ(message(WM_MOUSEWHEEL, notch_down | MK_CONTROL, 0), UI_KEY_CTRL | id(7));
  EXPECT_EQ(message(WM_MOUSEHWHEEL, notch_up, 0), id(5));
  constexpr UINT kAppCommand = 0x0319;
  // APPCOMMAND_SAVE (32) with Ctrl held, APPCOMMAND_BROWSER_BACKWARD (1), an unknown one.
  EXPECT_EQ(message(kAppCommand, 0, static_cast<LPARAM>((32u << 16) | MK_CONTROL)),
            UI_KEY_CTRL | id(147));
  EXPECT_EQ(message(kAppCommand, 0, static_cast<LPARAM>(1u << 16)), id(128));
  EXPECT_EQ(message(kAppCommand, 0, static_cast<LPARAM>(99u << 16)), ui_keycode_t{0});
  // Without a message: the modifiers held now.
  plat::inject_key(VK_CONTROL, true);
  drain();
  EXPECT_EQ(_ui_key_from_msg(nullptr), UI_KEY_CTRL);
}

TEST_F(Keys, AcceleratorTexts) {
  struct Case {
    ui_keycode_t key;
    const char16_t* text;
  };
  const Case cases[] = {
      {UI_KEY_CTRL | UI_KEY_SHIFT | id('S') | 0x13, u"Ctrl+Shift+S"},
      {UI_KEY_ALT | id(18), u"Alt+F4"},
      {UI_KEY_MENU_TEXT, u"Menu"},
      {UI_KEY_SHIFT | UI_KEY_ALT | UI_KEY_CTRL | id(3), u"Ctrl+Alt+Shift+Del"},
      {id(13), u"Enter"},
      {UI_KEY_CTRL | id(32) | ' ', u"Ctrl+Space"},
      {UI_KEY_CTRL | id(147), u"Ctrl+Save"},
      {u'x', u"x"},
      {UI_KEY_CTRL, u"Ctrl"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(_ui_accelerator_text(static_cast<int>(c.key))), c.text);
}

TEST_F(Keys, CommandKeys) {
  struct Case {
    ui_keycode_t key;
    int command;
  };
  const Case cases[] = {
      {UI_KEY_ALT | id('F'), 0},
      {id(27), 0},
      {id(9), 0},
      {UI_KEY_CTRL | id('S'), 1},
      {id(147), 1},
      {id(1), 1},
      {id(8), 1},
      {id(15), 1},
      {id(26), 1},
      {UI_KEY_ALT | id(4), 1},
      // The rest follows the keyboard-navigation switch, off here.
      {id(4), 0},
      {u'a', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_ui_key_is_command(static_cast<int>(c.key)), c.command) << std::hex << c.key;
}

int g_hooked = 0;
int host_hook(int key) {
  g_hooked = key;
  return key == 0x4B ? 1 : 0;
}

// The kernel reaches the host's key hook through the back end's row.
TEST(KeyHelpers, TheHostsKeyHook) {
  EXPECT_EQ(_ui_call_key_hook(0x4B), 0) << "no hook";
  ASSERT_EQ(_ui_set_key_hook(host_hook), nullptr);
  EXPECT_EQ(_ui_call_key_hook(0x4B), 1);
  EXPECT_EQ(_ui_call_key_hook(0x4C), 0);
  EXPECT_EQ(g_hooked, 0x4C);
  EXPECT_EQ(_ui_set_key_hook(nullptr), host_hook);
  EXPECT_EQ(_ui_call_key_hook(0x4B), 0);
}

TEST(KeyHelpers, ComposeAndStrip) {
  int incomplete = 0;
  EXPECT_EQ(std::u16string(_ui_key_compose_text(UI_KEY_NEW_COMPOSITION | UI_KEY_INCOMPLETE | u'a',
                                                &incomplete)),
            u"");
  EXPECT_EQ(incomplete, 1);
  EXPECT_EQ(std::u16string(_ui_key_compose_text(UI_KEY_INCOMPLETE, &incomplete)), u"");
  EXPECT_EQ(std::u16string(_ui_key_compose_text(u'b', &incomplete)), u"ab");
  EXPECT_EQ(incomplete, 0);
  EXPECT_EQ(std::u16string(_ui_key_compose_text(u'c', &incomplete)), u"c");
  ui_keycode_t k = 0x00800041 | UI_KEY_CTRL;
  _ui_key_strip_extended(&k);
  EXPECT_EQ(k, 0x41 | UI_KEY_CTRL);
  EXPECT_EQ(_ui_key_filter_active(), 0);
}

}  // namespace
