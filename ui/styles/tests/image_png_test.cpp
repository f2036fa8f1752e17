// PNG read through libpng and written: python3's zlib and struct judge the
// files written and make the files read.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/allocations.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"

namespace {

// The judge's standard output; a failing judge fails the test.
std::string run(const std::string& command) {
  const std::string out = zvt::shell_output(command + " && echo judged");
  const size_t mark = out.rfind("judged\n");
  EXPECT_NE(mark, std::string::npos) << command;
  return mark != std::string::npos ? out.substr(0, mark) : out;
}

const std::string kJudge = std::string("python3 ") + ZV_TEST_DATA + "/png_judge.py";

std::vector<uint8_t> file_bytes(const std::string& path) {
  const std::string bytes = zvt::file_bytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct PngRead {
  int result;
  ui_image_desc_t desc;
  std::vector<uint8_t> pixels;
};
PngRead read_png(const std::vector<uint8_t>& file) {
  PngRead r{};
  const uint8_t* p = file.data();
  size_t n = file.size();
  r.result = _ui_image_png_read(&p, &n, &r.desc, nullptr, nullptr);
  if (r.result == 0) {
    r.pixels.assign(static_cast<uint8_t*>(r.desc.pixels),
                    static_cast<uint8_t*>(r.desc.pixels) + static_cast<size_t>(r.desc.width) * r.desc.height * 4);
    freemem(r.desc.pixels);
  }
  return r;
}

std::string hex(const std::vector<uint8_t>& v) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : v) {
    out += d[b >> 4];
    out += d[b & 15];
  }
  return out;
}

TEST(ImagePng, WrittenFilesDecodeElsewhere) {
  zvt::TempDir dir("pngw");
  // Noise at 32 bits: far more than 4 w h compressed bytes fit.
  std::vector<uint8_t> noise(64 * 48 * 4);
  uint32_t seed = 7;
  for (auto& b : noise) {
    seed = seed * 1664525 + 1013904223;
    b = static_cast<uint8_t>(seed >> 24);
  }
  struct Case {
    const char* file;
    int w, h, depth;
    std::vector<uint8_t> px;
    std::string want;  // "w h colour-type hex"
  } cases[] = {
      {"rgb.png", 1, 1, 24, {1, 2, 3, 1}, "1 1 2 010203"},
      {"rgba.png", 2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 0}, "2 1 6 0102030405060700"},
      {"noise.png", 64, 48, 32, noise, "64 48 6 " + hex(noise)},
      {"wide.png", 300, 20, 24, std::vector<uint8_t>(300 * 20 * 4, 1), ""},
  };
  std::string files;
  std::string want;
  for (const Case& c : cases) {
    ui_image_desc_t d{0x17, c.w, c.h, c.depth, -1, -1, const_cast<uint8_t*>(c.px.data())};
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(_ui_image_png_write("x", &d, &bytes, &size), 0) << c.file;
    if (std::string(c.file) == "rgb.png") {
      EXPECT_LT(size, 1024u);
    }
    dir.write(c.file, std::string(reinterpret_cast<char*>(bytes), size));
    // Our own reader takes it back.
    const PngRead back = read_png(std::vector<uint8_t>(bytes, bytes + size));
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.desc.width, c.w);
    freemem(bytes);
    if (c.want.empty()) continue;
    files += " " + dir.file(c.file);
    want += c.want + "\n";
  }
  EXPECT_EQ(run(kJudge + " decode" + files), want);
  // A strict request refuses a hot spot; a role colour too.
  std::vector<uint8_t> role{20};
  ui_image_desc_t strict{0x17 | UI_IMG_STRICT, 1, 1, 8, -1, -1, role.data()};
  uint8_t* bytes = nullptr;
  size_t size = 0;
  EXPECT_EQ(_ui_image_png_write("x", &strict, &bytes, &size), -1);
}

