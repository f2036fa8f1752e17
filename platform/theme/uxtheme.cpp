// The theme functions over the GTK module: the map of theme classes, parts
// and states onto CSS nodes and state flags, handles that turn stale on
// close and on a theme change, drawing onto a device context's pixels, the
// desktop's icons and what its settings daemon says.
#include "plat/uxtheme.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "../gdi/gdi_internal.h"
#include "../wm/wm_internal.h"
#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/module.h"
#include "plat/text.h"
#include "theme_internal.h"

namespace {

// ---- The map ---------------------------------------------------------------------------------

constexpr unsigned N = 0, PRE = ZV_GTK_PRELIGHT, ACT = ZV_GTK_ACTIVE | ZV_GTK_PRELIGHT, INS = ZV_GTK_INSENSITIVE,
                   FOC = ZV_GTK_FOCUSED, SEL = ZV_GTK_SELECTED, CHK = ZV_GTK_CHECKED, MIX = ZV_GTK_INCONSISTENT,
                   BACK = 1u << 6;  // GTK_STATE_FLAG_BACKDROP: an inactive window

// The GTK flags of theme states 1, 2, ... of a kind of part; a state past
// the end is not the part's.
struct States {
  int count;
  unsigned flags[20];
};
// Push buttons, spin buttons: normal, hot, pressed, disabled, default
// (GTK marks a default button by a style class, not by a state: its face
// at rest is the normal one).
constexpr States kPush{5, {N, PRE, ACT, INS, N}};
// Check and radio boxes: four looks each of unchecked, checked and mixed;
// the implicit and excluded looks of later themes show as unchecked.
constexpr States kCheck{20, {N, PRE, ACT, INS, CHK, CHK | PRE, CHK | ACT, CHK | INS, MIX, MIX | PRE, MIX | ACT,
                             MIX | INS, N, PRE, ACT, INS, N, PRE, ACT, INS}};
// Scroll-bar arrows: four looks of each direction (up, down, left, right),
// then the hover looks (the pointer over the bar, not the arrow).
constexpr States kArrow{20, {N, PRE, ACT, INS, N, PRE, ACT, INS, N, PRE, ACT, INS, N, PRE, ACT, INS, N, N, N, N}};
// Scroll-bar thumbs and tracks: normal, hot, pressed, disabled, hover.
constexpr States kScroll{5, {N, PRE, ACT, INS, N}};
// Items (edit text, list rows, tree rows): normal, hot, selected,
// disabled, focused, read-only, assist.
constexpr States kItem{7, {N, PRE, SEL, INS, FOC, N, N}};
// Tabs: normal, hot, selected (GTK's current tab is checked), disabled,
// focused.
constexpr States kTab{5, {N, PRE, CHK, INS, FOC}};
// Edit borders: normal, hot, focused, disabled.
constexpr States kEditBorder{4, {N, PRE, FOC, INS}};
// List-box borders: normal, focused, hot, disabled.
constexpr States kListBorder{4, {N, FOC, PRE, INS}};
// Tool-bar buttons: normal, hot, pressed, disabled, checked, hot checked,
// near hot, other side hot.
constexpr States kTool{8, {N, PRE, ACT, INS, CHK, CHK | PRE, PRE, PRE}};
// Slider thumbs: normal, hot, pressed, focused, disabled.
constexpr States kThumb{5, {N, PRE, ACT, FOC, INS}};
// Menu-bar items: normal, hot, pushed, disabled, disabled hot, disabled
// pushed.
constexpr States kBarItem{6, {N, PRE, ACT, INS, INS, INS}};
// Popup items: normal, hot, disabled, disabled hot.
constexpr States kPopupItem{4, {N, PRE, INS, INS}};
// Popup check marks: check normal and disabled, bullet normal and disabled.
constexpr States kPopupCheck{4, {CHK, CHK | INS, CHK, CHK | INS}};
// Popup check backgrounds: disabled, normal, bitmap.
constexpr States kPopupCheckBack{3, {INS, N, N}};
// Tree expanders: closed, opened (GTK's open expander is checked).
constexpr States kGlyph{2, {N, CHK}};
// Captions: active, inactive (GTK's backdrop), disabled.
constexpr States kCaption{3, {N, BACK, INS}};
// Caption buttons: normal, hot, pushed, disabled of the active window, then
// of an inactive one.
constexpr States kCaptionButton{8, {N, PRE, ACT, INS, BACK, BACK | PRE, BACK | ACT, BACK | INS}};
// Parts drawn in one look whatever the state.
constexpr States kOne{20, {}};

struct Row {
  const char16_t* cls;
  int part;
  const char* path;   // the CSS nodes, outermost first
  const char* under;  // a node drawn first (a face the part's node leaves clear), or null
  int draw;           // zv_gtk_draw
  const States* states;
  const char* reason;
  // A border around what another part draws: its content starts inside
  // the node's border, its padding being the text's (an entry's text
  // inset, which a spin box's buttons and a text area's scroll bars do
  // not keep).
  bool frame = false;
};

// One row a theme part; parts GTK has no node for are left out (not
// defined). Paths start at a dialog's window so that the theme's window
// rules apply.
const Row kRows[] = {
    {u"BUTTON", 1, "window.background button.text-button", nullptr, ZV_GTK_BOX, &kPush,
     "a dialog's push button is GTK's button holding a label"},
    {u"BUTTON", 2, "window.background radiobutton radio", nullptr, ZV_GTK_OPTION, &kCheck,
     "the radio node of a radio button draws the box and its mark"},
    {u"BUTTON", 3, "window.background checkbutton check", nullptr, ZV_GTK_CHECK, &kCheck,
     "the check node of a check button draws the box and its mark"},
    {u"BUTTON", 4, "window.background frame border", nullptr, ZV_GTK_BOX, &kOne,
     "a group box is a GTK frame; its border node draws the outline"},
    {u"TOOLBAR", 0, "window.background toolbar", nullptr, ZV_GTK_BOX, &kOne, "the tool bar's own face"},
    {u"TOOLBAR", 1, "window.background toolbar button.flat", nullptr, ZV_GTK_BOX, &kTool,
     "tool buttons are flat buttons that show only when hot, pressed or checked"},
    {u"TOOLBAR", 2, "window.background toolbar button.flat", nullptr, ZV_GTK_BOX, &kTool,
     "a drop-down tool button looks as a tool button"},
    {u"TOOLBAR", 3, "window.background toolbar button.flat", nullptr, ZV_GTK_BOX, &kTool,
     "the button portion of a split tool button"},
    {u"TOOLBAR", 4, "window.background toolbar button.flat", nullptr, ZV_GTK_ARROW, &kTool,
     "the arrow portion of a split tool button: a flat button with a down arrow"},
    {u"TOOLBAR", 5, "window.background toolbar separator.vertical", nullptr, ZV_GTK_BOX, &kOne,
     "separators across a horizontal tool bar stand upright"},
    {u"TOOLBAR", 6, "window.background toolbar separator.horizontal", nullptr, ZV_GTK_BOX, &kOne,
     "separators across a vertical tool bar lie flat"},
    {u"HEADER", 0, "window.background treeview.view header", nullptr, ZV_GTK_BOX, &kOne,
     "the header strip of a list: GTK's tree-view header"},
    {u"HEADER", 1, "window.background treeview.view header button", nullptr, ZV_GTK_BOX, &kPush,
     "a column heading is a button of the tree view's header"},
    {u"HEADER", 5, "window.background treeview.view header button", nullptr, ZV_GTK_ARROW, &kPush,
     "a heading's drop-down part: the heading button with a down arrow"},
    {u"SCROLLBAR", 1, "window.background scrollbar.vertical contents button", "window.background scrollbar.vertical",
     ZV_GTK_ARROW, &kArrow, "arrow buttons are the bar's stepper buttons over the bar's face; the state picks the arrow"},
    {u"SCROLLBAR", 2, "window.background scrollbar.horizontal contents trough slider", nullptr, ZV_GTK_SLIDER,
     &kScroll, "the thumb is the slider inside the trough"},
    {u"SCROLLBAR", 3, "window.background scrollbar.vertical contents trough slider", nullptr, ZV_GTK_SLIDER,
     &kScroll, "the thumb is the slider inside the trough"},
    {u"SCROLLBAR", 4, "window.background scrollbar.horizontal contents trough", "window.background scrollbar.horizontal",
     ZV_GTK_BOX, &kScroll, "a track is the trough over the bar's own face"},
    {u"SCROLLBAR", 5, "window.background scrollbar.horizontal contents trough", "window.background scrollbar.horizontal",
     ZV_GTK_BOX, &kScroll, "GTK draws both sides of the thumb alike"},
    {u"SCROLLBAR", 6, "window.background scrollbar.vertical contents trough", "window.background scrollbar.vertical",
     ZV_GTK_BOX, &kScroll, "a track is the trough over the bar's own face"},
    {u"SCROLLBAR", 7, "window.background scrollbar.vertical contents trough", "window.background scrollbar.vertical",
     ZV_GTK_BOX, &kScroll, "GTK draws both sides of the thumb alike"},
    {u"COMBOBOX", 0, "window.background combobox box.linked button.combo", nullptr, ZV_GTK_BOX, &kPush,
     "a combo box's whole face is GTK's combo button"},
    {u"COMBOBOX", 1, "window.background combobox box.linked button.combo", nullptr, ZV_GTK_ARROW, &kPush,
     "the drop-down button: the combo button with its down arrow"},
    {u"COMBOBOX", 4, "window.background entry", nullptr, ZV_GTK_BOX, &kItem,
     "a combo box's border is an entry's; its button sits inside the border", true},
    {u"COMBOBOX", 5, "window.background combobox box.linked button.combo", nullptr, ZV_GTK_BOX, &kPush,
     "a read-only combo box is the combo button"},
    {u"COMBOBOX", 6, "window.background combobox box.linked button.combo", nullptr, ZV_GTK_ARROW, &kPush,
     "the drop-down button at the right"},
    {u"LISTVIEW", 0, "window.background scrolledwindow.frame", "window.background treeview.view", ZV_GTK_BOX, &kOne,
     "a list's face is the tree view's inside its framed scrolled window"},
    {u"LISTVIEW", 1, "window.background treeview.view", nullptr, ZV_GTK_BOX, &kItem,
     "a list row is a tree-view row; selection as the view shows it"},
    {u"LISTBOX", 1, "window.background scrolledwindow.frame", "window.background treeview.view", ZV_GTK_BOX,
     &kListBorder, "list-box borders are the framed scrolled window's"},
    {u"LISTBOX", 2, "window.background scrolledwindow.frame", "window.background treeview.view", ZV_GTK_BOX,
     &kListBorder, "list-box borders are the framed scrolled window's"},
    {u"LISTBOX", 3, "window.background scrolledwindow.frame", "window.background treeview.view", ZV_GTK_BOX,
     &kListBorder, "list-box borders are the framed scrolled window's"},
    {u"LISTBOX", 4, "window.background scrolledwindow.frame", "window.background treeview.view", ZV_GTK_BOX,
     &kListBorder, "list-box borders are the framed scrolled window's"},
    {u"EDIT", 0, "window.background entry", nullptr, ZV_GTK_BOX, &kItem, "a text field is GTK's entry"},
    {u"EDIT", 1, "window.background entry", nullptr, ZV_GTK_BOX, &kItem, "the edit text is the entry"},
    {u"EDIT", 6, "window.background entry", nullptr, ZV_GTK_BOX, &kEditBorder,
     "the border of an edit without scroll bars", true},
    {u"EDIT", 7, "window.background entry", nullptr, ZV_GTK_BOX, &kEditBorder,
     "the border of an edit with a horizontal scroll bar", true},
    {u"EDIT", 8, "window.background entry", nullptr, ZV_GTK_BOX, &kEditBorder,
     "the border of an edit with a vertical scroll bar", true},
    {u"EDIT", 9, "window.background entry", nullptr, ZV_GTK_BOX, &kEditBorder, "the border of an edit with both",
     true},
    {u"TAB", 5, "window.background notebook header.top tabs tab", nullptr, ZV_GTK_BOX, &kTab,
     "a tab is a notebook tab of a header on top"},
    {u"TAB", 6, "window.background notebook header.top tabs tab", nullptr, ZV_GTK_BOX, &kTab,
     "GTK's tabs have no edge variants"},
    {u"TAB", 7, "window.background notebook header.top tabs tab", nullptr, ZV_GTK_BOX, &kTab,
     "GTK's tabs have no edge variants"},
    {u"TAB", 8, "window.background notebook header.top tabs tab", nullptr, ZV_GTK_BOX, &kTab,
     "GTK's tabs have no edge variants"},
    {u"TAB", 9, "window.background notebook", nullptr, ZV_GTK_BOX, &kOne,
     "the tab pane is the notebook with its frame"},
    {u"TAB", 10, "window.background notebook stack", nullptr, ZV_GTK_BOX, &kOne,
     "a page's body is the notebook's stack"},
    {u"TRACKBAR", 1, "window.background scale.horizontal contents trough", nullptr, ZV_GTK_BOX, &kOne,
     "a slider's track is the scale's trough"},
    {u"TRACKBAR", 2, "window.background scale.vertical contents trough", nullptr, ZV_GTK_BOX, &kOne,
     "a vertical slider's track"},
    {u"TRACKBAR", 3, "window.background scale.horizontal contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "the thumb is the scale's slider"},
    {u"TRACKBAR", 4, "window.background scale.horizontal contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "GTK's slider has no pointing variants"},
    {u"TRACKBAR", 5, "window.background scale.horizontal contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "GTK's slider has no pointing variants"},
    {u"TRACKBAR", 6, "window.background scale.vertical contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "the thumb of a vertical scale"},
    {u"TRACKBAR", 7, "window.background scale.vertical contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "GTK's slider has no pointing variants"},
    {u"TRACKBAR", 8, "window.background scale.vertical contents trough slider", nullptr, ZV_GTK_SLIDER, &kThumb,
     "GTK's slider has no pointing variants"},
    {u"SPIN", 1, "window.background spinbutton.vertical button.up", nullptr, ZV_GTK_ARROW, &kPush,
     "the up button of a vertical spin button"},
    {u"SPIN", 2, "window.background spinbutton.vertical button.down", nullptr, ZV_GTK_ARROW, &kPush,
     "the down button of a vertical spin button"},
    {u"PROGRESS", 1, "window.background progressbar.horizontal trough", nullptr, ZV_GTK_BOX, &kOne,
     "a bar's frame is the progress bar's trough"},
    {u"PROGRESS", 2, "window.background progressbar.vertical trough", nullptr, ZV_GTK_BOX, &kOne,
     "a vertical bar's trough"},
    {u"PROGRESS", 3, "window.background progressbar.horizontal trough progress", nullptr, ZV_GTK_BOX, &kOne,
     "a chunk is a piece of the progress node"},
    {u"PROGRESS", 4, "window.background progressbar.vertical trough progress", nullptr, ZV_GTK_BOX, &kOne,
     "a vertical chunk"},
    {u"PROGRESS", 5, "window.background progressbar.horizontal trough progress", nullptr, ZV_GTK_BOX, &kOne,
     "the fill is the progress node; error, paused and partial looks are tinted by the caller"},
    {u"PROGRESS", 6, "window.background progressbar.vertical trough progress", nullptr, ZV_GTK_BOX, &kOne,
     "the fill of a vertical bar"},
    {u"PROGRESS", 8, "window.background progressbar.horizontal trough progress.pulse", nullptr, ZV_GTK_BOX, &kOne,
     "the marquee's moving block is a pulsing bar's progress node; its shape masks the chunk drawn through it"},
    {u"PROGRESS", 10, "window.background progressbar.vertical trough progress.pulse", nullptr, ZV_GTK_BOX, &kOne,
     "the moving block of a vertical pulsing bar"},
    {u"MENU", 7, "window.background menubar", nullptr, ZV_GTK_BOX, &kOne, "the menu bar's face"},
    {u"MENU", 8, "window.background menubar menuitem", nullptr, ZV_GTK_BOX, &kBarItem,
     "a menu-bar item; GTK shows a pushed item as hot"},
    {u"MENU", 9, "window.background.popup menu", nullptr, ZV_GTK_BOX, &kOne,
     "a popup menu's face is GTK's menu node, in the popup window whose colours it inherits"},
    {u"MENU", 10, "window.background.popup menu", nullptr, ZV_GTK_BOX, &kOne, "the menu node carries its borders"},
    {u"MENU", 11, "window.background.popup menu menuitem check", nullptr, ZV_GTK_CHECK, &kPopupCheck,
     "the check mark of a check item"},
    {u"MENU", 12, "window.background.popup menu menuitem", nullptr, ZV_GTK_BOX, &kPopupCheckBack,
     "behind the check mark: the item's own face"},
    {u"MENU", 14, "window.background.popup menu menuitem", nullptr, ZV_GTK_BOX, &kPopupItem, "a popup item"},
    {u"MENU", 15, "window.background.popup menu separator.horizontal", nullptr, ZV_GTK_BOX, &kOne,
     "a popup separator"},
    {u"REBAR", 0, "window.background toolbar", nullptr, ZV_GTK_BOX, &kOne,
     "GTK has no rebar: the band's face is a tool bar's"},
    {u"TREEVIEW", 1, "window.background treeview.view", nullptr, ZV_GTK_BOX, &kItem, "a tree row"},
    {u"TREEVIEW", 2, "window.background treeview.view expander", nullptr, ZV_GTK_EXPANDER, &kGlyph,
     "the open and closed glyph is the tree view's expander"},
    {u"STATUS", 0, "window.background statusbar", nullptr, ZV_GTK_BOX, &kOne, "the status bar's face"},
    {u"STATUS", 1, "window.background statusbar", nullptr, ZV_GTK_BOX, &kOne,
     "GTK's status bar has no panes of its own: a pane is its face"},
    {u"TOOLTIP", 1, "tooltip.background", nullptr, ZV_GTK_BOX, &kOne, "GTK's tooltip window"},
    {u"TOOLTIP", 3, "tooltip.background", nullptr, ZV_GTK_BOX, &kOne, "a balloon is drawn as a tooltip"},
    {u"WINDOW", 1, "window.background.csd headerbar.titlebar", nullptr, ZV_GTK_BOX, &kCaption,
     "a caption is a client-side title bar; inactive windows are GTK's backdrop"},
    {u"WINDOW", 5, "window.background.csd.maximized headerbar.titlebar", nullptr, ZV_GTK_BOX, &kCaption,
     "a maximised window's title bar"},
    {u"WINDOW", 15, "window.background.csd headerbar.titlebar button.titlebutton.minimize", nullptr, ZV_GTK_BOX,
     &kCaptionButton, "the title bar's minimize button"},
    {u"WINDOW", 17, "window.background.csd headerbar.titlebar button.titlebutton.maximize", nullptr, ZV_GTK_BOX,
     &kCaptionButton, "the title bar's maximize button"},
    {u"WINDOW", 18, "window.background.csd headerbar.titlebar button.titlebutton.close", nullptr, ZV_GTK_BOX,
     &kCaptionButton, "the title bar's close button"},
    {u"WINDOW", 21, "window.background.csd.maximized headerbar.titlebar button.titlebutton.maximize", nullptr,
     ZV_GTK_BOX, &kCaptionButton, "restore is the maximize button of a maximised window"},
};

// The icons GTK shows on its title bar's buttons, symbolic and coloured
// as the button's text.
const char* caption_icon(const Row& r) {
  static const struct {
    int part;
    const char* icon;
  } kIcons[] = {{15, "window-minimize-symbolic"},
                {17, "window-maximize-symbolic"},
                {18, "window-close-symbolic"},
                {21, "window-restore-symbolic"}};
  if (std::u16string_view(r.cls) != u"WINDOW") return nullptr;
  for (const auto& i : kIcons) {
    if (i.part == r.part) return i.icon;
  }
  return nullptr;
}

bool same_class(const char16_t* a, std::u16string_view b) {
  size_t i = 0;
  for (; a[i] != 0; ++i) {
    if (i >= b.size()) return false;
    char16_t x = a[i], y = b[i];
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return i == b.size();
}

// ---- The module and the handles --------------------------------------------------------------

std::recursive_mutex g_lock;
const zv_gtk_api* g_api = nullptr;
int g_active = -1;  // -1 not decided

struct Nodes {
  void* node = nullptr;
  void* under = nullptr;
};
// One a row, made on first use, dropped on a theme change; kept past the
// program's static destructors, as GTK keeps what they point into.
std::vector<Nodes>& g_nodes = *new std::vector<Nodes>;

struct Slot {
  uint32_t serial = 0;
  bool open = false;
  std::u16string cls;
};
std::vector<Slot>& g_slots = *new std::vector<Slot>;

// The icon theme's icons of the system icons, made once a theme; kept
// past a theme change, as stock icons stay while someone holds them.
std::map<uintptr_t, HICON>& g_icons = *new std::map<uintptr_t, HICON>;

// A handle: the slot in the low 12 bits, its serial above, and a tag that no
// heap address carries.
constexpr uintptr_t kTag = uintptr_t{0x7C} << 40;

HTHEME handle_of(size_t slot) {
  return reinterpret_cast<HTHEME>(kTag | (uintptr_t{g_slots[slot].serial} << 12) | slot);
}

Slot* slot_of(HTHEME theme) {
  const auto v = reinterpret_cast<uintptr_t>(theme);
  if ((v & (uintptr_t{0xFF} << 40)) != kTag) return nullptr;
  const size_t slot = v & 0xFFF;
  if (slot >= g_slots.size() || !g_slots[slot].open || g_slots[slot].serial != ((v >> 12) & 0xFFFFFFF))
    return nullptr;
  return &g_slots[slot];
}

void drop_nodes() {
  for (Nodes& n : g_nodes) {
    if (n.node != nullptr) g_api->free_node(n.node);
    if (n.under != nullptr) g_api->free_node(n.under);
    n = Nodes{};
  }
}

BOOL tell_child(HWND window, LPARAM) {
  SendNotifyMessageW(window, WM_THEMECHANGED, 0, 0);
  return TRUE;
}

// GTK hides mnemonics until the keyboard is used unless the desktop turns
// gtk-auto-mnemonics off.
void follow_mnemonics() { plat::set_keyboard_cues(g_api->flag("gtk-auto-mnemonics") == 0); }

// The settings' theme changed: every handle turns stale, the nodes are
// made again from the new theme, and every window hears of it.
void theme_changed() {
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    follow_mnemonics();
    for (Slot& s : g_slots) {
      if (s.open) {
        s.open = false;
        s.serial = (s.serial + 1) & 0xFFFFFFF;
      }
    }
    drop_nodes();
    g_icons.clear();
  }
  std::vector<HWND> tops;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    tops = m.tops;
  }
  // As on a desktop whose theme changes: every window hears of it and is
  // drawn again, frame and children included.
  for (HWND top : tops) {
    SendNotifyMessageW(top, WM_THEMECHANGED, 0, 0);
    EnumChildWindows(top, tell_child, 0);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

bool active();

// The system's message icons are the desktop icon theme's; asking for one
// starts the module (as any theme call does), without it the built-in
// pictures stand.
HICON desktop_icon(uintptr_t id) {
  static const struct {
    uintptr_t id;
    const char* name;
  } kNames[] = {{IDI_ERROR, "dialog-error"},
                {IDI_QUESTION, "dialog-question"},
                {IDI_WARNING, "dialog-warning"},
                {IDI_INFORMATION, "dialog-information"}};
  std::lock_guard<std::recursive_mutex> g(g_lock);
  if (!active()) return nullptr;
  if (auto it = g_icons.find(id); it != g_icons.end()) return it->second;
  const char* name = nullptr;
  for (const auto& n : kNames) {
    if (n.id == id) name = n.name;
  }
  if (name == nullptr) return nullptr;
  const int size = GetSystemMetrics(SM_CXICON);
  HICON icon = nullptr;
  uint32_t* bits = nullptr;
  HBITMAP color = plat::top_down_section(nullptr, size, size, &bits);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  if (color != nullptr && mask != nullptr && g_api->icon(name, size, bits) != 0) {
    ICONINFO parts{TRUE, 0, 0, mask, color};
    icon = CreateIconIndirect(&parts);
  }
  if (color != nullptr) DeleteObject(color);
  if (mask != nullptr) DeleteObject(mask);
  g_icons[id] = icon;
  return icon;
}

// ---- The desktop's settings ------------------------------------------------------------------

// GTK hears of the desktop's settings on its own connection, which only
// its loop reads. A watcher waits for that connection to turn readable and
// wakes the thread that started GTK, whose hidden window then lets GTK
// handle what it was told: a theme the settings changed reaches every
// window between two messages, never inside a drawing.
constexpr UINT kSettingsArrived = WM_APP + 0x131;

struct Watch {
  std::mutex lock;
  std::condition_variable handled_cv;
  bool handled = true;
  HWND window = nullptr;
  int fd = -1;
};
Watch& g_watch = *new Watch;

LRESULT settings_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kSettingsArrived) return DefWindowProcW(window, message, wparam, lparam);
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (g_api != nullptr) g_api->pump();
  }
  {
    std::lock_guard<std::mutex> g(g_watch.lock);
    g_watch.handled = true;
  }
  g_watch.handled_cv.notify_one();
  return 0;
}

void watch_settings() {
  for (;;) {
    {
      std::unique_lock<std::mutex> g(g_watch.lock);
      g_watch.handled_cv.wait(g, [] { return g_watch.handled; });
    }
    pollfd p{g_watch.fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
    {
      std::lock_guard<std::mutex> g(g_watch.lock);
      g_watch.handled = false;
    }
    if (PostMessageW(g_watch.window, kSettingsArrived, 0, 0) == FALSE) return;
  }
}

void start_watch() {
  const int fd = g_api->connection();
  if (fd < 0) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = settings_proc;
  wc.lpszClassName = reinterpret_cast<LPCWSTR>(u"ZvDesktopSettings");
  const ATOM atom = RegisterClassW(&wc);
  if (atom == 0) return;
  HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window == nullptr) return;
  g_watch.window = window;
  g_watch.fd = fd;
  std::thread(watch_settings).detach();
}

bool active() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  if (g_active != -1) return g_active == 1;
  g_active = 0;
  const char* off = plat::environment_storage("UI_NO_THEME");
  const char* display = plat::environment_storage("DISPLAY");
  if ((off != nullptr && off[0] != '\0') || display == nullptr || display[0] == '\0') return false;
  HMODULE module = plat::load_program_library("zvgtktheme.so");
  if (module == nullptr) return false;
  const auto entry = reinterpret_cast<zv_gtk_api_fn>(GetProcAddress(module, "zv_gtk_theme_api"));
  const zv_gtk_api* api = entry != nullptr ? entry() : nullptr;
  if (api == nullptr || api->start(display) == 0) {
    // GTK stays mapped once started; a failed start leaves nothing to keep.
    if (api == nullptr) FreeLibrary(module);
    return false;
  }
  g_api = api;
  g_api->on_change(theme_changed);
  follow_mnemonics();
  start_watch();
  g_nodes.assign(std::size(kRows), Nodes{});
  g_active = 1;
  return true;
}

// Any program that links the theme functions asks them for its system
// icons, before or after its first theme call.
const bool g_desktop_icons_hooked = (gdi::set_desktop_icons(desktop_icon), true);

// The row of a part of an open handle's class; null when the map has none.
const Row* row_of(const Slot& s, int part, size_t* index = nullptr) {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].part == part && s.cls == kRows[i].cls) {
      if (index != nullptr) *index = i;
      return &kRows[i];
    }
  }
  return nullptr;
}

