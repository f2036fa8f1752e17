// The built-in styles' services: the caption layout flags the layer gives
// the generic class methods.
#include <gtest/gtest.h>

#include "uikernel/layers.h"
#include "uiresources/genclass_upcalls.h"

namespace style_tests {
namespace {

// What a ButtonAlignment code shows: 1 the text, 2 the image, 4 the
// shortcut; its last digit decides a four-digit code.
TEST(CaptionFlags, TheLayersRowDecodesButtonAlignment) {
  struct Case {
    int code, flags, shown;
    const char* what;
  };
  const Case cases[] = {
      {5511, 0, 7, "image beside text"},
      {5512, 0, 6, "image only"},
      {5513, 0, 5, "text only"},
      {5514, 0, 3, "no shortcut"},
      {5512, 8, 7, "a menu shows the text always"},
      {5513, 8, 5, "but not an image a code hides"},
      {551, 0, 7, "three digits show everything"},
      {0, 0, 7, "no code"},
  };
  // The row answers neutrally until the styles' layer installs it, as the
  // toolkit's start does.
  ui_genclass_upcalls neutral{};
  neutral.caption_style = ui_genclass_upcalls_neutral().caption_style;
  const ui_genclass_upcalls saved = ui_genclass_upcalls_install(neutral);
  const ui_layer* styles = ui_layer_find("styles");
  ASSERT_NE(styles, nullptr);
  styles->install();
  const ui_genclass_upcalls rows = ui_genclass_upcalls_current();
  ui_genclass_upcalls_install(saved);
  ASSERT_NE(rows.caption_style, neutral.caption_style);
  for (const Case& c : cases)
    EXPECT_EQ(rows.caption_style(c.code, c.flags), c.shown) << c.code << ": " << c.what;
}

}  // namespace
}  // namespace style_tests
