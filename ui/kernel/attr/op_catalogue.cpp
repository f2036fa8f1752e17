// The operation catalogue: every public operation with its argument codes.
#include "uikernel/operations.h"
#include "uikernel/op_ids.h"

namespace {

constexpr ui_op_def kCatalogue[] = {
#define UI_OP_ROW(id, name, ...) {id, #name, {__VA_ARGS__}},
    UI_OP_CATALOGUE(UI_OP_ROW)
#undef UI_OP_ROW
};
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == UI_OP_CATALOGUE_ROWS);

}  // namespace

const ui_op_def* _ui_krn_op_catalogue() { return kCatalogue; }
