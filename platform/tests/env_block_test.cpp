/*
 * Checks that an environment block is a complete snapshot, separate from the live variables. The
 * helpers split a block into its texts and those into names and values; one test compares them
 * with the single-variable calls, the other takes blocks while a second thread keeps writing. The
 * tests change the process's real environment and remove their variables at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plat/env.h"
#include "plat/env_block.h"

namespace {

// The block's texts, split at their zeros.
std::vector<std::string> texts_of(const char* block) {
  std::vector<std::string> out;
  // An empty text ends the block. The step uses the text just stored: "A=1" moves p by 3 + 1, past
  // its zero.
  for (const char* p = block; *p != '\0'; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

std::map<std::string, std::string> variables_of(const char* block) {
  std::map<std::string, std::string> out;
  for (const std::string& t : texts_of(block)) {
    // The first equals sign divides, so "ZV_BLOCK_A=one=two" keeps "one=two" as its value.
    const size_t eq = t.find('=');
    EXPECT_NE(eq, std::string::npos) << t;
    out[t.substr(0, eq)] = t.substr(eq + 1);
  }
  return out;
}

TEST(EnvironmentBlock, HoldsEveryVariableAsSetAndKeepsItsCopy) {
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_BLOCK_A", "one=two"));
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_BLOCK_EMPTY", ""));
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_BLOCK_GONE", nullptr));
  LPSTR block = GetEnvironmentStringsA();
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_BLOCK_A", "changed"));
  const auto vars = variables_of(block);
  EXPECT_EQ(vars.at("ZV_BLOCK_A"), "one=two") << "the copy stays as taken";
  EXPECT_EQ(vars.at("ZV_BLOCK_EMPTY"), "");
  EXPECT_EQ(vars.count("ZV_BLOCK_GONE"), 0u);
  // Every variable of the block reads back through the variable calls.
  for (const auto& [name, value] : vars) {
    // This one was changed after the block was taken, so the two differ on purpose.
    if (name == "ZV_BLOCK_A") continue;
    char buffer[8192];
    const DWORD n = GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
    ASSERT_LT(n, sizeof buffer) << name;
    EXPECT_EQ(std::string(buffer, n), value) << name;
  }
  EXPECT_TRUE(FreeEnvironmentStringsA(block));
  EXPECT_FALSE(FreeEnvironmentStringsA(nullptr));
  SetEnvironmentVariableA("ZV_BLOCK_A", nullptr);
  SetEnvironmentVariableA("ZV_BLOCK_EMPTY", nullptr);
}

TEST(EnvironmentBlock, CopiesWholeTextsWhileAnotherThreadSets) {
  std::thread writer([] {
    // The two values differ in length and letters, so a text copied halfway through a change would
    // match neither.
    for (int i = 0; i < 2000; ++i) SetEnvironmentVariableA("ZV_BLOCK_RACE", (i % 2) ? "odd-value" : "even");
  });
  for (int i = 0; i < 200; ++i) {
    LPSTR block = GetEnvironmentStringsA();
    ASSERT_NE(block, nullptr);
    for (const std::string& t : texts_of(block)) {
      if (t.rfind("ZV_BLOCK_RACE=", 0) == 0) {
        EXPECT_TRUE(t == "ZV_BLOCK_RACE=odd-value" || t == "ZV_BLOCK_RACE=even") << t;
      }
    }
    FreeEnvironmentStringsA(block);
  }
  // The writer must be done before the removal, or it could set the variable again.
  writer.join();
  SetEnvironmentVariableA("ZV_BLOCK_RACE", nullptr);
}

}  // namespace
