// Expands BTK_OP_<group>(name) for every wrapped function of the list. The
// includer defines the BTK_OP_ macros of the groups it handles (CHR, OVR,
// OVRV, FIX, FIXV, FIXD); the others expand to nothing. All six are
// undefined again afterwards. No include guard on purpose.
#ifndef BTK_OP_CHR
#define BTK_OP_CHR(name)
#endif
#ifndef BTK_OP_OVR
#define BTK_OP_OVR(name)
#endif
#ifndef BTK_OP_OVRV
#define BTK_OP_OVRV(name)
#endif
#ifndef BTK_OP_FIX
#define BTK_OP_FIX(name)
#endif
#ifndef BTK_OP_FIXV
#define BTK_OP_FIXV(name)
#endif
#ifndef BTK_OP_FIXD
#define BTK_OP_FIXD(name)
#endif
#define BTK_W(field, group, name, result, params, args) BTK_OP_##group(name)
#include "wrappers_list_each.h"
#undef BTK_OP_CHR
#undef BTK_OP_OVR
#undef BTK_OP_OVRV
#undef BTK_OP_FIX
#undef BTK_OP_FIXV
#undef BTK_OP_FIXD
