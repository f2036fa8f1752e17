// Image reading and nine-slicing against their competitors, each pair on
// the same input, the outputs checked equal once before timing:
// - a 2048 x 1536 RGBA PNG read by our reader and by libspng (RGBA8);
// - a 100-frame 500 x 500 GIF read by our reader (every frame on its
//   canvas) and by giflib's DGifSlurp (every frame's indexes);
// - a 64 x 64 picture nine-sliced into 1920 x 1080 by _ui_image_stretch_into
//   and by pixman compositing the nine pieces with nearest sampling.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <pixman.h>
#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"
#include "uistyles/images.h"

namespace {

// An ordinary function and not an assert, so calls written inside its argument still run in builds
// with NDEBUG. The readers below depend on that, because they do their work inside must().
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

// ---- PNG ----
constexpr int kPngW = 2048, kPngH = 1536;

// A photograph-like picture: smooth gradients with a little noise and an
// alpha ramp, so that the file is neither trivial nor incompressible.
const std::vector<uint8_t>& png_file() {
  // Encoded on the first call and kept. check_png() makes that call, so the writing stays outside
  // the timed loops.
  static std::vector<uint8_t> file = [] {
    std::vector<uint8_t> px(static_cast<size_t>(kPngW) * kPngH * 4);
    uint32_t seed = 1;
    for (int y = 0; y < kPngH; ++y) {
      for (int x = 0; x < kPngW; ++x) {
        // The noise comes from the top bits of the seed, which vary best in this kind of
        // generator; red and green each gain 0 to 3.
        seed = seed * 1664525 + 1013904223;
        uint8_t* p = px.data() + (static_cast<size_t>(y) * kPngW + x) * 4;
        // At the right edge x / 8 is 255, so noise can carry the sum to 258, which the cast wraps
        // to 2. The blue and alpha ramps end at exactly 255.
        p[0] = static_cast<uint8_t>(x / 8 + (seed >> 30));
        p[1] = static_cast<uint8_t>(y / 6 + ((seed >> 28) & 3));
        p[2] = static_cast<uint8_t>((x + y) / 14);
        p[3] = static_cast<uint8_t>(128 + x / 16);
      }
    }
    ui_image_desc_t d{0x17, kPngW, kPngH, 32, -1, -1, px.data()};
    uint8_t* bytes = nullptr;
    size_t size = 0;
    must(_ui_png_write(&d, 32, &bytes, &size) == 0, "PNG writing");
    // The writer hands over a buffer that is released with freemem, so the bytes are copied out
    // before that.
    std::vector<uint8_t> out(bytes, bytes + size);
    freemem(bytes);
    return out;
  }();
  return file;
}

// Returns pixels the caller must release with freemem. The reader gets the addresses of at and
// left, so these are local copies and the cached file can be read again from its start.
uint8_t* ours_png() {
  const std::vector<uint8_t>& f = png_file();
  const uint8_t* at = f.data();
  size_t left = f.size();
  ui_image_desc_t d{};
  // A depth of 32 means four bytes per pixel, which the comparison in check_png() relies on for
  // its length.
  must(_ui_image_png_read(&at, &left, &d, nullptr, nullptr) == 0 && d.depth == 32, "our PNG reading");
  return static_cast<uint8_t*>(d.pixels);
}

// Uses a new context per call, since one context decodes one image. The file buffer must stay
// alive until decoding ends, which the static in png_file() provides.
std::vector<uint8_t> spng_png() {
  const std::vector<uint8_t>& f = png_file();
  spng_ctx* ctx = spng_ctx_new(0);
  must(ctx != nullptr, "spng context");
  spng_set_png_buffer(ctx, f.data(), f.size());
  size_t size = 0;
  must(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0, "spng size");
  // The vector is zero-filled before decoding, and that cost is part of the time measured for
  // libspng.
  std::vector<uint8_t> out(size);
  must(spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0) == 0, "spng decoding");
  spng_ctx_free(ctx);
  return out;
}