// What one call works on: the part's row, its nodes and its state's flags.
struct Part {
  const Row* row = nullptr;
  void* node = nullptr;
  void* under = nullptr;
  unsigned flags = 0;
  int state = 0;
};

HRESULT find_part(HTHEME theme, int part, int state, Part& out) {
  Slot* s = slot_of(theme);
  if (s == nullptr) return E_HANDLE;
  size_t index = 0;
  const Row* r = row_of(*s, part, &index);
  if (r == nullptr) return E_INVALIDARG;
  if (state < 0 || state > r->states->count) return E_INVALIDARG;
  Nodes& n = g_nodes[index];
  if (n.node == nullptr) n.node = g_api->node(r->path);
  if (n.under == nullptr && r->under != nullptr) n.under = g_api->node(r->under);
  if (n.node == nullptr) return E_INVALIDARG;
  out.row = r;
  out.node = n.node;
  out.under = n.under;
  out.state = state;
  out.flags = state > 0 ? r->states->flags[state - 1] : 0;
  return S_OK;
}

// The widths of the border and, when asked, the padding added up, {left,
// top, right, bottom}. A part's rectangle is its node's border box: the
// margin is the caller's layout.
void outer(const Part& p, bool padding, int* out) {
  out[0] = out[1] = out[2] = out[3] = 0;
  padding = padding && !p.row->frame;
  int b[4];
  const int which[2] = {ZV_GTK_BORDER, ZV_GTK_PADDING};
  const bool wanted[2] = {true, padding};
  for (int k = 0; k < 2; ++k) {
    if (!wanted[k]) continue;
    g_api->box(p.node, p.flags, which[k], b);
    for (int i = 0; i < 4; ++i) out[i] += b[i];
  }
}

