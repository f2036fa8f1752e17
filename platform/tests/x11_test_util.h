// A suite with an X server of its own: the test kit's Xvfb on a small
// screen, and xprobe beside it.
#pragma once

#include <gtest/gtest.h>

#include "testkit/xserver.h"
#include "wm_test_util.h"

namespace wmt {

/// The fixture's base (Suite: the fixture itself, so each suite has its
/// server); its cases skip where Xvfb is not installed, and a SetUp of the
/// suite's own goes on only when IsSkipped() is false.
template <class Suite>
class OwnXServer : public WmTest {
 protected:
  static void SetUpTestSuite() { x_.start("-screen 0 640x480x24", ZV_XPROBE); }
  static void TearDownTestSuite() { x_.stop(); }

  void SetUp() override {
    if (!x_.running()) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    WmTest::SetUp();
  }

  static inline zvt::XServer x_;
};

}  // namespace wmt
