// The X server's keyboard layout as virtual keys and scan codes, the way
// programs of the other system see a keyboard: a key's virtual key follows
// the layout's symbol for letters and for the punctuation keys every layout
// has (plus, comma, minus, period), the digit row is the digits, and every
// other key keeps the virtual key of its place on the keyboard. Places come
// from XKB's key names, which name a key where it sits whatever the layout.
#include <algorithm>
#include <cstring>
#include <set>

#include "plat/wm_input.h"
#include "present_internal.h"
#include "x11_input.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace x11in {

namespace {

// A place on the keyboard: its XKB name, the virtual key of that place on a
// US keyboard and its set-1 scan code.
struct Place {
  // At most four characters, as many as XKB keeps for a key name; place_of() compares it whole, so
  // the name from the server needs a terminator first.
  const char* name;
  // Letters and digits are their own ASCII codes. Keypad places carry the navigation key, VK_HOME
  // for KP7; the digit that Num Lock gives is kept apart, in num_keys_.
  int vk;
  // Not unique by itself: RTRN and KPEN are both 0x1C and differ in `extended`.
  int scan;
  bool extended;
};
// Two names may stand for one place, as BKSL and AC12 do. Should a layout have both and settle
// neither by symbol, the lower keycode keeps VK_OEM_5 and the other gets a spare.
const Place kPlaces[] = {
    {"ESC", VK_ESCAPE, 0x01, false},   {"AE01", '1', 0x02, false},     {"AE02", '2', 0x03, false},
    {"AE03", '3', 0x04, false},        {"AE04", '4', 0x05, false},     {"AE05", '5', 0x06, false},
    {"AE06", '6', 0x07, false},        {"AE07", '7', 0x08, false},     {"AE08", '8', 0x09, false},
    {"AE09", '9', 0x0A, false},        {"AE10", '0', 0x0B, false},     {"AE11", VK_OEM_MINUS, 0x0C, false},
    {"AE12", VK_OEM_PLUS, 0x0D, false}, {"BKSP", VK_BACK, 0x0E, false}, {"TAB", VK_TAB, 0x0F, false},
    {"AD01", 'Q', 0x10, false},        {"AD02", 'W', 0x11, false},     {"AD03", 'E', 0x12, false},
    {"AD04", 'R', 0x13, false},        {"AD05", 'T', 0x14, false},     {"AD06", 'Y', 0x15, false},
    {"AD07", 'U', 0x16, false},        {"AD08", 'I', 0x17, false},     {"AD09", 'O', 0x18, false},
    {"AD10", 'P', 0x19, false},        {"AD11", VK_OEM_4, 0x1A, false}, {"AD12", VK_OEM_6, 0x1B, false},
    {"RTRN", VK_RETURN, 0x1C, false},  {"LCTL", VK_LCONTROL, 0x1D, false}, {"AC01", 'A', 0x1E, false},
    {"AC02", 'S', 0x1F, false},        {"AC03", 'D', 0x20, false},     {"AC04", 'F', 0x21, false},
    {"AC05", 'G', 0x22, false},        {"AC06", 'H', 0x23, false},     {"AC07", 'J', 0x24, false},
    {"AC08", 'K', 0x25, false},        {"AC09", 'L', 0x26, false},     {"AC10", VK_OEM_1, 0x27, false},
    {"AC11", VK_OEM_7, 0x28, false},   {"TLDE", VK_OEM_3, 0x29, false}, {"LFSH", VK_LSHIFT, 0x2A, false},
    {"BKSL", VK_OEM_5, 0x2B, false},   {"AC12", VK_OEM_5, 0x2B, false}, {"AB01", 'Z', 0x2C, false},
    {"AB02", 'X', 0x2D, false},        {"AB03", 'C', 0x2E, false},     {"AB04", 'V', 0x2F, false},
    {"AB05", 'B', 0x30, false},        {"AB06", 'N', 0x31, false},     {"AB07", 'M', 0x32, false},
    {"AB08", VK_OEM_COMMA, 0x33, false}, {"AB09", VK_OEM_PERIOD, 0x34, false}, {"AB10", VK_OEM_2, 0x35, false},
    {"RTSH", VK_RSHIFT, 0x36, false},  {"KPMU", VK_MULTIPLY, 0x37, false}, {"LALT", VK_LMENU, 0x38, false},
    {"SPCE", VK_SPACE, 0x39, false},   {"CAPS", VK_CAPITAL, 0x3A, false}, {"FK01", VK_F1, 0x3B, false},
    {"FK02", VK_F1 + 1, 0x3C, false},  {"FK03", VK_F1 + 2, 0x3D, false}, {"FK04", VK_F1 + 3, 0x3E, false},
    {"FK05", VK_F1 + 4, 0x3F, false},  {"FK06", VK_F1 + 5, 0x40, false}, {"FK07", VK_F1 + 6, 0x41, false},
    {"FK08", VK_F1 + 7, 0x42, false},  {"FK09", VK_F1 + 8, 0x43, false}, {"FK10", VK_F1 + 9, 0x44, false},
    {"NMLK", VK_NUMLOCK, 0x45, false}, {"SCLK", VK_SCROLL, 0x46, false}, {"KP7", VK_HOME, 0x47, false},
    {"KP8", VK_UP, 0x48, false},       {"KP9", VK_PRIOR, 0x49, false}, {"KPSU", VK_SUBTRACT, 0x4A, false},
    {"KP4", VK_LEFT, 0x4B, false},     {"KP5", VK_CLEAR, 0x4C, false}, {"KP6", VK_RIGHT, 0x4D, false},
    {"KPAD", VK_ADD, 0x4E, false},     {"KP1", VK_END, 0x4F, false},   {"KP2", VK_DOWN, 0x50, false},
    {"KP3", VK_NEXT, 0x51, false},     {"KP0", VK_INSERT, 0x52, false}, {"KPDL", VK_DELETE, 0x53, false},
    {"LSGT", VK_OEM_102, 0x56, false}, {"FK11", VK_F1 + 10, 0x57, false}, {"FK12", VK_F12, 0x58, false},
    {"KPEN", VK_RETURN, 0x1C, true},   {"RCTL", VK_RCONTROL, 0x1D, true}, {"KPDV", VK_DIVIDE, 0x35, true},
    {"PRSC", VK_SNAPSHOT, 0x37, true}, {"RALT", VK_RMENU, 0x38, true}, {"HOME", VK_HOME, 0x47, true},
    {"UP", VK_UP, 0x48, true},         {"PGUP", VK_PRIOR, 0x49, true}, {"LEFT", VK_LEFT, 0x4B, true},
    {"RGHT", VK_RIGHT, 0x4D, true},    {"END", VK_END, 0x4F, true},    {"DOWN", VK_DOWN, 0x50, true},
    {"PGDN", VK_NEXT, 0x51, true},     {"INS", VK_INSERT, 0x52, true}, {"DELE", VK_DELETE, 0x53, true},
    {"LWIN", VK_LWIN, 0x5B, true},     {"RWIN", VK_RWIN, 0x5C, true},  {"COMP", VK_APPS, 0x5D, true},
    {"MENU", VK_APPS, 0x5D, true},     {"PAUS", VK_PAUSE, 0x45, false},
};

// The keys named by their symbol, whatever their place.
struct Named {
  KeySym ks;
  int vk;
};
// Several symbols may give one virtual key: XK_Delete and XK_KP_Delete are both VK_DELETE, and the
// scan code and extended flag of the place tell the two keys apart.
const Named kNamed[] = {
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},     {XK_Escape, VK_ESCAPE},
    {XK_Tab, VK_TAB},            {XK_ISO_Left_Tab, VK_TAB},    {XK_BackSpace, VK_BACK},
    {XK_space, VK_SPACE},        {XK_Delete, VK_DELETE},       {XK_KP_Delete, VK_DELETE},
    {XK_Insert, VK_INSERT},      {XK_KP_Insert, VK_INSERT},    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},       {XK_End, VK_END},             {XK_KP_End, VK_END},
    {XK_Prior, VK_PRIOR},        {XK_KP_Prior, VK_PRIOR},      {XK_Next, VK_NEXT},
    {XK_KP_Next, VK_NEXT},       {XK_Left, VK_LEFT},           {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},              {XK_KP_Up, VK_UP},            {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},     {XK_Down, VK_DOWN},           {XK_KP_Down, VK_DOWN},
    {XK_KP_Begin, VK_CLEAR},     {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Separator, VK_SEPARATOR}, {XK_Shift_L, VK_LSHIFT},  {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_LCONTROL}, {XK_Control_R, VK_RCONTROL},  {XK_Alt_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},        {XK_Meta_L, VK_LMENU},        {XK_Meta_R, VK_RMENU},
    {XK_ISO_Level3_Shift, VK_RMENU}, {XK_Mode_switch, VK_RMENU}, {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, VK_SCROLL},  {XK_Pause, VK_PAUSE},
    {XK_Print, VK_SNAPSHOT},     {XK_Super_L, VK_LWIN},        {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},          {XF86XK_Back, VK_BROWSER_BACK}, {XF86XK_Forward, VK_BROWSER_FORWARD},
    {XF86XK_Refresh, VK_BROWSER_REFRESH}, {XF86XK_Reload, VK_BROWSER_REFRESH}, {XF86XK_Stop, VK_BROWSER_STOP},
    {XF86XK_Search, VK_BROWSER_SEARCH}, {XF86XK_Favorites, VK_BROWSER_FAVORITES},
    {XF86XK_HomePage, VK_BROWSER_HOME}, {XF86XK_AudioMute, VK_VOLUME_MUTE},
    {XF86XK_AudioLowerVolume, VK_VOLUME_DOWN}, {XF86XK_AudioRaiseVolume, VK_VOLUME_UP},
    {XF86XK_AudioNext, VK_MEDIA_NEXT_TRACK}, {XF86XK_AudioPrev, VK_MEDIA_PREV_TRACK},
    {XF86XK_AudioStop, VK_MEDIA_STOP}, {XF86XK_AudioPlay, VK_MEDIA_PLAY_PAUSE},
    {XF86XK_AudioPause, VK_MEDIA_PLAY_PAUSE},
};

