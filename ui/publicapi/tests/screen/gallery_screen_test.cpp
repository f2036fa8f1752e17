// The gallery as a person sees it: ui_gallery started on an X server of the
// test's own, its window found by its title, every class of the class table
// (and the program's own class) shown inside it and not as one flat colour,
// a menu opened by a click and the program ended from that menu; then the
// same by the keyboard alone, with each standard dialog opened by its
// button's mnemonic. The window's picture stays as gallery.png in this
// folder's build directory.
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

// Starts the gallery writing into out; where its classes show once its
// window is up, empty when it never comes.
std::map<std::string, Shown> show(Gallery& gallery, const std::string& out, const std::string& options = "") {
  if (plat::check_access(out.c_str(), 0) != 0) plat::make_directory(out.c_str());
  const std::string rects = out + "/rects.txt";
  if (!gallery.start(out, options) ||
      !zvt::eventually([&] { return plat::check_access(rects.c_str(), 4) == 0; }))
    return {};
  return read_rects(zvt::file_bytes(rects));
}

// The window's picture once every class in it shows more than a flat
// colour (a class still unpainted shows one, so the picture is taken until
// all are drawn, or a hang); flat gets the classes that never were.
zvt::ScreenShot drawn(const std::map<std::string, Shown>& shown, const RECT& window, const char* file,
                      std::vector<std::string>* flat) {
  zvt::ScreenShot picture;
  const auto unpainted = [&] {
    std::vector<std::string> out;
    for (const std::string& klass : expected_classes()) {
      const auto it = shown.find(klass);
      if (it != shown.end() && inside(it->second.r, window) && !patterned(picture, it->second.r)) out.push_back(klass);
    }
    return out;
  };
  zvt::eventually([&] {
    picture = g_x.shot(window.left, window.top, window.right - window.left, window.bottom - window.top, shot_file(file));
    return !picture.rgb.empty() && unpainted().empty();
  });
  *flat = picture.rgb.empty() ? expected_classes() : unpainted();
  return picture;
}

std::string centre_of(const RECT& r) {
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// A click on the File title opens its menu over the dialog (kept as
// pictures named after what); its Exit item, by its mnemonic, ends the
// program.
void exit_through_the_menu(const std::map<std::string, Shown>& shown, const std::string& what) {
  const auto title = shown.find("title");
  ASSERT_NE(title, shown.end());
  const RECT t = title->second.r;
  const RECT below{t.left, t.bottom, t.left + 120, t.bottom + 50};
  const auto shot_below = [&](const std::string& state) {
    return g_x.shot(below.left, below.top, below.right - below.left, below.bottom - below.top,
                    shot_file(("gallery_" + what + "_" + state + ".png").c_str()));
  };
  const zvt::ScreenShot closed = shot_below("closed");
  const std::string stack = g_x.probe("stack");
  EXPECT_EQ(g_x.probe("click " + centre_of(t) + " 1"), "ok");
  zvt::ScreenShot open;
  EXPECT_TRUE(zvt::eventually([&] {
    open = shot_below("open");
    return changed(open, closed) > 200 && zvt::look_of(open, below).ink > 20;
  })) << "no menu below the title";
  EXPECT_NE(g_x.probe("stack"), stack) << "the menu is a window of its own";
  EXPECT_EQ(g_x.probe("key x tap"), "ok");
}

TEST(GalleryOnScreen, EveryClassShowsInTheWindowAndAMenuOpens) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  zvt::TempDir dir("gallery");
  Gallery gallery;
  const std::map<std::string, Shown> shown = show(gallery, dir.path());
  ASSERT_FALSE(shown.empty()) << "the gallery never showed";
  std::string found;
  ASSERT_TRUE(zvt::eventually([&] { return (found = g_x.probe("find UI Gallery")) != "none"; }));
  const RECT window = window_rect(found);

  for (const std::string& klass : expected_classes()) {
    const auto it = shown.find(klass);
    ASSERT_NE(it, shown.end()) << klass << " is not in the gallery";
    EXPECT_TRUE(inside(it->second.r, window)) << klass << " " << it->second.name << " lies outside " << found;
  }
  // Drawn: every class shows more than a flat colour.
  std::vector<std::string> flat;
  const zvt::ScreenShot picture = drawn(shown, window, "gallery.png", &flat);
  ASSERT_FALSE(picture.rgb.empty());
  EXPECT_EQ(flat, std::vector<std::string>{}) << "classes shown as one flat colour";
  EXPECT_EQ(picture.translucent, 0);

  // The TextArea takes what is typed past its first line, without a beep
  // for text that no longer fits.
  const auto text = shown.find("TextArea");
  ASSERT_NE(text, shown.end());
  const RECT t = text->second.r;
  const std::string bells = g_x.probe("bells");
  const auto text_shot = [&] {
    return g_x.shot(t.left, t.top, t.right - t.left, t.bottom - t.top,
                    shot_file("gallery_text.png"));
  };
  const zvt::ScreenShot typed_before = text_shot();
  EXPECT_EQ(
      g_x.probe("click " + std::to_string(t.left + 8) + " " + std::to_string(t.top + 8) + " 1"),
      "ok");
  ASSERT_TRUE(g_x.type({"Control_L+End"}));
  ASSERT_TRUE(g_x.type(std::vector<std::string>(16, "x")));
  EXPECT_TRUE(zvt::eventually([&] { return changed(text_shot(), typed_before) > 20; }))
      << "the typing shows";
  EXPECT_EQ(g_x.probe("bells"), bells) << "the TextArea refused a character";

  exit_through_the_menu(shown, "menu");
  EXPECT_EQ(gallery.wait(), 0);
  EXPECT_EQ(zvt::file_bytes(dir.file("values.txt")), "check 1\nslider 40\nspin 5\n");
  g_x.stop();
}

