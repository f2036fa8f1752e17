// HTML layout and placement on the DejaVu faces: words never split, empty
// lines from breaks, a text band centred on a tall image, table widths
// and columns, and text fragments whose widths are the text's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "html_fixture.h"
#include "html_internal.h"
#include "testkit/allocations.h"
#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"

namespace {

// On the measuring display type.
class HtmlLayout : public style_tests::MeasuringTest {
 protected:
  void TearDown() override {
    _ui_html_destroy(&doc_, 0);
    MeasuringTest::TearDown();
  }
  ui_html_doc_t* lay(const char* html, int width, ui_html_params_t p = htt::params("DejaVu Sans")) {
    _ui_html_destroy(&doc_, 0);
    doc_ = _ui_html_create(html, &p);
    EXPECT_NE(doc_, nullptr);
    _ui_html_layout(doc_, width);
    const ui_html_box_t rect{0, 0, width < 0 ? 0 : width, 1000};
    _ui_html_place(doc_, &rect);
    return doc_;
  }
  static std::vector<ui_html_doc_t*> all(ui_html_doc_t* root) {
    std::vector<ui_html_doc_t*> out;
    _ui_html_list_elements(root, &out);
    return out;
  }
  static ui_html_doc_t* first(ui_html_doc_t* root, int kind) {
    for (ui_html_doc_t* e : all(root)) {
      if (e->kind == kind) return e;
    }
    return nullptr;
  }
  static int width(const ui_html_doc_t* run, int from, int count) {
    return _ui_text_width(run->run().text.c_str() + from, count, 0, run->font);
  }
  ui_html_doc_t* doc_ = nullptr;
};

TEST_P(HtmlLayout, WordsStayWholeAndFragmentsKeepTheirWidths) {
  // Wider than the area: one fragment, wider than the area.
  ui_html_doc_t* run = first(lay("incomprehensibilities", 20), UI_HTML_TEXT);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->fragments.size(), 1u);
  EXPECT_EQ(run->width, width(run, 0, -1));
  EXPECT_GT(run->width, 20);

  // Every width cuts the text into fragments that hold all of it, each as wide
  // as its own text, none wider than the area unless it is one word.
  const std::string text = "the quick brown fox jumps over the lazy dog and keeps on running far away";
  for (int w : {0, 40, 90, 150, 300, 1000, -1}) {
    run = first(lay(text.c_str(), w), UI_HTML_TEXT);
    ASSERT_NE(run, nullptr);
    size_t at = 0;
    int y = -1;
    for (size_t k = 0; k < run->fragments.size(); ++k) {
      const int n = run->run().fragment_chars[k];
      const std::u16string fragment = run->run().text.substr(at, n);
      EXPECT_EQ(run->fragments[k].width, width(run, static_cast<int>(at), n)) << w << " " << k;
      if (w >= 0 && fragment.find(u' ') != fragment.size() - 1 && fragment.find(u' ') != std::u16string::npos) {
        EXPECT_LE(run->fragments[k].width, w) << w << " " << k;
      }
      EXPECT_GT(run->fragments[k].y, y) << "each fragment on a line of its own";
      y = run->fragments[k].y;
      at += n;
    }
    EXPECT_EQ(at, run->run().text.size()) << w;
    if (w < 0) {
      EXPECT_EQ(run->fragments.size(), 1u);
    }
    if (w == 0) {
      EXPECT_EQ(run->fragments.size(), 15u);
    }
  }
}

TEST_P(HtmlLayout, BreaksAtTheStartOfALineAreEmptyLines) {
  ui_html_doc_t* doc = lay("<br>x", 200);
  ui_html_doc_t* br = first(doc, UI_HTML_LINE_BREAK);
  ui_html_doc_t* run = first(doc, UI_HTML_TEXT);
  ASSERT_NE(br, nullptr);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(br->height + br->descent, _ui_font_height(run->font));
  EXPECT_EQ(run->fragments[0].y, _ui_font_height(run->font));
  // After text a break only ends the line.
  doc = lay("x<br>y", 200);
  br = first(doc, UI_HTML_LINE_BREAK);
  EXPECT_EQ(br->height, 0);
  const std::vector<ui_html_doc_t*> runs = {doc->children[0], doc->children[2]};
  EXPECT_EQ(runs[1]->y - runs[0]->y, _ui_font_height(runs[0]->font));
}

