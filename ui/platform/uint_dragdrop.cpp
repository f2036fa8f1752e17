// The Windows row of drag and drop: the hidden drag window of an internal
// drag, the OLE drop targets of windows that take drops from other
// programs, shell file drops, and reading the data offered.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/ole.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/keys.h"
#include "uiplatform/textutil.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"

namespace {

constexpr int kActDrop = UI_Drop_Action, kActDragOver = UI_DragOver_Action;
constexpr UINT kNameChars = 1024;

HWND g_drag_window = nullptr;
HWND g_desktop_list = nullptr;
ATOM g_drag_class = 0;
ATOM g_file_atom = 0;
UINT g_cf_url_w = 0, g_cf_url = 0, g_cf_file_w = 0, g_cf_file = 0;

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

int drop_types(DBHandle c) {
  return live(c) && db_value_by_name(c, UI_valid_drop_types_Attr) != DB_HANDLE_ERROR
             ? _ui_attr_retrieve_int(c, UI_valid_drop_types_Attr)
             : 0;
}

void cancel() {
  _ui_dnd_event(_ui_dnd_target(), 60);
  _ui_krn_dismiss_menus_above(DB_HANDLE_ERROR, DB_HANDLE_ERROR);
  _ui_dnd_event(_ui_dnd_source(), 54);
}

int key_action(UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  return static_cast<int>(_ui_key_from_msg(&m));
}

POINT client_to_screen(HWND window, LPARAM lparam) {
  POINT p{static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)};
  ClientToScreen(window, &p);
  return p;
}

LRESULT drag_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN: {
      const int key = key_action(message, wparam, lparam);
      if (ui_key_id(static_cast<ui_keycode_t>(key)) == 1) {
        cancel();
      } else {
        _ui_dnd_set_action(key);
      }
      break;
    }
    case WM_KILLFOCUS:
      SetParent(window, GetActiveWindow());
      SetFocus(window);
      break;
    case WM_CANCELMODE: cancel(); break;
    case WM_CAPTURECHANGED:
      if (lparam != 0) cancel();
      break;
    case WM_MOUSEMOVE: {
      if (_uint_has_capture(window) == 0) break;
      const POINT p = client_to_screen(window, lparam);
      const DBHandle c = _uint_dnd_component_at(nullptr, p);
      int px = 0, py = 0, ox = 0, oy = 0;
      _ui_dnd_get_pointer(&px, &py);
      _ui_dnd_get_target_offset(&ox, &oy);
      if (p.x == px + ox && p.y == py + oy) break;
      _ui_dnd_set_pointer(p.x, p.y);
      _ui_dnd_set_action(key_action(message, wparam, lparam));
      _ui_dnd_event(c, 50);
      break;
    }
    case WM_LBUTTONUP: {
      const POINT p = client_to_screen(window, lparam);
      _ui_dnd_set_pointer(p.x, p.y);
      const DBHandle c = _uint_dnd_component_at(nullptr, p);
      _ui_dnd_set_action(key_action(message, wparam, lparam));
      _ui_dnd_event(c, 28);
      break;
    }
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The descent to the innermost visible child, then its virtual child.
HWND window_at(HWND window, POINT screen) {
  POINT client = screen;
  ScreenToClient(window, &client);
  for (;;) {
    const HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == window) break;
    MapWindowPoints(window, child, &client, 1);
    window = child;
  }
  const HWND virtual_child = _uint_vwin_child_from_point(window, client.x, client.y, CWP_SKIPINVISIBLE);
  return virtual_child != nullptr ? virtual_child : window;
}

// A direct child of the class (no case), or null.
HWND child_of_class(HWND parent, const WCHAR* class_name) {
  for (HWND w = parent != nullptr ? GetWindow(parent, GW_CHILD) : nullptr; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[64];
    const int n = GetClassNameW(w, name, 64);
    std::u16string a(name, n > 0 ? static_cast<size_t>(n) : 0), b(class_name);
    for (auto* s : {&a, &b})
      for (char16_t& ch : *s)
        if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
    if (a == b) return w;
  }
  return nullptr;
}

// ---- Shell file drops ----

