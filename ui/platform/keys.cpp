// Key codes: which keys are commands, the display text of accelerators,
// and the small helpers of characters and composed input.
#include "uiplatform/keys.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "coreservices/msg.h"
#include "intl/uclass.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/focus.h"

namespace {

// A key name: its catalog message, the English text when the catalog has
// none, and the text once read (at most 31 characters).
struct key_name {
  int id;
  const char16_t* english;
  char16_t cached[32];
  bool read;
};

// Sorted by message id.
// clang-format off
key_name g_names[] = {
    {17055761, u"CapsLock", {}, false},   {17055762, u"Command", {}, false},  {17055763, u"Menu", {}, false},
    {17055764, u"Back", {}, false},       {17055765, u"Forward", {}, false},  {17055766, u"Refresh", {}, false},
    {17055767, u"Stop", {}, false},       {17055768, u"Search", {}, false},   {17055769, u"Favorites", {}, false},
    {17055770, u"Home", {}, false},       {17055771, u"Play", {}, false},     {17055772, u"Pause", {}, false},
    {17055773, u"Play/Pause", {}, false}, {17055774, u"Stop", {}, false},     {17055775, u"Record", {}, false},
    {17055776, u"Previous", {}, false},   {17055777, u"Next", {}, false},     {17055778, u"Rewind", {}, false},
    {17055779, u"Fast Forward", {}, false}, {17055780, u"New", {}, false},    {17055781, u"Open", {}, false},
    {17055782, u"Close", {}, false},      {17055783, u"Save", {}, false},     {17055784, u"Print", {}, false},
    {17055785, u"Undo", {}, false},       {17055786, u"Redo", {}, false},     {17055787, u"Copy", {}, false},
    {17055788, u"Cut", {}, false},        {17055789, u"Paste", {}, false},    {17055790, u"Find", {}, false},
    {17055791, u"Help", {}, false},       {17055857, u"Ctrl", {}, false},     {17055858, u"Shift", {}, false},
    {17055859, u"Alt", {}, false},        {17055860, u"Enter", {}, false},    {17055861, u"Esc", {}, false},
    {17055862, u"Ins", {}, false},        {17055863, u"Del", {}, false},      {17055864, u"Bkspce", {}, false},
    {17055865, u"Left Arrow", {}, false}, {17055866, u"Right Arrow", {}, false}, {17055867, u"Up Arrow", {}, false},
    {17055868, u"Down Arrow", {}, false}, {17055869, u"PgUp", {}, false},     {17055870, u"PgDn", {}, false},
    {17055871, u"Home", {}, false},       {17055872, u"End", {}, false},      {17055873, u"Tab", {}, false},
    {17055874, u"Space", {}, false},
};
// clang-format on
static_assert(std::size(g_names) == 49);

constexpr int kCtrl = 17055857, kShift = 17055858, kAlt = 17055859, kMenu = 17055763;

// The message ids of the named keys 1-14 (Esc to End).
constexpr int kNamedKeys[] = {17055861, 17055862, 17055863, 17055865, 17055866, 17055867, 17055868,
                              17055864, 17055873, 17055869, 17055870, 17055871, 17055860, 17055872};
// The message ids of the keys 128-155 (Back to Help).
constexpr int kCommandKeys[] = {17055764, 17055765, 17055766, 17055767, 17055768, 17055769,
                                17055770, 17055771, 17055772, 17055773, 17055774, 17055775,
                                17055776, 17055777, 17055778, 17055779, 17055780, 17055781,
                                17055782, 17055783, 17055784, 17055785, 17055786, 17055787,
                                17055788, 17055789, 17055790, 17055791};

const char16_t* name_of(int id) {
  key_name* it = std::lower_bound(std::begin(g_names), std::end(g_names), id,
                                  [](const key_name& n, int wanted) { return n.id < wanted; });
  if (it == std::end(g_names) || it->id != id) return u"";
  if (!it->read) {
    WCHAR* text = nullptr;
    const char16_t* from =
        msg_translate(id, &text) == 1 && text != nullptr && text[0] != 0 ? text : it->english;
    size_t n = 0;
    while (n < 31 && from[n] != 0) {
      it->cached[n] = from[n];
      ++n;
    }
    it->cached[n] = 0;
    it->read = true;
  }
  return it->cached;
}

}  // namespace

