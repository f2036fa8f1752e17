// Coded bodies written at close, the copy behind them, and the image
// libraries reading and writing through the standard-I/O shim (judged by
// the libraries' own file functions).
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "fa_test_support.h"
#include "fileaccess/zfacoded.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfashim.h"
#include "fileaccess/zfashim_images.h"
#include "coreservices/notify.h"
#include "plat/crtfile.h"
#include "testkit/tempdir.h"

// The image libraries after the platform's names: they define TRUE and FALSE.
#include <jpeglib.h>
#include <png.h>

namespace {

const std::string kMark("\x1d\x9f\xa5\xa6", 4);

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

Zfa* open_raw(const std::string& path, const char* mode) {
  Zfa* z = zfa_new_from_name_exact(path.c_str());
  if (z == nullptr) return nullptr;
  if (zfa_put_encode(z, ZFA_ENC_RAW) != ZFA_OK || zfa_fopen(z, 0, mode) != ZFA_OK) {
    zfa_free_zel_file(&z);
    return nullptr;
  }
  return z;
}

}  // namespace

// The event-4 client: serves every open of a file with a scratch file
// opened for writing and reading, carrying a coded-body record.
struct CodedSupplier {
  std::string scratch;
  std::string target;
  int flags = ZFA_CODED_AT_CLOSE;
  std::vector<Zfa*> targets;  // the supplier's own, freed after the close
  ~CodedSupplier() {
    for (Zfa* t : targets) zfa_free_zel_file(&t);
  }
};
static CodedSupplier* g_supplier = nullptr;

static int supply_coded(Zfa* z, const void*, Zfa** alternate, void*) {
  // Only the shown file: the close path's own open of the target comes
  // through here too.
  if (g_supplier == nullptr || std::string(z->name).find("shown") == std::string::npos) return 0;
  Zfa* serving = open_raw(g_supplier->scratch, "w+b");
  if (serving == nullptr) return ZFA_ERR_CANT_OPEN;
  ZfaCodedBody body{z, zfa_new_from_name_exact(g_supplier->target.c_str()), g_supplier->flags, "w"};
  EXPECT_EQ(zfa_attach_coded_body(serving, body), ZFA_OK);
  g_supplier->targets.push_back(body.target);
  *alternate = serving;
  return 0;
}

class CodedClose : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = zfa_notify_key();
    zel_notification_add(key_, 4, zfa_callback_cast(supply_coded), nullptr, nullptr);
    supplier_.scratch = dir_.file("scratch.bin");
    supplier_.target = dir_.file("coded.bin");
    g_supplier = &supplier_;
  }
  void TearDown() override {
    g_supplier = nullptr;
    zel_notification_remove_func(key_, 4, zfa_callback_cast(supply_coded));
  }
  // Opens the shown file, writes data in pieces and closes it.
  int write_and_close(const std::string& data) {
    ZfaHolder z(zfa_new_from_name_exact(dir_.file("shown.bin").c_str()));
    EXPECT_EQ(zfa_put_encode(z, ZFA_ENC_RAW), ZFA_OK);
    EXPECT_EQ(zfa_fopen(z, 0, "wb"), ZFA_OK);
    EXPECT_TRUE(z->flags & ZFA_F_SUBSTITUTE);
    for (size_t at = 0; at < data.size(); at += 10000) {
      const std::string piece = data.substr(at, 10000);
      EXPECT_EQ(zfa_write_file(z, static_cast<int>(piece.size()), piece.data()), ZFA_OK);
    }
    return zfa_close(z);
  }
  zvt::TempDir dir_;
  CodedSupplier supplier_;
  int key_ = -1;
};

TEST_F(CodedClose, TargetGetsTheMarkAndTheBytesWritten) {
  for (size_t size : {0u, 1u, 40000u}) {
    SCOPED_TRACE(size);
    const std::string data = pattern(size);
    EXPECT_EQ(write_and_close(data), ZFA_OK);
    EXPECT_EQ(read_bytes(supplier_.target), kMark + data);
    EXPECT_FALSE(file_exists(dir_.file("shown.bin")));
  }
}

TEST_F(CodedClose, WithoutTheFlagTheServingObjectIsOnlyClosed) {
  supplier_.flags = 0;
  EXPECT_EQ(write_and_close("plain body"), ZFA_OK);
  EXPECT_FALSE(file_exists(supplier_.target));
  EXPECT_EQ(read_bytes(supplier_.scratch), "plain body");
}

