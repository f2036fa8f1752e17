// What recording, playback and the data forms share among themselves.
#pragma once

#include <string>

#include "plat/types.h"
#include "uikernel/attrcore.h"
#include "uikernel/db.h"
#include "uikernel/op_ids.h"
#include "uiresources/trail.h"

/// The failed-line switch of the settings (1 until a ghost player clears it).
int trl_failed_line_switch();
/// Forgetting the parts' own settings.
void trl_record_reset();
void trl_play_reset();
void trl_data_reset();
/// A component's key name, "" when it has none.
std::string trl_name(DBHandle key);
/// The quoted form of a narrow name (" `name`" with escapes), as wide text.
std::u16string trl_quoted(const char* name);
/// Calls the bound "mapkey_wconcat" when concatenation is on.
void trl_mapkey_concat(const WCHAR* text, int flag);
/// Puts the line ending: terminator (when set), line feed.
void trl_put_line_end();
/// Tutorial mode shows the action through replay_action with the
/// values the reader took from the line after it; 0, or -1.
template <typename... Values>
int trl_show(DBHandle component, int action, Values... values) {
  return _ui_krn_class_do_operation(component, UI_replay_action_Op, action, values...) == 0 ? 0
                                                                                            : -1;
}
/// The class's write_trail_data and read_trail_data through the kernel.
int trl_class_write(DBHandle component, int action);
int trl_class_read(DBHandle component, int action, const WCHAR** cursor);
