// The Windows translation of keyboard, character, wheel and application
// command messages into key codes.
#include <cstdint>

#include "plat/metrics.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/keys.h"

namespace {

// Messages and keys the window system's headers leave out.
constexpr UINT WM_APPCOMMAND = 0x0319;
constexpr UINT WM_IME_CHAR = 0x0286;
constexpr UINT UINT_MSG_ENTER = 0x7400, UINT_MSG_LEAVE = 0x7401, UINT_MSG_ROUTED_KEY = 0x7402;
constexpr int VK_APPS = 0x5D;
constexpr int VK_BROWSER_BACK = 0xA6, VK_BROWSER_FAVORITES = 0xAB;
constexpr int VK_MEDIA_NEXT_TRACK = 0xB0, VK_MEDIA_PREV_TRACK = 0xB1, VK_MEDIA_STOP = 0xB2,
              VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr int VK_SEPARATOR = 0x6C;

bool down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

bool is_mouse_message(UINT n) { return (n >= 512 && n <= 522) || n == 526; }

// The key-state word of mouse and command messages.
ui_keycode_t modifiers_of_flags(WPARAM flags) {
  ui_keycode_t k = 0;
  if ((flags & MK_SHIFT) != 0) k |= UI_KEY_SHIFT;
  if ((flags & MK_CONTROL) != 0) k |= UI_KEY_CTRL;
  return k;
}

// The character the loop queued for a key message: WM_CHAR (WM_SYSCHAR
// for system keys), looked for without taking it.
WCHAR queued_char(const MSG* m, UINT char_message) {
  MSG next{};
  for (int i = 0; i < 8; ++i)
    if (PeekMessageW(&next, m->hwnd, char_message, char_message, PM_NOREMOVE) != FALSE)
      return static_cast<WCHAR>(next.wParam);
  return 0;
}

bool is_punctuation(WCHAR c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

// The key id of a virtual key; *keep_char when the queued character
// belongs to it.
int key_id_of(int vk, bool* keep_char, bool* keypad) {
  *keep_char = false;
  *keypad = false;
  switch (vk) {
    case VK_BACK: *keep_char = true; return 8;
    case VK_TAB: *keep_char = true; return 9;
    case VK_RETURN: *keep_char = true; return 13;
    case VK_SPACE: *keep_char = true; return 32;
    case VK_ESCAPE: return 1;
    case VK_PRIOR: return 10;
    case VK_NEXT: return 11;
    case VK_END: return 14;
    case VK_HOME: return 12;
    case VK_LEFT: return 4;
    case VK_UP: return 6;
    case VK_RIGHT: return 5;
    case VK_DOWN: return 7;
    case VK_INSERT: return 2;
    case VK_DELETE: return 3;
    case VK_APPS: return 27;
    case VK_MULTIPLY: *keep_char = true; return '*';
    case VK_ADD:
    case VK_OEM_PLUS: *keep_char = true; return '+';
    case VK_SEPARATOR:
    case VK_OEM_COMMA: *keep_char = true; return ',';
    case VK_SUBTRACT:
    case VK_OEM_MINUS: *keep_char = true; return '-';
    case VK_DECIMAL:
    case VK_OEM_PERIOD: *keep_char = true; return '.';
    case VK_DIVIDE: *keep_char = true; return '/';
    case VK_MEDIA_NEXT_TRACK: return 141;
    case VK_MEDIA_PREV_TRACK: return 140;
    case VK_MEDIA_STOP: return 138;
    case VK_MEDIA_PLAY_PAUSE: return 137;
    default: break;
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    *keep_char = true;
    return vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
    *keep_char = true;
    *keypad = true;
    return '0' + (vk - VK_NUMPAD0);
  }
  if (vk >= VK_F1 && vk <= VK_F12) return 15 + (vk - VK_F1);
  if (vk >= VK_BROWSER_BACK && vk <= VK_BROWSER_FAVORITES) return 128 + (vk - VK_BROWSER_BACK);
  const auto c = static_cast<WCHAR>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR));
  if (is_punctuation(c)) {
    *keep_char = true;
    return c;
  }
  // Any other key that types (ä, ß, ж on their layouts) is a plain
  // character: without it the text components would drop what it typed.
  *keep_char = true;
  return 0;
}

