// The holder views of the windowless display mode: a view per child window
// of a class that hosts an application's children, painting the background
// the child draws on.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/view_tree.h"

/// A holder view of c inside parent, stored in *out; 0, -1 when the view
/// cannot be made. No parent view: *out is null and the answer 0.
int _ui_view_create_holder(DBHandle c, ui_view_t* parent, void** out);
/// Gives the holder its rect (x, y, width, height; null keeps it), shows it
/// once it has an area and stacks it just above `above`; 0.
int _ui_view_place_holder(DBHandle c, void* holder, void* above, const int* rect);
