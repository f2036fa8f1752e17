// Rows of surface appearance, textures, lights and images, judged by the
// oracle's bytes: records copied whole each way, optional surfaces and
// records sent absent, arrays of records, a texture path whose outputs may
// be null and an image's pixels counted by their reply.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace appearancerows {

// The records as the caller lays them out.
static_assert(sizeof(ZelTextureProperties) == 928 && offsetof(ZelTextureProperties, bump) == 272 &&
              offsetof(ZelTextureProperties, second) == 792 && offsetof(ZelTextureProperties, matrix) == 808 &&
              offsetof(ZelTextureProperties, values) == 908);
static_assert(sizeof(ZelAppearance) == 2176 && offsetof(ZelAppearance, reflection) == 88 &&
              offsetof(ZelAppearance, names) == 96);
static_assert(sizeof(ZelTexturePlacement) == 168 && offsetof(ZelTexturePlacement, values) == 104 &&
              offsetof(ZelTexturePlacement, modes) == 160);
static_assert(sizeof(ZelTextureFiles) == 780);
static_assert(sizeof(ZelLightSource) == 160 && offsetof(ZelLightSource, vectors) == 72 &&
              offsetof(ZelLightSource, shadows) == 152);

const ZelModelitem kSurface = {5, 42, 9};
const char* const kSurfaceValues = "[5, 42, 9]";

ZelLightSource light(const char16_t* name, int32_t type, double first) {
  ZelLightSource l{};
  std::memcpy(l.name, name, 2 * std::char_traits<char16_t>::length(name));
  l.type = type;
  l.state = 1;
  for (int i = 0; i < 9; ++i) l.vectors[i / 3][i % 3] = first + i;
  l.spread = 0.5;
  l.shadows = 2;
  return l;
}
std::string triple(double first) {
  return "[" + std::to_string(first) + ", " + std::to_string(first + 1) + ", " + std::to_string(first + 2) + "]";
}
std::string light_values(const char* name, int type, double first) {
  return "[\"" + std::string(name) + "\", " + std::to_string(type) + ", 1, " + triple(first) + ", " +
         triple(first + 3) + ", " + triple(first + 6) + ", 0.5, 2]";
}

ZelTextureProperties texture_properties() {
  ZelTextureProperties t{};
  std::strcpy(t.file, "wood.png");
  t.first = 1.5;
  std::strcpy(t.bump, "bump.png");
  std::strcpy(t.decal, "");
  t.second = -2.25;
  t.type = 3;
  for (int i = 0; i < 12; ++i) t.matrix[i] = i;
  t.flag = 1;
  for (int i = 0; i < 5; ++i) t.values[i] = 0.25F * static_cast<float>(i);
  return t;
}
const char* const kTexturePropertiesValues =
    R"(["wood.png", 1.5, "bump.png", "", -2.25, 3, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], 1, 0.0, 0.25, 0.5, 0.75, 1.0])";

ZelAppearance appearance() {
  ZelAppearance a{};
  for (int i = 0; i < 5; ++i) a.values[i] = 0.1 * (i + 1);
  a.color[0] = 1;
  a.highlight[2] = 1;
  a.reflection = 0.75;
  std::memcpy(a.names[0], u"oak", 6);
  std::memcpy(a.names[3], u"maps/oak_bump", 26);
  return a;
}
const char* const kAppearanceValues =
    R"([0.1, 0.2, 0.30000000000000004, 0.4, 0.5, [1, 0, 0], [0, 0, 1], 0.75, "oak", "", "", "maps/oak_bump"])";

ZelTexturePlacement placement(int32_t type) {
  ZelTexturePlacement p{};
  p.types[0] = type;
  p.types[1] = 1;
  for (int i = 0; i < 12; ++i) p.matrix[i] = -i;
  for (int i = 0; i < 7; ++i) p.values[i] = i + 0.5;
  p.modes[0] = 2;
  p.modes[1] = 3;
  return p;
}
std::string placement_values(int type) {
  return "[" + std::to_string(type) +
         ", 1, [0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11], 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 2, 3]";
}

// Outputs and inputs of one case; the arrays are released at its end.
struct Vars {
  Vars() { std::memset(&properties, 0x5a, sizeof properties); }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : {&lights, &placements, &in_array})
      if (*a != nullptr) xar_free(a);
    if (pixels != nullptr) freemem(pixels);
  }
  int32_t word = kUntouched;
  double d[4] = {-1, -1, -1, -1};
  double points[2][3] = {};
  char16_t path[260] = {u'~', 0};
  ZelTextureProperties properties;
  ZelAppearance looks{};
  ZelTextureFiles files{};
  void* lights = nullptr;
  void* placements = nullptr;
  void* in_array = nullptr;
  int32_t* pixels = nullptr;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

