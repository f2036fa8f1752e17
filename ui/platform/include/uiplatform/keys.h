// Key codes: window messages turned into the toolkit's 32-bit key codes,
// the display text of accelerators, and the small key helpers. Main
// thread only.
#pragma once

#include <cstdint>

#include "plat/window.h"
#include "uikernel/db.h"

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

/// Key ids (bits 16-23 of a key code) the components test for.
constexpr int UI_KEY_ID_ESCAPE = 1, UI_KEY_ID_INSERT = 2, UI_KEY_ID_DELETE = 3, UI_KEY_ID_LEFT = 4,
              UI_KEY_ID_RIGHT = 5, UI_KEY_ID_UP = 6, UI_KEY_ID_DOWN = 7, UI_KEY_ID_BACKSPACE = 8,
              UI_KEY_ID_TAB = 9, UI_KEY_ID_PAGE_UP = 10, UI_KEY_ID_PAGE_DOWN = 11, UI_KEY_ID_HOME = 12,
              UI_KEY_ID_RETURN = 13, UI_KEY_ID_END = 14, UI_KEY_ID_F4 = 18, UI_KEY_ID_F6 = 20,
              UI_KEY_ID_APPS = 27, UI_KEY_ID_SPACE = 32, UI_KEY_ID_UNDO = 149, UI_KEY_ID_REDO = 150,
              UI_KEY_ID_COPY = 151, UI_KEY_ID_CUT = 152, UI_KEY_ID_PASTE = 153;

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

// ---- Dispatch ---------------------------------------------------------------------------------

/// Offers a key to the toolkit from the component: the device's key
/// taker, mnemonics, the ancestors' arrow handling, Return, F6 and the
/// accelerators; with sibling_search a plain key is also tried as the
/// mnemonic of a button's dialog. 1 when the key was consumed.
int _ui_key_dispatch(DBHandle component, ui_keycode_t key, int sibling_search);
/// _ui_key_dispatch of the message's key code without the sibling search.
int _ui_key_dispatch_msg(DBHandle component, const MSG* m);
/// The classes' dispatch before their own key handling: arrows and Tab
/// without the sibling search, other keys again with it when a plain key
/// of id 32 or more was not consumed.
int _ui_key_predispatch(DBHandle component, ui_keycode_t key);
/// Translates and dispatches a key message; a key without Ctrl or Alt that
/// was not consumed goes to the default key handler.
int _ui_key_translate(DBHandle component, const MSG* m);

/// The default key handler: a plain character or named key (id below 32)
/// counts as handled (its key code is the answer), others are dispatched
/// with the sibling search.
using ui_key_handler_t = int (*)(DBHandle component, const MSG* m);
int _ui_key_default_handler(DBHandle component, const MSG* m);
/// Replaces the default key handler (null: the toolkit's); the one before.
ui_key_handler_t _ui_key_set_default_handler(ui_key_handler_t handler);

/// The host's key hook: non-zero when the host takes the key (which the
/// accelerator and mnemonic searches then leave alone). Null removes it;
/// the one before is returned. _uint_call_key_hook is the row behind the
/// kernel's _ui_call_key_hook.
using ui_key_hook_t = int (*)(int key);
ui_key_hook_t _ui_set_key_hook(ui_key_hook_t hook);
int _uint_call_key_hook(int key);

/// 1 when the host's key hook leaves the key alone and an accelerator of
/// the component's devices handles it; else 0.
int _ui_key_has_accelerator(DBHandle component, int key);
/// As _ui_key_has_accelerator, with the component whose accelerator it is
/// in target (untouched when 0).
int _ui_key_accelerator_target(DBHandle component, int key, DBHandle* target);