// Both PNG benchmarks call this, so either can run alone, and the flag makes the second call free.
void check_png() {
  static bool checked = false;
  if (checked) return;
  uint8_t* ours = ours_png();
  const std::vector<uint8_t> theirs = spng_png();
  // The size is tested first, so memcmp reads 2048 * 1536 * 4 = 12,582,912 bytes from both sides
  // and no more.
  must(theirs.size() == static_cast<size_t>(kPngW) * kPngH * 4 && std::memcmp(ours, theirs.data(), theirs.size()) == 0,
       "the two PNG readings differ");
  freemem(ours);
  checked = true;
}

void BM_PngReadOurs(benchmark::State& state) {
  check_png();
  for (auto _ : state) {
    uint8_t* px = ours_png();
    benchmark::DoNotOptimize(px[0]);
    // Released inside the loop, so allocation and release are timed here as they are for the
    // vector in the libspng loop.
    freemem(px);
  }
}
BENCHMARK(BM_PngReadOurs)->Unit(benchmark::kMillisecond);

void BM_PngReadSpng(benchmark::State& state) {
  check_png();
  for (auto _ : state) {
    std::vector<uint8_t> px = spng_png();
    benchmark::DoNotOptimize(px[0]);
  }
}
BENCHMARK(BM_PngReadSpng)->Unit(benchmark::kMillisecond);

// ---- GIF ----
constexpr int kGifSide = 500, kGifFrames = 100;

struct memory_out {
  std::vector<uint8_t> bytes;
};
// giflib takes a return value other than n as a failed write, so the full count is returned after
// appending. UserData is the pointer that was given to EGifOpen.
int write_memory(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<memory_out*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), data, data + n);
  return n;
}
struct memory_in {
  const uint8_t* at;
  size_t left;
};
// Hands out at most what is left: a request for 10 bytes with 4 remaining returns 4, and later
// requests return 0. giflib sees the short count as the end of its input.
int read_memory(GifFileType* gif, GifByteType* data, int n) {
  auto* in = static_cast<memory_in*>(gif->UserData);
  const size_t take = static_cast<size_t>(n) < in->left ? static_cast<size_t>(n) : in->left;
  std::memcpy(data, in->at, take);
  in->at += take;
  in->left -= take;
  return static_cast<int>(take);
}

// 100 full frames of 500 x 500 over a 64-colour table: moving stripes.
const std::vector<uint8_t>& gif_file() {
  static std::vector<uint8_t> file = [] {
    memory_out out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_memory, &error);
    must(gif != nullptr, "giflib writer");
    GifColorType colors[64];
    for (int i = 0; i < 64; ++i) {
      // Red steps by 4 from 0 to 252, so no two of the 64 entries are alike, and a wrong index
      // cannot hide behind an equal colour in check_gif().
      colors[i] = GifColorType{static_cast<GifByteType>(i * 4), static_cast<GifByteType>(255 - i * 4),
                               static_cast<GifByteType>((i * 37) & 255)};
    }
    ColorMapObject* map = GifMakeMapObject(64, colors);
    must(EGifPutScreenDesc(gif, kGifSide, kGifSide, 6, 0, map) == GIF_OK, "screen");
    std::vector<GifPixelType> row(kGifSide);
    for (int f = 0; f < kGifFrames; ++f) {
      const uint8_t gce[4] = {0x04, 10, 0, 0};  // keep the frame, 100 ms
      // A graphic control extension applies to the image that follows, so it must be written
      // before the image descriptor.
      must(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK, "graphic control");
      must(EGifPutImageDesc(gif, 0, 0, kGifSide, kGifSide, false, nullptr) == GIF_OK, "image");
      for (int y = 0; y < kGifSide; ++y) {
        // Stripes are 7 pixels wide, move left by 2 pixels per frame and shift by one index after
        // 11 rows. The mask keeps the index inside the table: the largest sum, 99 + 45 = 144,
        // becomes 16.
        for (int x = 0; x < kGifSide; ++x) row[x] = static_cast<GifPixelType>(((x + 2 * f) / 7 + y / 11) & 63);
        must(EGifPutLine(gif, row.data(), kGifSide) == GIF_OK, "line");
      }
    }
    // Closing writes the file's trailer through write_memory, so it has to come before the bytes
    // are returned.
    must(EGifCloseFile(gif, &error) == GIF_OK, "closing");
    // giflib took its own copy of the table with the screen descriptor, so this one is released
    // here.
    GifFreeMapObject(map);
    return out.bytes;
  }();
  return file;
}

