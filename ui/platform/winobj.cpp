// Window objects: the generic operations, the event dispatch and the
// Windows driver row.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/dialog.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/ole.h"
#include "plat/placement.h"
#include "plat/show_window.h"
#include "plat/sizemove.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/winobj.h"

namespace {

void empty_function(ui_winobj_t*) {}
void empty_event(ui_winobj_event_t*) {}

ui_winobj_t make_template() {
  ui_winobj_t t{};
  ui_winobj_method* slots[] = {&t.m.BeginMove, &t.m.EndMove,   &t.m.Move,       &t.m.BeginResize, &t.m.EndResize,
                               &t.m.Resize,    &t.m.Minimize,  &t.m.RestoreUp,  &t.m.Maximize,    &t.m.RestoreDown,
                               &t.m.Help,      &t.m.Close,     &t.m.Activate,   &t.m.Deactivate};
  for (ui_winobj_method* slot : slots) *slot = empty_function;
  t.m.HitTest = empty_event;
  t.m.Event = empty_event;
  t.small_icon = t.second_large_icon = t.large_icon = DB_HANDLE_ERROR;
  t.hidden = 1;
  return t;
}

ui_winobj_t g_template = make_template();
bool g_template_cursor = false;

// The window objects' pointer and focus state.
ui_winobj_t* g_hover = nullptr;
ui_winobj_t* g_grab = nullptr;
ui_winobj_t* g_focus = nullptr;
ui_winobj_t* g_key_focus = nullptr;
int g_pending = 0;
int (*g_hook)(ui_winobj_event_t*, void*) = nullptr;
void* g_hook_data = nullptr;
ui_winobj_event_t g_last{};

// ---- The Windows row ----------------------------------------------------------

constexpr DWORD kCsDropShadow = 0x00020000;
constexpr DWORD kCsSaveBits = 0x0800;
constexpr DWORD kCsParentDc = 0x0080;
constexpr DWORD kWsExContextHelp = 0x00000400;
constexpr DWORD kWsExAppWindow = 0x00040000;

ATOM g_child_atom = 0;
ATOM g_popup_atoms[4] = {};
ATOM g_property = 0;
bool g_registered = false;

// Kept across the toolkit's end and a new start, which delete the atoms.
LPCWSTR property() { return MAKEINTATOM(_uint_kept_atom(&g_property, u"UI Window Object")); }

void register_classes(HINSTANCE instance) {
  if (g_registered) return;
  const struct {
    const char16_t* name;
    UINT style;
    ATOM* atom;
  } classes[] = {{u"Child", kCsParentDc, &g_child_atom},
                 {u"Popup", 0, &g_popup_atoms[0]},
                 {u"PopupSU", kCsSaveBits, &g_popup_atoms[1]},
                 {u"PopupDS", kCsDropShadow, &g_popup_atoms[2]},
                 {u"PopupDSSU", kCsDropShadow | kCsSaveBits, &g_popup_atoms[3]}};
  for (const auto& c : classes) {
    WNDCLASSW wc{};
    wc.style = c.style;
    wc.lpfnWndProc = _uint_winobj_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = c.name;
    *c.atom = _uint_register_class(&wc);
  }
  _uint_register_wnd_proc(_uint_winobj_proc);
  g_registered = true;
}

bool is_dialog_frame(unsigned flags) {
  return (flags & (UI_WINOBJ_CLOSE_ITEM | UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION)) ==
             (UI_WINOBJ_CLOSE_ITEM | UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION) &&
         (flags & (UI_WINOBJ_CUSTOM_FRAME | UI_WINOBJ_ICON | UI_WINOBJ_MINIMIZE_BOX | UI_WINOBJ_MAXIMIZE_BOX)) == 0;
}

bool top_level(HWND w) { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) == 0; }

bool fits_16(int v) { return v >= -32768 && v <= 32767; }

