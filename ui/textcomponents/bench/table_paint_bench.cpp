// Scrolling a Table by one row and painting its visible page, for a table
// of 100,000 rows and 20 columns, against the same page painted with the
// platform's FillRect and ExtTextOutW on a memory DC, and against a table
// of 100 rows (only the rows on the page are visited). Both pictures are
// checked pixel for pixel first; each runs a fixed number of scrolls and
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_kernel.h"
#include "plat/gdi.h"
#include "table_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"

namespace {

// Times scrolling and drawing one page of a Table beside a hand-written GDI drawing of the same
// page. main measures the row height first, since the tables and every Page are sized from it,
// then builds two tables that all runs share. check_pixels compares one page from each painter and
// ends the process on a difference. An iteration is 60 scrolls with a paint after each, so five
// iterations make 300 pages.
constexpr int kManyRows = 100000, kFewRows = 100, kColumns = 20;
// A page shows 8 of the 20 columns and is 8 * 64 = 512 pixels wide.
constexpr int kColumnWidth = 64, kPageRows = 30, kPageColumns = 8, kScrolls = 60;
constexpr int kText = 21, kBackground = 22;

using bench_kernel::g_font;
using bench_kernel::g_instances;
using bench_kernel::must;
using bench_kernel::start;

int g_made = 0;
// Stays 0 until main has measured the font; make_table and Page both read it, so neither may run
// earlier.
int g_row_height = 0;

// Both sides take their text from here, so the pages can match: row 12, column 3 is "12.3".
std::u16string label_of(int r, int k) {
  const std::string s = std::to_string(r) + "." + std::to_string(k);
  return std::u16string(s.begin(), s.end());
}

// A table of n rows laid out for a page of kPageRows rows and kPageColumns
// columns, without grid or frame.
DBHandle make_table(int n) {
  const std::string name = "t" + std::to_string(g_made++);
  const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_Table_Class), g_instances,
                                                  name.c_str(), DB_HANDLE_ERROR);
  must(c != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(c) == 0, "a Table");
  std::vector<std::string> column_names, row_names;
  std::vector<const char*> columns, rows;
  for (int k = 0; k < kColumns; ++k) column_names.push_back("c" + std::to_string(k));
  for (const std::string& s : column_names) columns.push_back(s.c_str());
  must(_ui_krn_class_modify(c, UI_column_names_Attr, kColumns, columns.data(), 0) == 0, "columns");
  std::vector<std::u16string> lines;
  for (int r = 0; r < n; ++r) {
    row_names.push_back("r" + std::to_string(r));
    std::u16string line;
    for (int k = 0; k < kColumns; ++k) line += (k > 0 ? u"\t" : u"") + label_of(r, k);
    lines.push_back(line);
  }
  // Pointers are collected after row_names is complete, because growing the vector could move the
  // strings.
  for (const std::string& s : row_names) rows.push_back(s.c_str());
  std::vector<const char16_t*> texts;
  for (const std::u16string& s : lines) texts.push_back(s.c_str());
  // All n rows go in by one call after position -1, the front. The names and the label lines must
  // both have n entries.
  must(_ui_krn_do_operation(c, UI_insert_rows_by_index_Op, -1, n, rows.data(), UI_labels_Attr, n, texts.data(),
                            0) == 0,
       "InsertRows");
  // The layout is written straight into the attributes, so the values below must agree with each
  // other and with Page, which has the same 30 rows and 8 columns.
  const auto put = [c](int attribute, intptr_t v) { tbl::put(c, attribute, v); };
  put(UI_font_Attr, static_cast<intptr_t>(g_font));
  put(UI_show_grid_Attr, 0);
  put(UI_truncate_label_Attr, 1);
  put(UI_foreground_color_Attr, kText);
  put(UI_background_color_Attr, kBackground);
  put(UI_alternate_color_Attr, 255);
  put(UI_list_item_height_Attr, g_row_height);
  put(UI_top_pos_Attr, kPageRows * g_row_height);
  put(UI_left_pos_Attr, kPageColumns * kColumnWidth);
  put(UI_visible_rows_Attr, kPageRows);
  put(UI_visible_lines_Attr, kPageRows);
  // The last scroll position that still fills a page: 70 for 100 rows, 99,970 for 100,000. n must
  // not be below kPageRows.
  put(UI_bottom_pos_Attr, n - kPageRows);
  put(UI_vert_scroll_Attr, 0);
  put(UI_horz_scroll_Attr, 0);
  tbl::put_filled(c, tbl::kFineColumnWidths, kColumns, kColumnWidth);
  return c;
}

