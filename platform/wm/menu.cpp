// System menus and popup menus: the items, their popup window and the
// modal loop that tracks it.
#include "plat/menu.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/show_window.h"
#include "plat/wm_input.h"
#include "wm_internal.h"

namespace {

// A separator keeps id 0 and an empty text, so searches by command have to pass over it.
struct MenuItem {
  UINT id = 0;
  UINT state = 0;  // MF_GRAYED | MF_DISABLED | MF_SEPARATOR
  std::u16string text;
};

struct MenuData {
  std::vector<MenuItem> items;
  HWND system_of = nullptr;  // the window whose system menu this is
};

// The lock guards both maps, which change together: each handle in system is also a key of menus.
// It is not recursive, so nothing that takes it again, such as EnableMenuItem, may be called while
// it is held.
struct MenuTable {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<MenuData>> menus;
  std::map<HWND, uintptr_t> system;  // window -> its system menu
  // Grows by 4 for each menu, system or popup, so a destroyed menu's handle is not given out
  // again: 0x3F0, then 0x3F4.
  uintptr_t next = 0x3F0;
};

MenuTable& menu_table() {
  static MenuTable* t = new MenuTable;  // outlives the windows destroyed at exit
  return *t;
}

// Answers given ahead for the next popups, oldest first.
struct MenuAnswers {
  std::mutex lock;
  std::deque<UINT> commands;
};

MenuAnswers& menu_answers() {
  static MenuAnswers* a = new MenuAnswers;
  return *a;
}

// Takes the oldest answer off the queue, so each one serves a single popup; false means the popup
// has to be shown.
bool menu_take_answer(UINT& command) {
  MenuAnswers& a = menu_answers();
  std::lock_guard<std::mutex> g(a.lock);
  if (a.commands.empty()) return false;
  command = a.commands.front();
  a.commands.pop_front();
  return true;
}

// The caller holds the table's lock, and the pointer is good only while it does, since DestroyMenu
// or drop_menus may free the menu afterwards.
MenuData* menu_find(MenuTable& t, HMENU menu) {
  auto it = t.menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == t.menus.end() ? nullptr : it->second.get();
}

std::vector<MenuItem> menu_system_items() {
  return {{SC_RESTORE, 0, u"&Restore"},  {SC_MOVE, 0, u"&Move"},          {SC_SIZE, 0, u"&Size"},
          {SC_MINIMIZE, 0, u"Mi&nimize"}, {SC_MAXIMIZE, 0, u"Ma&ximize"}, {0, MF_SEPARATOR, u""},
          {SC_CLOSE, 0, u"&Close\tAlt+F4"}};
}

// Index of the item by command or position; -1 when none.
int menu_index(const MenuData& d, UINT item, UINT flags) {
  // The position is unsigned, so -1 passed by a program is a huge number and gives -1 here, like
  // any position past the end.
  if ((flags & MF_BYPOSITION) != 0) return item < d.items.size() ? static_cast<int>(item) : -1;
  // Separators are skipped because their id 0 would otherwise answer a search for command 0.
  for (size_t i = 0; i < d.items.size(); ++i)
    if ((d.items[i].state & MF_SEPARATOR) == 0 && d.items[i].id == item) return static_cast<int>(i);
  return -1;
}

// Greys the state-driven items of a system menu for the window as it is now.
void menu_grey_by_state(HMENU menu, HWND window) {
  // Must run without the table's lock, which EnableMenuItem takes for each rule. A maximized
  // window gets Restore enabled and Move, Size and Maximize greyed. Close has no rule, so a
  // program's own greying of it survives.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const bool min = (style & WS_MINIMIZE) != 0, max = (style & WS_MAXIMIZE) != 0;
  const struct {
    UINT id;
    bool enabled;
  } rules[] = {
      {static_cast<UINT>(SC_RESTORE), min || max},
      {static_cast<UINT>(SC_MOVE), !max},
      {static_cast<UINT>(SC_SIZE), !min && !max && (style & WS_THICKFRAME) != 0},
      {static_cast<UINT>(SC_MINIMIZE), !min && (style & WS_MINIMIZEBOX) != 0},
      {static_cast<UINT>(SC_MAXIMIZE), !max && (style & WS_MAXIMIZEBOX) != 0},
  };
  for (const auto& r : rules) EnableMenuItem(menu, r.id, MF_BYCOMMAND | (r.enabled ? MF_ENABLED : MF_GRAYED));
}

// The popup's geometry and selection while it is tracked.
struct MenuPopup {
  // A copy of the menu's items, with one row for each item at the same index; menu_layout fills
  // the rows and the size.
  std::vector<MenuItem> items;
  std::vector<RECT> rows;  // client coordinates
  int selected = -1;
  LONG width = 0, height = 0;
};

constexpr LONG kMenuSeparatorHeight = 9, kMenuTextInset = 28, kMenuGap = 24;

// A greyed item may be highlighted but not chosen; this test is what keeps its command from being
// returned.
bool menu_choosable(const MenuItem& item) { return (item.state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0; }

// Creates a new font at each call, which the caller must delete.
HFONT menu_font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMenuFont);
}

