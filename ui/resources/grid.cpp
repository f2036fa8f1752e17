// Layout grids: insertion with growth, removal with collapsing, copies,
// look-ups, sizeability, the keyboard walk and cell renaming.
#include "uiresources/grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/name_hash.h"
#include "uikernel/uimsg.h"

namespace {

// Grids keep their column and row counts in int16_t fields, so a larger count would change value
// when it is stored.
constexpr int kCountLimit = 32767;

// Gives the caller its own copy, to be released with freemem. Null comes back for null text as
// well as for a failed allocation, so callers that must tell the two apart check their input.
char* gr_copy(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  auto* out = static_cast<char*>(getmem_null(n + 1));
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return out;
}

// Cells lie row by row, so the cell at row i and column j has index i * ncols + j. With 3 columns,
// index 7 is row 2, column 1.
int gr_cells(const ui_grid_t* g) { return g->nrows * g->ncols; }

// gr_insert tests the type of cells from here without setting them first, so new cells have to
// read as UI_GRID_EMPTY.
GridCell* gr_new_cells(int count) {
  return static_cast<GridCell*>(xar_alloc(count, sizeof(GridCell), 8));
}

// A count of zero yields null without being a failure, which is why callers test the count
// together with the pointer.
GridStrip* gr_new_strips(int count) {
  if (count <= 0) return nullptr;
  auto* strips = static_cast<GridStrip*>(getmem_null(sizeof(GridStrip) * static_cast<size_t>(count)));
  if (strips != nullptr) std::memset(strips, 0, sizeof(GridStrip) * static_cast<size_t>(count));
  return strips;
}

// The grid is zeroed first, so the cleanup path can look at each pointer whichever allocation
// failed. The counts are stored only once all three arrays exist.
ui_grid_t* gr_new_grid(int ncols, int nrows) {
  auto* g = static_cast<ui_grid_t*>(getmem_null(sizeof(ui_grid_t)));
  if (g == nullptr) return nullptr;
  std::memset(g, 0, sizeof *g);
  g->cols = gr_new_strips(ncols);
  g->rows = gr_new_strips(nrows);
  g->cells = gr_new_cells(ncols * nrows);
  if ((ncols > 0 && g->cols == nullptr) || (nrows > 0 && g->rows == nullptr) || g->cells == nullptr) {
    freemem(g->cols);
    freemem(g->rows);
    if (g->cells != nullptr) xar_free(&g->cells);
    freemem(g);
    return nullptr;
  }
  g->ncols = static_cast<int16_t>(ncols);
  g->nrows = static_cast<int16_t>(nrows);
  return g;
}

const char* gr_component_name(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return nullptr;
  return db_key_name(component);
}

// Finds the device through the component's own attribute. DB_HANDLE_ERROR covers both an invalid
// component and one without that attribute, and callers take it to mean that names can't be looked
// up.
DBHandle gr_device_of(DBHandle component) {
  if (component == DB_HANDLE_ERROR ||
      db_value_by_name(component, UI_device_value_Attr) == DB_HANDLE_ERROR) {
    return DB_HANDLE_ERROR;
  }
  int device = static_cast<int>(DB_HANDLE_ERROR);
  db_retrieve_value(db_value_by_name(component, UI_device_value_Attr), &device);
  return static_cast<DBHandle>(device);
}

// Names are compared by text because the cells of a span may each own a separate copy. Sub-grids
// are compared by pointer, since a span shares one. Empty cells and null names match nothing, not
// even each other.
bool gr_same_content(const GridCell& a, const GridCell& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case UI_GRID_NAME:
      return a.content.name != nullptr && b.content.name != nullptr && std::strcmp(a.content.name, b.content.name) == 0;
    case UI_GRID_SUBGRID:
      return a.content.grid == b.content.grid;
    case UI_GRID_HANDLE:
      return a.content.handle == b.content.handle;
    default:
      return false;
  }
}

// Frees a grid's parts; sub-grids shared by several cells go once.
void gr_free(ui_grid_t* g) {
  if (g == nullptr) return;
  std::vector<ui_grid_t*> subs;
  // The length comes from the array itself and not from ncols * nrows, so a grid whose counts were
  // set before its cells were allocated can be freed too.
  const int n = g->cells != nullptr ? xar_count(&g->cells) : 0;
  for (int k = 0; k < n; ++k) {
    GridCell& cell = g->cells[k];
    if (cell.type == UI_GRID_NAME) {
      freemem(cell.content.name);
    } else if (cell.type == UI_GRID_SUBGRID && cell.content.grid != nullptr &&
               std::find(subs.begin(), subs.end(), cell.content.grid) == subs.end()) {
      subs.push_back(cell.content.grid);
    }
  }
  // Sub-grids are freed after the scan, when no cell's pointer has to be compared any more.
  // Duplicates are recognised within this one grid, so a sub-grid must not be shared between
  // different parents.
  for (ui_grid_t* sub : subs) gr_free(sub);
  freemem(g->cols);
  freemem(g->rows);
  if (g->cells != nullptr) xar_free(&g->cells);
  freemem(g->name);
  freemem(g);
}

