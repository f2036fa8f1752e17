// A command's icon, a dashboard page's options, a popup menu's id and name
// and a component's position: the stubs whose bodies say more than a row.
#include "zelstubs/zel_command_stubs.h"

#include <cstring>

#include "coreservices/coreutil.h"
#include "rtlcore/memmgr.h"
#include "zelmarshal/zel_callback_registry.h"
#include "ctwcfun/oldconv.h"
#include "ctwcfun/wstrfun.h"
#include "zelapi/zel_launcher_api.h"
#include "zel_gen_records.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelmarshal/zel_xdr_gen2_rows.h"
#include "zelstubs/zel_session_start.h"
#include "stub_carry.h"

// The local text-file loader (zelapi/zel_local.h, whose types the generated
// records declare as well).
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);

namespace {

constexpr int kIconTextFile = 7;
// The wide copy of the icon's name: one character per byte and the terminator.
constexpr size_t kIconChars = 82;
// The wide copy of a dashboard page's resource file.
constexpr size_t kResourceChars = 260;
// Sessions up to this release take a popup menu's name from a buffer of the
// record and give it back in one.
constexpr int kPopupNameInBuffer = 272005410;

zel_text_file_loader g_loader = zeldev_load_text_file;

}  // namespace

zel_text_file_loader zel_set_text_file_loader(zel_text_file_loader loader) {
  const zel_text_file_loader old = g_loader;
  g_loader = loader != nullptr ? loader : zeldev_load_text_file;
  return old;
}

