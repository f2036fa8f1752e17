// The colour choice dialog: picks one colour-table entry, a basic colour or
// one of the eight custom colours, whose red, green and blue the user may
// edit in place; Cancel puts the custom colours back. Also the palette and
// call helpers the RGB selector shares.
#include <cstdint>
#include <string>

#include "color_dialogs_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace colordlg {

namespace {

// An action callback that ends device (data) with the value in data2.
void end_dialog(void* device, void* value) {
  // The callback data arrives as void*, so the exit value is unpacked from the pointer's own bits,
  // the reverse of word().
  ui_exit_device(static_cast<const char*>(device),
                 static_cast<int>(reinterpret_cast<intptr_t>(value)));
}

}  // namespace

// The device pointer itself is stored as the callbacks' data, so the string must live as long as
// the dialog; this dialog passes a constant.
void create_dialog(const char* device, const char* dialog, const char* text, intptr_t cancel, intptr_t ok) {
  ui_create_device_from_string(device, dialog, text);
  ui_set_action(device, device, UI_Close_Action, end_dialog, const_cast<char*>(device), word(cancel));
  ui_set_action(device, "cancel", UI_Activate_Action, end_dialog, const_cast<char*>(device), word(cancel));
  ui_set_action(device, "ok", UI_Activate_Action, end_dialog, const_cast<char*>(device), word(ok));
}

int entry_color(int entry) {
  int color = 0;
  ui_global_do_operation(UI_global_get_color_Op, entry, &color);
  return color;
}

int get_integer(const char* device, const char* component) {
  int value = 0;
  ui_inquire(device, component, UI_integer_Attr, &value, 0);
  return value;
}

void set_integer(const char* device, const char* component, int value) {
  // An equal value causes no ui_modify. When select_entry runs out of channel_changed, the control
  // the user just moved already holds the value and is left alone, while its partner is brought
  // level.
  if (get_integer(device, component) != value)
    ui_modify(device, component, UI_integer_Attr, value, 0);
}

static void drawing_size(const Palette& p, int* width, int* height) {
  ui_inquire(p.device, p.area, UI_drawing_width_Attr, width, UI_drawing_height_Attr, height, 0);
}

void palette_cell(const Palette& p, int width, int height, int row, int column, int out[4]) {
  // Cells repeat every w + 5 pixels from a margin of 2. With width 200 and 8 columns, w is 161 / 8
  // = 20, so column 7 starts at 177 and ends at 197. The gaps and margins leave room for the frame
  // drawn 2 pixels outside a cell.
  const int w = (width - 5 * p.columns + 1) / p.columns;
  const int h = (height - 9) / 2;
  out[0] = 2 + column * (w + 5);
  out[1] = 2 + row * (h + 5);
  out[2] = w;
  out[3] = h;
}

void draw_palette(const Palette& p) {
  int width = 0, height = 0;
  drawing_size(p, &width, &height);
  // Redraw stays off from here until the last call, which turns it on again once the cells and
  // shadows are done.
  ui_modify(p.device, p.area, UI_redraw_Attr, 0, UI_bg_color_Attr, kDefaultColor,
            UI_shadow_style_Attr, 0, 0);
  ui_do_operation(p.device, p.area, UI_clear_area_Op);
  // Room for two rows of eight, so columns must not exceed 8; kBasic fills all 16 places.
  ui_arg_rect cells[16];
  int n = 0;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < p.columns; ++column) {
      int r[4];
      palette_cell(p, width, height, row, column, r);
      cells[n] = ui_arg_rect{r[0], r[1], r[2], r[3]};
      ui_modify(p.device, p.area, UI_fg_color_Attr, entry_color(p.first + row * p.columns + column),
                0);
      ui_do_operation(p.device, p.area, UI_fill_rect_Op, cells[n]);
      ++n;
    }
  }
  ui_do_operation(p.device, p.area, UI_draw_shadow_rects_Op, cells, n);
  ui_modify(p.device, p.area, UI_redraw_Attr, 1, 0);
}

