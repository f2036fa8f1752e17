// Keys typed on the X server's keyboard in the layouts setxkbmap and
// xmodmap give it: the test kit's Xvfb, keys pressed through XTest by
// xprobe, and what reaches a window judged as key and character messages.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "plat/metrics.h"
#include "plat/present.h"
#include "testkit/child.h"
#include "testkit/eventually.h"
#include "testkit/xserver.h"
#include "x11_test_util.h"

namespace {

using namespace wmt;

class X11Keys : public OwnXServer<X11Keys> {
 protected:
  void SetUp() override {
    OwnXServer::SetUp();
    if (IsSkipped()) return;
    window_ = windows_.make(recording_class(u"ZvX11Keys"), WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr,
                            u"x11 keys");
    pump();
    plat::present_flush();
    ASSERT_EQ(GetFocus(), window_);
    ASSERT_TRUE(zvt::eventually([&] { return x_.probe("focus") == "x11 keys"; }));
  }

  // A program of the X server's, which must be there: setxkbmap, xmodmap.
  static void run(const std::vector<std::string>& argv) {
    const zvt::ChildResult r = zvt::run_child(argv);
    ASSERT_EQ(r.exit_code, 0) << argv[0] << ": " << r.err;
  }

  // Presses and releases each key (keysym names; "a+b" holds a while b is
  // tapped), then F12 as the end, and takes the messages until F12's
  // release comes.
  std::vector<Seen> type(const std::vector<std::string>& keys) {
    t_seen.clear();
    EXPECT_TRUE(x_.type(keys));
    EXPECT_EQ(x_.probe("key F12 tap"), "ok");
    const bool ended = zvt::eventually([&] {
      pump();
      const Seen* up = last(window_, WM_KEYUP);
      return up != nullptr && up->wparam == static_cast<WPARAM>(VK_F12);
    });
    EXPECT_TRUE(ended) << "F12 never came back";
    std::vector<Seen> out;
    for (const Seen& s : t_seen)
      if (s.window == window_ && s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST) out.push_back(s);
    return out;
  }

  static std::u16string chars(const std::vector<Seen>& msgs) {
    std::u16string out;
    for (const Seen& s : msgs)
      if (s.message == WM_CHAR) out += static_cast<char16_t>(s.wparam);
    return out;
  }

