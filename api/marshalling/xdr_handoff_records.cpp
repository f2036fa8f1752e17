// Written by hand in the form the API generator emits: the records of the
// session-start and hand-off functions, each a chain of fields in travel
// order that stops at the first field that fails.
#include "zelmarshal/zel_handoff_records.h"

#include "xdr_internal.h"

using namespace zelxdr;

namespace {

int handoff_fail() { return xdr_zeldev_fail(); }

bool handoff_int(XDR* x, int32_t* v) { return xdr_int(x, v) != 0; }
bool handoff_enum(XDR* x, int32_t* v) { return xdr_int(x, v) != 0; }
bool handoff_handle(XDR* x, uint32_t* v) { return xdr_opaque_handle(x, v) != 0; }
bool handoff_wstr(XDR* x, char16_t** v) { return xdr_wchar_str_alloc(x, v) != 0; }
bool handoff_cstr(XDR* x, char** v) { return xdr_char_str_dyn(x, v) != 0; }

int handoff_cstr_element(XDR* x, void* slot) { return xdr_char_str_dyn(x, static_cast<char**>(slot)); }

int handoff_done(bool ok) { return ok ? 1 : handoff_fail(); }

}  // namespace

int xdr_ZelStatusInt(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelStatusInt*>(record);
  return handoff_done(handoff_enum(xdrs, &r->status) && handoff_int(xdrs, &r->value));
}

// Fields 3 and 4 are the executable's path and the text root: wide strings,
// as the callers read them (the older table names a reference record there).
int xdr_zeldev_pass_zeldevdat_info_out(XDR* xdrs, void* record) {
  auto* r = static_cast<zeldev_pass_zeldevdat_info_out*>(record);
  return handoff_done(handoff_wstr(xdrs, &r->first_path) && handoff_wstr(xdrs, &r->second_path) &&
                      handoff_wstr(xdrs, &r->executable) && handoff_wstr(xdrs, &r->text_root) &&
                      handoff_int(xdrs, &r->first) && handoff_int(xdrs, &r->second) &&
                      handoff_int(xdrs, &r->status));
}

int xdr_zeldev_pass_version_info_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}
int xdr_zeldev_pass_version_info_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}

int xdr_get_zeld_port_info_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}
int xdr_get_zeld_port_info_out(XDR* xdrs, void* record) {
  auto* r = static_cast<get_zeld_port_info_out*>(record);
  return handoff_done(xdr_char_str_any(xdrs, &r->host) != 0 && handoff_int(xdrs, &r->port));
}

int xdr_ZelMdlNameGet_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_handle(xdrs, static_cast<uint32_t*>(record)));
}
int xdr_ZelMdlNameGet_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelMdlNameGet_out*>(record);
  return handoff_done(xdr_ZelName(xdrs, r->name) != 0 && handoff_enum(xdrs, &r->status));
}

int xdr_ZelMdlTypeGet_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_handle(xdrs, static_cast<uint32_t*>(record)));
}
int xdr_ZelMdlTypeGet_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelMdlTypeGet_out*>(record);
  return handoff_done(handoff_enum(xdrs, &r->type) && handoff_enum(xdrs, &r->status));
}

int xdr_ZelWindowCurrentSet_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}
int xdr_ZelWindowCurrentSet_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelObjectwindowCreate_in(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelObjectwindowCreate_in*>(record);
  return handoff_done(xdr_ZelName(xdrs, r->name) != 0 && handoff_enum(xdrs, &r->type));
}

int xdr_zel_get_language_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}

int xdr_zel_get_value_disp_mode_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}

int xdr_zel_get_startup_mode_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}

int xdr_zel_notify_on_svr_exit_in(XDR* xdrs, void* record) {
  auto* r = static_cast<zel_notify_on_svr_exit_in*>(record);
  return handoff_done(handoff_int(xdrs, &r->flag) && handoff_cstr(xdrs, &r->server));
}

