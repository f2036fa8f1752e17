// When a Tab's buttons change, systems before 6.2 paint them at once;
// later ones invalidate the window and paint with the next paint. The
// older system runs in a process of its own, which reports that version
// from its start.
#include <vector>

#include "plat/gdi.h"
#include "plat/sysinfo.h"
#include "plat/window.h"
#include "tab_fixture.h"
#include "uikernel/classes.h"
#include "uiplatform/uint.h"

namespace tab_tests {
namespace {

// The pixels of one of the Tab's buttons, as its dialog's window holds
// them now.
std::vector<uint32_t> pixels_of(DBHandle t, const Box& b) {
  auto** parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr));
  const HWND top = GetAncestor(parts[0], GA_ROOT);
  POINT o{b.x, b.y};
  ClientToScreen(parts[0], &o);
  ScreenToClient(top, &o);
  plat::Pixels px;
  EXPECT_TRUE(plat::window_pixels(top, false, px));
  std::vector<uint32_t> out;
  for (int y = o.y; y < o.y + b.h; ++y)
    for (int x = o.x; x < o.x + b.w; ++x)
      out.push_back(x >= 0 && y >= 0 && x < px.width && y < px.height
                        ? px.argb[static_cast<size_t>(y * px.width + x)]
                        : 0);
  return out;
}

// Selecting the third item by its mnemonic changes its button: at once, or
// only once the waiting paint ran.
void check_redraw(TabTest& f, bool at_once) {
  const DBHandle t = f.tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3",
                           {" (bp1.Label \"A page wide enough for every button\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  pump();
  const Box third = button(t, 2);
  const std::vector<uint32_t> before = pixels_of(t, third);
  _ui_krn_get_methods(t)->mnemonic(t, u'h');
  ASSERT_EQ(TabTest::selected(t), "p3");
  if (at_once) {
    EXPECT_NE(pixels_of(t, third), before) << "painted before any message ran";
  } else {
    EXPECT_EQ(pixels_of(t, third), before) << "nothing painted yet";
  }
  pump();
  EXPECT_NE(pixels_of(t, third), before) << "the selected look after the paint";
}

TEST_P(TabTest, ARedrawWaitsForThePaint) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the system's version matters to windows only";
  ASSERT_GE(_uint_get_os_version(), 6.2);
  check_redraw(*this, false);
}

class TabOldSystemTest : public TabTest {
 public:
  void SetUp() override {
    plat::set_os_version({6, 1, 7601});
    TabTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_LT(_uint_get_os_version(), 6.2) << "the version is read once, at the start";
  }
};

TEST_P(TabOldSystemTest, ARedrawPaintsAtOnce) { check_redraw(*this, true); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, TabOldSystemTest, ::testing::Values(Mode::windows));

}  // namespace tab_tests