// A memory DC holding a page's picture.
struct Page {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = kPageColumns * kColumnWidth, height = kPageRows * 16;
  Page() {
    // Replaces the initial height with the measured one, so that the bitmap is exactly as high as
    // the rows painted on it.
    height = kPageRows * g_row_height;
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, with the first row at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, 0, &bits, nullptr, 0);
    must(dc != nullptr && bitmap != nullptr, "a memory DC");
    old = SelectObject(dc, bitmap);
  }
  ~Page() {
    // The bitmap has to leave the DC before it can be deleted, so the old object goes back first.
    // Page owns its handles and is passed by reference; a copy would release them twice.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The pixels come out row by row, so pixel (x, y) is at y * width + x in both pages and can be
  // compared by index.
  std::vector<COLORREF> pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }
};

// The table's own drawing of its scrolling pane.
void paint_table(DBHandle c, Page& page) {
  // A graphic context is opened on the page's DC for each paint and closed after it, so its cost
  // is part of the timed work.
  ui_gc_t gc{};
  must(_ui_gr_open_dc_gc(nullptr, page.dc, &gc) == 0, "a graphic context");
  tbl::Rect focus;
  tbl::table_draw_cells(c, tbl::Rect{0, 0, page.width, page.height}, &gc, 0, false, &focus);
  _ui_gr_close_gc(&gc);
}

// The competitor: the page filled, then each label on it written with the
// same font, colour, spacing and clipping.
void paint_plain(int first_row, Page& page) {
  const RECT all{0, 0, page.width, page.height};
  HBRUSH white = CreateSolidBrush(_ui_color_to_rgb(kBackground));
  FillRect(page.dc, &all, white);
  DeleteObject(white);
  // The page's previous font is kept and put back at the end, so the toolkit's font is not left
  // selected in the DC.
  HGDIOBJ old_font = SelectObject(page.dc, static_cast<HGDIOBJ>(_ui_font_native(g_font)));
  SetTextColor(page.dc, _ui_color_to_rgb(kText));
  SetBkMode(page.dc, TRANSPARENT);
  // Spacing inside a cell: 3 pixels at each side, 1 above and 1 below. It has to match the table's
  // own, or check_pixels fails.
  const int hs = 3, vs = 1;
  for (int row = 0; row < kPageRows; ++row) {
    const int y = row * g_row_height;
    for (int k = 0; k < kPageColumns; ++k) {
      const std::u16string text = label_of(first_row + row, k);
      SIZE size{};
      GetTextExtentPoint32W(page.dc, text.c_str(), static_cast<int>(text.size()), &size);
      // Column 2 gets the room from 2 * 64 + 3 = 131 to 3 * 64 - 3 = 189; a longer label is cut
      // off there by ETO_CLIPPED.
      const RECT room{k * kColumnWidth + hs, y + vs, (k + 1) * kColumnWidth - hs, y + g_row_height - vs};
      // Centres the text in the room's height. The row is 4 pixels higher than the text, so (4 -
      // 2) / 2 = 1 and the text starts at y + 2.
      ExtTextOutW(page.dc, room.left, y + vs + (g_row_height - 2 * vs - size.cy) / 2, ETO_CLIPPED, &room,
                  text.c_str(), static_cast<UINT>(text.size()), nullptr);
    }
  }
  SelectObject(page.dc, old_font);
}

// The two tables are built once by main and stay alive through the check and all runs, so whoever
// uses one sets its scroll position first.
struct Fixture {
  DBHandle many = DB_HANDLE_ERROR, few = DB_HANDLE_ERROR;
};
Fixture g;

