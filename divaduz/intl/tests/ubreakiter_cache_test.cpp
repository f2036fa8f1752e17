// Break iterators by language and kind, and their cache.
#include <gtest/gtest.h>

#include <vector>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/ubreakiter.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"

namespace {

class BreakIter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL"}) SetEnvironmentVariableA(v, nullptr);
    i18n_static_start();
  }
};

std::vector<int32_t> boundaries(btkUBreakIter* it) {
  std::vector<int32_t> b;
  for (int32_t p = btk_ubreakiter_first(it); p != UBRK_DONE; p = btk_ubreakiter_next(it))
    b.push_back(p);
  return b;
}

TEST_F(BreakIter, WordsLinesAndCharacters) {
  btkUBreakIter* it = nullptr;
  ASSERT_EQ(btk_ubreakiter_open(&it, 0, 1), 0);
  const WCHAR text[] = u"Hello, big world.";
  ASSERT_EQ(btk_ubreakiter_set_text(it, text), 0);
  EXPECT_EQ(boundaries(it), (std::vector<int32_t>{0, 5, 6, 7, 10, 11, 16, 17}));
  EXPECT_EQ(btk_ubreakiter_following(it, 8), 10);
  EXPECT_EQ(btk_ubreakiter_close(&it), 1);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(btk_ubreakiter_close(&it), 0);

  // Characters: a pair and a combining mark stay with their base.
  ASSERT_EQ(btk_ubreakiter_open(&it, 4, 0), 0);  // German
  const WCHAR chars[] = u"a\U0001F600e\u0301";
  ASSERT_EQ(btk_ubreakiter_set_text(it, chars), 0);
  EXPECT_EQ(boundaries(it), (std::vector<int32_t>{0, 1, 3, 5}));
  // New text replaces the old.
  const WCHAR two[] = u"xy";
  ASSERT_EQ(btk_ubreakiter_set_text(it, two), 0);
  EXPECT_EQ(boundaries(it), (std::vector<int32_t>{0, 1, 2}));
  btk_ubreakiter_close(&it);
}

TEST_F(BreakIter, IteratorsComeBackToTheirSlot) {
  btkUBreakIter* a = nullptr;
  ASSERT_EQ(btk_ubreakiter_open(&a, 2, 2), 0);  // Japanese lines
  const WCHAR text[] = u"\u65E5\u672C\u8A9E\u306E\u6587";
  ASSERT_EQ(btk_ubreakiter_set_text(a, text), 0);
  UBreakIterator* icu = a->Iter();
  EXPECT_EQ(intl::g_languages[2].breaks[2], nullptr);  // in use
  btk_ubreakiter_close(&a);
  EXPECT_EQ(intl::g_languages[2].breaks[2], icu);
  // Two at once: the second opens its own; one goes back, one is closed.
  btkUBreakIter* b = nullptr;
  btkUBreakIter* c = nullptr;
  ASSERT_EQ(btk_ubreakiter_open(&b, 2, 2), 0);
  ASSERT_EQ(btk_ubreakiter_open(&c, 2, 2), 0);
  EXPECT_EQ(b->Iter(), icu);
  EXPECT_NE(c->Iter(), icu);
  btk_ubreakiter_close(&b);
  btk_ubreakiter_close(&c);
  EXPECT_EQ(intl::g_languages[2].breaks[2], icu);
  // Language 0 and unknown languages use the current language's slots.
  ASSERT_EQ(btk_ubreakiter_open(&a, 99, 3), 0);
  btk_ubreakiter_close(&a);
  EXPECT_NE(intl::g_languages[0].breaks[3], nullptr);
}

TEST_F(BreakIter, BadArguments) {
  btkUBreakIter* it = nullptr;
  EXPECT_EQ(btk_ubreakiter_open(nullptr, 1, 1), 35);
  EXPECT_EQ(btk_ubreakiter_open(&it, 1, 4), 35);
  EXPECT_EQ(btk_ubreakiter_open(&it, 1, -1), 35);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(btk_ubreakiter_first(nullptr), UBRK_DONE);
  EXPECT_EQ(btk_ubreakiter_set_text(nullptr, u"x"), 35);
}

}  // namespace
