/*
 * Checks the tracker that ties a text to the place it came from by putting an invisible mark of
 * two UTF-16 units in front of it. Tracking swaps the caller's pointer for a marked text and
 * returns a record index; decoding turns the mark back into that index, through which the origin
 * and the plain text can be fetched. Indexes count up from 0 within a process, so the expected
 * numbers hold only with a fresh process per case and the calls in this order. The environment
 * variable has to be set before the first tracker call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coreservices/textorigin.h"
#include "cs_test_support.h"
#include "plat/env.h"
#include "testkit/fatal.h"

namespace {

// The switch is read once per process: each case runs in a fresh one.

TEST(TextOrigin, OffChangesNothing) {
  // With the variable removed, even a correctly paired mark is treated as ordinary text: pointers
  // come back unchanged and lookups fail. Decoding still writes its index, replacing the 5 with
  // TEXT_ORIGIN_NONE.
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", nullptr);
    WCHAR text[] = u"Open";
    WCHAR* p = text;
    EXPECT_EQ(text_origin_tracking_on(), 0);
    EXPECT_EQ(text_origin_track(&p, TEXT_ORIGIN_KEY, "open_key", nullptr), TEXT_ORIGIN_NONE);
    EXPECT_EQ(p, text);
    const WCHAR marked[] = {0xD800, 0xDC00, u'x', 0};
    int index = 5;
    EXPECT_EQ(text_origin_decode(marked, &index), -1);
    EXPECT_EQ(index, TEXT_ORIGIN_NONE);
    EXPECT_EQ(text_origin_strip(marked), marked);
    EXPECT_EQ(text_origin_find_mark(marked), nullptr);
    EXPECT_EQ(text_origin_text(0, nullptr), -1);
  });
}

TEST(TextOrigin, SameOriginSameRecordAndMarks) {
  // The two arrays hold equal text at different addresses, so sharing record 0 shows that contents
  // are compared. A record is identified by its kind, both origin parts and the text: "dlg" with
  // "label" gets 3, with "other" 4, and with "label" again 3. A message id travels as the pointer
  // value itself and comes back as the same number, never as something to dereference.
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", "");
    ASSERT_EQ(text_origin_tracking_on(), 1);
    WCHAR open1[] = u"Open";
    WCHAR open2[] = u"Open";
    WCHAR* a = open1;
    WCHAR* b = open2;
    EXPECT_EQ(text_origin_track(&a, TEXT_ORIGIN_KEY, "open_key", nullptr), 0);
    EXPECT_EQ(std::u16string(a), std::u16string(u"\xD800\xDC00Open"));
    EXPECT_EQ(text_origin_track(&b, TEXT_ORIGIN_KEY, "open_key", nullptr), 0);
    EXPECT_EQ(a, b) << "the same marked text";
    WCHAR* c = open1;
    EXPECT_EQ(text_origin_track(&c, TEXT_ORIGIN_KEY, "other_key", nullptr), 1);
    WCHAR* d = open1;
    EXPECT_EQ(text_origin_track(&d, TEXT_ORIGIN_MSG_ID, reinterpret_cast<const void*>(intptr_t{0x123}),
                                nullptr), 2);
    WCHAR* e = open1;
    EXPECT_EQ(text_origin_track(&e, TEXT_ORIGIN_RESOURCE, "dlg", "label"), 3);
    WCHAR* f = open1;
    EXPECT_EQ(text_origin_track(&f, TEXT_ORIGIN_RESOURCE, "dlg", "other"), 4);
    WCHAR* g = open1;
    EXPECT_EQ(text_origin_track(&g, TEXT_ORIGIN_RESOURCE, "dlg", "label"), 3);
    WCHAR* h = open1;
    EXPECT_EQ(text_origin_track(&h, TEXT_ORIGIN_KEY, nullptr, nullptr), 5)
        << "a null origin is an origin of its own";

    int index = -1;
    EXPECT_EQ(text_origin_decode(d, &index), TEXT_ORIGIN_MSG_ID);
    EXPECT_EQ(index, 2);
    const void* o1 = nullptr;
    const char* o2 = "unset";
    EXPECT_EQ(text_origin_get(2, &o1, &o2), TEXT_ORIGIN_MSG_ID);
    EXPECT_EQ(reinterpret_cast<intptr_t>(o1), 0x123);
    EXPECT_EQ(o2, nullptr);
    EXPECT_EQ(text_origin_get(3, &o1, &o2), TEXT_ORIGIN_RESOURCE);
    EXPECT_STREQ(static_cast<const char*>(o1), "dlg");
    EXPECT_STREQ(o2, "label");
    const WCHAR* plain = nullptr;
    EXPECT_EQ(text_origin_text(1, &plain), TEXT_ORIGIN_KEY);
    EXPECT_EQ(std::u16string(plain), u"Open");
    EXPECT_EQ(text_origin_text(99, &plain), -1);
    EXPECT_EQ(text_origin_get(-1, &o1, &o2), -1);

    // Empty and null texts are not tracked.
    WCHAR empty[] = u"";
    WCHAR* p = empty;
    EXPECT_EQ(text_origin_track(&p, TEXT_ORIGIN_KEY, "k", nullptr), TEXT_ORIGIN_NONE);
    EXPECT_EQ(p, empty);
    EXPECT_EQ(text_origin_track(nullptr, TEXT_ORIGIN_KEY, "k", nullptr), TEXT_ORIGIN_NONE);
  });
}

// The low unit carries the index: 1000 is 0x3E8, and 0xDC00 + 0x3E8 = 0xDFE8. The high unit is
// still 0xD800, since ten bits reach up to 1023.
TEST(TextOrigin, TheMarkOfIndex1000IsD800DFE8) {
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", "1");
    WCHAR* marked = nullptr;
    for (int i = 0; i <= 1000; ++i) {
      // Gives each pass a different text, as a repeat would return an old index. For 1000 that is
      // the letter 12 places after A and 38 times z.
      std::u16string text = u"text " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                            std::u16string(static_cast<size_t>(i / 26), u'z');
      WCHAR* p = text.data();
      ASSERT_EQ(text_origin_track(&p, TEXT_ORIGIN_KEY, "k", nullptr), i);
      // The local text ends with this pass, but marked is read after the loop; that works because
      // tracking has pointed p at the tracker's own text.
      marked = p;
    }
    EXPECT_EQ(marked[0], 0xD800);
    EXPECT_EQ(marked[1], 0xDFE8);
    int index = 0;
    EXPECT_EQ(text_origin_decode(marked, &index), TEXT_ORIGIN_KEY);
    EXPECT_EQ(index, 1000);
  });
}

TEST(TextOrigin, FindAndStripOnlyValidMarks) {
  // A mark is valid only as a full surrogate pair whose record exists. The pair 0xD800 0xDC01
  // means index 1, but just record 0 was made, so it is left in the text. In the joined line the
  // mark is found at 6, the length of "File: ".
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", "1");
    WCHAR src[] = u"Save";
    WCHAR* p = src;
    ASSERT_EQ(text_origin_track(&p, TEXT_ORIGIN_KEY, "save", nullptr), 0);
    EXPECT_EQ(std::u16string(text_origin_strip(p)), u"Save");

    const WCHAR unpaired[] = {0xD800, u'S', 0};
    EXPECT_EQ(text_origin_strip(unpaired), unpaired);
    const WCHAR beyond[] = {0xD800, 0xDC01, u'x', 0};  // record 1 does not exist
    EXPECT_EQ(text_origin_strip(beyond), beyond);
    int index = 0;
    EXPECT_EQ(text_origin_decode(beyond, &index), -1);
    EXPECT_EQ(index, TEXT_ORIGIN_NONE);

    std::u16string line = u"File: ";
    line += p;
    line += u" now";
    const WCHAR* found = text_origin_find_mark(line.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found - line.c_str(), 6);
    EXPECT_EQ(text_origin_find_mark(beyond), nullptr);
  });
}

}  // namespace
