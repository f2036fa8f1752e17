// The List's tests' fixture: the toolkit started as a program starts it
// (once per process, drawing into windows), Lists made from resource texts in
// dialogs, changes made as an application makes them, and the operations
// called through the kernel. Messages are captured from the error stream.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "started_toolkit.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace list_tests {

// The List's private attributes the tests read.
constexpr int kSelectable = 563, kHeaderHeight = 583, kCellWidth = 587, kCellHeight = 588,
              kGroupItemIndices = 657, kInitSelectedItems = 663, kColumnStops = 669,
              kColumnLabels = 704, kCheckState = 761, kVScrollPos = 578, kVScrollMax = 580;
/// Key ids.
constexpr int kUp = 6, kDown = 7, kHome = 12, kEnd = 14, kEnter = 13, kLetterA = 65;

/// The suite runs once drawing into windows and once, with
/// ZV_LIST_WINDOWLESS set, into views.
inline const char* options(const char* name) { return textcomp_tests::hidden_option(name, "ZV_LIST_WINDOWLESS"); }

using textcomp_tests::pump;
using textcomp_tests::wait_ms;

using textcomp_tests::texts;
using textcomp_tests::word;

/// The messages but the notes (making and managing a dialog says other
/// things too).
inline std::string list_lines(const std::string& messages) {
  std::string out;
  for (size_t at = 0; at < messages.size();) {
    size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(at, end - at);
    if (line.find("-INFO, ") == std::string::npos)
      out += line + "\n";
    at = end + 1;
  }
  return out;
}

class ListTest : public textcomp_tests::StartedTest {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_once(options, "listtest")); }
  void TearDown() override { close_dialogs(); }

  /// A managed dialog holding one List "l" with the resources given as
  /// "(l.Name value)" texts; the List, the messages about Lists into
  /// *messages.
  DBHandle list(const std::string& resources, std::string* messages = nullptr) {
    const DBHandle d = dialog("(List l)", "(Rows 1) (Cols 1) l", resources, messages);
    return d != DB_HANDLE_ERROR ? find(d, "l") : DB_HANDLE_ERROR;
  }
  /// A managed dialog of those components laid out in that grid; the
  /// dialog, what reading and setting it up said into *messages.
  DBHandle dialog(const std::string& components, const std::string& grid,
                  const std::string& resources, std::string* messages = nullptr) {
    // The resource manager keeps every resource it read by its name.
    static int count = 0;
    const std::string name = "d" + std::to_string(++count);
    std::string read;
    const DBHandle d = open_dialog(name,
                                   "(Dialog " + name + " (Components " + components +
                                       ") (Resources (.Layout (Grid " + grid + ")) " + resources + "))",
                                   &read);
    if (messages != nullptr) *messages = list_lines(read);
    return d;
  }

  /// A change of attributes through the class, as an argument list of
  /// words (ended by 0 here); the result and the messages.
  static int modify(DBHandle c, std::initializer_list<intptr_t> words, std::string* messages) {
    return vmodify(c, words, messages);
  }
};

// The List's picture as its top-level window holds it.
struct Picture {
  plat::Pixels px;
  POINT origin{};
  uint32_t at(int x, int y) const {
    const int wx = origin.x + x, wy = origin.y + y;
    if (wx < 0 || wy < 0 || wx >= px.width || wy >= px.height) return 0;
    return px.argb[static_cast<size_t>(wy * px.width + wx)] & 0xFFFFFF;
  }
};

/// The List's top-left corner on the screen and the real window that shows
/// it: its own window (or the real one a virtual window lives in), or with
/// views the one hosting its view's tree.
inline HWND shown_in(DBHandle l, POINT* corner) {
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(l, UI_class_parts_Attr));
  if (parts == nullptr) return nullptr;
  if (_ui_sysdep_index() == 4) {
    auto* v = static_cast<ui_view_t*>(parts[0]);
    ui_winobj_t* host = _ui_view_root_host(v);
    if (host == nullptr) return nullptr;
    int x = 0, y = 0;
    _ui_view_translate(nullptr, v, &x, &y);
    *corner = POINT{x, y};
    ClientToScreen(host->window, corner);
    return host->window;
  }
  const HWND w = static_cast<HWND>(parts[0]);
  RECT r{};
  _uint_vwin_get_window_rect(w, &r);
  *corner = POINT{r.left, r.top};
  HWND real = w;
  while (real != nullptr && IsWindow(real) == FALSE) real = _uint_vwin_get_parent(real);
  return real;
}

inline Picture snap(DBHandle l) {
  pump();
  Picture out;
  POINT corner{};
  const HWND shown = shown_in(l, &corner);
  EXPECT_NE(shown, nullptr);
  if (shown == nullptr) return out;
  // The picture is the top window's client area.
  const HWND top = GetAncestor(shown, GA_ROOT);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  out.origin = POINT{corner.x - client.x, corner.y - client.y};
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  return out;
}

/// A palette colour as the picture holds it.
inline uint32_t rgb_of(int colour) {
  const COLORREF c = _ui_color_to_rgb(colour);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace list_tests
