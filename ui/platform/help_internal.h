// The help popup's back ends: one row per display type (initialize,
// terminate, show, hide) and what the state machine keeps for painting.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// Animation kinds of a show.
enum : int { UI_HELP_ANIM_NONE = 2, UI_HELP_ANIM_UP = 3, UI_HELP_ANIM_DOWN = 4 };

/// The style part the popup is drawn as.
constexpr int UI_HELP_STYLE_PART = 192;

struct ui_help_backend {
  int (*initialize)();
  int (*terminate)();
  /// The rectangle is {x, y, width, height} on the screen.
  int (*show)(DBHandle component, int style, int part, int state, const int* rect, int animation);
  int (*hide)(int flag);
};

/// The Win32 popup window ("Help") and the windowless one.
const ui_help_backend* _uint_help_backend();
const ui_help_backend* _ui_help_view_backend();