// The arrow a part's state points: scroll-bar arrows by their state's
// direction, spin and drop-down buttons by their part.
double arrow_angle(const Part& p) {
  constexpr double kHalfTurn = 3.14159265358979323846;
  if (p.row->states == &kArrow && p.state >= 1 && p.state <= 16) {
    static constexpr double kDirections[4] = {0, kHalfTurn, 3 * kHalfTurn / 2, kHalfTurn / 2};
    return kDirections[(p.state - 1) / 4];
  }
  return p.row->part == 1 && same_class(p.row->cls, u"SPIN") ? 0 : kHalfTurn;
}

// ---- Pixels ------------------------------------------------------------------------------------

// Draws the part over rect (logical) into the context's surface inside its
// clip and the extra clip: the covered pixels go to a scratch row block, the
// module draws there, the block comes back where the context may paint.
HRESULT draw(const Part& p, HDC dc, const RECT& rect, const RECT* clip) {
  std::lock_guard<std::recursive_mutex> tg(gdi::table().lock);
  gdi::Dc* d = gdi::find_dc(dc);
  if (d == nullptr) return E_INVALIDARG;
  const gdi::Surface surface = gdi::surface_of(*d);
  if (surface.row0 == nullptr || gdi::mono_target(*d)) return E_INVALIDARG;
  rgn::Region area = gdi::effective_clip(*d);
  const RECT dev{rect.left - d->st.org.x, rect.top - d->st.org.y, rect.right - d->st.org.x,
                 rect.bottom - d->st.org.y};
  area = rgn::combine(area, rgn::from_rect(dev), rgn::Op::And);
  if (clip != nullptr) {
    const RECT c{clip->left - d->st.org.x, clip->top - d->st.org.y, clip->right - d->st.org.x,
                 clip->bottom - d->st.org.y};
    area = rgn::combine(area, rgn::from_rect(c), rgn::Op::And);
  }
  if (area.empty()) return S_OK;
  const RECT box = area.box;
  const int w = box.right - box.left, h = box.bottom - box.top;
  std::vector<uint32_t> block(static_cast<size_t>(w) * static_cast<size_t>(h));
  // A window's pixels are opaque whatever their alpha byte says; a memory
  // section keeps premultiplied alpha.
  const bool window = !d->memory;
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = surface.row(box.top + y + d->offset.y) + box.left + d->offset.x;
    uint32_t* dst = block.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) dst[x] = window ? (src[x] | 0xFF000000u) : src[x];
  }
  const double x0 = dev.left - box.left, y0 = dev.top - box.top;
  const double rw = dev.right - dev.left, rh = dev.bottom - dev.top;
  if (p.under != nullptr)
    g_api->render(p.under, p.flags, ZV_GTK_BOX, 0, block.data(), w, h, w * 4, x0, y0, rw, rh);
  g_api->render(p.node, p.flags, p.row->draw, arrow_angle(p), block.data(), w, h, w * 4, x0, y0, rw, rh);
  if (const char* icon = caption_icon(*p.row); icon != nullptr)
    g_api->render_icon(p.node, p.flags, icon, block.data(), w, h, w * 4, x0, y0, rw, rh);
  for (const RECT& r : area.rects) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint32_t* dst = surface.row(y + d->offset.y) + d->offset.x;
      const uint32_t* src = block.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(w) - box.left;
      for (LONG x = r.left; x < r.right; ++x)
        dst[x] = window ? ((dst[x] & 0xFF000000u) | (src[x] & 0xFFFFFFu)) : src[x];
    }
  }
  return S_OK;
}

