// Wide text (UTF-16) checked as Unicode, and native text read into wide
// text with a substitute for what does not convert. Buffer forms with the
// contract of the conversion table (intl/conv.h): a null destination only
// counts; capacity 0 with a non-empty source is 35; a destination without
// room for the text and its terminator 68; 368 for what cannot convert.
#pragma once

#include "plat/types.h"

/// A lone surrogate becomes the substitute unit (0 refuses it: 368) and
/// sets the lossy flag (cleared first; may be null).
int btk_wide_to_unicode(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                        int subst, int* lossy);
/// A lone surrogate is refused (368).
int btk_unicode_to_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len);
/// Native text (the running mode's encoding) to wide text; each bad or
/// unmappable sequence becomes the substitute unit (0: U+FFFD).
int btk_narrow_to_wide_lossy(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             int subst, int* lossy);
