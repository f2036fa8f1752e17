// Layout grids on components of a real resource database: insertion with
// growth and spans, removal with collapsing, copies, names, look-ups,
// sizeability, the keyboard walk and renaming through the device's hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uikernel/db.h"
#include "uikernel/db_compiled.h"
#include "uikernel/device_hash.h"
#include "uikernel/name_hash.h"
#include "uir_test_support.h"
#include "uiresources/grid.h"

namespace {

// A look-up by name that starts at a component goes through both ids: the first, stored on the
// component, yields its device, and the second, stored on the device, yields the name hash.
constexpr int kDeviceValueId = 737;
constexpr int kHashTableId = 739;

// Keys: key (bits 16 to 23) of the arrow directions.
constexpr int kLeft = 4 << 16, kRight = 5 << 16, kUp = 6 << 16, kDown = 7 << 16;

// Each case gets a fresh database with one device "dlg" and that device's name hash. Components
// made by comp() live in the database, while a grid refers to them by handle or by name. grid_
// starts null, and the first insertion creates the grid; grids held in local pointers must be
// freed by the case itself.
class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    device_ = db_add_subkey(DB_ROOT_KEY, "dlg", DB_STORAGE_PLAIN);
    hash_ = _ui_name_hash_create(509);
    // For a DB_TYPE_VOID value the address of the pointer is passed, whereas comp() passes its
    // integer in the pointer argument itself. The hash must exist before this call, since its
    // pointer is what the device stores.
    ASSERT_NE(db_add_value(device_, kHashTableId, DB_TYPE_VOID, &hash_, 0), DB_HANDLE_ERROR);
  }
  // googletest runs this even after a failed assertion, so grid_ may be null or half built here.
  // The grid and the hash go first, while the database whose handles they hold is still open.
  void TearDown() override {
    _ui_grid_free(&grid_);
    _ui_name_hash_delete(&hash_, 0);
    db_terminate();
  }

  // A component of the device, entered in its hash unless hidden.
  DBHandle comp(const char* name, bool in_device = true) {
    // Components are direct children of the device. The device value is added for hidden ones too,
    // so a hidden component can still find its device and fails only at the hash.
    const DBHandle c = db_add_subkey(device_, name, DB_STORAGE_PLAIN);
    db_add_value(c, kDeviceValueId, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(device_)), 0);
    if (in_device) _ui_name_hash_put(hash_, db_key_name(c), static_cast<int>(c));
    return c;
  }

  // The grid's cells, row after row: "." empty, a component's name, "'name'"
  // for a name cell, "[sub]" for a sub-grid.
  static std::vector<std::string> cells(const ui_grid_t* g) {
    // Cells lie row after row, so index k is row * ncols + column. An item that spans appears once
    // per covered cell: a 2x2 span of "a" gives four entries. The grid must not be null.
    std::vector<std::string> out;
    for (int k = 0; k < g->nrows * g->ncols; ++k) {
      const GridCell& c = g->cells[k];
      switch (c.type) {
        case UI_GRID_HANDLE: out.emplace_back(db_key_name(c.content.handle)); break;
        case UI_GRID_NAME: out.push_back("'" + std::string(c.content.name) + "'"); break;
        case UI_GRID_SUBGRID: out.push_back("[" + std::string(_ui_grid_name(c.content.grid)) + "]"); break;
        default: out.emplace_back(".");
      }
    }
    return out;
  }

  // Same cell order as cells(), so the two results can be compared index by index.
  static std::vector<int> flags(const ui_grid_t* g) {
    std::vector<int> out;
    for (int k = 0; k < g->nrows * g->ncols; ++k) out.push_back(g->cells[k].flags);
    return out;
  }

  DBHandle device_ = DB_HANDLE_ERROR;
  ui_name_hash* hash_ = nullptr;
  ui_grid_t* grid_ = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(Grid, InsertionGrowsAndSpans) {
  const DBHandle a = comp("a"), b = comp("b"), c = comp("c");
  // Arguments after the component are row, column, width, height, column sizeability and row
  // sizeability. A null grid pointer is accepted and receives the new grid.
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 2, 2, 1, 1), 0);
  EXPECT_EQ(cells(grid_), Strings({"a", "a", "a", "a"}));
  // In a span the first cell has flags 5, the last 6 and those between 4: bit 4 marks membership,
  // 1 the start and 2 the end. Here cells 0 to 3 give 5, 4, 4, 6.
  EXPECT_EQ(flags(grid_), std::vector<int>({5, 4, 4, 6}));
  // The last cell of the span carries the full width too, not just the first one.
  EXPECT_EQ(grid_->cells[3].col_span, 2);

  struct GrowCase {
    int row, col, w, h;
    int cols, rows;
    Strings after;
  };
  ui_grid_t* one = nullptr;
  ASSERT_EQ(_ui_grid_insert_component(&one, a, 0, 0, 1, 1, 1, 1), 0);
  // The cases build on each other, so their order matters. In the second, row -2 puts two rows
  // above the single old one: 3 rows of 2 columns, c in cell 0 and the old row "b", "a" in cells 4
  // and 5.
  const std::vector<GrowCase> cases = {
      {0, -1, 1, 1, 2, 1, {"b", "a"}},              // column -1 moves the old cell right
      {-2, 0, 1, 1, 2, 3, {"c", ".", ".", ".", "b", "a"}},
  };
  // Paired with the cases by index: b goes in with the first, c with the second.
  const DBHandle added[] = {b, c};
  for (size_t i = 0; i < cases.size(); ++i) {
    const GrowCase& g = cases[i];
    ASSERT_EQ(_ui_grid_insert_component(&one, added[i], g.row, g.col, g.w, g.h, 1, 1), 0);
    int cols = 0, rows = 0;
    _ui_grid_size(one, &cols, &rows);
    EXPECT_EQ(cols, g.cols);
    EXPECT_EQ(rows, g.rows);
    EXPECT_EQ(cells(one), g.after);
  }
  _ui_grid_free(&one);
  // Freeing takes the address of the pointer and resets it to null, so a later call on the same
  // variable sees no grid.
  EXPECT_EQ(one, nullptr);
}