COLORREF colorref_of(uint32_t argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

}  // namespace

// ---- The functions -------------------------------------------------------------------------------

BOOL IsThemeActive() { return active() ? TRUE : FALSE; }
BOOL IsAppThemed() { return IsThemeActive(); }

HTHEME OpenThemeData(HWND, LPCWSTR classes) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  if (!active() || classes == nullptr) {
    SetLastError(static_cast<DWORD>(E_HANDLE));
    return nullptr;
  }
  const std::u16string_view list(classes);
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(u';', at);
    if (end == std::u16string_view::npos) end = list.size();
    const std::u16string_view name = list.substr(at, end - at);
    for (const Row& r : kRows) {
      if (!same_class(r.cls, name)) continue;
      size_t slot = 0;
      while (slot < g_slots.size() && g_slots[slot].open) ++slot;
      if (slot == g_slots.size()) {
        if (slot > 0xFFF) break;
        g_slots.emplace_back();
      }
      g_slots[slot].open = true;
      g_slots[slot].cls = r.cls;
      return handle_of(slot);
    }
    at = end + 1;
  }
  SetLastError(static_cast<DWORD>(E_HANDLE));
  return nullptr;
}

HRESULT CloseThemeData(HTHEME theme) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Slot* s = slot_of(theme);
  if (s == nullptr) return E_HANDLE;
  s->open = false;
  s->serial = (s->serial + 1) & 0xFFFFFFF;
  return S_OK;
}

