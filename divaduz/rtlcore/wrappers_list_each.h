// Expands the wrapper list once. The includer defines BTK_W, and BTK_GAP and
// BTK_CONV where it needs them (missing ones expand to nothing); all three
// are undefined again afterwards, so the list can be walked many times.
// No include guard on purpose.
#ifndef BTK_GAP
#define BTK_GAP(first, count)
#endif
#ifndef BTK_CONV
#define BTK_CONV(field, entry, name, result, params)
#endif
#include "rtlcore/wrappers_list.h"
#undef BTK_W
#undef BTK_GAP
#undef BTK_CONV