// The dialog template of a dialog-frame window: no items, no menu, class
// or title (four zero words after the header).
HWND create_dialog_frame(ui_winobj_t* o, DWORD style, DWORD ex_style, int width, int height, HWND owner) {
  struct {
    DLGTEMPLATE header;
    WORD tail[4];
  } memory{};
  memory.header.style = style | DS_ABSALIGN | DS_MODALFRAME | DS_NOIDLEMSG;
  memory.header.dwExtendedStyle = ex_style;
  memory.header.cdit = 0;
  memory.header.x = static_cast<short>(o->geometry.x);
  memory.header.y = static_cast<short>(o->geometry.y);
  memory.header.cx = static_cast<short>(width);
  memory.header.cy = static_cast<short>(height);
  HWND w = CreateDialogIndirectParamW(o->instance, &memory.header, owner, nullptr, 0);
  if (w != nullptr) _uint_set_window_proc(w, _uint_winobj_proc);
  return w;
}

void win_create(ui_winobj_t* o, HWND parent) {
  o->instance = _uint_get_instance();
  register_classes(o->instance);
  DWORD style = 0, ex_style = 0;
  ATOM atom = g_child_atom;
  HWND owner = parent;
  const unsigned f = o->flags;
  if (parent != nullptr) {
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  } else {
    owner = _uint_get_app_window();
    style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP;
    if ((f & UI_WINOBJ_SIZING_FRAME) != 0) style |= WS_BORDER | WS_THICKFRAME;
    if ((f & (UI_WINOBJ_SYSTEM_MENU | UI_WINOBJ_CLOSE_ITEM)) != 0) style |= WS_SYSMENU;
    if ((f & UI_WINOBJ_CAPTION) != 0) style |= WS_CAPTION;
    if ((f & UI_WINOBJ_MINIMIZE_BOX) != 0) style |= WS_MINIMIZEBOX;
    if ((f & UI_WINOBJ_MAXIMIZE_BOX) != 0) style |= WS_MAXIMIZEBOX;
    ex_style = (f & UI_WINOBJ_APP_WINDOW) != 0 ? kWsExAppWindow : (f & UI_WINOBJ_ORDINARY) != 0 ? 0 : WS_EX_TOOLWINDOW;
    if ((f & UI_WINOBJ_HELP_BUTTON) != 0) ex_style |= kWsExContextHelp;
    if ((f & (UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION)) != 0 && (f & UI_WINOBJ_CUSTOM_FRAME) == 0) {
      RECT r{0, 0, 0, 0};
      AdjustWindowRectEx(&r, style, FALSE, ex_style);
      o->inset_left = -r.left;
      o->inset_top = -r.top;
      o->inset_right = r.right;
      o->inset_bottom = r.bottom;
    }
    atom = g_popup_atoms[((f & UI_WINOBJ_DROP_SHADOW) != 0 ? 2 : 0) + ((f & UI_WINOBJ_SAVE_UNDER) != 0 ? 1 : 0)];
  }
  if (o->hidden == 0) style |= WS_VISIBLE;
  if (o->disabled != 0) style |= WS_DISABLED;
  const int width = o->geometry.width + o->inset_left + o->inset_right;
  const int height = o->geometry.height + o->inset_top + o->inset_bottom;
  HWND w = nullptr;
  // The template holds 16-bit values: a window that does not fit is made
  // as an ordinary window.
  if (parent == nullptr && is_dialog_frame(f) && fits_16(o->geometry.x) && fits_16(o->geometry.y) && fits_16(width) &&
      fits_16(height)) {
    w = create_dialog_frame(o, style, ex_style, width, height, owner);
  } else {
    w = CreateWindowExW(ex_style, MAKEINTATOM(atom), nullptr, style, o->geometry.x, o->geometry.y, width, height,
                        owner, nullptr, o->instance, nullptr);
  }
  if (w == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - failed to create the window", "_uint_winobj_create");
    return;
  }
  o->window = o->window_copy = w;
  ImmAssociateContext(w, nullptr);
  SetPropW(w, property(), o);
}

