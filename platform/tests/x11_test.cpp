// The presenter on a real X server: Xvfb started for the suite, judged from
// outside by xprobe (the server's own screenshots, XTest input) and libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

bool x11_on_path(const char* program) {
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Reads one line from the descriptor, waiting at most `ms` for each part.
bool x11_read_line(int fd, std::string& line, int ms) {
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}

class X11 : public WmTest {
 protected:
  static void SetUpTestSuite() {
    if (!x11_on_path("Xvfb")) return;
    // The captions' font without the system's rules: fontconfig 2.14 loses
    // the pattern of its rejectfont rule, which the leak check would report.
    const std::string conf = testing::TempDir() + "x11_fonts.conf";
    if (FILE* f = std::fopen(conf.c_str(), "w")) {
      std::fprintf(f, "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                      "<cachedir>%sx11_fonts_cache</cachedir></fontconfig>\n", testing::TempDir().c_str());
      std::fclose(f);
    }
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);  // its start-up chatter
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    const bool got = x11_read_line(ready[0], number, 30000);
    close(ready[0]);
    ASSERT_TRUE(got && !number.empty()) << "Xvfb gave no display number";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    // One xprobe for the suite, fed commands one a line.
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    probe_ = fork();
    ASSERT_GE(probe_, 0);
    if (probe_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(ZV_XPROBE, "xprobe", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    probe_in_ = in[1];
    probe_out_ = out[0];
    fcntl(probe_in_, F_SETFD, FD_CLOEXEC);
    fcntl(probe_out_, F_SETFD, FD_CLOEXEC);
  }

  static void TearDownTestSuite() {
    if (probe_in_ >= 0) close(probe_in_);
    if (probe_out_ >= 0) close(probe_out_);
    if (probe_ > 0) waitpid(probe_, nullptr, 0);
    stop_server();
    probe_in_ = probe_out_ = -1;
    probe_ = 0;
  }

  static void stop_server() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = 0;
  }

  void SetUp() override {
    if (server_ <= 0) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    WmTest::SetUp();
  }

  // One xprobe command and its answer.
  static std::string probe(const std::string& command) {
    const std::string line = command + "\n";
    EXPECT_EQ(write(probe_in_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string answer;
    EXPECT_TRUE(x11_read_line(probe_out_, answer, 30000)) << "xprobe did not answer " << command;
    return answer;
  }

  // The root window's rectangle as the X server shows it, 0x00RRGGBB.
  static std::vector<uint32_t> screen(const RECT& r) {
    const std::string file = testing::TempDir() + "x11_shot.png";
    EXPECT_EQ(probe("shot " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                    std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " " + file),
              "ok");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> out;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
      ADD_FAILURE() << image.message;
      return out;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on this machine
    out.resize(static_cast<size_t>(image.width) * image.height);
    EXPECT_NE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr), 0) << image.message;
    std::remove(file.c_str());
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }

  // The window's picture as window_pixels gives it, 0x00RRGGBB.
  static std::vector<uint32_t> picture(HWND window) {
    plat::Pixels px;
    EXPECT_TRUE(plat::window_pixels(window, true, px));
    for (uint32_t& p : px.argb) p &= 0xFFFFFF;
    return px.argb;
  }

  static RECT window_rect(HWND window) {
    RECT r{};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return r;
  }

  // Paints bands of colour into the client area.
  static void paint_bands(HWND window, const std::vector<COLORREF>& colours) {
    pump();
    RECT c{};
    GetClientRect(window, &c);
    HDC dc = GetDC(window);
    const int band = std::max<int>(1, c.bottom / static_cast<int>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
      HBRUSH b = CreateSolidBrush(colours[i]);
      const RECT r{0, static_cast<LONG>(i) * band, c.right, static_cast<LONG>(i + 1) * band};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    ReleaseDC(window, dc);
  }

  static inline pid_t server_ = 0, probe_ = 0;
  static inline int probe_in_ = -1, probe_out_ = -1;
  static inline std::string display_;
};

TEST_F(X11, AWindowShowsAtItsPlaceWithExactlyItsPixels) {
  HWND w = windows_.make(recording_class(u"ZvX11Shot"), WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100,
                         100, 120, 90, nullptr, u"x11 shot");
  ASSERT_TRUE(plat::interactive());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the X screen is the screen";
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  paint_bands(w, {RGB(200, 30, 40), RGB(10, 220, 90), RGB(20, 40, 250)});
  plat::present_flush();
  const RECT r = window_rect(w);
  EXPECT_EQ(probe("find x11 shot"), "100 100 120 90");
  const std::vector<uint32_t> want = picture(w);
  ASSERT_EQ(want.size(), 120u * 90u);
  EXPECT_TRUE(screen(r) == want) << "the screen shows the window's picture, frame included";

  // Painting again shows the damaged part.
  paint_bands(w, {RGB(250, 250, 0), RGB(0, 0, 0)});
  plat::present_flush();
  EXPECT_TRUE(screen(r) == picture(w));
}

}  // namespace
