// The clipboard in the Windows display type (the platform's clipboard) and
// without graphics (the in-memory one): texts keep their line ends, images
// go as PNG that python3 judges and as a bitmap, styled text goes as RTF and
// comes back with its runs, and oversized images from outside are refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uikernel/event_loop.h"
#include "uistyles/clipboard.h"
#include "uistyles/richtext.h"

namespace {

// Comes to 0x17; Picture::desc puts it in the flags of the descriptors it builds.
constexpr uint32_t kComplete = 0x1 | 0x2 | 0x4 | 0x10;

// Takes the text through the toolkit and copies it before freemem releases the buffer. A null
// result turns into the marker "<null>", so a comparison can tell it from an empty text.
std::u16string get_text() {
  WCHAR* out = nullptr;
  EXPECT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, &out), 0);
  std::u16string s = out != nullptr ? out : u"<null>";
  freemem(out);
  return s;
}

// Reads a format straight from the platform's clipboard, past the toolkit. The bytes are copied
// while the clipboard is open, because the handle belongs to it: it is unlocked here but not
// freed. The whole block is taken, so a text keeps its terminator.
std::string raw(UINT format) {
  std::string s;
  if (OpenClipboard(nullptr) == FALSE) return "<not open>";
  HANDLE h = GetClipboardData(format);
  if (const auto* p = static_cast<const char*>(GlobalLock(h)); p != nullptr) {
    s.assign(p, GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

// A 3x2 RGBA image.
struct Picture {
  // Red, green and blue above three pixels with unequal channels, so that swapped rows or channels
  // show up in a comparison. The alpha is 255 throughout.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
  // The descriptor borrows the vector's memory, so the Picture has to outlive it.
  ui_image_desc_t desc() {
    ui_image_desc_t d{};
    d.flags = kComplete;
    d.width = 3;
    d.height = 2;
    d.depth = 32;
    d.pixels = rgba.data();
    return d;
  }
};

class ClipboardTest : public ::testing::TestWithParam<int> {
 protected:
  // Empties both stores whatever the parameter is, so that nothing left by an earlier test can
  // answer for the one under test.
  void SetUp() override {
    _ui_set_display_type(GetParam());
    if (OpenClipboard(nullptr) != FALSE) {
      EmptyClipboard();
      CloseClipboard();
    }
    _ui_clipboard_memory_clear();
  }
  void TearDown() override {
    if (OpenClipboard(nullptr) != FALSE) {
      EmptyClipboard();
      CloseClipboard();
    }
    _ui_clipboard_memory_clear();
    _ui_set_display_type(0);
  }
  // True in the row of display type 2, where what was placed can also be read with raw().
  bool windows() const { return GetParam() == 2; }
};

TEST_P(ClipboardTest, TextKeepsItsLineEndsAndImagesAreNoText) {
  const std::u16string text = u"one\ntwo\n\nthree \u00e9\u20ac";
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_TEXT, text.c_str()), 0);
  EXPECT_EQ(get_text(), text);
  EXPECT_EQ(_ui_clipboard_has_format(UI_CLIPBOARD_TEXT), 1);
  if (windows()) {
    const std::string bytes = raw(CF_UNICODETEXT);
    // Bytes to UTF-16 units, less the terminator: the 20 units expected here lie in 42 bytes, and
    // 42 / 2 - 1 = 20.
    const std::u16string placed(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2 - 1);
    EXPECT_EQ(placed, u"one\r\ntwo\r\n\r\nthree \u00e9\u20ac") << "CR LF on the clipboard";
  }
  Picture p;
  ui_image_desc_t d = p.desc();
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_IMAGE, &d), 0);
  // Placing the image has replaced the text set above, not joined it.
  EXPECT_EQ(_ui_clipboard_has_format(UI_CLIPBOARD_TEXT), 0);
  EXPECT_EQ(get_text(), u"") << "only an image: an empty text";
  EXPECT_EQ(_ui_clipboard_has_format(UI_CLIPBOARD_IMAGE), 1);
  // An image without pixels empties the clipboard and places no image.
  d.pixels = nullptr;
  // The result is not checked; what counts is that the image placed before is gone.
  _ui_clipboard_set_va(UI_CLIPBOARD_IMAGE, &d);
  EXPECT_EQ(_ui_clipboard_has_format(UI_CLIPBOARD_IMAGE), 0);
  ui_image_desc_t got{};
  EXPECT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_IMAGE, &got), -1);
  EXPECT_EQ(got.pixels, nullptr);
  EXPECT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, nullptr), -1) << "a null out";
  EXPECT_EQ(_ui_clipboard_set_va(7, u"x"), -1) << "an unknown kind";
}