void menu_layout(MenuPopup& p) {
  // The screen's DC, because the popup window is created only after its size is known.
  HDC dc = GetDC(nullptr);
  HFONT font = menu_font();
  HGDIOBJ old = SelectObject(dc, font);
  LONG left_w = 0, right_w = 0, y = 2;
  // With a menu height of 20, the seven system items take 6 * 20 + 9 = 129, and the 2 pixels above
  // and below make the popup 133 high.
  const LONG row_h = GetSystemMetrics(SM_CYMENU);
  for (const MenuItem& item : p.items) {
    const LONG h = (item.state & MF_SEPARATOR) != 0 ? kMenuSeparatorHeight : row_h;
    p.rows.push_back(RECT{2, y, 0, y + h});
    y += h;
    if ((item.state & MF_SEPARATOR) != 0) continue;
    // The text before a tab is the label and the text after it the shortcut. They are measured
    // apart so that each column is as wide as its widest entry.
    const size_t tab = item.text.find(u'\t');
    std::u16string shown;
    // The ampersand marks the mnemonic and is drawn as an underline, so it must not add to the
    // width.
    for (size_t i = 0; i < std::min(tab, item.text.size()); ++i)
      if (item.text[i] != u'&') shown.push_back(item.text[i]);
    SIZE s{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
    left_w = std::max(left_w, s.cx);
    if (tab != std::u16string::npos) {
      GetTextExtentPoint32W(dc, item.text.c_str() + tab + 1, static_cast<int>(item.text.size() - tab - 1), &s);
      right_w = std::max(right_w, s.cx);
    }
  }
  // The old font goes back first, as a font should not be deleted while it is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  // The gap between the columns counts only when some item has a shortcut. A label of 60 and a
  // shortcut of 40 give 2 + 28 + 60 + 24 + 40 + 28 + 2 = 184.
  p.width = 2 + kMenuTextInset + left_w + (right_w > 0 ? kMenuGap + right_w : 0) + kMenuTextInset + 2;
  p.height = y + 2;
  // The right edges wait until here because the width depends on all the items.
  for (RECT& r : p.rows) r.right = p.width - 2;
}

void menu_paint(HWND window, MenuPopup& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // The whole popup is filled with the shadow colour and then all but its outer pixel with the
  // menu colour, which leaves a border one pixel wide.
  const RECT all{0, 0, p.width, p.height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNSHADOW));
  const RECT face{1, 1, p.width - 1, p.height - 1};
  FillRect(dc, &face, GetSysColorBrush(COLOR_MENU));
  HFONT font = menu_font();
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < p.items.size(); ++i) {
    const MenuItem& item = p.items[i];
    const RECT row = p.rows[i];
    if ((item.state & MF_SEPARATOR) != 0) {
      const RECT line{row.left + 1, (row.top + row.bottom) / 2, row.right - 1, (row.top + row.bottom) / 2 + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
      continue;
    }
    // The highlight is drawn for a greyed item too, but its text stays grey, so the user sees that
    // it cannot be chosen.
    const bool on = static_cast<int>(i) == p.selected;
    if (on) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor((item.state & (MF_GRAYED | MF_DISABLED)) != 0 ? COLOR_GRAYTEXT
                                 : on                                           ? COLOR_HIGHLIGHTTEXT
                                                                                : COLOR_MENUTEXT));
    const size_t tab = std::min(item.text.find(u'\t'), item.text.size());
    // Both columns are drawn in this one rectangle, the label to the left and the shortcut to the
    // right; menu_layout made it wide enough to keep them apart.
    RECT text{row.left + kMenuTextInset, row.top, row.right - kMenuTextInset, row.bottom};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(tab), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab < item.text.size())
      DrawTextW(dc, item.text.c_str() + tab + 1, static_cast<int>(item.text.size() - tab - 1), &text,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  EndPaint(window, &ps);
}

