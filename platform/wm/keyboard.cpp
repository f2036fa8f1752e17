// The keyboard layout: for each virtual key its scan code and what it
// types at each shift level. The X server's layout replaces the US one the
// process starts with (present_internal.h); keys from the X server bring
// their typed text along, so this table types only keys that come without
// it (keys a program or a test makes up) and answers MapVirtualKeyW.
#include <mutex>

#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

struct Scan {
  BYTE code;
  bool extended;
};

// Set-1 scan codes of the US keyboard, and whether the key is extended.
Scan us_scan(int vk) {
  static const char* const kRow1 = "QWERTYUIOP";
  static const char* const kRow2 = "ASDFGHJKL";
  static const char* const kRow3 = "ZXCVBNM";
  if (vk >= '1' && vk <= '9') return {static_cast<BYTE>(0x02 + vk - '1'), false};
  if (vk == '0') return {0x0B, false};
  for (const auto& [row, first] : {std::pair{kRow1, 0x10}, std::pair{kRow2, 0x1E}, std::pair{kRow3, 0x2C}})
    for (int i = 0; row[i] != 0; ++i)
      if (row[i] == vk) return {static_cast<BYTE>(first + i), false};
  if (vk >= VK_F1 && vk <= VK_F10) return {static_cast<BYTE>(0x3B + vk - VK_F1), false};
  switch (vk) {
    case VK_ESCAPE: return {0x01, false};
    case VK_OEM_MINUS: return {0x0C, false};
    case VK_OEM_PLUS: return {0x0D, false};
    case VK_BACK: return {0x0E, false};
    case VK_TAB: return {0x0F, false};
    case VK_OEM_4: return {0x1A, false};
    case VK_OEM_6: return {0x1B, false};
    case VK_RETURN: return {0x1C, false};
    case VK_CONTROL: case VK_LCONTROL: return {0x1D, false};
    case VK_RCONTROL: return {0x1D, true};
    case VK_OEM_1: return {0x27, false};
    case VK_OEM_7: return {0x28, false};
    case VK_OEM_3: return {0x29, false};
    case VK_SHIFT: case VK_LSHIFT: return {0x2A, false};
    case VK_OEM_5: return {0x2B, false};
    case VK_OEM_COMMA: return {0x33, false};
    case VK_OEM_PERIOD: return {0x34, false};
    case VK_OEM_2: return {0x35, false};
    case VK_RSHIFT: return {0x36, false};
    case VK_MENU: case VK_LMENU: return {0x38, false};
    case VK_RMENU: return {0x38, true};
    case VK_SPACE: return {0x39, false};
    case VK_CAPITAL: return {0x3A, false};
    case VK_F10 + 1: return {0x57, false};
    case VK_F12: return {0x58, false};
    case VK_HOME: return {0x47, true};
    case VK_UP: return {0x48, true};
    case VK_PRIOR: return {0x49, true};
    case VK_LEFT: return {0x4B, true};
    case VK_RIGHT: return {0x4D, true};
    case VK_END: return {0x4F, true};
    case VK_DOWN: return {0x50, true};
    case VK_NEXT: return {0x51, true};
    case VK_INSERT: return {0x52, true};
    case VK_DELETE: return {0x53, true};
    case VK_APPS: return {0x5D, true};
    // The keypad.
    case VK_NUMPAD0 + 7: return {0x47, false};
    case VK_NUMPAD0 + 8: return {0x48, false};
    case VK_NUMPAD0 + 9: return {0x49, false};
    case VK_SUBTRACT: return {0x4A, false};
    case VK_NUMPAD0 + 4: return {0x4B, false};
    case VK_NUMPAD0 + 5: case VK_CLEAR: return {0x4C, false};
    case VK_NUMPAD0 + 6: return {0x4D, false};
    case VK_ADD: return {0x4E, false};
    case VK_NUMPAD0 + 1: return {0x4F, false};
    case VK_NUMPAD0 + 2: return {0x50, false};
    case VK_NUMPAD0 + 3: return {0x51, false};
    case VK_NUMPAD0: return {0x52, false};
    case VK_DECIMAL: return {0x53, false};
    case VK_MULTIPLY: return {0x37, false};
    case VK_DIVIDE: return {0x35, true};
    default: return {0, false};
  }
}

present::Layout us_layout() {
  present::Layout l;
  for (int vk = 1; vk < 256; ++vk) {
    const Scan s = us_scan(vk);
    l.keys[vk].scan = s.code;
    l.keys[vk].extended = s.extended;
  }
  for (int vk = 'A'; vk <= 'Z'; ++vk) {
    l.keys[vk].chars[0] = static_cast<char16_t>(vk + 32);
    l.keys[vk].chars[1] = static_cast<char16_t>(vk);
    l.keys[vk].caps = true;
  }
  for (int vk = '0'; vk <= '9'; ++vk) {
    l.keys[vk].chars[0] = static_cast<char16_t>(vk);
    l.keys[vk].chars[1] = u")!@#$%^&*("[vk - '0'];
  }
  struct Pair {
    int vk;
    char16_t plain, shifted;
  };
  static const Pair kPairs[] = {
      {VK_OEM_1, u';', u':'},     {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'},
      {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
      {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},
      {VK_OEM_6, u']', u'}'},     {VK_OEM_7, u'\'', u'"'},
  };
  for (const Pair& p : kPairs) {
    l.keys[p.vk].chars[0] = p.plain;
    l.keys[p.vk].chars[1] = p.shifted;
  }
  return l;
}

std::mutex g_lock;  // a leaf: taken under the manager's lock, never around it
present::Layout& layout() {
  static present::Layout* l = new present::Layout(us_layout());  // lives to the end, as the presenter does
  return *l;
}

bool held(const BYTE* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

}  // namespace

namespace wm {

BYTE scan_code(int vk, bool* extended) {
  std::lock_guard<std::mutex> g(g_lock);
  const present::LayoutKey& k = layout().keys[vk & 0xFF];
  if (extended != nullptr) *extended = k.extended;
  return k.scan;
}

WCHAR layout_char(int vk, const BYTE* keys) {
  const bool shift = held(keys, VK_SHIFT);
  const bool ctrl = held(keys, VK_CONTROL);
  const bool alt = held(keys, VK_MENU);
  const bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
  // The keys whose characters are the same on every layout.
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return ctrl ? u'\n' : u'\r';
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? 0 : u'\t';
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  present::LayoutKey k;
  {
    std::lock_guard<std::mutex> g(g_lock);
    k = layout().keys[vk & 0xFF];
  }
  // Ctrl with Alt is AltGr: the key's third and fourth characters.
  if (ctrl && alt) return k.chars[2 + (shift != (caps && k.caps) ? 1 : 0)];
  if (ctrl) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(vk - 'A' + 1);
    switch (k.chars[0]) {
      case u'[': return 0x1B;
      case u'\\': return 0x1C;
      case u']': return 0x1D;
      default: return 0;
    }
  }
  return k.chars[shift != (caps && k.caps) ? 1 : 0];
}

}  // namespace wm

namespace present {

void set_layout(const Layout& l) {
  std::lock_guard<std::mutex> g(g_lock);
  layout() = l;
}

}  // namespace present
