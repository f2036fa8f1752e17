// The whole process environment as one block.
#pragma once

#include "plat/types.h"

/// A copy of the environment taken under the environment lock: "name=value"
/// texts, each ending in a zero, after the last one a further zero. Null
/// when memory runs out. Does not: list drive-letter ("=C:") entries, which
/// do not exist here, or follow later changes (the copy stays as taken).
LPSTR GetEnvironmentStringsA();
/// Frees a block from GetEnvironmentStringsA; FALSE for null.
BOOL FreeEnvironmentStringsA(LPSTR block);
