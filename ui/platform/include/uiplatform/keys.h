// Key codes: window messages turned into the toolkit's 32-bit key codes,
// the display text of accelerators, and the small key helpers. Main
// thread only.
#pragma once

#include <cstdint>

#include "plat/window.h"

/// Bits 0-15 the character, 16-23 the key id, 24-26 the modifiers; bit 29
/// a keypad digit; bits 30 and 31 for composed input.
using ui_keycode_t = uint32_t;

constexpr ui_keycode_t UI_KEY_SHIFT = 0x1000000;
constexpr ui_keycode_t UI_KEY_CTRL = 0x2000000;
constexpr ui_keycode_t UI_KEY_ALT = 0x4000000;
constexpr ui_keycode_t UI_KEY_KEYPAD = 0x20000000;
constexpr ui_keycode_t UI_KEY_INCOMPLETE = 0x40000000;
constexpr ui_keycode_t UI_KEY_NEW_COMPOSITION = 0x80000000;
/// The menu key in accelerator texts.
constexpr ui_keycode_t UI_KEY_MENU_TEXT = 0x7FF0000;

/// The key id of a key code.
constexpr int ui_key_id(ui_keycode_t key) { return static_cast<int>((key >> 16) & 0xFF); }

/// The key code of a keyboard, character, wheel or command message through
/// the back end of the display type; with a null message only the
/// modifiers held now.
ui_keycode_t _ui_key_from_msg(const MSG* m);
/// The Windows translation itself.
ui_keycode_t _uint_key_from_msg(const MSG* m);

/// The rows behind the kernel's _ui_key_is_command and _ui_accelerator_text
/// (uikernel/platform_upcalls.h), which the toolkit calls.
/// 1 for keys that are commands (any modifier, ids 128 and above, Esc,
/// Insert, Delete, Backspace, F1-F12), 0 for Alt with ids 32-127, the menu
/// key and Tab; for the rest the keyboard-navigation switch.
int _uint_key_is_command(int key);
/// The display text of an accelerator ("Ctrl+Shift+S"): a static buffer
/// until the next call.
const char16_t* _uint_accelerator_text(int key);
/// The key's character.
WCHAR _ui_key_native_char(ui_keycode_t key);
/// Collects multi-part input (up to 16 characters): the empty text and
/// *incomplete 1 while bit 30 is set, else the collected text, which is
/// then emptied.
const WCHAR* _ui_key_compose_text(ui_keycode_t key, int* incomplete);
/// Clears bit 23 of the key code.
void _ui_key_strip_extended(ui_keycode_t* key);
/// 0: no key filter is ever installed.
int _ui_key_filter_active();
