// What a TextArea shows, read back from its window's pixels: the ink of
// its rows (left to right, right to left, wrapped), the selection's band
// and the caret at its column. A failing test leaves a PNG of the window
// it looked at in its working folder.
#include "uikernel/op_ids.h"
#include "textarea_screen_fixture.h"

namespace ta_screen {
namespace {

constexpr int kSelectionBackground = 26;

class PaintProbe {
 public:
  PaintProbe(DBHandle c, const char* name) : c_(c), name_(name) { take(); }
  ~PaintProbe() {
    if (::testing::Test::HasFailure()) {
      POINT corner{};
      if (HWND w = shown_in(c_, &corner); w != nullptr)
        plat::snapshot_png(GetAncestor(w, GA_ROOT), false, (std::string("ta_") + name_ + ".png").c_str());
    }
  }
  void take() {
    picture_ = snap(c_);
    int t[4] = {};
    text_rect(c_, t);
    const int inner = TextAreaScreenTest::get(c_, kListInnerShadow);
    left_ = t[0] + inner + TextAreaScreenTest::get(c_, kHorzSpacing);
    top_ = t[1] + inner + TextAreaScreenTest::get(c_, kVertSpacing);
    width_ = t[2] - 2 * (inner + TextAreaScreenTest::get(c_, kHorzSpacing));
    line_ = TextAreaScreenTest::get(c_, UI_list_item_height_Attr);
    background_ = rgb_of(TextAreaScreenTest::get(c_, UI_background_color_Attr));
  }
  /// Pixels of row r (of those shown) in columns x0..x1 of the text area
  /// that are not the background.
  int ink(int r, int x0, int x1) const {
    int n = 0;
    for (int y = top_ + r * line_; y < top_ + (r + 1) * line_; ++y)
      for (int x = left_ + x0; x < left_ + x1; ++x) n += picture_.at(x, y) != background_ ? 1 : 0;
    return n;
  }
  /// The first and last x of row r whose top line (above the glyphs) has
  /// the colour.
  std::pair<int, int> band(int r, uint32_t colour) const {
    int first = -1, last = -1;
    const int y = top_ + r * line_ + 1;
    for (int x = left_ - 4; x < left_ + width_ + 4; ++x) {
      if (picture_.at(x, y) != colour) continue;
      if (first < 0) first = x - left_;
      last = x - left_;
    }
    return {first, last};
  }
  uint32_t at(int r, int x) const { return picture_.at(left_ + x, top_ + r * line_ + line_ / 2); }
  int width() const { return width_; }
  uint32_t background() const { return background_; }