void scroll_one(DBHandle c) {
  // Past the last position the table returns to the top. With 100 rows, position 70 is followed by
  // 0; with 100,000 rows the 300 scrolls of a run never get that far.
  const int v = tbl::get(c, UI_vert_scroll_Attr) + 1;
  tbl::table_scroll_rows(c, 0, 0, v > tbl::get(c, UI_bottom_pos_Attr) ? 0 : v, false);
}

void BM_TablePaint(benchmark::State& state) {
  const DBHandle c = state.range(0) == kManyRows ? g.many : g.few;
  Page page;
  // The table may have been scrolled by the check or an earlier run, so each run begins at the
  // top.
  tbl::put(c, UI_vert_scroll_Attr, 0);
  for (auto _ : state) {
    for (int i = 0; i < kScrolls; ++i) {
      scroll_one(c);
      paint_table(c, page);
    }
  }
}

void BM_PlainPaint(benchmark::State& state) {
  Page page;
  int first = 0;
  for (auto _ : state) {
    for (int i = 0; i < kScrolls; ++i) {
      // Counted up before painting, so the first page starts at row 1, just as the table's does
      // after its first scroll.
      ++first;
      paint_plain(first, page);
    }
  }
}

// The table's page and the plain one must be the same picture.
void check_pixels() {
  Page ours, theirs;
  tbl::put(g.many, UI_vert_scroll_Attr, 0);
  scroll_one(g.many);
  paint_table(g.many, ours);
  // The table has been scrolled once from 0, so its top row is 1 and the plain page starts there
  // too.
  paint_plain(1, theirs);
  const std::vector<COLORREF> a = ours.pixels(), b = theirs.pixels();
  int differ = 0, inked = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) ++differ;
    // Counted on the plain page. The limit below is 30 * 8 * 4 = 960 pixels, an average of four
    // for each label.
    if (b[i] != _ui_color_to_rgb(kBackground)) ++inked;
  }
  // A page without its labels would compare equal too.
  must(inked > kPageRows * kPageColumns * 4, "labels on the page");
  // Exits by itself instead of through must(), because the message carries the number of differing
  // pixels.
  if (differ != 0) {
    std::fprintf(stderr, "the pages differ in %d of %zu pixels\n", differ, a.size());
    std::exit(1);
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The keys carry the argument and "/iterations:5" as registered below; if they drift apart,
    // ratio() finds no entry and prints nothing.
    ratio("scroll and paint 100,000 rows against FillRect and ExtTextOutW", "BM_TablePaint/100000/iterations:5",
          "BM_PlainPaint/iterations:5", 3.0);
    // Both runs paint pages of the same size, so a cost that depended only on the page would give
    // a ratio near 1.
    ratio("scroll and paint 100,000 rows against 100 rows", "BM_TablePaint/100000/iterations:5",
          "BM_TablePaint/100/iterations:5", 1.5);
  }

 private:
  void ratio(const char* what, const std::string& ours, const std::string& theirs, double bound) {
    if (seconds_.count(ours) == 0 || seconds_.count(theirs) == 0) return;
    const double r = seconds_[ours] / seconds_[theirs];
    std::printf("%s: %.2fx (at most %.1fx wanted)\n", what, r, bound);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

BENCHMARK(BM_TablePaint)->Arg(kFewRows)->Arg(kManyRows)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPaint)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  start();
  // The toolkit's colours, which the kernel alone leaves unset.
  must(_ui_color_init_system() == 0, "colours");
  {
    // A temporary memory DC serves to measure the font. The old font is selected back before the
    // DC is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(_ui_font_native(g_font)));
    SIZE size{};
    GetTextExtentPoint32W(dc, u"0", 1, &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Text height plus 4, which leaves 2 pixels above and 2 below the text once the cell spacing
    // is taken off.
    g_row_height = static_cast<int>(size.cy) + 4;
  }
  g.many = make_table(kManyRows);
  g.few = make_table(kFewRows);
  check_pixels();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
