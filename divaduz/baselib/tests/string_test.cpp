// The shared string: sharing and copy on write (also across threads),
// multibyte positions, searches, fields, patterns, Replace, numbers,
// formatting, conversions and streams.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btkstring.h"
#include "intl/i18n.h"
#include "plat/env.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"

namespace {

// Passes on the first figure of memmgr_statistics and drops the other three. The tests compare two
// readings, so blocks held elsewhere in the process cancel out as long as nothing else allocates
// in between.
long live_blocks() {
  long blocks = 0;
  size_t bytes = 0, with_overhead = 0, peak = 0;
  memmgr_statistics(&blocks, &bytes, &with_overhead, &peak);
  return blocks;
}

// Unicode mode: native text is UTF-8 and the multibyte rules follow it.
class Utf8 : public testing::Test {
 protected:
  void SetUp() override {
    // A null value deletes the variable. This comes before i18n_static_start so that the start
    // does not depend on what the machine running the tests has set.
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"}) SetEnvironmentVariableA(v, nullptr);
    i18n_static_start();
  }
  void TearDown() override { i18n_static_stop(); }
};

TEST(StringSharing, CopiesShareUntilOneChanges) {
  btkString a("abc");
  btkString b(a);
  btkString c;
  c = a;
  // EXPECT_EQ on two char pointers compares addresses, which is how these tests prove sharing;
  // EXPECT_STREQ compares the characters.
  EXPECT_EQ(a.Text(), b.Text());
  EXPECT_EQ(a.Text(), c.Text());
  EXPECT_EQ(a.UseCount(), 3);
  // With three users the buffer may not be written, so b moves to a block of its own. The count of
  // the old one falls from 3 to 2, leaving a and c on it.
  b.Append('d');
  EXPECT_STREQ(b.Text(), "abcd");
  EXPECT_EQ(b.UseCount(), 1);
  EXPECT_NE(b.Text(), a.Text());
  EXPECT_EQ(a.UseCount(), 2);
  EXPECT_STREQ(a.Text(), "abc");
  EXPECT_STREQ(c.Text(), "abc");
  // The assignment moves one user across: c leaves the buffer of a (2 to 1) and joins that of b (1
  // to 2).
  c = b;
  EXPECT_EQ(a.UseCount(), 1);
  EXPECT_EQ(b.UseCount(), 2);
}

TEST(StringSharing, EmptyTextsAreSharedAndNeverReleased) {
  btkString null;
  EXPECT_TRUE(null.IsEmpty());
  EXPECT_STREQ(null.Text(), "");
  btkString s("abc");
  // Read after s has its block, so that the drop of exactly one below is that block being given
  // back.
  const long before = live_blocks();
  s.Resize(0);
  EXPECT_TRUE(s.IsSharedEmpty());
  EXPECT_EQ(live_blocks(), before - 1);
  // The shared empty text keeps no count of users. The copy and the assignment in the block below
  // therefore come and go without a release, and the text must still be usable after both are
  // destroyed.
  EXPECT_EQ(s.UseCount(), 0);
  {
    btkString copy(s);
    btkString other;
    other = s;
    EXPECT_TRUE(other.IsSharedEmpty());
  }
  EXPECT_TRUE(btk_empty_string().IsSharedEmpty());
  EXPECT_EQ(btk_empty_string().Text(), s.Text());
  EXPECT_EQ(btk_empty_wstring().Length(), 0);
  // Emptying results take the shared text and give their buffer back.
  btkString t("xx");
  // Replaces from the first occurrence with no limit (-1), so both characters go. The block of t
  // raised the count back to the earlier reading, and giving it back brings it to one less again.
  t.Replace("x", "", 1, -1);
  EXPECT_TRUE(t.IsSharedEmpty());
  EXPECT_EQ(live_blocks(), before - 1);
}

TEST(StringSharing, ShrinkingAPrivateBufferKeepsTheBlock) {
  btkString s("abcdef");
  const char* block = s.Text();
  s.Resize(2);
  EXPECT_EQ(s.Text(), block);
  EXPECT_STREQ(s.Text(), "ab");
  EXPECT_EQ(s.Length(), 2);
  // Growing again shows zeros, not the old characters.
  s.Resize(5);
  EXPECT_EQ(s.Length(), 5);
  // Six characters are compared: the two kept, three zeros from growing, and the terminator. The
  // explicit length matters, since a plain conversion would stop at the first zero.
  EXPECT_EQ(std::string(s.Text(), 6), std::string("ab\0\0\0\0", 6));
}

TEST(StringAssign, OwnTextInsideTheBuffer) {
  btkString s("hello world");
  // The source lies inside the buffer being assigned to, so releasing or overwriting that buffer
  // before the text is taken would lose it. Offset 6 is the w of world.
  s.Assign(s.Text() + 6);
  EXPECT_STREQ(s.Text(), "world");
  btkString shared("hello world");
  btkString keep(shared);
  // The same with a second user: the result goes to another block, and keep is left as the only
  // user of the old one, hence its count of 1.
  shared.Assign(shared.Text() + 6);
  EXPECT_STREQ(shared.Text(), "world");
  EXPECT_STREQ(keep.Text(), "hello world");
  EXPECT_EQ(keep.UseCount(), 1);
  // The cast settles which overload is meant. Null text assigns the shared empty text.
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.Text(), btkString::EmptyText());
  EXPECT_EQ(s.Length(), 0);
}