 private:
  DBHandle c_;
  const char* name_;
  Picture picture_;
  int left_ = 0, top_ = 0, width_ = 0, line_ = 1;
  uint32_t background_ = 0;
};

TEST_F(TextAreaScreenTest, RowsShowTheirInkFromTheLeftOrRightEdge) {
  for (const int order : {0, 1}) {
    SCOPED_TRACE(order);
    const DBHandle t =
        area("(t.Value \"abc\") (t.Columns 30) (t.ReadingOrder " + std::to_string(order) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const PaintProbe p(t, order == 0 ? "ltr" : "rtl");
    const int w = p.width(), word = textarea_x_of_column(t, 0, 3);
    ASSERT_GT(w, 3 * word);
    const int near_left = p.ink(0, 0, word + 1), near_right = p.ink(0, w - word - 1, w);
    if (order == 0) {
      EXPECT_GT(near_left, 0);
      EXPECT_EQ(near_right, 0);
    } else {
      EXPECT_EQ(near_left, 0);
      EXPECT_GT(near_right, 0);
    }
  }
}

TEST_F(TextAreaScreenTest, SeveralLinesAndWrappedWordsTakeTheirRows) {
  const DBHandle t = area("(t.Columns 12) (t.Rows 4) (t.MaxLen 200) (t.ScrollBarPosition 5)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"one\ntwo")}, &said), 0) << said;
  {
    const PaintProbe p(t, "lines");
    EXPECT_GT(p.ink(0, 0, p.width()), 0);
    EXPECT_GT(p.ink(1, 0, p.width()), 0);
    EXPECT_EQ(p.ink(2, 0, p.width()), 0);
  }
  ASSERT_EQ(modify(t, {UI_value_Attr, list_tests::word(u"alpha beta gamma delta epsilon")}, &said),
            0)
      << said;
  ASSERT_EQ(modify(t, {UI_wrap_Attr, 1}, &said), 0) << said;
  const PaintProbe p(t, "wrapped");
  // Every row fits the view, and each shows.
  const int n = static_cast<int>(rows(t).size());
  ASSERT_GE(n, 2);
  const std::vector<int> widths = ints(t, 657);
  ASSERT_EQ(static_cast<int>(widths.size()), n);
  for (int r = 0; r < n; ++r) {
    EXPECT_LE(widths[static_cast<size_t>(r)], get(t, UI_left_pos_Attr)) << r;
    if (r < get(t, UI_visible_lines_Attr)) {
      EXPECT_GT(p.ink(r, 0, p.width()), 0) << r;
    }
  }
  EXPECT_EQ(value(t), u"alpha beta gamma delta epsilon");
}

TEST_F(TextAreaScreenTest, TheSelectionBandCoversItsColumns) {
  const DBHandle t = area("(t.Value \"select these words\") (t.Columns 30) (t.SelectionVisible 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_set_selection_position_Op, 7, 12), 0);
  pump();
  const PaintProbe p(t, "selection");
  const auto [first, last] = p.band(0, rgb_of(kSelectionBackground));
  EXPECT_EQ(first, textarea_x_of_column(t, 0, 7));
  EXPECT_EQ(last, textarea_x_of_column(t, 0, 12) - 1);
}

TEST_F(TextAreaScreenTest, TheCaretStandsAtItsColumnAndBlinks) {
  const DBHandle t = area("(t.Value \"abc\") (t.Columns 30)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  wait_ms(_ui_get_double_click_time() + 1);
  // After the text: only the caret's pixels differ from the background.
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 3) + 20));
  ASSERT_EQ(get(t, kCaretPos), 3);
  const int x = textarea_x_of_column(t, 0, 3);
  PaintProbe p(t, "caret");
  EXPECT_NE(p.at(0, x), p.background());
  EXPECT_EQ(p.at(0, x + 2), p.background());
  if (_ui_sysdep_index() != 4) {
    // The system's caret follows, in the real window, at the caret's middle.
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr));
    RECT active{};
    ASSERT_TRUE(_uint_vwin_get_rect(static_cast<HWND>(parts[1]), &active));
    const int inner = get(t, kListInnerShadow);
    EXPECT_EQ(caret.x, active.left + inner + get(t, kHorzSpacing) + x);
    EXPECT_EQ(caret.y, active.top + inner + get(t, kVertSpacing) +
                           get(t, UI_list_item_height_Attr) / 2);
  }
  // Half a blink later it is gone.
  wait_ms(_ui_get_caret_blink_time());
  p.take();
  EXPECT_EQ(p.at(0, x), p.background());
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, AHebrewKeyboardFlagsTheCaretsTop) {
  const DBHandle t = area("(t.Value \"abc\") (t.Columns 30)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  wait_ms(_ui_get_double_click_time() + 1);
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 3) + 20));
  ASSERT_EQ(get(t, kCaretPos), 3);
  const int x = textarea_x_of_column(t, 0, 3);
  // The flag left of the caret's top.
  int text[4] = {};
  text_rect(t, text);
  const int line = get(t, UI_list_item_height_Attr);
  ASSERT_GE(line, 14);
  const auto top_left = [&](const Picture& pic) {
    const int inner = get(t, kListInnerShadow);
    return pic.at(text[0] + inner + get(t, kHorzSpacing) + x - 1,
                  text[1] + inner + get(t, kVertSpacing) + line / 14);
  };
  const uint32_t background = rgb_of(get(t, UI_background_color_Attr));
  EXPECT_EQ(top_left(snap(t)), background) << "no flag";
  {
    const Language hebrew(12);
    ASSERT_EQ(_ui_lang_is_hebrew(), 1);
    // Shown again from the blink's start.
    click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 3) + 20));
    EXPECT_NE(top_left(snap(t)), background) << "the flag";
  }
  EXPECT_EQ(_ui_lang_is_hebrew(), 0);
}

}  // namespace
}  // namespace ta_screen
