// The check that a parent neither squeezes nor half hides a child.
// Toolkit thread only.
#pragma once

#include "plat/types.h"
#include "uikernel/db.h"

/// 0 (reported) when the new rectangle is below the child's minimum or
/// straddles an edge of the visible area; else 1.
int _ui_child_can_be_resized(DBHandle parent, const RECT* visible, DBHandle child, const RECT* rect);
