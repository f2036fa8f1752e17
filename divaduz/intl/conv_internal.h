// Installers of the conversion table, as the parts of the text layer share
// them. Private to this folder.
#pragma once

#include "intl/conv.h"
#include "rtlcore/wrappers.h"

namespace intl {

/// Puts the legacy converters into the table unless that happened before.
void conv_ensure_filled();
/// Puts the lazy starters back into every entry, as before the first fill
/// (intl_forget_start).
void conv_forget_fill();

/// Entries 10 to 13 from the module record's words 9 to 12.
void conv_install_module(btk_w2n_buf_fn w2n_buf, btk_w2n_alloc_fn w2n_alloc, btk_n2w_buf_fn n2w_buf,
                         btk_n2w_alloc_fn n2w_alloc);

/// The conversion fields of an override record (482-489, 502, 503) into
/// entries 0 to 9; a null field leaves its entry as it is. The wrapper
/// table's override installer hands the record on to it.
void conv_install_override(const btk_wrapper_record* record);

}  // namespace intl