// Grows or shifts a grid to ncols x nrows with the old cells moved by the shifts.
bool gr_reshape(ui_grid_t* g, int ncols, int nrows, int col_shift, int row_shift) {
  if (ncols == g->ncols && nrows == g->nrows && col_shift == 0 && row_shift == 0) return true;
  // All three new arrays are allocated before the old ones are touched, so a failure returns false
  // with the grid unchanged.
  GridCell* cells = gr_new_cells(ncols * nrows);
  GridStrip* cols = gr_new_strips(ncols);
  GridStrip* rows = gr_new_strips(nrows);
  if (cells == nullptr || (ncols > 0 && cols == nullptr) || (nrows > 0 && rows == nullptr)) {
    if (cells != nullptr) xar_free(&cells);
    freemem(cols);
    freemem(rows);
    return false;
  }
  for (int i = 0; i < g->nrows; ++i) {
    // Cells are copied as they are, and ownership of names and sub-grids moves with them. That is
    // why the old array is later released without freeing its contents. Going from 2 to 3 columns
    // with a column shift of 1, the old cell at row 1, column 0 moves from index 2 to 1 * 3 + 0 +
    // 1 = 4.
    for (int j = 0; j < g->ncols; ++j) cells[(i + row_shift) * ncols + j + col_shift] = g->cells[i * g->ncols + j];
  }
  for (int j = 0; j < g->ncols; ++j) cols[j + col_shift] = g->cols[j];
  for (int i = 0; i < g->nrows; ++i) rows[i + row_shift] = g->rows[i];
  if (g->cells != nullptr) xar_free(&g->cells);
  freemem(g->cols);
  freemem(g->rows);
  g->cells = cells;
  g->cols = cols;
  g->rows = rows;
  g->ncols = static_cast<int16_t>(ncols);
  g->nrows = static_cast<int16_t>(nrows);
  return true;
}

// Places one content in a w x h block, creating or growing the grid to fit. A negative row or
// column adds space before the existing cells. Each cell of the block receives the same content
// value, so a pointer in it ends up shared. The callers here pass handles and sub-grids, for which
// that is intended.
int gr_insert(ui_grid_t** grid, const GridCell& content, int row, int col, int w, int h, int col_size,
              int row_size) {
  constexpr const char* kName = "_ui_grid_insert_component";
  if (w < 1 || w > UI_GRID_MAX_SPAN || h < 1 || h > UI_GRID_MAX_SPAN) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid span %d x %d\n", kName, w, h);
    return -1;
  }
  const int old_cols = *grid != nullptr ? (*grid)->ncols : 0;
  const int old_rows = *grid != nullptr ? (*grid)->nrows : 0;
  // With 2 old columns, col = -1 and w = 1 give max(3, 1) = 3 columns, while col = 3 and w = 2
  // give max(5, 2) = 5 and leave column 2 empty. The sums are done in long long so that extreme
  // positions can't overflow before the limit check.
  const long long ncols = col < 0 ? std::max<long long>(old_cols - static_cast<long long>(col), w)
                                  : std::max<long long>(static_cast<long long>(col) + w, old_cols);
  const long long nrows = row < 0 ? std::max<long long>(old_rows - static_cast<long long>(row), h)
                                  : std::max<long long>(static_cast<long long>(row) + h, old_rows);
  if (ncols > kCountLimit || nrows > kCountLimit || ncols * nrows > xar_max_count(sizeof(GridCell))) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Grid of %lld x %lld cells is too large\n", kName, ncols, nrows);
    return -1;
  }
  // The limit check has already refused large negative positions, so the negation can't overflow.
  const int col_shift = col < 0 ? -col : 0;
  const int row_shift = row < 0 ? -row : 0;
  if (*grid == nullptr) {
    *grid = gr_new_grid(static_cast<int>(ncols), static_cast<int>(nrows));
    if (*grid == nullptr) return -1;
  } else if (!gr_reshape(*grid, static_cast<int>(ncols), static_cast<int>(nrows), col_shift, row_shift)) {
    return -1;
  }
  ui_grid_t* g = *grid;
  // After a shift the block starts at 0. With 1 old column, col = -1 and w = 3, the grid gets 3
  // columns and the old column moves to 1, inside the new block, so its occupied cells are
  // reported below.
  const int r0 = std::max(row, 0);
  const int c0 = std::max(col, 0);
  const bool spanned = w > 1 || h > 1;
  int result = 0;
  for (int i = r0; i < r0 + h; ++i) {
    for (int j = c0; j < c0 + w; ++j) {
      GridCell& cell = g->cells[i * g->ncols + j];
      // An occupied cell keeps its content and the loop goes on with the rest of the block. A
      // result of -1 therefore doesn't mean that nothing changed: the grid may have grown and
      // other cells may hold the new content.
      if (cell.type != UI_GRID_EMPTY) {
        _ui_msg_error(UI_MSG_APPLICATION, "%s - Attempt to add component to occupied cell\n", kName);
        result = -1;
        continue;
      }
      cell.content = content.content;
      cell.type = content.type;
      cell.flags = 0;
      // Single cells carry no span flags. In a span, the corner flags mark the top left and bottom
      // right cells, and code that stores or copies the content relies on the first one to tell
      // the holder from its continuations.
      if (spanned) {
        cell.flags |= UI_GRID_SPANNED;
        if (i == r0 && j == c0) cell.flags |= UI_GRID_SPAN_FIRST;
        if (i == r0 + h - 1 && j == c0 + w - 1) cell.flags |= UI_GRID_SPAN_LAST;
      }
      cell.col_span = static_cast<uint8_t>(w);
      cell.row_span = static_cast<uint8_t>(h);
      // The strips take the sizes of the latest insertion, which replace what earlier components
      // in the same column or row had set.
      g->cols[j].sizeability = static_cast<int16_t>(col_size);
      g->rows[i].sizeability = static_cast<int16_t>(row_size);
    }
  }
  return result;
}

