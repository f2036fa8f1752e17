// EzTranslate over a loaded message catalog: the formatted message, one
// trailing carriage return dropped; unknown identifiers give the default.
#include <gtest/gtest.h>

#include <string>

#include "../../coreservices/tests/msg_test_support.h"
#include "coreservices/msg.h"
#include "ezutil.h"
#include "intl/i18n.h"

namespace {

using EzCatalog = MsgDir;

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