// Text from elsewhere goes into a private block that has room for it, the
// same block each time (a line read again and again); a shared block is
// never written over.
TEST(StringAssign, PrivateBlockWithRoomIsReusedSharedOneIsNot) {
  btkString s("a line longer than the next ones");
  const char* block = s.Text();
  s.Assign("short", 5);
  EXPECT_EQ(s.Text(), block);
  EXPECT_STREQ(s.Text(), "short");
  EXPECT_EQ(s.Length(), 5);
  // Only the first two characters are taken. The third position still held the o of the previous
  // text, so comparing three characters shows that a terminator was written over it.
  s.Assign("abc", 2);
  EXPECT_EQ(s.Text(), block);
  EXPECT_EQ(std::string(s.Text(), 3), std::string("ab\0", 3));
  btkString keep(s);
  s.Assign("other", 5);
  EXPECT_STREQ(keep.Text(), "ab");
  EXPECT_STREQ(s.Text(), "other");
  btkWString w(u"abcdef");
  const char16_t* wblock = w.Text();
  w.Assign(u"xyz", 3);
  EXPECT_EQ(w.Text(), wblock);
  EXPECT_EQ(std::u16string(w.Text()), u"xyz");
  EXPECT_EQ(w.Length(), 3);
}

// Texts of every kind of length out of a padded source into one string:
// each is exact and ends where it should, whatever the step copied behind
// it; a block shared with another string is left as it was; wide texts
// count the pad in bytes.
TEST(StringAssign, PaddedTextsOfMixedLengthsIntoOneString) {
  std::string source;
  for (int i = 0; i < 600; ++i) source += static_cast<char>('a' + i % 26);
  // The tail lets a copy in larger steps read past the end of a text without leaving the source. A
  // # occurs nowhere else in it, so any that slipped into a result would stand out.
  source.append(btkString::kCopyPad, '#');
  btkString s;
  // The order mixes growing and shrinking, so that a short text often lands on the remains of a
  // longer one. 126 to 129 lie on both sides of 128, and 0 covers the empty text in the middle of
  // the run.
  for (const int length : {5, 1, 2, 3, 0, 126, 127, 128, 129, 300, 64, 7, 1}) {
    // Moves the start along with the length, so that texts begin at different offsets: length 126
    // starts at 11, length 300 at 1.
    const int from = length % 23;
    s.AssignPadded(source.data() + from, length);
    ASSERT_EQ(s.Length(), length) << length;
    EXPECT_EQ(std::string(s.Text(), static_cast<size_t>(length) + 1),
              source.substr(static_cast<size_t>(from), static_cast<size_t>(length)) + '\0')
        << length;
  }
  s.AssignPadded(source.data(), 10);
  btkString keep(s);
  s.AssignPadded(source.data() + 1, 3);
  EXPECT_EQ(std::string(keep.Text()), source.substr(0, 10));
  EXPECT_EQ(std::string(s.Text()), source.substr(1, 3));

  std::u16string wide(200, u'x');
  // Gives each unit its own value, from 0x400 to 0x4C7, so that a copy that is shifted or cut
  // within a unit can't compare equal.
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(0x400 + i);
  btkWString w;
  // In bytes, 63, 64 and 65 units are 126, 128 and 130, the same boundary that the narrow lengths
  // surround. The units behind the text in this 200 unit source serve as the pad.
  for (const int length : {3, 63, 64, 65, 2}) {
    w.AssignPadded(wide.data(), length);
    ASSERT_EQ(w.Length(), length) << length;
    EXPECT_EQ(std::u16string(w.Text()), wide.substr(0, static_cast<size_t>(length))) << length;
  }
}

TEST(StringAppend, SelfAndInsideTextAndConcat) {
  btkString s("ab");
  // Source and target are the same object, so growth may replace the very block the text is read
  // from. The length to add must also be the one from before the append, or the copy would chase
  // its own end.
  s.AppendString(s);
  EXPECT_STREQ(s.Text(), "abab");
  // The source starts one character into the buffer: bab is added to abab, giving ababbab.
  s.Append(s.Text() + 1);
  EXPECT_STREQ(s.Text(), "ababbab");
  btkString shared(s);
  shared.Append(shared.Text());
  EXPECT_STREQ(shared.Text(), "ababbabababbab");
  EXPECT_STREQ(s.Text(), "ababbab");
  EXPECT_STREQ(("x" + s + "y").Text(), "xababbaby");
  EXPECT_TRUE((btkString() + "").IsSharedEmpty());
  btkString grow;
  for (int i = 0; i < 10000; ++i) grow.Append(static_cast<char>('a' + i % 26));
  EXPECT_EQ(grow.Length(), 10000);
  EXPECT_EQ(grow.Text()[9999], 'a' + 9999 % 26);
  EXPECT_EQ(btk_string_equal_text(&s, "ababbab"), 1);
  EXPECT_EQ(btk_string_equal_text("ababbab", &s), 1);
  EXPECT_EQ(btk_string_differs_text(&s, "abab"), 1);
  // A null string pointer compares equal to the empty string.
  EXPECT_EQ(btk_string_equal(nullptr, &btk_empty_string()), 1);
  EXPECT_EQ(btk_string_differs(&s, &shared), 1);
}