void win_destroy(ui_winobj_t* o) {
  if (o->window != nullptr) DestroyWindow(o->window);
  o->window = nullptr;
}

ui_winobj_t* win_find(HWND window) {
  if (window == nullptr || IsWindow(window) == FALSE || g_property == 0) return nullptr;
  const auto atom = static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
  if (atom != g_child_atom && _uint_get_window_proc(window) != _uint_winobj_proc) return nullptr;
  return static_cast<ui_winobj_t*>(GetPropW(window, property()));
}

void win_set_position(ui_winobj_t* o, int moved, int resized) {
  if ((moved == 0 && resized == 0) || o->window == nullptr) return;
  UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  if (moved == 0) flags |= SWP_NOMOVE;
  if (resized == 0) flags |= SWP_NOSIZE;
  SetWindowPos(o->window, nullptr, o->geometry.x, o->geometry.y,
               o->geometry.width + o->inset_left + o->inset_right, o->geometry.height + o->inset_top + o->inset_bottom,
               flags);
}

void win_restack(ui_winobj_t** objects, int count, int placement, ui_winobj_t* sibling) {
  HWND after = placement == 1 ? HWND_TOP : HWND_BOTTOM;
  if (sibling != nullptr) after = placement == 1 ? sibling->window : GetWindow(sibling->window, GW_HWNDPREV);
  if (after == nullptr) after = HWND_TOP;
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (count == 1) {
    SetWindowPos(objects[0]->window, after, 0, 0, 0, 0, flags);
    return;
  }
  HDWP batch = BeginDeferWindowPos(count);
  for (int k = 0; k < count && batch != nullptr; ++k) {
    batch = DeferWindowPos(batch, objects[k]->window, after, 0, 0, 0, 0, flags);
    after = objects[k]->window;
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
}

void win_set_region(ui_winobj_t* o) {
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(o->window, current);
  const bool same = o->shape != nullptr && kind != ERROR && kind != NULLREGION && EqualRgn(current, o->shape) != FALSE;
  DeleteObject(current);
  if (!same) SetWindowRgn(o->window, o->shape, TRUE);
}

void win_set_cursor(ui_winobj_t* o) { SetCursor(o->cursor); }

void win_show(ui_winobj_t* o) { ShowWindow(o->window, o->hidden != 0 ? SW_HIDE : SW_SHOWNA); }

void win_enable(ui_winobj_t* o) {
  const BOOL want = o->disabled == 0 ? TRUE : FALSE;
  if ((IsWindowEnabled(o->window) != FALSE) != (want != FALSE)) EnableWindow(o->window, want);
}

// The images of the icons come from the image layer; without it there are
// none, and the window keeps no icons of its own.
void win_set_icon(ui_winobj_t* o) {
  const bool dialog_frame = is_dialog_frame(o->flags);
  HICON system = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
  const WPARAM kinds[2] = {ICON_BIG, ICON_SMALL};
  for (WPARAM kind : kinds) {
    if (kind == ICON_SMALL && dialog_frame) continue;
    auto old = reinterpret_cast<HICON>(_uint_send_message(o->window, WM_GETICON, kind, 0));
    if (old != nullptr && old != system) DestroyIcon(old);
    SendMessageW(o->window, WM_SETICON, kind, 0);
    if (HWND up = GetWindow(o->window, GW_OWNER); up != nullptr) SendMessageW(up, WM_SETICON, kind, 0);
  }
}

// Line ends become CR LF.
void win_set_title(ui_winobj_t* o, const char16_t* text) {
  if (!top_level(o->window)) return;
  std::u16string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) {
    if (*p == u'\n' && (p == text || p[-1] != u'\r')) out.push_back(u'\r');
    out.push_back(*p);
  }
  SetWindowTextW(o->window, out.c_str());
}