LRESULT menu_popup_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until TrackPopupMenuEx stores the pointer and again before it destroys the window;
  // messages in those times take the default path.
  auto* p = reinterpret_cast<MenuPopup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_PAINT && p != nullptr) {
    menu_paint(window, *p);
    return 0;
  }
  // Reported as erased, since menu_paint covers the whole client area itself and a separate erase
  // would flicker.
  if (message == WM_ERASEBKGND) return 1;
  // A click must not activate the popup, so that the owner keeps its activation while the menu is
  // open.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, message, wparam, lparam);
}

void menu_register_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = menu_popup_proc;
    wc.lpszClassName = plat::kMenuClass;
    RegisterClassExW(&wc);
  });
}

// The popup's top-left corner: at (x, y), off the rectangle to keep clear,
// inside the work area.
POINT menu_place(LONG w, LONG h, int x, int y, UINT flags, const RECT* exclude) {
  // The monitor nearest the point is used, so a point off every screen still gets a work area.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT area = mi.rcWork;
  POINT at{x, y};
  // A popup that would cross the right or bottom edge opens to the other side of the point. With
  // the edge at 1920, x = 1850 and a width of 184, it starts at 1666.
  if (at.x + w > area.right) at.x = x - w;
  if (at.y + h > area.bottom) at.y = y - h;
  auto overlaps = [&] {
    return exclude != nullptr && at.x < exclude->right && at.x + w > exclude->left && at.y < exclude->bottom &&
           at.y + h > exclude->top;
  };
  if (overlaps()) {
    // TPM_VERTICAL moves the popup below the rectangle, or above it when there is no room;
    // otherwise it goes to the right, or else to the left.
    if ((flags & TPM_VERTICAL) != 0)
      at.y = exclude->bottom + h <= area.bottom ? exclude->bottom : exclude->top - h;
    else
      at.x = exclude->right + w <= area.right ? exclude->right : exclude->left - w;
  }
  // The far edge is applied first and the near edge last, so a popup larger than the work area
  // still shows its top-left corner.
  at.x = std::max(area.left, std::min(at.x, area.right - w));
  at.y = std::max(area.top, std::min(at.y, area.bottom - h));
  return at;
}

