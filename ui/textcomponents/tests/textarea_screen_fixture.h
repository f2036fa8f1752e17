// TextAreas on screen: made from resource texts in dialogs of the toolkit
// started once per process (the List's start, drawing into windows, or
// into views with ZV_LIST_WINDOWLESS set), driven by injected pointer and
// key events, judged from their attributes and the top window's pixels.
#pragma once

#include <string>

#include "ctwcfun/lang.h"
#include "list_fixture.h"
#include "plat/metrics.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/focus.h"
#include "uiplatform/services.h"
#include "uitextcomponents/textarea.h"

namespace ta_screen {

using list_tests::Picture;
using list_tests::pump;
using list_tests::rgb_of;
using list_tests::wait_ms;

// The TextArea's private attributes the tests read.
constexpr int kCaretPos = 578, kCaretRow = 579, kCaretColumn = 580, kValueLength = 581,
              kListInnerShadow = 582, kHorzSpacing = 583, kVertSpacing = 584,
              kTextAreaRedraw = 576, kValueLines = 704, kValueLengths = 656;

class TextAreaScreenTest : public list_tests::ListTest {
 public:
  /// A managed dialog holding one TextArea "t" with the resources given as
  /// "(t.Name value)" texts.
  DBHandle area(const std::string& resources, std::string* messages = nullptr) {
    const DBHandle d = dialog("(TextArea t)", "(Rows 1) (Cols 1) t", resources, messages);
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }
  static std::u16string value(DBHandle c) {
    char16_t* text = nullptr;
    if (_ui_krn_class_inquire(c, UI_value_Attr, &text, 0) != 0 || text == nullptr) return u"?";
    std::u16string out = text;
    freemem(text);
    return out;
  }
  static std::vector<std::u16string> rows(DBHandle c) { return wide(c, kValueLines); }
};

/// The TextArea's top-left corner on the screen and the real window that
/// shows it: its outer window, or with views the one hosting the views.
inline HWND shown_in(DBHandle c, POINT* corner) {
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (parts == nullptr) return nullptr;
  if (_ui_sysdep_index() == 4) return list_tests::shown_in(c, corner);
  const HWND w = static_cast<HWND>(parts[0]);
  RECT r{};
  GetWindowRect(w, &r);
  *corner = POINT{r.left, r.top};
  return w;
}

/// The top window's picture, its origin at the TextArea's corner.
inline Picture snap(DBHandle c) {
  pump();
  Picture out;
  POINT corner{};
  const HWND shown = shown_in(c, &corner);
  EXPECT_NE(shown, nullptr);
  if (shown == nullptr) return out;
  const HWND top = GetAncestor(shown, GA_ROOT);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  out.origin = POINT{corner.x - client.x, corner.y - client.y};
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  return out;
}

/// A point of the TextArea on the screen, from its top-left corner.
inline POINT on_screen(DBHandle c, int x, int y) {
  POINT corner{};
  shown_in(c, &corner);
  return POINT{corner.x + x, corner.y + y};
}

/// The text rectangle in the TextArea's coordinates.
inline void text_rect(DBHandle c, int* text) {
  const int outer[4] = {0, 0, TextAreaScreenTest::get(c, UI_width_Attr),
                        TextAreaScreenTest::get(c, UI_height_Attr)};
  int h[4] = {}, v[4] = {};
  textarea_layout(c, outer, text, h, v);
}

/// The point at the middle of row r (of those shown) and the pixel x in
/// it, in the TextArea's coordinates.
inline POINT row_point(DBHandle c, int r, int x) {
  int t[4] = {};
  text_rect(c, t);
  const int lh = TextAreaScreenTest::get(c, UI_list_item_height_Attr);
  const int inner = TextAreaScreenTest::get(c, kListInnerShadow);
  return POINT{t[0] + inner + TextAreaScreenTest::get(c, kHorzSpacing) + x,
               t[1] + inner + TextAreaScreenTest::get(c, kVertSpacing) + r * lh + lh / 2};
}

inline void move_to(POINT screen) {
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(screen.x, screen.y);
  pump();
}
inline void button(int vk, bool down) {
  zvt::CaptureStd quiet(2);
  plat::inject_button(vk, down);
  pump();
}
inline void click_at(DBHandle c, POINT local, int vk = VK_LBUTTON) {
  move_to(on_screen(c, local.x, local.y));
  button(vk, true);
  button(vk, false);
}
/// Presses and releases a key (with the modifiers held around it).
inline void key(int vk, std::initializer_list<int> held = {}) {
  zvt::CaptureStd quiet(2);
  for (int h : held) plat::inject_key(h, true);
  plat::inject_key(vk, true);
  plat::inject_key(vk, false);
  for (int h : held) plat::inject_key(h, false);
  pump();
}
/// Types ASCII letters, digits and blanks.
inline void type(const std::string& text) {
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z')
      key(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z')
      key(ch, {VK_SHIFT});
    else
      key(ch);
  }
}

}  // namespace ta_screen

namespace ta_screen {

/// How many pixels of the picture inside the TextArea's text rectangle
/// have the palette colour.
inline int count_colour(const Picture& p, DBHandle c, int colour) {
  int t[4] = {};
  text_rect(c, t);
  const uint32_t want = rgb_of(colour);
  int n = 0;
  for (int y = t[1]; y < t[1] + t[3]; ++y)
    for (int x = t[0]; x < t[0] + t[2]; ++x) n += p.at(x, y) == want ? 1 : 0;
  return n;
}

/// The language of the test's run, set for one test and put back.
class Language {
 public:
  explicit Language(int id) : old_(lang_current()) { set(id); }
  ~Language() { set(old_); }
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;

 private:
  static void set(int id) {
    lang_set_current(id);
    _ui_scaling_forget();
  }
  int old_;
};

/// What a test records of the actions it watches.
inline std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}
inline void note_action(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  std::string line = "action " + std::to_string(reinterpret_cast<intptr_t>(action));
  if (reinterpret_cast<intptr_t>(action) == 33) line += " " + TextAreaScreenTest::text(c, UI_link_Attr);
  seen().push_back(line);
}
inline void watch(DBHandle c, std::initializer_list<int> actions) {
  seen().clear();
  for (int a : actions)
    _ui_krn_add_action_callback(c, a, note_action, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(a)));
}

}  // namespace ta_screen