// No desktop composition: redrawing is stopped around the change.
void win_minimize(ui_winobj_t* o, int on) {
  HWND w = o->window;
  if (!top_level(w)) return;
  if (on != 0 && IsIconic(w) == FALSE) {
    RECT r{};
    GetWindowRect(w, &r);
    SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(nullptr, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_ERASENOW | RDW_FRAME);
  } else if (on == 0 && IsIconic(w) != FALSE) {
    SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    ShowWindow(w, SW_SHOWNA);
  }
}

void win_maximize(ui_winobj_t* o, int on) {
  if (!top_level(o->window)) return;
  if ((IsZoomed(o->window) != FALSE) != (on != 0)) SendMessageW(o->window, WM_SYSCOMMAND, on != 0 ? SC_MAXIMIZE : SC_RESTORE, 0);
}

void win_set_system_menu(ui_winobj_t* o, unsigned flags) {
  if (!top_level(o->window)) return;
  HMENU menu = GetSystemMenu(o->window, FALSE);
  const struct {
    unsigned bit;
    UINT command;
  } items[] = {{UI_WINOBJ_MINIMIZE_BOX, SC_MINIMIZE},
               {UI_WINOBJ_MAXIMIZE_BOX, SC_MAXIMIZE},
               {UI_WINOBJ_HELP_BUTTON, SC_CONTEXTHELP},
               {UI_WINOBJ_CLOSE_ITEM, SC_CLOSE}};
  for (const auto& item : items) {
    if (((o->flags ^ flags) & item.bit) == 0 || menu == nullptr) continue;
    EnableMenuItem(menu, item.command, MF_BYCOMMAND | ((flags & item.bit) != 0 ? MF_ENABLED : MF_GRAYED));
  }
  o->flags = flags;
}

void win_capture(ui_winobj_t* o, int on) {
  if (on != 0) {
    if (GetCapture() == o->window) return;
    SetCursor(o->cursor);
    SetCapture(o->window);
  } else if (GetCapture() == o->window) {
    ReleaseCapture();
  }
}

void win_activate(ui_winobj_t* o) {
  if (GetFocus() != o->window) SetFocus(o->window);
  if (top_level(o->window) && GetActiveWindow() != o->window) SetActiveWindow(o->window);
}

void win_redraw(ui_winobj_t* o, HRGN region, int invalidate) {
  RedrawWindow(o->window, nullptr, region, RDW_ALLCHILDREN | RDW_NOERASE | (invalidate != 0 ? RDW_INVALIDATE : RDW_VALIDATE));
}

void win_scroll(ui_winobj_t* o, HRGN region, int dx, int dy) {
  RECT box{};
  GetRgnBox(region, &box);
  ScrollWindow(o->window, dx, dy, &box, nullptr);
}

void win_popup_system_menu(ui_winobj_t* o, const ui_winobj_rect* rect, int event_type) {
  HWND w = o->window;
  if (!top_level(w)) return;
  POINT at{};
  TPMPARAMS params{sizeof(TPMPARAMS), RECT{}};
  TPMPARAMS* exclude = nullptr;
  if (rect != nullptr) {
    at = POINT{rect->x, rect->y};
    if (rect->width > 0 && rect->height > 0) {
      params.rcExclude = RECT{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
      exclude = &params;
    }
  } else {
    GetCursorPos(&at);
  }
  if (event_type == UI_WINOBJ_KEY_DOWN) {
    const UINT scan = MapVirtualKeyW(VK_DOWN, 0);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, static_cast<LPARAM>(1 | scan << 16 | 1u << 24));
  }
  UINT flags = TPM_RETURNCMD | TPM_VERTICAL | (event_type == UI_WINOBJ_KEY_DOWN ? TPM_NOANIMATION : TPM_VERPOSANIMATION);
  if (event_type == UI_WINOBJ_RIGHT_DOWN) flags |= TPM_RIGHTBUTTON;
  const auto command = static_cast<UINT>(TrackPopupMenuEx(GetSystemMenu(w, FALSE), flags, at.x, at.y, w, exclude));
  if (command == SC_CLOSE) {
    PostMessageW(w, WM_SYSCOMMAND, command, 0);
  } else if (command != 0) {
    SendMessageW(w, WM_SYSCOMMAND, command, 0);
  }
}

