// The image layer's upcall table and its neutral answers.
#include "uikernel/styles_upcalls.h"

#include <cstring>
#include <initializer_list>

#include "plat/gdi.h"

namespace {

int ui_neutral_image_load(const char* /*name*/, int /*path*/) { return -1; }
int ui_neutral_image_has_alpha(const char* /*name*/, int /*path*/) { return 0; }
int ui_neutral_cursor_load(const char* /*name*/, int /*flags*/) { return -1; }
int ui_neutral_image_hot_spot(const char* /*name*/) { return -1; }
// Any of the three outputs may be null. Those given are cleared before the refusal, so a caller
// that overlooks the -1 finds null and not a leftover handle.
int ui_neutral_take_natives(const char* /*name*/, void** image, void** mask, void** extra) {
  for (void** out : {image, mask, extra}) {
    if (out != nullptr) *out = nullptr;
  }
  return -1;
}
int ui_neutral_image_refresh() { return 0; }
int ui_neutral_html_event(DBHandle /*component*/, int /*action*/, int /*x*/, int /*y*/) { return 0; }
int ui_neutral_html_clear_hover(int /*x*/, int /*y*/) { return 0; }
// The name is ignored and the answer is the system arrow. It is a shared system cursor, so the
// caller must not destroy it.
void* ui_neutral_cursor_by_name(const char* /*name*/) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)); }

// The parts the basic components name, with the button parts' fixed ids.
struct part_name {
  const char* name;
  int id;
};
// The ids are not consecutive (1 is followed by 3, 3 by 9), so an id is no index into this table
// and has to be looked up through the rows.
constexpr part_name kParts[] = {
    {"PushButton", 0}, {"DefaultButton", 1}, {"ToolButton", 3}, {"SplitButton", 9}, {"SplitDefaultButton", 16},
    {"SplitToolButton", 23}, {"MenuButton", 30}, {"LayoutBody", 100}, {"Layout", 101}, {"TitleBar", 102},
    {"MaxTitleBar", 103}, {"InactiveTitleBar", 104}, {"InactiveMaxTitleBar", 105}, {"Status", 106},
    {"SeparatorHorz", 107}, {"SeparatorVert", 108}, {"MenuSeparator", 109}, {"ToolBarHorzSeparator", 110},
    {"ToolBarVertSeparator", 111}, {"Title", 112}, {"MaxTitle", 113}, {"InactiveTitle", 114},
    {"InactiveMaxTitle", 115}, {"CloseButton", 116}, {"InactiveCloseButton", 117}, {"MinButton", 118},
    {"InactiveMinButton", 119}, {"MaxButton", 120}, {"InactiveMaxButton", 121}, {"RestoreButton", 122},
    {"InactiveRestoreButton", 123}, {"HelpButton", 124}, {"InactiveHelpButton", 125}, {"CloseButtonLeft", 126},
    {"InactiveCloseButtonLeft", 127}, {"MinButtonLeft", 128}, {"InactiveMinButtonLeft", 129},
    {"MaxButtonLeft", 130}, {"InactiveMaxButtonLeft", 131}, {"RestoreButtonLeft", 132},
    {"InactiveRestoreButtonLeft", 133}, {"HelpButtonLeft", 134}, {"InactiveHelpButtonLeft", 135}};

// The whole name must match, case included: "ToolButton" gives 3, "toolbutton" gives -1. The
// failure cannot be 0, because that is the id of "PushButton".
int ui_neutral_part_by_name(const char* name) {
  if (name == nullptr) return -1;
  for (const part_name& p : kParts) {
    if (std::strcmp(p.name, name) == 0) return p.id;
  }
  return -1;
}

// Set by _ui_caption_set_measure. While it is null, captions are laid out as if their text had no
// size.
ui_caption_measure_fn g_measure = nullptr;

// Computes the caption's size from its text and margins. With a text of 40 by 13 and margins {4,
// 2, 6, 3} the width is 40 + 4 + 6 = 50 and the height 13 + 2 + 3 = 18.
int ui_neutral_caption_layout(ui_caption_t* caption, int /*flags*/) {
  if (caption == nullptr) return -1;
  int w = 0, h = 0;
  // The tests run left to right, so the label is read only when it exists and measured only when
  // it is not empty. A nonzero answer of the measure function is a failure, and sizes it may have
  // half written are dropped.
  if (g_measure != nullptr && caption->label != nullptr && caption->label[0] != 0 &&
      g_measure(caption->font, caption->label, &w, &h) != 0) {
    w = h = 0;
  }
  caption->text_width = w;
  caption->text_height = h;
  caption->image_width = caption->image_height = 0;
  caption->width = w + caption->margins[0] + caption->margins[2];
  caption->height = h + caption->margins[1] + caption->margins[3];
  return 0;
}
int ui_neutral_caption_draw(void* /*gc*/, ui_caption_t* /*caption*/, int /*flags*/) { return 0; }
int ui_neutral_draw_part(void*, int, int, int, const int*, const int*, void*) { return 0; }
int ui_neutral_margins(int /*style*/, int /*part*/, int* margins) {
  if (margins != nullptr) margins[0] = margins[1] = margins[2] = margins[3] = 0;
  return 0;
}
int ui_neutral_defines(int /*style*/, int /*part*/, int /*state*/) { return 0; }
int ui_neutral_window_shape(void*, int, int, int, const int*) { return -1; }
// The size output stays unwritten, so the -1 has to be tested before the size is used.
int ui_neutral_part_size(int /*style*/, int /*part*/, int* /*size*/) { return -1; }
int ui_neutral_part_flag(int /*style*/, int /*part*/, int /*state*/) { return 1; }
int ui_neutral_get_int(int /*style*/, int /*part*/, int /*property*/) { return 0; }
int ui_neutral_part_background(int /*style*/, int /*part*/, int /*state*/) { return -1; }
// The caller gets its own font back, so it can use the result without a test for a missing metric.
DBHandle ui_neutral_metric(int /*style*/, int /*part*/, DBHandle font) { return font; }
int ui_neutral_transition(int, int, int, int, int) { return 0; }
// Frame changes of animated images.
int ui_neutral_image_watch(const char* name, ui_image_frame_fn, void*, void*) {
  // A missing or empty name is refused; for other names the call succeeds, but the frame function
  // is not kept and will not be called from here.
  return name == nullptr || name[0] == '\0' ? -1 : 0;
}

}  // namespace

UI_UPCALL_DEFINE(ui_styles_upcalls, UI_STYLES_UPCALL_LIST)

#define UI_STYLES_UPCALL_FORWARD(result, name, params, args, fallback) \
  result name params { return ui_styles_upcalls_in_place.name args; }
UI_STYLES_UPCALL_LIST(UI_STYLES_UPCALL_FORWARD)
#undef UI_STYLES_UPCALL_FORWARD

void _ui_caption_set_measure(ui_caption_measure_fn fn) { g_measure = fn; }
