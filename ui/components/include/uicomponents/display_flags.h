// The display flags of a device (_DisplayFlags): bits 0-1 and bits 2-3 are
// two appearance groups (the mnemonic and focus cues a device shows). A
// group that becomes set or clear has the device's components redraw
// their colours. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

/// 1 when both bits of the group are clear on the component's device; 0
/// otherwise, and for an invalid component or one without a device.
int _ui_comp_display_bits01_clear(DBHandle component);
int _ui_comp_display_bits23_clear(DBHandle component);
/// Sets (on) or clears bit 1 or bit 3 of the device's flags; 0, or -1 for
/// an invalid component or one without a device.
int _ui_comp_set_display_bit1(DBHandle component, int on);
int _ui_comp_set_display_bit3(DBHandle component, int on);
