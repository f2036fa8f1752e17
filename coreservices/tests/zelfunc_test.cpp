#include <gtest/gtest.h>

#include <string>

#include "coreservices/zelfunc.h"
#include "cs_test_support.h"
#include "testkit/capture.h"

namespace {

int seven(int) { return 7; }
int eight(int) { return 8; }

template <typename F>
F as(zel_function f) {
  return reinterpret_cast<F>(f);
}

TEST(NamedFunctions, AnUnboundNameGivesAFunctionThatReturnsZero) {
  EXPECT_EQ(zel_is_bound("nobody"), 0);
  zel_function f = zel_call("nobody");
  EXPECT_EQ(f, zel_unbound_function());
  EXPECT_EQ(as<int (*)(int, int, const char*)>(f)(1, 2, "x"), 0);
  EXPECT_EQ(as<void* (*)()>(f)(), nullptr);
  EXPECT_EQ(as<long (*)(double, void*)>(f)(2.5, nullptr), 0);
  EXPECT_EQ(zel_call(nullptr), zel_unbound_function());
}

TEST(NamedFunctions, BindCallAndFirstBinderWins) {
  EXPECT_EQ(zel_bind("stop_action", reinterpret_cast<zel_function>(seven)), 1);
  EXPECT_EQ(zel_is_bound("stop_action"), 1);
  EXPECT_EQ(as<int (*)(int)>(zel_call("stop_action"))(0), 7);
  zvt::CaptureStd quiet(1);
  EXPECT_EQ(zel_bind("stop_action", reinterpret_cast<zel_function>(eight)), 0);
  EXPECT_EQ(quiet.text(), "") << "no warning without a run mode";
  EXPECT_EQ(as<int (*)(int)>(zel_call("stop_action"))(0), 7);

  RunModeScope mode(1958);
  zvt::CaptureStd warned(1);
  EXPECT_EQ(zel_bind("stop_action", reinterpret_cast<zel_function>(eight)), 0);
  EXPECT_EQ(warned.text(),
            "W : zel_bind : attempt to bind function \"stop_action\" , which is already bound\n");
  EXPECT_EQ(zel_bind(nullptr, reinterpret_cast<zel_function>(eight)), 0);
}

TEST(NamedFunctions, NamesAgreeInTheirFirstFortyCharacters) {
  const std::string fifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
  ASSERT_EQ(fifty.size(), 50u);
  EXPECT_EQ(zel_bind(fifty.c_str(), reinterpret_cast<zel_function>(seven)), 1);
  std::string forty = fifty.substr(0, 40);
  EXPECT_EQ(zel_is_bound(forty.c_str()), 1);
  EXPECT_EQ(as<int (*)(int)>(zel_call(forty.c_str()))(0), 7);
  EXPECT_EQ(zel_is_bound((forty + "zzz").c_str()), 1);
  EXPECT_EQ(zel_is_bound(fifty.substr(0, 39).c_str()), 0);
  EXPECT_EQ(zel_bind((forty + "other").c_str(), reinterpret_cast<zel_function>(eight)), 0);
}

TEST(NamedFunctions, UnboundCallWarnsInRunMode4321) {
  {
    RunModeScope mode(1958);
    zvt::CaptureStd quiet(1);
    zel_call("msg_put_in_trl");
    EXPECT_EQ(quiet.text(), "");
  }
  RunModeScope mode(4321);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zel_call("msg_put_in_trl"), zel_unbound_function());
  EXPECT_EQ(capture.text(),
            "W : zel_call : attempt to use  function \"msg_put_in_trl\" , which wasn't bound\n");
}

TEST(NamedFunctions, ANullFunctionIsBoundButCallsTheUnboundOne) {
  EXPECT_EQ(zel_bind("trl_comment_ws", nullptr), 1);
  EXPECT_EQ(zel_is_bound("trl_comment_ws"), 1);
  EXPECT_EQ(zel_call("trl_comment_ws"), zel_unbound_function());
}

TEST(NamedFunctions, ManyNames) {
  for (int i = 0; i < 3000; ++i) {
    std::string name = "fn_" + std::to_string(i * 7919 % 3001);
    ASSERT_EQ(zel_bind(name.c_str(), reinterpret_cast<zel_function>(i % 2 ? seven : eight)), 1);
  }
  for (int i = 0; i < 3000; ++i) {
    std::string name = "fn_" + std::to_string(i * 7919 % 3001);
    ASSERT_EQ(as<int (*)(int)>(zel_call(name.c_str()))(0), i % 2 ? 7 : 8) << name;
  }
  EXPECT_EQ(zel_is_bound("fn_3001"), 0);
}

}  // namespace