TEST_F(Grid, OccupiedCellsAndRefusedSpans) {
  const DBHandle a = comp("a"), b = comp("b");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 1, 1), 0);
  int result = 0;
  // A refused insertion is not undone. The width of 2 grows the grid to two columns, cell 0 stays
  // with a and is reported, and b still lands in cell 1 although the result is -1.
  std::string messages = uir_stderr_of([&] { result = _ui_grid_insert_component(&grid_, b, 0, 0, 2, 1, 1, 1); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(messages.find("_ui_grid_insert_component - Attempt to add component to occupied cell"),
            std::string::npos)
      << messages;
  EXPECT_EQ(cells(grid_), Strings({"a", "b"}));
  // The span is not whole: deleting b empties only its own cell.
  EXPECT_EQ(_ui_grid_delete_component(&grid_, b), 1);
  // Column 1 held nothing but b, so it collapses and the grid is back to one cell.
  EXPECT_EQ(cells(grid_), Strings({"a"}));

  struct SpanCase {
    int w, h;
  };
  // Zero, negative and over-long spans are refused in either direction. 129 is one above the
  // largest accepted span; the insertion of width 128 that follows succeeds.
  for (const SpanCase& s : {SpanCase{0, 1}, SpanCase{1, 129}, SpanCase{-3, 1}}) {
    messages = uir_stderr_of([&] { result = _ui_grid_insert_component(&grid_, b, 0, 1, s.w, s.h, 1, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(messages.find("Invalid span"), std::string::npos) << messages;
  }
  ASSERT_EQ(_ui_grid_insert_component(&grid_, b, 0, 1, 128, 1, 1, 1), 0);
  EXPECT_EQ(grid_->cells[1].col_span, 128);
  // The limit applies to the span, not to the grid: one column for a plus 128 for b makes 129.
  EXPECT_EQ(grid_->ncols, 129);
  // Row -32768 would need that many new rows above the existing one, 32769 in all, and is refused
  // before any cell is placed.
  messages = uir_stderr_of([&] { result = _ui_grid_insert_component(&grid_, b, -32768, 0, 1, 1, 1, 1); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(messages.find("too large"), std::string::npos) << messages;
}

TEST_F(Grid, RemovalCollapsesEmptyColumnsAndRows) {
  const DBHandle a = comp("a"), b = comp("b"), c = comp("c"), d = comp("d");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, b, 0, 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, c, 1, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, d, 1, 1, 1, 1, 1, 1), 0);
  struct DeleteCase {
    DBHandle component;
    int result;
    Strings after;
  };
  // Each deletion works on what the one before left. Removing a keeps the 2x2 shape because b
  // still uses row 0 and c still uses column 0. Once c goes, column 0 is empty and is dropped,
  // leaving b above d; removing b then drops row 0.
  const std::vector<DeleteCase> cases = {
      {a, 1, {".", "b", "c", "d"}},  // 2x2 with one empty cell
      {a, 0, {".", "b", "c", "d"}},
      {c, 1, {"b", "d"}},            // the second of its column: the column goes
      {b, 1, {"d"}},                 // its row goes
  };
  for (const DeleteCase& dc : cases) {
    // The result tells three outcomes apart: 1 for removed, 0 for a component not in the grid, and
    // -1 for a null grid, as the last call of this case shows.
    EXPECT_EQ(_ui_grid_delete_component(&grid_, dc.component), dc.result);
    EXPECT_EQ(cells(grid_), dc.after);
  }
  EXPECT_EQ(_ui_grid_delete_component(&grid_, d), 1);
  EXPECT_EQ(grid_, nullptr);  // the only component: the grid is freed
  EXPECT_EQ(_ui_grid_delete_component(&grid_, d), -1);
}

TEST_F(Grid, SubGridsCopiesAndNames) {
  const DBHandle a = comp("a"), b = comp("b");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 1, 1), 0);
  // The _ext variant takes a name in place of a component and puts a new, empty sub-grid of that
  // name in the cells. Width 1 and height 2 at row 0, column 1 cover cells 1 and 3.
  ASSERT_EQ(_ui_grid_insert_component_ext(&grid_, "side", 0, 1, 1, 2, 1, 1), 0);
  int k = -1;
  ui_grid_t* side = _ui_grid_find_subgrid(grid_, "side", &k);
  ASSERT_NE(side, nullptr);
  // The index reported for a spanning sub-grid is that of its first cell.
  EXPECT_EQ(k, 1);
  EXPECT_EQ(cells(grid_), Strings({"a", "[side]", ".", "[side]"}));
  // Both cells of the span point to one sub-grid, so code that walks the cells meets it twice and
  // must not free or copy it per cell.
  EXPECT_EQ(grid_->cells[1].content.grid, grid_->cells[3].content.grid);
  ASSERT_EQ(_ui_grid_insert_component(&side, b, 0, 0, 1, 1, 1, 1), 0);
  // The search descends into sub-grids and returns the grid that directly holds the component,
  // here side and not the outer grid. Its counterpart _ui_grid_find_parent returns the grid
  // holding a sub-grid.
  EXPECT_EQ(_ui_grid_find_cell(grid_, b, &k), side);
  EXPECT_EQ(_ui_grid_find_parent(grid_, side, &k), grid_);
  EXPECT_EQ(_ui_grid_has_component(grid_, b), 1);

  // A copy holds names where the source held handles, and one copy of the
  // spanning sub-grid shared by its cells.
  ui_grid_t* copy = _ui_copy_grid(grid_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(cells(copy), Strings({"'a'", "[side]", ".", "[side]"}));
  EXPECT_EQ(copy->cells[1].content.grid, copy->cells[3].content.grid);
  EXPECT_NE(copy->cells[1].content.grid, side);
  EXPECT_EQ(cells(copy->cells[1].content.grid), Strings({"'b'"}));
  // Looked up through the device, a name cell becomes a handle cell.
  EXPECT_EQ(_ui_grid_comp_id_from_cell(a, &copy->cells[0]), a);
  // Resolving rewrites the cell in place, which is why later listings of the copy show a without
  // quotes.
  EXPECT_EQ(copy->cells[0].type, UI_GRID_HANDLE);
  // b is found by its handle although the copied sub-grid held just its name.
  EXPECT_EQ(_ui_grid_find_cell(copy, b, &k), copy->cells[1].content.grid);
  // Deleting the last child of the sub-grid frees it once and drops its
  // cells and their column; the second row keeps its other, empty cell.
  EXPECT_EQ(_ui_grid_delete_component(&copy, b), 1);
  EXPECT_EQ(cells(copy), Strings({"a", "."}));
  _ui_grid_free(&copy);

  ui_grid_t* anon = nullptr;
  ASSERT_EQ(_ui_grid_insert_component(&anon, a, 0, 0, 1, 1, 1, 1), 0);
  // Without a name the grid is identified by its number, and _ui_grid_name() forms "anon_" plus
  // that number. The copy below keeps the number.
  _ui_grid_set_name(anon, nullptr, 3);
  EXPECT_STREQ(_ui_grid_name(anon), "anon_3");
  ui_grid_t* anon_copy = _ui_copy_grid(anon);
  EXPECT_STREQ(_ui_grid_name(anon_copy), "anon_3");
  _ui_grid_free(&anon_copy);
  _ui_grid_free(&anon);
}

TEST_F(Grid, NameCellsThatCannotBeResolved) {
  const DBHandle a = comp("a"), hidden = comp("hidden", false);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, hidden, 0, 1, 1, 1, 1, 1), 0);
  // Copying turns the handle cells into name cells, and those are what the look-ups below have to
  // resolve.
  ui_grid_t* copy = _ui_copy_grid(grid_);
  DBHandle found = 0;
  // a leads to the device and its hash, but "hidden" was never entered there, so the search by
  // name fails with the child's name in the message.
  std::string messages = uir_stderr_of([&] { found = _ui_grid_comp_id_from_cell(a, &copy->cells[1]); });
  EXPECT_EQ(found, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("_ui_grid_comp_id_from_cell: missing child 'hidden'"), std::string::npos) << messages;
  // Created directly under the root without a device value, so a look-up starting from it stops
  // before any hash is reached.
  const DBHandle outside = db_add_subkey(DB_ROOT_KEY, "loose", DB_STORAGE_PLAIN);
  messages = uir_stderr_of([&] { found = _ui_grid_comp_id_from_cell(outside, &copy->cells[0]); });
  EXPECT_EQ(found, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("no device specific for component lookup"), std::string::npos) << messages;
  _ui_grid_free(&copy);
  // The device itself is a valid starting point, not just one of its components. An unknown name
  // and a start without a device both give DB_HANDLE_ERROR.
  EXPECT_EQ(_ui_krn_find_in_device(device_, "a"), a);
  EXPECT_EQ(_ui_krn_find_in_device(device_, "nobody"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_find_in_device(outside, "a"), DB_HANDLE_ERROR);
}

TEST_F(Grid, Sizeability) {
  const DBHandle a = comp("a"), b = comp("b"), stray = comp("stray");
  // The last two arguments set the sizeability of the item's column and row. With b placed
  // diagonally, the columns hold 2 and 3 and the rows -1 and 4.
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 2, -1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, b, 1, 1, 1, 1, 3, 4), 0);
  EXPECT_EQ(_ui_grid_get_sizeability(grid_, a, 0), 2);
  EXPECT_EQ(_ui_grid_get_sizeability(grid_, a, 1), 0);  // below 0 reads 0
  // -2 stands for a component not in the grid, distinct from the -1 returned for a null grid.
  EXPECT_EQ(_ui_grid_get_sizeability(grid_, stray, 1), -2);
  // This function sums over the whole grid that holds the component: columns 2 + 3 = 5. The last
  // argument picks the direction, 0 for columns and 1 for rows.
  EXPECT_EQ(_ui_grid_sizeability(grid_, b, 0), 5);
  // DB_HANDLE_ERROR selects the passed grid itself. Its rows -1 and 4 add up to 4, so a negative
  // entry counts as 0 in the sum as well.
  EXPECT_EQ(_ui_grid_sizeability(grid_, DB_HANDLE_ERROR, 1), 4);
  EXPECT_EQ(_ui_grid_sizeability(grid_, stray, 1), 0);
  EXPECT_EQ(_ui_grid_set_sizeability(grid_, a, 1, 7), 1);
  // Row 0 now holds 7, and 7 + 4 = 11.
  EXPECT_EQ(_ui_grid_sizeability(grid_, a, 1), 11);
  std::string messages = uir_stderr_of([&] {
    EXPECT_EQ(_ui_grid_get_sizeability(nullptr, a, 0), -1);
    // The setter reports failure as 0 and success as 1, while the two readers report a null grid
    // as -1.
    EXPECT_EQ(_ui_grid_set_sizeability(nullptr, a, 0, 1), 0);
    EXPECT_EQ(_ui_grid_sizeability(nullptr, a, 0), -1);
  });
  for (const char* m : {"_ui_grid_get_sizeability - NULL grid passed in", "_ui_grid_set_sizeability - NULL grid passed in",
                        "_ui_grid_sizeability - NULL grid passed in"}) {
    EXPECT_NE(messages.find(m), std::string::npos) << m;
  }
}

