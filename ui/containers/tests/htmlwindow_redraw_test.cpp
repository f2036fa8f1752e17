// When an HTMLWindow scrolls, systems before 6.2 paint its text at once;
// later ones invalidate the text window and paint with the next paint. The
// older system runs in a process of its own, which reports that version
// from its start.
#include <vector>

#include "htmlwindow_internal.h"
#include "plat/gdi.h"
#include "plat/sysinfo.h"
#include "plat/window.h"
#include "uiplatform/uint.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

// The pixels of the text window as its dialog's window holds them now.
std::vector<uint32_t> text_pixels(DBHandle c) {
  auto** parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  const HWND text = parts[1], top = GetAncestor(parts[0], GA_ROOT);
  RECT r{};
  GetClientRect(text, &r);
  POINT o{0, 0};
  ClientToScreen(text, &o);
  ScreenToClient(top, &o);
  plat::Pixels px;
  EXPECT_TRUE(plat::window_pixels(top, false, px));
  std::vector<uint32_t> out;
  for (int y = o.y; y < o.y + r.bottom; ++y)
    for (int x = o.x; x < o.x + r.right; ++x)
      out.push_back(x >= 0 && y >= 0 && x < px.width && y < px.height ? px.argb[static_cast<size_t>(y * px.width + x)]
                                                                      : 0);
  return out;
}

// The End key scrolls the text: painted at once, or only once the waiting
// paint ran.
void check_redraw(ViewWindowTest& f, bool at_once) {
  std::string doc;
  for (int i = 0; i < 30; ++i) doc += "<p>line " + std::to_string(i) + "</p>";
  const DBHandle c = f.make("HTMLWindow", "(v.String \"" + doc + "\")");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ViewWindowTest::place(c, 200, 120);
  const std::vector<uint32_t> before = text_pixels(c);
  ASSERT_EQ(htmw::key(c, 14 << 16, true), 1);
  ASSERT_GT(ViewWindowTest::get(c, UI_html_vscroll_pos_Attr), 0);
  if (at_once) {
    EXPECT_NE(text_pixels(c), before) << "painted before any message ran";
  } else {
    EXPECT_EQ(text_pixels(c), before) << "nothing painted yet";
  }
  pump();
  EXPECT_NE(text_pixels(c), before) << "the end shown after the paint";
}

TEST_P(ViewWindowTest, HTMLWindowsScrolledTextWaitsForThePaint) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the system's version matters to windows only";
  ASSERT_GE(_uint_get_os_version(), 6.2);
  check_redraw(*this, false);
}

class HTMLOldSystemTest : public ViewWindowTest {
 public:
  void SetUp() override {
    plat::set_os_version({6, 1, 7601});
    ViewWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_LT(_uint_get_os_version(), 6.2) << "the version is read once, at the start";
  }
};

TEST_P(HTMLOldSystemTest, HTMLWindowsScrolledTextIsPaintedAtOnce) { check_redraw(*this, true); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, HTMLOldSystemTest, ::testing::Values(Mode::windows));

}  // namespace view_tests
