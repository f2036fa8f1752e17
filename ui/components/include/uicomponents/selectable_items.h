// The selectable items of a component with named items (List, RadioGroup,
// OptionMenu, Tree), kept twice: SelectableNames by name and
// _SelectableItems as ascending indices into Names. Each routine rebuilds
// one form from the other. Main thread only.
#pragma once

#include "uikernel/db.h"

/// _SelectableItems from SelectableNames: the indices of the names that are
/// items, ascending, without repeats. 0 or -1.
int _ui_names_to_selectable_items(DBHandle component);
/// SelectableNames from _SelectableItems: each index replaced by its item's
/// name (indices that are no item are left out). 0 or -1.
int _ui_selectable_items_to_names(DBHandle component);
