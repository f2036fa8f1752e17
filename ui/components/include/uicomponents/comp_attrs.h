// Attribute access by id that the component classes share: a value that
// the component may lack, read with a fallback or left alone when stored,
// and the component's path for messages. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"

namespace comp {

bool has(DBHandle c, int attribute);
/// The attribute as an int, fallback when the component lacks it.
int get(DBHandle c, int attribute, int fallback = 0);
/// Stores an int (or text, Void word); 0, or -1 when the component lacks it.
int put(DBHandle c, int attribute, intptr_t value);
/// "owner@device" for messages ("" when it has none).
const char* path(DBHandle c);
const char* text(DBHandle c, int attribute);
const char16_t* wtext(DBHandle c, int attribute);

}  // namespace comp