bool gr_cell_empty(const ui_grid_t* g, int i, int j) { return g->cells[i * g->ncols + j].type == UI_GRID_EMPTY; }

void gr_remove_column(ui_grid_t* g, int j) {
  // Going from the last row up keeps the indexes of the rows still to be handled valid. With 3
  // columns and 2 rows, dropping column 1 removes index 4 and then index 1; the other order would
  // shift the second target to 3. ncols must keep its old value until the loop is done.
  for (int i = g->nrows - 1; i >= 0; --i) xar_remove(&g->cells, i * g->ncols + j, 1);
  // The strips move down in place and the array isn't reallocated; it is released only with the
  // last column.
  for (int k = j; k + 1 < g->ncols; ++k) g->cols[k] = g->cols[k + 1];
  g->ncols = static_cast<int16_t>(g->ncols - 1);
  if (g->ncols == 0) {
    freemem(g->cols);
    g->cols = nullptr;
  }
}

void gr_remove_row(ui_grid_t* g, int i) {
  // When the last column has just been dropped, no cells remain and only the row's strip and count
  // are left to remove.
  if (g->ncols > 0) xar_remove(&g->cells, i * g->ncols, g->ncols);
  for (int k = i; k + 1 < g->nrows; ++k) g->rows[k] = g->rows[k + 1];
  g->nrows = static_cast<int16_t>(g->nrows - 1);
  if (g->nrows == 0) {
    freemem(g->rows);
    g->rows = nullptr;
  }
}

// Empties the span whose cell k was found first (only the cells that still
// hold the same content: a span may have lost cells to an earlier
// occupant), then drops the cell's column and row when they are empty.
void gr_clear_cell(ui_grid_t* g, int k) {
  const int row = k / g->ncols;
  const int col = k % g->ncols;
  // The copy keeps the span's size and its content pointer available after the cell itself has
  // been reset.
  const GridCell found = g->cells[k];
  const int w = std::max<int>(found.col_span, 1);
  const int h = std::max<int>(found.row_span, 1);
  // Columns or rows may have been dropped since the insertion, so the stored span can reach past
  // the present edge and is clipped to it.
  for (int i = row; i < std::min<int>(row + h, g->nrows); ++i) {
    for (int j = col; j < std::min<int>(col + w, g->ncols); ++j) {
      GridCell& cell = g->cells[i * g->ncols + j];
      if (!gr_same_content(cell, found)) continue;
      if (cell.type == UI_GRID_NAME) freemem(cell.content.name);
      cell = GridCell{};
    }
  }
  // The cells share one sub-grid, so it is freed once, after the cells that pointed to it have
  // been reset.
  if (found.type == UI_GRID_SUBGRID) gr_free(found.content.grid);
  bool column_empty = true;
  for (int i = 0; i < g->nrows && column_empty; ++i) column_empty = gr_cell_empty(g, i, col);
  if (column_empty) gr_remove_column(g, col);
  bool row_empty = true;
  // This runs on the grid as it is after the column was dropped. If no columns are left, the loop
  // has nothing to test, row_empty stays true and the row goes as well.
  for (int j = 0; j < g->ncols && row_empty; ++j) row_empty = gr_cell_empty(g, row, j);
  if (row_empty) gr_remove_row(g, row);
}

