// The session module's table: the API library's public functions.
#include "launcher/qsv_api_binding.h"

#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_mm_client.h"

extern "C" __attribute__((visibility("default"))) const qsvSessionApi* qsvSessionModuleApi() {
  static constexpr qsvSessionApi kApi{
      .connect = qsvConnectSession,
      .to_wide = ZelCharstringToWidestring,
      .window_current_get = ZelWindowCurrentGet,
      .window_browser_size_set = ZelWindowBrowserSizeSet,
      .window_url_show = ZelWindowURLShow,
      .mdl_load = ZelMdlLoad,
      .mdl_window_get = ZelMdlWindowGet,
      .mdl_name_get = ZelMdlNameGet,
      .mdl_type_get = ZelMdlTypeGet,
      .objectwindow_create = ZelObjectwindowCreate,
      .window_current_set = ZelWindowCurrentSet,
      .mdl_display = ZelMdlDisplay,
      .window_activate = ZelWindowActivate,
      .disconnect = qsvDisconnectSession,
      .release = comm_layer_shutdown,
  };
  return &kApi;
}