std::vector<std::string> query_files(HDROP drop) {
  std::vector<std::string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    WCHAR buffer[kNameChars];
    if (DragQueryFileW(drop, i, buffer, kNameChars) == 0) continue;
    WCHAR stripped[kNameChars];
    _ui_wstr_strip_cr(stripped, buffer);
    const char* narrow = _ui_scratch_str_from_wstr(stripped);
    names.emplace_back(narrow != nullptr ? narrow : "");
  }
  return names;
}

void store_files(const std::vector<std::string>& names, int resolve) {
  std::vector<const char*> words;
  for (const std::string& n : names) words.push_back(n.c_str());
  _ui_dnd_set_data(4, static_cast<int>(words.size()), words.data(), resolve);
}

int drop_files(HWND window, HDROP drop) {
  POINT p{};
  DragQueryPoint(drop, &p);
  ClientToScreen(window, &p);
  _ui_dnd_set_pointer(p.x, p.y);
  _ui_dnd_clear_data();
  const DBHandle c = _uint_dnd_component_at(window, p);
  if (live(c) && (drop_types(c) & 4) != 0) {
    const std::vector<std::string> names = query_files(drop);
    if (!names.empty()) {
      _ui_dnd_set_action(0);
      store_files(names, 1);
      _ui_dnd_notify(c, 28);
    }
  }
  DragFinish(drop);
  return 0;
}

LRESULT file_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DROPFILES) return drop_files(window, reinterpret_cast<HDROP>(wparam));
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, MAKEINTATOM(g_file_atom)));
  return previous != nullptr ? CallWindowProcW(previous, window, message, wparam, lparam)
                             : DefWindowProcW(window, message, wparam, lparam);
}

// ---- Reading offered data ----

std::string narrow_of(const WCHAR* text) {
  std::vector<WCHAR> stripped(std::char_traits<WCHAR>::length(text) + 1);
  _ui_wstr_strip_cr(stripped.data(), text);
  const char* narrow = _ui_scratch_str_from_wstr(stripped.data());
  return narrow != nullptr ? narrow : "";
}

// A one-name file list from a file-name or URL format.
int store_one_name(UINT format, const STGMEDIUM& medium) {
  std::string name;
  if (medium.tymed == TYMED_FILE) {
    if (medium.lpszFileName == nullptr) return -1;
    name = narrow_of(medium.lpszFileName);
  } else {
    const void* bytes = GlobalLock(medium.hGlobal);
    if (bytes == nullptr) return -1;
    if (format == g_cf_file_w || format == g_cf_url_w) {
      name = narrow_of(static_cast<const WCHAR*>(bytes));
    } else {
      // Narrow names pass as the toolkit's narrow text.
      name = static_cast<const char*>(bytes);
    }
    GlobalUnlock(medium.hGlobal);
  }
  if (name.empty()) return -1;
  store_files({name}, 0);
  return 0;
}

int store_medium(UINT format, const STGMEDIUM& medium) {
  if (format == CF_BITMAP) {
    if (medium.tymed != TYMED_GDI) return -1;
    ui_dnd_image_t image = _uint_dnd_bitmap_to_image(medium.hBitmap);
    _ui_dnd_set_data(2, &image);
    freemem(image.pixels);
    return _ui_dnd_get_data_type() == 2 ? 0 : -1;
  }
  if (format == CF_HDROP) {
    if (medium.tymed != TYMED_HGLOBAL) return -1;
    const std::vector<std::string> names = query_files(reinterpret_cast<HDROP>(medium.hGlobal));
    if (names.empty()) return -1;
    store_files(names, 1);
    return 0;
  }
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    if (medium.tymed != TYMED_HGLOBAL) return -1;
    const void* bytes = GlobalLock(medium.hGlobal);
    if (bytes == nullptr) return -1;
    std::u16string text;
    if (format == CF_TEXT) {
      const WCHAR* wide = _ui_scratch_wstr_from_str(static_cast<const char*>(bytes));
      text = wide != nullptr ? wide : u"";
    } else {
      const auto* wide = static_cast<const WCHAR*>(bytes);
      std::vector<WCHAR> stripped(std::char_traits<WCHAR>::length(wide) + 1);
      _ui_wstr_strip_cr(stripped.data(), wide);
      text = stripped.data();
    }
    GlobalUnlock(medium.hGlobal);
    if (text.empty()) return -1;
    _ui_dnd_set_data(1, text.c_str());
    return 0;
  }
  return store_one_name(format, medium);
}