// Our reader: the frames' canvases, handed to sink one by one.
template <typename Sink>
int ours_gif(Sink sink) {
  const std::vector<uint8_t>& f = gif_file();
  const uint8_t* at = f.data();
  size_t left = f.size();
  // Starts as null for the first frame and carries the reader's state from call to call. The
  // reader sets it to null after the last frame, which ends the loop.
  void* more = nullptr;
  int frames = 0;
  do {
    ui_image_desc_t d{};
    int delay = 0;
    must(_ui_image_gif_read(&at, &left, &d, &delay, &more) == 0, "our GIF reading");
    sink(frames, static_cast<const uint8_t*>(d.pixels));
    // The canvas is freed right after sink returns, so a sink must not keep the pointer. One
    // frame's pixels are held by this function at a time.
    freemem(d.pixels);
    ++frames;
  } while (more != nullptr);
  return frames;
}

// Decodes the whole file before returning, with the indexes of the 100 frames held together. The
// caller closes the result with DGifCloseFile, which also frees the frames.
GifFileType* slurp() {
  const std::vector<uint8_t>& f = gif_file();
  memory_in in{f.data(), f.size()};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, read_memory, &error);
  must(gif != nullptr && DGifSlurp(gif) == GIF_OK, "DGifSlurp");
  return gif;
}

void check_gif() {
  static bool checked = false;
  if (checked) return;
  GifFileType* gif = slurp();
  must(gif->ImageCount == kGifFrames, "giflib frame count");
  const int frames = ours_gif([gif](int f, const uint8_t* px) {
    const SavedImage& image = gif->SavedImages[f];
    const ColorMapObject* map = gif->SColorMap;
    // The frames cover the full canvas and have no colour table of their own, so looking the index
    // up in the global table gives the colour expected on our canvas. The fourth byte of our
    // pixels is not compared.
    for (int i = 0; i < kGifSide * kGifSide; ++i) {
      const GifColorType& c = map->Colors[image.RasterBits[i]];
      must(px[4 * i] == c.Red && px[4 * i + 1] == c.Green && px[4 * i + 2] == c.Blue, "the two GIF readings differ");
    }
  });
  must(frames == kGifFrames, "our frame count");
  int error = 0;
  DGifCloseFile(gif, &error);
  checked = true;
}

