// The API status table and the two mappings into it.
#include "zelapi/zel_local.h"

const ZelStatusRow zel_status_table[ZEL_STATUS_ROWS] = {
#define ZEL_TK_STATUS_ROW(code, name) {code, #name},
    ZEL_TK_STATUS_LIST(ZEL_TK_STATUS_ROW)
#undef ZEL_TK_STATUS_ROW
};

int zel_status_from_internal(int status) {
  switch (status) {
    case 0: return ZEL_TK_NO_ERROR;
    case -1: return ZEL_TK_NOT_EXIST;
    case 4: return ZEL_TK_E_NOT_FOUND;
    case 9: return ZEL_TK_CANT_OPEN;
    case 13: return ZEL_TK_NOT_IMPLEMENTED;
    case 26: return ZEL_TK_ABORT;
    case 28: return ZEL_TK_INVALID_NAME;
    case 52: return ZEL_TK_INVALID_TYPE;
    case 65: return ZEL_TK_OUT_OF_MEMORY;
    case 89: return ZEL_TK_CANT_ACCESS;
    case 92: return ZEL_TK_BAD_INPUTS;
    case 99:
    case 171: return ZEL_TK_NOT_VALID;
    case 102: return ZEL_TK_NO_CHANGE;
    case 112: return ZEL_TK_INVALID_ITEM;
    case 125: return ZEL_TK_E_FOUND;
    case 127: return ZEL_TK_CANT_WRITE;
    case 137: return ZEL_TK_CONTINUE;
    case 138: return ZEL_TK_USER_ABORT;
    case 323: return ZEL_TK_EMPTY;
    case 329: return ZEL_TK_INVALID_DIR;
    case 367: return ZEL_TK_E_AMBIGUOUS;
    case 370: return ZEL_TK_BAD_CONTEXT;
    case 387: return ZEL_TK_INVALID_FILE;
    case 398: return ZEL_TK_CHECK_LAST_ERROR;
    default: return ZEL_TK_GENERAL_ERROR;
  }
}

int zel_status_from_btk(int status) {
  switch (status) {
    case 0: return ZEL_TK_NO_ERROR;
    case 35:
    case 66:
    case 368: return ZEL_TK_BAD_INPUTS;
    case 68: return ZEL_TK_LINE_TOO_LONG;
    default: return ZEL_TK_GENERAL_ERROR;
  }
}