// Searches depth first and stops at the first match, returning 1, or 0 if there is none. Name
// cells are compared by text and not resolved. Returning at once matters, because clearing a cell
// may drop a column or row, after which n and k no longer fit the array.
int gr_remove(ui_grid_t* g, DBHandle component, const char* name) {
  const int n = gr_cells(g);
  for (int k = 0; k < n; ++k) {
    GridCell& cell = g->cells[k];
    if (cell.type == UI_GRID_NAME && name != nullptr && cell.content.name != nullptr &&
        std::strcmp(cell.content.name, name) == 0) {
      gr_clear_cell(g, k);
      return 1;
    }
    if (cell.type == UI_GRID_HANDLE && cell.content.handle == component) {
      gr_clear_cell(g, k);
      return 1;
    }
    if (cell.type == UI_GRID_SUBGRID && cell.content.grid != nullptr) {
      ui_grid_t* sub = cell.content.grid;
      if (gr_remove(sub, component, name) == 1) {
        // A sub-grid that lost its last column or row is removed from its parent too, which frees
        // it. The same test then applies one level up as the recursion returns.
        if (sub->nrows == 0 || sub->ncols == 0) gr_clear_cell(g, k);
        return 1;
      }
    }
  }
  return 0;
}

// Makes a deep copy in which handle cells become name cells, so the copy can be resolved against
// another device's components. Strips take over sizeability and extra only, and their geom stays
// zero, as does the grid's own. A failed name or sub-grid copy is reported and leaves a null
// content, but the grid is still returned.
ui_grid_t* gr_copy(const ui_grid_t* src) {
  ui_grid_t* g = gr_new_grid(src->ncols, src->nrows);
  if (g == nullptr) return nullptr;
  g->name = gr_copy(src->name);
  g->number = src->number;
  for (int j = 0; j < src->ncols; ++j) {
    g->cols[j].sizeability = src->cols[j].sizeability;
    g->cols[j].extra = src->cols[j].extra;
  }
  for (int i = 0; i < src->nrows; ++i) {
    g->rows[i].sizeability = src->rows[i].sizeability;
    g->rows[i].extra = src->rows[i].extra;
  }
  // A sub-grid spanning several cells is copied once and shared, as in the source.
  std::vector<std::pair<const ui_grid_t*, ui_grid_t*>> subs;
  const int n = gr_cells(src);
  for (int k = 0; k < n; ++k) {
    const GridCell& from = src->cells[k];
    GridCell& to = g->cells[k];
    to = from;
    // Clearing the content right after the plain copy keeps the new cell from holding a pointer
    // that the source owns, even if the steps below fail.
    to.content = GridContent{};
    if (from.type == UI_GRID_NAME || from.type == UI_GRID_HANDLE) {
      to.type = UI_GRID_NAME;
      to.content.name =
          gr_copy(from.type == UI_GRID_NAME ? from.content.name : gr_component_name(from.content.handle));
      if (to.content.name == nullptr) _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL component name", "_ui_copy_grid");
    } else if (from.type == UI_GRID_SUBGRID) {
      auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& p) { return p.first == from.content.grid; });
      if (it != subs.end()) {
        to.content.grid = it->second;
      } else {
        to.content.grid = from.content.grid != nullptr ? gr_copy(from.content.grid) : nullptr;
        if (to.content.grid == nullptr) {
          _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to copy sub grid", "_ui_copy_grid");
        } else {
          subs.emplace_back(from.content.grid, to.content.grid);
        }
      }
    }
  }
  return g;
}

// With resolve set, a name cell is looked up in the component's device and, if found, turned into
// a handle cell. A search can thus change the cells it passes, which is why the cell isn't const.
// Without it, only the texts are compared.
bool gr_cell_holds(DBHandle component, GridCell& cell, const char* name, bool resolve) {
  if (cell.type == UI_GRID_HANDLE) return cell.content.handle == component;
  if (cell.type != UI_GRID_NAME || cell.content.name == nullptr) return false;
  if (!resolve) return name != nullptr && std::strcmp(cell.content.name, name) == 0;
  return _ui_grid_comp_id_from_cell(component, &cell) == component;
}

