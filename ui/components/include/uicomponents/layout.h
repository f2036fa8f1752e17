// The Layout: the grid container whose engine sizes rows and columns from
// its children and places them; the Dialog uses the engine for its own
// grid. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// The Layout's class set-up (class 11); 0 or -1.
int _ui_layout_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);

/// Mode 0 computes the component's size and minimum from its grid, mode 1
/// places its children in (position, width, height); out_child receives
/// the child whose size change stopped the placement. 0 or -1.
int _ui_adjust_layout(DBHandle component, int mode, const int* position, int width, int height, DBHandle* out_child);

/// Moves r (not resizing it) onto the monitor chosen for the component's
/// rectangle; 0.
int _ui_fit_on_monitor(DBHandle component, const ui_rect_t* rect, ui_rect_t* r);

/// A component's token characters and symbol table.
struct ui_token_info {
  int16_t start, end;
  int count;  // 0 when the two lists differ in length
  char* const* names;
  char* const* images;
};
void _ui_comp_get_token_info(DBHandle component, ui_token_info* out);