BOOL IsThemePartDefined(HTHEME theme, int part, int state) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  return find_part(theme, part, state, p) == S_OK ? TRUE : FALSE;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (rect == nullptr) return E_INVALIDARG;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return S_OK;
  return draw(p, dc, *rect, clip);
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, DWORD,
                      const RECT* rect) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (rect == nullptr || text == nullptr) return E_INVALIDARG;
  RECT r = *rect;
  const COLORREF before = SetTextColor(dc, colorref_of(g_api->color(p.node, p.flags, 0)));
  const int mode = SetBkMode(dc, TRANSPARENT);
  const int drawn = DrawTextW(dc, text, length, &r, flags);
  SetBkMode(dc, mode);
  SetTextColor(dc, before);
  return drawn != 0 || length == 0 ? S_OK : E_FAIL;
}

HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                           const RECT* bounds, LPRECT extent) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (text == nullptr || extent == nullptr) return E_INVALIDARG;
  // Without bounds the lines are measured as they break.
  RECT r = bounds != nullptr ? *bounds : RECT{0, 0, 0, 0};
  if (DrawTextW(dc, text, length, &r, flags | DT_CALCRECT) == 0 && length != 0) return E_FAIL;
  *extent = r;
  return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int state, const RECT* bounds, LPRECT content) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (bounds == nullptr || content == nullptr) return E_INVALIDARG;
  int m[4];
  outer(p, true, m);
  *content = RECT{bounds->left + m[0], bounds->top + m[1], bounds->right - m[2], bounds->bottom - m[3]};
  return S_OK;
}

HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC, int part, int state, const RECT* content, LPRECT extent) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (content == nullptr || extent == nullptr) return E_INVALIDARG;
  int m[4];
  outer(p, true, m);
  *extent = RECT{content->left - m[0], content->top - m[1], content->right + m[2], content->bottom + m[3]};
  return S_OK;
}

HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC, int part, int state, const RECT* rect, HRGN* region) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (rect == nullptr || region == nullptr) return E_INVALIDARG;
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > (int64_t{1} << 24)) return E_INVALIDARG;
  // The pixels the part covers: drawn alone on clear pixels, every one it
  // leaves clear is outside (round corners, a balloon's shape).
  std::vector<uint32_t> block(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
  if (p.under != nullptr) g_api->render(p.under, p.flags, ZV_GTK_BOX, 0, block.data(), w, h, w * 4, 0, 0, w, h);
  g_api->render(p.node, p.flags, p.row->draw, arrow_angle(p), block.data(), w, h, w * 4, 0, 0, w, h);
  std::vector<RECT> runs;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = block.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w;) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && (row[x] >> 24) != 0) ++x;
      runs.push_back(RECT{rect->left + start, rect->top + y, rect->left + x, rect->top + y + 1});
    }
  }
  // A part that covers nothing of its own (a see-through face) has no
  // shape: its region is its rectangle.
  if (runs.empty()) {
    *region = CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    return *region != nullptr ? S_OK : E_FAIL;
  }
  std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT) + 1);
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  rd->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(runs.size()),
                          static_cast<DWORD>(runs.size() * sizeof(RECT)), *rect};
  std::memcpy(rd->Buffer, runs.data(), runs.size() * sizeof(RECT));
  *region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
  return *region != nullptr ? S_OK : E_FAIL;
}