int palette_hit(const Palette& p) {
  int width = 0, height = 0;
  drawing_size(p, &width, &height);
  // Starts outside every cell, since cells begin at 2, so a position that is never written counts
  // as a miss.
  int point[2] = {-1, -1};
  ui_do_operation(p.device, p.area, UI_get_cursor_pos_Op, point);
  // The cells take a press a little wider and lower than they are drawn.
  const int hit_w = (width - 5 * p.columns + 5) / p.columns;
  // Two pixels more than the drawn height: with height 49 a cell is 20 high and takes presses over
  // 22. That is still less than the 25 between rows, so no point belongs to two cells.
  const int hit_h = (height - 5) / 2;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < p.columns; ++column) {
      int r[4];
      palette_cell(p, width, height, row, column, r);
      if (point[0] >= r[0] && point[0] < r[0] + hit_w && point[1] >= r[1] &&
          point[1] < r[1] + hit_h)
        return p.first + row * p.columns + column;
    }
  }
  return -1;
}

}  // namespace colordlg

namespace colorchoice {

using namespace colordlg;

constexpr const char* kDevice = "UI Color Select Dialog";
constexpr const char* kDialog = "ui_color_select_dialog";
// Indexed by channel, in the byte order of the colour word: red is the low byte, then green, then
// blue. Both names of a row show the same value.
constexpr const char* kChannels[3][2] = {
    {"red1", "red2"}, {"green1", "green2"}, {"blue1", "blue2"}};

const Palette kBasic{kDevice, "basic_colors", 8, 0};
const Palette kCustom{kDevice, "custom_colors", 4, kFirstCustom};

bool g_built = false;
// The entry that carries the frame, or -1 when none does.
int g_selected = -1;
// The custom colours as they were when the dialog opened, for run to put back.
int g_saved[kCustomCount];

const Palette& palette_of(int entry) { return entry >= kFirstCustom ? kCustom : kBasic; }

// The cell rectangle of an entry in its palette.
void cell_of(int entry, int out[4]) {
  const Palette& p = palette_of(entry);
  // The entry's offset splits into row and column: kFirstCustom + 6 gives 6 / 4 = row 1 and 6 % 4
  // = column 2.
  const int index = entry - p.first;
  int width = 0, height = 0;
  ui_inquire(kDevice, p.area, UI_drawing_width_Attr, &width, UI_drawing_height_Attr, &height, 0);
  palette_cell(p, width, height, index / p.columns, index % p.columns, out);
}

void frame(int entry, int color) {
  // Lets select_entry unframe the previous entry even when there is none yet.
  if (entry < 0) return;
  int r[4];
  cell_of(entry, r);
  const char* area = palette_of(entry).area;
  ui_modify(kDevice, area, UI_fg_color_Attr, color, 0);
  ui_do_operation(kDevice, area, UI_draw_rect_Op,
                  ui_arg_rect{r[0] - 2, r[1] - 2, r[2] + 4, r[3] + 4});
}

// Also called again for the entry already selected, after its colour was edited: the frame then
// stays, but the cell, preview and channel controls are refreshed.
void select_entry(int entry) {
  if (entry != g_selected) {
    frame(g_selected, kDefaultColor);
    frame(entry, kWindowText);
    g_selected = entry;
  }
  const int color = entry_color(entry);
  const bool custom = entry >= kFirstCustom;
  if (custom) {
    int r[4];
    cell_of(entry, r);
    ui_modify(kDevice, kCustom.area, UI_fg_color_Attr, color, 0);
    // Inset by 2 pixels so the refill leaves the cell's edge alone: a cell at 2, 2 of 20 by 20 is
    // filled from 4, 4 at 16 by 16.
    ui_do_operation(kDevice, kCustom.area, UI_fill_rect_Op,
                    ui_arg_rect{r[0] + 2, r[1] + 2, r[2] - 4, r[3] - 4});
  }
  // The background is the table entry's index, not its colour word; clearing the area then paints
  // it.
  ui_modify(kDevice, "preview", UI_bg_color_Attr, entry, 0);
  ui_do_operation(kDevice, "preview", UI_clear_area_Op);
  for (int c = 0; c < 3; ++c) {
    const int value = (color >> (8 * c)) & 0xFF;
    set_integer(kDevice, kChannels[c][0], value);
    set_integer(kDevice, kChannels[c][1], value);
  }
  int sensitive = 0;
  ui_inquire(kDevice, "red1", UI_sensitive_Attr, &sensitive, 0);
  // red1 stands for all six controls, which are switched together, so they are touched only when
  // the selection crosses between basic and custom.
  if ((sensitive != 0) != custom) {
    // Moves the focus off the channel controls before they become insensitive; custom_pressed may
    // have left it on red2.
    if (!custom) ui_modify(kDevice, kDevice, UI_focus_Attr, "ok", 0);
    for (const auto& channel : kChannels) {
      for (const char* component : channel)
        ui_modify(kDevice, component, UI_sensitive_Attr, custom ? 1 : 0, 0);
    }
  }
}

void basic_pressed(void*, void*) {
  const int entry = palette_hit(kBasic);
  if (entry >= 0 && entry != g_selected) select_entry(entry);
}

void custom_pressed(void*, void*) {
  const int entry = palette_hit(kCustom);
  if (entry < 0) return;
  if (entry != g_selected) select_entry(entry);
  // Comes after select_entry, which makes red2 sensitive, and also runs when the pressed entry was
  // already selected.
  ui_modify(kDevice, kDevice, UI_focus_Attr, "red2", 0);
}

// The channel's byte of the selected entry follows its slider or spin box.
void channel_changed(void* channel, void*) {
  // Basic colours, and the state with nothing selected, cannot be edited.
  if (g_selected < kFirstCustom) return;
  // The toolkit's own name, not a copy.
  const char* component = nullptr;
  ui_global_inquire(UI_action_component_Attr, &component, 0);
  const int value = component != nullptr ? get_integer(kDevice, component) : -1;
  if (value < 0) return;
  const int shift = 8 * static_cast<int>(reinterpret_cast<intptr_t>(channel));
  const int old = entry_color(g_selected);
  // Only the channel's byte is replaced: green (shift 8) set to 0x7F turns 0x01102030 into
  // 0x01107F30.
  const int changed = ((old & ~(0xFF << shift)) | ((value & 0xFF) << shift)) | kRgbFlag;
  // Ends the round when a control reports a value the entry already has, such as an Activate after
  // an Update.
  if (changed == old) return;
  ui_global_do_operation(UI_global_set_user_color_Op, g_selected, changed);
  select_entry(g_selected);
}

void build() {
  create_translation(kColorTranslation);
  make_color_images();
  // The exit values 0 and 1 are what run tests.
  create_dialog(kDevice, kDialog, kColorDialogText, 0, 1);
  ui_set_action(kDevice, kBasic.area, UI_LButtonArm_Action, basic_pressed, nullptr, nullptr);
  ui_set_action(kDevice, kCustom.area, UI_LButtonArm_Action, custom_pressed, nullptr, nullptr);
  for (int c = 0; c < 3; ++c) {
    ui_set_action(kDevice, kChannels[c][0], UI_Update_Action, channel_changed, word(c), nullptr);
    ui_set_action(kDevice, kChannels[c][1], UI_Update_Action, channel_changed, word(c), nullptr);
    ui_set_action(kDevice, kChannels[c][1], UI_Activate_Action, channel_changed, word(c), nullptr);
  }
}

int run(const char16_t* title, int index) {
  // The dialog is built once and afterwards only managed and unmanaged, so its callbacks are set a
  // single time.
  if (!g_built) {
    build();
    g_built = true;
  }
  for (int i = 0; i < kCustomCount; ++i) g_saved[i] = entry_color(kFirstCustom + i);
  ui_modify(kDevice, kDevice, UI_focus_Attr, "ok", UI_label_Attr,
            title_or(title, 18104363, u"Color"), 0);
  // Kept unmapped while the palettes and the first selection are drawn.
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 0, 0);
  ui_manage_device(kDevice);
  draw_palette(kBasic);
  draw_palette(kCustom);
  // The palettes were just redrawn without a frame, so the last run's selection is forgotten;
  // otherwise reopening on the same entry would draw none.
  g_selected = -1;
  const bool known =
      (index >= 0 && index < 16) || (index >= kFirstCustom && index < kFirstCustom + kCustomCount);
  // Any other index, -1 included, opens on the first custom colour.
  select_entry(known ? index : kFirstCustom);
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 1, 0);
  const int result = ui_activate_device(kDevice);
  ui_unmanage_device(kDevice);
  // On OK, edits to any custom colour stay in the table, even if a basic colour is returned.
  if (result == 1) return g_selected;
  for (int i = 0; i < kCustomCount; ++i)
    ui_global_do_operation(UI_global_set_user_color_Op, kFirstCustom + i, g_saved[i]);
  return -1;
}

}  // namespace colorchoice

int ui_color_select_dialog(const char16_t* title, int index) {
  return colorchoice::run(title, index);
}
