// Start steps of the conversion table and the wrapper table.
//
// The wrapper table over the C library, Win32 and WinSock is filled together
// with its standard streams and per-stream operation records. The conversion
// table belongs to the text layer, which installs its converters when its
// module arrives; until then the table's defaults stand.
#include "rtlcore/stdio_ops.h"
#include "rtlcore_internal.h"

void rtl_step_conversion_table() {}

void rtl_step_wrapper_table() { btk_stdio_setup(); }
