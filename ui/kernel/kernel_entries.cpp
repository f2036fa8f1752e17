// Until the command manager is in place, a component made from its class
// has no names to resolve.
#include "uikernel/kernel_entries.h"

int _ui_krn_resolve_commands(DBHandle /*component*/) { return 0; }
