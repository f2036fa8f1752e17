// The rich-text tests that measure: the system's first font on the
// display type of the case, and a text information without a style part.
#pragma once

#include <gtest/gtest.h>

#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uistyles/richtext.h"

namespace rtt {

class FontTest : public style_tests::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    info_.style_part = -1;
  }
  DBHandle font_ = DB_HANDLE_ERROR;
  ui_text_info_t info_{};
};

}  // namespace rtt
