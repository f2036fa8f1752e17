// The Table's attribute access and its cell store: one row block of cell
// records per row, their texts owned by the table.
#include <algorithm>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"

namespace tbl {

int get(DBHandle c, int attribute) { return _ui_attr_retrieve_int(c, attribute); }
void put(DBHandle c, int attribute, intptr_t value) {
  // The integer travels in the pointer argument itself and is not the address of anything.
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  // An absent path becomes an empty string, so callers can hand the result straight to a %s
  // format.
  return p != nullptr ? p : "";
}
const char* name_of(DBHandle c, int attribute) {
  const char* n = _ui_krn_attr_name(c, attribute);
  return n != nullptr ? n : "";
}
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }

// A negative count is raised to 0, so the result can bound loops and size vectors directly.
int row_count(DBHandle c) { return std::max(_ui_attr_count(c, UI_row_names_Attr), 0); }
int column_count(DBHandle c) { return std::max(_ui_attr_count(c, UI_column_names_Attr), 0); }

void put_ints(DBHandle c, int attribute, const std::vector<int>& values) {
  _ui_attr_modify(c, attribute, values.empty() ? nullptr : values.data(),
                  static_cast<int>(values.size()));
}

std::vector<int> ints(DBHandle c, int attribute) {
  // The caller gets its own vector, which it can edit and then write back with put_ints.
  const Ints a(c, attribute);
  return std::vector<int>(a.at, a.at + a.n);
}

void put_empty_texts(DBHandle c, int attribute, int count, bool wide) {
  if (wide) {
    const std::vector<const char16_t*> texts(static_cast<size_t>(std::max(count, 0)), u"");
    _ui_attr_modify(c, attribute, texts.empty() ? nullptr : texts.data(), count);
  } else {
    const std::vector<const char*> texts(static_cast<size_t>(std::max(count, 0)), "");
    _ui_attr_modify(c, attribute, texts.empty() ? nullptr : texts.data(), count);
  }
}

void put_filled(DBHandle c, int attribute, int count, int value) {
  put_ints(c, attribute, std::vector<int>(static_cast<size_t>(std::max(count, 0)), value));
}

char16_t* copy_wide(const char16_t* text) {
  // Null and empty input both give null, so a text that is not null has at least one character.
  if (text == nullptr || *text == 0) return nullptr;
  size_t n = 0;
  while (text[n] != 0) ++n;
  // The terminator is copied too: "ab" takes three units. The block comes from getmem, and its new
  // owner has to free it.
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

char* copy_narrow(const char* text) {
  if (text == nullptr || *text == 0) return nullptr;
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(getmem(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}

// ---- The store ----------------------------------------------------------------------------------

Cell** rows_of(DBHandle c, int* count) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, kCells, &p);
  *count = p != nullptr && n > 0 ? n : 0;
  return *count > 0 ? static_cast<Cell**>(p) : nullptr;
}

Cell* table_cell(DBHandle c, int row, int column) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  if (store == nullptr || row < 0 || row >= rows || column < 0 || column >= column_count(c))
    return nullptr;
  // A row slot may be null even inside the range. The pointer leads into the row's block, so it is
  // void once that block is freed or relocated, as a column deletion does.
  return store[row] != nullptr ? &store[row][column] : nullptr;
}

Cell default_cell(DBHandle c) {
  Cell cell{};
  // The zeroed record is not enough here, because the code that looks at children tests for
  // DB_HANDLE_ERROR and not for zero.
  cell.component = DB_HANDLE_ERROR;
  cell.popup = DB_HANDLE_ERROR;
  cell.foreground = -1;
  cell.background = -1;
  cell.flags = kDefaultCellFlags;
  if (get(c, UI_truncate_label_Attr) != 0) cell.flags |= kTruncateBit;
  return cell;
}

Cell* new_row_block(DBHandle c, int n) {
  // There is room for at least one cell even when n is 0, but then the fill writes nothing and
  // that cell stays uninitialized.
  auto* block = static_cast<Cell*>(getmem(sizeof(Cell) * static_cast<size_t>(std::max(n, 1))));
  const Cell cell = default_cell(c);
  // Copying one record into each slot shares no text, because the default cell's text pointers are
  // null.
  std::fill(block, block + n, cell);
  return block;
}

void free_cell_texts(Cell* cell) {
  // Only the texts go; the component and popup handles are left for the caller to deal with.
  release(cell->label);
  release(cell->help);
  release(cell->link);
}

void table_free_cells(DBHandle c, bool hide) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  // The blocks are walked by the current column count, so this has to run before the column names
  // are cut; delete_lines keeps to that order.
  const int columns = column_count(c);
  for (int r = 0; r < rows; ++r) {
    if (store[r] == nullptr) continue;
    for (int k = 0; k < columns; ++k) {
      Cell& cell = store[r][k];
      if (hide && cell.component != DB_HANDLE_ERROR && db_key_is_valid(cell.component) != 0 &&
          managed(cell.component))
        table_hide_cell_component(cell.component, false);
      free_cell_texts(&cell);
    }
    freemem(store[r]);
  }
  // The row pointers in the attribute dangle by now, so the array is dropped with them.
  if (rows > 0) _ui_attr_modify(c, kCells, nullptr, 0);
}

Cell* table_find_child_cell(DBHandle c, DBHandle child, int* row, int* column) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  const int columns = column_count(c);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns && store[r] != nullptr; ++k) {
      // Cells without a child hold DB_HANDLE_ERROR, so passing that value would match the first
      // such cell. When nothing matches, row and column keep what the caller put there.
      if (store[r][k].component != child) continue;
      if (row != nullptr) *row = r;
      if (column != nullptr) *column = k;
      return &store[r][k];
    }
  }
  return nullptr;
}

int table_first_sensitive_cell(DBHandle c, int* row, int* column) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  const int columns = column_count(c);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns && store[r] != nullptr; ++k) {
      if ((store[r][k].flags & kSensitiveBit) == 0) continue;
      if (row != nullptr) *row = r;
      if (column != nullptr) *column = k;
      // Positions count row by row: with 4 columns, row 2 and column 1 give 9.
      return r * columns + k;
    }
  }
  // With no sensitive cell the answer is position 0, which a caller can't tell from a real hit on
  // the first cell.
  if (row != nullptr) *row = 0;
  if (column != nullptr) *column = 0;
  return 0;
}

bool table_column_selected(DBHandle c, int column) {
  const Ints selected(c, UI_selected_columns_Attr);
  // The search needs the selected columns in ascending order, which table_select_column keeps
  // whenever it writes them.
  return std::binary_search(selected.at, selected.at + selected.n, column);
}

bool position_inside(DBHandle c, int position) {
  if (position < 0) return false;
  // A position carries its kind in the bits above the index: a row header, a column header or,
  // with none set, a cell. In a table of 3 rows and 4 columns, cell 11 is inside and 12 is not,
  // and kRowBit with index 3 is outside.
  const int index = position & kIndexMask;
  switch (position & ~kIndexMask) {
    case kRowBit: return index < row_count(c);
    case kColumnBit: return index < column_count(c);
    case 0: return index < row_count(c) * column_count(c);
    default: return false;
  }
}

}  // namespace tbl