TEST_P(ClipboardTest, AnImageComesBackWithItsPixels) {
  Picture p;
  ui_image_desc_t d = p.desc();
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_IMAGE, &d), 0);
  ui_image_desc_t got{};
  ASSERT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_IMAGE, &got), 0);
  ASSERT_EQ(got.width, 3);
  ASSERT_EQ(got.height, 2);
  ASSERT_NE(got.pixels, nullptr);
  EXPECT_NE(got.pixels, d.pixels) << "a buffer of its own";
  // The comparison covers 24 bytes, four for each of the six pixels, which fits only depth 32;
  // another depth is reported instead of compared.
  if (got.depth == 32) {
    EXPECT_EQ(std::memcmp(got.pixels, p.rgba.data(), p.rgba.size()), 0);
  } else {
    ADD_FAILURE() << "depth " << got.depth;
  }
  freemem(got.pixels);
}

TEST_P(ClipboardTest, StyledTextGoesAsRtfAndComesBackWithItsRuns) {
  // The same styled text in the toolkit's RTF form (kind 2) and markup
  // form (kind 3): each kind comes back in its own form with the runs.
  ui_text_run_t given = ui_run_plain();
  WCHAR* text = nullptr;
  // The first run lives in the caller's variable and the further ones hang from its next. That is
  // why the releases below start at next and not at the run itself.
  ASSERT_EQ(_ui_markup_to_runs(u"plain <b>bold</b> end", nullptr, &given, nullptr, &text), 0);
  for (const int kind : {UI_CLIPBOARD_RTF, UI_CLIPBOARD_MARKUP}) {
    const bool rtf = kind == UI_CLIPBOARD_RTF;
    WCHAR* styled = nullptr;
    // Both converters take the same arguments, so the kind merely picks the function.
    ASSERT_EQ((rtf ? _ui_runs_to_rtf : _ui_runs_to_markup)(text, nullptr, &given, nullptr, &styled), 0);
    ASSERT_EQ(_ui_clipboard_set_va(kind, styled), 0) << kind;
    // Released before the clipboard is read, so what comes back cannot depend on the caller's
    // buffer.
    freemem(styled);
    WCHAR* out = nullptr;
    ASSERT_EQ(_ui_clipboard_get_va(kind, &out), 0) << kind;
    ASSERT_NE(out, nullptr);
    ui_text_run_t first = ui_run_plain();
    WCHAR* plain = nullptr;
    ASSERT_EQ((rtf ? _ui_rtf_to_runs : _ui_markup_to_runs)(out, nullptr, &first, nullptr, &plain), 0);
    EXPECT_EQ(std::u16string(plain), u"plain bold end") << kind;
    std::vector<std::pair<uint32_t, int>> runs;
    for (const ui_text_run_t* r = &first; r != nullptr; r = r->next) runs.emplace_back(r->flags & UI_RUN_BOLD, r->length);
    // "plain " has 6 characters and "bold" 4. The last run has length 0 although " end" follows:
    // it stands for the rest of the text. Flags other than bold were masked out above.
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, int>>{{0, 6}, {UI_RUN_BOLD, 4}, {0, 0}})) << kind;
    freemem(out);
    freemem(plain);
    _ui_runs_free(&first.next);
    EXPECT_EQ(get_text(), u"plain bold end") << "the plain text goes too";
  }
  freemem(text);
  _ui_runs_free(&given.next);
}

INSTANTIATE_TEST_SUITE_P(DisplayTypes, ClipboardTest, ::testing::Values(0, 2));

// The Windows row against the platform's clipboard directly.
class SystemClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { _ui_set_display_type(2); }
  void TearDown() override {
    if (OpenClipboard(nullptr) != FALSE) {
      EmptyClipboard();
      CloseClipboard();
    }
    _ui_set_display_type(0);
  }
  // Makes the given bytes the sole content of the clipboard, as another program would. The block
  // has to be moveable, and once SetClipboardData has taken it the system owns it, so it is not
  // freed here.
  static void place(UINT format, const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    SetClipboardData(format, g);
    CloseClipboard();
  }
};

TEST_F(SystemClipboardTest, ThePngPlacedIsOneThatPython3Decodes) {
  Picture p;
  ui_image_desc_t d = p.desc();
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_IMAGE, &d), 0);
  zvt::TempDir dir("clip");
  dir.write("c.png", raw(RegisterClipboardFormatW(u"PNG")));
  const std::string judged =
      zvt::shell_output(std::string("python3 ") + ZV_TEST_DATA + "/png_judge.py decode " + dir.file("c.png"));
  std::string hex;
  // Two hex digits a byte, so the first pixel reads ff0000ff; the whole picture is then looked for
  // as one string in the script's output.
  for (uint8_t b : p.rgba) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  EXPECT_NE(judged.find("3 2 6"), std::string::npos) << judged;
  EXPECT_NE(judged.find(hex), std::string::npos) << judged;
  // The bitmap beside it holds the same colours.
  ASSERT_TRUE(OpenClipboard(nullptr));
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; the size returned
  // proves that bmBits can be read below.
  ASSERT_EQ(GetObjectW(GetClipboardData(CF_BITMAP), sizeof ds, &ds), static_cast<int>(sizeof ds));
  CloseClipboard();
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  const auto* top_row = static_cast<const uint8_t*>(ds.dsBm.bmBits) + ds.dsBm.bmWidthBytes;  // bottom-up
  // Blue comes first in each pixel, so red is 0, 0, 255, and the fourth byte is 0 rather than the
  // picture's alpha. Three pixels of four bytes make the 12 compared.
  EXPECT_EQ(std::vector<uint8_t>(top_row, top_row + 12),
            (std::vector<uint8_t>{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}));
}

