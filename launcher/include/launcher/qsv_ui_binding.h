// The launcher program's binding of its toolkit interface (qsvUiToolkit) to
// the widget toolkit. The toolkit's libraries and the binding live in a
// module of their own beside the program (zelvo_ui.so), loaded only when a
// dialog or a message box must be shown on a display: a start that shows
// none pays nothing for them. Like the session module it shares the
// program's run time, core services and platform layer, whose symbols it
// takes from the program.
#pragma once

#include "launcher/qsvui.h"

/// The module's file name, looked for beside the program.
inline constexpr char kQsvUiModule[] = "zelvo_ui.so";
/// The module's one export: qsvUiModuleToolkit.
inline constexpr char kQsvUiModuleEntry[] = "qsvUiModuleToolkit";

/// In the module: the interface object whose operations forward to the
/// toolkit's public calls.
extern "C" qsvUiToolkit* qsvUiModuleToolkit();

/// In the program: loads the module beside the program and installs its
/// interface object; true once installed. A module that cannot be loaded is
/// logged with the reason: false.
bool qsvLoadUiModule();
