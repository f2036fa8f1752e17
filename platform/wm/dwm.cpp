// "dwmapi.dll": desktop composition as the X server's compositing manager
// gives it (the presenter follows the manager's selection).
#include <cstring>
#include <vector>

#include "plat/dwmapi.h"
#include "plat/window.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
  if (enabled == nullptr) return E_INVALIDARG;
  // The presenter's display: a process that shows nothing composes nothing.
  *enabled = present::composited() ? TRUE : FALSE;
  return S_OK;
}

FARPROC plat::dwmapi_export(const char* name) {
  if (name != nullptr && std::strcmp(name, "DwmIsCompositionEnabled") == 0)
    return reinterpret_cast<FARPROC>(&DwmIsCompositionEnabled);
  return nullptr;
}

namespace present {

// As a desktop tells every top-level window, without waiting for any.
void composition_changed() {
  std::vector<HWND> tops;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    tops = m.tops;
  }
  for (HWND top : tops) SendNotifyMessageW(top, WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

}  // namespace present
