// What trails ask of the window system and of ghost sessions, which are
// built above the resource layer (see uikernel/upcalls.h). Each row starts
// with the answer of a process without them: no display, nothing replayed,
// every line played here, a unit being one pixel.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "plat/types.h"
#include "uikernel/upcalls.h"

#define UI_PLAYBACK_UPCALL_LIST(X) \
  /* 1 when a display is present (graphics on). */ \
  X(int, display_present, (), (), UI_NEUTRAL(playback_no)) \
  /* 1 while the replay hook reports replaying (mapkey fixers apply). */ \
  X(int, is_replaying, (), (), UI_NEUTRAL(playback_no)) \
  /* The ghost-session player's answer for a line: nonzero to perform it \
     here. */ \
  X(int, ghost_offer_line, (const WCHAR* line), (line), UI_NEUTRAL(playback_offer_line)) \
  /* Window units to pixels and back (x: horizontal). */ \
  X(double, units_to_pixels, (double value, int x), (value, x), UI_NEUTRAL(playback_units)) \
  X(double, pixels_to_units, (double value, int x), (value, x), UI_NEUTRAL(playback_units)) \
  /* After the end of the trail with a display: timers, redraw, focus. */ \
  X(void, resume_after_playback, (), (), UI_NEUTRAL(playback_nothing))

struct ui_playback_upcalls {
  UI_PLAYBACK_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_playback_upcalls)