TEST_F(Grid, KeyboardWalk) {
  // a . b      and a sub-grid "s" below holding c and d
  // [s s s]
  const DBHandle a = comp("a"), b = comp("b"), c = comp("c"), d = comp("d"), e = comp("e");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, b, 0, 2, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component_ext(&grid_, "s", 1, 0, 3, 1, 1, 1), 0);
  // The index output is optional, and null is accepted for it.
  ui_grid_t* s = _ui_grid_find_subgrid(grid_, "s", nullptr);
  ASSERT_EQ(_ui_grid_insert_component(&s, c, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&s, d, 0, 1, 1, 1, 1, 1), 0);
  struct WalkCase {
    const char* what;
    DBHandle from;
    int key;
    DBHandle to;
  };
  // From e, which is in no grid, the walk enters at one end: right takes cell 0, which is a, and
  // left takes the last cell, which belongs to "s" and so yields its last component d. Left and
  // right wrap within a row; up and down do not wrap.
  const std::vector<WalkCase> cases = {
      {"right over an empty cell", a, kRight, b},
      {"right from the last column wraps in the row", b, kRight, a},
      {"left from the first column wraps", a, kLeft, b},
      {"down into a sub-grid starts at its first cell", a, kDown, c},
      {"right inside the sub-grid", c, kRight, d},
      {"up out of the sub-grid continues in its holder", c, kUp, a},
      {"up from the first row leaves the grid", a, kUp, DB_HANDLE_ERROR},
      {"down from the last row", d, kDown, DB_HANDLE_ERROR},
      {"not an arrow", a, 9 << 16, DB_HANDLE_ERROR},
      {"from outside the grid, right starts at cell 0", e, kRight, a},
      {"from outside the grid, left starts at the last cell", e, kLeft, d},
  };
  for (const WalkCase& w : cases) {
    // The outer grid is passed even when the start is c or d; the walk itself finds the sub-grid
    // that holds the component.
    const DBHandle got = _ui_grid_neighbour(grid_, w.from, w.key);
    EXPECT_EQ(got, w.to) << w.what << ": " << (got == DB_HANDLE_ERROR ? "none" : db_key_name(got));
  }
  // A row of empty cells around a lone component ends the walk.
  ui_grid_t* lone = nullptr;
  ASSERT_EQ(_ui_grid_insert_component(&lone, a, 0, 1, 1, 1, 1, 1), 0);
  // The width of 3 widens the grid to three columns, so row 0 becomes empty, a, empty. Going right
  // or left from a wraps round to a itself, which counts as no neighbour.
  ASSERT_EQ(_ui_grid_insert_component(&lone, b, 1, 0, 3, 1, 1, 1), 0);
  EXPECT_EQ(_ui_grid_neighbour(lone, a, kRight), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_grid_neighbour(lone, a, kLeft), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_grid_neighbour(lone, a, kDown), b);
  _ui_grid_free(&lone);
}