int read_data_object(DBHandle c, IDataObject* data, POINT point) {
  if (g_cf_url_w == 0) {
    g_cf_url_w = RegisterClipboardFormatW(u"UniformResourceLocatorW");
    g_cf_url = RegisterClipboardFormatW(u"UniformResourceLocator");
    g_cf_file_w = RegisterClipboardFormatW(u"FileNameW");
    g_cf_file = RegisterClipboardFormatW(u"FileName");
  }
  _ui_dnd_set_pointer(point.x, point.y);
  _ui_dnd_clear_data();
  if (data == nullptr) return -1;
  const int allowed = drop_types(c);
  IEnumFORMATETC* formats = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) return -1;
  formats->Reset();
  FORMATETC taken{}, candidate{};
  bool have_taken = false, have_candidate = false, file_candidate = false;
  FORMATETC f{};
  ULONG fetched = 0;
  while (!have_taken && formats->Next(1, &f, &fetched) == S_OK && fetched == 1) {
    const UINT cf = f.cfFormat;
    if ((allowed & 4) != 0 && cf == g_cf_url_w) {
      taken = f, have_taken = true;
    } else if ((allowed & 4) != 0 && cf == g_cf_url) {
      candidate = f, have_candidate = true, file_candidate = true;
    } else if (!file_candidate) {
      if ((allowed & 4) != 0 && (cf == CF_HDROP || cf == g_cf_file_w || cf == g_cf_file)) {
        candidate = f, have_candidate = true, file_candidate = true;
      } else if ((allowed & 2) != 0 && cf == CF_BITMAP) {
        taken = f, have_taken = true;
      } else if ((allowed & 1) != 0 && cf == CF_UNICODETEXT) {
        taken = f, have_taken = true;
      } else if ((allowed & 1) != 0 && cf == CF_TEXT) {
        candidate = f, have_candidate = true;
      }
    }
  }
  formats->Release();
  if (!have_taken && !have_candidate) return -1;
  FORMATETC chosen = have_taken ? taken : candidate;
  STGMEDIUM medium{};
  if (data->GetData(&chosen, &medium) != S_OK) return -1;
  const int result = store_medium(chosen.cfFormat, medium);
  ReleaseStgMedium(&medium);
  return result;
}

// ---- The OLE drop target ----

class drop_target final : public plat::Counted<drop_target, IDropTarget, IID_IDropTarget> {
 public:
  // The registration holds the only reference.
  explicit drop_target(HWND window) : Counted(0), window_(window) {}
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    component_ = _uint_dnd_component_at(window_, {point.x, point.y});
    data_ = data;
    const int answer = enter(keys, point);
    if (effect != nullptr) *effect = answer != 0 ? DROPEFFECT_COPY | DROPEFFECT_LINK : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override {
    const DBHandle c = _uint_dnd_component_at(window_, {point.x, point.y});
    int answer = 0;
    if (c == component_) {
      int px = 0, py = 0, ox = 0, oy = 0;
      _ui_dnd_get_pointer(&px, &py);
      _ui_dnd_get_target_offset(&ox, &oy);
      if (entered_ == 0) {
        answer = 0;
      } else if (point.x == px + ox && point.y == py + oy) {
        answer = _ui_dnd_is_drop_site(c);
      } else {
        _ui_dnd_set_pointer(point.x, point.y);
        _ui_dnd_set_action(key_action(WM_MOUSEMOVE, keys, 0));
        answer = _ui_dnd_notify(c, 50) != 0 && _ui_dnd_is_drop_site(c) != 0 ? 1 : 0;
      }
    } else {
      leave();
      component_ = c;
      answer = enter(keys, point);
    }
    if (effect != nullptr) *effect = answer != 0 ? DROPEFFECT_COPY | DROPEFFECT_LINK : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT DragLeave() override {
    if (entered_ != 0) leave();
    data_ = nullptr;
    component_ = DB_HANDLE_ERROR;
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    DWORD allowed = effect != nullptr ? *effect : 0;
    allowed &= ~DROPEFFECT_MOVE;
    if (effect != nullptr) *effect = allowed;
    if ((allowed & (DROPEFFECT_COPY | DROPEFFECT_LINK)) == 0) {
      data_ = nullptr;
      return S_OK;
    }
    const DBHandle c = _uint_dnd_component_at(window_, {point.x, point.y});
    _ui_dnd_set_action(key_action(WM_MOUSEMOVE, keys, 0));
    // The pointer is still relative to the target from the last move.
    if (entered_ != 0) leave_only();
    if (read_data_object(c, data, {point.x, point.y}) == 0) {
      _ui_dnd_notify(c, 28);
      PostMessageW(window_, WM_NULL, 0, 0);
    }
    data_ = nullptr;
    return S_OK;
  }

 private:
  friend Counted;
  ~drop_target() = default;
  int enter(DWORD keys, POINTL point) {
    if (component_ == DB_HANDLE_ERROR || read_data_object(component_, data_, {point.x, point.y}) != 0) {
      entered_ = 0;
      return 0;
    }
    _ui_dnd_set_action(key_action(WM_MOUSEMOVE, keys, 0));
    entered_ = 1;
    return _ui_dnd_notify(component_, 59) != 0 && _ui_dnd_is_drop_site(component_) != 0 ? 1 : 0;
  }
  // The target under the pointer leaves; the pointer stays absolute.
  void leave_only() {
    if (component_ == DB_HANDLE_ERROR) return;
    int px = 0, py = 0, ox = 0, oy = 0;
    _ui_dnd_get_pointer(&px, &py);
    _ui_dnd_get_target_offset(&ox, &oy);
    _ui_dnd_set_pointer(px + ox, py + oy);
    _ui_dnd_notify(component_, 60);
  }
  void leave() {
    leave_only();
    entered_ = 0;
  }

  HWND window_;
  IDataObject* data_ = nullptr;
  DBHandle component_ = DB_HANDLE_ERROR;
  int entered_ = 1;
};

}  // namespace