void win_start_track(ui_winobj_t* o, int zone) {
  if (!top_level(o->window) || IsZoomed(o->window) != FALSE) return;
  static constexpr WPARAM kEdges[10] = {0, WMSZ_TOPLEFT, WMSZ_TOP, WMSZ_TOPRIGHT, WMSZ_LEFT, 0, WMSZ_RIGHT,
                                        WMSZ_BOTTOMLEFT, WMSZ_BOTTOM, WMSZ_BOTTOMRIGHT};
  POINT p{};
  GetCursorPos(&p);
  const WPARAM command = zone >= 1 && zone <= 9 && zone != 5 ? SC_SIZE + kEdges[zone] : SC_MOVE + 2;
  SendMessageW(o->window, WM_SYSCOMMAND, command, MAKELPARAM(p.x, p.y));
}

void win_map_points(ui_winobj_t* to, ui_winobj_t* from, int* x, int* y) {
  if (to == from) return;
  POINT p{*x, *y};
  MapWindowPoints(from != nullptr ? from->window : nullptr, to != nullptr ? to->window : nullptr, &p, 1);
  *x = p.x;
  *y = p.y;
}

// There is no desktop icon view here: the desktop itself is no window.
ui_winobj_t* win_window_at_point(int x, int y) {
  HWND w = WindowFromPoint(POINT{x, y});
  if (w == nullptr) return nullptr;
  const DWORD thread = GetCurrentThreadId();
  for (; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (GetWindowThreadProcessId(w, nullptr) == thread &&
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(w, GWLP_HINSTANCE)) == _uint_get_instance()) {
      return win_find(w);
    }
  }
  return nullptr;
}

template <typename... A>
void nothing(A...) {}
ui_winobj_t* no_object(HWND) { return nullptr; }
ui_winobj_t* no_object_at(int, int) { return nullptr; }

constexpr ui_winobj_driver_t kWin32Row = {
    win_create,      win_destroy,   win_find,    win_set_position,       win_restack,     win_set_region,
    win_set_cursor,  win_show,      win_enable,  win_set_icon,           win_set_title,   win_minimize,
    win_maximize,    win_set_system_menu, win_capture, win_activate, win_redraw,      win_scroll,
    win_popup_system_menu, win_start_track, win_map_points, _uint_winobj_msg_info, win_window_at_point};

// Rows without windows: nothing happens and nothing is found.
constexpr ui_winobj_driver_t kEmptyRow = {
    nothing<ui_winobj_t*, HWND>, nothing<ui_winobj_t*>, no_object, nothing<ui_winobj_t*, int, int>,
    nothing<ui_winobj_t**, int, int, ui_winobj_t*>, nothing<ui_winobj_t*>, nothing<ui_winobj_t*>,
    nothing<ui_winobj_t*>, nothing<ui_winobj_t*>, nothing<ui_winobj_t*>, nothing<ui_winobj_t*, const char16_t*>,
    nothing<ui_winobj_t*, int>, nothing<ui_winobj_t*, int>, nothing<ui_winobj_t*, unsigned>,
    nothing<ui_winobj_t*, int>, nothing<ui_winobj_t*>, nothing<ui_winobj_t*, HRGN, int>,
    nothing<ui_winobj_t*, HRGN, int, int>, nothing<ui_winobj_t*, const ui_winobj_rect*, int>,
    nothing<ui_winobj_t*, int>, nothing<ui_winobj_t*, ui_winobj_t*, int*, int*>,
    nothing<const MSG*, ui_winobj_event_t*>, no_object_at};

const ui_winobj_driver_t& driver() { return _ui_display_type() == 2 ? kWin32Row : kEmptyRow; }

bool pointer_type(int type) { return type >= UI_WINOBJ_ENTER && type <= UI_WINOBJ_RIGHT_UP; }

