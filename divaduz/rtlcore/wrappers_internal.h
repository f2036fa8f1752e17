// Private to rtlcore: the wrapper table itself and the defaults of its slots.
#pragma once

#include <string>

#include "rtlcore/lazy_table.h"
#include "rtlcore/wrappers.h"

// Default implementation of every wrapped function: btk_def_<name>.
#define BTK_W(field, group, name, result, params, args) result btk_def_##name params;
#include "wrappers_list_each.h"

#define BTK_TABLE_SLOTS_CHR(name, result, params) btk_slot<result params> name;
#define BTK_TABLE_SLOTS_2(name, result, params) \
  btk_slot<result params> name;                 \
  btk_slot<result params> name##_base;
#define BTK_TABLE_SLOTS_OVR BTK_TABLE_SLOTS_2
#define BTK_TABLE_SLOTS_OVRV BTK_TABLE_SLOTS_2
#define BTK_TABLE_SLOTS_FIX BTK_TABLE_SLOTS_2
#define BTK_TABLE_SLOTS_FIXV BTK_TABLE_SLOTS_2
#define BTK_TABLE_SLOTS_FIXD BTK_TABLE_SLOTS_2

/// The table: one slot per character-group function, a current slot `name`
/// and a base slot `name_base` for every other one, in field order.
struct btk_wrapper_table {
#define BTK_W(field, group, name, result, params, args) BTK_TABLE_SLOTS_##group(name, result, params)
#include "wrappers_list_each.h"
};

extern btk_wrapper_table btk_wrappers;

/// The start's fill: btk_wrappers_fill_wide and btk_wrappers_init_narrow,
/// then the hooks installed while the run time was not running go on top
/// again.
void btk_wrappers_fill_start();

namespace rtl_wrap {

/// Wide names to native (UTF-8) and back, bytes that are not UTF-8 as
/// U+DC80-U+DCFF (plat::name_to_bytes); false for wide text that is no name
/// (any other lone surrogate).
bool to_native(const WCHAR* text, std::string& out);
bool to_wide(const char* text, std::u16string& out);
/// A malloc'ed copy of wide text (the C run time's allocator), or null.
WCHAR* wide_dup_malloc(const std::u16string& text);
/// Length of a terminated wide text.
size_t wide_len(const WCHAR* text);

/// The one byte, shared by both temporary-name makers, that says whether
/// rand has been seeded (exposed for the tests).
extern unsigned char tempnam_seeded;
/// Most names a temporary-name maker tries before it gives up.
constexpr int kTempnamTries = 1000;
/// The alphabet character for a rand() value: even over the 38 characters
/// whatever RAND_MAX is.
int tempnam_pick(int r);

}  // namespace rtl_wrap