DBHandle _uint_dnd_component_at(HWND window, POINT point) {
  if (window == nullptr) {
    window = WindowFromPoint(point);
    if (window == nullptr || window == g_desktop_list) {
      const DBHandle desktop = _ui_krn_get_desktop();
      if (live(desktop) &&
          (_ui_krn_action_is_set(desktop, kActDragOver) == 1 || _ui_krn_action_is_set(desktop, kActDrop) == 1)) {
        return desktop;
      }
      if (window == nullptr) return DB_HANDLE_ERROR;
    }
  }
  const DWORD thread = GetCurrentThreadId();
  const auto instance = reinterpret_cast<LONG_PTR>(_uint_get_instance());
  HWND own = nullptr;
  for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (GetWindowThreadProcessId(w, nullptr) == thread && GetWindowLongPtrW(w, GWLP_HINSTANCE) == instance) {
      own = w;
      break;
    }
  }
  if (own == nullptr) return DB_HANDLE_ERROR;
  // Windowless views share their host's window: the view under the point
  // names the component.
  if (_ui_sysdep_index() == 4) {
    const DBHandle v = _ui_view_comp_at_screen_point(point.x, point.y);
    if (live(v)) return v;
  }
  const DBHandle c = _ui_comp_from_window(window_at(own, point));
  if (!live(c)) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(c);
  if (!live(device)) return DB_HANDLE_ERROR;
  const int input = _ui_dlg_can_get_user_input(device);
  if (input == 0) return c;
  if (input == 2) return DB_HANDLE_ERROR;
  return _ui_dlg_modal_override(c) != 0 ? c : DB_HANDLE_ERROR;
}

int _uint_dnd_register(HWND window, int mode) {
  if ((mode & 16) != 0) {
    for (HWND w = window; w != nullptr && _uint_is_toolkit_window(w) != 0; w = GetAncestor(w, GA_PARENT)) {
      if (GetPropW(w, u"OleDropTargetInterface") != nullptr) RevokeDragDrop(w);
      if ((GetWindowLongPtrW(w, GWL_STYLE) & static_cast<LONG_PTR>(WS_CHILD)) == 0) break;
    }
    if (g_file_atom == 0) _uint_register_wnd_proc(file_proc);
    _uint_kept_atom(&g_file_atom, u"UINT Drag File Data");
    if (reinterpret_cast<WNDPROC>(GetPropW(window, MAKEINTATOM(g_file_atom))) == nullptr) {
      SetPropW(window, MAKEINTATOM(g_file_atom), reinterpret_cast<HANDLE>(_uint_get_window_proc(window)));
      _uint_set_window_proc(window, file_proc);
    }
    DragAcceptFiles(window, TRUE);
    return 0;
  }
  auto* target = new drop_target(window);
  target->AddRef();
  if (RegisterDragDrop(window, target) != S_OK) {
    target->Release();
    return -1;
  }
  target->Release();  // the registration holds it
  DragAcceptFiles(window, FALSE);
  return 0;
}

