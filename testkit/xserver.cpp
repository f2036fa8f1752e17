/*
 * Runs an X display of its own for tests and judges what shows on it. start launches Xvfb, then
 * the settings daemon if one is named, then a probe process that takes one command line on a pipe
 * and answers with one line; start_manager, type and shot all talk through that probe, so they
 * need start first, and stop ends the processes. The other half works on pictures: it counts
 * colours in a rectangle of a screenshot, or draws a theme part or an icon in memory to be
 * searched for there.
 */
#include "testkit/xserver.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <map>

#include "plat/dir.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/gdi.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/thread.h"
#include "plat/uxtheme.h"

namespace zvt {

namespace {

// One line from a pipe; false at its end.
bool read_line(HANDLE from, std::string& line) {
  // Reads byte by byte so that nothing past the newline is taken from the pipe; the next call
  // starts at the next line. If the pipe ends first, the result is false even when line holds some
  // text.
  line.clear();
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (ReadFile(from, &c, 1, &got, nullptr) == FALSE || got != 1) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}

// Starts command with the given standard input, output and error (null:
// none).
bool start_child(const std::string& command, HANDLE in, HANDLE out, PROCESS_INFORMATION* child,
                 HANDLE err = nullptr) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  // CreateProcessA takes a writable command line, hence the copy. The handles are passed on to the
  // child, and those it returns belong to the caller until stop closes them.
  std::string line = command;
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        child) != FALSE;
}

}  // namespace

// The sum of the three channels, 0 to 765, with the top byte ignored: 0xFF8000 gives 255 + 128 + 0
// = 383.
int brightness(uint32_t rgb) {
  return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

// The face is the commonest colour, and on a tie the lowest value, since the map is sorted and the
// test is strict. Ink needs a second pass because it is measured against the finished face: on
// white (765), 0xC0C0C0 (576) is 189 away and counts, while 0xD0D0D0 (624) is 141 away and does
// not.
Look look_of(const ScreenShot& s, const RECT& r) {
  std::map<uint32_t, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[s.pixel(x, y)];
  Look l;
  for (const auto& [colour, n] : counts) {
    l.pixels += n;
    if (n > l.face_pixels) l.face = colour, l.face_pixels = n;
  }
  for (const auto& [colour, n] : counts)
    if (std::abs(brightness(colour) - brightness(l.face)) > 150) l.ink += n;
  return l;
}

// Measures each row against its own face, so a background that shades from top to bottom is not
// taken for ink. face_pixels adds up the rows' own faces, which may be different colours; face is
// the one with the largest total among them.
Look row_look_of(const ScreenShot& s, const RECT& r) {
  Look l;
  std::map<uint32_t, int> faces;
  for (int y = r.top; y < r.bottom; ++y) {
    const Look row = look_of(s, RECT{r.left, y, r.right, y + 1});
    l.pixels += row.pixels;
    l.ink += row.ink;
    l.face_pixels += row.face_pixels;
    faces[row.face] += row.face_pixels;
  }
  int most = -1;
  for (const auto& [colour, n] : faces)
    if (n > most) l.face = colour, most = n;
  return l;
}

// The commonest colour a theme part draws, as 0xRRGGBB, or -1 when there is no theme, no usable
// size or nothing drawn. The wide result keeps -1 apart from every colour. With own_size the part
// must fit in 40 x 40; otherwise it is stretched over that square.
int64_t theme_face(const char16_t* cls, int part, int state, bool own_size) {
  HTHEME theme = OpenThemeData(nullptr, reinterpret_cast<LPCWSTR>(cls));
  if (theme == nullptr) return -1;
  SIZE size{40, 40};
  if (own_size && (GetThemePartSize(theme, nullptr, part, state, nullptr, TS_TRUE, &size) != S_OK || size.cx <= 0 ||
                   size.cy <= 0 || size.cx > 40 || size.cy > 40)) {
    CloseThemeData(theme);
    return -1;
  }
  const int w = size.cx, h = size.cy;
  constexpr uint32_t kUnder = 0xFFFF00FFu;  // a magenta no theme draws
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = plat::top_down_section(dc, w, h, &bits);
  int64_t face = -1;
  if (section != nullptr) {
    HGDIOBJ before = SelectObject(dc, section);
    for (int i = 0; i < w * h; ++i) bits[i] = kUnder;
    const RECT r{0, 0, w, h};
    if (DrawThemeBackground(theme, dc, part, state, &r, nullptr) == S_OK) {
      // The colour the part puts down most, what shows through aside.
      std::map<uint32_t, int> counts;
      for (int i = 0; i < w * h; ++i)
        if (bits[i] != kUnder) ++counts[bits[i] & 0xFFFFFFu];
      // Starts at 0 so that a part that drew nothing leaves face at -1.
      int most = 0;
      face = -1;
      for (const auto& [colour, n] : counts)
        if (n > most) face = colour, most = n;
    }
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, before);
    DeleteObject(section);
  }
  DeleteDC(dc);
  CloseThemeData(theme);
  return face;
}