TEST_P(HtmlLayout, TallImageCentresTheTextBand) {
  ui_html_params_t p = htt::params("DejaVu Sans");
  p.image_valign = 2;
  ui_html_doc_t* doc = lay("<img width=10 height=40>x", 200, p);
  ui_html_doc_t* img = first(doc, UI_HTML_IMAGE);
  ui_html_doc_t* run = first(doc, UI_HTML_TEXT);
  ASSERT_NE(img, nullptr);
  ASSERT_NE(run, nullptr);
  const int band = _ui_font_height(run->font);
  ASSERT_LT(band, 40);
  EXPECT_EQ(img->y, 0);
  EXPECT_EQ(run->fragments[0].y, (40 - band) / 2);
  EXPECT_EQ(run->x, 10);
  EXPECT_EQ(doc->height, 40);
}

TEST_P(HtmlLayout, TableWidthsAndColumns) {
  ui_html_doc_t* doc = lay("<table width=50%><tr><td>x</td><td>y</td></tr></table>", 400);
  ui_html_doc_t* table = first(doc, UI_HTML_TABLE);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->width, 200);
  // Minimums 50 and 100, maximums 150 and 300, in 300 pixels.
  const char* cols =
      "<table cellspacing=0 cellpadding=0><tr>"
      "<td><img width=50 height=5><img width=50 height=5><img width=50 height=5></td>"
      "<td><img width=100 height=5><img width=100 height=5><img width=100 height=5></td></tr></table>";
  table = first(lay(cols, 300), UI_HTML_TABLE);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->grid().col_widths, (std::vector<int32_t>{100, 200}));
  EXPECT_EQ(table->width, 300);
  // Unlimited: the maximums; narrowest: the minimums.
  table = first(lay(cols, -1), UI_HTML_TABLE);
  EXPECT_EQ(table->grid().col_widths, (std::vector<int32_t>{150, 300}));
  table = first(lay(cols, 0), UI_HTML_TABLE);
  EXPECT_EQ(table->grid().col_widths, (std::vector<int32_t>{50, 100}));
  // Cells are placed on their columns; a cell spanning two rows.
  doc = lay("<table border=2 cellspacing=3 cellpadding=0><tr><td rowspan=2><img width=9 height=50></td>"
            "<td><img width=7 height=5></td></tr><tr><td><img width=8 height=5></td></tr></table>",
            300);
  table = first(doc, UI_HTML_TABLE);
  ASSERT_NE(table, nullptr);
  std::vector<ui_html_doc_t*> cells;
  for (ui_html_doc_t* e : all(doc)) {
    if (e->kind == UI_HTML_CELL) cells.push_back(e);
  }
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(table->grid().cols, 2);
  EXPECT_EQ(cells[2]->grid().first_col, 1);
  EXPECT_EQ(cells[0]->x, table->x + 2 + 3);
  EXPECT_EQ(cells[1]->x, cells[0]->x + cells[0]->width + 3);
  EXPECT_EQ(cells[2]->x, cells[1]->x);
  EXPECT_EQ(cells[0]->height, 1 + 50 + 1);  // the cell's border is the table's rule
  EXPECT_EQ(table->grid().row_heights[0] + 3 + table->grid().row_heights[1], cells[0]->height);
}

TEST_P(HtmlLayout, HugeSpansAndSizesAreClampedAndTheColumnsBounded) {
  // Each cell as first column/column span/row span; then the table's columns.
  struct Case {
    std::string html, cells;
    int cols;
  };
  const auto wide = [](int n) {
    std::string row;
    for (int i = 0; i < n; ++i) row += "<td colspan=1000 width=1>";
    return row;
  };
  const std::string nine = "0/1000/1 1000/1000/1 2000/1000/1 3000/1000/1 4000/1000/1 5000/1000/1 6000/1000/1 "
                           "7000/1000/1 8000/1000/1";
  const Case cases[] = {
      {"<tr><td colspan=99999999999>a</td></tr>", "0/1000/1", 1000},
      {"<tr><td colspan=1001>a<td colspan=0>b</tr>", "0/1000/1 1000/1/1", 1001},
      {"<tr><td rowspan=4294967297>a<td>b</tr><tr><td>c</tr>", "0/1/65534 1/1/1 1/1/1", 2},
      {"<tr><td rowspan=3 colspan=2>a<td>b</tr><tr><td>c<td>d</tr>", "0/2/3 2/1/1 2/1/1 3/1/1", 4},
      // Past the last column a cell is cut there, and later ones share it.
      {"<tr>" + wide(11) + "</tr>", nine + " 9000/1000/1 9999/1/1", 10000},
      {"<tr>" + wide(9) + "<td colspan=999 width=1><td colspan=5>a</tr>", nine + " 9000/999/1 9999/1/1", 10000},
  };
  for (const Case& c : cases) {
    ui_html_doc_t* doc = lay(("<table>" + c.html + "</table>").c_str(), 300);
    const ui_html_doc_t* table = first(doc, UI_HTML_TABLE);
    std::string cells;
    for (ui_html_doc_t* e : all(doc)) {
      if (e->kind != UI_HTML_CELL) continue;
      if (!cells.empty()) cells += ' ';
      const ui_html_grid_t& g = e->grid();
      cells += std::to_string(g.first_col) + '/' + std::to_string(g.col_span) + '/' + std::to_string(g.row_span);
    }
    EXPECT_EQ(std::to_string(table != nullptr ? table->grid().cols : -1) + ": " + cells,
              std::to_string(c.cols) + ": " + c.cells)
        << c.html;
  }
  // Pixel values stop at 32,767: the table's sums stay in range.
  const std::string huge = "99999999999";
  const ui_html_doc_t* table =
      first(lay(("<table border=" + huge + " cellspacing=" + huge + " cellpadding=" + huge + "><tr><td width=" +
                 huge + ">a<td>b</tr></table><hr size=" + huge)
                    .c_str(),
                300),
            UI_HTML_TABLE);
  ASSERT_NE(table, nullptr);
  const ui_html_grid_t& grid = table->grid();
  EXPECT_EQ(std::vector<int>({grid.border, grid.spacing, grid.padding}), std::vector<int>(3, 32767));
  EXPECT_GT(table->width, 5 * 32767);  // three gaps, two borders and the columns
  EXPECT_GT(table->height, 0);
}

