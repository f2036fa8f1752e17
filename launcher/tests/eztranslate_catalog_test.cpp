// EzTranslate over a loaded message catalog: the formatted message, one
// trailing carriage return dropped; unknown identifiers give the default.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coreservices/msg.h"
#include "ezutil.h"
#include "intl/i18n.h"
#include "testkit/tempdir.h"

namespace {

// A scratch directory that is the current directory: the catalogs are
// looked for there first.
class EzCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  void Write(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }

  zvt::TempDir dir_{"ezcatalog"};
  std::filesystem::path old_;
};

// An "#ID-based" catalog file with file ID `id`: the 92-byte header (tag, a
// blank, four fields of 20 characters, CR LF), one index line per message,
// the messages each ending in a zero.
std::string id_file(int id, const std::vector<const char*>& messages) {
  constexpr long kBase = 1000;
  std::string block;
  std::string lines;
  for (const char* m : messages) {
    lines += std::to_string(kBase + 91 + static_cast<long>(block.size())) + "\n";
    block += m;
    block.push_back('\0');
  }
  char header[128];
  std::snprintf(header, sizeof header, "%s %20ld%20ld%20ld%-20s\r\n", "#ID-based",
                static_cast<long>(messages.size()) - 1, static_cast<long>(block.size()), kBase,
                std::to_string(id).c_str());
  return std::string(header, 92) + lines + block;
}

// The launcher's no-configuration box: file 87, messages 7 and 6 (the
// identifier's low 12 bits number the message; the 8 above them are not
// part of the lookup).
constexpr int kTitle = 91537415;
constexpr int kText = 91553798;

TEST_F(EzCatalog, TranslatesAndFormatsFromTheCatalog) {
  i18n_static_start();
  std::vector<const char*> messages(9, "filler");
  messages[7] = "%0s start-up\r";
  messages[6] = "No configuration of %0s found \xE2\x9C\x93";
  Write("launch.msg", id_file(87, messages));
  Write("qsvmsg.ndx", "launch.msg\n");
  msg_init(u"qsvmsg.ndx");
  EXPECT_EQ(std::u16string(EzTranslate(kTitle, "", "Zelvo")), u"Zelvo start-up");
  EXPECT_EQ(std::u16string(EzTranslate(kText, "", "Zelvo")), u"No configuration of Zelvo found \u2713");
  EXPECT_EQ(std::u16string(EzTranslate((87 << 20) | 40, "fallback %s", "Zelvo")), u"fallback %s");
  EXPECT_EQ(std::u16string(EzTranslate((12 << 20) | 1, "no such file")), u"no such file");
}

}  // namespace