// Counts the toolkit allocator's allocations and reallocations while alive.
class CountedAllocator {
 public:
  // The present functions are saved before the slots are replaced; saved afterwards, the counting
  // functions would call themselves without end. For the same reason only one object may be alive
  // at a time, as a second would save the first one's counting functions in the shared statics.
  CountedAllocator() {
    // Started first: the slots then hold the allocator, not the start stubs.
    rtlcore_acquire();
    btk_allocator* a = btk_default_allocator();
    alloc_ = a->alloc.get();
    realloc_ = a->realloc.get();
    calls_ = 0;
    a->alloc.set(&CountedAlloc);
    a->realloc.set(&CountedRealloc);
  }
  // The slots get their saved functions back while the runtime is still held, and only then is the
  // hold from the constructor released.
  ~CountedAllocator() {
    btk_allocator* a = btk_default_allocator();
    a->alloc.set(alloc_);
    a->realloc.set(realloc_);
    rtlcore_release();
  }
  // A copy would run the destructor a second time, restoring the slots early and releasing a hold
  // it never took.
  CountedAllocator(const CountedAllocator&) = delete;
  CountedAllocator& operator=(const CountedAllocator&) = delete;
  static long Calls() { return calls_; }

 private:
  // Static because the allocator's slots take plain function pointers. Blocks come from the saved
  // function, so they can still be freed after the slots are restored.
  static void* CountedAlloc(size_t size) {
    ++calls_;
    return alloc_(size);
  }
  static void* CountedRealloc(void* block, size_t size) {
    ++calls_;
    return realloc_(block, size);
  }
  static inline void* (*alloc_)(size_t) = nullptr;
  static inline void* (*realloc_)(void*, size_t) = nullptr;
  // A plain number without locking, so the code being counted has to allocate from one thread.
  static inline long calls_ = 0;
};

