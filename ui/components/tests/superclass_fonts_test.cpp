// A component's font attributes as the generic class methods resolve and
// read them through the rows the basic components install.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "comp_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uiplatform/fonts.h"
#include "uiresources/genclass_upcalls.h"

namespace comp_tests {
namespace {

class SuperclassFonts : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    fonts_start();
  }
  void TearDown() override {
    CompTest::TearDown();
    fonts_stop();
  }
};

TEST_P(SuperclassFonts, TheFontAttributesReadTheResolvedFont) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"abc")});
  ASSERT_NE(l, DB_HANDLE_ERROR);
  ASSERT_NE(static_cast<DBHandle>(get(l, kFont)), DB_HANDLE_ERROR) << "the new component's font was set up";
  const double twenty = 20.0, fourteen = 14.0;
  ASSERT_EQ(_ui_krn_modify(l, 309, &twenty, 308, 8, 0), 0);
  const char* own = nullptr;
  int own_style = 0;
  double own_size = 0;
  ASSERT_EQ(_ui_comp_font_info(l, &own, &own_style, &own_size), 0);
  const std::string family = own;
  double size = 0;
  char* name = nullptr;
  int style = -1;
  ASSERT_EQ(_ui_krn_inquire(l, 309, &size, 307, &name, 308, &style, 0), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(size, own_size);
  EXPECT_EQ(std::string(name), family);
  EXPECT_EQ(style, own_style);
  freemem(name);
  // Without graphics the fonts keep their one size and style.
  if (GetParam().display == 0) return;
  EXPECT_EQ(size, 20.0);
  EXPECT_NE(style & 8, 0) << "bold";
  // The attribute changed without the class: resolving again follows it.
  const DBHandle before = static_cast<DBHandle>(get(l, kFont));
  ASSERT_EQ(_ui_attr_modify(l, 309, &fourteen, 0), 0);
  EXPECT_EQ(uigc_comp_resolve_font(l), 0);
  EXPECT_NE(static_cast<DBHandle>(get(l, kFont)), before);
  ASSERT_EQ(_ui_comp_font_info(l, &own, &own_style, &own_size), 0);
  EXPECT_EQ(own_size, 14.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SuperclassFonts, ::testing::Values(Mode{0, true}, Mode{2, true}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display);
                         });

}  // namespace
}  // namespace comp_tests
