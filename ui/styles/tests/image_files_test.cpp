// Image files: lookup by extension, the placeholder of a failed search,
// the reader cascade's messages, and the writer dispatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "coreservices/spath.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/respath.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_text.h"
#include "uistyles/images.h"

namespace {

// SetUp installs this as the _ui_getenv_hidden row, so options asked for through it get these two
// answers and not those of the machine running the test. Any other name gets nullptr.
const char* file_options(const char* name) {
  if (std::strcmp(name, "UI_MSG_AUDIENCE") == 0) return "HOOKWORM";
  if (std::strcmp(name, "UI_SEARCH_CURRENT_DIR") == 0) return "F";
  return nullptr;
}

// Builds the text of a 2x1 image of depth 8: the given value, then 255, which counts as
// transparent. The value is a fingerprint: text_image(3) reads back through pixels() as {3, 255},
// so a test can tell which file was used. Hot spot -1, -1 means none.
std::string text_image(int value) {
  std::vector<uint8_t> px{static_cast<uint8_t>(value), 255};
  ui_image_desc_t d{0x17, 2, 1, 8, -1, -1, px.data()};
  char* text = nullptr;
  size_t length = 0;
  EXPECT_EQ(_ui_image_text_write("t", &d, &text, &length), 0);
  std::string out(text);
  freemem(text);
  return out;
}

// The files are written once for the suite, while the database, the upcall table and both search
// lists are made anew for each test. A list names the folder above text/resource. Files that a
// test adds to dir_ stay for the tests after it, so their names must not collide.
class ImageFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new zvt::TempDir("imgfiles");
    dir_->write("app/text/resource/logo.bif", text_image(1));
    dir_->write("app/text/resource/logo.png", text_image(2));  // not PNG bytes: never read while PNG is not preferred
    dir_->write("app/text/resource/photo.jpg", "not a picture");
    // The length is given because of the zero byte inside the literal: as a plain C string it
    // would end after "II*" and the four-byte TIFF signature would be cut short.
    dir_->write("app/text/resource/scan.tif", std::string("II*\0rest", 8));
    dir_->write("other/text/resource/ghost.bif", text_image(3));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    // No colour database here: the toolkit's own colour table, whatever
    // display an earlier test left.
    saved_type_ = _ui_display_type();
    _ui_set_display_type(0);
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = file_options;
    saved_ = ui_platform_upcalls_install(rows);
    _ui_search_path_reset();
    ASSERT_EQ(_ui_search_path_init(), 0);
    const std::string app = dir_->file("app");
    const std::string other = dir_->file("other");
    const char* one[] = {app.c_str()};
    const char* two[] = {other.c_str()};
    app_ = _ui_create_search_path(1, one);
    other_ = _ui_create_search_path(1, two);
  }
  void TearDown() override {
    _ui_image_terminate();
    _ui_search_path_reset();
    db_terminate();
    ui_platform_upcalls_install(saved_);
    _ui_set_display_type(saved_type_);
  }
  // Fetches an image by name and copies width times height bytes, which fits the one byte per
  // pixel of depth 8. The caller owns the pixels it gets, hence the freemem. A failure gives an
  // empty vector, which can't equal a two-pixel expectation.
  static std::vector<uint8_t> pixels(const char* name) {
    ui_image_desc_t d{0x17, 0, 0, 0, 0, 0, nullptr};
    if (_ui_image_get_info(name, &d, nullptr) != 0) return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + d.width * d.height);
    freemem(d.pixels);
    return out;
  }
  static zvt::TempDir* dir_;
  ui_platform_upcalls saved_{};
  int saved_type_ = 0;
  int app_ = -1, other_ = -1;
};
zvt::TempDir* ImageFiles::dir_ = nullptr;

TEST_F(ImageFiles, NamesAreLookedUpByTheirExtension) {
  // Without the PNG preference a bare name is a ".bif" file.
  EXPECT_EQ(_ui_image_load("logo", app_), 0);
  EXPECT_EQ(pixels("logo"), (std::vector<uint8_t>{1, 255}));
  EXPECT_EQ(_ui_image_has_alpha("logo", app_), 1);
  // ".BIF" is cut off the name and looked up as ".bif".
  EXPECT_EQ(_ui_image_load("logo.BIF", app_), 0);
  EXPECT_EQ(pixels("logo.BIF"), (std::vector<uint8_t>{1, 255}));
  // Any other extension is looked up exactly: the text in logo.png reads.
  EXPECT_EQ(_ui_image_load("logo.png", app_), 0);
  EXPECT_EQ(pixels("logo.png"), (std::vector<uint8_t>{2, 255}));
  EXPECT_EQ(_ui_image_hot_spot("logo"), -1);
}