HRESULT HitTestThemeBackground(HTHEME theme, HDC, int part, int state, DWORD, const RECT* rect, HRGN, POINT test,
                               WORD* hit) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (rect == nullptr || hit == nullptr) return E_INVALIDARG;
  const bool in = test.x >= rect->left && test.x < rect->right && test.y >= rect->top && test.y < rect->bottom;
  *hit = static_cast<WORD>(in ? HTCLIENT : HTNOWHERE);
  return S_OK;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (color == nullptr) return E_INVALIDARG;
  if (property != TMT_TEXTCOLOR && property != TMT_FILLCOLOR) return E_PROP_ID_UNSUPPORTED;
  const uint32_t c = g_api->color(p.node, p.flags, property == TMT_TEXTCOLOR ? 0 : 1);
  if ((c >> 24) == 0) return E_PROP_ID_UNSUPPORTED;
  *color = colorref_of(c);
  return S_OK;
}

HRESULT GetThemeFont(HTHEME theme, HDC, int part, int state, int property, LOGFONTW* font) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (font == nullptr) return E_INVALIDARG;
  if (property != TMT_FONT) return E_PROP_ID_UNSUPPORTED;
  zv_gtk_font f{};
  g_api->font(p.node, p.flags, &f);
  if (f.family[0] == '\0' || f.pixels <= 0) return E_PROP_ID_UNSUPPORTED;
  *font = LOGFONTW{};
  font->lfHeight = -f.pixels;
  font->lfWeight = f.weight;
  font->lfItalic = static_cast<BYTE>(f.italic != 0);
  font->lfCharSet = 1;  // DEFAULT_CHARSET
  // GTK's family lists may name several faces: the first is the face.
  std::string family = f.family;
  if (const size_t comma = family.find(','); comma != std::string::npos) family.resize(comma);
  const std::u16string face = plat::to_utf16(family);
  const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(font->lfFaceName, face.data(), n * sizeof(char16_t));
  return S_OK;
}

