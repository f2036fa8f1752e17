// The invisible-pick switch. Toolkit thread only.
#pragma once

/// The invisible-pick mode, decided once (UI_INVISIBLE_PICK overrides).
int _ui_invisible_pick_mode(int default_mode);
int _ui_invisible_pick();