int ZelCmdIconSet_clnt(uint32_t command, const char* icon) {
  if (icon == nullptr || std::strlen(icon) >= kIconChars) return ZEL_TK_BAD_INPUTS;
  char16_t wide[kIconChars];
  if (str_to_wstr(wide, icon) == nullptr) return ZEL_TK_BAD_INPUTS;
  if (g_loader(wide, kIconTextFile) != 0) return ZEL_TK_GENERAL_ERROR;
  ZelCmdIconSet_in in{};
  const char16_t* dir = get_frnpgm_resource_dir();
  if (dir != nullptr) safe_wcsncpy(in.f3, dir, 260);  // the record's directory field
  in.f1 = command;
  safe_strncpy(in.f2, icon, 81);
  int32_t status = 0;
  if (!zel_stub_carry(2577, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

namespace {

// A resource file named by the caller, loaded as a text file: its load
// status (0 for none), or -1 when the loader fails, -2 for a name the wide
// buffer cannot hold.
int load_resource(const char* resource, int32_t* load_status) {
  *load_status = 0;
  if (resource == nullptr) return ZEL_TK_NO_ERROR;
  // a UTF-8 name takes no more UTF-16 units than bytes
  if (std::strlen(resource) >= kResourceChars) return ZEL_TK_BAD_INPUTS;
  char16_t wide[kResourceChars];
  if (str_to_wstr(wide, resource) == nullptr) return ZEL_TK_BAD_INPUTS;
  *load_status = g_loader(wide, kIconTextFile);
  return *load_status != 0 ? ZEL_TK_GENERAL_ERROR : ZEL_TK_NO_ERROR;
}

void copy_resource_dir(char16_t* field) {
  const char16_t* dir = get_frnpgm_resource_dir();
  if (dir != nullptr) safe_wcsncpy(field, dir, kResourceChars);
}

// The two navigator pane entries: name, file, third text, load status and
// directory.
template <class Record, class Third>
int pane_add(int function, const char* name, const char* file, Third third) {
  if (name == nullptr) return ZEL_TK_BAD_INPUTS;
  Record in{};
  const int loaded = load_resource(file, &in.load_status);
  if (loaded != ZEL_TK_NO_ERROR) return loaded;
  copy_resource_dir(in.resource_dir);
  safe_strncpy(in.name, name, sizeof in.name);
  in.file = const_cast<char*>(file);
  third(in);
  int32_t status = 0;
  if (!zel_stub_carry(function, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

}  // namespace

int ZelUIDashboardpageoptionsAlloc_clnt(const char* device, const char* resource, uint32_t page, uint32_t* options) {
  ZelUIDashboardpageoptionsAlloc_in in{};
  in.f1 = const_cast<char*>(device);
  in.f2 = const_cast<char*>(resource);
  in.f3 = page;
  if (options == nullptr) return ZEL_TK_BAD_INPUTS;
  const int loaded = load_resource(resource, &in.f4);
  if (loaded != ZEL_TK_NO_ERROR) return loaded;
  copy_resource_dir(in.f5);
  ZelUIDashboardpageoptionsAlloc_out out{};
  if (!zel_stub_carry(3711, &in, &out)) return ZEL_TK_COMM_ERROR;
  *options = out.f2;
  return out.status;
}

int ZelNavigatorpaneBrowserAdd_clnt(const char* name, const char* file, const char16_t* url) {
  return pane_add<ZelNavigatorpaneBrowserAdd_in>(
      6324, name, file, [url](ZelNavigatorpaneBrowserAdd_in& in) { in.url = const_cast<char16_t*>(url); });
}

int ZelNavigatorpanePHolderAdd_clnt(const char* name, const char* file, const char* layout) {
  return pane_add<ZelNavigatorpanePHolderAdd_in>(
      6327, name, file, [layout](ZelNavigatorpanePHolderAdd_in& in) { in.layout = const_cast<char*>(layout); });
}

int ZelSelectExternalhighlightRegister_clnt(const ZelSelectExternalCallbackRecord* record) {
  ZelSelectExternalhighlightRegister_in in{};
  if (record != nullptr) {
    auto* block = static_cast<ZelSelectExternalhighlightRegister_in_1*>(getmem(sizeof *in.f1));
    if (block == nullptr) return ZEL_TK_GENERAL_ERROR;
    register_call_callback(record->functions[0], &block->f1, record->data);
    register_call_callback(record->functions[1], &block->f2, record->data);
    register_call_callback(record->functions[2], &block->f3, record->data);
    in.f1 = block;
  }
  int32_t status = 0;
  const bool carried = zel_stub_carry(6544, &in, &status);
  // the registrations stay; the block is the stub's own on every path
  if (in.f1 != nullptr) freemem(in.f1);
  return carried ? status : ZEL_TK_COMM_ERROR;
}

int ZelPopupmenuIdGet_clnt(const char* name, int32_t* id) {
  if (name == nullptr || id == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelPopupmenuIdGet_in in{};
  in.name = const_cast<char*>(name);
  // an older session reads the buffer: a name it cannot hold is refused
  if (get_cur_frnpgm_version() <= kPopupNameInBuffer) {
    if (std::strlen(name) >= sizeof in.name_storage) return ZEL_TK_BAD_INPUTS;
    safe_strncpy(in.name_storage, name, sizeof in.name_storage);
  }
  ZelPopupmenuIdGet_out out{};
  if (!zel_stub_carry(2999, &in, &out)) return ZEL_TK_COMM_ERROR;
  *id = out.f2;
  return out.status;
}

int ZelPopupmenuNameGet_clnt(int32_t id, char** name) {
  if (name == nullptr) return ZEL_TK_BAD_INPUTS;
  int32_t in = id;  // the argument record: the one word
  ZelPopupmenuNameGet_out out{};
  if (!zel_stub_carry(3000, &in, &out)) return ZEL_TK_COMM_ERROR;
  // an older session's name lies in the call's own record: the caller gets
  // an allocated copy, as a newer session's reply gives one
  *name = out.name == out.name_storage ? str_dup(out.name_storage) : out.name;
  return out.status;
}

int ZelAsmcompPositionSet_clnt(const ZelAsmcomppath* path, const ZelModelitem* item, const double (*matrix)[4]) {
  if (item == nullptr || matrix == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelAsmcompPositionSet_in in{};
  in.path = const_cast<ZelAsmcomppath*>(path);
  in.item = *item;
  std::memcpy(in.matrix, matrix, sizeof in.matrix);
  int32_t status = 0;
  if (!zel_stub_carry(2560, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}