// The right and bottom edges belong to the next row, so no point is in two rows. A separator's row
// is returned as well; menu_select turns it into no selection. The border gives -1.
int menu_row_at(const MenuPopup& p, POINT client) {
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const RECT& r = p.rows[i];
    if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

// The next item the arrows stop at, from `from` by `step`; separators are
// passed over.
int menu_step(const MenuPopup& p, int from, int step) {
  const int n = static_cast<int>(p.items.size());
  // With nothing selected, the start lies just outside the list, so down lands on item 0 and up on
  // item n - 1.
  int i = from < 0 ? (step > 0 ? -1 : n) : from;
  // At most n steps, so a menu of separators alone ends with -1, and an empty one never reaches
  // the division by n.
  for (int k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    if ((p.items[static_cast<size_t>(i)].state & MF_SEPARATOR) == 0) return i;
  }
  return -1;
}

// The item whose mnemonic is the character; -1 when none.
int menu_mnemonic(const MenuPopup& p, char16_t c) {
  const auto want = std::towlower(static_cast<wint_t>(c));
  for (size_t i = 0; i < p.items.size(); ++i) {
    const std::u16string& t = p.items[i].text;
    // The first single ampersand decides, and a doubled one is a literal character: "Mi&nimize"
    // answers to n in either case. When two items share a mnemonic the earlier one wins, even if
    // it is greyed.
    for (size_t k = 0; k + 1 < t.size(); ++k) {
      if (t[k] != u'&') continue;
      if (t[k + 1] == u'&') {
        ++k;
        continue;
      }
      if (std::towlower(static_cast<wint_t>(t[k + 1])) == want) return static_cast<int>(i);
      break;
    }
  }
  return -1;
}

// What a tracked menu tells its owner about.
struct MenuTrack {
  HWND owner = nullptr;
  HMENU menu = nullptr;
  HWND system_of = nullptr;  // the window whose system menu it is
  // False under TPM_NONOTIFY, when the owner is sent none of the menu's messages.
  bool notify = true;
  DWORD opened_at = 0;   // message time of what opened it
  bool by_icon = false;  // a press on the system menu's icon opened it
};

// Moves the highlight; the owner hears of each item it lands on.
void menu_select(HWND popup, MenuPopup& p, const MenuTrack& t, int index, bool by_mouse) {
  if (index >= 0 && (p.items[static_cast<size_t>(index)].state & MF_SEPARATOR) != 0) index = -1;
  // Without this, each mouse move within a row would repaint the popup and send the owner another
  // WM_MENUSELECT.
  if (index == p.selected) return;
  p.selected = index;
  InvalidateRect(popup, nullptr, FALSE);
  // The owner may have been destroyed while the menu was open. Clearing the highlight sends
  // nothing.
  if (index < 0 || !t.notify || !IsWindow(t.owner)) return;
  const MenuItem& item = p.items[static_cast<size_t>(index)];
  const UINT flags = (item.state & (MF_GRAYED | MF_DISABLED)) | MF_HILITE |
                     (t.system_of != nullptr ? MF_SYSMENU : 0) | (by_mouse ? MF_MOUSESELECT : 0);
  SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(item.id, flags),
               reinterpret_cast<LPARAM>(t.menu));
}

// Set while a press on the caption's icon opens the system menu.
thread_local bool t_menu_by_icon = false;

