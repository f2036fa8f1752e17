// What the List shows, read back from its top-level window's pixels: the
// rows' colours (item colours, the alternate colour of odd items, a solid
// selection) in the style the toolkit started with.
#include "list_fixture.h"
#include "plat/gdi.h"
#include "uiplatform/colors.h"
#include "uiplatform/vwin.h"

namespace list_tests {
namespace {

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

Picture snap(DBHandle l) {
  pump();
  Picture out;
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(l, UI_class_parts_Attr));
  EXPECT_NE(parts, nullptr);
  if (parts == nullptr) return out;
  const HWND w = static_cast<HWND>(parts[0]);
  // A virtual window lives in a real one: the first real ancestor's root.
  HWND real = w;
  while (real != nullptr && IsWindow(real) == FALSE) real = _uint_vwin_get_parent(real);
  const HWND top = GetAncestor(real, GA_ROOT);
  // The picture is the top window's client area.
  RECT r{};
  _uint_vwin_get_window_rect(w, &r);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  out.origin = POINT{r.left - client.x, r.top - client.y};
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  return out;
}

uint32_t rgb_of(int colour) {
  const COLORREF c = _ui_color_to_rgb(colour);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The colour in the middle of row i, right of its label.
uint32_t row_colour(const Picture& p, DBHandle l, int i) {
  const int x = ListTest::get(l, UI_width_Attr) - ListTest::get(l, UI_right_decor_dim_Attr) - 3;
  const int y = ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) +
                i * ListTest::get(l, kCellHeight) + ListTest::get(l, kCellHeight) / 2;
  return p.at(x, y);
}

TEST_F(ListTest, OddRowsTakeTheAlternateColourAndTheSelectionIsSolid) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e", "f"}) +
                          ") (l.AlternateColor 19) (l.ItemBackgroundColors -1 -1 -1 255 -1 18) " +
                          "(l.HighlightStyle 1) (l.VisibleRows 6)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"c"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
  const Picture p = snap(l);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  ASSERT_NE(plain, rgb_of(19));
  // Item 3's colour 255 falls back to the alternate colour; item 5 has its
  // own; item 2 is selected.
  const std::vector<uint32_t> want = {plain, rgb_of(19), rgb_of(26), rgb_of(19), plain, rgb_of(18)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row_colour(p, l, i), want[static_cast<size_t>(i)]) << i;
}

}  // namespace
}  // namespace list_tests
