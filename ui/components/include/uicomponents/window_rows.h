// Rows the basic components install for the back end, which cannot see the
// resource layer's playback table, and the kernel's way to a component's
// window.
#pragma once

#include "uikernel/db.h"
#include "uiresources/playback_upcalls.h"

/// Trail playback's window-system rows: a display present, the replay
/// hook, window units and pixels, and what the end of a trail resumes
/// (timers, redraw, focus); the ghost-session row null.
ui_playback_upcalls _ui_components_playback_rows();
/// The component's main window (operation get_comp_dep_info), or null.
void* _ui_components_comp_window(DBHandle component);