TEST_F(Grid, ReplaceAndRename) {
  const DBHandle a = comp("a"), b = comp("b"), n = comp("n");
  const DBHandle a_x = comp("a_x"), pre_b = comp("pre_b");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 2, 1, 1, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component(&grid_, b, 1, 0, 1, 1, 1, 1), 0);
  // Both cells of the span change in one call. The second attempt returns -1 because a is no
  // longer in the grid.
  EXPECT_EQ(_ui_grid_replace_component(&grid_, a, n), 0);
  EXPECT_EQ(cells(grid_), Strings({"n", "n", "b", "."}));
  EXPECT_EQ(_ui_grid_replace_component(&grid_, a, n), -1);
  GridCell sub{};
  sub.type = UI_GRID_SUBGRID;
  // A sub-grid cell cannot be turned into a component cell; the call refuses it with -1.
  EXPECT_EQ(_ui_grid_set_cell_component(&sub, a), -1);

  // Taken while the grid holds n, so the copy has the names "n", "n" and "b", and renaming is
  // exercised on name cells as well as on handle cells.
  ui_grid_t* copy = _ui_copy_grid(grid_);
  ASSERT_EQ(_ui_grid_replace_component(&grid_, n, a), 0);
  // Each new name is looked up in the device's hash. "a_x" exists, so its cells hold that handle;
  // "b_x" does not, so the cell falls back to a name. A missing component is no error: the result
  // is still 0.
  EXPECT_EQ(_ui_grid_add_name_suffix(device_, grid_, '_', "x"), 0);
  EXPECT_EQ(cells(grid_), Strings({"a_x", "a_x", "'b_x'", "."}));
  EXPECT_EQ(_ui_grid_add_name_prefix(device_, copy, '_', "pre"), 0);
  // Name cells can go the other way: "pre_b" exists and becomes a handle, while "pre_n" stays a
  // name.
  EXPECT_EQ(cells(copy), Strings({"'pre_n'", "'pre_n'", "pre_b", "."}));
  (void)a_x;
  (void)pre_b;
  _ui_grid_free(&copy);
}

