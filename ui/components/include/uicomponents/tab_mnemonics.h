// The mnemonics of a component's Labels, one per label that marks one:
// registered in or removed from the table that holds the component's
// mnemonics. Shared by the classes that show a row of labelled titles
// (tabs, a menu bar). Main thread only.
#pragma once

#include "uikernel/db.h"

/// Adds (add non-zero) or removes the mnemonic of every label of the
/// component's Labels, from the last to the first; a component without
/// Labels changes nothing. 0, or -1 when the table refused one.
int _ui_tab_set_mnemonics(DBHandle component, int add);