int _uint_key_is_command(int key) {
  const auto k = static_cast<ui_keycode_t>(key);
  const int id = ui_key_id(k);
  const ui_keycode_t modifiers = k & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT);
  if ((modifiers == UI_KEY_ALT && id >= 32 && id <= 127) || id == 27 || id == 9) return 0;
  if (id >= 128 || modifiers != 0) return 1;
  if ((id >= 1 && id <= 3) || id == 8 || (id >= 15 && id <= 26)) return 1;
  return uig_focus_group_key() != 0 ? 1 : 0;
}

const char16_t* _uint_accelerator_text(int key) {
  static char16_t text[160];
  const auto k = static_cast<ui_keycode_t>(key);
  if (k == UI_KEY_MENU_TEXT) {
    const char16_t* menu = name_of(kMenu);
    std::copy(menu, menu + std::char_traits<char16_t>::length(menu) + 1, text);
    return text;
  }
  size_t n = 0;
  auto append = [&n](const char16_t* part) {
    while (*part != 0 && n + 1 < std::size(text)) text[n++] = *part++;
    text[n] = 0;
  };
  bool first = true;
  auto modifier = [&](ui_keycode_t bit, int name) {
    if ((k & bit) == 0) return;
    if (!first) append(u"+");
    append(name_of(name));
    first = false;
  };
  text[0] = 0;
  modifier(UI_KEY_CTRL, kCtrl);
  modifier(UI_KEY_ALT, kAlt);
  modifier(UI_KEY_SHIFT, kShift);
  const int id = ui_key_id(k);
  char16_t single[2] = {0, 0};
  const char16_t* key_text = single;
  static const char16_t* const kFunctionKeys[] = {u"F1", u"F2", u"F3", u"F4",  u"F5",  u"F6",
                                                  u"F7", u"F8", u"F9", u"F10", u"F11", u"F12"};
  if (id == 0) {
    single[0] = _ui_key_native_char(k);
  } else if (id >= 1 && id <= 14) {
    key_text = name_of(kNamedKeys[id - 1]);
  } else if (id >= 15 && id <= 26) {
    key_text = kFunctionKeys[id - 15];
  } else if (id == 27) {
    key_text = name_of(kMenu);
  } else if (id == 32) {
    key_text = name_of(17055874);
  } else if (id >= 128 && id <= 155) {
    key_text = name_of(kCommandKeys[id - 128]);
  } else {
    single[0] = static_cast<char16_t>(id);
  }
  if (key_text[0] != 0) {
    if (!first) append(u"+");
    append(key_text);
  }
  return text;
}

// Unicode throughout: the character is the native one.
WCHAR _ui_key_native_char(ui_keycode_t key) { return static_cast<WCHAR>(key & 0xFFFF); }

const WCHAR* _ui_key_compose_text(ui_keycode_t key, int* incomplete) {
  static WCHAR buffer[16];
  static int count = 0;
  static WCHAR empty[1] = {0};
  if (incomplete != nullptr) *incomplete = 0;
  if ((key & UI_KEY_NEW_COMPOSITION) != 0) count = 0;
  const WCHAR c = _ui_key_native_char(key);
  if (c != 0) {
    if (count >= 15) count = 0;
    buffer[count++] = c;
  }
  buffer[count] = 0;
  if ((key & UI_KEY_INCOMPLETE) != 0) {
    if (incomplete != nullptr) *incomplete = 1;
    return empty;
  }
  count = 0;
  return buffer;
}

void _ui_key_strip_extended(ui_keycode_t* key) {
  if (key != nullptr) *key &= ~static_cast<ui_keycode_t>(0x800000);
}

int _ui_key_filter_active() { return 0; }

ui_keycode_t _ui_key_from_msg(const MSG* m) {
  if (m == nullptr) {
    ui_keycode_t k = 0;
    if (GetKeyState(VK_SHIFT) < 0) k |= UI_KEY_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) k |= UI_KEY_CTRL;
    if (GetKeyState(VK_MENU) < 0) k |= UI_KEY_ALT;
    return k;
  }
  return _ui_display_type() == 2 ? _uint_key_from_msg(m) : 0;
}

// ---- Dispatch ---------------------------------------------------------------------------------