// Growing a private string one step at a time must not go to the allocator
// for every step: 100,000 steps take a few dozen blocks at most.
TEST(StringAppend, GrowingStepByStepAllocatesRarely) {
  struct Case {
    const char* name;
    int unit;  // units each step adds
    // Gets both strings and changes just one of them; the field wide tells which one to check
    // afterwards.
    void (*grow)(btkString& narrow, btkWString& wide, int step);
    bool wide;
    int last;  // the last unit after all steps
  };
  constexpr int kSteps = 100000;
  const Case cases[] = {
      {"narrow character", 1, [](btkString& s, btkWString&, int i) { s.Append(static_cast<char>('a' + i % 26)); }, false,
       'a' + (kSteps - 1) % 26},
      {"narrow text", 2, [](btkString& s, btkWString&, int) { s.Append("xy"); }, false, 'y'},
      {"narrow string", 3,
       [](btkString& s, btkWString&, int) {
         // Static, so it is built in the first step only. Built in each step, it could add its own
         // allocations to the count.
         static const btkString piece("pqr");
         s.AppendString(piece);
       },
       false, 'r'},
      {"wide character", 1, [](btkString&, btkWString& w, int i) { w.Append(static_cast<char16_t>(0x3B1 + i % 20)); },
       true, 0x3B1 + (kSteps - 1) % 20},
      {"wide text", 2, [](btkString&, btkWString& w, int) { w.Append(u"\u00e9z"); }, true, 'z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    btkString narrow;
    btkWString wide;
    long calls;
    {
      CountedAllocator counted;
      for (int i = 0; i < kSteps; ++i) c.grow(narrow, wide, i);
      // Read while the counter is still in place. The strings are declared outside this block, so
      // they outlive it and are freed through the restored allocator.
      calls = CountedAllocator::Calls();
    }
    // Growth in proportion to the size stays well below this: doubling from 1 passes 300,000 units
    // in 19 steps (524,288). Adding a fixed 1,000 units each time would take 300.
    EXPECT_LE(calls, 64);
    const int length = kSteps * c.unit;
    ASSERT_EQ(c.wide ? wide.Length() : narrow.Length(), length);
    if (c.wide) {
      EXPECT_EQ(wide.Text()[length - 1], c.last);
      EXPECT_EQ(wide.Text()[length], 0);
    } else {
      EXPECT_EQ(static_cast<unsigned char>(narrow.Text()[length - 1]), c.last);
      EXPECT_EQ(narrow.Text()[length], 0);
    }
  }
}

// A private buffer cut short keeps its block; appending reuses it, and
// growing past the appended text shows zeros, never the old characters.
TEST(StringAppend, CutBufferIsReusedAndShowsZeros) {
  btkString s;
  for (int i = 0; i < 1000; ++i) s.Append('o');
  const char* block = s.Text();
  s.Resize(10);
  s.Append('z');
  s.Append("yx");
  EXPECT_EQ(s.Text(), block);
  EXPECT_EQ(s.Length(), 13);
  EXPECT_EQ(std::string(s.Text()), "oooooooooozyx");
  s.Resize(20);
  // The 21 characters are the 13 of the text, seven zeros from growing to 20, and the terminator,
  // hence eight zeros. An o among them would be left over from the first thousand.
  EXPECT_EQ(std::string(s.Text(), 21), std::string("oooooooooozyx") + std::string(8, '\0'));
  // A shared buffer is never written: the other user keeps its text.
  btkString other(s);
  other.Append('!');
  EXPECT_NE(other.Text(), s.Text());
  EXPECT_EQ(s.Length(), 20);
  // The length counts the zeros inside the text, but this conversion stops at the first one. The
  // appended character therefore shows only at index 20, behind the seven zeros.
  EXPECT_EQ(std::string(other.Text()), "oooooooooozyx");
  EXPECT_EQ(other.Length(), 21);
  EXPECT_EQ(other.Text()[20], '!');
  // Nor is the shared empty text: appending to it takes a block of its own.
  btkString narrow;
  narrow.InitEmpty();
  narrow.Append('q');
  btkWString wide;
  wide.InitEmpty();
  wide.Append(u'\u03c9');
  EXPECT_STREQ(narrow.Text(), "q");
  EXPECT_EQ(wide.Length(), 1);
  EXPECT_EQ(wide.Text()[0], u'\u03c9');
  // Other strings point at the empty text too, so an append that wrote into it would make them all
  // show the new character.
  EXPECT_EQ(btk_empty_string().Length(), 0);
  EXPECT_STREQ(btkString::EmptyText(), "");
  EXPECT_EQ(btk_empty_wstring().Length(), 0);
  EXPECT_EQ(btkWString::EmptyText()[0], 0);
}

// Appending to the first owner of a buffer that another string shares
// (by copy or by assignment) leaves the other's text alone, even where the
// block has room; once the other lets go, the owner appends in its own
// block again.
TEST(StringAppend, OwnerOfASharedBufferAppendsElsewhereUntilItIsPrivateAgain) {
  struct Case {
    const char* name;
    // The second string is optional so that a case can create it when sharing starts and the test
    // can drop it at a chosen moment.
    void (*share)(const btkString& from, std::optional<btkString>& to);
  };
  const Case cases[] = {
      {"copied", [](const btkString& from, std::optional<btkString>& to) { to.emplace(from); }},
      {"assigned",
       [](const btkString& from, std::optional<btkString>& to) {
         to.emplace("before");
         *to = from;
       }},
  };
  // A private buffer of 100 characters in a block with room for 1000.
  const auto roomy = [](char c) {
    btkString s;
    for (int i = 0; i < 1000; ++i) s.Append(c);
    s.Resize(100);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    btkString owner = roomy('a');
    const char* block = owner.Text();
    std::optional<btkString> other;
    c.share(owner, other);
    // Without a shared block the checks that follow would prove nothing, so the test stops here if
    // the addresses differ.
    ASSERT_EQ(other->Text(), block);
    owner.Append('b');
    EXPECT_NE(owner.Text(), block);
    EXPECT_EQ(other->Length(), 100);
    EXPECT_EQ(std::string(other->Text()), std::string(100, 'a'));
    EXPECT_EQ(std::string(owner.Text()), std::string(100, 'a') + "b");

    owner = roomy('c');
    block = owner.Text();
    c.share(owner, other);
    // Dropping the other string leaves the owner as the only user, so the ten appends (100 to 110
    // characters, room for 1000) must stay at the same address.
    other.reset();
    ASSERT_EQ(owner.UseCount(), 1);
    for (int i = 0; i < 10; ++i) owner.Append('d');
    EXPECT_EQ(owner.Text(), block);
    EXPECT_EQ(std::string(owner.Text()), std::string(100, 'c') + std::string(10, 'd'));
  }
}

TEST(StringSearch, PositionsAndPrefixes) {
  btkString s("one two one");
  EXPECT_EQ(s.Find("one"), 0);
  EXPECT_EQ(s.FindLast("one"), 8);
  EXPECT_EQ(s.Find("three"), -1);
  EXPECT_EQ(s.FindLast("three"), -1);
  EXPECT_EQ(s.FindChar('t'), 4);
  EXPECT_EQ(s.FindChar('z'), -1);
  EXPECT_TRUE(s.StartsWith("one "));
  // A null prefix counts as empty and so matches.
  EXPECT_TRUE(s.StartsWith(nullptr));
  EXPECT_FALSE(s.StartsWith("two"));
  EXPECT_TRUE(s.EndsWith("e"));
  EXPECT_FALSE(s.EndsWith("a longer text than the string"));
  // Occurrences may overlap when searching from the end: the last aa in aaa starts at 1, not 0.
  EXPECT_EQ(btkString("aaa").FindLast("aa"), 1);
  // Both positions are included, so 4 to 6 gives three characters. A last position of -1 means the
  // end of the string, and one before the first gives an empty result.
  EXPECT_STREQ(s.Substring(4, 6).Text(), "two");
  EXPECT_STREQ(s.Substring(8, -1).Text(), "one");
  EXPECT_TRUE(s.Substring(5, 4).IsEmpty());
  EXPECT_STREQ(btkString(" \t x y \t\n ").Trimmed().Text(), "x y");
  EXPECT_TRUE(btkString(" \t ").Trimmed().IsSharedEmpty());
  EXPECT_STREQ(btkString("MiXeD").Lowered().Text(), "mixed");
  EXPECT_STREQ(btkString("MiXeD").Uppered().Text(), "MIXED");
}

TEST_F(Utf8, PositionsCountCharacters) {
  // The characters take 1, 2, 1, 3 and 1 bytes: 8 bytes, 5 characters. The z is at byte 3 but at
  // position 2, so a result in bytes would fail the checks below.
  btkString s("a\xC3\xA9z\xE2\x82\xAC!");  // a é z € !
  EXPECT_EQ(s.Length(), 8);
  EXPECT_EQ(s.CharCount(), 5);
  EXPECT_EQ(s.Find("z"), 2);
  EXPECT_EQ(s.FindChar('!'), 4);
  EXPECT_EQ(s.FindLast("\xE2\x82\xAC"), 3);
  EXPECT_STREQ(s.Substring(1, 3).Text(), "\xC3\xA9z\xE2\x82\xAC");
  EXPECT_TRUE(s.Matches("a?z?!"));
  EXPECT_FALSE(s.Matches("a??z?!"));
  // The range is compared by whole characters: U+00E9 lies between U+00E0 and U+00EA. Taken byte
  // by byte, the set could match only one of its two bytes.
  EXPECT_TRUE(btkString("\xC3\xA9").Matches("[\xC3\xA0-\xC3\xAA]"));
  // The arguments are a start and a count, unlike Substring with its last position. Two
  // characters, three bytes, give way to one.
  s.ReplaceRange(1, 2, "-");
  EXPECT_STREQ(s.Text(), "a-\xE2\x82\xAC!");
  btkString f("\xC3\xA9,\xE2\x82\xAC");
  EXPECT_EQ(f.CountFields(",", 0), 2);
  EXPECT_STREQ(f.Extract(1, ",", 0).Text(), "\xE2\x82\xAC");
}

TEST(StringReplace, OccurrencesNumberedFromOne) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    // The number of the first occurrence to replace, with 0 treated like 1, and how many to
    // replace, with -1 for all the rest.
    int first, count;
    const char* result;
    int replaced;
  };
  // Matches are taken from the left without overlap, and replaced text is not searched again: aaaa
  // with aa to a gives aa after two replacements, not a. An empty search text, or a replacement
  // equal to it, changes nothing and returns 0.
  const Case cases[] = {
      {"aXaXa", "a", "bb", 2, -1, "aXbbXbb", 2},
      {"aXaXa", "a", "bb", 0, -1, "bbXbbXbb", 3},
      {"aXaXa", "a", "bb", 1, 2, "bbXbbXa", 2},
      {"aXaXa", "a", "a", 1, -1, "aXaXa", 0},
      {"aXaXa", "a", "b", 1, 0, "aXaXa", 0},
      {"aXaXa", "", "b", 1, -1, "aXaXa", 0},
      {"aXaXa", "aXa", "-", 1, -1, "-Xa", 1},
      {"aaaa", "aa", "a", 1, -1, "aa", 2},
      {"abc", "abc", "", 1, -1, "", 1},
      {"abc", "z", "y", 1, -1, "abc", 0},
      {"abc", "b", "b", 5, -1, "abc", 0},
  };
  for (const Case& c : cases) {
    btkString s(c.text);
    // Makes the buffer shared, so that Replace has to build its result without writing to it.
    btkString other(s);
    EXPECT_EQ(s.Replace(c.from, c.to, c.first, c.count), c.replaced) << c.text << " " << c.from;
    EXPECT_STREQ(s.Text(), c.result) << c.text << " " << c.from;
    EXPECT_STREQ(other.Text(), c.text);  // the shared copy is untouched
  }
  btkWString w(u"aXaXa");
  EXPECT_EQ(w.Replace(u"a", u"bb", 2, -1), 2);
  EXPECT_TRUE(w == btkWString(u"aXbbXbb"));
}