// Returns the innermost grid that holds the component, and index counts within that grid, not
// within the one the search began in. For a span this is its first matching cell in row order.
ui_grid_t* gr_find_cell(ui_grid_t* g, DBHandle component, const char* name, bool resolve, int* index) {
  const int n = gr_cells(g);
  for (int k = 0; k < n; ++k) {
    GridCell& cell = g->cells[k];
    if (cell.type == UI_GRID_SUBGRID && cell.content.grid != nullptr) {
      if (ui_grid_t* found = gr_find_cell(cell.content.grid, component, name, resolve, index)) return found;
    } else if (gr_cell_holds(component, cell, name, resolve)) {
      if (index != nullptr) *index = k;
      return g;
    }
  }
  return nullptr;
}

// An unnamed grid gets a name made from its number, for example "anon_7" for 7, so that it can be
// searched for by text.
std::string gr_name_text(const ui_grid_t* g) {
  if (g->name != nullptr) return g->name;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "anon_%d", g->number);
  return buffer;
}

// Adds text and separator to each component name: "ok" with '_' and "1" becomes "ok_1" as a suffix
// and "1_ok" as a prefix. The seen list keeps a sub-grid shared by several cells from being
// renamed more than once.
void gr_rename(DBHandle device, ui_grid_t* g, char separator, const char* text, bool suffix,
               std::vector<ui_grid_t*>& seen) {
  if (std::find(seen.begin(), seen.end(), g) != seen.end()) return;
  seen.push_back(g);
  const int n = gr_cells(g);
  for (int k = 0; k < n; ++k) {
    GridCell& cell = g->cells[k];
    if (cell.type == UI_GRID_SUBGRID && cell.content.grid != nullptr) {
      gr_rename(device, cell.content.grid, separator, text, suffix, seen);
      continue;
    }
    if (cell.type != UI_GRID_NAME && cell.type != UI_GRID_HANDLE) continue;
    const char* old = cell.type == UI_GRID_NAME ? cell.content.name : gr_component_name(cell.content.handle);
    if (old == nullptr) continue;
    const std::string sep(1, separator);
    const std::string name = suffix ? std::string(old) + sep + text : std::string(text) + sep + old;
    // The new name has to be complete before this point, since old may point into the text freed
    // here.
    if (cell.type == UI_GRID_NAME) freemem(cell.content.name);
    const DBHandle found = _ui_krn_find_in_device(device, name.c_str());
    // The cell's form follows the lookup of the new name, whatever it was before. A handle cell
    // whose new name isn't known to the device turns back into a name cell.
    if (found != DB_HANDLE_ERROR) {
      cell.type = UI_GRID_HANDLE;
      cell.content.handle = found;
    } else {
      cell.type = UI_GRID_NAME;
      cell.content.name = gr_copy(name.c_str());
    }
  }
}

}  // namespace

int _ui_grid_insert_component(ui_grid_t** grid, DBHandle component, int row, int col, int col_span,
                              int row_span, int col_size, int row_size) {
  GridCell content{};
  content.type = UI_GRID_HANDLE;
  content.content.handle = component;
  return gr_insert(grid, content, row, col, col_span, row_span, col_size, row_size);
}

// Wraps the name in a new 1 x 1 sub-grid whose single cell is still empty, and inserts that. The
// name belongs to the sub-grid, not to a component.
int _ui_grid_insert_component_ext(ui_grid_t** grid, const char* name, int row, int col, int col_span,
                                  int row_span, int col_size, int row_size) {
  ui_grid_t* sub = gr_new_grid(1, 1);
  if (sub == nullptr) return -1;
  sub->cols[0].sizeability = 1;
  sub->rows[0].sizeability = 1;
  sub->name = gr_copy(name);
  GridCell content{};
  content.type = UI_GRID_SUBGRID;
  content.content.grid = sub;
  // The sub-grid is owned by the cells it landed in; in none, it is dropped.
  const int result = gr_insert(grid, content, row, col, col_span, row_span, col_size, row_size);
  // The result alone can't decide who owns the sub-grid, because -1 is also returned when only
  // some of the cells were occupied. Searching for a parent shows whether at least one cell took
  // it.
  if (*grid == nullptr || _ui_grid_find_parent(*grid, sub, nullptr) == nullptr) gr_free(sub);
  return result;
}