// The button of a press, drag or release type: 1, 2 or 4; 0 for others.
int button_of(int type) {
  if (type >= UI_WINOBJ_LEFT_DOWN && type <= UI_WINOBJ_LEFT_UP) return 1;
  if (type >= UI_WINOBJ_MIDDLE_DOWN && type <= UI_WINOBJ_MIDDLE_UP) return 2;
  if (type >= UI_WINOBJ_RIGHT_DOWN && type <= UI_WINOBJ_RIGHT_UP) return 4;
  return 0;
}
int drag_type(int button) {
  return button == 1 ? UI_WINOBJ_LEFT_DRAG : button == 2 ? UI_WINOBJ_MIDDLE_DRAG : UI_WINOBJ_RIGHT_DRAG;
}
bool press(int type) {
  return type == UI_WINOBJ_LEFT_DOWN || type == UI_WINOBJ_MIDDLE_DOWN || type == UI_WINOBJ_RIGHT_DOWN;
}
bool release(int type) { return type == UI_WINOBJ_LEFT_UP || type == UI_WINOBJ_MIDDLE_UP || type == UI_WINOBJ_RIGHT_UP; }
bool motion(int type) {
  return type == UI_WINOBJ_ENTER || type == UI_WINOBJ_MOVE || type == UI_WINOBJ_EXIT || type == UI_WINOBJ_LEFT_DRAG ||
         type == UI_WINOBJ_MIDDLE_DRAG || type == UI_WINOBJ_RIGHT_DRAG;
}

}  // namespace

// ---- Generic operations -------------------------------------------------------

const ui_winobj_driver_t* _uint_winobj_driver() { return &kWin32Row; }

ui_winobj_t* _ui_winobj_create(size_t size, const ui_winobj_methods* methods, unsigned flags, HWND parent) {
  if (!g_template_cursor) {
    g_template.cursor = static_cast<HCURSOR>(_ui_cursor_by_name("UI arrow cursor image"));
    g_template_cursor = true;
  }
  if (size < sizeof(ui_winobj_t)) size = sizeof(ui_winobj_t);
  auto* o = static_cast<ui_winobj_t*>(std::calloc(1, size));
  std::memcpy(static_cast<void*>(o), &g_template, sizeof g_template);
  o->templ = &g_template;
  if (methods != nullptr) {
    const auto* in = reinterpret_cast<void* const*>(methods);
    auto* slots = reinterpret_cast<void**>(&o->m);
    for (size_t k = 0; k < sizeof(ui_winobj_methods) / sizeof(void*); ++k)
      if (in[k] != nullptr) slots[k] = in[k];
  }
  o->flags = flags;
  driver().create(o, parent);
  return o;
}

void _ui_winobj_destroy(ui_winobj_t** object) {
  ui_winobj_t* o = object != nullptr ? *object : nullptr;
  if (o == nullptr) return;
  o->m = g_template.m;
  for (ui_winobj_t** ref : {&g_hover, &g_grab, &g_focus, &g_key_focus})
    if (*ref == o) *ref = nullptr;
  if (o->window != nullptr) RemovePropW(o->window, property());
  driver().destroy(o);
  std::free(o);
  *object = nullptr;
}

void _ui_winobj_set_position(ui_winobj_t* o, ui_winobj_rect r) {
  const int moved = r.x != o->geometry.x || r.y != o->geometry.y ? 1 : 0;
  const int resized = r.width != o->geometry.width || r.height != o->geometry.height ? 1 : 0;
  if (moved == 0 && resized == 0) return;
  o->geometry = r;
  driver().set_position(o, moved, resized);
}

void _ui_winobj_set_min_size(ui_winobj_t* o, int width, int height) {
  if (o->min_width == width && o->min_height == height) return;
  o->min_width = width;
  o->min_height = height;
  driver().set_position(o, 0, 0);
}

void _ui_winobj_restack(ui_winobj_t** objects, int count, int placement, ui_winobj_t* sibling) {
  if (count >= 1) driver().restack(objects, count, placement, sibling);
}

