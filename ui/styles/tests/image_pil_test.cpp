// Readers and writers judged by PIL: python3's PIL makes files of every PNG
// kind, animated PNGs, JPEGs, BMPs and an icon and says what they show;
// PIL reads what our writers make, and pngcheck checks our PNGs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uistyles/image_formats.h"
#include "uistyles/images.h"

namespace pil_tests {

const std::string kPython = "/usr/bin/python3";  // PATH's python3 may lack PIL
const std::string kScript = kPython + " " + ZV_TEST_DATA + "/pil_refs.py";

bool have_pil() { return zvt::run_child({kPython, "-c", "import PIL"}).exit_code == 0; }

std::vector<uint8_t> bytes_of(const std::string& path) {
  const std::string bytes = zvt::file_bytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct Frames {
  int result = 0;
  int width = 0, height = 0;
  std::vector<int> depths;
  std::vector<uint8_t> rgba;  // every frame's pixels, one after the other
};

// Every frame a reader gives for the file's bytes.
Frames read_all(ui_image_reader reader, const std::vector<uint8_t>& file) {
  Frames f;
  const uint8_t* at = file.data();
  size_t left = file.size();
  void* more = nullptr;
  do {
    ui_image_desc_t d{};
    int delay = 0;
    f.result = reader(&at, &left, &d, &delay, &more);
    if (f.result != 0) break;
    const auto* px = static_cast<const uint8_t*>(d.pixels);
    if (f.depths.empty()) f.width = d.width, f.height = d.height;
    f.depths.push_back(d.depth);
    const size_t at_frame = f.rgba.size();
    f.rgba.insert(f.rgba.end(), px, px + static_cast<size_t>(d.width) * d.height * 4);
    // Depth 24 marks a transparent pixel by bit 1 of its last byte.
    if (d.depth == 24) {
      for (size_t i = at_frame + 3; i < f.rgba.size(); i += 4) f.rgba[i] = (f.rgba[i] & 2) != 0 ? 0 : 255;
    }
    freemem(d.pixels);
  } while (more != nullptr);
  return f;
}

// The first pixel whose colour (and alpha, unless left out) is further
// than `tolerance` from PIL's, or an empty text.
std::string compare(const Frames& ours, const std::vector<uint8_t>& pil, int tolerance, bool alpha = true) {
  if (ours.rgba.size() != pil.size()) {
    return std::to_string(ours.rgba.size()) + " bytes against PIL's " + std::to_string(pil.size());
  }
  const size_t frame = static_cast<size_t>(ours.width) * ours.height * 4;
  for (size_t i = 0; i < pil.size(); ++i) {
    if (i % 4 == 3 && !alpha) continue;
    if (std::abs(ours.rgba[i] - pil[i]) > tolerance) {
      const size_t p = i % frame / 4;
      return "frame " + std::to_string(i / frame) + " pixel " + std::to_string(p % ours.width) + "," +
             std::to_string(p / ours.width) + " channel " + std::to_string(i % 4) + ": " +
             std::to_string(ours.rgba[i]) + " against PIL's " + std::to_string(pil[i]);
    }
  }
  return "";
}

TEST(ImagePil, ReadersShowWhatPilShows) {
  if (!have_pil()) GTEST_SKIP() << "python3-pil is missing";
  zvt::TempDir dir("pilrefs");
  const zvt::ChildResult made = zvt::run_child({"/bin/sh", "-c", kScript + " make " + dir.path()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // JPEG: PIL built with a libjpeg of its own may upsample and transform
  // with other rounding than the system's libjpeg-turbo we use, so each
  // channel may be off by this much (with the same library they match).
  constexpr int kJpeg = 2;
  const struct {
    const char* name;
    ui_image_reader reader;
    int frames, width, height, tolerance;
    bool alpha;  // false: the reader is built to drop it
  } cases[] = {
      {"grey1.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"grey2.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"grey4.png", _ui_image_png_read, 1, 13, 11, 0, true},  // interlaced
      {"grey8.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"grey16.png", _ui_image_png_read, 1, 13, 11, 0, true},
      // Grey with a transparent level or alpha comes out opaque grey.
      {"greytrns.png", _ui_image_png_read, 1, 17, 9, 0, false},
      {"greyalpha8.png", _ui_image_png_read, 1, 17, 9, 0, false},
      {"greyalpha16.png", _ui_image_png_read, 1, 13, 11, 0, false},
      {"bilevel.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"rgb8.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"rgb8i.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"rgb16.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"rgbtrns.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"rgba8.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"rgba8i.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"rgba16.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"pal2i.png", _ui_image_png_read, 1, 13, 11, 0, true},
      {"pal4.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"pal8trns.png", _ui_image_png_read, 1, 17, 9, 0, true},
      {"apng_d0_b0.png", _ui_image_png_read, 3, 20, 12, 0, true},
      {"apng_d0_b1.png", _ui_image_png_read, 3, 20, 12, 0, true},
      {"apng_d1_b0.png", _ui_image_png_read, 3, 20, 12, 0, true},
      {"apng_d1_b1.png", _ui_image_png_read, 3, 20, 12, 0, true},
      {"apng_d2_b0.png", _ui_image_png_read, 3, 20, 12, 0, true},
      {"apng_d2_b1.png", _ui_image_png_read, 3, 20, 12, 0, true},
      // Half transparent over half transparent, judged by PIL's compositing
      // (which rounds its own way).
      {"apng_over.png", _ui_image_png_read, 2, 20, 12, 1, true},
      {"baseline.jpg", _ui_image_jpeg_read, 1, 40, 24, kJpeg, true},
      {"progressive.jpg", _ui_image_jpeg_read, 1, 40, 24, kJpeg, true},
      {"greyscale.jpg", _ui_image_jpeg_read, 1, 40, 24, kJpeg, true},
      {"bmp1.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      {"bmp4.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      {"bmp8.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      {"bmp8grey.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      {"bmp24.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      {"bmp32.bmp", _ui_image_bmp_read, 1, 17, 9, 0, true},
      // The 32 x 32 image, then each image; PIL is asked for the first.
      {"icon.ico", _ui_image_ico_read, 3, 32, 32, 0, true},
  };
  for (const auto& c : cases) {
    const std::string file = dir.file(c.name);
    Frames ours = read_all(c.reader, bytes_of(file));
    const std::string stem = file.substr(0, file.rfind('.'));
    const std::vector<uint8_t> pil = bytes_of(stem + ".rgba");
    const std::string got = std::to_string(ours.result) + " " + std::to_string(ours.depths.size()) + " " +
                            std::to_string(ours.width) + "x" + std::to_string(ours.height);
    EXPECT_EQ(got, "0 " + std::to_string(c.frames) + " " + std::to_string(c.width) + "x" +
                       std::to_string(c.height))
        << c.name;
    if (c.reader == _ui_image_ico_read && ours.result == 0) {
      ours.rgba.resize(static_cast<size_t>(ours.width) * ours.height * 4);
      ours.depths.resize(1);
    }
    if (ours.result == 0) {
      EXPECT_EQ(compare(ours, pil, c.tolerance, c.alpha), "") << c.name;
    }
  }
  // 16-bit BMP rows are no BMP this reader takes: refused as damaged, not
  // shown wrong (PIL shows them).
  EXPECT_EQ(read_all(_ui_image_bmp_read, bytes_of(dir.file("bmp16.bmp"))).result, -1);
}

TEST(ImagePil, PilReadsWhatOurWritersMake) {
  if (!have_pil()) GTEST_SKIP() << "python3-pil is missing";
  const bool pngcheck = !zvt::shell_output("command -v pngcheck").empty();
  zvt::TempDir dir("pilread");
  constexpr int kW = 23, kH = 14;
  std::vector<uint8_t> noise(kW * kH * 4), opaque(kW * kH * 4);
  uint32_t seed = 11;
  for (size_t i = 0; i < noise.size(); ++i) {
    seed = seed * 1664525 + 1013904223;
    noise[i] = static_cast<uint8_t>(seed >> 24);
    opaque[i] = i % 4 == 3 ? 1 : noise[i];
  }
  // A depth-24 picture with transparent pixels: written as RGBA, alpha 0.
  std::vector<uint8_t> holes = opaque;
  for (size_t i = 3; i < holes.size(); i += 4 * 5) holes[i] = 3;
  const struct {
    const char* name;
    ui_image_writer writer;
    int depth;
    const std::vector<uint8_t>* pixels;
    int tolerance;  // JPEG: against our own reading of the file
  } cases[] = {
      {"rgba.png", _ui_image_png_write, 32, &noise, 0},
      {"rgb.png", _ui_image_png_write, 24, &opaque, 0},
      {"holes.png", _ui_image_png_write, 24, &holes, 0},
      {"rgb.jpg", _ui_image_jpeg_write, 24, &opaque, 2},
  };
  std::vector<std::vector<uint8_t>> files;
  std::string paths, pngs, sizes;
  for (const auto& c : cases) {
    ui_image_desc_t d{0x17, kW, kH, c.depth, -1, -1, const_cast<uint8_t*>(c.pixels->data())};
    uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(c.writer(c.name, &d, &data, &size), 0) << c.name;
    files.emplace_back(data, data + size);
    freemem(data);
    dir.write(c.name, std::string(files.back().begin(), files.back().end()));
    paths += " " + dir.file(c.name);
    if (c.writer == _ui_image_png_write) pngs += " " + dir.file(c.name);
    sizes += std::to_string(kW) + " " + std::to_string(kH) + "\n";
  }
  EXPECT_EQ(zvt::shell_output(kScript + " read" + paths), sizes);
  if (pngcheck) {
    const zvt::ChildResult checked = zvt::run_child({"/bin/sh", "-c", "pngcheck -q" + pngs});
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  }
  for (size_t k = 0; k < files.size(); ++k) {
    const auto& c = cases[k];
    const std::vector<uint8_t> pil = bytes_of(dir.file(c.name) + ".rgba");
    // What the file should show: our reader's view for JPEG, else the
    // picture itself (opaque, or alpha 0 where the transparent bit is set).
    Frames want;
    if (c.writer == _ui_image_jpeg_write) {
      want = read_all(_ui_image_jpeg_read, files[k]);
    } else {
      want.width = kW, want.height = kH;
      want.depths = {32};
      want.rgba = *c.pixels;
      if (c.depth == 24) {
        for (size_t i = 3; i < want.rgba.size(); i += 4) want.rgba[i] = (want.rgba[i] & 2) != 0 ? 0 : 255;
      }
    }
    EXPECT_EQ(compare(want, pil, c.tolerance), "") << c.name;
  }
  if (!pngcheck) GTEST_SKIP() << "pngcheck is missing: PIL alone judged the PNGs";
}

}  // namespace pil_tests
