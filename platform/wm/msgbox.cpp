// Message boxes: a modal box of our own where windows can be seen, two
// lines on standard error where they cannot.
#include "plat/msgbox.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/present.h"
#include "plat/show_window.h"
#include "plat/signals.h"
#include "plat/text.h"

namespace {

// A record of the boxes asked for, shared by every thread; the lock guards the vector. msgbox_show
// appends an entry before it decides how to present the box, so a box that only reached standard
// error is recorded too.
struct MsgBoxLog {
  std::mutex lock;
  std::vector<plat::MessageBoxRecord> boxes;
};

MsgBoxLog& msgbox_log() {
  static MsgBoxLog* log = new MsgBoxLog;  // boxes may come while the process ends
  return *log;
}

// Used when no window can be seen. Both lines go out in a single write, and the answer is 0, which
// is no button's id, with the last error set to tell the caller why.
int msgbox_headless(const std::u16string& text, const std::u16string& caption) {
  const std::string lines = plat::to_utf8(caption) + "\n" + plat::to_utf8(text) + "\n";
  plat::write_error_output(lines.data(), lines.size());
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

// The id is what the caller gets back. In the label, an ampersand marks the letter that presses
// the button, and rect is in client coordinates and stays empty until msgbox_layout fills it.
struct MsgBoxButton {
  int id;
  const char16_t* label;
  RECT rect;
};

// The state of one box. It lives on the stack of msgbox_show, and the window procedure reaches it
// through GWLP_USERDATA, so that pointer must be cleared before the function returns. An answer of
// 0 means the box is still open.
struct MsgBox {
  std::u16string text;
  std::vector<MsgBoxButton> buttons;
  int def = 0;     // the default button's index
  int cancel = 0;  // what Esc and the close box answer; 0: nothing
  HICON icon = nullptr;
  RECT text_rect{};
  LONG width = 0, height = 0;  // client
  int answer = 0;
};

constexpr LONG kMsgBoxMargin = 24, kMsgBoxButtonW = 88, kMsgBoxButtonH = 26, kMsgBoxGap = 8, kMsgBoxStrip = 42;

std::vector<MsgBoxButton> msgbox_buttons(UINT type) {
  switch (type) {
    case MB_OKCANCEL: return {{IDOK, u"OK", {}}, {IDCANCEL, u"Cancel", {}}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort", {}}, {IDRETRY, u"&Retry", {}}, {IDIGNORE, u"&Ignore", {}}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes", {}}, {IDNO, u"&No", {}}, {IDCANCEL, u"Cancel", {}}};
    case MB_YESNO: return {{IDYES, u"&Yes", {}}, {IDNO, u"&No", {}}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry", {}}, {IDCANCEL, u"Cancel", {}}};
    default: return {{IDOK, u"OK", {}}};
  }
}

// The caller owns the font and must delete it once it is selected out of its context.
HFONT msgbox_font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Works from the measured text outwards to the client size, the text rectangle and the button
// rectangles. It must run before the window is created, because msgbox_run takes the window's size
// from width and height.
void msgbox_layout(MsgBox& b) {
  HDC dc = GetDC(nullptr);
  HFONT font = msgbox_font();
  HGDIOBJ old = SelectObject(dc, font);
  RECT text{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing. No word break flag is given, so only line breaks in the
  // text itself start a new line, and a long line widens the box. DT_NOPREFIX keeps ampersands as
  // text, and the painter has to pass it as well or the measure would not match.
  DrawTextW(dc, b.text.c_str(), static_cast<int>(b.text.size()), &text, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  const LONG icon = b.icon != nullptr ? GetSystemMetrics(SM_CXICON) : 0;
  const LONG text_left = kMsgBoxMargin + (icon > 0 ? icon + kMsgBoxGap : 0);
  // A short text still gets the full height of the icon. This takes the icon to be as high as it
  // is wide.
  const LONG text_h = std::max<LONG>(text.bottom - text.top, icon);
  const auto n = static_cast<LONG>(b.buttons.size());
  // Two buttons take 2 * 88 + 8 = 184 pixels and three take 3 * 88 + 2 * 8 = 280.
  const LONG buttons_w = n * kMsgBoxButtonW + (n - 1) * kMsgBoxGap;
  // The wider of text and buttons decides. Three buttons over a short text give 280 + 48 = 328.
  b.width = std::max(text_left + (text.right - text.left), buttons_w) + 2 * kMsgBoxMargin;
  b.height = kMsgBoxMargin + text_h + kMsgBoxMargin + kMsgBoxStrip;
  b.text_rect = RECT{text_left, kMsgBoxMargin, b.width - kMsgBoxMargin, kMsgBoxMargin + text_h};
  // The row ends half a margin from the right edge: in a box 328 wide with three buttons it starts
  // at 328 - 12 - 280 = 36 and ends at 316.
  LONG x = b.width - kMsgBoxMargin / 2 - buttons_w;
  const LONG y = b.height - kMsgBoxStrip + (kMsgBoxStrip - kMsgBoxButtonH) / 2;
  for (MsgBoxButton& button : b.buttons) {
    button.rect = RECT{x, y, x + kMsgBoxButtonW, y + kMsgBoxButtonH};
    x += kMsgBoxButtonW + kMsgBoxGap;
  }
}

// Covers the whole client area, the strip behind the buttons included, which is why the window
// procedure can skip erasing the background.
void msgbox_paint(HWND window, const MsgBox& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const RECT top{0, 0, b.width, b.height - kMsgBoxStrip};
  const RECT strip{0, b.height - kMsgBoxStrip, b.width, b.height};
  FillRect(dc, &top, GetSysColorBrush(COLOR_WINDOW));
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  if (b.icon != nullptr) DrawIcon(dc, kMsgBoxMargin, kMsgBoxMargin, b.icon);
  HFONT font = msgbox_font();
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT text = b.text_rect;
  DrawTextW(dc, b.text.c_str(), static_cast<int>(b.text.size()), &text, DT_NOPREFIX);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const MsgBoxButton& button = b.buttons[i];
    // The default button's border shows the highlight colour.
    FillRect(dc, &button.rect, GetSysColorBrush(static_cast<int>(i) == b.def ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    const LONG edge = static_cast<int>(i) == b.def ? 2 : 1;
    // The button is drawn as a filled border with a smaller face on top, so the edge's width is
    // what remains visible: two pixels for the default button, one for the others.
    RECT face{button.rect.left + edge, button.rect.top + edge, button.rect.right - edge, button.rect.bottom - edge};
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    const std::u16string label = button.label;
    // DT_NOPREFIX is left out here on purpose of the labels: the ampersand must become an
    // underline, not a character.
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &face, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  EndPaint(window, &ps);
}

LRESULT msgbox_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null while the window is being created and again while it is destroyed; messages that come
  // then take the default path.
  auto* b = reinterpret_cast<MsgBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (b != nullptr) {
    if (message == WM_PAINT) {
      msgbox_paint(window, *b);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    // The box is not destroyed here; setting the answer ends the loop in msgbox_run, which does
    // the cleanup. Where cancel is 0, as for Yes and No, the answer stays 0 and the box stays
    // open.
    if (message == WM_CLOSE) {  // the close box
      b->answer = b->cancel;
      return 0;
    }
    // Only the release counts, wherever the press took place. The point and the rectangles are
    // both in client coordinates.
    if (message == WM_LBUTTONUP) {
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      for (const MsgBoxButton& button : b->buttons)
        if (p.x >= button.rect.left && p.x < button.rect.right && p.y >= button.rect.top && p.y < button.rect.bottom)
          b->answer = button.id;
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The button whose label underlines the character; -1 when none.
int msgbox_mnemonic(const MsgBox& b, char16_t c) {
  const auto want = std::towlower(static_cast<wint_t>(c));
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const std::u16string_view label = b.buttons[i].label;
    const size_t mark = label.find(u'&');
    // The mark must have a character after it, and a doubled ampersand stands for a plain one, so
    // neither case names a button. OK and Cancel have no mark and are reached by Enter, Esc or the
    // mouse.
    if (mark != std::u16string_view::npos && mark + 1 < label.size() && label[mark + 1] != u'&' &&
        std::towlower(static_cast<wint_t>(label[mark + 1])) == want)
      return static_cast<int>(i);
  }
  return -1;
}

void msgbox_register_class() {
  static std::once_flag once;
  // A window class is registered once for the process, even when two threads open their first box
  // together.
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = msgbox_proc;
    wc.lpszClassName = plat::kMessageBoxClass;
    RegisterClassExW(&wc);
  });
}

// Runs the modal loop on the calling thread and returns the chosen id, or 0 when the window could
// not be made, the loop was ended by WM_QUIT or an error, or the window was destroyed from
// outside.
int msgbox_run(HWND owner, MsgBox& b, const std::u16string& caption, UINT style) {
  msgbox_layout(b);
  msgbox_register_class();
  const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT outer{0, 0, b.width, b.height};
  // Layout gives a client size, but CreateWindowExW wants the outer one, so the same frame styles
  // must be passed to both calls.
  AdjustWindowRectEx(&outer, frame, FALSE, WS_EX_DLGMODALFRAME);
  const LONG w = outer.right - outer.left, h = outer.bottom - outer.top;
  // Centred on the owner, or on the screen.
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) GetWindowRect(owner, &around);
  // For an owner from 100 to 500 and a box 328 wide, x is (600 - 328) / 2 = 136. The clamp keeps
  // the left edge on the screen when the box is wider than what it is centred on.
  const LONG x = std::max<LONG>(0, (around.left + around.right - w) / 2);
  const LONG y = std::max<LONG>(0, (around.top + around.bottom - h) / 2);
  HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, plat::kMessageBoxClass, caption.c_str(), frame, x,
                             y, w, h, owner, nullptr, nullptr, nullptr);
  if (box == nullptr) return 0;
  SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
  // An owner that was already disabled is left alone, so that closing this box does not enable it
  // under some other modal window.
  const bool disable = owner != nullptr && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  MessageBeep(style & 0xF0);
  MSG msg{};
  while (b.answer == 0 && IsWindow(box)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT ends the box unanswered and stays for the caller's loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    // Keys are taken before dispatch, so they work whether the message is for the box itself or
    // the box is merely the active window.
    if (msg.message == WM_KEYDOWN && (msg.hwnd == box || GetActiveWindow() == box)) {
      const auto n = static_cast<int>(b.buttons.size());
      switch (static_cast<int>(msg.wParam)) {
        case VK_RETURN: b.answer = b.buttons[static_cast<size_t>(b.def)].id; break;
        case VK_ESCAPE: b.answer = b.cancel; break;
        // Adding n - 1 steps back without going negative: with three buttons, 0 becomes (0 + 2) %
        // 3 = 2.
        case VK_LEFT: b.def = (b.def + n - 1) % n; InvalidateRect(box, nullptr, FALSE); break;
        case VK_RIGHT: b.def = (b.def + 1) % n; InvalidateRect(box, nullptr, FALSE); break;
        // Translating posts the WM_CHAR that the mnemonic test below picks up in a later turn of
        // the loop.
        default: TranslateMessage(&msg); break;  // a letter may name a button
      }
      continue;
    }
    if ((msg.message == WM_CHAR || msg.message == WM_SYSCHAR) &&
        (msg.hwnd == box || GetActiveWindow() == box)) {
      // A button's underlined letter presses it, with Alt or without.
      const int i = msgbox_mnemonic(b, static_cast<char16_t>(msg.wParam));
      if (i >= 0) {
        b.answer = b.buttons[static_cast<size_t>(i)].id;
        continue;
      }
      // A plain character that names no button is dropped; a WM_SYSCHAR goes on to the window
      // procedure.
      if (msg.message == WM_CHAR) continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled before the box is destroyed, so that it can take the activation back.
  if (disable) EnableWindow(owner, TRUE);
  if (IsWindow(box)) {
    // Messages sent during destruction must no longer find the MsgBox.
    SetWindowLongPtrW(box, GWLP_USERDATA, 0);
    DestroyWindow(box);
  }
  if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
  return b.answer;
}

int msgbox_show(HWND owner, std::u16string text, std::u16string caption, UINT style) {
  {
    MsgBoxLog& log = msgbox_log();
    // Held only for the append. The modal loop can open another box on this same thread, which
    // would lock the mutex a second time.
    std::lock_guard<std::mutex> g(log.lock);
    log.boxes.push_back({caption, text, style});
  }
  if (!plat::interactive()) return msgbox_headless(text, caption);
  MsgBox b;
  b.text = std::move(text);
  b.buttons = msgbox_buttons(style & 0xF);
  const UINT def = (style & 0xF00) >> 8;
  // A default beyond the last button falls back to the first: 0x200 gives index 2, which a box
  // with two buttons does not have.
  b.def = def < b.buttons.size() ? static_cast<int>(def) : 0;
  for (const MsgBoxButton& button : b.buttons)
    if (button.id == IDCANCEL) b.cancel = IDCANCEL;
  // A lone OK button also answers Esc and the close box, with IDOK.
  if ((style & 0xF) == MB_OK) b.cancel = IDOK;
  const UINT icon = style & 0xF0;
  const WORD icon_id = icon == MB_ICONERROR         ? IDI_ERROR
                       : icon == MB_ICONQUESTION    ? IDI_QUESTION
                       : icon == MB_ICONWARNING     ? IDI_WARNING
                       : icon == MB_ICONINFORMATION ? IDI_INFORMATION
                                                    : 0;
  if (icon_id != 0) b.icon = LoadIconW(nullptr, MAKEINTRESOURCEW(icon_id));
  return msgbox_run(owner, b, caption, style);
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  // A null pointer must not reach the string's constructor, so it is replaced first: no text
  // becomes an empty one, no caption becomes "Error".
  return msgbox_show(owner, text != nullptr ? std::u16string(text) : std::u16string(),
                     caption != nullptr ? std::u16string(caption) : std::u16string(u"Error"), style);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  return msgbox_show(owner, plat::to_utf16(text != nullptr ? text : ""),
                     plat::to_utf16(caption != nullptr ? caption : "Error"), style);
}

std::vector<plat::MessageBoxRecord> plat::message_boxes() {
  MsgBoxLog& log = msgbox_log();
  std::lock_guard<std::mutex> g(log.lock);
  // Returns a copy made under the lock, so the caller can walk it while other threads add boxes.
  return log.boxes;
}
