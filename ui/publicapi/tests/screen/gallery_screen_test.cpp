// The gallery as a person sees it: ui_gallery started on an X server of the
// test's own, its window found by its title, every class of the class table
// (and the program's own class) shown inside it and not as one flat colour,
// a menu opened by a click and the program ended from that menu. The
// window's picture stays as gallery.png in this folder's build directory.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "testkit/xserver.h"
#include "uikernel/class_ids.h"

namespace {

zvt::XServer g_x;

// Classes the gallery does not place: the screen itself, menus (they show
// when opened) and the placeholder for files.
const std::set<std::string> kNotPlaced = {"UI Desktop", "MenuPane", "ExternalFile"};

std::vector<std::string> expected_classes() {
  std::vector<std::string> out;
#define UI_CLASS_NAME(id, resource, name) \
  if (kNotPlaced.count(resource) == 0) out.emplace_back(resource);
  UI_CLASS_ROWS(UI_CLASS_NAME)
#undef UI_CLASS_NAME
  out.emplace_back("GalleryPatch");
  return out;
}

struct Shown {
  std::string name;
  RECT r{};
};

// The lines "class component x y w h" of the gallery's rects.txt.
std::map<std::string, Shown> read_rects(const std::string& text) {
  std::map<std::string, Shown> out;
  std::istringstream in(text);
  std::string what;
  Shown s;
  int x = 0, y = 0, w = 0, h = 0;
  while (in >> what >> s.name >> x >> y >> w >> h) {
    s.r = RECT{x, y, x + w, y + h};
    out[what] = s;
  }
  return out;
}

RECT window_rect(const std::string& found) {
  std::istringstream in(found);
  int x = 0, y = 0, w = 0, h = 0;
  in >> x >> y >> w >> h;
  return RECT{x, y, x + w, y + h};
}

bool inside(const RECT& r, const RECT& outer) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom &&
         r.right > r.left && r.bottom > r.top;
}

// More than one colour: at least 1% of the pixels (and 8) differ from the
// commonest.
bool patterned(const zvt::ScreenShot& s, const RECT& r) {
  const zvt::Look l = zvt::look_of(s, r);
  const int other = l.pixels - l.face_pixels;
  return other >= 8 && other * 100 >= l.pixels;
}

// The gallery started on the test's server, ended by the test.
class Gallery {
 public:
  bool start(const std::string& out, const std::string& options = "") {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string line = std::string(ZV_GALLERY) + " -out " + out + options;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p_) != FALSE;
  }
  // The exit code once it ends, -1 when it does not.
  int wait() {
    if (p_.hProcess == nullptr || WaitForSingleObject(p_.hProcess, zvt::kHangMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(p_.hProcess, &code);
    close();
    return static_cast<int>(code);
  }
  ~Gallery() {
    if (p_.hProcess != nullptr) {
      TerminateProcess(p_.hProcess, 1);
      WaitForSingleObject(p_.hProcess, INFINITE);
    }
    close();
  }

 private:
  void close() {
    for (HANDLE h : {p_.hProcess, p_.hThread})
      if (h != nullptr) CloseHandle(h);
    p_ = PROCESS_INFORMATION{};
  }
  PROCESS_INFORMATION p_{};
};

std::string shot_file(const char* name) { return std::string(ZV_SCREEN_DIR) + "/" + name; }

// The pixels of two shots of one rectangle that differ.
int changed(const zvt::ScreenShot& a, const zvt::ScreenShot& b) {
  int n = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i] ? 1 : 0;
  return n;
}

TEST(GalleryOnScreen, EveryClassShowsInTheWindowAndAMenuOpens) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  zvt::TempDir dir("gallery");
  Gallery gallery;
  ASSERT_TRUE(gallery.start(dir.path()));
  const std::string rects_file = dir.file("rects.txt");
  ASSERT_TRUE(zvt::eventually([&] { return plat::check_access(rects_file.c_str(), 4) == 0; }))
      << "the gallery never showed";
  std::string found;
  ASSERT_TRUE(zvt::eventually([&] { return (found = g_x.probe("find UI Gallery")) != "none"; }));
  const RECT window = window_rect(found);
  const std::map<std::string, Shown> shown = read_rects(zvt::file_bytes(rects_file));

  for (const std::string& klass : expected_classes()) {
    const auto it = shown.find(klass);
    ASSERT_NE(it, shown.end()) << klass << " is not in the gallery";
    EXPECT_TRUE(inside(it->second.r, window)) << klass << " " << it->second.name << " lies outside " << found;
  }
  // Drawn: every class shows more than a flat colour (a class still
  // unpainted shows one, so the picture is taken until all are drawn).
  zvt::ScreenShot picture;
  const auto flat = [&] {
    std::vector<std::string> out;
    for (const std::string& klass : expected_classes()) {
      const auto it = shown.find(klass);
      if (it != shown.end() && inside(it->second.r, window) && !patterned(picture, it->second.r)) out.push_back(klass);
    }
    return out;
  };
  zvt::eventually([&] {
    picture = g_x.shot(window.left, window.top, window.right - window.left, window.bottom - window.top,
                       shot_file("gallery.png"));
    return !picture.rgb.empty() && flat().empty();
  });
  ASSERT_FALSE(picture.rgb.empty());
  EXPECT_EQ(flat(), std::vector<std::string>{}) << "classes shown as one flat colour";
  EXPECT_EQ(picture.translucent, 0);

  // A click on the File title opens its menu over the dialog.
  const auto title = shown.find("title");
  ASSERT_NE(title, shown.end());
  const RECT t = title->second.r;
  const RECT below{t.left, t.bottom, t.left + 120, t.bottom + 50};
  const auto shot_below = [&](const char* file) {
    return g_x.shot(below.left, below.top, below.right - below.left, below.bottom - below.top, shot_file(file));
  };
  const zvt::ScreenShot closed = shot_below("gallery_menu_closed.png");
  const std::string stack = g_x.probe("stack");
  EXPECT_EQ(g_x.probe("click " + std::to_string((t.left + t.right) / 2) + " " + std::to_string((t.top + t.bottom) / 2) +
                      " 1"),
            "ok");
  zvt::ScreenShot open;
  EXPECT_TRUE(zvt::eventually([&] {
    open = shot_below("gallery_menu_open.png");
    return changed(open, closed) > 200 && zvt::look_of(open, below).ink > 20;
  })) << "no menu below the title";
  EXPECT_NE(g_x.probe("stack"), stack) << "the menu is a window of its own";

  // Its Exit item, by its mnemonic, ends the program with 0 and the values
  // it was shown with.
  EXPECT_EQ(g_x.probe("key x tap"), "ok");
  EXPECT_EQ(gallery.wait(), 0);
  EXPECT_EQ(zvt::file_bytes(dir.file("values.txt")), "check 1\nslider 40\nspin 5\n");
  g_x.stop();
}

}  // namespace