// Whether a press at the screen point is the second click of a double click
// on the icon that opened the window's system menu.
bool menu_icon_double_click(const MenuTrack& t, POINT at, DWORD time) {
  // The unsigned difference stays right when the message clock wraps round. by_icon is set only
  // for a system menu, so system_of is a window here.
  if (!t.by_icon || time - t.opened_at > GetDoubleClickTime()) return false;
  return SendMessageW(t.system_of, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTSYSMENU;
}

// Runs the popup's loop; the chosen command, 0 when cancelled.
UINT menu_track(HWND popup, MenuPopup& p, const MenuTrack& t, UINT flags) {
  // With the capture, mouse input outside the popup arrives in this loop too, which is how a press
  // elsewhere can close the menu.
  SetCapture(popup);
  RECT screen{};
  GetWindowRect(popup, &screen);
  const bool right_button = (flags & TPM_RIGHTBUTTON) != 0;
  UINT chosen = 0;
  MSG msg{};
  for (;;) {
    // Checked before each wait, since a handler run in the last pass may have destroyed the popup
    // or taken the capture, and the loop could then wait for input that no longer comes to it.
    if (!IsWindow(popup) || GetCapture() != popup) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT ends the menu and stays for the caller's loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    const UINT message = msg.message;
    // Keys are acted on here and not dispatched: the popup is not activated, so they would
    // otherwise reach the window that has the focus.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      const int key = static_cast<int>(msg.wParam);
      if (key == VK_ESCAPE || key == VK_MENU) break;
      if (key == VK_UP || key == VK_DOWN) {
        menu_select(popup, p, t, menu_step(p, p.selected, key == VK_DOWN ? 1 : -1), false);
        continue;
      }
      // Enter on a greyed item, or with nothing selected, leaves the menu open.
      if (key == VK_RETURN) {
        if (p.selected >= 0 && menu_choosable(p.items[static_cast<size_t>(p.selected)])) {
          chosen = p.items[static_cast<size_t>(p.selected)].id;
          break;
        }
        continue;
      }
      TranslateMessage(&msg);  // a mnemonic comes back as a character
      continue;
    }
    if (message == WM_CHAR || message == WM_SYSCHAR) {
      const int i = menu_mnemonic(p, static_cast<char16_t>(msg.wParam));
      if (i >= 0) {
        // A greyed item is highlighted by its mnemonic, but the menu stays open.
        menu_select(popup, p, t, i, false);
        if (menu_choosable(p.items[static_cast<size_t>(i)])) {
          chosen = p.items[static_cast<size_t>(i)].id;
          break;
        }
      }
      continue;
    }
    // Swallowed, so that the window with the focus does not act on the release of the Alt key that
    // may have led here.
    if (message == WM_KEYUP || message == WM_SYSKEYUP) continue;
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) {
      // Pointer input that reached a frame (posted before the popup took
      // the capture): a press ends the menu, a double click on the system
      // menu's icon closes its window.
      if (message == WM_NCLBUTTONDBLCLK && msg.hwnd == t.system_of &&
          msg.wParam == static_cast<WPARAM>(HTSYSMENU)) {
        chosen = static_cast<UINT>(SC_CLOSE);
        break;
      }
      if (message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN ||
          message == WM_NCMBUTTONDOWN || message == WM_NCLBUTTONDBLCLK ||
          message == WM_NCRBUTTONDBLCLK || message == WM_NCMBUTTONDBLCLK)
        break;
      continue;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
      const bool inside = msg.pt.x >= screen.left && msg.pt.x < screen.right && msg.pt.y >= screen.top &&
                          msg.pt.y < screen.bottom;
      // The popup has no frame, so subtracting its window corner from the screen point gives
      // client coordinates.
      const int row = inside ? menu_row_at(p, POINT{msg.pt.x - screen.left, msg.pt.y - screen.top}) : -1;
      if (message == WM_MOUSEMOVE) {
        // Leaving the popup keeps the last highlight, so the arrow keys go on from there; a
        // separator or the border inside it clears the highlight.
        if (inside) menu_select(popup, p, t, row, true);
        continue;
      }
      const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                         message == WM_MBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                         message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
      // A press outside cancels and is consumed, so the window under the pointer does not see it.
      // The second press on the icon that opened the menu closes that window instead.
      if (press && !inside) {
        if (message == WM_LBUTTONDOWN && menu_icon_double_click(t, msg.pt, msg.time))
          chosen = static_cast<UINT>(SC_CLOSE);
        break;
      }
      // The choice is made on release, which serves both a click and a press dragged to an item. A
      // release outside is ignored, or the one that ends the opening click would close the menu at
      // once.
      const bool release = message == WM_LBUTTONUP || (right_button && message == WM_RBUTTONUP);
      if (release && row >= 0 && menu_choosable(p.items[static_cast<size_t>(row)])) {
        chosen = p.items[static_cast<size_t>(row)].id;
        break;
      }
      continue;
    }
    // Everything else still runs, including timers and the WM_PAINT that draws the popup.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Released only if still held by the popup, so a window that took the capture meanwhile keeps
  // it.
  if (GetCapture() == popup) ReleaseCapture();
  return chosen;
}

}  // namespace

