// The input-method manager: what the X input method commits reaches the
// focus window as a composition's result and then as characters, or as
// characters alone where a window was given no context.
#include <gtest/gtest.h>

#include <thread>

#include "plat/ole.h"
#include "wm_test_util.h"
#include "x11/present_internal.h"

namespace {

using namespace wmt;

// Adds to the window fixture a focused recording window and a way to read back the text it
// received. Both work on t_seen, the message record shared with the test helpers.
class Imm : public WmTest {
 protected:
  HWND focused() {
    HWND w = windows_.make(recording_class(u"ZvImm"), WS_POPUP | WS_VISIBLE, 10, 10, 80, 60);
    SetFocus(w);
    pump();
    // Messages caused by creating and focusing the window are pumped first and then dropped, so a
    // test sees only what its own commit produces.
    t_seen.clear();
    return w;
  }
  // Joins the wparam of each matching message in arrival order. One message carries one UTF-16
  // unit, so a character outside the basic plane takes two messages, and swapped surrogates would
  // change the string.
  static std::u16string chars(HWND w, UINT message) {
    std::u16string out;
    for (const Seen& s : t_seen)
      if (s.window == w && s.message == message) out += static_cast<char16_t>(s.wparam);
    return out;
  }
};

TEST_F(Imm, AResultComesAsACompositionThenImeCharactersThenCharacters) {
  HWND w = focused();
  std::u16string read;
  // The result is read inside the handler, while the composition message is being delivered, and
  // copied to read for checking after the pump.
  t_answer = [&](HWND h, UINT message, WPARAM, LPARAM lparam, LRESULT&) {
    if (message == WM_IME_COMPOSITION && (lparam & GCS_RESULTSTR) != 0) {
      HIMC c = ImmGetContext(h);
      // A null buffer asks for the length, which is in bytes and has no terminator. The text here
      // is three UTF-16 units, so bytes is 6 and the string gets 6 / 2 = 3 units.
      const LONG bytes = ImmGetCompositionStringW(c, GCS_RESULTSTR, nullptr, 0);
      read.assign(static_cast<size_t>(bytes) / 2, u'\0');
      EXPECT_EQ(ImmGetCompositionStringW(c, GCS_RESULTSTR, read.data(), static_cast<DWORD>(bytes)), bytes);
      EXPECT_EQ(ImmGetCompositionStringW(c, GCS_COMPSTR, nullptr, 0), 0) << "nothing is being composed";
      ImmReleaseContext(h, c);
    }
    return false;  // the default makes the characters
  };
  present::commit(u"日😀");
  pump();
  EXPECT_EQ(read, u"日😀");
  EXPECT_EQ(chars(w, WM_IME_CHAR), u"日😀") << "a unit each, the surrogates in order";
  EXPECT_EQ(chars(w, WM_CHAR), u"日😀");
  const std::vector<UINT> ime = seen_by(w, {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION});
  EXPECT_EQ(ime, (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  // Each character right after its input-method character.
  const std::vector<UINT> order = seen_by(w, {WM_IME_CHAR, WM_CHAR});
  // One unit for the first character and two surrogates for the second make three pairs. Grouping
  // all the WM_IME_CHAR messages ahead of the WM_CHAR ones would fail here.
  EXPECT_EQ(order, (std::vector<UINT>{WM_IME_CHAR, WM_CHAR, WM_IME_CHAR, WM_CHAR, WM_IME_CHAR, WM_CHAR}));
}

TEST_F(Imm, AWindowWithoutAContextTakesTheResultAsCharacters) {
  HWND w = focused();
  EXPECT_NE(ImmGetContext(w), nullptr);
  // The call returns the context it replaces, so a non-null result shows that the window had one
  // before it was taken away.
  EXPECT_NE(ImmAssociateContext(w, nullptr), nullptr) << "the context it had";
  EXPECT_EQ(ImmGetContext(w), nullptr);
  present::commit(u"é");
  pump();
  EXPECT_EQ(chars(w, WM_CHAR), u"é");
  EXPECT_TRUE(seen_by(w, {WM_IME_COMPOSITION, WM_IME_CHAR}).empty());
  // With IACE_DEFAULT the null context argument does not clear anything; the window gets its
  // default context back.
  EXPECT_TRUE(ImmAssociateContextEx(w, nullptr, IACE_DEFAULT));
  EXPECT_NE(ImmGetContext(w), nullptr) << "given back";
  // The children too, with IACE_CHILDREN.
  HWND child = windows_.make(recording_class(u"ZvImm"), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
  // The child is made after the parent's context was restored, so its null context below comes
  // from this call.
  EXPECT_TRUE(ImmAssociateContextEx(w, nullptr, IACE_CHILDREN));
  EXPECT_EQ(ImmGetContext(child), nullptr);
  EXPECT_FALSE(ImmAssociateContextEx(nullptr, nullptr, IACE_DEFAULT));
}

TEST_F(Imm, TheCompositionWindowIsKeptForTheThreadsContext) {
  HWND w = focused();
  HIMC c = ImmGetContext(w);
  ASSERT_NE(c, nullptr);
  COMPOSITIONFORM form{CFS_POINT, POINT{12, 34}, RECT{1, 2, 70, 50}};
  EXPECT_TRUE(ImmSetCompositionWindow(c, &form));
  COMPOSITIONFORM back{};
  EXPECT_TRUE(ImmGetCompositionWindow(c, &back));
  EXPECT_EQ(back.dwStyle, CFS_POINT);
  EXPECT_EQ(back.ptCurrentPos.x, 12);
  EXPECT_EQ(back.ptCurrentPos.y, 34);
  EXPECT_EQ(back.rcArea.right, 70);
  LOGFONTW font{};
  EXPECT_TRUE(ImmSetCompositionFontW(c, &font));
  // Another thread has a context of its own: this one is not its.
  std::thread other([c, w] {
    // The captured handles are valid on the creating thread, so these refusals come from the
    // calling thread alone.
    EXPECT_EQ(ImmGetContext(w), nullptr) << "the window is not that thread's";
    COMPOSITIONFORM f{};
    EXPECT_FALSE(ImmGetCompositionWindow(c, &f));
  });
  other.join();
  EXPECT_TRUE(ImmReleaseContext(w, c));
}

}  // namespace