// ---- Grid records of compiled images --------------------------------------------------

// Writes g into a buffer of size bytes; the bytes, empty when refused.
std::vector<uint8_t> grid_image(const ui_grid_t* g, int size = 1024) {
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  db_stream* s = nullptr;
  EXPECT_EQ(db_stream_open(buffer.data(), size, &s), 1);
  const int ok = _ui_grid_write_grid_information_to_file(s, g);
  int used = 0;
  db_stream_close(&s, &used);
  buffer.resize(ok != 0 ? static_cast<size_t>(used) : 0);
  return buffer;
}

// Returns a grid the caller must free, or null when the record is refused. The image is taken by
// value because the stream needs writable memory and an empty image is padded to one byte.
ui_grid_t* grid_back(std::vector<uint8_t> image) {
  db_stream* s = nullptr;
  ui_grid_t* g = nullptr;
  if (image.empty()) image.push_back(0);
  EXPECT_EQ(db_stream_open(image.data(), static_cast<int>(image.size()), &s), 1);
  if (_ui_grid_read_grid_information_from_file(s, &g) == 0) g = nullptr;
  db_stream_close(&s, nullptr);
  return g;
}

TEST_F(Grid, RecordsKeepNamesNumbersSpansAndSubGrids) {
  const DBHandle a = comp("a"), b = comp("b");
  ASSERT_EQ(_ui_grid_insert_component(&grid_, a, 0, 0, 2, 1, 3, 1), 0);
  ASSERT_EQ(_ui_grid_insert_component_ext(&grid_, "side", 1, 0, 1, 2, 1, 2), 0);
  int k = -1;
  ui_grid_t* side = _ui_grid_find_subgrid(grid_, "side", &k);
  ASSERT_EQ(_ui_grid_insert_component(&side, b, 0, 0, 1, 1, 1, 1), 0);
  // Values that insertion does not set, so the comparison after reading shows they travel through
  // the record; the negative one also checks the sign.
  grid_->geom[1][2] = -7;
  grid_->cols[1].extra = 9;
  _ui_grid_set_name(grid_, nullptr, 12);

  const std::vector<uint8_t> image = grid_image(grid_);
  ASSERT_FALSE(image.empty());
  // Numbers are stored high byte first, so 12 is the bytes 0 and 12.
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[1], 12) << "an unnamed grid keeps its number";
  // The spanning item's name is stored once.
  const std::string text(image.begin(), image.end());
  // The explicit length of 2 keeps the terminating zero in the search string. First and last match
  // coincide when the name occurs once.
  EXPECT_EQ(text.find(std::string("a\0", 2)), text.rfind(std::string("a\0", 2)));
  EXPECT_NE(text.find(std::string("\xff\xff" "side\0", 7)), std::string::npos) << "a named grid is -1 and its name";

  ui_grid_t* back = grid_back(image);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(_ui_grid_name(back), "anon_12");
  EXPECT_EQ(cells(back), Strings({"'a'", "'a'", "[side]", ".", "[side]", "."}));
  EXPECT_NE(back->cells[0].content.name, back->cells[1].content.name) << "each cell owns its copy";
  EXPECT_EQ(back->cells[2].content.grid, back->cells[4].content.grid) << "one sub-grid for its span";
  EXPECT_EQ(flags(back), flags(grid_));
  EXPECT_EQ(cells(back->cells[2].content.grid), Strings({"'b'"}));
  EXPECT_EQ(back->geom[1][2], -7);
  EXPECT_EQ(back->cols[1].sizeability, 3);
  EXPECT_EQ(back->cols[1].extra, 9);
  EXPECT_EQ(back->rows[1].sizeability, 2);
  // Handle cells are kind 3 in the image and come back as name cells (kind 1).
  std::vector<uint8_t> again = grid_image(back);
  // Equal sizes are needed before the byte-by-byte comparison below, which indexes both images
  // with one counter.
  ASSERT_EQ(again.size(), image.size());
  int kinds = 0;
  for (size_t i = 0; i < image.size(); ++i) {
    if (again[i] != image[i]) {
      EXPECT_EQ(image[i], 3);
      EXPECT_EQ(again[i], 1);
      ++kinds;
    }
  }
  // The second cell of a's span stores no name but does have its own kind byte, so it counts too.
  EXPECT_EQ(kinds, 3) << "a twice, b once";
  _ui_grid_free(&back);

  // A grid numbered -1 without a name has no record; nor does one that does not fit.
  _ui_grid_set_name(grid_, nullptr, -1);
  EXPECT_TRUE(grid_image(grid_).empty());
  // Number 0 is valid again, so the refusal now comes from space: number and geometry take 14
  // bytes, the column count 2 and the first column 10, which is 26 against a buffer of 20.
  _ui_grid_set_name(grid_, nullptr, 0);
  EXPECT_TRUE(grid_image(grid_, 20).empty());
}