namespace {

constexpr int kActionKey = UI_Key_Action;
constexpr int kKeyTab = UI_KEY_ID_TAB, kKeyReturn = UI_KEY_ID_RETURN, kKeyF6 = UI_KEY_ID_F6;
// _DisplayFlags: bit 1 shows mnemonics, bit 3 focus cues.
constexpr int kShowMnemonics = 2, kShowFocus = 8;
constexpr ui_keycode_t kModifiers = UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT;

ui_key_handler_t g_default_handler = nullptr;
ui_key_hook_t g_key_hook = nullptr;
bool g_offering = false;

void show_cues(DBHandle component, int bits) {
  uiw_comp_set_display_bits(_ui_krn_get_device(component), bits);
}

bool takes_keys(DBHandle taker) {
  return _ui_krn_action_is_set(taker, kActionKey) == 1 &&
         (_ui_krn_has_attr(taker, UI_keyboard_input_Attr) != 1 ||
          _ui_attr_retrieve_int(taker, UI_keyboard_input_Attr) != 0);
}

// The component that takes the device's unclaimed keys gets this one
// (once: its insert_key may dispatch keys itself).
bool offer_to_taker(DBHandle component, ui_keycode_t key) {
  if (g_offering || _ui_loop_reading_trail() != 0) return false;
  if ((key & 0xFFFF) == 0 && ui_key_id(key) == 0 && (key & kModifiers) != 0) return false;
  const DBHandle taker = _ui_krn_get_revert_target(component);
  if (taker == DB_HANDLE_ERROR || taker == component || db_key_is_valid(taker) == 0 ||
      !takes_keys(taker)) {
    return false;
  }
  g_offering = true;
  _ui_krn_class_do_operation(taker, UI_insert_key_Op, static_cast<int>(key));
  g_offering = false;
  return true;
}

// Arrows go to the containers' arrow handling, innermost first, up to the
// top component; 0 from one takes the key.
bool offer_to_ancestors(DBHandle component, ui_keycode_t key) {
  const DBHandle top = _ui_krn_get_top_component(component);
  for (DBHandle child = component; child != top;) {
    const DBHandle parent = _ui_krn_get_parent(child);
    if (parent == DB_HANDLE_ERROR || parent == child) return false;
    const ui_instance_methods* methods = _ui_krn_get_methods(parent);
    if (methods != nullptr && methods->call_accelerator != nullptr &&
        methods->call_accelerator(parent, child, static_cast<int>(key)) == 0) {
      return true;
    }
    child = parent;
  }
  return false;
}

bool to_accelerators(ui_keycode_t key) {
  const ui_keycode_t modifiers = key & kModifiers;
  if ((key & 0xFFFF) != 0)
    return (modifiers & (UI_KEY_CTRL | UI_KEY_ALT)) != 0 || uig_focus_group_key() != 0;
  return ui_key_id(key) != 0 || modifiers == UI_KEY_ALT;
}

bool is_button(DBHandle component) {
  switch (_ui_krn_get_class_id(component)) {
    case UI_CascadeButton_Class:
    case UI_CheckButton_Class:
    case UI_PushButton_Class:
    case UI_RadioGroup_Class:
    case UI_StdButton_Class: return true;
    default: return false;
  }
}

// A plain key on a button is tried as the mnemonic of its dialog, when
// the mnemonic's owner has been laid out and is not a menu bar.
bool sibling_mnemonic(DBHandle component, ui_keycode_t key) {
  int character = ui_key_id(key);
  if (character == 0) character = static_cast<int>(key & 0xFFFF);
  if (character < 32) return false;
  // The key the dialog's mnemonics are kept under: Alt and the upper case.
  const int mnemonic = static_cast<int>(
      UI_KEY_ALT | (static_cast<ui_keycode_t>(btk_u_towupper(character) & 0xFF) << 16));
  DBHandle owner = DB_HANDLE_ERROR;
  if (uiw_find_mnemonic(component, mnemonic, &owner) != 1 || db_key_is_valid(owner) == 0)
    return false;
  if (_ui_krn_get_class_id(owner) == UI_MenuBar_Class ||
      _ui_krn_has_attr(owner, UI_resized_Attr) != 1 ||
      _ui_attr_retrieve_int(owner, UI_resized_Attr) == 0) {
    return false;
  }
  show_cues(component, kShowMnemonics | kShowFocus);
  return uiw_mnemonic(component, mnemonic, nullptr) == 1;
}

bool dispatch(DBHandle c, ui_keycode_t k, int sibling_search) {
  if (offer_to_taker(c, k)) return true;
  const ui_keycode_t key = k & ~UI_KEY_KEYPAD;
  const ui_keycode_t modifiers = key & kModifiers;
  const int id = ui_key_id(key);
  if (modifiers == UI_KEY_ALT && id >= 32) {
    show_cues(c, kShowMnemonics | kShowFocus);
    // Alt with the keypad's digits types a character.
    if ((k & UI_KEY_KEYPAD) != 0) return true;
    if (uiw_mnemonic(c, static_cast<int>(key), nullptr) == 1) return true;
  }
  if (id == kKeyReturn) {
    show_cues(c, kShowFocus);
    if (_ui_krn_process_CR(c) == 1) return true;
  } else if (id == kKeyF6) {
    show_cues(c, kShowFocus);
    if (_ui_focus_key(c, static_cast<int>(key)) == 0 ||
        uiw_accelerator(c, static_cast<int>(key)) == 0)
      return true;
  } else {
    if (id >= 4 && id <= 7) {
      show_cues(c, kShowFocus);
      if ((modifiers & UI_KEY_ALT) == 0 && offer_to_ancestors(c, key)) return true;
    }
    if (to_accelerators(key) && uiw_accelerator(c, static_cast<int>(key)) == 0) {
      show_cues(c, kShowFocus);
      return true;
    }
  }
  return sibling_search != 0 && modifiers == 0 && is_button(c) && sibling_mnemonic(c, key);
}

bool navigation_key(int id) { return (id >= 4 && id <= 7) || id == kKeyTab; }

}  // namespace

