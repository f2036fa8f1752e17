#include "coreservices/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

namespace {

struct HlsCase {
  uint32_t packed;
  double hue, lightness, saturation;
};

TEST(Color, UnpackKnownColours) {
  const HlsCase cases[] = {
      {0x3F808080, -1.0, 128 / 255.0, 0.0},  // grey: no hue
      {0x3FFF0000, 0.0, 0.5, 1.0},           // pure red
      {0x00FF0000, 0.0, 0.5, 1.0},           // the top byte is not read
      {0x3F00FF00, 120.0, 0.5, 1.0},
      {0x3F0000FF, 240.0, 0.5, 1.0},
      {0x3FFF00FF, 300.0, 0.5, 1.0},  // a negative hue wraps to the top
      {0x3F000000, -1.0, 0.0, 0.0},
      {0x3FFFFFFF, -1.0, 1.0, 0.0},
  };
  for (const HlsCase& c : cases) {
    double hls[3];
    color_unpack_to_hls(c.packed, hls);
    EXPECT_NEAR(hls[0], c.hue, 1e-9) << std::hex << c.packed;
    EXPECT_NEAR(hls[1], c.lightness, 1e-9) << std::hex << c.packed;
    EXPECT_NEAR(hls[2], c.saturation, 1e-9) << std::hex << c.packed;
  }
}

// Every colour on a grid survives the way there and back.
TEST(Color, PackedColoursRoundTrip) {
  for (uint32_t r = 0; r < 256; r += 15)
    for (uint32_t g = 0; g < 256; g += 15)
      for (uint32_t b = 0; b < 256; b += 15) {
        const uint32_t packed = COLOR_PACKED_TAG | r << 16 | g << 8 | b;
        double hls[3];
        color_unpack_to_hls(packed, hls);
        ASSERT_EQ(color_hls_to_packed(hls), packed) << std::hex << packed;
      }
}

TEST(Color, PackingRoundsAndKeepsTheLowByte) {
  const double rgb[3] = {0.5, 1.0 / 255 * 0.49, 1.0};
  EXPECT_EQ(color_pack_rgb(rgb), 0x3F8000FFu);
  const double over[3] = {2.0, 0.0, 0.0};  // 510 keeps its low byte
  EXPECT_EQ(color_pack_rgb(over), 0x3FFE0000u);
}

TEST(Color, HueOutsideTheCircleIsBroughtBack) {
  const double a[3] = {30.0, 0.4, 0.7}, b[3] = {390.0, 0.4, 0.7}, c[3] = {-330.0, 0.4, 0.7};
  EXPECT_EQ(color_hls_to_packed(a), color_hls_to_packed(b));
  EXPECT_EQ(color_hls_to_packed(a), color_hls_to_packed(c));
}

// python3's colorsys uses the same model (hue as a fraction of the circle,
// 0 for greys): it judges a spread of colours both ways.
TEST(Color, AgreesWithPythonColorsys) {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 400; ++i) colours.push_back((i * 2654435761u) & 0xFFFFFF);
  const zvt::TempDir dir("color_test");
  const std::string script = dir.file("judge.py");
  zvt::FileText(script) << "import colorsys, sys\n"
                           "for line in sys.stdin:\n"
                           "    p = int(line, 16)\n"
                           "    h, l, s = colorsys.rgb_to_hls((p >> 16 & 255) / 255, (p >> 8 & 255) / 255, (p & 255) / 255)\n"
                           "    r, g, b = colorsys.hls_to_rgb(h, l, s)\n"
                           "    print('%.12f %.12f %.12f %.12f %.12f %.12f' % (h * 360, l, s, r, g, b))\n";
  std::ostringstream input;
  for (uint32_t c : colours) input << std::hex << c << '\n';
  const zvt::ChildResult python = zvt::run_child({"python3", script}, {}, input.str());
  ASSERT_EQ(python.exit_code, 0) << python.err;
  const std::string& all = python.out;

  std::istringstream lines(all);
  for (uint32_t c : colours) {
    double want[6];
    for (double& w : want) ASSERT_TRUE(lines >> w);
    double hls[3], rgb[3];
    color_unpack_to_hls(c, hls);
    if (hls[2] == 0) {
      EXPECT_EQ(hls[0], -1.0);  // python says 0 for a grey
    } else {
      EXPECT_NEAR(std::fmod(hls[0], 360.0), std::fmod(want[0], 360.0), 1e-6) << std::hex << c;
    }
    EXPECT_NEAR(hls[1], want[1], 1e-9) << std::hex << c;
    EXPECT_NEAR(hls[2], want[2], 1e-9) << std::hex << c;
    color_hls_to_rgb(hls, rgb);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], want[3 + i], 1e-9) << std::hex << c;
  }
}

TEST(RefColor, CopyOfTheDefaultAndOfARecord) {
  ref_color_record record{};
  ASSERT_EQ(ref_color_copy(&record, nullptr), 1);
  EXPECT_EQ(record.appearance[0], 0.8784);
  EXPECT_EQ(record.appearance[1], 0.949);
  EXPECT_EQ(record.angle, 90);
  EXPECT_EQ(record.lighting[3], 0.1);
  EXPECT_EQ(record.name, nullptr);

  ref_color_record source{};
  ASSERT_EQ(ref_color_copy(&source, nullptr), 1);
  char16_t name[] = u"steel", t0[] = u"a", t2[] = u"c";
  source.name = name;
  source.texts[0] = t0;
  source.texts[2] = t2;
  source.cached = 77;
  source.extra = 5;
  // The record's earlier texts are replaced, never leaked or shared.
  record.name = btk_wcsdup(u"old");
  record.texts[1] = btk_wcsdup(u"old too");
  ASSERT_EQ(ref_color_copy(&record, &source), 1);
  EXPECT_EQ(std::u16string(record.name), u"steel");
  EXPECT_NE(record.name, name);
  EXPECT_EQ(std::u16string(record.texts[0]), u"a");
  EXPECT_NE(record.texts[0], t0);
  EXPECT_EQ(record.texts[1], nullptr);
  EXPECT_EQ(std::u16string(record.texts[2]), u"c");
  EXPECT_EQ(record.cached, 0);
  EXPECT_EQ(record.extra, 5);
  ref_color_clear(&record);
  EXPECT_EQ(record.name, nullptr);
  EXPECT_EQ(ref_color_copy(nullptr, &source), 0);
}

int g_seen = 0;
TEST(RefColor, NotifyCallsTheCallbackWhenSet) {
  EXPECT_EQ(ref_color_notify(3), 0);
  ref_color_set_callback([](int v) { g_seen = v; });
  EXPECT_EQ(ref_color_notify(4), 0);
  EXPECT_EQ(g_seen, 4);
  ref_color_set_callback(nullptr);
}

}  // namespace
