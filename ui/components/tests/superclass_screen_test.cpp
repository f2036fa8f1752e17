// A placed component's screen position through its window, real or
// virtual, as the superclass's screen operations read it.
#include <gtest/gtest.h>

#include <string>

#include "comp_fixture.h"
#include "plat/window.h"

namespace comp_tests {
namespace {

using SuperclassScreen = CompTest;

TEST_P(SuperclassScreen, APlacedLabelsScreenPositionFollowsItsWindows) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(60, 30);
  POINT origin{0, 0};
  ASSERT_NE(ClientToScreen(_uint_get_app_window(), &origin), FALSE);
  int x = -1, y = -1;
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(l, 2005, &x, &y), 0); });
  EXPECT_EQ(err.find("failed to convert co-ords"), std::string::npos) << err;
  EXPECT_EQ(x, origin.x + get(layout_, 749) + get(l, 749));
  EXPECT_EQ(y, origin.y + get(layout_, 750) + get(l, 750));
}

INSTANTIATE_TEST_SUITE_P(Modes, SuperclassScreen, ::testing::Values(Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return std::string(param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