TEST(StringReplace, RangeByCharacters) {
  btkString s("hello world");
  s.ReplaceRange(0, 5, "goodbye");
  EXPECT_STREQ(s.Text(), "goodbye world");
  // A count that reaches past the end is cut off there. A count of 0, as in the next call, inserts
  // without removing anything.
  s.ReplaceRange(8, 100, "all");
  EXPECT_STREQ(s.Text(), "goodbye all");
  s.ReplaceRange(7, 0, ",");
  EXPECT_STREQ(s.Text(), "goodbye, all");
  // Offset 9 is the word all at the end of the same buffer. It must be read before the characters
  // move: goo gives way to all, leaving dbye behind it.
  s.ReplaceRange(0, 3, s.Text() + 9);  // text from the buffer itself
  EXPECT_STREQ(s.Text(), "alldbye, all");
  s.ReplaceRange(0, 100, "");
  EXPECT_TRUE(s.IsSharedEmpty());
}

TEST(StringFields, FlagsDecideWhichEmptyTextsAreFields) {
  struct Case {
    const char* text;
    const char* separator;
    int flags;
    std::vector<std::string> fields;
  };
  // Without flags a run of separators counts as one, and those at the ends make no fields. LEADING
  // and TRAILING admit an empty field at their end, EVERY lets each separator count, and STRING
  // takes the separator as one text instead of a set of characters. So ",,a" gives one empty field
  // with EVERY alone and two once LEADING is added.
  const int L = BTK_FIELD_LEADING, T = BTK_FIELD_TRAILING, E = BTK_FIELD_EVERY, S = BTK_FIELD_STRING;
  const std::vector<Case> cases = {
      {"a,,b", ",", 0, {"a", "b"}},
      {"a,,b", ",", E, {"a", "", "b"}},
      {",a", ",", 0, {"a"}},
      {",a", ",", L, {"", "a"}},
      {"a,", ",", E, {"a"}},
      {"a,", ",", E | T, {"a", ""}},
      {",,a", ",", E, {"", "a"}},
      {",,a", ",", E | L, {"", "", "a"}},
      {"a,", ",", T, {"a"}},  // character set and runs: no trailing field
      {",,,", ",", 0, {}},
      {",,,", ",", T, {""}},
      {",,,", ",", L | T, {"", ""}},
      {"", ",", L | T | E, {}},
      {"  one two\tthree ", " \t", 0, {"one", "two", "three"}},
      {"a::b::::c::", "::", S, {"a", "b", "c"}},
      {"a::b::::c::", "::", S | E, {"a", "b", "", "c"}},
      {"a::b::::c::", "::", S | E | T, {"a", "b", "", "c", ""}},
      {"a::b::::c::", "::", S | T, {"a", "b", "c", ""}},
      {"a:b", "::", S, {"a:b"}},
      {"abc", "", 0, {"abc"}},
  };
  for (const Case& c : cases) {
    btkString s(c.text);
    const std::string label = std::string("'") + c.text + "' flags " + std::to_string(c.flags);
    ASSERT_EQ(s.CountFields(c.separator, c.flags), static_cast<int>(c.fields.size())) << label;
    for (size_t i = 0; i < c.fields.size(); ++i) {
      btkString f;
      s.Field(f, static_cast<int>(i), c.separator, c.flags);
      EXPECT_EQ(std::string(f.Text()), c.fields[i]) << label << " field " << i;
    }
    // An index one past the last field gives an empty result rather than an error.
    EXPECT_TRUE(s.Extract(static_cast<int>(c.fields.size()), c.separator, c.flags).IsEmpty()) << label;
  }
}