// Under the desktop's window manager (openbox) the gallery's window is one
// the manager manages, with the program's class, drawn as on a bare server;
// its menu still opens above it and ends the program.
TEST(GalleryOnScreen, TheManagerManagesTheGallerysWindow) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  ASSERT_TRUE(g_x.start_manager("openbox --sm-disable"));
  zvt::TempDir dir("gallery_managed");
  Gallery gallery;
  const std::map<std::string, Shown> shown = show(gallery, dir.path());
  ASSERT_FALSE(shown.empty()) << "the gallery never showed";
  std::string client;
  ASSERT_TRUE(zvt::eventually([&] { return (client = g_x.probe("client UI Gallery")) != "none"; }));
  EXPECT_NE(client.find("class=ui_gallery.UiGallery "), std::string::npos) << client;
  EXPECT_NE(client.find("type=_NET_WM_WINDOW_TYPE_NORMAL "), std::string::npos) << client;
  EXPECT_NE(client.find("motif=0 "), std::string::npos) << client;
  std::string found;
  ASSERT_TRUE(zvt::eventually([&] { return (found = g_x.probe("find UI Gallery")) != "none"; }));
  std::vector<std::string> flat;
  ASSERT_FALSE(drawn(shown, window_rect(found), "gallery_openbox.png", &flat).rgb.empty());
  EXPECT_EQ(flat, std::vector<std::string>{}) << "classes shown as one flat colour";
  exit_through_the_menu(shown, "openbox");
  EXPECT_EQ(gallery.wait(), 0);
  g_x.stop();
}

