// Grid records of compiled images: number or name, geometry, strips, then
// the cells row by row, a span's content stored once in its first cell.
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/db_compiled.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"

namespace {

constexpr const char* kWriteGrid = "_ui_grid_write_grid_information_to_file";
constexpr const char* kReadGrid = "_ui_grid_read_grid_information_from_file";
constexpr const char* kWriteCell = "_ui_grid_write_grid_cell_information_to_file";
constexpr const char* kReadCell = "_ui_grid_read_grid_cell_information_from_file";
constexpr const char* kWriteStrip = "_ui_grid_write_grid_strip_information_to_file";
constexpr const char* kReadStrip = "_ui_grid_read_grid_strip_information_from_file";
constexpr const char* kWriteStripGeom = "_ui_grid_write_strip_geom_information_to_file";
constexpr const char* kReadStripGeom = "_ui_grid_read_strip_geom_information_from_file";
constexpr const char* kWriteGeom = "_ui_grid_write_grid_geom_information_to_file";
constexpr const char* kReadGeom = "_ui_grid_read_grid_geom_information_from_file";
constexpr int kMaxStrips = 128;
// A strip record is five shorts: sizeability, extra and three of geometry, 5 * 2 = 10 bytes.
constexpr int64_t kStripBytes = 10;
// This is the smallest cell record: kind, flags, column span and row span, one byte each. Names
// and nested grids come on top of it.
constexpr int64_t kCellBytes = 4;

// Returns 0 so that the record functions can report a null stream and fail in one statement.
int null_stream(const char* fn) {
  _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL file pointer", fn);
  return 0;
}

// A continuation cell belongs to a span whose first cell holds the content.
bool continues(const GridCell& c) { return (c.flags & UI_GRID_SPANNED) != 0 && (c.flags & UI_GRID_SPAN_FIRST) == 0; }

bool write_grid(db_stream* s, const ui_grid_t* g, int depth);

// The count is checked against the bytes left before memory is requested: with 35 bytes left, 35 /
// 10 = 3, so a count of 4 is refused. If a strip fails to read, the array stays in *out for the
// caller to free.
bool read_strips(db_stream* s, GridStrip** out, int16_t* count) {
  if (db_stream_read_short(s, count) == 0 || *count < 0 || *count > kMaxStrips ||
      *count > db_stream_left(s) / kStripBytes) {
    return false;
  }
  *out = nullptr;
  if (*count == 0) return true;
  *out = static_cast<GridStrip*>(getmem_null(sizeof(GridStrip) * static_cast<size_t>(*count)));
  if (*out == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: memory allocation failure", kReadStrip);
    return false;
  }
  std::memset(*out, 0, sizeof(GridStrip) * static_cast<size_t>(*count));
  for (int i = 0; i < *count; ++i) {
    if (_ui_grid_read_grid_strip_information_from_file(s, &(*out)[i]) == 0) return false;
  }
  return true;
}

// Declared early because cells and grids read each other: a sub-grid cell contains a complete grid
// record.
bool read_grid(db_stream* s, ui_grid_t** out, int depth);

// Reads the four fixed bytes, then the content where the record has one. The cell must come in
// with empty content, because continuation cells leave here without any and wait for fill_spans.
bool read_cell(db_stream* s, GridCell* cell, int depth) {
  uint8_t kind = 0;
  if (db_stream_read_char(s, &kind) == 0 || db_stream_read_char(s, &cell->flags) == 0 ||
      db_stream_read_char(s, &cell->col_span) == 0 || db_stream_read_char(s, &cell->row_span) == 0) {
    return false;
  }
  // The kind is checked before it becomes the cell's type, so later code sees only the four known
  // kinds.
  if (kind > 3) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cell kind %d", kReadCell, static_cast<int>(kind));
    return false;
  }
  // A handle travels as its component's name.
  cell->type = static_cast<int8_t>(kind == UI_GRID_HANDLE ? UI_GRID_NAME : kind);
  if (continues(*cell) || kind == UI_GRID_EMPTY) return true;
  if (cell->type == UI_GRID_NAME) return db_stream_read_string(s, &cell->content.name, 1) != 0;
  return read_grid(s, &cell->content.grid, depth + 1);
}