TEST(StringFields, RangesKeepTheSeparatorsBetween) {
  btkString s("  alpha beta  gamma delta ");
  btkString out;
  // First and last field are both included, and the two blanks between them are copied as they
  // stand.
  s.Fields(out, 1, 2, " ", 0);
  EXPECT_STREQ(out.Text(), "beta  gamma");
  s.ExtractRange(out, 2, -1, " ", 0);
  EXPECT_STREQ(out.Text(), "gamma delta");
  // A last field beyond the end is cut to the fields there are, while a first field beyond the
  // end, as in the call with 4, gives an empty result.
  s.Fields(out, 3, 5, " ", 0);
  EXPECT_STREQ(out.Text(), "delta");
  s.Fields(out, 4, 1, " ", 0);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(s.WordCount(" ", 0), 4);
  s.Extract(s, 0, " ", 0);  // the result may replace the string itself
  EXPECT_STREQ(s.Text(), "alpha");
}

TEST(StringMatches, WildcardPatterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A backslash makes the next character literal and stands for itself at the end of a pattern. A
  // bracket without its closing partner is plain text, and an empty set matches nothing. The
  // pattern with seven stars looks for a b that the text lacks; a matcher that tried every way of
  // dividing the text among the stars would take very long.
  const Case cases[] = {
      {"*.kcf", "x.kcf", true},    {"*.kcf", ".kcf", true},      {"*.kcf", "x.kcfg", false},
      {"[a-c]?", "b1", true},      {"[a-c]?", "d1", false},      {"\\*", "*", true},
      {"\\*", "x", false},         {"\\*", "", false},           {"*", "", true},
      {"?", "", false},            {"a*b*c", "aXbYbZc", true},   {"a*b*c", "aXbYbZ", false},
      {"[xyz]", "y", true},        {"[]", "x", false},           {"[ab", "[ab", true},
      {"*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"exact", "exact", true},    {"exact", "exac", false},     {"a\\", "a\\", true},
  };
  for (const Case& c : cases) EXPECT_EQ(btkString(c.text).Matches(c.pattern), c.match) << c.pattern << " ~ " << c.text;
  EXPECT_TRUE(btkWString(u"x.kcf").Matches(u"*.kc?"));
}

TEST(StringNumbers, ToIntKeepsErrnoAndFromInt) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Leading blanks and a sign are accepted, and text behind the digits is ignored. Values outside
  // the int range fail instead of being clipped: 2147483648 is one too many, while -2147483648
  // just fits.
  const Case cases[] = {{"12x", true, 12},           {"x", false, 0},          {"  -42", true, -42},
                        {"+7", true, 7},             {"", false, 0},           {"2147483647", true, 2147483647},
                        {"2147483648", false, 0},    {"-2147483648", true, INT32_MIN}, {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    errno = 1234;
    // A value no case expects, so the check after the call can tell that a failed conversion
    // leaves the target unwritten.
    int v = -99;
    EXPECT_EQ(btkString(c.text).ToInt(&v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    EXPECT_EQ(errno, 1234) << c.text;
  }
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not give
  // an int constant. This value has no positive counterpart in an int either, which rules out
  // simply flipping the sign before printing.
  EXPECT_STREQ(btkString::FromInt(-2147483647 - 1).Text(), "-2147483648");
  EXPECT_STREQ(btkString::FromInt(0).Text(), "0");
  EXPECT_TRUE(btkWString::FromInt(305) == btkWString(u"305"));
  int v = 0;
  EXPECT_TRUE(btkWString(u" 17").ToInt(&v));
  EXPECT_EQ(v, 17);
}

// glibc's printf judges the formatted text, from short texts to ones far
// beyond the old fixed buffer.
TEST(StringFormat, MeasuredThenSized) {
  // The fixed parts add 11 characters, so 1011, 1012 and 1013 give texts of 1022, 1023 and 1024.
  // With the terminator that is one byte below, exactly at and one byte above 1024.
  for (size_t n : {0u, 10u, 1000u, 1011u, 1012u, 1013u, 5000u, 100000u}) {
    std::string arg(n, 'q');
    btkString s("previous");
    btk_string_format(s, "[%s|%d|%5.2f]", arg.c_str(), 42, 3.14159);
    char expected_head[64];
    std::snprintf(expected_head, sizeof expected_head, "|%d|%5.2f]", 42, 3.14159);
    EXPECT_EQ(std::string(s.Text()), "[" + arg + expected_head) << n;
    EXPECT_EQ(s.Length(), static_cast<int>(n) + 1 + static_cast<int>(std::strlen(expected_head)));
  }
  btkString self("x");
  // The arguments point into the string being written, so its old buffer must last until the new
  // text is complete. Each round doubles the length: 12 rounds from 1 give 4096.
  for (int i = 0; i < 12; ++i) btk_string_format(self, "%s%s", self.Text(), self.Text());
  EXPECT_EQ(self.Length(), 4096);
  btkString empty("x");
  btk_string_format(empty, "%s", "");
  EXPECT_TRUE(empty.IsSharedEmpty());
}

TEST_F(Utf8, ConversionBetweenWidths) {
  btkWString w;
  w = btkString("a\xC3\xA9\xF0\x9F\x98\x80");  // a é U+1F600
  // The last character needs a surrogate pair, D83D DE00, so three characters make four units and
  // index 3 holds the second half of the pair.
  EXPECT_EQ(w.Length(), 4);
  EXPECT_EQ(w.Text()[3], 0xDE00);
  btkString back(w);
  EXPECT_STREQ(back.Text(), "a\xC3\xA9\xF0\x9F\x98\x80");
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "\xE2\x82\xAC";  // 15,000 bytes
  btkWString lw(btkString(long_text.c_str()));
  EXPECT_EQ(lw.Length(), 5000);
  EXPECT_EQ(std::string(btkString(lw).Text()), long_text);
  btkWString bad;
  // The byte FF does not occur in valid UTF-8. One bad byte empties the whole result; the valid
  // letters around it are not kept.
  bad = btkString("a\xFFz");
  EXPECT_TRUE(bad.IsEmpty());
  const char16_t lone[] = {u'a', 0xD800, 0};
  // Starts out with text, so that an empty result shows the failed conversion replaced the old
  // content.
  btkString none(w);
  none = btkWString(lone);
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Utf8, CodePageCharacterByCharacter) {
  char16_t wide[16];
  // The literal is split because the b would otherwise be read as another hex digit of the escape.
  // The stray FF and the cut-off last character are dropped, and the result of 4 counts the three
  // units and the terminator.
  EXPECT_EQ(btk_ansi_to_wide("a\xC3\xA9\xFF" "b\xE2\x82", wide), 4);
  EXPECT_EQ(std::u16string(wide), u"a\u00E9b");
  char narrow[32];
  const char16_t text[] = {u'x', 0xD800, u'\u00E9', u'y', 0};
  // In this direction the lone surrogate becomes a blank instead of vanishing: one byte each for
  // x, the blank and y, two for the accented letter, and the terminator make 6.
  EXPECT_EQ(btk_wide_to_ansi(narrow, text), 6);
  EXPECT_STREQ(narrow, "x \xC3\xA9y");
  EXPECT_EQ(btk_native_char_count("a\xC3\xA9"), 2);
  EXPECT_EQ(btk_native_char_count(nullptr), 0);
  // A small number in place of a pointer must give 0 without the memory being read, as reading
  // address 200 would crash the test.
  EXPECT_EQ(btk_native_char_count(reinterpret_cast<const char*>(200)), 0);
}

TEST_F(Utf8, StreamReadsWordsAndRejectsBrokenText) {
  // In the third word a lead byte is followed by k, which can't continue a character. That word
  // must come out empty rather than shortened.
  std::istringstream in("  first \xC3\xA9t\xC3\xA9\tbro\xC3ken");
  btkString word;
  in >> word;
  EXPECT_STREQ(word.Text(), "first");
  in >> word;
  EXPECT_STREQ(word.Text(), "\xC3\xA9t\xC3\xA9");
  in >> word;
  EXPECT_TRUE(word.IsEmpty());
  in >> word;
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(word.IsEmpty());
  std::ostringstream out;
  out << btkString("shown");
  EXPECT_EQ(out.str(), "shown");
  std::string big(20000, 'w');
  std::istringstream in2(big + " next");
  // A word is read whole whatever its length and ends at the blank, so the text behind it is not
  // included.
  in2 >> word;
  EXPECT_EQ(word.Length(), 20000);
}

TEST(PlainText, PackedStringsAndCopies) {
  const char packed[] = "one\0two\0thr";
  const char* cursor = packed;
  // Eleven bytes: two texts of three letters with their terminators take 8, leaving the 3 that are
  // checked below. The third call must return false instead of handing out a text whose end lies
  // outside the count.
  int remaining = sizeof packed - 1;  // the last text has no terminator inside
  const char* text = nullptr;
  ASSERT_TRUE(btk_next_packed_string(&cursor, &remaining, &text));
  EXPECT_STREQ(text, "one");
  ASSERT_TRUE(btk_next_packed_string(&cursor, &remaining, &text));
  EXPECT_STREQ(text, "two");
  EXPECT_EQ(remaining, 3);
  EXPECT_FALSE(btk_next_packed_string(&cursor, &remaining, &text));
  char* copy = btk_text_dup("dup");
  EXPECT_STREQ(copy, "dup");
  // The copy belongs to the caller and goes back through btk_free.
  btk_free(copy);
  EXPECT_EQ(btk_text_dup(nullptr), nullptr);
}

// Strings that share one buffer are copied, assigned and destroyed on many
// threads at once; the count must end exact and the text intact (ASan sees
// any early free).
TEST(StringThreads, SharedBufferAcrossThreads) {
  btkString shared("a text shared by every thread");
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared, t] {
      std::vector<btkString> held;
      for (int i = 0; i < 20000; ++i) {
        btkString copy(shared);
        held.push_back(copy);
        // Keeps up to 16 users per thread and drops the oldest, so that counting up and counting
        // down overlap between the threads throughout the run.
        if (held.size() > 16) held.erase(held.begin());
        btkString assigned;
        assigned = copy;
        // True once in every thousand rounds, at a different round number for each thread, which
        // makes 20 private copies per thread.
        if (i % 1000 == t) {
          assigned.Append('!');  // a private copy, the shared one untouched
          ASSERT_EQ(assigned.Length(), shared.Length() + 1);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  // Valid only after the joins: by then the vector of each thread and its local strings are gone,
  // so one user is left.
  EXPECT_EQ(shared.UseCount(), 1);
  EXPECT_STREQ(shared.Text(), "a text shared by every thread");

  // The last of many holders frees it, from whichever thread that is.
  auto* holders = new std::vector<btkString>(kThreads, btkString("last one out"));
  threads.clear();
  // Each thread assigns to its own element, so no string object is touched by two threads. Only
  // the buffer and its count are shared, and whichever assignment comes last must free the buffer
  // once.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([holders, t] { (*holders)[t] = btkString(); });
  for (auto& th : threads) th.join();
  delete holders;
}

TEST(StringSets, HasNoneOf) {
  struct Case {
    const char* text;
    const char* set;
    bool none;
  } cases[] = {
      {"abc", "xyz", true}, {"abc", "a", false},  {"abc", "c", false}, {"abc", "b", false},
      {"", "abc", true},    {"abc", "", true},    {"a,b", ",;", false}, {"a b", " ", false},
      {"\xC3\xA4x", "x", false}, {"plain", "\t\n", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(btkString::HasNoneOf(btkString(c.text), c.set), c.none) << c.text << " / " << c.set;
    // Widens unit by unit without decoding, so the bytes of the accented letter do not become that
    // letter. This does not affect the result, because the case depends only on the x behind them.
    const std::u16string wide_text(c.text, c.text + std::strlen(c.text)), wide_set(c.set, c.set + std::strlen(c.set));
    EXPECT_EQ(btkWString::HasNoneOf(btkWString(wide_text.c_str()), wide_set.c_str()), c.none) << c.text;
  }
}

}  // namespace
