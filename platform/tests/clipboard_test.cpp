// The in-process clipboard: opening rules between threads, ownership of the
// data placed, the two text forms standing in for each other, and formats
// registered by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "plat/clipboard.h"
#include "plat/error.h"

namespace {

// Copies the bytes into a movable block. The lock is given back before returning, so the block is
// unlocked when SetClipboardData gets it.
HGLOBAL block_of(const void* bytes, SIZE_T size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  std::memcpy(GlobalLock(g), bytes, size);
  GlobalUnlock(g);
  return g;
}

// Reads up to the first zero unit, so the block must hold ended text. A handle that cannot be
// locked reads as an empty string.
std::u16string wide_of(HANDLE h) {
  const auto* w = static_cast<const char16_t*>(GlobalLock(h));
  std::u16string s = w != nullptr ? w : u"";
  GlobalUnlock(h);
  return s;
}

TEST(Clipboard, OnlyTheOpeningThreadUsesItAndEmptyingMakesTheOwner) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  std::thread other([] {
    SetLastError(0);
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
  });
  // The join has to come before the close: with the clipboard already closed, the other thread
  // could open it and its refusals would not be seen.
  other.join();
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard()) << "closed already";
  EXPECT_FALSE(EmptyClipboard()) << "not open";
  // Once closed, the clipboard is free to any thread. This one closes it again itself, as only the
  // opening thread can.
  std::thread later([] {
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
  });
  later.join();
}

TEST(Clipboard, TextFormsStandInForEachOtherAndEmptyingFreesEverything) {
  struct Row {
    UINT placed;
    std::string bytes;  // as placed, ended
    std::u16string wide;
    std::string ansi;
  };
  // The sizes are explicit because the bytes hold zeros, which would otherwise end the string
  // early. Wide text is little-endian: AC 20 41 00 00 00 is U+20AC, "A" and the ending zero, and
  // the first of these has no one-byte form here, so it turns into "?".
  const Row rows[] = {
      {CF_UNICODETEXT, std::string("h\0i\0\xE9\0\0\0", 8), u"hi\u00E9", "hi\xE9"},
      {CF_UNICODETEXT, std::string("\xAC\x20\x41\0\0\0", 6), u"\u20ACA", "?A"},
      {CF_TEXT, std::string("ab\xFC\0", 4), u"ab\u00FC", "ab\xFC"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL placed = block_of(row.bytes.data(), row.bytes.size());
    // On success the clipboard owns the block, so the test never frees it; the EmptyClipboard of
    // the next round does.
    EXPECT_EQ(SetClipboardData(row.placed, placed), placed);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    // Just one form was placed, so in each row one of the two reads below has to be converted from
    // the other.
    EXPECT_EQ(wide_of(GetClipboardData(CF_UNICODETEXT)), row.wide);
    const auto* a = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a), row.ansi);
    GlobalUnlock(GetClipboardData(CF_TEXT));
    ASSERT_TRUE(CloseClipboard());
  }
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(CloseClipboard());
  // Asking whether a format is there works without opening the clipboard; getting the data does
  // not, as the last line of this test shows.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "not open";
}

TEST(Clipboard, RegisteredFormatsAreNamedOnceAndBitmapsAreTheClipboards) {
  const UINT png = RegisterClipboardFormatW(u"PNG");
  EXPECT_GE(png, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"png"), png) << "names ignore case";
  EXPECT_NE(RegisterClipboardFormatW(u"Rich Text Format"), png);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  const char bytes[] = "\x89PNG";
  // The array has five bytes with its ending zero, but only four are placed, and GlobalSize must
  // later report exactly those four.
  SetClipboardData(png, block_of(bytes, 4));
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(png));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);
  EXPECT_EQ(GlobalSize(GetClipboardData(png)), 4u);
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(CloseClipboard());
  // GetObjectType gives 0 for a handle that is no longer a GDI object, which shows that the
  // clipboard had taken the bitmap over.
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "emptying deleted the bitmap";
}

TEST(Clipboard, GlobalBlocksCountTheirLocksAndRefuseWhatIsNoBlock) {
  // GHND asks for a movable block filled with zeros, which the loop below relies on.
  HGLOBAL g = GlobalAlloc(GHND, 16);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  // The second lock gives the same address and a count of two. Unlocking returns TRUE only while a
  // lock remains: two to one is TRUE, one to zero is FALSE, and so is a call on an unlocked block.
  EXPECT_EQ(GlobalLock(g), p);
  EXPECT_TRUE(GlobalUnlock(g)) << "one lock remains";
  EXPECT_FALSE(GlobalUnlock(g));
  EXPECT_FALSE(GlobalUnlock(g)) << "not locked";
  EXPECT_EQ(GlobalFree(g), nullptr);
  int not_a_block = 0;
  SetLastError(0);
  EXPECT_EQ(GlobalLock(&not_a_block), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A size that cannot be met must give null; overhead added to SIZE_MAX would wrap round to a
  // small block.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
}

}  // namespace
