// The obsolete entries: nothing is called, nothing is kept.
#include "zelapi/zel_local.h"

extern "C" {

int ZelObsoleteEntry1(void) { return ZEL_TK_OBSOLETE_FUNC; }
int ZelObsoleteEntry2(void) { return ZEL_TK_OBSOLETE_FUNC; }
int ZelObsoleteEntry3(void) { return ZEL_TK_OBSOLETE_FUNC; }
int ZelObsoleteEntry4(void) { return ZEL_TK_OBSOLETE_FUNC; }

}  // extern "C"
