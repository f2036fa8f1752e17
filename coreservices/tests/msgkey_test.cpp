// The key table: hash, loose matching, placement and growth, lookups with
// their run-mode decorations, and pseudo-translation.
#include <string>

#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "cs_test_support.h"
#include "msg_internal.h"
#include "msg_test_support.h"
#include "testkit/capture.h"
#include "testkit/env.h"
#include "testkit/fatal.h"

namespace {

// Drives the key table without catalog files. A table test gives the table its slots with
// msg_hash_resize, and put then claims a slot from msg_getplace and stores the bare pointers in
// it, so keys and messages must live as long as the table is searched. Lookups go through find,
// which asks for no missing-key report, or directly to msg_find_by_key where the report is the
// subject. The pseudo-translation tests need no table: they pass text and a capacity to
// msg_pseudo_translate and compare the buffer.
void put(const char16_t* key, const char16_t* message) {
  msg_slot* slot = msg_getplace(u"test", key, 1);
  ASSERT_NE(slot, nullptr);
  slot->key = const_cast<WCHAR*>(key);
  slot->message = const_cast<WCHAR*>(message);
}

// Keys that differ in case, punctuation or a %C prefix must share a hash, as "Open File" and
// "%CPOpen file" do with 35824; otherwise a lookup would start probing at a slot that does not
// lead to the stored key.
TEST(MsgKey, HashCountsLettersAndDigitsOnly) {
  // Values from an independent model of the hash.
  const std::pair<const char16_t*, unsigned> cases[] = {
      {u"ab", 4196},           {u"Open File", 35824}, {u"open file:", 35824},
      {u"%CPOpen file", 35824}, {u"Cancel", 21958},    {u"Save %0s now", 30293},
      {u"%1d files", 17146},    {u"x", 2160},          {u"Ok", 4673},
  };
  for (const auto& [key, hash] : cases) EXPECT_EQ(msg_key_hash(key), hash) << (const char*)key;
}

TEST(MsgKey, MatchingIgnoresCasePunctuationAndConversions) {
  struct Case {
    const char16_t* stored;
    const char16_t* wanted;
    bool match;
  };
  // The digit of a conversion does not count, so %0s equals %1s. Keys without a letter or digit
  // are the exception: their punctuation is compared, so "..." differs from "..".
  const Case cases[] = {
      {u"open file:", u"Open File", true},   {u"OPEN-FILE", u"Open File", true},
      {u"%CPOpen file", u"Open File", true}, {u"Open files", u"Open File", false},
      {u"Open", u"Open File", false},        {u"Save %0s now", u"Save %1s now", true},
      {u"...", u"...", true},                {u"...", u"..", false},
      {u"", u"", true},                      {u"Caf\u00E9", u"caf\u00E9", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(msg_keys_match(c.stored, c.wanted), c.match ? 1 : 0)
        << std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)).size();
}

TEST(MsgKey, ClassesAndTheirTags) {
  const std::pair<int, const char*> tags[] = {{-1, "U:"}, {'P', "P:"}, {'I', "I:"}, {'W', "W:"},
                                              {'E', "E:"}, {'C', "C:"}, {'D', "D:"}, {'L', "L:"},
                                              {'Q', "Q:"}, {'Z', "U:"}};
  for (const auto& [letter, tag] : tags) EXPECT_STREQ(msg_class_tag(letter), tag);
}

TEST(MsgKey, LookupsBeforeStartUpAreReported) {
  zvt::CaptureStd out(1);
  EXPECT_EQ(msg_find_by_key(u"Open", nullptr, 1), nullptr);
  EXPECT_EQ(out.text(), "Message DB wasn't loaded.\nMessage not found : Open\nPlease check text tree.\n");
}

using MsgTable = MsgDir;

TEST_F(MsgTable, PlacementFindsTheFirstOfEqualKeysAndTheClass) {
  ASSERT_EQ(msg_hash_resize(7), 1);
  put(u"%CPOpen file", u"first");
  put(u"open-file", u"second");
  put(u"%CECannot save", u"error");
  int msg_class = 0;
  // Both open-file keys hash alike, so the second sits behind the first on the probe path and is
  // not reached.
  EXPECT_EQ(find(u"Open File", &msg_class), u"first");
  EXPECT_EQ(msg_class, 'P');
  EXPECT_EQ(find(u"cannot save", &msg_class), u"error");
  EXPECT_EQ(msg_class, 'E');
  EXPECT_EQ(find(u"nothing", &msg_class), u"<null>");
  EXPECT_EQ(msg_class, -1);
  EXPECT_FALSE(ErrorLogExists());
}

TEST_F(MsgTable, ADuplicateIsReportedInARunMode) {
  ASSERT_EQ(msg_hash_resize(7), 1);
  RunModeScope mode(1);
  put(u"Open file", u"first");
  zvt::CaptureStd out(1);
  put(u"OPEN FILE", u"second");
  EXPECT_EQ(out.text(), "Duplicate message: 'OPEN FILE'\n");
  msg_errlog_close();
  EXPECT_EQ(ReadErrorLog(), "\nDuplicate Message: on line 1 in file test\n  OPEN FILE\n");
}

TEST_F(MsgTable, TheTableGrowsAndKeepsEveryPair) {
  ASSERT_EQ(msg_hash_resize(3), 1);
  msg_globals().string_count = 100;
  std::vector<std::u16string> keys, messages;
  for (int i = 0; i < 60; ++i) {
    keys.push_back(u"key number " + std::u16string(1, u'a' + i % 26) + std::u16string(1, u'a' + i / 26));
    messages.push_back(u"message " + keys.back());
  }
  // Starts once both vectors are complete, since a push_back could move the strings whose c_str()
  // the slots hold.
  for (int i = 0; i < 60; ++i) put(keys[i].c_str(), messages[i].c_str());
  EXPECT_GT(msg_hash_size(), 60);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(find(keys[i].c_str()), messages[i]);
}

TEST_F(MsgTable, AFullTableGrowsEvenWhenTheCountsSayItIsBigEnough) {
  ASSERT_EQ(msg_hash_resize(2), 1);
  put(u"one", u"1");
  put(u"two", u"2");
  // Two slots are full by now, so this key forces growth, and the old pairs have to be placed anew
  // by their hashes.
  put(u"three", u"3");
  EXPECT_GE(msg_hash_size(), 3);
  EXPECT_EQ(find(u"three"), u"3");
  EXPECT_EQ(find(u"one"), u"1");
}

TEST_F(MsgTable, ATableOfNoSlotsFindsNothing) {
  ASSERT_EQ(msg_hash_resize(0), 1);
  int msg_class = 5;
  EXPECT_EQ(msg_find_by_key(u"anything", &msg_class, 0), nullptr);
  EXPECT_EQ(msg_class, -1);
  EXPECT_EQ(msg_getplace(u"f", u"k", 1), nullptr);
}

TEST_F(MsgTable, RunModesDecorateTheResult) {
  ASSERT_EQ(msg_hash_resize(11), 1);
  put(u"Cancel", u"Cancel");
  put(u"%CEBad input", u"The input is bad");
  {
    RunModeScope mode(43);
    EXPECT_EQ(find(u"cancel"), u"hash-based_Cancel");
  }
  {
    RunModeScope mode(6742571);
    EXPECT_EQ(find(u"bad input"), u"E:The input is bad");
    EXPECT_EQ(find(u"cancel"), u"U:Cancel");
  }
  {
    RunModeScope mode(744);
    EXPECT_EQ(find(u"cancel"), u"[C\u00E1nc\u00E9l]");
  }
  EXPECT_EQ(find(u"cancel"), u"Cancel");
}

TEST_F(MsgTable, NarrowLookup) {
  ASSERT_EQ(msg_hash_resize(11), 1);
  put(u"Caf\u00E9", u"Kaffee \u2615");
  EXPECT_STREQ(msg_find_by_narrow_key("caf\xC3\xA9"), "Kaffee \xE2\x98\x95");
  EXPECT_EQ(msg_find_by_narrow_key("tea"), nullptr);
  // A long message is cut at a whole character: 259 of these fit in 779 bytes.
  static const std::u16string long_message(400, u'\u4E2D');
  // The slot keeps this pointer until TearDown, after the test body's locals are gone, hence the
  // static string. A 260th character would need 780 bytes.
  put(u"long", long_message.c_str());
  std::string expected;
  for (int i = 0; i < 259; ++i) expected += "\xE4\xB8\xAD";
  EXPECT_EQ(std::string(msg_find_by_narrow_key("long")), expected);
}

std::u16string g_trail;
void trail_comment(const WCHAR* text) { g_trail += std::u16string(text) + u"|"; }

TEST_F(MsgTable, FoundEntriesGoToTheTrailWhenAsked) {
  // The binding and db_to_trail would stay set for later tests. The trail shows the stored key,
  // Open, not the wanted one, open.
  ZVT_IN_FRESH_PROCESS({
    zel_bind("trl_comment_ws", reinterpret_cast<zel_function>(trail_comment));
    msg_globals().db_to_trail = true;
    ASSERT_EQ(msg_hash_resize(11), 1);
    put(u"Open", u"\u00D6ffnen");
    EXPECT_EQ(find(u"open"), u"\u00D6ffnen");
    EXPECT_EQ(g_trail, u"MSG_DB KEY Open|MSG_DB MSG \u00D6ffnen|");
  });
}

TEST_F(MsgTable, AMissingKeyIsReportedInARunMode) {
  ASSERT_EQ(msg_hash_resize(11), 1);
  RunModeScope mode(1);
  zvt::CaptureStd out(1);
  EXPECT_EQ(msg_find_by_key(u"Gone", nullptr, 1), nullptr);
  EXPECT_EQ(out.text(),
            "MISSING_TRANS_ENTRY:Item 'Gone' is missing from the language version of hash-based "
            "message lookup (INFO MESSAGE)\n");
  msg_errlog_close();
  EXPECT_EQ(ReadErrorLog(), "Message 'Gone' not found.\n");
}

// ---- pseudo-translation -----------------------------------------------------

std::u16string pseudo(const char16_t* text, int capacity, int* result = nullptr) {
  WCHAR buffer[512];
  const int r = msg_pseudo_translate(buffer, text, capacity);
  if (result != nullptr) *result = r;
  return buffer;
}

TEST(MsgPseudo, VowelsBracketsAndTail) {
  int r = -1;
  EXPECT_EQ(pseudo(u"Cancel", 100, &r), u"[C\u00E1nc\u00E9l]");
  EXPECT_EQ(r, 1);
  // 21 characters: t = 4, three tail characters.
  EXPECT_EQ(pseudo(u"Select a model please", 100),
            u"[S\u00E9l\u00E9ct \u00E1 m\u00F3d\u00E9l pl\u00E9\u00E1s\u00E9\u30BD\u2116\u5341]");
  EXPECT_EQ(pseudo(u"AEIOU aeiou xyz", 100).substr(0, 16),
            u"[\u00C1\u00C9\u00CD\u00D3\u00DA \u00E1\u00E9\u00ED\u00F3\u00FA xyz");
}

TEST(MsgPseudo, MarkupAndConversionsKeepTheirLetters) {
  // Leading blanks and a leading tag stay before the bracket, and letters in tags and conversions
  // are untouched. An unclosed < is plain text, so the vowels after it change.
  EXPECT_EQ(pseudo(u"  <b>Open</b> %0s a", 100), u"  <b>[\u00D3p\u00E9n</b> %0s \u00E1\u30BD\u2116\u5341]");
  EXPECT_EQ(pseudo(u"<not a tag", 100).substr(0, 6), u"[<n\u00F3t ");
}

TEST(MsgPseudo, TheTailGoesBeforeTheSeparator) {
  // The tail length follows all 19 characters: "Saved." alone is as short as "Cancel", which gets
  // no tail.
  EXPECT_EQ(pseudo(u"Saved.|||file saved", 100), u"[S\u00E1v\u00E9d.\u30BD\u2116\u5341]|||file saved");
}

TEST(MsgPseudo, AnswerWordsAndSmallCapacities) {
  int r = -1;
  EXPECT_EQ(pseudo(u"yes", 100, &r), u"YES");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(pseudo(u"SPG ANSWER NO", 100, &r), u"NO");
  EXPECT_EQ(r, 0);
  // "Cancel" needs 6 characters, two brackets and a terminator, 9 in all. With 8 the brackets are
  // dropped, and with 4 the text is cut to three characters.
  EXPECT_EQ(pseudo(u"Cancel", 8, &r), u"C\u00E1nc\u00E9l");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(pseudo(u"Cancel", 9), u"[C\u00E1nc\u00E9l]");
  EXPECT_EQ(pseudo(u"Cancel", 4), u"C\u00E1n");
  WCHAR same[64] = u"Open file";
  // Source and target are the same buffer, and the opening bracket moves each character one place
  // on, so source text must not be overwritten before it is read.
  msg_pseudo_translate(same, same, 64);
  EXPECT_EQ(std::u16string(same), u"[\u00D3p\u00E9n f\u00EDl\u00E9\u30BD]");
}

TEST(MsgPseudo, TheTailComesFromTheEnvironment) {
  // Both characters of the variable are used where the built-in tail gives three for the same
  // text.
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PIGLATIN_TAIL", "\xC3\x9F" "x");
    EXPECT_EQ(pseudo(u"Select a model please", 100),
              u"[S\u00E9l\u00E9ct \u00E1 m\u00F3d\u00E9l pl\u00E9\u00E1s\u00E9\u00DFx]");
  });
}

}  // namespace
