// A device made from resource text preloads the images its components name
// into the image store, read from the files on the resource's search path.
#include <cstdint>
#include <string>

#include "comp_fixture.h"
#include "coreservices/spath.h"
#include "testkit/tempdir.h"
#include "uikernel/images.h"
#include "uikernel/start_upcalls.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/respath.h"

namespace comp_tests {
namespace {

// A 2 x 1 grey PNG of the values 7 and 9.
constexpr char kGreyPng[] =
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x01\x08\x00\x00\x00\x00\xd1\x49\x20\x56"
    "\x00\x00\x00\x0bIDAT\x78\x9c\x63\x60\xe7\x04\x00\x00\x1a\x00\x11\x60\xcd\x24\x92"
    "\x00\x00\x00\x00IEND\xae\x42\x60\x82";

class PreloadImages : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    dir_.write("app/text/resource/go.png", std::string(kGreyPng, sizeof kGreyPng - 1));
    dir_.write("app/text/resource/stop.png", std::string(kGreyPng, sizeof kGreyPng - 1));
    _ui_search_path_reset();
    ASSERT_EQ(_ui_search_path_init(), 0);
    const std::string app = dir_.file("app");
    const char* folders[] = {app.c_str()};
    ASSERT_EQ(_ui_create_search_path(1, folders), 1);
    // Components load their images again when made: without that, what the
    // store holds after the device is made came from the preload.
    ui_genclass_upcalls own{};
    own.image_load = ui_genclass_upcalls_current().image_load;
    ui_genclass_upcalls_withdraw(own);
  }
  void TearDown() override {
    ui_start_upcalls_current().images_stop();
    CompTest::TearDown();
    _ui_search_path_reset();
  }
  // The first pixel's first byte of an image of the store, -1 for no record.
  static int first_byte(const char* name) {
    const DBHandle image = _ui_krn_image_find(name);
    if (image == DB_HANDLE_ERROR) return -1;
    void* data = nullptr;
    _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, nullptr, &data);
    return data != nullptr ? static_cast<const uint8_t*>(data)[0] : -2;
  }
  zvt::TempDir dir_{"preload"};
};

TEST_P(PreloadImages, ADeviceFromTextFindsItsImagesInTheStore) {
  const char* text =
      "(Dialog pics (Components (PushButton a) (PushButton b) (PushButton c))"
      " (Resources (a.Bitmap \"go.png\") (b.Bitmap \"gone.png\") (c.Bitmap \"\")))";
  DBHandle made = DB_HANDLE_ERROR;
  const std::string said = stderr_of([&] { made = _ui_mgr_create_device_from_string("p", "pics", text, 1); });
  ASSERT_NE(made, DB_HANDLE_ERROR) << said;
  EXPECT_EQ(first_byte("go.png"), 7) << said;
  EXPECT_NE(_ui_krn_image_find("gone.png"), DB_HANDLE_ERROR) << said;  // searched for: its placeholder
  EXPECT_EQ(first_byte("stop.png"), -1);                                // named by no component
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, PreloadImages, ::testing::Values(Mode{0, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display0"); });

}  // namespace
}  // namespace comp_tests
