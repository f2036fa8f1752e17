// The GifWindow and the HTMLWindow fed from files of 100 MB made here (a
// tenth of that where a sanitizer watches every access): each shows its
// file, and what it takes stays near a small multiple of the file (twice
// that where a sanitizer holds the memory).
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "plat/crtfile.h"
#include "testkit/resident.h"
#include "testkit/tempdir.h"
#include "uikernel/attrcore.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

#if defined(ZV_ASAN_RUNTIME)
constexpr int64_t kFileBytes = int64_t{10} << 20;
#else
constexpr int64_t kFileBytes = int64_t{100} << 20;
#endif

using ViewScale = ViewWindowTest;

int64_t slack() { return zvt::resident_holds_sanitizer() ? 2 : 1; }

// Frames of 2048 x 2048 in the plainest encoding, as many as make the
// file: the window shows the first and steps through the rest.
TEST_P(ViewScale, AGifWindowShowsAHundredMegabyteFile) {
  constexpr int kSide = 2048;
  std::vector<gif_bytes::Frame> frames;
  const std::string one = gif_bytes::make(kSide, kSide, {{0, 10}});
  for (int64_t bytes = 0; bytes < kFileBytes; bytes += static_cast<int64_t>(one.size()))
    frames.push_back({static_cast<int>(frames.size() % 4), 10});
  zvt::TempDir dir("gifscale");
  const std::string path = dir.file("big.gif");
  ASSERT_TRUE(plat::write_file(path.c_str(), gif_bytes::make(kSide, kSide, frames)));
  const int64_t file = static_cast<int64_t>(frames.size()) * static_cast<int64_t>(one.size());
  zvt::ResidentGrowth grown;
  const DBHandle c = make("GifWindow", "(v.GifImage \"" + path + "\")");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  pump();
  const int64_t growth = grown.growth();
  EXPECT_EQ(get(c, UI_gif_width_Attr), kSide);
  EXPECT_EQ(get(c, UI_gif_height_Attr), kSide);
  // Each frame decoded is four bytes a pixel, the file under one byte.
  EXPECT_LT(growth, slack() * 8 * file + (int64_t{64} << 20));
}

// Paragraphs of words, a heading and a list now and then, a link in each
// paragraph: the window lays the page out and shows its top.
TEST_P(ViewScale, AnHTMLWindowShowsAHundredMegabyteFile) {
  zvt::TempDir dir("htmlscale");
  std::string page = "<html><body><h1>A long page</h1>";
  const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  for (int p = 0; static_cast<int64_t>(page.size()) < kFileBytes; ++p) {
    page += "<p>Paragraph " + std::to_string(p) + ": ";
    for (int w = 0; w < 60; ++w) page += std::string(words[(p + w) % 8]) + (w % 7 == 6 ? ". " : " ");
    page += "<a href=\"#p" + std::to_string(p) + "\">link</a></p>";
    if (p % 50 == 0) page += "<ul><li>one</li><li>two</li></ul>";
  }
  page += "</body></html>";
  const std::string path = dir.file("big.html");
  ASSERT_TRUE(plat::write_file(path.c_str(), page));
  std::string read;
  ASSERT_EQ(plat::read_regular_file(path.c_str(), int64_t{1} << 30, &read), plat::FileRefusal::none);
  const int64_t file = static_cast<int64_t>(read.size());
  page.clear();
  page.shrink_to_fit();
  zvt::ResidentGrowth grown;
  const DBHandle c = make("HTMLWindow", "");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_class_modify(c, UI_string_Attr, reinterpret_cast<intptr_t>(read.c_str()), 0), 0);
  read.clear();
  read.shrink_to_fit();
  place(c, 600, 400);
  pump();
  const int64_t growth = grown.growth();
  EXPECT_GT(get(c, UI_html_max_height_Attr), 400);
  EXPECT_LT(growth, slack() * 12 * file + (int64_t{64} << 20));
}

INSTANTIATE_TEST_SUITE_P(Windows, ViewScale, ::testing::Values(Mode::windows));

}  // namespace
}  // namespace view_tests
