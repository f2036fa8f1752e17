// GIF frames and animation: python3 makes the files with its own LZW
// encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"
#include "uistyles/images.h"

namespace {

// Decodes GIF files and checks the pixels, delays, image names and result codes that come out. A
// python3 script writes the files once into a temporary directory the suite shares, and each test
// then gets a database of its own with an image table in it, closed again afterwards. The tests go
// in at three depths: the image database by name, the sniffing reader, whose lists the caller must
// free, and the GIF reader itself. While a test runs, the installed option hook answers one name
// and returns null for the others.
const char* gif_options(const char* name) {
  return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "HOOKWORM" : nullptr;
}

class ImageGif : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new zvt::TempDir("gif");
    const zvt::ChildResult made = zvt::run_child({"python3", std::string(ZV_TEST_DATA) + "/gif_make.py", dir_->path()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    ui_platform_upcalls rows{};
    // The table starts zeroed, so this is the only upcall the tests supply. Installing it returns
    // the table that was there, which TearDown puts back.
    rows._ui_getenv_hidden = gif_options;
    saved_ = ui_platform_upcalls_install(rows);
  }
  void TearDown() override {
    // The image table lives in the database and so ends first; the hook stays installed until both
    // are closed.
    _ui_image_terminate();
    db_terminate();
    ui_platform_upcalls_install(saved_);
  }
  static std::vector<uint8_t> file(const char* name) {
    const std::string bytes = zvt::file_bytes(dir_->file(name));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // The frames of a file as pixel bytes.
  static std::vector<std::vector<uint8_t>> frames(const char* name, int* count, std::vector<int>* delays) {
    const std::vector<uint8_t> bytes = file(name);
    ui_image_desc_t* list = nullptr;
    int* times = nullptr;
    *count = _ui_image_sniff(name, bytes.data(), bytes.size(), &list, &times);
    std::vector<std::vector<uint8_t>> out;
    // A failed read leaves -1 in the count, so the loop does not run and the result is an empty
    // vector.
    for (int i = 0; i < *count; ++i) {
      // Below depth 24 a pixel takes one byte, from 24 up four: a 2 x 1 frame of depth 24 gives 8
      // bytes.
      const size_t n = static_cast<size_t>(list[i].width) * list[i].height * (list[i].depth < 24 ? 1 : 4);
      out.emplace_back(static_cast<uint8_t*>(list[i].pixels), static_cast<uint8_t*>(list[i].pixels) + n);
      freemem(list[i].pixels);
      // Appends without clearing, so a vector passed in twice holds the delays of both files.
      if (times != nullptr) delays->push_back(times[i]);
    }
    freemem(list);
    freemem(times);
    return out;
  }
  static zvt::TempDir* dir_;
  ui_platform_upcalls saved_{};
};
zvt::TempDir* ImageGif::dir_ = nullptr;

TEST_F(ImageGif, ThreeFramesBecomeAnAnimatedImage) {
  const std::vector<uint8_t> bytes = file("three.gif");
  ASSERT_EQ(_ui_image_from_memory("spin", bytes.data(), bytes.size()), 0);
  const DBHandle spin = _ui_krn_image_find("spin");
  ASSERT_NE(spin, DB_HANDLE_ERROR);
  EXPECT_NE(_ui_krn_image_flags(spin) & UI_IMAGE_ANIMATED, 0);
  int* delays = nullptr;
  ASSERT_EQ(_ui_krn_image_get_data(spin, nullptr, &delays), 3);
  EXPECT_EQ(std::vector<int>(delays, delays + 3), (std::vector<int>{90, 500, 2000}));
  int* related = nullptr;
  ASSERT_EQ(_ui_krn_image_get_data(spin, &related, nullptr), 3);
  EXPECT_STREQ(_ui_krn_image_name(static_cast<DBHandle>(related[1])), "spin:1");
  EXPECT_STREQ(_ui_krn_image_name(static_cast<DBHandle>(related[2])), "spin:2");
  // Frame 2's pixels: palette entries 2 and 3; opaque pixels simplify to depth 24.
  ui_image_desc_t d{0x17, 0, 0, 0, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_info("spin:2", &d, nullptr), 0);
  EXPECT_EQ(d.depth, 24);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + 8),
            (std::vector<uint8_t>{0, 0, 255, 1, 9, 9, 9, 1}));
  freemem(d.pixels);
  // Making it anew keeps its frames; removing it removes them.
  EXPECT_EQ(_ui_image_remove_by_name("spin"), 0);
  EXPECT_EQ(_ui_krn_image_find("spin:2"), DB_HANDLE_ERROR);
}

// The expected bytes are whole canvases of two pixels, four bytes each, not the rectangle a frame
// stores. The fourth byte tells opaque from transparent: in the third frame {0, 0, 255, 3} is a
// transparent pixel and {0, 255, 0, 1} an opaque one.
TEST_F(ImageGif, CanvasBackgroundTransparencyAndDisposal) {
  int count = 0;
  std::vector<int> delays;
  const auto got = frames("partial.gif", &count, &delays);
  ASSERT_EQ(count, 3);
  // No graphic control: the rest of the screen is the background (entry 3).
  EXPECT_EQ(got[0], (std::vector<uint8_t>{255, 0, 0, 1, 9, 9, 9, 1}));
  // Index 2 is transparent: the canvas (frame 1, disposal 1) shows through.
  EXPECT_EQ(got[1], (std::vector<uint8_t>{0, 255, 0, 1, 9, 9, 9, 1}));
  // Disposal 2 empties the base: a fresh canvas of the transparent colour.
  EXPECT_EQ(got[2], (std::vector<uint8_t>{0, 0, 255, 3, 0, 255, 0, 1}));
  // The first frame has no graphic control to name a delay and gets 90.
  EXPECT_EQ(delays, (std::vector<int>{90, 100, 100}));
}

