// An X server of a test's own: Xvfb on a free display, named in DISPLAY,
// and one xprobe that reads it from outside, fed commands one a line. When
// the test's run names a settings daemon's configuration
// (ZV_TEST_XSETTINGS, the numix look of zv_test_program_run), the desktop
// has that daemon too, up before anything reads its settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/process.h"
#include "plat/window.h"

namespace zvt {

/// A rectangle of the screen as the X server shows it: 0x00RRGGBB, rows
/// top-down.
struct ScreenShot {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> rgb;
  /// Pixels the server gave with an alpha other than opaque.
  int translucent = 0;
  /// The pixel at a point of the screen inside the rectangle.
  uint32_t pixel(int x, int y) const {
    return rgb[static_cast<size_t>(y - top) * static_cast<size_t>(width) +
               static_cast<size_t>(x - left)];
  }
};

/// A pixel's brightness: the sum of its red, green and blue, 0 to 765.
int brightness(uint32_t rgb);

/// What a rectangle of a shot shows: its commonest colour (the face) and
/// how many pixels stand out from it in brightness (ink).
struct Look {
  uint32_t face = 0;
  int ink = 0, pixels = 0, face_pixels = 0;
};
Look look_of(const ScreenShot& s, const RECT& r);
/// The same row by row, for faces that shade from top to bottom (a
/// theme's gradients): each row's commonest colour is that row's face, and
/// its ink the pixels that stand out from it; face is the commonest of the
/// rows' faces, face_pixels what the rows' faces cover.
Look row_look_of(const ScreenShot& s, const RECT& r);

/// The colour (0xRRGGBB) the desktop's theme puts down most when it draws
/// a part of a theme class in a state over a 40 x 40 square, or over the
/// part's own size (`own_size`: a check box's, a radio button's), where it
/// draws nothing aside; -1 when the theme does not draw it (no theme, an
/// unknown part).
int64_t theme_face(const char16_t* cls, int part, int state, bool own_size = false);

/// Whether the shot shows, somewhere in the rectangle, the desktop theme's
/// own picture of a part of a theme class in a state at the part's own
/// size (a check box's, a radio button's) over the rectangle's top left
/// colour.
testing::AssertionResult shows_theme_part(const ScreenShot& s, const RECT& r, const char16_t* cls, int part,
                                          int state);

/// Whether the shot shows the picture (0xRRGGBB, rows top-down) somewhere
/// in the rectangle, each pixel within 8 in each channel.
testing::AssertionResult shows_picture(const ScreenShot& s, const RECT& r, const std::vector<uint32_t>& picture,
                                       int width, int height);

/// An icon drawn side x side over a colour (0xRRGGBB), as pixels for
/// shows_picture; empty when it cannot be drawn.
std::vector<uint32_t> icon_picture(HICON icon, int side, uint32_t under);

/// Pixels of a rectangle of a shot within 6 of a colour in each channel.
int pixels_near(const ScreenShot& s, const RECT& r, uint32_t colour);

/// Where a screen program keeps its pictures: the folder of its build
/// directory named after the look of its run (ZV_TEST_LOOK: theme, numix
/// or classic, zv_test_program_run), made on first use, so that the runs
/// of one program in several looks keep theirs apart; the build folder
/// itself outside those runs.
const char* screen_dir(const char* build_folder);

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(); }

  /// Starts Xvfb with the given options (screen, background...), sets
  /// DISPLAY to it, starts the run's settings daemon and the xprobe
  /// program; false when Xvfb does not start (not installed), or with a
  /// failure of the running test when the server, the daemon or xprobe does
  /// not come up.
  bool start(const std::string& options, const char* xprobe);
  /// Starts a window manager (a command line, as "openbox") on the server
  /// and returns once it manages the screen; false, with a failure of the
  /// running test, when it does not.
  bool start_manager(const std::string& command);
  /// Ends xprobe, the window manager, the settings daemon and the server.
  void stop();
  bool running() const { return server_.hProcess != nullptr; }
  /// xprobe's one-line answer to command.
  std::string probe(const std::string& command);
  /// Presses and releases each key, by keysym name in the server's layout
  /// ("a+b" holds a while b is pressed); false, with a failure of the
  /// running test, when xprobe cannot press one.
  bool type(const std::vector<std::string>& keys);
  /// The server's pixels of a rectangle of the screen, kept in a PNG file;
  /// no pixels, with a failure of the running test, when that fails.
  ScreenShot shot(int left, int top, int width, int height, const std::string& file);

 private:
  bool start_settings();

  PROCESS_INFORMATION server_{}, probe_{}, settings_{}, manager_{};
  HANDLE probe_in_ = nullptr, probe_out_ = nullptr, settings_said_ = nullptr;
};

}  // namespace zvt

// A screen program names its build folder (ZV_SCREEN_BUILD_DIR) and keeps
// its pictures in ZV_SCREEN_DIR, the folder of its run's look there.
#ifdef ZV_SCREEN_BUILD_DIR
#define ZV_SCREEN_DIR (::zvt::screen_dir(ZV_SCREEN_BUILD_DIR))
#endif