TEST(AppearanceRows, RecordsAndOutputs) {
  const std::u16string long_name(40, u't');
  const std::string cut = "\"" + std::string(31, 't') + "\"";
  const std::string surface = kSurfaceValues;
  const std::vector<Case> cases = {
      {"texture path: the name cut to 31, both outputs written",
       [&](Vars& v) { return ZelTexturePathGet_clnt(long_name.c_str(), 2, &v.word, v.path); }, "wtext[32], enum",
       "[" + cut + ", 2]", "status, enum, wtext[260]", R"([0, 4, "tex/wood.png"])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.word, 4);
         EXPECT_EQ(std::u16string(v.path), u"tex/wood.png");
       }},
      {"texture path with both outputs null: still asked",
       [](Vars&) { return ZelTexturePathGet_clnt(u"wood", 1, nullptr, nullptr); }, "wtext[32], enum",
       R"(["wood", 1])", "status, enum, wtext[260]", R"([-4, 4, "x"])", -4, nothing},
      {"texture path not carried: -11, nothing written",
       [](Vars& v) { return ZelTexturePathGet_clnt(u"wood", 1, &v.word, v.path); }, "wtext[32], enum",
       R"(["wood", 1])", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) {
         EXPECT_EQ(v.word, kUntouched);
         EXPECT_EQ(v.path[0], u'~');
       }},
      {"texture path without a name: -2", [](Vars& v) { return ZelTexturePathGet_clnt(nullptr, 1, &v.word, v.path); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"light sources: an array of 160-byte records handed over",
       [](Vars& v) { return ZelLightSourcesGet_clnt(3, &v.lights); }, "int", "[3]",
       "status, array(xdr_ZelLightSource)",
       "[0, [" + light_values("sun", 1, 10) + ", " + light_values("lamp", 4, 20) + "]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.lights, nullptr);
         ASSERT_EQ(xar_count_checked(&v.lights), 2);
         const ZelLightSource want = light(u"lamp", 4, 20);
         EXPECT_EQ(std::memcmp(static_cast<const ZelLightSource*>(v.lights) + 1, &want, sizeof want), 0);
       }},
      {"light sources without an output: -2", [](Vars&) { return ZelLightSourcesGet_clnt(3, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"light sources set from the caller's array",
       [](Vars& v) {
         v.in_array = xar_alloc(0, sizeof(ZelLightSource), 1);
         const ZelLightSource l = light(u"sun", 1, 10);
         xar_append(&v.in_array, 1, &l);
         return ZelLightSourcesSet_clnt(3, v.in_array);
       },
       "int, array(xdr_ZelLightSource)", "[3, [" + light_values("sun", 1, 10) + "]]", "status", "[0]", 0, nothing},
      {"light properties: four doubles",
       [](Vars& v) { return ZelSurfaceLightpropertiesGet_clnt(&kSurface, 1, &v.d[0], &v.d[1], &v.d[2], &v.d[3]); },
       "item, int", "[" + surface + ", 1]", "status, double, double, double, double", "[0, 0.5, 1.5, 2.5, 3.5]", 0,
       [](Vars& v) {
         const double want[] = {0.5, 1.5, 2.5, 3.5};
         EXPECT_EQ(std::memcmp(v.d, want, sizeof want), 0);
       }},
      {"light properties without the third double: -2",
       [](Vars& v) { return ZelSurfaceLightpropertiesGet_clnt(&kSurface, 1, &v.d[0], &v.d[1], nullptr, &v.d[3]); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"light properties set", [](Vars&) { return ZelSurfaceLightpropertiesSet_clnt(&kSurface, 1, 1, 2, 3, 4); },
       "item, int, double, double, double, double", "[" + surface + ", 1, 1, 2, 3, 4]", "status", "[0]", 0,
       nothing},
      {"light properties set without a surface: -2",
       [](Vars&) { return ZelSurfaceLightpropertiesSet_clnt(nullptr, 1, 1, 2, 3, 4); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"texture properties: the 928-byte record copied whole",
       [](Vars& v) { return ZelSurfaceTexturepropertiesGet_clnt(&kSurface, 2, &v.properties); }, "item, int",
       "[" + surface + ", 2]", "status, xdr_ZelTextureProperties",
       std::string("[0, ") + kTexturePropertiesValues + "]", 0,
       [](Vars& v) {
         const ZelTextureProperties want = texture_properties();
         EXPECT_STREQ(v.properties.file, want.file);
         EXPECT_STREQ(v.properties.decal, "");
         EXPECT_EQ(v.properties.second, want.second);
         EXPECT_EQ(std::memcmp(v.properties.matrix, want.matrix, sizeof want.matrix), 0);
         EXPECT_EQ(std::memcmp(v.properties.values, want.values, sizeof want.values), 0);
       }},
      {"texture properties not carried: -11, nothing written",
       [](Vars& v) { return ZelSurfaceTexturepropertiesGet_clnt(&kSurface, 2, &v.properties); }, "item, int",
       "[" + surface + ", 2]", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.properties.flag, kUntouched); }},
      {"texture properties set: the caller's record sent",
       [](Vars&) {
         const ZelTextureProperties t = texture_properties();
         return ZelSurfaceTexturepropertiesSet_clnt(&kSurface, 2, &t);
       },
       "item, int, xdr_ZelTextureProperties", "[" + surface + ", 2, " + kTexturePropertiesValues + "]", "status",
       "[-1]", -1, nothing},
      {"texture properties set without a record: -2",
       [](Vars&) { return ZelSurfaceTexturepropertiesSet_clnt(&kSurface, 2, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"threshold", [](Vars& v) { return ZelSurfaceThresholdGet_clnt(&kSurface, 0, &v.word); }, "item, int",
       "[" + surface + ", 0]", "status, int", "[0, 70]", 0, [](Vars& v) { EXPECT_EQ(v.word, 70); }},
      {"threshold without a surface: -2", [](Vars& v) { return ZelSurfaceThresholdGet_clnt(nullptr, 0, &v.word); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"threshold set", [](Vars&) { return ZelSurfaceThresholdSet_clnt(&kSurface, 0, 65); }, "item, int, int",
       "[" + surface + ", 0, 65]", "status", "[0]", 0, nothing},
      {"visual properties: a double, two points and a double",
       [](Vars& v) {
         return ZelSurfaceVisualpropertiesGet_clnt(&kSurface, 1, &v.d[0], v.points[0], v.points[1], &v.d[1]);
       },
       "item, int", "[" + surface + ", 1]", "status, double, pnt3, pnt3, double",
       "[-3, 0.5, [1, 2, 3], [4, 5, 6], 7.5]", -3,
       [](Vars& v) {
         EXPECT_EQ(v.d[0], 0.5);
         const double want[2][3] = {{1, 2, 3}, {4, 5, 6}};
         EXPECT_EQ(std::memcmp(v.points, want, sizeof want), 0);
         EXPECT_EQ(v.d[1], 7.5);
       }},
      {"visual properties without the second point: -2",
       [](Vars& v) { return ZelSurfaceVisualpropertiesGet_clnt(&kSurface, 1, &v.d[0], v.points[0], nullptr, &v.d[1]); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"visual properties set: points copied in",
       [](Vars&) {
         const double a[3] = {1, 2, 3};
         const double b[3] = {-1, -2, -3};
         return ZelSurfaceVisualpropertiesSet_clnt(&kSurface, 1, 0.25, a, b, 8);
       },
       "item, int, double, pnt3, pnt3, double", "[" + surface + ", 1, 0.25, [1, 2, 3], [-1, -2, -3], 8]", "status",
       "[0]", 0, nothing},
      {"visual properties set without the first point: -2",
       [](Vars&) {
         const double b[3] = {};
         return ZelSurfaceVisualpropertiesSet_clnt(&kSurface, 1, 0.25, nullptr, b, 8);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"appearance of no surface: sent absent, the 2176-byte record copied whole",
       [](Vars& v) { return ZelSurfaceAppearancepropsGet_clnt(nullptr, &v.looks); }, "pointer(item)", "[null]",
       "status, xdr_ZelAppearance", std::string("[0, ") + kAppearanceValues + "]", 0,
       [](Vars& v) {
         const ZelAppearance want = appearance();
         EXPECT_EQ(std::memcmp(&v.looks, &want, sizeof want), 0);
       }},
      {"appearance without an output: -2", [](Vars&) { return ZelSurfaceAppearancepropsGet_clnt(&kSurface, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"appearance set with a null record: sent absent",
       [](Vars&) { return ZelSurfaceAppearancepropsSet_clnt(&kSurface, nullptr); }, "pointer(item), pointer(xdr_ZelAppearance)",
       "[" + surface + ", null]", "status", "[0]", 0, nothing},
      {"appearance set: the record behind its flag",
       [](Vars&) {
         const ZelAppearance a = appearance();
         return ZelSurfaceAppearancepropsSet_clnt(nullptr, &a);
       },
       "pointer(item), pointer(xdr_ZelAppearance)", std::string("[null, ") + kAppearanceValues + "]", "status",
       "[0]", 0, nothing},
      {"texture placements: 168-byte records handed over",
       [](Vars& v) { return ZelSurfaceTextureplacementpropsGet_clnt(&kSurface, &v.placements); }, "pointer(item)",
       "[" + surface + "]", "status, array(xdr_ZelTexturePlacement)",
       "[0, [" + placement_values(7) + ", " + placement_values(8) + "]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.placements, nullptr);
         ASSERT_EQ(xar_count_checked(&v.placements), 2);
         const ZelTexturePlacement want = placement(8);
         EXPECT_EQ(std::memcmp(static_cast<const ZelTexturePlacement*>(v.placements) + 1, &want, sizeof want), 0);
       }},
      {"texture placements without an output: -2",
       [](Vars&) { return ZelSurfaceTextureplacementpropsGet_clnt(&kSurface, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"texture placements set",
       [](Vars& v) {
         v.in_array = xar_alloc(0, sizeof(ZelTexturePlacement), 1);
         const ZelTexturePlacement p = placement(7);
         xar_append(&v.in_array, 1, &p);
         return ZelSurfaceTextureplacementpropsSet_clnt(&kSurface, v.in_array);
       },
       "pointer(item), array(xdr_ZelTexturePlacement)", "[" + surface + ", [" + placement_values(7) + "]]",
       "status", "[0]", 0, nothing},
      {"texture placements set without an array: sent as none",
       [](Vars&) { return ZelSurfaceTextureplacementpropsSet_clnt(nullptr, nullptr); },
       "pointer(item), array(xdr_ZelTexturePlacement)", "[null, null]", "status", "[0]", 0, nothing},
      {"texture placements of none: the caller's variable stays null",
       [](Vars& v) { return ZelSurfaceTextureplacementpropsGet_clnt(&kSurface, &v.placements); }, "pointer(item)",
       "[" + surface + "]", "status, array(xdr_ZelTexturePlacement)", "[-2, null]", -2,
       [](Vars& v) { EXPECT_EQ(v.placements, nullptr); }},
      {"texture files: three narrow texts from offset 4",
       [](Vars& v) { return ZelSurfaceTexturepropsGet_clnt(&kSurface, &v.files); }, "pointer(item)",
       "[" + surface + "]", "status, xdr_ZelTextureFiles", R"([0, ["a.png", "", "c.png"]])", 0,
       [](Vars& v) {
         EXPECT_STREQ(v.files.files[0], "a.png");
         EXPECT_STREQ(v.files.files[1], "");
         EXPECT_STREQ(v.files.files[2], "c.png");
       }},
      {"texture files set with a null record: sent absent",
       [](Vars&) { return ZelSurfaceTexturepropsSet_clnt(&kSurface, nullptr); }, "pointer(item), pointer(xdr_ZelTextureFiles)",
       "[" + surface + ", null]", "status", "[0]", 0, nothing},
      {"texture files set",
       [](Vars&) {
         ZelTextureFiles f{};
         std::strcpy(f.files[1], "b.png");
         return ZelSurfaceTexturepropsSet_clnt(nullptr, &f);
       },
       "pointer(item), pointer(xdr_ZelTextureFiles)", R"([null, ["", "b.png", ""]])", "status", "[0]", 0,
       nothing},
      {"image channels", [](Vars& v) { return ZelImageChannelsGet_clnt(6, &v.word); }, "handle", "[6]",
       "status, int", "[0, 3]", 0, [](Vars& v) { EXPECT_EQ(v.word, 3); }},
      {"image width without an output: -2", [](Vars&) { return ZelImageWidthGet_clnt(6, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"image free: the handle behind its flag",
       [](Vars&) {
         const uint32_t image = 6;
         return ZelImageFree_clnt(&image);
       },
       "pointer(handle)", "[6]", "status", "[0]", 0, nothing},
      {"image free of no image: sent absent", [](Vars&) { return ZelImageFree_clnt(nullptr); }, "pointer(handle)",
       "[null]", "status", "[0]", 0, nothing},
      {"image pixels: counted by the reply, the array handed over",
       [](Vars& v) { return ZelImageRgbsGet_clnt(6, &v.pixels); }, "handle", "[6]", "status, counted(int)",
       "[0, [255, 65280, 16711680]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.pixels, nullptr);
         EXPECT_EQ(v.pixels[0], 255);
         EXPECT_EQ(v.pixels[2], 16711680);
       }},
      {"image pixels without an output: -2", [](Vars&) { return ZelImageRgbsGet_clnt(6, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"texture placement flip: a pair of doubles",
       [](Vars& v) { return ZelTextureplacementFlipGet_clnt(4, v.points[0]); }, "handle", "[4]",
       "status, uv", "[0, [1, -1]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.points[0][0], 1);
         EXPECT_EQ(v.points[0][1], -1);
         EXPECT_EQ(v.points[0][2], 0);  // only the pair is written
       }},
      {"boundary type", [](Vars& v) { return ZelTextureplacementBoundarytypeGet_clnt(4, &v.word); }, "handle", "[4]",
       "status, int", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace appearancerows