  HWND window_ = nullptr;
};

TEST_F(X11Keys, EveryLayoutTypesItsOwnCharacters) {
  struct Case {
    const char* layout;
    std::vector<std::string> keys;
    std::u16string text;
  } cases[] = {
      {"de", {"adiaeresis", "odiaeresis", "udiaeresis", "ssharp", "ISO_Level3_Shift+e"}, u"äöüß€"},
      {"de", {"Shift_L+adiaeresis", "z", "y"}, u"Äzy"},
      {"fr", {"ccedilla", "eacute", "egrave", "a"}, u"çéèa"},
      {"ru", {"Cyrillic_zhe", "Cyrillic_u", "Cyrillic_ka", "Shift_L+Cyrillic_zhe"}, u"жукЖ"},
      {"us", {"a", "Shift_L+1", "bracketleft"}, u"a![" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    run({"setxkbmap", c.layout});
    EXPECT_EQ(chars(type(c.keys)), c.text);
  }
  run({"setxkbmap", "us"});
}

TEST_F(X11Keys, ADeadKeyComposesWithTheNextOne) {
  run({"setxkbmap", "de"});
  const std::vector<Seen> got = type({"dead_acute", "e", "dead_circumflex", "a"});
  run({"setxkbmap", "us"});
  EXPECT_EQ(chars(got), u"éâ");
  // The dead key itself comes as a key, with no character of its own.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_NE(got[0].wparam, static_cast<WPARAM>(VK_PROCESSKEY));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_KEYUP));
}

TEST_F(X11Keys, VirtualKeysFollowTheLayoutsSymbolsAndScanCodesTheKeysPlaces) {
  struct Case {
    const char* layout;
    const char* keysym;
    int vk;
    int scan;
  } cases[] = {
      {"us", "z", 'Z', 0x2C},           {"us", "equal", VK_OEM_PLUS, 0x0D},
      {"de", "z", 'Z', 0x15},           {"de", "y", 'Y', 0x2C},
      {"de", "plus", VK_OEM_PLUS, 0x1B}, {"de", "minus", VK_OEM_MINUS, 0x35},
      {"fr", "a", 'A', 0x10},           {"fr", "q", 'Q', 0x1E},
      {"fr", "m", 'M', 0x27},           {"fr", "ampersand", '1', 0x02},
      {"fr", "comma", VK_OEM_COMMA, 0x32}, {"ru", "Cyrillic_u", 'E', 0x12},
      {"ru", "Cyrillic_zhe", VK_OEM_1, 0x27},
  };
  const char* now = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.keysym);
    if (std::string(now) != c.layout) run({"setxkbmap", now = c.layout});
    const std::vector<Seen> got = type({c.keysym});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[0].wparam, static_cast<WPARAM>(c.vk));
    EXPECT_EQ((got[0].lparam >> 16) & 0xFF, c.scan);
    // The layout the window manager answers with is the same one.
    EXPECT_EQ(MapVirtualKeyW(static_cast<UINT>(c.vk), MAPVK_VK_TO_VSC), static_cast<UINT>(c.scan));
  }
  EXPECT_EQ(MapVirtualKeyW(VK_OEM_1, MAPVK_VK_TO_CHAR), 0u) << "ru: a Cyrillic letter is no punctuation";
  run({"setxkbmap", "de"});
  type({"plus"});
  EXPECT_EQ(MapVirtualKeyW(VK_OEM_PLUS, MAPVK_VK_TO_CHAR), static_cast<UINT>('+'));
  run({"setxkbmap", "us"});
  type({"equal"});
  EXPECT_EQ(MapVirtualKeyW(VK_OEM_PLUS, MAPVK_VK_TO_CHAR), static_cast<UINT>('='));
}

// The group a key toggles while the program runs is the layout of the next
// key at once.
TEST_F(X11Keys, ASwitchOfTheLayoutGroupTakesEffectAtOnce) {
  run({"setxkbmap", "-layout", "us,de", "-option", "", "-option", "grp:caps_toggle"});
  // The key where us has y and de has z.
  std::vector<Seen> got = type({"y"});
  EXPECT_EQ(chars(got), u"y");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].wparam, static_cast<WPARAM>('Y'));
  EXPECT_EQ(MapVirtualKeyW('Y', MAPVK_VK_TO_VSC), 0x15u);
  got = type({"ISO_Next_Group", "y"});
  run({"setxkbmap", "-layout", "us", "-option", ""});
  EXPECT_EQ(chars(got), u"z");
  const Seen* down = nullptr;
  for (const Seen& s : got)
    if (s.message == WM_KEYDOWN && (s.wparam == 'Z' || s.wparam == 'Y')) down = &s;
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->wparam, static_cast<WPARAM>('Z'));
  EXPECT_EQ((down->lparam >> 16) & 0xFF, 0x15);
}

// xmodmap gives a key a character beyond the 16 bits: it arrives as its
// two surrogates, in the order python's UTF-16 codec gives them.
TEST_F(X11Keys, ACharacterBeyondSixteenBitsComesAsItsSurrogates) {
  run({"setxkbmap", "us"});
  run({"xmodmap", "-e", "keysym F11 = U1F600"});
  const std::vector<Seen> got = type({"U1F600"});
  run({"setxkbmap", "us"});
  const std::string want = zvt::shell_line("python3 -c \"print('\\U0001F600'.encode('utf-16-be').hex())\"");
  std::string hex;
  for (char16_t u : chars(got)) {
    char four[5];
    std::snprintf(four, sizeof four, "%04x", static_cast<unsigned>(u));
    hex += four;
  }
  EXPECT_EQ(hex, want);
  EXPECT_EQ(want, "d83dde00");
}

}  // namespace
