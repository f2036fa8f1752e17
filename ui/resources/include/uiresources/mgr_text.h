// Small text and array operations of the resource manager. Main thread only.
#pragma once

#include "uikernel/db.h"

/// The whole file at path (native text) in a new buffer (freemem) with a
/// terminating zero, *size bytes before it; null after a line on the error
/// stream when the file cannot be opened.
char* _ui_read_text_file(const char* path, int* size = nullptr);
/// Empties (or adds empty) the Names, Labels, ItemImage and ItemHelpText
/// arrays of key, their handles in out[0..3], and empties the item colour
/// arrays that exist; 0, or -1 after a message.
int clean_arrays(DBHandle key, DBHandle out[4]);
