// Paired attribute arrays: a name array and the arrays whose element i
// belongs to name i, and the check that a parsed resource keeps their
// counts equal.
#pragma once

#include "uiresources/restext.h"

/// The companions of a name array (attribute id) on a class: their number,
/// their ids in *out; -1 when id names no name array.
int _ui_array_companions(const char* class_name, int name_id, const int** out);
/// Checks every parsed component of the chain and, depth first, the
/// components of containers: a companion whose count differs from its name
/// array's is printed to the error stream; 0, or -1 after a mismatch.
int _ui_check_array_counts(const ui_res_node* components);
