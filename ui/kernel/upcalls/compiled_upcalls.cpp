// The compiled images' upcall table; a row no owner installed is null.
#include "uikernel/compiled_upcalls.h"

UI_UPCALL_DEFINE(db_compiled_upcalls, UI_COMPILED_UPCALL_LIST)