TEST_F(ImageFiles, AMissingImageIsSearchedForOncePerSearchPath) {
  const auto misses = [](const std::string& said) {
    int n = 0;
    for (size_t at = said.find("Could not open image file 'ghost'"); at != std::string::npos;
         at = said.find("Could not open image file 'ghost'", at + 1)) {
      ++n;
    }
    return n;
  };
  zvt::CaptureStd err(2);
  EXPECT_EQ(_ui_image_load("ghost", app_), -1);
  // The first failure left a record flagged UI_IMAGE_MISSING, so this load through the same list
  // fails without a second message.
  EXPECT_EQ(_ui_image_load("ghost", app_), -1);
  EXPECT_EQ(misses(err.text()), 1);
  const DBHandle ghost = _ui_krn_image_find("ghost");
  ASSERT_NE(ghost, DB_HANDLE_ERROR);
  EXPECT_NE(_ui_krn_image_flags(ghost) & UI_IMAGE_MISSING, 0);
  ui_image_desc_t info{1, 0, 0, 0, 0, 0, nullptr};
  EXPECT_EQ(_ui_image_get_info("ghost", &info, nullptr), -1);
  // Another list searches again, and finds it there.
  EXPECT_EQ(_ui_image_load("ghost", other_), 0);
  // The handle found before is still good: the successful load reuses the record and clears its
  // flag.
  EXPECT_EQ(_ui_krn_image_flags(ghost) & UI_IMAGE_MISSING, 0);
  EXPECT_EQ(pixels("ghost"), (std::vector<uint8_t>{3, 255}));
}

// Two lists that the resource layer's character sum cannot tell apart are
// still two lists: the file missing from one is found in the other.
TEST_F(ImageFiles, AListWithTheSameCharacterSumIsSearchedAgain) {
  // Maps each sum to the first folder that gave it, so a failed emplace means a collision and
  // yields both folders. If the sum simply adds the characters, sum11 and sum20 are the first
  // pair, as '1' + '1' and '2' + '0' both make 98.
  std::map<unsigned, std::string> by_sum;
  std::string first, second, second_name;
  for (int i = 0; i < 500 && second.empty(); ++i) {
    const std::string name = "sum" + std::to_string(i);
    dir_->write(name + "/text/resource/other.bif", text_image(5));  // only folders that exist count
    const std::string folder = dir_->file(name);
    const char* one[] = {folder.c_str()};
    const unsigned sum = _ui_search_path_checksum(_ui_search_path(_ui_create_search_path(1, one), UI_SEARCH_IMAGE));
    const auto [at, fresh] = by_sum.emplace(sum, folder);
    if (!fresh) {
      first = at->second;
      second = folder;
      second_name = name;
    }
  }
  ASSERT_FALSE(second.empty()) << "no two folders with the same character sum";
  dir_->write(second_name + "/text/resource/twin.bif", text_image(4));
  const char* a[] = {first.c_str()};
  const char* b[] = {second.c_str()};
  const int without = _ui_create_search_path(1, a), with = _ui_create_search_path(1, b);
  // Checks the premise on the very lists used below: with different sums the test could pass
  // without proving anything.
  ASSERT_EQ(_ui_search_path_checksum(_ui_search_path(without, UI_SEARCH_IMAGE)),
            _ui_search_path_checksum(_ui_search_path(with, UI_SEARCH_IMAGE)));
  zvt::CaptureStd err(2);
  // Leaves a placeholder for twin. Were lists told apart by their sum alone, the next load would
  // take this one's failure as its own.
  EXPECT_EQ(_ui_image_load("twin", without), -1);
  EXPECT_EQ(_ui_image_load("twin", with), 0);
  EXPECT_EQ(pixels("twin"), (std::vector<uint8_t>{4, 255}));
}

// A file that is found but can't be read gives two messages and leaves no record, whereas a file
// that isn't found leaves a placeholder.
TEST_F(ImageFiles, BytesNoReaderTakesAndTiffAreUnsupported) {
  struct Case {
    const char* name;
    std::string said;
  } cases[] = {{"photo.jpg", "Unsupported image format in file \"photo.jpg\""},
               {"scan.tif", "Unsupported image format in file \"scan.tif\""}};
  for (const Case& c : cases) {
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_image_load(c.name, app_), -1);
    const std::string said = err.text();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("Could not parse image file \"") + c.name + "\""), std::string::npos);
    EXPECT_EQ(_ui_krn_image_find(c.name), DB_HANDLE_ERROR);  // no record
  }
  zvt::CaptureStd err(2);
  ui_image_desc_t d{};
  EXPECT_EQ(_ui_image_parse_data("data", reinterpret_cast<const uint8_t*>("xyz"), 3, &d), -1);
  EXPECT_NE(err.text().find("Could not parse image data for \"data\""), std::string::npos);
}

