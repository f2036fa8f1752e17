// Until the command manager and the instance set-up are in place, a
// component made from its class has no names to resolve and no instance
// data to set up.
#include "uikernel/kernel_entries.h"

int _ui_krn_resolve_commands(DBHandle /*component*/) { return 0; }

int _ui_krn_setup_instance(DBHandle /*component*/, DBHandle /*resource*/, DBHandle /*device*/) {
  return 0;
}