HRESULT GetThemeInt(HTHEME theme, int part, int state, int, int* value) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  return value == nullptr ? E_INVALIDARG : E_PROP_ID_UNSUPPORTED;
}

HRESULT GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (value == nullptr) return E_INVALIDARG;
  if (property != TMT_FILLTYPE) return E_PROP_ID_UNSUPPORTED;
  int border[4], radius[4];
  outer(p, false, border);
  g_api->box(p.node, p.flags, ZV_GTK_RADIUS, radius);
  const bool plain = border[0] == 0 && border[1] == 0 && border[2] == 0 && border[3] == 0 && radius[0] == 0;
  *value = plain && (g_api->color(p.node, p.flags, 1) >> 24) == 255 ? FT_SOLID : FT_TILEIMAGE;
  return S_OK;
}

HRESULT GetThemeMargins(HTHEME theme, HDC, int part, int state, int property, const RECT*, MARGINS* margins) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (margins == nullptr) return E_INVALIDARG;
  if (property != TMT_SIZINGMARGINS && property != TMT_CONTENTMARGINS) return E_PROP_ID_UNSUPPORTED;
  int m[4];
  outer(p, property == TMT_CONTENTMARGINS, m);
  *margins = MARGINS{m[0], m[2], m[1], m[3]};
  return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int state, const RECT* rect, int kind, SIZE* size) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (const HRESULT hr = find_part(theme, part, state, p); hr != S_OK) return hr;
  if (size == nullptr || kind < TS_MIN || kind > TS_DRAW) return E_INVALIDARG;
  if (kind == TS_DRAW) {
    if (rect == nullptr) return E_INVALIDARG;
    *size = SIZE{rect->right - rect->left, rect->bottom - rect->top};
    return S_OK;
  }
  int w = 0, h = 0, m[4];
  g_api->min_size(p.node, p.flags, &w, &h);
  outer(p, true, m);
  // CSS min sizes count the content box; borders and padding come on top.
  *size = SIZE{w + m[0] + m[2], h + m[1] + m[3]};
  return S_OK;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Part p;
  if (find_part(theme, part, state, p) != S_OK) return FALSE;
  int radius[4];
  g_api->box(p.node, p.flags, ZV_GTK_RADIUS, radius);
  if (radius[0] > 0) return TRUE;
  return (g_api->color(p.node, p.flags, 1) >> 24) != 255 ? TRUE : FALSE;
}

HRESULT GetCurrentThemeName(LPWSTR file, int file_chars, LPWSTR color, int color_chars, LPWSTR size,
                            int size_chars) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  if (!active()) return E_PROP_ID_UNSUPPORTED;
  char name[256] = "";
  int dark = 0;
  g_api->theme_name(name, sizeof name, &dark);
  auto put = [](LPWSTR out, int chars, const std::u16string& text) {
    if (out == nullptr || chars <= 0) return;
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(chars) - 1);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
  };
  put(file, file_chars, plat::to_utf16(name));
  put(color, color_chars, dark != 0 ? u"dark" : u"light");
  put(size, size_chars, u"normal");
  return S_OK;
}

bool plat::select_desktop_theme(const char* name, bool dark) {
  if (!active()) return false;
  if (name == nullptr) {
    g_api->follow_desktop();
  } else {
    g_api->select(name, dark ? 1 : 0);
  }
  return true;
}

FARPROC plat::uxtheme_export(const char* name) {
  static const struct {
    const char* name;
    FARPROC address;
  } kExports[] = {
      {"OpenThemeData", reinterpret_cast<FARPROC>(&OpenThemeData)},
      {"CloseThemeData", reinterpret_cast<FARPROC>(&CloseThemeData)},
      {"DrawThemeBackground", reinterpret_cast<FARPROC>(&DrawThemeBackground)},
      {"DrawThemeText", reinterpret_cast<FARPROC>(&DrawThemeText)},
      {"GetThemeBackgroundContentRect", reinterpret_cast<FARPROC>(&GetThemeBackgroundContentRect)},
      {"GetThemeBackgroundExtent", reinterpret_cast<FARPROC>(&GetThemeBackgroundExtent)},
      {"GetThemeColor", reinterpret_cast<FARPROC>(&GetThemeColor)},
      {"GetThemeFont", reinterpret_cast<FARPROC>(&GetThemeFont)},
      {"GetThemeInt", reinterpret_cast<FARPROC>(&GetThemeInt)},
      {"GetThemeEnumValue", reinterpret_cast<FARPROC>(&GetThemeEnumValue)},
      {"GetThemeMargins", reinterpret_cast<FARPROC>(&GetThemeMargins)},
      {"GetThemePartSize", reinterpret_cast<FARPROC>(&GetThemePartSize)},
      {"GetThemeTextExtent", reinterpret_cast<FARPROC>(&GetThemeTextExtent)},
      {"GetThemeBackgroundRegion", reinterpret_cast<FARPROC>(&GetThemeBackgroundRegion)},
      {"HitTestThemeBackground", reinterpret_cast<FARPROC>(&HitTestThemeBackground)},
      {"IsAppThemed", reinterpret_cast<FARPROC>(&IsAppThemed)},
      {"IsThemeActive", reinterpret_cast<FARPROC>(&IsThemeActive)},
      {"IsThemePartDefined", reinterpret_cast<FARPROC>(&IsThemePartDefined)},
      {"IsThemeBackgroundPartiallyTransparent", reinterpret_cast<FARPROC>(&IsThemeBackgroundPartiallyTransparent)},
      {"GetCurrentThemeName", reinterpret_cast<FARPROC>(&GetCurrentThemeName)},
  };
  if (name == nullptr) return nullptr;
  for (const auto& e : kExports) {
    if (std::strcmp(e.name, name) == 0) return e.address;
  }
  return nullptr;
}