// Returns 0 for a symbol with no fixed key, which load() takes as "decide by letter, digit or
// place". A key found here follows its symbol: with Escape put on the CAPS place, that key is
// VK_ESCAPE but keeps scan code 0x3A.
int named_vk(KeySym ks) {
  // The function key symbols are consecutive, so the distance carries over: XK_F5 is VK_F1 + 4.
  if (ks >= XK_F1 && ks <= XK_F12) return VK_F1 + static_cast<int>(ks - XK_F1);
  if (ks >= XK_F13 && ks <= XK_F24) return VK_F13 + static_cast<int>(ks - XK_F13);
  for (const Named& n : kNamed)
    if (n.ks == ks) return n.vk;
  return 0;
}

// The punctuation keys of every layout, by either of their first two symbols.
int shared_punctuation_vk(KeySym ks) {
  // load() asks for the unshifted symbol first, then the shifted one. A US key with equal and plus
  // is found by its second symbol, a German key with plus unshifted by its first; both are
  // VK_OEM_PLUS.
  switch (ks) {
    case XK_plus: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    default: return 0;
  }
}

// Null for a name not in the table, and for the empty name of an unused keycode; such a key gets
// no scan code.
const Place* place_of(const char* name) {
  for (const Place& p : kPlaces)
    if (std::strcmp(p.name, name) == 0) return &p;
  return nullptr;
}

