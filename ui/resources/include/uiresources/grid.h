// Layout grids: the cells of a Layout or Dialog in rows and columns, where a
// child may span several cells and a cell may hold a nested, named
// sub-grid. Insertion grows the grid, removal collapses emptied rows and
// columns, copies carry names instead of handles, and a keyboard walk finds
// the neighbour of a child. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"

struct ui_grid_t;

/// One row or column.
struct GridStrip {
  int16_t geom[3];      // kept by the layout computation
  int16_t sizeability;  // share in resizing; 0 or less is fixed
  int16_t extra;
};

/// Cell types.
constexpr int8_t UI_GRID_EMPTY = 0;
constexpr int8_t UI_GRID_NAME = 1;     // a component given by name, resolved on first look-up
constexpr int8_t UI_GRID_SUBGRID = 2;
constexpr int8_t UI_GRID_HANDLE = 3;

/// Cell flags.
constexpr uint8_t UI_GRID_SPAN_FIRST = 1;
constexpr uint8_t UI_GRID_SPAN_LAST = 2;
constexpr uint8_t UI_GRID_SPANNED = 4;

/// Spans run from 1 to this.
constexpr int UI_GRID_MAX_SPAN = 128;
/// An unnamed grid's number is below this.
constexpr int UI_GRID_MAX_NUMBER = 1024;

union GridContent {
  char* name;
  ui_grid_t* grid;  // shared by every cell of its span
  DBHandle handle;
};

struct GridCell {
  GridContent content;
  int8_t type;
  uint8_t flags;
  uint8_t col_span;
  uint8_t row_span;
};

struct ui_grid_t {
  int16_t geom[2][3];  // kept by the layout computation
  GridStrip* cols;
  int16_t ncols;
  GridStrip* rows;
  int16_t nrows;
  GridCell* cells;  // extensible array, nrows * ncols, row after row
  char* name;       // a named grid's own copy, or null
  int number;       // an unnamed grid's number
};

int _ui_grid_insert_component(ui_grid_t** grid, DBHandle component, int row, int col, int col_span,
                              int row_span, int col_size, int row_size);
/// Places a new named sub-grid of one empty cell.
int _ui_grid_insert_component_ext(ui_grid_t** grid, const char* name, int row, int col, int col_span,
                                  int row_span, int col_size, int row_size);
/// 1 removed, 0 not found, -1 without a grid; frees a grid left empty.
int _ui_grid_delete_component(ui_grid_t** grid, DBHandle component);
void _ui_grid_free(ui_grid_t** grid);
ui_grid_t* _ui_copy_grid(const ui_grid_t* grid);
/// Names a grid (a copy of name) or, with a null name, numbers it.
void _ui_grid_set_name(ui_grid_t* grid, const char* name, int number);

DBHandle _ui_grid_comp_id_from_cell(DBHandle component, GridCell* cell);
ui_grid_t* _ui_grid_find_cell(ui_grid_t* grid, DBHandle component, int* index);
int _ui_grid_has_component(ui_grid_t* grid, DBHandle component);
ui_grid_t* _ui_grid_find_subgrid(ui_grid_t* grid, const char* name, int* index);
ui_grid_t* _ui_grid_find_parent(ui_grid_t* root, const ui_grid_t* sub, int* index);
/// The name, or "anon_%d" in a buffer the next call reuses.
const char* _ui_grid_name(const ui_grid_t* grid);
void _ui_grid_size(const ui_grid_t* grid, int* cols, int* rows);

/// Direction 1: rows, 0: columns.
int _ui_grid_get_sizeability(ui_grid_t* grid, DBHandle component, int direction);
int _ui_grid_set_sizeability(ui_grid_t* grid, DBHandle component, int direction, int value);
int _ui_grid_sizeability(ui_grid_t* grid, DBHandle component, int direction);

/// The component reached from the component's cell by an arrow key (its
/// direction byte, bits 16 to 23: 4 left, 5 right, 6 up, 7 down).
DBHandle _ui_grid_neighbour(ui_grid_t* grid, DBHandle component, int key);

int _ui_grid_set_cell_component(GridCell* cell, DBHandle component);
int _ui_grid_replace_component(ui_grid_t** grid, DBHandle old_component, DBHandle new_component);
int _ui_grid_add_name_suffix(DBHandle device, ui_grid_t* grid, char separator, const char* text);
int _ui_grid_add_name_prefix(DBHandle device, ui_grid_t* grid, char separator, const char* text);

// ---- Compiled images -----------------------------------------------------------------

struct db_stream;
/// Writes the grid record: its number (or -1 and its name), geometry,
/// strips and cells, handle cells as names; 1, or 0 for a grid that has
/// neither a name nor a number of 0 to 1023 or that does not fit.
int _ui_grid_write_grid_information_to_file(db_stream* s, const ui_grid_t* grid);
/// Reads a grid record into a new grid (*out); continuation cells of a span
/// get their first cell's content. 1, or 0 with nothing allocated for a
/// record that is cut short, nests deeper than 64, has more than 128 rows
/// or columns, a cell kind outside 0 to 3 or a span leaving the grid.
int _ui_grid_read_grid_information_from_file(db_stream* s, ui_grid_t** out);
int _ui_grid_write_grid_cell_information_to_file(db_stream* s, const GridCell* cell);
int _ui_grid_write_grid_strip_information_to_file(db_stream* s, const GridStrip* strip);
int _ui_grid_write_strip_geom_information_to_file(db_stream* s, const int16_t* geom);
int _ui_grid_write_grid_geom_information_to_file(db_stream* s, const ui_grid_t* grid);
int _ui_grid_read_grid_strip_information_from_file(db_stream* s, GridStrip* strip);
int _ui_grid_read_strip_geom_information_from_file(db_stream* s, int16_t* geom);
int _ui_grid_read_grid_geom_information_from_file(db_stream* s, ui_grid_t* grid);