// Gives every continuation cell its span's content; false for a span that
// leaves the grid or a continuation that no span covers.
bool fill_spans(ui_grid_t* g) {
  const int rows = g->nrows;
  const int cols = g->ncols;
  // Marks the continuation cells that already belong to a span, so that a second span overlapping
  // them can't replace their content and lose the pointer.
  std::vector<bool> filled(static_cast<size_t>(rows * cols), false);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const GridCell& first = g->cells[r * cols + c];
      if (first.type == UI_GRID_EMPTY || continues(first)) continue;
      const int w = first.col_span < 1 ? 1 : first.col_span;
      const int h = first.row_span < 1 ? 1 : first.row_span;
      // In a grid of 3 columns and 2 rows, a 2 x 2 span starting at row 0, column 1 just fits,
      // since 1 + 2 = 3 and 0 + 2 = 2. Starting at column 2 it would give 4 and be refused. This
      // check keeps the loops below inside the cell array.
      if (w > UI_GRID_MAX_SPAN || h > UI_GRID_MAX_SPAN || r + h > rows || c + w > cols) return false;
      for (int i = r; i < r + h; ++i) {
        for (int j = c; j < c + w; ++j) {
          if (i == r && j == c) continue;
          GridCell& cell = g->cells[i * cols + j];
          // A cell inside the area that has its own content is left alone, as insertion also
          // leaves occupied cells as they were.
          if (!continues(cell) || filled[static_cast<size_t>(i * cols + j)]) continue;
          if (cell.type != first.type) return false;
          filled[static_cast<size_t>(i * cols + j)] = true;
          if (first.type == UI_GRID_NAME) {
            const size_t n = std::strlen(first.content.name) + 1;
            // Each cell needs its own copy, because freeing a grid frees the name of every name
            // cell separately.
            cell.content.name = static_cast<char*>(getmem_null(n));
            if (cell.content.name == nullptr) return false;
            std::memcpy(cell.content.name, first.content.name, n);
          } else {
            cell.content = first.content;  // a sub-grid is shared by its span
          }
        }
      }
    }
  }
  // After all spans are spread, a non-empty continuation that is still unmarked has no first cell,
  // and would otherwise stay in the grid without content.
  for (int k = 0; k < rows * cols; ++k) {
    const GridCell& cell = g->cells[k];
    if (continues(cell) && cell.type != UI_GRID_EMPTY && !filled[static_cast<size_t>(k)]) return false;
  }
  return true;
}

// Frees a partly read grid: only cells that own their content hold any.
void free_partial(ui_grid_t* g) {
  if (g == nullptr) return;
  // Works on the local pointer, so the caller's copy isn't reset.
  _ui_grid_free(&g);
}

bool read_grid(db_stream* s, ui_grid_t** out, int depth) {
  *out = nullptr;
  // Nested grids read each other recursively, so the limit bounds the stack that a record can use.
  if (depth > DB_MAX_IMAGE_DEPTH) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: grids nest deeper than %d", kReadGrid, DB_MAX_IMAGE_DEPTH);
    return false;
  }
  int16_t number = 0;
  // Here -1 announces that a name follows; any other accepted value is the number of an unnamed
  // grid.
  if (db_stream_read_short(s, &number) == 0 || number < -1 || number >= UI_GRID_MAX_NUMBER) return false;
  auto* g = static_cast<ui_grid_t*>(getmem_null(sizeof(ui_grid_t)));
  if (g == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: memory allocation failure", kReadGrid);
    return false;
  }
  // With everything zeroed, free_partial can be called whichever of the following steps fails.
  std::memset(g, 0, sizeof *g);
  g->number = number;
  // Each step runs only if the earlier ones succeeded, so reading stops at the first bad field.
  // The order is the one write_grid uses: name, geometry, columns, rows, cells.
  bool ok = number != -1 || db_stream_read_string(s, &g->name, 1) != 0;
  ok = ok && _ui_grid_read_grid_geom_information_from_file(s, g) != 0;
  ok = ok && read_strips(s, &g->cols, &g->ncols) && read_strips(s, &g->rows, &g->nrows);
  const int cells = g->ncols * g->nrows;
  // Compares the count with what the remaining bytes could hold before the array is allocated: 40
  // bytes left allow at most 40 / 4 = 10 cells. On the good path each strip count is at most 128,
  // so the product stays within 16384.
  ok = ok && cells <= db_stream_left(s) / kCellBytes;
  if (ok) {
    g->cells = static_cast<GridCell*>(xar_alloc(cells, sizeof(GridCell), 8));
    if (g->cells == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Couldn't allocate xar array", kReadGrid);
      ok = false;
    }
  }
  for (int k = 0; ok && k < cells; ++k) {
    GridCell* cell = &g->cells[k];
    ok = read_cell(s, cell, depth);
  }
  // Spans are completed only after the last cell is read, since a span's continuations can lie in
  // later rows.
  ok = ok && fill_spans(g);
  if (!ok) {
    free_partial(g);
    return false;
  }
  *out = g;
  return true;
}