int app_command_id(int command) {
  switch (command) {
    case 1: return 128;   // BROWSER_BACKWARD
    case 2: return 129;   // BROWSER_FORWARD
    case 3: return 130;   // BROWSER_REFRESH
    case 4: return 131;   // BROWSER_STOP
    case 5: return 132;   // BROWSER_SEARCH
    case 6: return 133;   // BROWSER_FAVORITES
    case 7: return 134;   // BROWSER_HOME
    case 11: return 141;  // MEDIA_NEXTTRACK
    case 12: return 140;  // MEDIA_PREVIOUSTRACK
    case 13: return 138;  // MEDIA_STOP
    case 14: return 137;  // MEDIA_PLAY_PAUSE
    case 27: return 155;  // HELP
    case 28: return 154;  // FIND
    case 29: return 144;  // NEW
    case 30: return 145;  // OPEN
    case 31: return 146;  // CLOSE
    case 32: return 147;  // SAVE
    case 33: return 148;  // PRINT
    case 34: return 149;  // UNDO
    case 35: return 150;  // REDO
    case 36: return 151;  // COPY
    case 37: return 152;  // CUT
    case 38: return 153;  // PASTE
    case 46: return 135;  // MEDIA_PLAY
    case 47: return 136;  // MEDIA_PAUSE
    case 48: return 139;  // MEDIA_RECORD
    case 49: return 143;  // MEDIA_FAST_FORWARD
    case 50: return 142;  // MEDIA_REWIND
    default: return 0;
  }
}

}  // namespace

ui_keycode_t _uint_key_from_msg(const MSG* m) {
  const UINT n = m->message;
  ui_keycode_t modifiers = 0;
  if (is_mouse_message(n) || n == UINT_MSG_ENTER || n == UINT_MSG_LEAVE) {
    modifiers = modifiers_of_flags(LOWORD(m->wParam));
    if (down(VK_MENU)) modifiers |= UI_KEY_ALT;
  } else if (n == WM_APPCOMMAND) {
    modifiers = modifiers_of_flags(LOWORD(static_cast<DWORD>(m->lParam)));
    if (down(VK_MENU)) modifiers |= UI_KEY_ALT;
  } else if (n != WM_IME_CHAR) {
    if (down(VK_SHIFT)) modifiers |= UI_KEY_SHIFT;
    if (down(VK_CONTROL)) modifiers |= UI_KEY_CTRL;
  }
  const bool key_message =
      n == WM_KEYDOWN || n == WM_KEYUP || n == WM_SYSKEYDOWN || n == WM_SYSKEYUP;
  if (key_message && (m->lParam & (LPARAM{1} << 29)) != 0) modifiers |= UI_KEY_ALT;
  if (n == WM_SYSCHAR) modifiers |= UI_KEY_ALT;

  ui_keycode_t id = 0;
  WCHAR c = 0;
  ui_keycode_t keypad = 0;
  if (key_message) {
    const bool sys = n == WM_SYSKEYDOWN || n == WM_SYSKEYUP;
    WCHAR peeked = queued_char(m, sys ? WM_SYSCHAR : WM_CHAR);
    // AltGr (right Alt, which comes with Ctrl) types characters, not
    // shortcuts.
    const bool alt_gr = down(VK_MENU) && down(VK_RMENU);
    if ((modifiers & (UI_KEY_CTRL | UI_KEY_ALT)) != 0 && alt_gr && peeked >= 32 && peeked != 127)
      modifiers &= ~(UI_KEY_CTRL | UI_KEY_ALT);
    const int vk = static_cast<int>(m->wParam & 0xFF);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return modifiers;
    bool keep = false, pad = false;
    id = static_cast<ui_keycode_t>(key_id_of(vk, &keep, &pad));
    if (keep && (id != 0 || (peeked >= 32 && peeked != 127))) c = peeked;
    if (pad) keypad = UI_KEY_KEYPAD;
    if (vk == VK_RETURN) c = '\n';
    if (vk == VK_TAB) c = '\t';
    // The system sends F10 as a system key: Alt only when it is down.
    if (sys && vk == VK_F10) {
      modifiers &= ~UI_KEY_ALT;
      if (down(VK_MENU)) modifiers |= UI_KEY_ALT;
    }
  } else if (n == WM_CHAR || n == WM_SYSCHAR || n == UINT_MSG_ROUTED_KEY || n == WM_IME_CHAR) {
    // Every window of the platform is a Unicode window.
    c = static_cast<WCHAR>(m->wParam);
  } else if (n == WM_MOUSEWHEEL) {
    const int delta = static_cast<short>(HIWORD(m->wParam));
    const int lines = uiw_wheel_scroll_lines();
    if (delta != 0 && lines < 0) {
      id = delta > 0 ? 10 : 11;
    } else if (delta != 0 && lines != 0) {
      id = delta > 0 ? 6 : 7;
    }
  } else if (n == WM_MOUSEHWHEEL) {
    const int delta = static_cast<short>(HIWORD(m->wParam));
    if (delta != 0 && uiw_wheel_scroll_chars() != 0) id = delta > 0 ? 5 : 4;
  } else if (n == WM_APPCOMMAND) {
    id = static_cast<ui_keycode_t>(app_command_id(HIWORD(static_cast<DWORD>(m->lParam)) & 0x0FFF));
  }
  return ((modifiers | (id << 16)) | c) | keypad;
}
