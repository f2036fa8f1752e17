// A placed component's screen position and redraw through its window,
// real or virtual, as the superclass's operations reach them.
#include <gtest/gtest.h>

#include <string>

#include "comp_fixture.h"
#include "plat/window.h"
#include "uicomponents/superclass.h"
#include "uiplatform/redraw.h"
#include "uiresources/genclass_methods.h"
#include "uiplatform/vwin.h"

namespace comp_tests {
namespace {

using SuperclassScreen = CompTest;

// Puts a Label into the Layout's grid and checks that operation 2005 gives the same point as
// adding up the offsets by hand: the application window's client origin, the Layout's place and
// the Label's place within it.
TEST_P(SuperclassScreen, APlacedLabelsScreenPositionFollowsItsWindows) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(60, 30);
  POINT origin{0, 0};
  ASSERT_NE(ClientToScreen(_uint_get_app_window(), &origin), FALSE);
  int x = -1, y = -1;
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(l, 2005, &x, &y), 0); });
  // The result 0 alone would not show a failed conversion that was merely written out, so the
  // error output is checked separately.
  EXPECT_EQ(err.find("failed to convert co-ords"), std::string::npos) << err;
  EXPECT_EQ(x, origin.x + get(layout_, 749) + get(l, 749));
  EXPECT_EQ(y, origin.y + get(layout_, 750) + get(l, 750));
}

// Shows that a redraw request leads to a new paint by three routes: operation 2142 followed by the
// message loop, an immediate redraw with flags 2, and a redraw of the parent Layout's tree with
// flags 1.
TEST_P(SuperclassScreen, RedrawingAComponentRepaintsItsWindow) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(60, 30);
  // Windows produces paint messages for as long as a window has an invalid part, so the queue runs
  // dry only after the paints have been handled.
  const auto pump = [] {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  };
  // The windows show on a shown application window.
  ShowWindow(_uint_get_app_window(), SW_SHOWNA);
  pump();
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(l, 747));
  ASSERT_NE(parts, nullptr);
  // A virtual window's handle is unknown to the system, so its own layer is asked whether it
  // shows. A hidden window would not be painted, and the checks below would then fail for another
  // reason.
  ASSERT_NE(GetParam().virtual_windows ? _uint_vwin_is_visible(parts[0]) : IsWindowVisible(parts[0]), FALSE);
  for (const int flags : {0, 2}) {
    drawing().clear();
    EXPECT_EQ(_ui_krn_do_operation(l, 2142), 0);
    if (flags == 2) {
      // No messages are pumped on this branch, so the caption must have been painted before this
      // call returned.
      EXPECT_EQ(_ui_comp_redraw(l, nullptr, 2), 0);
    } else {
      pump();
    }
    bool caption = false;
    for (const drawn& d : drawing()) caption = caption || d.kind == "draw";
    EXPECT_TRUE(caption) << "the Label's caption was painted again, flags " << flags;
  }
  // The Layout's window tree reaches the Label's window.
  drawing().clear();
  // The request names the Layout alone; the Label's caption in the record shows that it went down
  // to the child.
  EXPECT_EQ(_ui_comp_redraw(layout_, nullptr, 1), 0);
  pump();
  bool caption = false;
  for (const drawn& d : drawing()) caption = caption || d.kind == "draw";
  EXPECT_TRUE(caption) << "the tree";
}

// Takes one placed Label through a move, a colour refresh and a focus change. The last two differ
// between virtual and real windows, so the mode decides what is expected.
TEST_P(SuperclassScreen, TheSuperclassMovesRefreshesAndFocusesItsWindows) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(60, 30);
  ShowWindow(_uint_get_app_window(), SW_SHOWNA);
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(l, 747));
  ASSERT_NE(parts, nullptr);
  const bool virtual_windows = GetParam().virtual_windows;
  // IsWindow fails for a virtual handle. This confirms that the mode really gave the kind of
  // window the rest of the test branches on.
  ASSERT_EQ(IsWindow(parts[0]) == FALSE, virtual_windows);
  // Moved: the window follows, virtual or real.
  ASSERT_EQ(_ui_krn_reposition(l, get(l, 749) + 7, get(l, 750) + 3), 0);
  POINT origin{0, 0};
  ASSERT_NE(ClientToScreen(_uint_get_app_window(), &origin), FALSE);
  int x = -1, y = -1;
  EXPECT_EQ(_ui_krn_do_operation(l, 2005, &x, &y), 0);
  // The offsets are read again after the move, so the sum holds only if the window went where the
  // attributes say.
  EXPECT_EQ(x, origin.x + get(layout_, 749) + get(l, 749));
  EXPECT_EQ(y, origin.y + get(layout_, 750) + get(l, 750));
  // New colours: a virtual window is painted at once, a real one repaints
  // itself.
  drawing().clear();
  _ui_krn_refresh_colors(l, 0);
  bool caption = false;
  for (const drawn& d : drawing()) caption = caption || d.kind == "draw";
  // Nothing is pumped between the refresh and this check, so a real window has not had its paint
  // message yet and the record holds no caption.
  EXPECT_EQ(caption, virtual_windows);
  if (virtual_windows) {
    _ui_krn_get_methods(l)->set_focus(l);
    const ui_vwin_t* child = _uint_vwin_record(parts[1]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(_uint_vwin_child_data(child->host)->focus, child) << "the virtual window holds its host's focus";
  }
}

// Both Labels lose their windows and are then given parts by the same routine. They end up
// pointing at one shared record whose first handle is null, so anything written through one
// component would be seen by the other.
TEST_P(SuperclassScreen, ComponentsWithoutWindowsShareAnEmptyPartsRecord) {
  const DBHandle a = add(layout_, "a", "Label", {});
  const DBHandle b = add(layout_, "b", "Label", {});
  _ui_krn_unrealize(a);
  _ui_krn_unrealize(b);
  ASSERT_EQ(_ui_superclass_init_parts(layout_, a), 0);
  ASSERT_EQ(_ui_superclass_init_parts(layout_, b), 0);
  const auto* pa = static_cast<HWND const*>(_ui_attr_retrieve_ptr(a, 747));
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(pa, _ui_attr_retrieve_ptr(b, 747));
  EXPECT_EQ(pa[0], nullptr);
  EXPECT_EQ(_ui_krn_is_realized(a), 1) << "the kernel's test of a native part";
  // Both attributes go back to null here, so the fixture's cleanup meets no pointer to the shared
  // record.
  void* none = nullptr;
  _ui_attr_modify(a, 747, &none, 0);
  _ui_attr_modify(b, 747, &none, 0);
}

// Both modes use display type 2 and differ only in the kind of window, so the kind alone makes the
// test name unique.
INSTANTIATE_TEST_SUITE_P(Modes, SuperclassScreen, ::testing::Values(Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return std::string(param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