// What a key symbol types where no input method says so: Latin-1, the
// Unicode symbols of the basic plane and the euro; 0 for the rest.
char16_t char_of(KeySym ks) {
  // In these two ranges the symbol's value is the character's code; 0x7F to 0x9F are control codes
  // and left out.
  if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<char16_t>(ks);
  // Unicode symbols are 0x01000000 plus the code point: 0x01000416 gives U+0416. Above 0xFFFF one
  // char16_t could not hold it, so the result is 0.
  if ((ks & 0xFF000000) == 0x01000000 && (ks & 0xFFFFFF) <= 0xFFFF) return static_cast<char16_t>(ks & 0xFFFF);
  if (ks == XK_EuroSign) return u'\u20AC';
  // The keypad symbols from multiply to 9 run in ASCII order from '*': XK_KP_7 is 13 after
  // XK_KP_Multiply, and 42 + 13 is 55, '7'.
  if (ks >= XK_KP_Multiply && ks <= XK_KP_9) return static_cast<char16_t>(ks - XK_KP_Multiply + u'*');
  return 0;
}

// The spare virtual keys for places whose own was taken by a symbol.
const int kSpare[] = {VK_OEM_1, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7, VK_OEM_8, VK_OEM_102};

}  // namespace

// xkb_event_ is set only if the server has XKB; handle() and load() test its sign before they use
// XKB.
Keyboard::Keyboard(Display* d) : d_(d) {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(d_, &opcode, &event, &error, &major, &minor) != False) {
    xkb_event_ = event;
    XkbSelectEvents(d_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    // State events are narrowed to group changes; otherwise each press of Shift or Control would
    // send one too.
    XkbSelectEventDetails(d_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  }
  // Fills the tables before the first event, as no event announces the layout already in force.
  load();
}

// True means the event was the keyboard's own and goes no further; InputMethod::handle() asks here
// before it filters anything.
bool Keyboard::handle(XEvent& ev) {
  if (ev.type == MappingNotify) {
    // A new order of the pointer's buttons changes no key, so it is swallowed without a reload.
    if (ev.xmapping.request != MappingPointer) {
      // Xlib keeps its own copy of the mapping, which XLookupString() reads; it must be renewed as
      // well as our tables.
      XRefreshKeyboardMapping(&ev.xmapping);
      load();
    }
    return true;
  }
  if (xkb_event_ < 0 || ev.type != xkb_event_) return false;
  // XKB events share one event type; xkb_type tells them apart.
  const auto* x = reinterpret_cast<XkbEvent*>(&ev);
  switch (x->any.xkb_type) {
    case XkbStateNotify:
      if ((x->state.changed & XkbGroupStateMask) != 0 && x->state.group != group_) {
        group_ = x->state.group;
        // keys_ holds all the groups, but syms_ and the published layout hold just the active one,
        // so a switch needs a reload.
        load();
      }
      break;
    case XkbMapNotify:
    case XkbNewKeyboardNotify: load(); break;
    default: break;
  }
  return true;
}

// Rebuilds the tables from the server, in two passes for each group: first the keys settled by
// symbol or digit row, then those that fall back on their place. The order keeps a place from
// claiming a virtual key that a later symbol is entitled to.
void Keyboard::load() {
  // Cleared before anything can fail: after an early return no old key is left, though the layout
  // published last stays in force.
  keys_ = {};
  num_keys_ = {};
  syms_ = {};
  XkbDescPtr xkb = xkb_event_ >= 0 ? XkbGetMap(d_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd) : nullptr;
  if (xkb == nullptr) return;
  // XkbGetMap() brings no key names, and without them no key has a place.
  if (XkbGetNames(d_, XkbKeyNamesMask, xkb) != Success || xkb->names == nullptr || xkb->names->keys == nullptr) {
    XkbFreeKeyboard(xkb, 0, True);
    return;
  }
  XkbStateRec state{};
  if (XkbGetState(d_, XkbUseCoreKbd, &state) == Success) group_ = state.group;
  const KeyCode nl = XKeysymToKeycode(d_, XK_Num_Lock);
  if (nl != 0) num_lock_ = XkbKeysymToModifiers(d_, XK_Num_Lock);
  // At least 1, since groups_ is a divisor here, in publish() and in key_of().
  groups_ = 1;
  for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) groups_ = std::max(groups_, int{XkbKeyNumGroups(xkb, kc)});
  // The state of a key event has two bits for the group, so four is all it can name.
  groups_ = std::min(groups_, 4);
  const auto sym = [&](int kc, int group, int level) -> KeySym {
    // A key may have fewer groups than the keyboard. Its groups then wrap: a key with one group
    // gives the same symbols in group 1 as in group 0.
    const int n = XkbKeyNumGroups(xkb, kc);
    if (n == 0) return NoSymbol;
    const int g = group % n;
    // Keys differ in their number of levels; past a group's width there is no symbol of that group
    // to read.
    if (level >= XkbKeyGroupWidth(xkb, kc, g)) return NoSymbol;
    return XkbKeySymEntry(xkb, kc, level, g);
  };
  for (int g = 0; g < groups_; ++g) {
    // Virtual keys are shared out anew for each group, so a key may have a different one in each.
    std::set<int> taken;
    std::vector<std::pair<int, const Place*>> by_place;
    for (int kc = std::max(8, int{xkb->min_key_code}); kc <= std::min(255, int{xkb->max_key_code}); ++kc) {
      // XKB does not terminate a name of full length such as "AE01"; the extra zero byte does.
      char name[XkbKeyNameLength + 1] = {};
      std::memcpy(name, xkb->names->keys[kc].name, XkbKeyNameLength);
      const Place* p = place_of(name);
      Key& k = keys_[g][kc];
      if (p != nullptr) {
        k.scan = p->scan;
        k.extended = p->extended;
      }
      const KeySym ks0 = sym(kc, g, 0), ks1 = sym(kc, g, 1);
      // The lower case is compared, so a key whose first symbol is a capital still counts as its
      // letter.
      KeySym lower = 0, upper = 0;
      XConvertCase(ks0, &lower, &upper);
      const int named = named_vk(ks0);
      const int shared = shared_punctuation_vk(ks0) != 0 ? shared_punctuation_vk(ks0) : shared_punctuation_vk(ks1);
      if (named != 0) {
        k.vk = named;
        // Only these two symbols make AltGr; a right key with XK_Alt_R is also VK_RMENU, but
        // without the flag.
        k.alt_gr = ks0 == XK_ISO_Level3_Shift || ks0 == XK_Mode_switch;
      } else if (lower >= XK_a && lower <= XK_z) {
        k.vk = 'A' + static_cast<int>(lower - XK_a);
      } else if (p != nullptr && p->vk >= '0' && p->vk <= '9') {
        // Tested before the shared punctuation: on a French layout AE06 types minus unshifted, yet
        // it must stay '6'.
        k.vk = p->vk;
      } else if (shared != 0) {
        k.vk = shared;
      } else if (p != nullptr) {
        // Put off until all symbols are placed. On a Cyrillic layout the letter keys come here, so
        // AD01 is still 'Q' and shortcuts keep their places.
        by_place.emplace_back(kc, p);
        continue;
      }
      if (k.vk != 0) taken.insert(k.vk);
      if (p != nullptr && p->name[0] == 'K' && p->name[1] == 'P') {
        // With Num Lock the keypad's second level is its digit.
        if (ks1 >= XK_KP_0 && ks1 <= XK_KP_9) num_keys_[kc] = VK_NUMPAD0 + static_cast<int>(ks1 - XK_KP_0);
        // Overrides the virtual key in key_of() while Num Lock is on; 0 means the key has no such
        // second meaning.
        if (ks1 == XK_KP_Decimal || ks1 == XK_KP_Separator) num_keys_[kc] = VK_DECIMAL;
      }
    }
    // Places whose virtual key a symbol took give theirs up for a spare one.
    for (const auto& [kc, p] : by_place) {
      int vk = p->vk;
      // On a German layout AB10 types minus and takes VK_OEM_MINUS, so AE11, whose place that is,
      // gets the first free spare. That may be a later place's own key, and then that place looks
      // for a spare in turn. With none left the key stays 0.
      if (taken.count(vk) != 0) {
        vk = 0;
        for (int spare : kSpare)
          if (taken.count(spare) == 0) {
            vk = spare;
            break;
          }
      }
      keys_[g][kc].vk = vk;
      if (vk != 0) taken.insert(vk);
    }
  }
  // The symbols of the active group alone, for publish() to turn into characters.
  for (int kc = std::max(8, int{xkb->min_key_code}); kc <= std::min(255, int{xkb->max_key_code}); ++kc)
    for (int level = 0; level < 4; ++level) syms_[kc][level] = sym(kc, group_ % groups_, level);
  // sym() reads from xkb, so this must come after its last use; publish() needs only the members.
  XkbFreeKeyboard(xkb, 0, True);
  publish();
}

