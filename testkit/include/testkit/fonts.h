// Text drawn by the window manager reads the DejaVu faces alone, without
// the system's rules: fontconfig 2.14 loses the pattern of its rejectfont
// rule, which the leak check would report.
#pragma once

namespace zvt {

/// Points fontconfig at a configuration of the DejaVu faces alone. Call
/// before the first font is used; once per process is enough.
void pin_plain_fonts();

}  // namespace zvt
