// What the generated callback rows name besides their records.
#include "zelxdr/zel_callback_rows.h"

int zel_cb_left_out(XDR*, void*) { return xdr_zeldev_fail(); }