// A session recorded as a ghost session with its trail replays from that
// trail to the end: every record replayed, exit code 0 and the values the
// recording ended with.
TEST(GalleryOnScreen, ARecordedGhostSessionReplaysToTheSameEnd) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  zvt::TempDir dir("gallery_ghost");
  const std::string ghosts = dir.file("ghosts"), trail = dir.file("session.txt");
  ASSERT_EQ(plat::make_directory(ghosts.c_str()), 0);
  {
    const zvt::ScopedEnv rec("UI_GHOST", "rec"), where("UI_GHOST_DIR", ghosts.c_str());
    Gallery gallery;
    const std::map<std::string, Shown> shown = show(gallery, dir.file("recorded"), " -uitrailout " + trail);
    ASSERT_FALSE(shown.empty()) << "the gallery never showed";
    std::string found;
    ASSERT_TRUE(zvt::eventually([&] { return (found = g_x.probe("find UI Gallery")) != "none"; }));
    // A press before the window is drawn could reach it before it takes
    // input: the recording would then lack the click.
    std::vector<std::string> flat;
    ASSERT_FALSE(drawn(shown, window_rect(found), "gallery_ghost.png", &flat).rgb.empty());
    ASSERT_EQ(flat, std::vector<std::string>{});
    const auto check = shown.find("CheckButton");
    ASSERT_NE(check, shown.end());
    EXPECT_EQ(g_x.probe("click " + centre_of(check->second.r) + " 1"), "ok");
    exit_through_the_menu(shown, "ghost");
    ASSERT_EQ(gallery.wait(), 0);
  }
  // The resource file read is kept as a numbered ghost file.
  EXPECT_NE(zvt::shell_line("ls -A '" + ghosts + "'"), "") << "nothing recorded beside the trail";
  const std::string recorded = zvt::file_bytes(dir.file("recorded/values.txt"));
  EXPECT_EQ(recorded, "check 0\nslider 40\nspin 5\n") << "the click unset the CheckButton";
  const std::string played = dir.file("played");
  ASSERT_EQ(plat::make_directory(played.c_str()), 0);
  // The application's messages show what could not be replayed.
  const zvt::ChildResult replay =
      zvt::run_child({ZV_GALLERY, "-out", played, "-uitrail", trail},
                     {"UI_GHOST=play exit", "UI_GHOST_DIR=" + ghosts, "UI_MSG_AUDIENCE=APPLICATION"}, {}, zvt::kHangMs);
  EXPECT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_EQ(replay.err.find("Unable to replay"), std::string::npos) << replay.err;
  EXPECT_EQ(zvt::file_bytes(played + "/values.txt"), recorded);
  g_x.stop();
}

// With the keyboard alone: each standard dialog opens by its button's
// mnemonic and closes by Escape, and File > Exit ends the program; and
// the click that follows an Escape which closed a menu still counts (the
// CheckButton, set at the start, is unset at the end).
TEST(GalleryOnScreen, TheKeyboardAloneOpensEachStandardDialogAndEndsTheProgram) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE))
    GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  zvt::TempDir dir("gallery_keys");
  Gallery gallery;
  const std::map<std::string, Shown> shown = show(gallery, dir.path());
  ASSERT_FALSE(shown.empty()) << "the gallery never showed";
  std::string found;
  ASSERT_TRUE(zvt::eventually([&] { return (found = g_x.probe("find UI Gallery")) != "none"; }));
  std::vector<std::string> flat;
  ASSERT_FALSE(drawn(shown, window_rect(found), "gallery_keys.png", &flat).rgb.empty());
  ASSERT_TRUE(zvt::eventually([] { return g_x.probe("focus") == "UI Gallery"; }));
  const struct {
    const char* key;
    const char* title;
  } dialogs[] = {{"Alt_L+i", "Open"},
                 {"Alt_L+d", "Choose a directory"},
                 {"Alt_L+o", "Font"},
                 {"Alt_L+r", "RGB color"},
                 {"Alt_L+c", "Color"}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.title);
    ASSERT_TRUE(g_x.type({d.key}));
    EXPECT_TRUE(zvt::eventually([&] { return g_x.probe("focus") == d.title; }))
        << g_x.probe("focus");
    ASSERT_TRUE(g_x.type({"Escape"}));
    EXPECT_TRUE(zvt::eventually([] { return g_x.probe("focus") == "UI Gallery"; }))
        << g_x.probe("focus");
  }
  const auto title = shown.find("title");
  const auto check = shown.find("CheckButton");
  ASSERT_NE(title, shown.end());
  ASSERT_NE(check, shown.end());
  const std::string stack = g_x.probe("stack");
  EXPECT_EQ(g_x.probe("click " + centre_of(title->second.r) + " 1"), "ok");
  EXPECT_TRUE(zvt::eventually([&] { return g_x.probe("stack") != stack; }))
      << "no menu over the gallery";
  EXPECT_TRUE(g_x.type({"Escape"}));
  EXPECT_TRUE(zvt::eventually([&] { return g_x.probe("stack") == stack; })) << "the menu stays";
  EXPECT_EQ(g_x.probe("click " + centre_of(check->second.r) + " 1"), "ok");
  EXPECT_TRUE(g_x.type({"Alt_L+f"}));
  EXPECT_TRUE(zvt::eventually([&] { return g_x.probe("stack") != stack; })) << "no menu by Alt+F";
  EXPECT_TRUE(g_x.type({"x"}));
  EXPECT_EQ(gallery.wait(), 0);
  EXPECT_EQ(zvt::file_bytes(dir.file("values.txt")), "check 0\nslider 40\nspin 5\n");
  g_x.stop();
}

}  // namespace