TEST_F(SystemClipboardTest, ImagesFromOutsideAreHeldToTheCapAndBitmapsAreRead) {
  // A PNG whose header claims 40000 x 40000 pixels is refused unread.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // PNG stores its numbers with the highest byte first: 40000 is 0x9C40 and gives 00 00 9C 40.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The length 5 is given because the literal holds zero bytes, at which a plain C string would
  // end.
  const std::string ihdr = "IHDR" + be32(40000) + be32(40000) + std::string("\x08\x06\x00\x00\x00", 5);
  // The length 13 counts the header's data alone, while the checksum covers the type "IHDR" too.
  // The checksum is right, so it gives no ground for refusal. At four bytes a pixel the claimed
  // size would be 6,400,000,000 bytes, more than 32 bits can count.
  png += be32(13) + ihdr +
         be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()))));
  place(RegisterClipboardFormatW(u"PNG"), png);
  ui_image_desc_t got{};
  EXPECT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_IMAGE, &got), -1);
  EXPECT_EQ(got.pixels, nullptr);
  // A bitmap alone is read at depth 24.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &info, 0, &bits, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  const uint8_t bgra[] = {1, 2, 3, 0, 4, 5, 6, 0};
  std::memcpy(bits, bgra, sizeof bgra);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The bitmap now belongs to the system and is not deleted here.
  SetClipboardData(CF_BITMAP, b);
  CloseClipboard();
  ASSERT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_IMAGE, &got), 0);
  EXPECT_EQ(got.depth, 24);
  const auto* px = static_cast<const uint8_t*>(got.pixels);
  // Depth 24 still takes four bytes a pixel: blue, green, red 1, 2, 3 turns into 3, 2, 1, and the
  // fourth byte reads 1.
  EXPECT_EQ(std::vector<uint8_t>(px, px + 8), (std::vector<uint8_t>{3, 2, 1, 1, 6, 5, 4, 1}));
  freemem(got.pixels);
}

TEST_F(SystemClipboardTest, RtfOfOtherProgramsIsRead) {
  struct Row {
    std::string rtf;
    std::u16string markup;
  };
  const Row rows[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0 a{\\b b}\\cf1 c\\par d}",
       u"a<B>b</B><FONT color=#ff0000>c\nd"},
      {"{\\rtf1\\uc1 x\\u8364?y{\\*\\generator Test;}\\i z\\i0}", u"x\u20acy<I>z"},
  };
  for (const Row& row : rows) {
    place(RegisterClipboardFormatW(u"Rich Text Format"), row.rtf + std::string(1, '\0'));
    WCHAR* out = nullptr;
    // Only RTF was placed but markup is asked for, so the read has to convert.
    ASSERT_EQ(_ui_clipboard_get_va(UI_CLIPBOARD_MARKUP, &out), 0) << row.rtf;
    // Compare by runs: plain texts and run flags and colours.
    ui_text_run_t a = ui_run_plain(), b = ui_run_plain();
    WCHAR *pa = nullptr, *pb = nullptr;
    _ui_markup_to_runs(out, nullptr, &a, nullptr, &pa);
    _ui_markup_to_runs(row.markup.c_str(), nullptr, &b, nullptr, &pb);
    EXPECT_EQ(std::u16string(pa), std::u16string(pb)) << row.rtf;
    const ui_text_run_t *ra = &a, *rb = &b;
    // Stops at the end of the shorter chain; the check after the loop then fails unless both ended
    // together.
    for (; ra != nullptr && rb != nullptr; ra = ra->next, rb = rb->next) {
      EXPECT_EQ(ra->flags, rb->flags) << row.rtf;
      EXPECT_EQ(ra->foreground, rb->foreground) << row.rtf;
      EXPECT_EQ(ra->length, rb->length) << row.rtf;
    }
    EXPECT_TRUE(ra == nullptr && rb == nullptr) << "as many runs: " << row.rtf;
    freemem(out);
    freemem(pa);
    freemem(pb);
    _ui_runs_free(&a.next);
    _ui_runs_free(&b.next);
  }
}

}  // namespace
