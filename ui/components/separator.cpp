// The Separator: its size from its length in characters and its part's
// thickness, its drawing and its refused late changes.
#include <algorithm>

#include "comp_common.h"
#include "separator_internal.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "uicomponents/separator.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"

using comp::get;
using comp::path;
using comp::put;

namespace {

constexpr int kOrientation = 20, kVisible = 3, kMapped = 43, kHorzOffset = 57, kVertOffset = 58, kAttachLeft = 59,
              kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kWidth = 70, kHeight = 71, kStyleAware = 76,
              kLength = 125, kTopOffset = 214, kBottomOffset = 215, kLeftOffset = 216, kRightOffset = 217,
              kForegroundColor = 210, kBackgroundColor = 211, kCursor = 242, kUserData = 260, kModalOveride = 42,
              kFontName = 307, kFontStyle = 308, kFontSize = 309, kCanReduceWidth = 317, kUseOffsets = 337,
              kCanReduceHeight = 354, kFontClass = 360, kValidDropTypes = 404, kValidDropSite = 405,
              kStyle = 519, kStyleID = 520, kClassParts = 747, kFont = 751;
constexpr int kClassMenuPane = 14, kClassToolBar = 34;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const double kZeroSize = 0.0;

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_attr_default kDefaults[] = {
    {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 0}, {kAttachBottom, 0}, {kHorzOffset, 0}, {kVertOffset, 0},
    {kTopOffset, -1}, {kBottomOffset, -1}, {kLeftOffset, -1}, {kRightOffset, -1}, {kWidth, -1}, {kHeight, -1},
    {kClassParts, 0}, {kCursor, 0}, {kVisible, 1}, {kStyle, 0}, {kStyleAware, 0}, {kStyleID, 0}, {kFontClass, 0},
    {kFont, kNoKey}, {kFontName, 0}, {kFontStyle, 0}, {kFontSize, reinterpret_cast<intptr_t>(&kZeroSize)},
    {kForegroundColor, 21}, {kBackgroundColor, 255}, {kValidDropSite, 1}, {kValidDropTypes, 0},
    {kOrientation, 0}, {kLength, 0}, {kModalOveride, 0}, {kUserData, 0}, {kMapped, 0}, {kUseOffsets, 0},
    {UI_ATTR_LIST_END, 0}};
const int kApplAttrs[] = {kCursor,     kVisible,   kStyle,           kStyleAware,      kFontClass,   kFontName,
                          kFontStyle,  kFontSize,  kForegroundColor, kBackgroundColor, kValidDropSite,
                          kValidDropTypes, kOrientation, kLength,    kModalOveride,    kUserData,    kMapped};
static_assert(std::size(kApplAttrs) == 17);
const int kOperations[] = {2121};
const int kTrailActions[] = {59, 50, 60, 28};

bool in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
DBHandle font_of(DBHandle c) { return static_cast<DBHandle>(get(c, kFont, static_cast<int>(DB_HANDLE_ERROR))); }

void part_size(DBHandle c, int* size) {
  size[0] = size[1] = 0;
  if (_ui_style_get_part_size(get(c, kStyleID), separator_style_part(c), size) != 0) size[0] = size[1] = 0;
}

// ---- Methods --------------------------------------------------------------------------------------

int separator_get_size(DBHandle c, int* size, const void* minimum_out) {
  part_size(c, size);
  const int length = get(c, kLength) * _ui_font_char_width(font_of(c));
  if (get(c, kOrientation) == 1) {
    size[1] = length;
  } else {
    size[0] = length;
    if (_ui_krn_in_popup(c) == 1) size[1] += _ui_font_height(font_of(c)) / 2;
  }
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

}  // namespace

int separator_draw(DBHandle c, void* gc, const void* area) {
  const auto* r = static_cast<const int*>(area);
  const int color = get(c, kBackgroundColor);
  if (color != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, r[0], r[1], r[2], r[3]);
  }
  int part[2] = {};
  part_size(c, part);
  int band[4] = {r[0], r[1], r[2], r[3]};
  if (get(c, kOrientation) == 1) {
    band[0] = r[0] + (r[2] - part[0]) / 2;
    band[2] = part[0];
  } else {
    band[1] = r[1] + (r[3] - part[1]) / 2;
    band[3] = part[1];
  }
  return _ui_style_draw_part(gc, get(c, kStyleID), separator_style_part(c), 0, band, nullptr, nullptr);
}