int _ui_key_has_accelerator(DBHandle component, int key) {
  if (_uint_call_key_hook(key) != 0) return 0;
  return uiw_has_accelerator(component, key) == 1 ? 1 : 0;
}

int _ui_key_accelerator_target(DBHandle component, int key, DBHandle* target) {
  if (_uint_call_key_hook(key) != 0) return 0;
  DBHandle found = DB_HANDLE_ERROR;
  if (uiw_find_accelerator(component, key, &found) != 1 || found == DB_HANDLE_ERROR) return 0;
  if (target != nullptr) *target = found;
  return 1;
}

int _ui_key_dispatch(DBHandle component, ui_keycode_t key, int sibling_search) {
  return dispatch(component, key, sibling_search) ? 1 : 0;
}

int _ui_key_dispatch_msg(DBHandle component, const MSG* m) {
  return _ui_key_dispatch(component, _ui_key_from_msg(m), 0);
}

int _ui_key_predispatch(DBHandle component, ui_keycode_t key) {
  if (_ui_key_dispatch(component, key, 0) != 0) return 1;
  if (navigation_key(ui_key_id(key))) return 0;
  if ((key & (UI_KEY_CTRL | UI_KEY_ALT)) != 0 || ui_key_id(key) < 32) return 0;
  return _ui_key_dispatch(component, key, 1);
}

int _ui_key_translate(DBHandle component, const MSG* m) {
  const ui_keycode_t key = _ui_key_from_msg(m);
  const int consumed = _ui_key_dispatch(component, key, 0);
  if (consumed != 0 || navigation_key(ui_key_id(key)) || (key & (UI_KEY_CTRL | UI_KEY_ALT)) != 0)
    return consumed;
  return (g_default_handler != nullptr ? g_default_handler : _ui_key_default_handler)(component, m);
}

int _ui_key_default_handler(DBHandle component, const MSG* m) {
  const ui_keycode_t key = _ui_key_from_msg(m);
  if (ui_key_id(key) < 32) return static_cast<int>(key);
  return _ui_key_dispatch(component, key, 1);
}

ui_key_handler_t _ui_key_set_default_handler(ui_key_handler_t handler) {
  const ui_key_handler_t before = g_default_handler;
  g_default_handler = handler;
  return before;
}

ui_key_hook_t _ui_set_key_hook(ui_key_hook_t hook) {
  const ui_key_hook_t before = g_key_hook;
  g_key_hook = hook;
  return before;
}

int _uint_call_key_hook(int key) { return g_key_hook != nullptr ? g_key_hook(key) : 0; }
