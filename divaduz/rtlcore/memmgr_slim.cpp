// Filler of the slim memory manager's style. The slim manager itself is not
// part of this build: the default manager serves that style until it is.
#include "rtlcore/memmgr.h"

void memmgr_fill_slim() { memmgr_fill_default(); }