void BM_GifReadOurs(benchmark::State& state) {
  check_gif();
  for (auto _ : state) {
    const int n = ours_gif([](int, const uint8_t* px) { benchmark::DoNotOptimize(px[0]); });
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_GifReadOurs)->Unit(benchmark::kMillisecond);

void BM_GifReadGiflib(benchmark::State& state) {
  check_gif();
  for (auto _ : state) {
    GifFileType* gif = slurp();
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
    int error = 0;
    DGifCloseFile(gif, &error);
  }
}
BENCHMARK(BM_GifReadGiflib)->Unit(benchmark::kMillisecond);

// ---- Nine-slicing ----
constexpr int kSide = 64, kBorder = 16, kW = 1920, kH = 1080;

// Corners of changing colours, edges that change only across their band,
// a flat middle: every sampling of the stretched pieces gives one result.
uint32_t source_pixel(int x, int y) {
  const bool left = x < kBorder, right = x >= kSide - kBorder, top = y < kBorder, bottom = y >= kSide - kBorder;
  // With 64 and 16 the outer bands are 0 to 15 and 48 to 63. Pixel (0, 0) gives 0x040440. At x =
  // 63 the product reaches 0x1000000, above the 24 colour bits, which the comparison in slices()
  // masks off.
  if ((left || right) && (top || bottom)) return 0x40000u * (x + 1) + 0x400u * (y + 1) + 0x40u;
  if (top || bottom) return 0x0A0000u * (y + 1) + 0x33u;
  if (left || right) return 0x000A00u * (x + 1) + 0x550000u;
  return 0x406080u;
}

// The pixman images use the memory of the vectors directly, so the vectors must not be resized
// after construction. The destructor drops the images before the vectors are freed.
struct Slices {
  std::vector<uint32_t> source, ours, theirs;
  pixman_image_t* from;
  pixman_image_t* to;
  Slices() : source(kSide * kSide), ours(static_cast<size_t>(kW) * kH), theirs(static_cast<size_t>(kW) * kH) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) source[y * kSide + x] = source_pixel(x, y);
    }
    from = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, source.data(), kSide * 4);
    to = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, theirs.data(), kW * 4);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  ~Slices() {
    pixman_image_unref(from);
    pixman_image_unref(to);
  }
  void draw_ours() {
    const ui_image_rect_t dest{0, 0, kW, kH}, size{0, 0, kSide, kSide};
    const ui_image_margins_t m{kBorder, kBorder, kBorder, kBorder};
    _ui_image_stretch_into(reinterpret_cast<uint8_t*>(ours.data()), kW * 4, &dest,
                           reinterpret_cast<const uint8_t*>(source.data()), kSide * 4, &size, nullptr, &m, 0, 0, 2);
  }
  void draw_pixman() {
    // The source is square, so sx serves for both directions. The destination cuts are 0, 16,
    // 1904, 1920 across and 0, 16, 1064, 1080 down.
    const int sx[4] = {0, kBorder, kSide - kBorder, kSide}, dx[4] = {0, kBorder, kW - kBorder, kW};
    const int dy[4] = {0, kBorder, kH - kBorder, kH};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const int pw = sx[i + 1] - sx[i], ph = sx[j + 1] - sx[j], qw = dx[i + 1] - dx[i], qh = dy[j + 1] - dy[j];
        pixman_transform_t t;
        // A pixman transform maps destination to source, hence source size over destination size.
        // For the middle column 32 / 1888 in 16.16 fixed point is 1110, rounded down, so the last
        // sample lands near 31.97 and stays inside its piece.
        pixman_transform_init_scale(&t, pixman_int_to_fixed(pw) / qw, pixman_int_to_fixed(ph) / qh);
        // Applied after the scale, so the offset is in source pixels and moves the sampling to the
        // start of this piece. That is why the composite call passes 0, 0 as the source position.
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(sx[i]), pixman_int_to_fixed(sx[j]));
        pixman_image_set_transform(from, &t);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, dx[i], dy[j], qw, qh);
      }
    }
  }
};

Slices& slices() {
  static Slices s;
  static bool checked = false;
  if (!checked) {
    s.draw_ours();
    s.draw_pixman();
    for (size_t i = 0; i < s.ours.size(); ++i) {
      // The top byte carries no colour in this format, so it is left out. The first differing
      // pixel is printed with its position, and the program then ends.
      if ((s.ours[i] & 0xFFFFFF) != (s.theirs[i] & 0xFFFFFF)) {
        std::fprintf(stderr, "pixel %zu,%zu: ours %06x, pixman %06x\n", i % kW, i / kW, s.ours[i] & 0xFFFFFF,
                     s.theirs[i] & 0xFFFFFF);
        must(false, "the two nine-slicings differ");
      }
    }
    checked = true;
  }
  return s;
}

void BM_NineSliceOurs(benchmark::State& state) {
  Slices& s = slices();
  for (auto _ : state) {
    s.draw_ours();
    // The index is the start of row 540. Both loops draw into buffers made once in Slices, so no
    // pixel allocation is timed.
    benchmark::DoNotOptimize(s.ours[kW * kH / 2]);
  }
}
BENCHMARK(BM_NineSliceOurs)->Unit(benchmark::kMicrosecond);

void BM_NineSlicePixman(benchmark::State& state) {
  Slices& s = slices();
  for (auto _ : state) {
    s.draw_pixman();
    benchmark::DoNotOptimize(s.theirs[kW * kH / 2]);
  }
}
BENCHMARK(BM_NineSlicePixman)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
