#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coreservices/expand.h"
#include "intl/i18n.h"
#include "plat/env.h"

namespace {

struct Buffer {
  std::vector<WCHAR> units;
  size_t size;  // what the caller declares
  Buffer(const std::u16string& text, size_t declared, size_t guard = 8)
      : units(declared + guard, u'#'), size(declared) {
    std::copy(text.begin(), text.end(), units.begin());
    units[text.size()] = 0;
  }
  WCHAR* data() { return units.data(); }
  std::u16string text() const { return std::u16string(units.data()); }
  bool guard_intact() const {
    for (size_t i = size; i < units.size(); ++i)
      if (units[i] != u'#') return false;
    return true;
  }
};

struct ExpandCase {
  const char16_t* text;
  std::u16string expanded;
};

TEST(ExpandEnvVars, ReplacesReferencesByValues) {
  SetEnvironmentVariableA("HOME", "C:/u");
  SetEnvironmentVariableA("ZV_A_1", "one");
  SetEnvironmentVariableA("ZV_EMPTY", "");
  SetEnvironmentVariableA("ZV_UNSET", nullptr);
  for (const ExpandCase& c : {ExpandCase{u"path=$HOME/x", u"path=C:/u/x"},
                        ExpandCase{u"$ZV_A_1.$ZV_A_1", u"one.one"},
                        ExpandCase{u"a$ZV_EMPTY|b", u"a|b"},
                        ExpandCase{u"a$ZV_UNSET|b", u"a|b"},
                        ExpandCase{u"cost $", u"cost "},
                        ExpandCase{u"$$HOME", u"C:/u"},
                        ExpandCase{u"$-x", u"-x"},
                        ExpandCase{u"no references", u"no references"}}) {
    Buffer b(c.text, 256);
    EXPECT_EQ(zel_expand_env_vars(b.data(), b.size), b.data()) << std::string(c.text, c.text + 3);
    EXPECT_EQ(b.text(), c.expanded);
  }
  SetEnvironmentVariableA("HOME", nullptr);
  Buffer b(u"path=$HOME/x", 64);
  EXPECT_EQ(zel_expand_env_vars(b.data(), b.size), b.data());
  EXPECT_EQ(b.text(), u"path=/x");
}

TEST(ExpandEnvVars, NullAndEmptyTexts) {
  EXPECT_EQ(zel_expand_env_vars(nullptr, 10), nullptr);
  WCHAR empty[4] = {0};
  EXPECT_EQ(zel_expand_env_vars(empty, 4), nullptr);
}

TEST(ExpandEnvVars, NeverWritesPastTheBuffer) {
  SetEnvironmentVariableA("ZV_V", "12345");
  // "x=12345" needs 8 units with its terminator.
  Buffer fits(u"x=$ZV_V", 8);
  EXPECT_NE(zel_expand_env_vars(fits.data(), fits.size), nullptr);
  EXPECT_EQ(fits.text(), u"x=12345");
  EXPECT_TRUE(fits.guard_intact());

  SetEnvironmentVariableA("ZV_W", "123456");
  Buffer short_by_one(u"x=$ZV_W", 8);
  EXPECT_EQ(zel_expand_env_vars(short_by_one.data(), short_by_one.size), nullptr);
  EXPECT_EQ(short_by_one.text(), u"x=$ZV_W") << "left unchanged";
  EXPECT_TRUE(short_by_one.guard_intact());

  // A value that repeats beyond the 2,048-unit working buffer.
  SetEnvironmentVariableA("ZV_LONG", std::string(200, 'v').c_str());
  std::u16string many;
  for (int i = 0; i < 11; ++i) many += u"$ZV_LONG";
  Buffer big(many, 4096);
  EXPECT_EQ(zel_expand_env_vars(big.data(), big.size), nullptr);
  EXPECT_EQ(big.text(), many);
  Buffer ten(many.substr(0, 80), 4096);
  EXPECT_NE(zel_expand_env_vars(ten.data(), ten.size), nullptr);
  EXPECT_EQ(ten.text().size(), 2000u);
}

TEST(ExpandEnvVars, ValuesAndNamesAreCutAt259) {
  SetEnvironmentVariableA("ZV_HUGE", std::string(400, 'h').c_str());
  Buffer b(u"[$ZV_HUGE]", 1024);
  ASSERT_NE(zel_expand_env_vars(b.data(), b.size), nullptr);
  EXPECT_EQ(b.text(), u"[" + std::u16string(259, u'h') + u"]");

  // The 260th name character is text again.
  std::string name(259, 'N');
  SetEnvironmentVariableA(name.c_str(), "value");
  Buffer n(u"$" + std::u16string(259, u'N') + u"N!", 1024);
  ASSERT_NE(zel_expand_env_vars(n.data(), n.size), nullptr);
  EXPECT_EQ(n.text(), u"valueN!");
}

TEST(ExpandEnvVars, NonAsciiValues) {
  i18n_static_start();  // as the program's static initialisers do: UTF-8 native text
  SetEnvironmentVariableA("ZV_UMLAUT", "\xC3\xA4rger \xE2\x82\xAC");  // "ärger €"
  Buffer b(u"<$ZV_UMLAUT>", 64);
  ASSERT_NE(zel_expand_env_vars(b.data(), b.size), nullptr);
  EXPECT_EQ(b.text(), u"<\u00E4rger \u20AC>");
}

TEST(TrailVariables, LinesPassUnchanged) {
  for (const char16_t* line : {u"~ Activate `main` `${FILE}`", u"${", u"${unterminated", u"$x ${}"}) {
    std::u16string copy = line;
    trl_substitute_variables(copy.data(), 12);
    EXPECT_EQ(copy, line);
  }
  trl_substitute_variables(nullptr, 1);
}

}  // namespace