namespace wm {

// False for a window whose system menu has not been asked for: the menu is created by
// GetSystemMenu, and this query does not create it.
bool system_close_greyed(HWND window) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.system.find(window);
  if (it == t.system.end()) return false;
  const MenuData* d = menu_find(t, reinterpret_cast<HMENU>(it->second));
  const int i = d != nullptr ? menu_index(*d, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND) : -1;
  return i >= 0 && (d->items[static_cast<size_t>(i)].state & (MF_GRAYED | MF_DISABLED)) != 0;
}

void drop_menus(const std::vector<HWND>& windows) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  for (HWND h : windows) {
    auto it = t.system.find(h);
    if (it == t.system.end()) continue;
    // Both entries go, because GetSystemMenu uses the handle it finds in system without checking
    // that menus still has it.
    t.menus.erase(it->second);
    t.system.erase(it);
  }
}

namespace {

// Shows the window's system menu at the point (its icon's corner when
// null) and carries out the command chosen.
void menu_system_popup(HWND window, const POINT* at, UINT flags) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if ((style & WS_SYSMENU) == 0 || (style & WS_CHILD) != 0) return;
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  POINT where{};
  if (at != nullptr) {
    where = *at;
  } else {
    // Under the caption's left end, where its icon is.
    RECT r{};
    GetWindowRect(window, &r);
    // AdjustWindowRectEx grows the rectangle by the frame, and the same distances are then applied
    // inwards. A window at (100, 100) that grows to (96, 73) puts the menu at (104, 127).
    RECT inside = r;
    AdjustWindowRectEx(&inside, style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    where = POINT{r.left + (r.left - inside.left), r.top + (r.top - inside.top)};
  }
  // TPM_RETURNCMD brings the command back here, to be sent as WM_SYSCOMMAND. The window is checked
  // again because it may have been destroyed while the menu was open.
  const UINT command = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | flags, where.x, where.y, window, nullptr));
  if (command != 0 && IsWindow(window)) SendMessageW(window, WM_SYSCOMMAND, command, 0);
}

}  // namespace

// True means the message was dealt with and result is set; false leaves it to the other defaults.
// Requests go out as WM_SYSCOMMAND or WM_CONTEXTMENU to the window itself, so its own procedure
// can handle or refuse them before they return here.
bool menu_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_SYSCHAR:
      if (wparam != u' ') return false;
      // Alt+Space asks for the system menu.
      result = 0;
      SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, u' ');
      return true;
    case WM_NCLBUTTONDOWN:
      if (static_cast<LRESULT>(wparam) != HTSYSMENU) return false;
      // A press on the caption's icon asks for the system menu.
      result = 0;
      SendMessageW(window, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lparam);
      return true;
    case WM_RBUTTONUP: {
      // A right click asks for the context menu at the pointer.
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // WM_CONTEXTMENU carries screen coordinates and WM_RBUTTONUP client ones; the non-client
      // message below already has screen coordinates.
      ClientToScreen(window, &p);
      result = 0;
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(p.x, p.y));
      return true;
    }
    case WM_NCRBUTTONUP:
      result = 0;
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lparam);
      return true;
    case WM_CONTEXTMENU: {
      result = 0;
      if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
        // A child's parent may have a menu for it.
        if (HWND parent = GetParent(window)) SendMessageW(parent, WM_CONTEXTMENU, wparam, lparam);
        return true;
      }
      const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // Only the caption and its icon bring up the system menu; a right click elsewhere ends here
      // without one.
      const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, lparam);
      if (hit == HTCAPTION || hit == HTSYSMENU) menu_system_popup(window, &at, TPM_RIGHTBUTTON);
      return true;
    }
    case WM_SYSCOMMAND:
      // The low four bits may carry a hit-test code, as in SC_MOUSEMENU + HTSYSMENU, and are
      // masked off before the comparison.
      if ((wparam & 0xFFF0) == SC_MOUSEMENU) {
        result = 0;
        t_menu_by_icon = true;
        menu_system_popup(window, nullptr, TPM_VERTICAL | TPM_VERPOSANIMATION);
        // TrackPopupMenuEx clears the flag when it starts; this covers the case where no menu
        // could be opened, so the flag does not stick to a later one.
        t_menu_by_icon = false;
        return true;
      }
      // SC_KEYMENU counts as handled for every character, but only a space opens a menu.
      if ((wparam & 0xFFF0) != SC_KEYMENU) return false;
      result = 0;
      if (LOWORD(lparam) == u' ')
        menu_system_popup(window, nullptr, TPM_VERTICAL | TPM_NOANIMATION);
      return true;
    default: return false;
  }
}

}  // namespace wm