// Draws the part at its own size and looks for that picture inside r. A part that has no size, or
// is larger than r, fails without a search.
testing::AssertionResult shows_theme_part(const ScreenShot& s, const RECT& r, const char16_t* cls, int part,
                                          int state) {
  HTHEME theme = OpenThemeData(nullptr, reinterpret_cast<LPCWSTR>(cls));
  if (theme == nullptr) return testing::AssertionFailure() << "no theme";
  SIZE size{};
  const bool sized = GetThemePartSize(theme, nullptr, part, state, nullptr, TS_TRUE, &size) == S_OK &&
                     size.cx > 0 && size.cy > 0 && size.cx <= r.right - r.left && size.cy <= r.bottom - r.top;
  std::vector<uint32_t> picture;
  if (sized) {
    HDC dc = CreateCompatibleDC(nullptr);
    uint32_t* bits = nullptr;
    HBITMAP section = plat::top_down_section(dc, size.cx, size.cy, &bits);
    if (section != nullptr) {
      HGDIOBJ before = SelectObject(dc, section);
      // The see-through places of the part blend with what lies under them, so the screenshot's
      // colour at r's top left corner is laid down first. That corner has to show the plain
      // background around the part.
      const uint32_t under = 0xFF000000u | s.pixel(r.left, r.top);
      for (int i = 0; i < size.cx * size.cy; ++i) bits[i] = under;
      const RECT box{0, 0, size.cx, size.cy};
      if (DrawThemeBackground(theme, dc, part, state, &box, nullptr) == S_OK)
        picture.assign(bits, bits + size.cx * size.cy);
      SelectObject(dc, before);
      DeleteObject(section);
    }
    DeleteDC(dc);
  }
  CloseThemeData(theme);
  if (picture.empty()) return testing::AssertionFailure() << "the theme drew no picture of the part";
  return shows_picture(s, r, picture, size.cx, size.cy);
}

// Tries each position where the whole picture fits in r and stops at the first match: a 10 x 10
// picture in a 12 x 11 rectangle has 3 x 2 = 6 positions. picture holds width * height pixels, row
// by row.
testing::AssertionResult shows_picture(const ScreenShot& s, const RECT& r, const std::vector<uint32_t>& picture,
                                       int width, int height) {
  // Each channel may be off by up to 8, which lets small rounding differences in blending pass:
  // 0x80 matches 0x88 but not 0x89. The top byte is not compared.
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 8) return false;
    return true;
  };
  for (LONG y = r.top; y + height <= r.bottom; ++y)
    for (LONG x = r.left; x + width <= r.right; ++x) {
      bool same = true;
      for (int py = 0; py < height && same; ++py)
        for (int px = 0; px < width && same; ++px)
          same = near(s.pixel(x + px, y + py), picture[static_cast<size_t>(py * width + px)]);
      if (same) return testing::AssertionSuccess();
    }
  return testing::AssertionFailure() << "the " << width << " x " << height << " picture shows nowhere there";
}

// Gives the icon as side * side pixels of 0xRRGGBB over the colour under, ready for shows_picture.
// The result is empty when the bitmap or the drawing fails.
std::vector<uint32_t> icon_picture(HICON icon, int side, uint32_t under) {
  std::vector<uint32_t> picture;
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = plat::top_down_section(dc, side, side, &bits);
  if (section != nullptr) {
    HGDIOBJ before = SelectObject(dc, section);
    for (int i = 0; i < side * side; ++i) bits[i] = 0xFF000000u | under;
    if (DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL) != FALSE) {
      picture.assign(bits, bits + side * side);
      for (uint32_t& p : picture) p &= 0xFFFFFF;
    }
    SelectObject(dc, before);
    DeleteObject(section);
  }
  DeleteDC(dc);
  return picture;
}

// Counts pixels whose channels each lie within 6 of colour's, a closer match than shows_picture
// asks for.
int pixels_near(const ScreenShot& s, const RECT& r, uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = s.pixel(x, y);
      bool near = true;
      for (int shift : {0, 8, 16}) near = near && std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((colour >> shift) & 255)) <= 6;
      n += near ? 1 : 0;
    }
  return n;
}