TEST_F(ImageFiles, CursorFilesAreCheckedWhenRead) {
  // Makes a square image of zero pixels. Flag and coordinates go together: UI_IMG_HOTSPOT with (3,
  // 4), or no flag with -1, -1.
  const auto cursor_text = [](int side, bool hot) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side, 0);
    ui_image_desc_t d{0x17u | (hot ? UI_IMG_HOTSPOT : 0u), side, side, 8, hot ? 3 : -1, hot ? 4 : -1, px.data()};
    char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(_ui_image_text_write("c", &d, &text, &length), 0);
    std::string out(text);
    freemem(text);
    return out;
  };
  dir_->write("app/text/resource/c24.bif", cursor_text(24, false));
  dir_->write("app/text/resource/c40.bif", cursor_text(40, true));
  dir_->write("app/text/resource/c32.bif", cursor_text(32, true));
  // The rows depend on their order: the second c24 row is silent only because the first has loaded
  // the image. Complaints about size or hot spot don't change the result, which stays 0.
  struct Case {
    const char* name;
    int result;
    std::vector<std::string> said;  // every "Cursor image" message, in order
  } cases[] = {
      {"c24", 0, {"Cursor image \"c24\" is too small (24x24)", "Cursor image \"c24\" has no hotspot"}},
      {"c24", 0, {}},  // read already: no second report
      {"c40", 0, {"Cursor image \"c40\" is too large (40x40)"}},
      {"c32", 0, {}},
      {"none", -1, {}},
  };
  for (const Case& c : cases) {
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_cursor_load_row(c.name, app_), c.result) << c.name;
    const std::string text = err.text();
    std::vector<std::string> said;
    for (size_t at = text.find("Cursor image"); at != std::string::npos; at = text.find("Cursor image", at + 1)) {
      const size_t end = text.find_first_of(")\n", at);
      // A size message keeps its closing bracket, as in "(24x24)"; the hot spot message has none
      // and is cut at the line break.
      said.push_back(text.substr(at, text[end] == ')' ? end + 1 - at : end - at));
    }
    EXPECT_EQ(said, c.said) << c.name << ": " << text;
    if (c.result == 0) {
      const DBHandle image = _ui_krn_image_find(c.name);
      ASSERT_NE(image, DB_HANDLE_ERROR);
      EXPECT_EQ(_ui_krn_image_flags(image) & UI_IMAGE_MISSING, 0);  // used whatever was said
    }
  }
}

TEST_F(ImageFiles, MemoryTextAndWriterDispatch) {
  const std::string text = text_image(7);
  ASSERT_EQ(_ui_image_from_memory("mem", reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
  EXPECT_EQ(pixels("mem"), (std::vector<uint8_t>{7, 255}));
  const char* at = text.c_str();
  ui_image_desc_t d{};
  ASSERT_EQ(_ui_image_read_text_format("t", &at, &d), 0);
  EXPECT_EQ(d.width, 2);
  struct Case {
    unsigned code;
    int result;
    char first;
  } cases[] = {{0, 0, '('}, {1, 0, 10}, {2, -1, 0}, {3, 0, 'B'}, {6, 0, static_cast<char>(0xFF)}, {7, 0, static_cast<char>(0x89)},
                 {4, 0, 0}, {5, 0, 0}, {11, 0, 0}, {12, 0, 0}};
  for (const Case& c : cases) {
    // The writer code sits in the top byte of the flags: code 3 gives 0x03000017.
    d.flags = 0x17u | (c.code << 24);
    // Null again for each code, so a case that yields no buffer can't free the previous one twice.
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(_ui_image_encode("t", &d, &bytes, &size), c.result) << c.code;
    // Without a buffer the result alone is checked. Both sides are compared as char, so 0xFF and
    // 0x89 match whether or not char is signed.
    if (bytes != nullptr) {
      EXPECT_EQ(static_cast<char>(bytes[0]), c.first);
    }
    freemem(bytes);
  }
  freemem(d.pixels);
}

}  // namespace