HMENU CreatePopupMenu() {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  const uintptr_t handle = t.next;
  t.next += 4;
  t.menus.emplace(handle, std::make_unique<MenuData>());
  return reinterpret_cast<HMENU>(handle);
}

BOOL DestroyMenu(HMENU menu) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  const MenuData* d = menu_find(t, menu);
  // system_of tells the two kinds apart; only menus from CreatePopupMenu can be destroyed here.
  if (d == nullptr || d->system_of != nullptr) {  // a system menu goes with its window
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  t.menus.erase(reinterpret_cast<uintptr_t>(menu));
  return TRUE;
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) return nullptr;
  HMENU menu = nullptr;
  {
    MenuTable& t = menu_table();
    std::lock_guard<std::mutex> g(t.lock);
    // The menu is made at the first request and kept, so later calls return the same handle with
    // the program's changes in it.
    auto it = t.system.find(window);
    if (it == t.system.end()) {
      const uintptr_t handle = t.next;
      t.next += 4;
      auto d = std::make_unique<MenuData>();
      d->items = menu_system_items();
      d->system_of = window;
      t.menus.emplace(handle, std::move(d));
      it = t.system.emplace(window, handle).first;
    } else if (revert) {
      // The items are replaced under the same handle, so a handle the program already holds stays
      // valid.
      t.menus[it->second]->items = menu_system_items();
    }
    menu = reinterpret_cast<HMENU>(it->second);
  }
  // Outside the lock, which EnableMenuItem takes again. This also runs after a revert, whose fresh
  // items are all enabled.
  menu_grey_by_state(menu, window);
  return revert ? nullptr : menu;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  UINT before = 0;
  HWND close_box_of = nullptr;  // the window whose close box changes look
  {
    MenuTable& t = menu_table();
    std::lock_guard<std::mutex> g(t.lock);
    MenuData* d = menu_find(t, menu);
    const int i = d != nullptr ? menu_index(*d, item, flags) : -1;
    if (i < 0) return static_cast<UINT>(-1);
    MenuItem& it = d->items[static_cast<size_t>(i)];
    // The return value is the earlier greyed or disabled bits, 0 for an enabled item; -1 means no
    // such item.
    before = it.state & (MF_GRAYED | MF_DISABLED);
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (d->system_of != nullptr && it.id == SC_CLOSE &&
        (before != 0) != ((it.state & (MF_GRAYED | MF_DISABLED)) != 0))
      close_box_of = d->system_of;
  }
  // After the lock is released, so that whatever the repaint runs may take it again, as
  // system_close_greyed does.
  if (close_box_of != nullptr) wm::repaint_frame(close_box_of);
  return before;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  MenuData* d = menu_find(t, menu);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The new item goes before the one found. A position past the end appends, so -1 with
  // MF_BYPOSITION adds to the end, but an unknown command is an error.
  int at = menu_index(*d, position, flags);
  if (at < 0) {
    if ((flags & MF_BYPOSITION) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    at = static_cast<int>(d->items.size());
  }
  MenuItem item;
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
  // A separator's id and text are dropped, which keeps the id 0 that the searches rely on.
  if ((flags & MF_SEPARATOR) == 0) {
    item.id = static_cast<UINT>(id);
    if (text != nullptr) item.text = text;
  }
  d->items.insert(d->items.begin() + at, std::move(item));
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  const MenuData* d = menu_find(t, menu);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(d->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  const MenuData* d = menu_find(t, menu);
  if (d == nullptr || position < 0 || static_cast<size_t>(position) >= d->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = d->items[static_cast<size_t>(position)];
  // A separator gives -1, the same answer as a bad menu or position.
  return (it.state & MF_SEPARATOR) != 0 ? static_cast<UINT>(-1) : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuTable& t = menu_table();
  std::lock_guard<std::mutex> g(t.lock);
  const MenuData* d = menu_find(t, menu);
  const int i = d != nullptr ? menu_index(*d, item, flags) : -1;
  // An enabled item's state is 0, so a missing one has to be told apart by -1.
  return i < 0 ? static_cast<UINT>(-1) : d->items[static_cast<size_t>(i)].state;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params) {
  // Read and cleared at once, so that a menu opened by one of the owner's handlers below is not
  // taken for one opened by the icon.
  const bool by_icon = t_menu_by_icon;
  t_menu_by_icon = false;
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  HWND system_of = nullptr;
  {
    MenuTable& t = menu_table();
    std::lock_guard<std::mutex> g(t.lock);
    const MenuData* d = menu_find(t, menu);
    if (d == nullptr) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    system_of = d->system_of;
  }
  // Before the owner is notified, so that what its WM_INITMENU handler enables or greys has the
  // last word.
  if (system_of != nullptr) menu_grey_by_state(menu, system_of);
  const bool notify = (flags & TPM_NONOTIFY) == 0;
  if (notify) {
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, system_of != nullptr));
  }
  MenuPopup p;
  {
    MenuTable& t = menu_table();
    std::lock_guard<std::mutex> g(t.lock);
    const MenuData* d = menu_find(t, menu);  // the owner may have changed it
    // The popup works on this copy, so changes made while it is open do not show. If a handler
    // destroyed the menu, the list stays empty and the call ends as cancelled.
    if (d != nullptr) p.items = d->items;
  }
  MenuTrack track{owner, menu, system_of, notify};
  track.opened_at = static_cast<DWORD>(GetMessageTime());
  track.by_icon = system_of != nullptr && by_icon;
  UINT chosen = 0;
  UINT answer = 0;
  // The answer is used up even when no item matches, and then the menu counts as cancelled. No
  // window is made in either case, but the owner still gets the messages around it.
  if (menu_take_answer(answer)) {
    // Answered ahead: chosen as if by the user, so never a greyed item.
    for (const MenuItem& item : p.items)
      if (item.id == answer && menu_choosable(item)) chosen = answer;
  } else if (!p.items.empty()) {
    menu_layout(p);
    const RECT* exclude =
        params != nullptr && params->cbSize == sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    const POINT at = menu_place(p.width, p.height, x, y, flags, exclude);
    menu_register_class();
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, plat::kMenuClass, u"",
                                 WS_POPUP, at.x, at.y, p.width, p.height, owner, nullptr, nullptr,
                                 nullptr);
    if (popup != nullptr) {
      // Stored before the window is shown, because painting needs it. It points to a local
      // variable, so it is cleared before the window is destroyed.
      SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
      ShowWindow(popup, SW_SHOWNOACTIVATE);
      chosen = menu_track(popup, p, track, flags);
      SetWindowLongPtrW(popup, GWLP_USERDATA, 0);
      DestroyWindow(popup);
    }
  }
  if (notify && IsWindow(owner)) {
    // The flags 0xFFFF with no menu tell the owner that the menu has closed.
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  // The caller gets the command itself, or 0 when cancelled, and nothing is posted.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen == 0) return FALSE;
  // Posted and not sent, so the command runs after this call has returned to the owner's message
  // loop.
  if (system_of != nullptr)
    PostMessageW(owner, WM_SYSCOMMAND, chosen, 0);
  else
    PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

// Answers queue up, so two calls serve the next two popups in the order given.
void plat::answer_next_popup_menu(UINT command) {
  MenuAnswers& a = menu_answers();
  std::lock_guard<std::mutex> g(a.lock);
  a.commands.push_back(command);
}
