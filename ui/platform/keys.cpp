// Key codes: which keys are commands, the display text of accelerators,
// and the small helpers of characters and composed input.
#include "uiplatform/keys.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "coreservices/msg.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"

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