// A cell spanning rows shares what it needs beyond them in proportion to
// their heights, the last row taking the remainder; equally over rows of
// no height.
TEST_P(HtmlLayout, RowSpanningCellsShareTheirExcessByTheRowsHeights) {
  const struct {
    const char* rows;
    std::vector<int32_t> heights;
  } cases[] = {
      {"<tr><td height=10><td rowspan=2 height=80></tr><tr><td height=30></tr>", {20, 60}},
      // 70 over 10, 20 and 0: 23 and 46, and the remainder 1.
      {"<tr><td height=10><td rowspan=3 height=100></tr><tr><td height=20></tr><tr></tr>",
       {33, 66, 1}},
      // 7 over two rows of no height: 3 and 4; then 93 over 3, 4 and 0.
      {"<tr><td rowspan=2 height=7><td rowspan=3 height=100></tr><tr></tr><tr></tr>", {42, 57, 1}},
      // Already tall enough: nothing changes.
      {"<tr><td height=50><td rowspan=2 height=60></tr><tr><td height=40></tr>", {50, 40}},
  };
  for (const auto& c : cases) {
    const std::string html =
        std::string("<table cellspacing=0 cellpadding=0>") + c.rows + "</table>";
    const ui_html_doc_t* table = first(lay(html.c_str(), 300), UI_HTML_TABLE);
    ASSERT_NE(table, nullptr) << c.rows;
    EXPECT_EQ(table->grid().row_heights, c.heights) << c.rows;
  }
}

// Pages of rows whose cells span the rows below them: the steps of the
// tables' bookkeeping grow as n log n in the rows, ten times the rows
// costing less than twenty times the steps, up to a page of 100,000 rows.
// Cells that went through every row they span, and rows that stepped over
// every column taken from above, made them grow as n squared.
TEST_P(HtmlLayout, RowSpanningCellsCostStepsNearLinearInTheRows) {
  using Row = std::string (*)(int);
  const Row spanning = [](int) { return std::string("<tr><td rowspan=65534 height=3></td></tr>"); };
  // Every row tall enough for a share of the spanning cells above it.
  const Row beside_short = [](int) {
    return std::string("<tr><td height=1></td><td rowspan=65534 height=32767></td></tr>");
  };
  const Row fifty = [](int i) {
    return "<tr><td height=" + std::to_string(1 + i % 5) +
           "></td><td rowspan=50 height=400></td></tr>";
  };
  const struct {
    const char* what;
    Row row;
    int most, scale;
  } pages[] = {
      {"each row's cell spans the rest", spanning, 100000, 100},
      {"a short cell and a tall one spanning the rest", beside_short, 10000, 100},
      {"cells spanning 50 rows, taller than them", fifty, 10000, 100},
      // Ten thousand times as high, the tall cells leave every row below
      // them tall enough for a share of the next: visiting each would take
      // n squared steps.
      {"a short cell and a tall one, scaled", beside_short, 10000, 1000000},
  };
  for (const auto& page : pages) {
    int64_t last = 0;
    for (int n = 1000; n <= page.most; n *= 10) {
      std::string html = "<table cellspacing=0 cellpadding=0>";
      for (int i = 0; i < n; ++i) html += page.row(i);
      html += "</table>";
      const int64_t before = _ui_html_table_steps();
      ui_html_params_t p = htt::params("DejaVu Sans");
      p.scale = page.scale;
      const ui_html_doc_t* table = first(lay(html.c_str(), 300, p), UI_HTML_TABLE);
      const int64_t steps = _ui_html_table_steps() - before;
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(table->grid().rows, n) << page.what;
      if (last > 0) {
        ASSERT_LT(steps, 20 * last) << page.what << ": " << n << " rows after " << n / 10;
      }
      last = steps;
    }
  }
}