// Returns 1 after a removal, 0 if the component isn't in the grid and -1 without a grid. When the
// last component goes, the grid is freed and the caller's pointer becomes null.
int _ui_grid_delete_component(ui_grid_t** grid, DBHandle component) {
  if (grid == nullptr || *grid == nullptr) return -1;
  const int result = gr_remove(*grid, component, gr_component_name(component));
  if (result == 1 && ((*grid)->nrows == 0 || (*grid)->ncols == 0)) _ui_grid_free(grid);
  return result;
}

void _ui_grid_free(ui_grid_t** grid) {
  if (grid == nullptr) return;
  gr_free(*grid);
  *grid = nullptr;
}

ui_grid_t* _ui_copy_grid(const ui_grid_t* grid) { return grid != nullptr ? gr_copy(grid) : nullptr; }

void _ui_grid_set_name(ui_grid_t* grid, const char* name, int number) {
  if (grid == nullptr) return;
  freemem(grid->name);
  grid->name = gr_copy(name);
  // Name and number exclude each other. The remainder keeps a number from reaching
  // UI_GRID_MAX_NUMBER, which the record format doesn't accept: a number equal to that limit
  // becomes 0.
  grid->number = name == nullptr ? number % UI_GRID_MAX_NUMBER : 0;
}

// Resolves a name cell once and stores the handle in it, so later calls return without a lookup.
// The component argument serves only to find the device. If the lookup fails, the cell keeps its
// name and can be tried again later.
DBHandle _ui_grid_comp_id_from_cell(DBHandle component, GridCell* cell) {
  constexpr const char* kName = "_ui_grid_comp_id_from_cell";
  if (cell == nullptr) return DB_HANDLE_ERROR;
  if (cell->type == UI_GRID_HANDLE) return cell->content.handle;
  if (cell->type != UI_GRID_NAME) return DB_HANDLE_ERROR;
  const DBHandle device = gr_device_of(component);
  if (device == DB_HANDLE_ERROR ||
      db_value_by_name(device, UI_hash_table_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: no device specific for component lookup", kName);
    return DB_HANDLE_ERROR;
  }
  const DBHandle found = _ui_krn_find_in_device(device, cell->content.name);
  if (found == DB_HANDLE_ERROR) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: missing child '%s'", kName, cell->content.name);
    return DB_HANDLE_ERROR;
  }
  // The name is freed only after a successful lookup, because the message above still prints it
  // and a failed cell still needs it.
  freemem(cell->content.name);
  cell->type = UI_GRID_HANDLE;
  cell->content.handle = found;
  return found;
}

ui_grid_t* _ui_grid_find_cell(ui_grid_t* grid, DBHandle component, int* index) {
  if (grid == nullptr || component == DB_HANDLE_ERROR) return nullptr;
  // Name cells can be resolved only if the component knows its device; otherwise the search falls
  // back to comparing names.
  const bool resolve = gr_device_of(component) != DB_HANDLE_ERROR;
  return gr_find_cell(grid, component, gr_component_name(component), resolve, index);
}

int _ui_grid_has_component(ui_grid_t* grid, DBHandle component) {
  int index = 0;
  return _ui_grid_find_cell(grid, component, &index) != nullptr ? 1 : 0;
}

// Returns the sub-grid itself, with index giving its cell in the grid directly above it. The
// starting grid's own name isn't compared. Unnamed sub-grids are found by their "anon_" text.
ui_grid_t* _ui_grid_find_subgrid(ui_grid_t* grid, const char* name, int* index) {
  if (grid == nullptr || name == nullptr) return nullptr;
  const int n = gr_cells(grid);
  for (int k = 0; k < n; ++k) {
    const GridCell& cell = grid->cells[k];
    if (cell.type != UI_GRID_SUBGRID || cell.content.grid == nullptr) continue;
    if (gr_name_text(cell.content.grid) == name) {
      if (index != nullptr) *index = k;
      return cell.content.grid;
    }
    if (ui_grid_t* found = _ui_grid_find_subgrid(cell.content.grid, name, index)) return found;
  }
  return nullptr;
}

// Returns the grid whose cell points to sub, compared by address. Passing the root as sub gives
// null, which _ui_grid_neighbour uses to notice that it has reached the top.
ui_grid_t* _ui_grid_find_parent(ui_grid_t* root, const ui_grid_t* sub, int* index) {
  if (root == nullptr || sub == nullptr) return nullptr;
  const int n = gr_cells(root);
  for (int k = 0; k < n; ++k) {
    const GridCell& cell = root->cells[k];
    if (cell.type != UI_GRID_SUBGRID || cell.content.grid == nullptr) continue;
    if (cell.content.grid == sub) {
      if (index != nullptr) *index = k;
      return root;
    }
    if (ui_grid_t* found = _ui_grid_find_parent(cell.content.grid, sub, index)) return found;
  }
  return nullptr;
}