int xdr_zel_notify_on_svr_exit_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelvoRunmode_out(XDR* xdrs, void* record) { return xdr_ZelStatusInt(xdrs, record); }

int xdr_ZelMdlDisplay_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_handle(xdrs, static_cast<uint32_t*>(record)));
}
int xdr_ZelMdlDisplay_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelMdlWindowGet_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_handle(xdrs, static_cast<uint32_t*>(record)));
}
int xdr_ZelMdlWindowGet_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelMdlWindowGet_out*>(record);
  return handoff_done(handoff_enum(xdrs, &r->status) && handoff_int(xdrs, &r->window_id));
}

int xdr_ZelWindowActivate_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}
int xdr_ZelWindowActivate_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelMdlLoad_in(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelMdlLoad_in*>(record);
  return handoff_done(xdr_ZelPathMax(xdrs, r->path) != 0 && handoff_enum(xdrs, &r->type) &&
                      handoff_enum(xdrs, &r->flag));
}
int xdr_ZelMdlLoad_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelMdlLoad_out*>(record);
  return handoff_done(handoff_enum(xdrs, &r->status) && handoff_handle(xdrs, &r->model));
}

int xdr_ZelWindowBrowserSizeSet_in(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelWindowBrowserSizeSet_in*>(record);
  return handoff_done(handoff_int(xdrs, &r->window_id) && xdr_double(xdrs, &r->size) != 0);
}
int xdr_ZelWindowBrowserSizeSet_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelWindowURLShow_in(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelWindowURLShow_in*>(record);
  return handoff_done(handoff_int(xdrs, &r->window_id) && handoff_wstr(xdrs, &r->url));
}
int xdr_ZelWindowURLShow_out(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}

int xdr_ZelWordsizeSwap_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_int(xdrs, static_cast<int32_t*>(record)));
}
int xdr_ZelWordsizeSwap_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelWordsizeSwap_out*>(record);
  return handoff_done(handoff_enum(xdrs, &r->status) && handoff_int(xdrs, &r->value));
}

// The session gives its version text up once it is sent.
int xdr_ZelvoDisplayversionGet_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelvoDisplayversionGet_out*>(record);
  if (!handoff_enum(xdrs, &r->status) || !handoff_cstr(xdrs, &r->version)) return handoff_fail();
  if (encoding(xdrs)) {
    XDR release{};
    release.x_op = XDR_FREE;
    xdr_ZelvoDisplayversionGet_out(&release, record);
  }
  return 1;
}

int xdr_ZelRunmodeGet_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelRunmodeGet_out*>(record);
  return handoff_done(handoff_int(xdrs, &r->status) && handoff_int(xdrs, &r->mode));
}

int xdr_ZelToolkitUnicodeencodingIsEnabled_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelToolkitUnicodeencodingIsEnabled_out*>(record);
  return handoff_done(handoff_int(xdrs, &r->status) && handoff_enum(xdrs, &r->enabled));
}

int xdr_ZelTK_AppUnicodeencoding_Set_in(XDR* xdrs, void* record) {
  return handoff_done(handoff_enum(xdrs, static_cast<int32_t*>(record)));
}
int xdr_ZelTK_AppUnicodeencoding_Set_out(XDR* xdrs, void* record) {
  auto* r = static_cast<ZelTK_AppUnicodeencoding_Set_out*>(record);
  if (!handoff_int(xdrs, &r->status) || !handoff_enum(xdrs, &r->encoding) ||
      !handoff_int(xdrs, &r->count)) {
    return handoff_fail();
  }
  // A negative count is no list: refused before it sizes anything.
  if (!freeing(xdrs) && r->count < 0) return handoff_fail();
  auto* count = reinterpret_cast<uint32_t*>(&r->count);
  void** names = reinterpret_cast<void**>(&r->names);
  return handoff_done(
      xdr_array_vrq_counted(xdrs, names, count, sizeof(char*), handoff_cstr_element) != 0);
}