// A body that cannot be written is a failed close, and the bytes stay in the
// serving object's file.
TEST_F(CodedClose, AFailedCodedWriteFailsTheClose) {
  supplier_.target = dir_.file("missing/dir/coded.bin");
  EXPECT_NE(write_and_close("kept"), ZFA_OK);
  EXPECT_EQ(read_bytes(supplier_.scratch), "kept");
  // A device that takes no bytes fails the copy or its close.
  supplier_.target = "/dev/full";
  EXPECT_NE(write_and_close(pattern(40000)), ZFA_OK);
  EXPECT_EQ(read_bytes(supplier_.scratch), pattern(40000));
}

TEST(ZfaAndCopy, RefusesWhatItCannotCopy) {
  zvt::TempDir dir;
  write_bytes(dir.file("in.bin"), "abc");
  ZfaHolder closed(zfa_new_from_name_exact(dir.file("in.bin").c_str()));
  ZfaHolder in(open_raw(dir.file("in.bin"), "rb"));
  ZfaHolder out(open_raw(dir.file("out.bin"), "wb"));
  ASSERT_NE(in.z, nullptr);
  ASSERT_NE(out.z, nullptr);
  EXPECT_EQ(zfa_and_copy(closed, out, 0, 0, 0), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_and_copy(in, nullptr, 0, 0, 0), ZFA_ERR_INVALID);
  ZfaHolder text(zfa_open_for_read(dir.file("in.bin").c_str()));
  EXPECT_EQ(zfa_and_copy(text, out, 0, 0, 0), ZFA_ERR_NO_STREAM);
  // Either direction leaves the bytes as they are: coded, not encrypted.
  EXPECT_EQ(zfa_and_copy(in, out, 0, 0, 1), ZFA_OK);
  EXPECT_EQ(zfa_close(out), ZFA_OK);
  EXPECT_EQ(read_bytes(dir.file("out.bin")), "abc");
}

// ---- the shim ---------------------------------------------------------------

TEST(ZfaShim, ReadSeekWriteAndClose) {
  zvt::TempDir dir;
  const std::string data = pattern(100);
  write_bytes(dir.file("f.bin"), data);
  Zfa* z = open_raw(dir.file("f.bin"), "rb");
  ASSERT_NE(z, nullptr);
  char buffer[200];
  EXPECT_EQ(zfa_shim_fread(buffer, 1, 60, z), 60u);
  EXPECT_EQ(std::string(buffer, 60), data.substr(0, 60));
  EXPECT_EQ(zfa_shim_fread(buffer, 1, 60, z), 40u);
  EXPECT_EQ(zfa_shim_fread(buffer, 1, 10, z), 0u);  // at the end
  int at = -1;
  EXPECT_EQ(zfa_shim_fseek(z, 0, 2), 0);
  zfa_get_file_position(z, &at);
  EXPECT_EQ(at, 100);
  EXPECT_EQ(zfa_shim_fseek(z, -10, 2), 0);
  zfa_get_file_position(z, &at);
  EXPECT_EQ(at, 90);
  EXPECT_EQ(zfa_shim_fseek(z, -20, 1), 0);
  zfa_get_file_position(z, &at);
  EXPECT_EQ(at, 70);
  EXPECT_EQ(zfa_shim_fseek(z, 5, 3), -1);
  zfa_get_file_position(z, &at);
  EXPECT_EQ(at, 70);
  EXPECT_EQ(zfa_shim_fseek(z, -1, 0), -1);
  EXPECT_EQ(zfa_shim_fread(buffer, 2, 5, z), 10u);
  EXPECT_EQ(std::string(buffer, 10), data.substr(70, 10));
  EXPECT_EQ(zfa_shim_fwrite("no", 1, 2, z), 0u);  // opened for reading
  EXPECT_EQ(zfa_shim_fclose(z), 0);
}

// ---- the image libraries ----------------------------------------------------

