// Private to the Win32 entry points (and their tests).
#pragma once

/// Forgets the operating-system version record made on the first call of
/// btk_get_version_ex; the next call makes it again. For tests that change
/// the version the platform reports.
void btk_forget_version();