namespace {

int separator_key_created(DBHandle c, DBHandle /*source*/) {
  if (in_menu(c)) {
    if (get(c, kForegroundColor) == 21) put(c, kForegroundColor, 25);
    if (get(c, kBackgroundColor) == 20) put(c, kBackgroundColor, 24);
    if (get(c, kFontClass) == 0) put(c, kFontClass, 1);
    put(c, kOrientation, 0);
  }
  if (get(c, kUseOffsets) == 0) {
    const int horizontal = get(c, kOrientation) == 0 ? 1 : 0;
    put(c, kAttachLeft, horizontal);
    put(c, kAttachRight, horizontal);
    put(c, kAttachTop, 1 - horizontal);
    put(c, kAttachBottom, 1 - horizontal);
  }
  put(c, kCanReduceWidth, 1);
  put(c, kCanReduceHeight, 1);
  return 0;
}

int separator_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (id == kOrientation && in_menu(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s of a Separator within a MenuPane: %s", _ui_krn_attr_name(c, id),
                  path(c));
    return -1;
  }
  if ((id == kLength || id == kFontName || id == kFontStyle || id == kFontSize || id == kFontClass) && managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing Separator: %s", _ui_krn_attr_name(c, id),
                  path(c));
    return -1;
  }
  return 0;
}

int separator_post_modify(DBHandle c, int id) {
  if (id != kVisible && id != kMapped) return 0;
  const int other = id == kVisible ? kMapped : kVisible;
  if (get(c, id) != 0 && get(c, other) == 0) {
    int size[2] = {};
    separator_get_size(c, size, nullptr);
    _ui_set_component_size(c, size[0], size[1]);
  }
  return _ui_genclass_apply_visibility(c, id);
}

int modified_op(DBHandle c, int id) {
  const separator_ops* ops = separator_platform();
  return ops != nullptr ? ops->modified(c, id) : 0;
}

int separator_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, separator_validate, nullptr, separator_post_modify, modified_op);
}

int separator_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  if (operation != 2121) return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
  if (managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot change the font after managing Separator: %s", path(c));
    return -1;
  }
  const char* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  _ui_comp_update_font(c, name, style, size);
  return 0;
}

int separator_resize(DBHandle c) {
  const separator_ops* ops = separator_platform();
  if (ops == nullptr) return 0;
  if (_ui_krn_is_realized(c) != 1 && ops->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  if (_ui_krn_is_realized(c) != 1) return 0;
  return ops->set_geometry(c, get(c, 749), get(c, 750), get(c, kWidth), get(c, kHeight));
}

int separator_unrealize(DBHandle c) {
  if (const separator_ops* ops = separator_platform(); ops != nullptr && _ui_krn_is_realized(c) == 1) ops->destroy(c);
  _ui_attr_modify_value(c, kClassParts, static_cast<void*>(nullptr));
  return 0;
}

int separator_destroy(DBHandle c) {
  if (const separator_ops* ops = separator_platform(); ops != nullptr && _ui_krn_is_realized(c) == 1) ops->destroy(c);
  const char* cursor = comp::text(c, kCursor);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int separator_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  return 0;
}

int separator_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  const char* cursor = comp::text(c, kCursor);
  if (cursor != nullptr && *cursor != 0) uigc_image_load(c, cursor, 1);
  return 0;
}

}  // namespace

int separator_style_part(DBHandle c) {
  const int parent = _ui_krn_get_class_id(_ui_krn_get_parent(c));
  const char* name = nullptr;
  if (get(c, kOrientation) == 1) {
    name = parent == kClassToolBar ? "ToolBarVertSeparator" : "SeparatorVert";
  } else {
    name = parent == kClassMenuPane ? "MenuSeparator" : parent == kClassToolBar ? "ToolBarHorzSeparator" : "SeparatorHorz";
  }
  return _ui_style_part_by_name(name);
}

int _ui_separator_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_separator_get_methods";
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kOperations, 1);
  if (_ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0) return -1;
  g_super_do_operation = m->do_operation;
  a->init_component = separator_key_created;
  b->init_instance = separator_setup;
  b->create_instance = separator_create;
  m->modify = separator_modify;
  m->do_operation = separator_do_operation;
  m->destroy = separator_destroy;
  m->resize = separator_resize;
  m->get_size = separator_get_size;
  m->unrealize = separator_unrealize;
  m->draw_foreground = separator_draw;
  return 0;
}