// Writes the record in the order read_grid expects. On failure it returns false with the part
// already written left in the stream.
bool write_grid(db_stream* s, const ui_grid_t* g, int depth) {
  if (depth > DB_MAX_IMAGE_DEPTH) return false;
  // An unnamed grid needs a number the record can carry.
  if (g->name == nullptr && (g->number < 0 || g->number >= UI_GRID_MAX_NUMBER)) return false;
  if (g->name != nullptr) {
    if (db_stream_write_short(s, -1) == 0 || db_stream_write_string(s, g->name) == 0) return false;
  } else if (db_stream_write_short(s, static_cast<int16_t>(g->number)) == 0) {
    return false;
  }
  if (_ui_grid_write_grid_geom_information_to_file(s, g) == 0) return false;
  // Columns go first, each group preceded by its count, because read_strips is called in that
  // order.
  const GridStrip* strips[2] = {g->cols, g->rows};
  const int16_t counts[2] = {g->ncols, g->nrows};
  for (int k = 0; k < 2; ++k) {
    if (db_stream_write_short(s, counts[k]) == 0) return false;
    for (int i = 0; i < counts[k]; ++i) {
      if (_ui_grid_write_grid_strip_information_to_file(s, &strips[k][i]) == 0) return false;
    }
  }
  for (int k = 0; k < g->ncols * g->nrows; ++k) {
    const GridCell& cell = g->cells[k];
    // A sub-grid's first cell is written here because its nested record needs the depth, which the
    // public cell writer doesn't take. The four leading bytes must match those of that writer.
    if (cell.type == UI_GRID_SUBGRID && !continues(cell)) {
      if (db_stream_write_char(s, UI_GRID_SUBGRID) == 0 || db_stream_write_char(s, cell.flags) == 0 ||
          db_stream_write_char(s, cell.col_span) == 0 || db_stream_write_char(s, cell.row_span) == 0 ||
          cell.content.grid == nullptr || !write_grid(s, cell.content.grid, depth + 1)) {
        return false;
      }
    } else if (_ui_grid_write_grid_cell_information_to_file(s, &cell) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A strip geometry is three shorts, 6 bytes, and the caller must supply an array of at least
// three.
int _ui_grid_write_strip_geom_information_to_file(db_stream* s, const int16_t* geom) {
  if (s == nullptr) return null_stream(kWriteStripGeom);
  for (int i = 0; i < 3; ++i) {
    if (db_stream_write_short(s, geom[i]) == 0) return 0;
  }
  return 1;
}

// Values are stored as they arrive, so a failure part way leaves the earlier ones already changed.
int _ui_grid_read_strip_geom_information_from_file(db_stream* s, int16_t* geom) {
  if (s == nullptr) return null_stream(kReadStripGeom);
  for (int i = 0; i < 3; ++i) {
    if (db_stream_read_short(s, &geom[i]) == 0) return 0;
  }
  return 1;
}

// Writes geom[0] and then geom[1], 12 bytes in all, and skips the second if the first fails.
int _ui_grid_write_grid_geom_information_to_file(db_stream* s, const ui_grid_t* grid) {
  if (s == nullptr) return null_stream(kWriteGeom);
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL ui_grid_t pointer", kWriteGeom);
    return 0;
  }
  return _ui_grid_write_strip_geom_information_to_file(s, grid->geom[0]) != 0 &&
                 _ui_grid_write_strip_geom_information_to_file(s, grid->geom[1]) != 0
             ? 1
             : 0;
}

int _ui_grid_read_grid_geom_information_from_file(db_stream* s, ui_grid_t* grid) {
  if (s == nullptr) return null_stream(kReadGeom);
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL ui_grid_t pointer", kReadGeom);
    return 0;
  }
  return _ui_grid_read_strip_geom_information_from_file(s, grid->geom[0]) != 0 &&
                 _ui_grid_read_strip_geom_information_from_file(s, grid->geom[1]) != 0
             ? 1
             : 0;
}

// The field order and the total of 10 bytes must agree with the strip reader and with kStripBytes,
// which the reader uses to check counts.
int _ui_grid_write_grid_strip_information_to_file(db_stream* s, const GridStrip* strip) {
  if (s == nullptr) return null_stream(kWriteStrip);
  if (strip == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL GridStrip pointer", kWriteStrip);
    return 0;
  }
  return db_stream_write_short(s, strip->sizeability) != 0 && db_stream_write_short(s, strip->extra) != 0 &&
                 _ui_grid_write_strip_geom_information_to_file(s, strip->geom) != 0
             ? 1
             : 0;
}

int _ui_grid_read_grid_strip_information_from_file(db_stream* s, GridStrip* strip) {
  if (s == nullptr) return null_stream(kReadStrip);
  if (strip == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL GridStrip pointer", kReadStrip);
    return 0;
  }
  return db_stream_read_short(s, &strip->sizeability) != 0 && db_stream_read_short(s, &strip->extra) != 0 &&
                 _ui_grid_read_strip_geom_information_from_file(s, strip->geom) != 0
             ? 1
             : 0;
}

// A handle cell keeps its kind byte but is followed by its component's name, as handles have no
// meaning outside the running program. The reader then makes it a name cell.
int _ui_grid_write_grid_cell_information_to_file(db_stream* s, const GridCell* cell) {
  if (s == nullptr) return null_stream(kWriteCell);
  if (cell == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL GridCell pointer", kWriteCell);
    return 0;
  }
  // A sub-grid's record is the grid writer's; its continuations are plain cells.
  if (cell->type < UI_GRID_EMPTY || cell->type > UI_GRID_HANDLE || (cell->type == UI_GRID_SUBGRID && !continues(*cell))) {
    return 0;
  }
  if (db_stream_write_char(s, static_cast<uint8_t>(cell->type)) == 0 || db_stream_write_char(s, cell->flags) == 0 ||
      db_stream_write_char(s, cell->col_span) == 0 || db_stream_write_char(s, cell->row_span) == 0) {
    return 0;
  }
  // Continuation and empty cells end after the four fixed bytes; the reader stops at the same
  // point.
  if (continues(*cell) || cell->type == UI_GRID_EMPTY) return 1;
  const char* name = cell->type == UI_GRID_NAME ? cell->content.name : db_key_name(cell->content.handle);
  // A component without a name makes the write fail here, after the fixed bytes have gone out.
  return name != nullptr && db_stream_write_string(s, name) != 0 ? 1 : 0;
}

int _ui_grid_write_grid_information_to_file(db_stream* s, const ui_grid_t* grid) {
  if (s == nullptr) return null_stream(kWriteGrid);
  if (grid == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL Grid pointer", kWriteGrid);
    return 0;
  }
  return write_grid(s, grid, 0) ? 1 : 0;
}

// Once both pointers are present, *out is either a complete grid owned by the caller, to be
// released with _ui_grid_free, or null when 0 is returned.
int _ui_grid_read_grid_information_from_file(db_stream* s, ui_grid_t** out) {
  if (s == nullptr) return null_stream(kReadGrid);
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL Grid pointer", kReadGrid);
    return 0;
  }
  return read_grid(s, out, 0) ? 1 : 0;
}
