// The Tab's balanced button rows: how many buttons go into each row of a
// strip of a given row count. Pure arithmetic on the buttons' minimum
// lengths, shared by the Tab's layout and its benchmark.
#pragma once

#include <span>

namespace tabrows {

/// Splits the buttons, in item order, into `rows` non-empty rows and writes
/// the number of buttons of each row to out[0 .. rows-1]. The rows chosen
/// have the smallest longest row, then the smallest difference between the
/// longest and the shortest, then the most buttons in the earliest rows.
/// Such rows are taken only when they are shorter than avail, or as long
/// with a shorter shortest row; otherwise every button but one per row goes
/// into the first row. False, and out untouched, for rows outside 1 ..
/// lengths.size().
bool best_rows(std::span<const int> lengths, int rows, int avail, int* out);

}  // namespace tabrows
