// EzTranslate: the default text while the catalogs hold no message, one
// result per thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ezutil.h"
#include "intl/i18n.h"

namespace {

TEST(EzTranslate, AnUnknownMessageGivesTheDefaultTextAsWideText) {
  i18n_static_start();
  EXPECT_EQ(std::u16string(EzTranslate(91537415, "", "Zelvo")), u"");
  EXPECT_EQ(std::u16string(EzTranslate(91553798, "No configuration for %s", "Zelvo")), u"No configuration for %s");
  EXPECT_EQ(std::u16string(EzTranslate(1, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80")),
            u"Gr\u00F6\u00DFe \u2713 \U0001F600");
}

TEST(EzTranslate, EachThreadKeepsItsOwnResult) {
  const char16_t* mine = EzTranslate(7, "main thread");
  std::u16string theirs;
  std::thread other([&theirs] { theirs = EzTranslate(7, "other thread"); });
  other.join();
  EXPECT_EQ(std::u16string(mine), u"main thread");
  EXPECT_EQ(theirs, u"other thread");
}

}  // namespace