const char* _ui_grid_name(const ui_grid_t* grid) {
  // Unnamed grids share this one buffer, so a returned text holds only until the next call for
  // another unnamed grid. A real name is returned directly and belongs to the grid.
  static std::string text;
  if (grid == nullptr) return nullptr;
  if (grid->name != nullptr) return grid->name;
  text = gr_name_text(grid);
  return text.c_str();
}

void _ui_grid_size(const ui_grid_t* grid, int* cols, int* rows) {
  *cols = grid != nullptr ? grid->ncols : 0;
  *rows = grid != nullptr ? grid->nrows : 0;
}

// Direction 1 reads the row strip, any other value the column strip, in the innermost grid that
// holds the component. -1 means no grid and -2 no such component, so a negative stored value is
// returned as 0 to keep it apart from those.
int _ui_grid_get_sizeability(ui_grid_t* grid, DBHandle component, int direction) {
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_grid_get_sizeability - NULL grid passed in");
    return -1;
  }
  int k = 0;
  ui_grid_t* g = _ui_grid_find_cell(grid, component, &k);
  if (g == nullptr) return -2;
  const int value = direction == 1 ? g->rows[k / g->ncols].sizeability : g->cols[k % g->ncols].sizeability;
  return std::max(value, 0);
}

int _ui_grid_set_sizeability(ui_grid_t* grid, DBHandle component, int direction, int value) {
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_grid_set_sizeability - NULL grid passed in");
    return 0;
  }
  int k = 0;
  ui_grid_t* g = _ui_grid_find_cell(grid, component, &k);
  if (g == nullptr) return 0;
  // For a component in cell 7 of a 3-column grid this is row strip 7 / 3 = 2 or column strip 7 % 3
  // = 1. A spanning component has only the strip of its first cell changed.
  GridStrip& strip = direction == 1 ? g->rows[k / g->ncols] : g->cols[k % g->ncols];
  strip.sizeability = static_cast<int16_t>(value);
  return 1;
}

int _ui_grid_sizeability(ui_grid_t* grid, DBHandle component, int direction) {
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_grid_sizeability - NULL grid passed in");
    return -1;
  }
  int k = 0;
  // Without a component the given grid itself is summed; with one, the grid that directly holds
  // it.
  ui_grid_t* g = component == DB_HANDLE_ERROR ? grid : _ui_grid_find_cell(grid, component, &k);
  if (g == nullptr) return 0;
  const GridStrip* strips = direction == 1 ? g->rows : g->cols;
  const int n = direction == 1 ? g->nrows : g->ncols;
  int sum = 0;
  // Negative values count as 0, so strips of 2, -1 and 3 give 5.
  for (int i = 0; i < n; ++i) sum += std::max<int>(strips[i].sizeability, 0);
  return sum;
}