void Keyboard::publish() const {
  present::Layout l;
  const std::array<Key, 256>& keys = keys_[group_ % groups_];
  for (int kc = 8; kc < 256; ++kc) {
    const Key& k = keys[kc];
    // Scan code 0 marks a free entry: of two keys with one virtual key, the lower keycode with a
    // known place keeps it. The bound keeps the index within one byte's virtual keys.
    if (k.vk > 0 && k.vk <= 0xFE && l.keys[k.vk].scan == 0) {
      present::LayoutKey& out = l.keys[k.vk];
      out.scan = static_cast<std::uint8_t>(k.scan);
      out.extended = k.extended;
      for (int level = 0; level < 4; ++level) out.chars[level] = char_of(syms_[kc][level]);
      KeySym lower = 0, upper = 0;
      XConvertCase(syms_[kc][0], &lower, &upper);
      // Caps Lock acts as Shift only where the second level is the capital of the first: true for
      // a and A, false for a French key with é and 2.
      out.caps = lower != upper && syms_[kc][1] == upper;
    }
    // The keypad's digits with Num Lock.
    if (const int vk = num_keys_[kc]; vk != 0 && l.keys[vk].scan == 0) {
      present::LayoutKey& out = l.keys[vk];
      out.scan = static_cast<std::uint8_t>(k.scan);
      // Shifted and unshifted alike give the digit, since the entry stands for the key with Num
      // Lock on.
      out.chars[0] = out.chars[1] = char_of(syms_[kc][1]);
    }
  }
  // The generic modifiers share their left key's code.
  for (const auto& [generic, left] : {std::pair{VK_SHIFT, VK_LSHIFT}, std::pair{VK_CONTROL, VK_LCONTROL},
                                      std::pair{VK_MENU, VK_LMENU}})
    if (l.keys[generic].scan == 0) l.keys[generic] = l.keys[left];
  present::set_layout(l);
}

Keyboard::Key Keyboard::key_of(const XKeyEvent& ev) const {
  // Keycode 0, which the input method uses for text without a key, ends here too. An empty Key has
  // no virtual key.
  if (ev.keycode < 8 || ev.keycode > 255) return {};
  // Bits 13 and 14 hold the group at the time of the event, so a key typed just before a switch is
  // still read in its own group. State 0x2000 is group 1, or 0 where the keyboard has one group.
  const int group = static_cast<int>((ev.state >> 13) & 3) % groups_;
  Key k = keys_[group][ev.keycode];
  // Only the virtual key changes: KP7 goes from VK_HOME to VK_NUMPAD7 and keeps scan code 0x47.
  if ((ev.state & num_lock_) != 0 && num_keys_[ev.keycode] != 0) k.vk = num_keys_[ev.keycode];
  return k;
}

}  // namespace x11in
