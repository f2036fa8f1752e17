// Helpers of the network tests: the run time held for a test, and a
// connected pair of socket streams over loopback.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/btksockstream.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace net_test {

/// Holds the run time (the wrapper table) and takes every hook away at the end.
class RunTime : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rtlcore_acquire(), 0); }
  void TearDown() override {
    btk_wrappers_restore();
    rtlcore_release();
  }
  /// The functions in force before any hook.
  static btk_wrapper_record Base() {
    btk_wrapper_record base{};
    btk_wrappers_current(&base);
    return base;
  }
};

/// A client stream connected to a server stream that the listener accepted.
struct StreamPair {
  btkServerSocket server;
  btkSocketStream client;
  btkSocketStream peer;

  /// False (with a test failure) when any step fails.
  bool Connect() {
    EXPECT_TRUE(server.Listen(0, "localhost"));
    EXPECT_GT(server.Port(), 0);
    if (!client.Connect(btkNetAddress(server.Port(), "localhost"), btkTimeVal{10, 0})) {
      ADD_FAILURE() << "connect to port " << server.Port() << ": " << WSAGetLastError();
      return false;
    }
    if (!server.AcceptStream(peer, btkTimeVal{10, 0})) {
      ADD_FAILURE() << "accept";
      return false;
    }
    return true;
  }
};

/// A port on 127.0.0.1 that nothing listens on (bound once, then let go).
inline int free_port() {
  btkAcceptSocket s;
  if (!s.ListenOn(0, AF_INET, "localhost")) return -1;
  return s.LocalPort();
}

}  // namespace net_test