namespace {

constexpr int kW = 37, kH = 23;

std::vector<unsigned char> test_pixels() {
  std::vector<unsigned char> p(kW * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      unsigned char* px = &p[(y * kW + x) * 3];
      px[0] = static_cast<unsigned char>(x * 7);
      px[1] = static_cast<unsigned char>(y * 11);
      px[2] = static_cast<unsigned char>((x ^ y) * 5);
    }
  return p;
}

char g_png_error[200];

void record_png_error(png_structp png, png_const_charp message) {
  std::snprintf(g_png_error, sizeof g_png_error, "%s", message);
  png_longjmp(png, 1);
}

// Writes an RGB image through libpng; to a FILE when file is set, else
// through the shim to z. False when libpng raised an error.
bool png_write(FILE* file, Zfa* z, const std::vector<unsigned char>& pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, record_png_error, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    if (file != nullptr) png_init_io(png, file);
    else zfa_png_use_for_writing(png, z);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kH; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * kW * 3]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

std::vector<unsigned char> png_read(FILE* file, Zfa* z) {
  std::vector<unsigned char> pixels(kW * kH * 3);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, record_png_error, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    if (file != nullptr) png_init_io(png, file);
    else zfa_png_use_for_reading(png, z);
    png_read_info(png, info);
    if (png_get_image_width(png, info) == kW && png_get_image_height(png, info) == kH) {
      for (int y = 0; y < kH; ++y) png_read_row(png, &pixels[static_cast<size_t>(y) * kW * 3], nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) pixels.clear();
  return pixels;
}

std::vector<unsigned char> jpeg_read(FILE* file, Zfa* z) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  if (file != nullptr) jpeg_stdio_src(&cinfo, file);
  else zfa_jpeg_use_source(&cinfo, z);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  std::vector<unsigned char> pixels(cinfo.output_width * cinfo.output_height * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &pixels[cinfo.output_scanline * cinfo.output_width * cinfo.output_components];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

}  // namespace

TEST(ZfaShimImages, PngReadsAndWritesThroughTheShim) {
  zvt::TempDir dir;
  const std::vector<unsigned char> pixels = test_pixels();
  FILE* f = plat::open_file_stream(dir.file("std.png").c_str(), "wb");
  ASSERT_TRUE(png_write(f, nullptr, pixels));
  std::fclose(f);

  Zfa* z = open_raw(dir.file("std.png"), "rb");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(png_read(nullptr, z), pixels);
  EXPECT_EQ(zfa_shim_fclose(z), 0);

  z = open_raw(dir.file("shim.png"), "wb");
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(png_write(nullptr, z, pixels));
  EXPECT_EQ(zfa_shim_fclose(z), 0);
  f = plat::open_file_stream(dir.file("shim.png").c_str(), "rb");
  EXPECT_EQ(png_read(f, nullptr), pixels);
  std::fclose(f);

  // A file the layer will not write to: libpng's own words.
  z = open_raw(dir.file("std.png"), "rb");
  g_png_error[0] = '\0';
  EXPECT_FALSE(png_write(nullptr, z, pixels));
  EXPECT_STREQ(g_png_error, "Write Error");
  EXPECT_EQ(zfa_shim_fclose(z), 0);

  // Cut short: libpng's read error.
  write_bytes(dir.file("short.png"), read_bytes(dir.file("std.png")).substr(0, 60));
  z = open_raw(dir.file("short.png"), "rb");
  g_png_error[0] = '\0';
  EXPECT_TRUE(png_read(nullptr, z).empty());
  EXPECT_STREQ(g_png_error, "Read Error");
  EXPECT_EQ(zfa_shim_fclose(z), 0);
}

TEST(ZfaShimImages, JpegReadsThroughTheShim) {
  zvt::TempDir dir;
  const std::vector<unsigned char> pixels = test_pixels();
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  FILE* f = plat::open_file_stream(dir.file("std.jpg").c_str(), "wb");
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = kW;
  cinfo.image_height = kH;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(&pixels[cinfo.next_scanline * kW * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);

  f = plat::open_file_stream(dir.file("std.jpg").c_str(), "rb");
  const std::vector<unsigned char> by_library = jpeg_read(f, nullptr);
  std::fclose(f);
  Zfa* z = open_raw(dir.file("std.jpg"), "rb");
  ASSERT_NE(z, nullptr);
  const std::vector<unsigned char> by_shim = jpeg_read(nullptr, z);
  EXPECT_EQ(zfa_shim_fclose(z), 0);
  ASSERT_EQ(by_library.size(), pixels.size());
  EXPECT_EQ(by_shim, by_library);
}