TEST_F(ImageGif, AFullTableWithoutClearFailsAtTheNextCode) {
  int count = 0;
  std::vector<int> delays;
  EXPECT_EQ(frames("fits.gif", &count, &delays).size(), 1u);
  // Capturing starts after the good file, so the text can only come from full.gif.
  zvt::CaptureStd err(2);
  frames("full.gif", &count, &delays);
  EXPECT_EQ(count, -1);
  EXPECT_NE(err.text().find("Unsupported image format in file \"full.gif\""), std::string::npos);
}

// PIL's encoder compresses for real (strings of one index to hundreds, the
// table cleared when full, interlaced rows, frames of a changed rectangle):
// every frame must show what PIL itself reads from the file.
TEST_F(ImageGif, FilesOfPilsEncoderReadAsPilReadsThem) {
  // A machine without PIL skips the test instead of failing it. The interpreter asked here is the
  // one that runs the script below.
  if (zvt::run_child({"/usr/bin/python3", "-c", "import PIL"}).exit_code != 0) GTEST_SKIP() << "python3-pil is missing";
  zvt::TempDir pil("gifpil");
  const zvt::ChildResult made =
      zvt::run_child({"/usr/bin/python3", std::string(ZV_TEST_DATA) + "/gif_pil.py", pil.path()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const struct {
    const char* name;
    int frames, width, height;
  } cases[] = {{"noise", 1, 97, 61}, {"runs", 1, 1203, 70}, {"frames", 3, 120, 90}};
  for (const auto& c : cases) {
    const auto read = [&](const std::string& name) {
      const std::string bytes = zvt::file_bytes(pil.file(name.c_str()));
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const std::string gif = std::string(c.name) + ".gif";
    const std::vector<uint8_t> bytes = read(gif);
    // What PIL read, three bytes a pixel, frame after frame: 3 x 120 x 90 x 3 = 97200 bytes for
    // the case with three frames.
    const std::vector<uint8_t> shown = read(std::string(c.name) + ".rgb");
    ui_image_desc_t* list = nullptr;
    int* times = nullptr;
    const int count = _ui_image_sniff(gif.c_str(), bytes.data(), bytes.size(), &list, &times);
    // Ours as RGB rows, after the frames before it.
    std::vector<uint8_t> ours;
    for (int i = 0; i < count; ++i) {
      const auto* px = static_cast<const uint8_t*>(list[i].pixels);
      // A frame of another size or depth is left out rather than read with the wrong bounds; the
      // comparison then fails because ours is too short.
      if (list[i].width == c.width && list[i].height == c.height && list[i].depth == 24) {
        for (int p = 0; p < c.width * c.height; ++p) ours.insert(ours.end(), px + 4 * p, px + 4 * p + 3);
      }
      freemem(list[i].pixels);
    }
    freemem(list);
    freemem(times);
    EXPECT_EQ(count, c.frames) << c.name;
    size_t differ = 0;
    while (differ < ours.size() && differ < shown.size() && ours[differ] == shown[differ]) ++differ;
    // Holds only if the sizes agree and the scan reached the end. The message names the first
    // differing byte instead of printing whole pictures.
    EXPECT_TRUE(ours.size() == shown.size() && differ == shown.size())
        << c.name << ": " << ours.size() << " bytes against " << shown.size() << ", first difference at " << differ;
  }
}

TEST_F(ImageGif, HeadersAndDamage) {
  struct Case {
    // Cases with zero bytes give their length, since a plain literal would end at the first zero.
    // Screen sizes are little-endian: 00 40 is 0x4000 = 16384, and 01 20 is 0x2001 = 8193.
    std::string bytes;
    // -2 means the bytes carry no GIF signature, -1 that they do but cannot be decoded. A
    // signature cut short, as in GIF89, counts as missing.
    int result;
  } cases[] = {
      {"GIF88a", -2},
      {"GIF89", -2},
      {"GIF89a\x02", -1},
      {std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13), -1},  // the global table is missing
      {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2c\x00", 15), -1},
      {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 14), -1},  // no frame at all
      // One pixel on screens of 16384 x 1 and of 8193 x 8193 (more pixels
      // than any image may have).
      {std::string("GIF89a\x00\x40\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                   "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 35), 0},
      {std::string("GIF89a\x01\x20\x01\x20\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                   "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 35), -1},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    size_t n = c.bytes.size();
    ui_image_desc_t d{};
    int delay = 0;
    void* more = nullptr;
    EXPECT_EQ(_ui_image_gif_read(&p, &n, &d, &delay, &more), c.result) << c.bytes.size();
    // Stays null after a failed read and after the single-frame file alike.
    EXPECT_EQ(more, nullptr);
    freemem(d.pixels);
  }
}

}  // namespace