// The pointer stays good for the life of the process: the map is static, its nodes do not move,
// and an entry is filled once. So ZV_TEST_LOOK is read at the first call for a folder, and later
// changes to it have no effect there. "out" with the look "dark" gives "out/dark".
const char* screen_dir(const char* build_folder) {
  static std::map<std::string, std::string> folders;
  std::string& folder = folders[build_folder];
  if (folder.empty()) {
    folder = build_folder;
    char look[32] = "";
    const DWORD n = GetEnvironmentVariableA("ZV_TEST_LOOK", look, sizeof look);
    // n is 0 for an unset variable and at least the buffer's size for a value too long to fit;
    // both leave the plain folder.
    if (n > 0 && n < sizeof look) {
      folder += std::string("/") + look;
      CreateDirectoryA(folder.c_str(), nullptr);
    }
  }
  return folder.c_str();
}

// On failure the processes already started stay in the members, and stop ends them.
bool XServer::start(const std::string& options, const char* xprobe) {
  // The server writes its display number on its standard output.
  HANDLE number_read = nullptr, number_write = nullptr;
  if (CreatePipe(&number_read, &number_write, nullptr, 0) == FALSE) {
    ADD_FAILURE() << "no pipe for Xvfb";
    return false;
  }
  const bool started = start_child("Xvfb -displayfd 1 " + options + " -nolisten tcp", nullptr,
                                   number_write, &server_);
  // The child now holds the write end. Were ours left open, the read below would wait for ever if
  // the server ended without writing a number.
  CloseHandle(number_write);
  std::string number;
  const bool got = started && read_line(number_read, number);
  CloseHandle(number_read);
  if (!started) return false;
  if (!got || number.empty()) {
    ADD_FAILURE() << "Xvfb gave no display number";
    return false;
  }
  // Set in this process's own environment, so that the children started from here on, and the
  // toolkit itself, find the display. Hence it comes before the settings daemon and the probe.
  SetEnvironmentVariableA("DISPLAY", (":" + number).c_str());
  if (!start_settings()) return false;
  HANDLE in_read = nullptr, out_write = nullptr;
  const bool piped = CreatePipe(&in_read, &probe_in_, nullptr, 0) != FALSE &&
                     CreatePipe(&probe_out_, &out_write, nullptr, 0) != FALSE;
  const bool probing = piped && start_child(xprobe, in_read, out_write, &probe_);
  // The child's ends are closed here so that a probe that ends shows up as the end of probe_out_,
  // not as a read that hangs.
  if (in_read != nullptr) CloseHandle(in_read);
  if (out_write != nullptr) CloseHandle(out_write);
  if (!probing) ADD_FAILURE() << "xprobe did not start: " << xprobe;
  return probing;
}

// The daemon the run names serves its settings on the new display: GTK
// reads them when the toolkit starts, so the daemon owns the settings'
// selection before start returns (it says so on its standard error).
bool XServer::start_settings() {
  char config[1024] = "";
  const DWORD n = GetEnvironmentVariableA("ZV_TEST_XSETTINGS", config, sizeof config);
  // With the variable unset, empty or too long, no daemon is started, and that counts as success.
  if (n == 0 || n >= sizeof config) return true;
  HANDLE said_read = nullptr, said_write = nullptr;
  if (CreatePipe(&said_read, &said_write, nullptr, 0) == FALSE) {
    ADD_FAILURE() << "no pipe for xsettingsd";
    return false;
  }
  const bool started = start_child(std::string("xsettingsd -c ") + config, nullptr, nullptr, &settings_, said_write);
  CloseHandle(said_write);
  // Lines are read up to the one that reports ownership. If the daemon ends early the pipe ends
  // too, and owner stays false.
  bool owner = false;
  std::string line;
  while (started && !owner && read_line(said_read, line)) owner = line.find("Took ownership of selection") != line.npos;
  // Kept open, unread, until the daemon ends: a daemon that writes into a
  // closed pipe ends.
  settings_said_ = said_read;
  EXPECT_TRUE(owner) << "xsettingsd did not serve " << config << " (scripts/setup.sh installs it)";
  return owner;
}

