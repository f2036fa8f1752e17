// Helpers of the kernel's tests: a recording option reader in place of the
// platform back end's, fresh message settings, captured error output and a
// fresh resource database.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "coreservices/runmode.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "msg/uimsg_internal.h"

/// An integer as the data argument of the database's operations.
inline const void* uik_int(int v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }

/// The options the fake reader answers, and the names it was asked for.
struct UikOptions {
  static std::map<std::string, std::string>& values() {
    static std::map<std::string, std::string> v;
    return v;
  }
  static std::vector<std::string>& asked() {
    static std::vector<std::string> a;
    return a;
  }
  static const char* read(const char* name) {
    asked().push_back(name);
    const auto it = values().find(name);
    return it != values().end() ? it->second.c_str() : nullptr;
  }
};

/// Puts the fake option reader in place with the given options and starts
/// the message settings afresh from them; puts the old reader back after.
class UikMsgScope {
 public:
  explicit UikMsgScope(std::initializer_list<std::pair<const char*, std::string>> options) {
    UikOptions::values().clear();
    for (const auto& [name, value] : options) UikOptions::values()[name] = value;
    UikOptions::asked().clear();
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = UikOptions::read;
    saved_ = ui_platform_upcalls_install(fake);
    _ui_msg_init();
    _ui_msg_clear_error();
  }
  ~UikMsgScope() {
    ui_platform_upcalls_install(saved_);
    UikOptions::values().clear();
    _ui_msg_init();  // back to the defaults for the next test
    _ui_msg_clear_error();
  }
  UikMsgScope(const UikMsgScope&) = delete;
  UikMsgScope& operator=(const UikMsgScope&) = delete;

 private:
  ui_platform_upcalls saved_{};
};

/// Sets a run mode for a scope, then interactive mode again.
class UikRunMode {
 public:
  explicit UikRunMode(int mode) { set_run_mode(mode); }
  ~UikRunMode() { set_run_mode(0); }
  UikRunMode(const UikRunMode&) = delete;
  UikRunMode& operator=(const UikRunMode&) = delete;
};

/// What body writes to standard error.
template <typename F>
std::string uik_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

/// A fresh database with every message of the toolkit printed.
class UikDbTest : public ::testing::Test {
 protected:
  UikDbTest() : messages_{{UI_MSG_AUDIENCE_OPTION, "HOOKWORM"}} {}
  void SetUp() override { ASSERT_EQ(db_initialize(29), 1); }
  void TearDown() override { db_terminate(); }

  /// The key at path, which must exist.
  static DBHandle key(const char* path) {
    const DBHandle k = db_key_by_name(path);
    EXPECT_NE(k, DB_HANDLE_ERROR) << path;
    return k;
  }
  /// The names of key's children in order.
  static std::string child_names(DBHandle parent) {
    std::string names;
    for (DBHandle c = db_first_subkey(parent); c != DB_HANDLE_ERROR; c = db_next_subkey(parent, c)) {
      names += db_key_name(c);
    }
    return names;
  }

 private:
  UikMsgScope messages_;
};