void _ui_winobj_set_region(ui_winobj_t* o, HRGN region) {
  o->shape = region;
  driver().set_region(o);
}

void _ui_winobj_set_cursor(ui_winobj_t* o, HCURSOR cursor) {
  if (cursor == nullptr) cursor = g_template.cursor;
  if (cursor == o->cursor) return;
  o->cursor = cursor;
  driver().set_cursor(o);
}

void _ui_winobj_show(ui_winobj_t* o, int hidden) {
  if ((o->hidden != 0) == (hidden != 0)) return;
  o->hidden = hidden != 0 ? 1 : 0;
  driver().show(o);
}

void _ui_winobj_enable(ui_winobj_t* o, int enabled) {
  const int disabled = enabled != 0 ? 0 : 1;
  if (o->disabled == disabled) return;
  o->disabled = disabled;
  driver().enable(o);
}

void _ui_winobj_set_icon(ui_winobj_t* o, DBHandle small_image, DBHandle second_large, DBHandle large_image) {
  if (o->small_icon == small_image && o->second_large_icon == second_large && o->large_icon == large_image) return;
  o->small_icon = small_image;
  o->second_large_icon = second_large;
  o->large_icon = large_image;
  driver().set_icon(o);
}

void _ui_winobj_set_title(ui_winobj_t* o, const char16_t* text) {
  if ((o->flags & UI_WINOBJ_CAPTION) != 0) driver().set_title(o, text);
}

void _ui_winobj_minimize(ui_winobj_t* o, int on) {
  if ((o->flags & UI_WINOBJ_MINIMIZE_BOX) != 0 && (o->minimised != 0) != (on != 0)) driver().minimize(o, on);
}

void _ui_winobj_maximize(ui_winobj_t* o, int on) {
  if ((o->flags & UI_WINOBJ_MAXIMIZE_BOX) != 0 && (o->maximised != 0) != (on != 0)) driver().maximize(o, on);
}

void _ui_winobj_set_system_menu(ui_winobj_t* o, unsigned flags) {
  constexpr unsigned kChangeable = 0xFE00;
  if (((o->flags ^ flags) & kChangeable) == 0) return;
  driver().set_system_menu(o, (o->flags & ~kChangeable) | (flags & kChangeable));
}

void _ui_winobj_set_grab(ui_winobj_t* o, int on) {
  if ((g_grab == o) == (on != 0)) return;
  g_hover = g_grab = on != 0 ? o : nullptr;
  driver().capture(o, on);
}

ui_winobj_t* _ui_winobj_get_grab() { return g_grab; }

void _ui_winobj_activate(ui_winobj_t* o) {
  if (o != g_focus) driver().activate(o);
}

void _ui_winobj_invalidate(ui_winobj_t* o, HRGN region) { driver().redraw(o, region, 1); }
void _ui_winobj_validate(ui_winobj_t* o, HRGN region) { driver().redraw(o, region, 0); }
void _ui_winobj_scroll(ui_winobj_t* o, HRGN region, int dx, int dy) { driver().scroll(o, region, dx, dy); }

void _ui_winobj_popup_system_menu(ui_winobj_t* o, const ui_winobj_rect* rect, int event_type) {
  driver().popup_system_menu(o, rect, event_type);
}

void _ui_winobj_start_track(ui_winobj_t* o, int zone) { driver().start_track(o, zone); }

void _ui_winobj_map_points(ui_winobj_t* to, ui_winobj_t* from, int* x, int* y) { driver().map_points(to, from, x, y); }

void _ui_winobj_msg_info(const MSG* m, ui_winobj_event_t* event) {
  *event = ui_winobj_event_t{};
  event->type = UI_WINOBJ_NONE;
  if (m != nullptr) driver().msg_info(m, event);
}

ui_winobj_t* _ui_winobj_at_point(int x, int y) { return driver().window_at_point(x, y); }