// Walks from the component in the direction given by bits 16 to 23 of key: 0x60000 gives 6, which
// is up. Sub-grids are entered when met and left at their edge, and the walk then goes on from
// their cell in the parent. DB_HANDLE_ERROR means there is no neighbour.
DBHandle _ui_grid_neighbour(ui_grid_t* grid, DBHandle component, int key) {
  const int direction = (key >> 16) & 0xFF;
  if (grid == nullptr || direction < 4 || direction > 7) return DB_HANDLE_ERROR;
  int pos = -1;
  ui_grid_t* g = _ui_grid_find_cell(grid, component, &pos);
  if (g == nullptr) {
    // A component that isn't in the grid starts the walk outside it. A position of -1 means the
    // grid is being entered: left and up begin at the last cell, right and down at the first.
    g = grid;
    pos = -1;
  }
  // Every (grid, cell) pair is met at most once: a walk over empty cells
  // that comes round again ends without a neighbour.
  std::vector<std::pair<const ui_grid_t*, int>> seen;
  for (;;) {
    const int n = gr_cells(g);
    const int ncols = g->ncols;
    bool leave = false;
    // Left and right wrap within the row: with 3 columns, left from 3 goes to 5. They leave the
    // grid only if it has a single column. Up and down don't wrap and leave at the first or last
    // row.
    if (n == 0) {
      leave = true;
    } else if (direction == 4) {  // left
      if (pos < 0) pos = n - 1;
      else if (ncols == 1) leave = true;
      else pos = pos % ncols == 0 ? pos + ncols - 1 : pos - 1;
    } else if (direction == 5) {  // right
      if (pos < 0) pos = 0;
      else if (ncols == 1) leave = true;
      else pos = pos % ncols == ncols - 1 ? pos - ncols + 1 : pos + 1;
    } else if (direction == 6) {  // up
      if (pos < 0) pos = n - 1;
      else if (pos < ncols) leave = true;
      else pos -= ncols;
    } else {  // down
      if (pos < 0) pos = 0;
      else if (pos == n - 1 || pos / ncols == g->nrows - 1) leave = true;
      else pos += ncols;
    }
    if (leave) {
      int k = 0;
      ui_grid_t* parent = _ui_grid_find_parent(grid, g, &k);
      if (parent == nullptr) return DB_HANDLE_ERROR;
      g = parent;
      pos = k;
      // The position is now the sub-grid's cell in the parent, so the next round takes a full step
      // from there. Landing on that cell without a step would lead straight back into the
      // sub-grid.
      continue;
    }
    const std::pair<const ui_grid_t*, int> here{g, pos};
    if (std::find(seen.begin(), seen.end(), here) != seen.end()) return DB_HANDLE_ERROR;
    seen.push_back(here);
    GridCell& cell = g->cells[pos];
    switch (cell.type) {
      case UI_GRID_HANDLE:
        // The other cells of the component's own span are passed over.
        if (cell.content.handle != component) return cell.content.handle;
        break;
      case UI_GRID_NAME:
        // An unresolved name has no handle to return, and the walk doesn't look past it.
        return DB_HANDLE_ERROR;
      case UI_GRID_SUBGRID:
        if (cell.content.grid != nullptr) {
          g = cell.content.grid;
          pos = -1;
        }
        break;
      default:
        break;
    }
  }
}

// Works on name and handle cells only. Empty and sub-grid cells are refused with -1, so a sub-grid
// can't lose its owner here.
int _ui_grid_set_cell_component(GridCell* cell, DBHandle component) {
  if (cell == nullptr || (cell->type != UI_GRID_NAME && cell->type != UI_GRID_HANDLE)) return -1;
  if (cell->type == UI_GRID_NAME) freemem(cell->content.name);
  cell->type = UI_GRID_HANDLE;
  cell->content.handle = component;
  return 0;
}

int _ui_grid_replace_component(ui_grid_t** grid, DBHandle old_component, DBHandle new_component) {
  if (grid == nullptr || *grid == nullptr) return -1;
  int k = 0;
  ui_grid_t* g = _ui_grid_find_cell(*grid, old_component, &k);
  if (g == nullptr) return -1;
  // A component in a single cell needs no further search. For a span, the pass below visits the
  // whole grid that holds it.
  if ((g->cells[k].flags & UI_GRID_SPANNED) == 0) return _ui_grid_set_cell_component(&g->cells[k], new_component);
  const char* old_name = gr_component_name(old_component);
  const DBHandle device = gr_device_of(new_component);
  int result = 0;
  const int n = gr_cells(g);
  for (int i = 0; i < n; ++i) {
    GridCell& cell = g->cells[i];
    bool match = cell.type == UI_GRID_HANDLE && cell.content.handle == old_component;
    if (cell.type == UI_GRID_NAME && cell.content.name != nullptr) {
      // The search above stops at the first match, so further cells of the span may still hold
      // names. With a device they are matched by the component they resolve to, otherwise by text.
      match = device != DB_HANDLE_ERROR ? _ui_krn_find_in_device(device, cell.content.name) == old_component
                                        : old_name != nullptr && std::strcmp(cell.content.name, old_name) == 0;
    }
    if (match && _ui_grid_set_cell_component(&cell, new_component) != 0) result = -1;
  }
  return result;
}

int _ui_grid_add_name_suffix(DBHandle device, ui_grid_t* grid, char separator, const char* text) {
  if (grid == nullptr || text == nullptr) return -1;
  // The list is new for each call, so calling again adds the text again.
  std::vector<ui_grid_t*> seen;
  gr_rename(device, grid, separator, text, true, seen);
  return 0;
}

int _ui_grid_add_name_prefix(DBHandle device, ui_grid_t* grid, char separator, const char* text) {
  if (grid == nullptr || text == nullptr) return -1;
  std::vector<ui_grid_t*> seen;
  gr_rename(device, grid, separator, text, false, seen);
  return 0;
}