// The lines of preformatted text are the fragments of one run: laid out
// and placed, each further line of a page of empty lines holds its box and
// line box, its segment's end and width and its character (under 96 bytes
// with the arrays' room to grow), no element of its own; lines of words
// take no more than twice the same words in a paragraph.
TEST_P(HtmlLayout, PreformattedLinesAreFragmentsOfOneRun) {
  if (zvt::HeldBytes() == 0) GTEST_SKIP() << "no allocator count in this build";
  constexpr size_t kPerLine = 96;
  const auto held = [this](const std::string& html, int lines) {
    _ui_html_destroy(&doc_, 0);
    const size_t before = zvt::HeldBytes();
    ui_html_doc_t* doc = lay(html.c_str(), 300);
    const size_t bytes = zvt::HeldBytes() - before;
    int runs = 0, breaks = 0;
    for (const ui_html_doc_t* e : all(doc)) {
      breaks += e->kind == UI_HTML_LINE_BREAK ? 1 : 0;
      if (e->kind == UI_HTML_TEXT) {
        ++runs;
        if (lines > 0) {
          EXPECT_EQ(e->fragments.size(), static_cast<size_t>(lines));
        }
      }
    }
    if (lines > 0) {
      EXPECT_EQ(runs, 1);
      EXPECT_EQ(breaks, 0);
    }
    return bytes;
  };
  const auto empty_lines = [](int lines) {
    return "<pre>x" + std::string(static_cast<size_t>(lines), '\n') + "x</pre>";
  };
  constexpr int kLines = 1000;
  held(empty_lines(kLines), kLines + 1);  // the fonts and caches any page makes once
  const size_t small = held(empty_lines(kLines), kLines + 1), large = held(empty_lines(4 * kLines), 4 * kLines + 1);
  ASSERT_GT(large, small);
  EXPECT_LE((large - small) / (3 * kLines), kPerLine);
  std::string pre = "<pre>", paragraph = "<p>";
  for (int i = 0; i < 4 * kLines; ++i) pre += "a b\n", paragraph += "a b ";
  const size_t lines_of_words = held(pre + "</pre>", 4 * kLines);
  const size_t words = held(paragraph + "</p>", 0);
  EXPECT_LE(lines_of_words, 2 * words) << lines_of_words << " against " << words;
  ASSERT_NE(first(doc_, UI_HTML_TEXT), nullptr);
}

TEST_P(HtmlLayout, FloatsListsAndParagraphs) {
  // A left image at a paragraph's start: the text flows to its right.
  ui_html_doc_t* doc = lay("<img align=left width=30 height=60>a b c", 200);
  ui_html_doc_t* run = first(doc, UI_HTML_TEXT);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->x, 30);
  EXPECT_EQ(doc->height, 60);
  // Items are indented by 40; a centred paragraph's line is centred.
  doc = lay("<ul><li>item</ul><p align=center>mid</p>", 300);
  ui_html_doc_t* item = first(doc, UI_HTML_ITEM);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->x, 40);
  std::vector<ui_html_doc_t*> runs;
  for (ui_html_doc_t* e : all(doc)) {
    if (e->kind == UI_HTML_TEXT) runs.push_back(e);
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1]->x, (300 - runs[1]->width) / 2);
  EXPECT_GT(runs[1]->y, runs[0]->y);
}

TEST_P(HtmlLayout, RunFontsFollowTheirTags) {
  const struct {
    const char* html;
    int style;
    double size;
  } cases[] = {
      {"<i><b>x</b></i>", 12, 12}, {"<sup><sub>x</sub></sup>", 0, 8}, {"<font size=7>x</font>", 0, 20},
      {"<big><big>x</big></big>", 0, 16}, {"<h1>x</h1>", 8, 22}, {"<small>x</small>", 0, 10},
  };
  for (const auto& c : cases) {
    ui_html_doc_t* run = first(lay(c.html, 300), UI_HTML_TEXT);
    ASSERT_NE(run, nullptr) << c.html;
    int style = -1;
    double size = 0;
    ASSERT_EQ(_ui_font_get_info(run->font, nullptr, &style, &size), 0) << c.html;
    EXPECT_EQ(style & 0xC, c.style) << c.html;  // bold and italic
    EXPECT_EQ(size, c.size) << c.html;
  }
}

INSTANTIATE_TEST_SUITE_P(Measuring, HtmlLayout, ::testing::Values(2));

}  // namespace
