// The NakedWindow in a dialog of the toolkit started as a program starts
// it: a child stands in its holder at its place, judged from the window
// system's pixels as it moves and goes. It runs with the DrawingArea's
// started suites, one display mode per process.
#include "da_fixture.h"
#include "nakedwindow_internal.h"

namespace da_tests {
namespace {

constexpr uint32_t kBackgroundPixel = argb(255, 0, 0);

void* main_native(DBHandle c) {
  auto* parts = static_cast<nakedwin_parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts->main : nullptr;
}

// The top-level window's picture and a point of the NakedWindow in it.
struct Shown {
  plat::Pixels px;
  POINT origin{};
  uint32_t at(int x, int y) const {
    const int px_x = origin.x + x, px_y = origin.y + y;
    if (px_x < 0 || px_y < 0 || px_x >= px.width || px_y >= px.height) return 0;
    return px.argb[static_cast<size_t>(px_y * px.width + px_x)];
  }
};

Shown shown_of(DBHandle nw) {
  pump();
  Shown s;
  HWND top = nullptr;
  if (started_mode() == Mode::views) {
    auto* v = static_cast<ui_view_t*>(main_native(nw));
    top = _ui_view_root_host(v)->window;
    _ui_view_translate(nullptr, v, &s.origin.x, &s.origin.y);
  } else {
    auto w = static_cast<HWND>(main_native(nw));
    top = GetAncestor(w, GA_ROOT);
    ClientToScreen(w, &s.origin);
    ScreenToClient(top, &s.origin);
  }
  EXPECT_TRUE(plat::window_pixels(top, false, s.px));
  return s;
}

TEST_P(DrawingAreaTest, ANakedWindowsChildShowsWhereItsHolderStands) {
  const DBHandle d = dialog("naked1",
                            "(Dialog naked1 (Components (NakedWindow nw)) (Resources (.Layout (Grid (Rows 1) (Cols 1) "
                            "nw)) (nw.NakedWidth 120) (nw.NakedHeight 50) (nw.BackgroundColor 16777471)))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle nw = find(d, "nw");
  ASSERT_NE(nw, DB_HANDLE_ERROR);
  DBHandle b = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_do_operation(nw, UI_add_component_Op, "b", "PushButton", UI_label_Attr, u"B", 0), 0)
        << capture.text();
    b = find(nw, "b");
    ASSERT_NE(b, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_do_operation(b, UI_set_component_size_Op, 30, 24), 0) << capture.text();
    EXPECT_EQ(_ui_krn_do_operation(b, UI_set_component_pos_Op, 10, 5), 0) << capture.text();
  }
  pump();
  EXPECT_EQ(get(b, UI_x_Attr), 10);
  EXPECT_EQ(get(b, UI_y_Attr), 5);
  if (!windowed()) return;  // nothing shows without graphics
  const Shown first = shown_of(nw);
  EXPECT_EQ(first.at(5, 40), kBackgroundPixel) << "the NakedWindow's background";
  const uint32_t face = first.at(25, 17);
  EXPECT_NE(face, kBackgroundPixel) << "the button in its holder";
  EXPECT_NE(face, 0u);
  // Moved, the button leaves nothing behind.
  EXPECT_EQ(_ui_krn_do_operation(b, UI_set_component_pos_Op, 70, 5), 0);
  const Shown moved = shown_of(nw);
  EXPECT_EQ(moved.at(25, 17), kBackgroundPixel);
  EXPECT_EQ(moved.at(85, 17), face) << "the button at its new place";
  // Hidden, it shows nothing; shown again, it is back.
  ASSERT_EQ(_ui_krn_modify(b, UI_visible_Attr, 0, 0), 0);
  EXPECT_EQ(shown_of(nw).at(85, 17), kBackgroundPixel) << "hidden";
  ASSERT_EQ(_ui_krn_modify(b, UI_visible_Attr, 1, 0), 0);
  EXPECT_EQ(_ui_krn_do_operation(b, UI_set_component_pos_Op, 70, 6), 0);
  EXPECT_EQ(shown_of(nw).at(85, 18), face) << "shown again";
  // Deleted, it goes with its holder.
  EXPECT_EQ(_ui_krn_do_operation(nw, UI_delete_component_Op, "b"), 0);
  const Shown gone = shown_of(nw);
  EXPECT_EQ(gone.at(85, 17), kBackgroundPixel);
}

}  // namespace
}  // namespace da_tests