bool XServer::start_manager(const std::string& command) {
  if (!start_child(command, nullptr, nullptr, &manager_)) {
    ADD_FAILURE() << "the window manager did not start: " << command;
    return false;
  }
  // It manages the screen once it has taken a window shown after it named
  // its check window on the root (a window shown in between may be lost);
  // the time bound only guards a hang.
  DWORD code = STILL_ACTIVE;
  bool up = false;
  // The pause doubles from 1 ms to 32 ms and then stays there. waited adds up the pauses alone,
  // not the time the probe takes to answer.
  for (DWORD pause = 1, waited = 0; !up && waited < 120000; waited += pause, pause = pause < 32 ? pause * 2 : 32) {
    // A manager that has already ended cannot become ready, so the loop gives up at once.
    if (GetExitCodeProcess(manager_.hProcess, &code) != FALSE && code != STILL_ACTIVE) break;
    up = probe("ready") == "yes";
    if (!up) Sleep(pause);
  }
  if (!up) {
    ADD_FAILURE() << "the window manager does not manage the screen: " << command;
    return false;
  }
  return true;
}

// The order matters: the probe ends by itself once its input closes, then the manager and the
// settings daemon are terminated, and the server they are connected to goes last. Handles are
// reset on the way, so a second call finds nothing to do.
void XServer::stop() {
  if (probe_in_ != nullptr) CloseHandle(probe_in_);  // xprobe ends at its input's end
  probe_in_ = nullptr;
  if (probe_.hProcess != nullptr) WaitForSingleObject(probe_.hProcess, INFINITE);
  if (probe_out_ != nullptr) CloseHandle(probe_out_);
  probe_out_ = nullptr;
  for (PROCESS_INFORMATION* p : {&manager_, &settings_, &server_}) {
    if (p->hProcess == nullptr) continue;
    TerminateProcess(p->hProcess, 0);
    WaitForSingleObject(p->hProcess, INFINITE);
  }
  // Closed after the wait above, since the daemon may write to this pipe as long as it runs.
  if (settings_said_ != nullptr) CloseHandle(settings_said_);
  settings_said_ = nullptr;
  for (PROCESS_INFORMATION* p : {&probe_, &manager_, &settings_, &server_}) {
    if (p->hProcess != nullptr) CloseHandle(p->hProcess);
    if (p->hThread != nullptr) CloseHandle(p->hThread);
    *p = PROCESS_INFORMATION{};
  }
}

// One line out, one line back. A command must hold no newline of its own, or the answers would
// fall out of step with the commands. If the probe is gone, the test is marked failed and whatever
// was read is returned.
std::string XServer::probe(const std::string& command) {
  const std::string line = command + "\n";
  DWORD written = 0;
  EXPECT_TRUE(
      WriteFile(probe_in_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
  std::string answer;
  EXPECT_TRUE(read_line(probe_out_, answer)) << "xprobe did not answer " << command;
  return answer;
}

// Each entry is a key, or a held key and a tapped one split at the first '+': "Shift_L+Tab" holds
// Shift_L and taps Tab. A lone "+" has nothing before the sign, so it is tapped as it stands.
bool XServer::type(const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    const size_t plus = k.find('+');
    const std::string held = plus != std::string::npos ? k.substr(0, plus) : "";
    const std::string tapped = held.empty() ? k : k.substr(plus + 1);
    if (!held.empty() && probe("key " + held + " down") != "ok") return false;
    const bool ok = probe("key " + tapped + " tap") == "ok";
    // Released before the tap's result is looked at, so that a failed tap does not leave the key
    // held down for what follows.
    if (!held.empty() && probe("key " + held + " up") != "ok") return false;
    if (!ok) {
      ADD_FAILURE() << "xprobe could not press " << k;
      return false;
    }
  }
  return true;
}

// The probe writes a PNG to file, which is read back here as 0xRRGGBB pixels. On a failed read rgb
// is empty, so callers should not take its size for granted.
ScreenShot XServer::shot(int left, int top, int width, int height, const std::string& file) {
  ScreenShot s{left, top, width, height, {}};
  const std::string where = std::to_string(left) + " " + std::to_string(top) + " " +
                            std::to_string(width) + " " + std::to_string(height);
  EXPECT_EQ(probe("shot " + where + " " + file), "ok");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    ADD_FAILURE() << image.message;
    return s;
  }
  // Chosen between the two read calls: the first fills in the file's own format, and the second
  // converts to the one set here.
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on this machine
  s.rgb.resize(static_cast<size_t>(image.width) * image.height);
  if (png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << image.message;
    s.rgb.clear();
    return s;
  }
  for (uint32_t& p : s.rgb) {
    // Alpha is counted before the mask below removes it.
    if ((p >> 24) != 0xFF) ++s.translucent;
    p &= 0xFFFFFF;
  }
  return s;
}

}  // namespace zvt
