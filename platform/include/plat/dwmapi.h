// The desktop window manager's functions: "dwmapi.dll", a module of
// platform/ itself that LoadLibrary and GetProcAddress answer, as
// "uxtheme.dll" is. Desktop composition is on while an X compositing
// manager owns the screen's _NET_WM_CM_S<n> selection; every top-level
// window is told (WM_DWMCOMPOSITIONCHANGED) when one comes or goes.
#pragma once

#include "plat/error.h"
#include "plat/types.h"

constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;

/// S_OK and whether composition is on (FALSE while the presenter does not
/// run);
/// E_INVALIDARG for a null flag.
HRESULT DwmIsCompositionEnabled(BOOL* enabled);

namespace plat {
/// The module's function of that name; null for one it does not have.
FARPROC dwmapi_export(const char* name);
}  // namespace plat