ui_winobj_t* _ui_winobj_find(HWND window) { return driver().find(window); }

ui_winobj_t* _ui_winobj_event_window(const ui_winobj_event_t* e) {
  if (e->target == nullptr) return nullptr;
  if (pointer_type(e->type) || e->type == UI_WINOBJ_KEY_DOWN || e->type == UI_WINOBJ_KEY_UP) {
    if (pointer_type(e->type) && g_grab != nullptr) return g_grab;
    return e->target->hidden != 0 || e->target->disabled != 0 ? nullptr : e->target;
  }
  if (e->type == UI_WINOBJ_RESIGN_GRAB) return g_grab;
  return e->target;
}

void _ui_winobj_set_key_focus(ui_winobj_t* o, int on) {
  if ((g_key_focus == o) == (on != 0)) return;
  g_key_focus = on != 0 ? o : nullptr;
}

ui_winobj_t* _ui_winobj_get_key_focus() { return g_key_focus; }

LONG _ui_winobj_event_time() { return g_last.time; }

void _ui_winobj_set_event_hook(int (*hook)(ui_winobj_event_t*, void*), void* data) {
  g_hook = hook;
  g_hook_data = data;
}

void _ui_winobj_dispatch_event(ui_winobj_event_t* e) {
  const int type = e->type;
  // Buttons: a press while another is held, and a release whose press was
  // not delivered, are dropped.
  if (pointer_type(type)) {
    if (motion(type)) {
      // A crossing carries no button state (a leave made by a focus move
      // during the press, say): only a move tells that the release went
      // elsewhere, and the held press keeps the pointer meanwhile.
      if (g_pending != 0 && (type == UI_WINOBJ_ENTER || type == UI_WINOBJ_EXIT)) return;
      if (g_pending != 0 && (e->buttons & g_pending) == 0) g_pending = 0;
    } else if (press(type)) {
      e->buttons &= ~button_of(type);
      if ((e->buttons & 7) != 0) {
        e->type = UI_WINOBJ_NONE;
      } else {
        g_pending = button_of(type);
      }
    } else if (release(type)) {
      e->buttons |= button_of(type);
      if (g_pending == button_of(type)) {
        g_pending = 0;
      } else {
        e->type = UI_WINOBJ_NONE;
      }
    }
  }
  if (e->type == UI_WINOBJ_NONE) return;
  if (pointer_type(e->type)) {
    if (motion(e->type)) {
      if (g_pending != 0) {
        e->type = drag_type(g_pending);
        e->buttons |= g_pending;
      } else if ((e->type == UI_WINOBJ_ENTER || e->type == UI_WINOBJ_EXIT) && g_grab == nullptr) {
        // stays
      } else {
        e->type = UI_WINOBJ_MOVE;
      }
    }
    if (g_grab != nullptr && e->target != g_grab) {
      driver().map_points(g_grab, e->target, &e->x, &e->y);
      e->target = g_grab;
    }
  } else if ((e->type == UI_WINOBJ_KEY_DOWN || e->type == UI_WINOBJ_KEY_UP || e->type == UI_WINOBJ_FOCUS_IN ||
              e->type == UI_WINOBJ_FOCUS_OUT) &&
             g_key_focus != nullptr) {
    e->target = g_key_focus;
  }
  if (e->type == UI_WINOBJ_EXIT) {
    g_hover = nullptr;
  } else if (pointer_type(e->type)) {
    g_hover = e->target;
  } else if (e->type == UI_WINOBJ_RESIGN_GRAB) {
    g_grab = nullptr;
  } else if (e->type == UI_WINOBJ_FOCUS_IN) {
    g_focus = e->target;
  } else if (e->type == UI_WINOBJ_FOCUS_OUT) {
    g_focus = nullptr;
  }
  g_last = *e;
  if (_ui_event_filter(e) == 0) return;
  if (g_hook != nullptr && g_hook(e, g_hook_data) == 0) return;
  if (e->target != nullptr) e->target->m.Event(e);
}
