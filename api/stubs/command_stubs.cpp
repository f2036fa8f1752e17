// A command's icon and a component's position: the two stubs of their area
// whose bodies say more than a row.
#include "zelstubs/zel_command_stubs.h"

#include <cstring>

#include "coreservices/coreutil.h"
#include "ctwcfun/oldconv.h"
#include "zelapi/zel_launcher_api.h"
#include "zel_gen_records.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelstubs/zel_session_start.h"
#include "stub_carry.h"

// The local text-file loader (zelapi/zel_local.h, whose types the generated
// records declare as well).
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);

namespace {

constexpr int kIconTextFile = 7;
// The wide copy of the icon's name: one character per byte and the terminator.
constexpr size_t kIconChars = 82;

}  // namespace

int ZelCmdIconSet_clnt(uint32_t command, const char* icon) {
  if (icon == nullptr || std::strlen(icon) >= kIconChars) return ZEL_TK_BAD_INPUTS;
  char16_t wide[kIconChars];
  if (str_to_wstr(wide, icon) == nullptr) return ZEL_TK_BAD_INPUTS;
  if (zeldev_load_text_file(wide, kIconTextFile) != 0) return ZEL_TK_GENERAL_ERROR;
  ZelCmdIconSet_in in{};
  const char16_t* dir = get_frnpgm_resource_dir();
  if (dir != nullptr) safe_wcsncpy(in.f3, dir, 260);  // the record's directory field
  in.f1 = command;
  safe_strncpy(in.f2, icon, 81);
  int32_t status = 0;
  if (!zel_stub_carry(2577, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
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