TEST_F(Grid, RecordsFromOutsideAreChecked) {
  // number 0, geometry, one column, one row, then the cell.
  auto record = [](int cols, int rows, std::vector<uint8_t> cell_bytes) {
    std::vector<uint8_t> r(2 + 12, 0);
    r.push_back(0);
    r.push_back(static_cast<uint8_t>(cols));
    for (int i = 0; i < cols; ++i) r.insert(r.end(), 10, 0);
    r.push_back(0);
    r.push_back(static_cast<uint8_t>(rows));
    for (int i = 0; i < rows; ++i) r.insert(r.end(), 10, 0);
    r.insert(r.end(), cell_bytes.begin(), cell_bytes.end());
    return r;
  };
  std::vector<uint8_t> nested;
  // Each head is a 1x1 grid whose one cell has kind 2, a sub-grid, and the next record follows as
  // its content. 66 heads and a final grid with an empty cell put the innermost grid 66 levels
  // below the outermost.
  for (int d = 0; d < 66; ++d) {
    const std::vector<uint8_t> head = record(1, 1, {2, 0, 1, 1});
    nested.insert(nested.end(), head.begin(), head.end());
  }
  const std::vector<uint8_t> last = record(1, 1, {0, 0, 1, 1});
  nested.insert(nested.end(), last.begin(), last.end());
  // Flags 5 open a span and 6 close it, and a name follows the opening cell alone. A width of 2 in
  // a one-column grid leaves the grid; with two columns it fits, provided the second cell repeats
  // the kind. In the numbered row, 4 in the high byte means 4 * 256 = 1024.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
  } rows[] = {
      {"one name cell", record(1, 1, {1, 0, 1, 1, 'x', 0}), true},
      {"kind 4", record(1, 1, {4, 0, 1, 1}), false},
      {"a span leaving the grid", record(1, 1, {1, 5, 2, 1, 'x', 0}), false},
      {"a span inside", record(2, 1, {1, 5, 2, 1, 'x', 0, 1, 6, 2, 1}), true},
      {"a continuation no span covers", record(2, 1, {1, 0, 1, 1, 'x', 0, 1, 6, 2, 1}), false},
      {"a continuation of another kind", record(2, 1, {1, 5, 2, 1, 'x', 0, 2, 6, 2, 1}), false},
      {"129 columns", record(129, 1, {}), false},
      {"an unterminated name", record(1, 1, {1, 0, 1, 1, 'x'}), false},
      {"number 1024", [&] { auto r = record(1, 1, {0, 0, 1, 1}); r[0] = 4; return r; }(), false},
      {"nesting deeper than 64", nested, false},
  };
  for (const auto& row : rows) {
    ui_grid_t* g = nullptr;
    // The captured messages are dropped; what counts is whether a grid comes back.
    uir_stderr_of([&] { g = grid_back(row.bytes); });
    EXPECT_EQ(g != nullptr, row.ok) << row.name;
    // Runs for refused records as well, where g is null.
    _ui_grid_free(&g);
  }
}

}  // namespace