int _uint_dnd_revoke(HWND window) { return RevokeDragDrop(window) == S_OK ? 0 : -1; }

int _uint_dragdrop_grab(int on) {
  if (on == 0) {
    if (g_drag_window == nullptr) return -1;
    const HWND w = g_drag_window;
    g_drag_window = nullptr;
    g_desktop_list = nullptr;
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    if (_uint_has_capture(w) != 0) _uint_release_capture();
    DestroyWindow(w);
    return 0;
  }
  if (g_drag_class == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = drag_proc;
    wc.hInstance = _uint_get_instance();
    wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"UI Drag & Drop";
    g_drag_class = _uint_register_class(&wc);
    if (g_drag_class == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "_uint_dragdrop_grab - failed to register drag & drop class");
      return -1;
    }
    _uint_register_wnd_proc(drag_proc, g_drag_class);
  }
  const HWND w = CreateWindowExW(0, MAKEINTATOM(g_drag_class), u"", WS_CHILD, 0, 0, 0, 0, GetActiveWindow(),
                                 nullptr, _uint_get_instance(), nullptr);
  if (w == nullptr) return -1;
  g_drag_window = w;
  ImmAssociateContext(w, nullptr);
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  _uint_set_capture(w);
  SetFocus(w);
  HCURSOR cursor = _ui_dnd_current_cursor();
  if (cursor == nullptr) cursor = static_cast<HCURSOR>(_ui_cursor_by_name("UI arrow cursor image"));
  SetCursor(cursor);
  const HWND program_manager = FindWindowW(u"Progman", nullptr);
  g_desktop_list = child_of_class(child_of_class(program_manager, u"SHELLDLL_DefView"), u"SysListView32");
  return 0;
}

int _uint_dnd_set_cursor(HCURSOR cursor) {
  if (g_drag_window != nullptr) SetCursor(cursor);
  return 0;
}

HWND _uint_dnd_drag_window() { return g_drag_window; }

ui_dnd_image_t _uint_dnd_bitmap_to_image(HBITMAP bitmap) {
  ui_dnd_image_t image{0, 0, 0, 0, -1, -1, nullptr};
  if (bitmap == nullptr || bitmap == reinterpret_cast<HBITMAP>(intptr_t{-1})) return image;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return image;
  const uint64_t bytes = uint64_t{static_cast<uint32_t>(info.bmWidth)} * static_cast<uint32_t>(info.bmHeight) * 4;
  if (bytes > UI_DND_IMAGE_CAP) return image;
  // Copied into a top-down 32-bit section, whose rows are the pixels.
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP section = CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC from = CreateCompatibleDC(screen);
  const HDC to = CreateCompatibleDC(screen);
  bool copied = false;
  if (section != nullptr && from != nullptr && to != nullptr) {
    const HGDIOBJ old_from = SelectObject(from, bitmap);
    const HGDIOBJ old_to = SelectObject(to, section);
    copied = BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY) != FALSE;
    SelectObject(from, old_from);
    SelectObject(to, old_to);
  }
  if (copied) {
    auto* pixels = static_cast<unsigned char*>(getmem(static_cast<size_t>(bytes)));
    if (pixels != nullptr) {
      const auto* source = static_cast<const unsigned char*>(bits);
      for (uint64_t i = 0; i < bytes; i += 4) {
        pixels[i] = source[i + 2];
        pixels[i + 1] = source[i + 1];
        pixels[i + 2] = source[i];
        pixels[i + 3] = 1;
      }
      image = {23, info.bmWidth, info.bmHeight, 24, -1, -1, pixels};
    }
  }
  if (to != nullptr) DeleteDC(to);
  if (from != nullptr) DeleteDC(from);
  if (section != nullptr) DeleteObject(section);
  ReleaseDC(nullptr, screen);
  return image;
}