TEST(ImagePng, FilesMadeElsewhereRead) {
  zvt::TempDir dir("pngr");
  run(kJudge + " make " + dir.path());
  struct Case {
    const char* file;
    int result, depth;
    std::vector<uint8_t> px;
  } cases[] = {
      {"grey_trns.png", 0, 24, {10, 10, 10, 1, 200, 200, 200, 1}},
      {"palette.png", 0, 32, {255, 0, 0, 255, 0, 0, 255, 128}},
      {"rgb16.png", 0, 24, {0x12, 0x56, 0x9A, 1}},
      {"grey2.png", 0, 24, {85, 85, 85, 1, 255, 255, 255, 1}},
      {"short.png", -1, 0, {}},
      {"textmode.png", -1, 0, {}},
  };
  for (const Case& c : cases) {
    const PngRead r = read_png(file_bytes(dir.file(c.file)));
    EXPECT_EQ(r.result, c.result) << c.file;
    EXPECT_EQ(r.desc.depth, c.depth) << c.file;
    EXPECT_EQ(r.pixels, c.px) << c.file;
  }
  // Animations: every frame on a canvas of the image's size, composed on
  // the base its predecessor's disposal leaves; a frame that cannot be read
  // ends the animation with -1.
  const std::vector<uint8_t> red{255, 0, 0, 255}, none{0, 0, 0, 0}, mixed{127, 0, 128, 255}, green{0, 255, 0, 255};
  const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const std::vector<uint8_t> g10{10, 10, 10, 1}, g20{20, 20, 20, 1}, g30{30, 30, 30, 1};
  struct Anim {
    const char* file;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> delays;
    int last;  // the result of the call after the frames
  } anims[] = {
      {"anim.apng",
       {cat({red, red, red, red, red, red}), cat({red, mixed, mixed, red, red, red}),
        cat({none, none, none, green, none, none})},
       {50, 0, 10},
       0},
      {"anim_previous.apng", {cat({g10, g10}), cat({g20, g10}), cat({g10, g30})}, {100, 100, 100}, 0},
      {"anim_missing.apng", {cat({red, red, red, red, red, red})}, {50}, -1},
      {"anim_outside.apng", {cat({red, red, red, red, red, red})}, {50}, -1},
      {"anim_hidden.apng", {cat({{0, 0, 255, 255}}), cat({red})}, {0, 2000}, 0},
      {"anim_palette.apng", {cat({red, {0, 0, 255, 0}}), cat({red, red})}, {1000, 1000}, 0},
  };
  for (const Anim& a : anims) {
    const std::vector<uint8_t> file = file_bytes(dir.file(a.file));
    const uint8_t* at = file.data();
    size_t left = file.size();
    void* more = nullptr;
    size_t got = 0;
    int r = 0;
    do {
      ui_image_desc_t d{};
      int delay = -1;
      r = _ui_image_png_read(&at, &left, &d, &delay, &more);
      if (r != 0) break;
      ASSERT_LT(got, a.frames.size()) << a.file;
      EXPECT_EQ(d.width * d.height * 4, static_cast<int>(a.frames[got].size())) << a.file;
      EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(d.pixels),
                                     static_cast<uint8_t*>(d.pixels) + a.frames[got].size()),
                a.frames[got])
          << a.file << " frame " << got;
      EXPECT_EQ(delay, a.delays[got]) << a.file << " frame " << got;
      freemem(d.pixels);
      ++got;
    } while (more != nullptr);
    EXPECT_EQ(got, a.frames.size()) << a.file;
    EXPECT_EQ(r, a.last) << a.file;
  }
  // Other bytes are not PNG.
  const std::vector<uint8_t> bmp{'B', 'M', 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(read_png(bmp).result, -2);
}

// A 40 KB animation claims 41 frames of 64 MiB each: its decode stops at
// the frame budget (512 MiB) counting every buffer it holds, the reader's
// own canvases and the frame being made among them, not the frames alone.
TEST(ImagePng, AnAnimationsDecodeStaysWithinTheFrameBudget) {
  zvt::TempDir dir("pngbig");
  run(kJudge + " big " + dir.path());
  const std::vector<uint8_t> bytes = file_bytes(dir.file("big.apng"));
  ASSERT_LT(bytes.size(), 100000u);
  ui_image_desc_t* frames = nullptr;
  int* delays = nullptr;
  int count = 0;
  size_t most = 0;
  {
    zvt::PeakAllocation peak;
    count = _ui_image_sniff("big", bytes.data(), bytes.size(), &frames, &delays);
    most = peak.bytes();
  }
  for (int i = 0; i < count; ++i) freemem(frames[i].pixels);
  freemem(frames);
  freemem(delays);
  EXPECT_GE(count, 2) << "the budget holds a few frames";
  EXPECT_LT(count, 41);
  EXPECT_LE(most, size_t{1} << 29);
}

}  // namespace
