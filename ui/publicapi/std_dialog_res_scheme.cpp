// The resource texts, translation table and icon of the colour-scheme
// editor and of its small dialog that asks for a scheme's name.
#include <vector>

#include "color_dialogs_internal.h"

namespace colordlg {

// The frame both dialogs share: their icon, OK and Cancel, no system menu
// or lower button.
#define SCHEME_FRAME(label)                                                                   \
  "(.Label \"" label "\") (.Bitmap \"UI Appearance Image\") (.DefaultButton \"ok\") "         \
  "(.AcceleratorCode 65536) (.SystemMenuButton 0) (.CloseButton 1) (.LowerButton 0) "         \
  "(.LeftOffset 4) (.RightOffset 4) (.TopOffset 4) (.BottomOffset 4) "                        \
  "(ok.Label \"OK\") (cancel.Label \"Cancel\") (ok.AttachLeft 0) (cancel.AttachLeft 0) "

// The page: the preview over the scheme's row, then the item with its
// colours and the Change button.
const char* const kAppearanceDialogText =
    "(Dialog ui_appearance_dialog (Components (Tab tab appearance) (Label buttons_gap) (PushButton ok) "
    "(PushButton cancel) (PushButton apply))"
    " (Resources " SCHEME_FRAME("Appearance") "(.DialogStyle 3) (.Focus \"scheme\") (tab.Decorated 1) "
    "(ok.HelpText \"Apply the changes and quit the window\") "
    "(cancel.HelpText \"Abort changes and quit the window\") "
    "(apply.Label \"&Apply\") (apply.HelpText \"Apply the changes\") (apply.Sensitive 0) (apply.AttachLeft 0) "
    "(.Layout (Grid (Rows 1 0) (Cols 1) tab (Grid (Rows 1) (Cols 1 0 0 0) buttons_gap ok cancel apply)))))"
    "(Layout appearance (Components (DrawingArea preview) (Label scheme_label) (OptionMenu scheme) "
    "(PushButton save_as) (PushButton delete) (Label item_label) (OptionMenu item) (Label color_label) "
    "(DrawingArea color) (Label color_label2) (DrawingArea color2) (PushButton change))"
    " (Resources (.Label \"Appearance\") "
    "(preview.DrawingWidth 300) (preview.DrawingHeight 200) (preview.AttachLeft 1) (preview.AttachRight 1) "
    "(preview.AttachTop 1) (preview.AttachBottom 1) "
    "(scheme_label.Label \"&Scheme:\") (scheme_label.Focus \"scheme\") (scheme_label.Alignment 0) "
    "(save_as.Label \"Sa&ve as...\") (save_as.HelpText \"Save the current scheme\") "
    "(delete.Label \"&Delete\") (delete.HelpText \"Delete the current scheme\") "
    "(item_label.Label \"&Item:\") (item_label.Focus \"item\") (item_label.Alignment 0) "
    "(color_label.Label \"Color\") (color_label2.Label \"Color\") "
    "(color.DrawingWidth 24) (color.DrawingHeight 16) (color2.DrawingWidth 24) (color2.DrawingHeight 16) "
    "(change.Label \"&Change...\") (change.HelpText \"Change the color of the selected item\") "
    "(.Layout (Grid (Rows 1 0 0) (Cols 1) preview "
    "(Grid (Rows 0) (Cols 0 1 0 0) scheme_label scheme save_as delete) "
    "(Grid (Rows 1) (Cols 1 0 0) (Grid (Rows 0 0) (Cols 1) item_label item) "
    "(Grid (Rows 0 0) (Cols 0 0) color_label color color_label2 color2) change)))))";

// This text is one string built from adjacent literals, with SCHEME_FRAME's expansion in the
// middle, so its argument has to be a literal too and the parentheses have to balance across the
// pieces. The frame sets resources on ok and cancel, which is why both are declared among the
// components here. The grid places the same five names again, so renaming a component means
// changing its declaration, its resources and its place in the layout together.
const char* const kSaveSchemeDialogText =
    "(Dialog ui_save_scheme_dialog (Components (Label message) (InputPanel name) (Label buttons_gap) "
    "(PushButton ok) (PushButton cancel))"
    " (Resources " SCHEME_FRAME("Save Scheme") "(.Focus \"name\") (.Resizeable 0) "
    "(message.Label \"Save this color scheme as:\") (message.Alignment 0) (name.Columns 20) "
    "(name.AutoHighlight 1) "
    "(.Layout (Grid (Rows 0 0 0) (Cols 1) message name (Grid (Rows 1) (Cols 1 0 0) buttons_gap ok cancel)))))";

#undef SCHEME_FRAME

// Each row pairs an English text with its message number. The keys repeat the resource strings
// above character for character, ampersands and dots included, so a label changed there needs the
// same change here. The questions, error texts and colour names occur in no resource string of the
// two dialogs. "Window Text" stands twice, as 18104398 and 18104407, so the text alone does not
// tell those rows apart. The null row marks the end, and new rows belong before it.
const Translation kAppearanceTranslation[] = {
    {"OK", 18104326},
    {"Cancel", 18104328},
    {"Appearance", 18104373},
    {"&Scheme:", 18104374},
    {"Sa&ve as...", 18104375},
    {"Save the current scheme", 18104376},
    {"&Delete", 18104377},
    {"Delete the current scheme", 18104378},
    {"&Item:", 18104379},
    {"Color", 18104380},
    {"&Change...", 18104381},
    {"Change the color of the selected item", 18104382},
    {"&Apply", 18104383},
    {"Apply the changes", 18104384},
    {"Apply the changes and quit the window", 18104385},
    {"Abort changes and quit the window", 18104386},
    {"Save Scheme", 18104387},
    {"Save this color scheme as:", 18104388},
    {"There is an unsaved color scheme which will be removed.\nDo you wish to save it ?", 18104389},
    {"There are no user-defined colors available.\nAll colors will be matched to the closest available color",
     18104390},
    {"Invalid scheme name", 18104391},
    {"Scheme already exists.\nDo you want to overwrite it ?", 18104392},
    {"Inactive Window", 18104393},
    {"Active Window", 18104394},
    {"Normal", 18104395},
    {"Disabled", 18104396},
    {"Selected", 18104397},
    {"Window Text", 18104398},
    {"Message Window", 18104399},
    {"Message Text", 18104400},
    {"Popup Help", 18104401},
    {"Very Light 3D Shadow", 18104402},
    {"Light 3D Shadow", 18104403},
    {"Dark 3D Shadow", 18104404},
    {"Very Dark 3D Shadow", 18104405},
    {"Window Background", 18104406},
    {"Window Text", 18104407},
    {"Sunken Background", 18104408},
    {"Disabled Text", 18104409},
    {"Menu Background", 18104410},
    {"Menu Text", 18104411},
    {"Selected Background", 18104412},
    {"Selected Text", 18104413},
    {"PopupHelp Background", 18104414},
    {"PopupHelp Text", 18104415},
    {"Active TitleBar Background", 18104416},
    {"Active TitleBar Text", 18104417},
    {"Active Window Border", 18104418},
    {"Inactive TitleBar Background", 18104419},
    {"Inactive TitleBar Text", 18104420},
    {"Inactive Window Border", 18104421},
    {"3D Text", 18104422},
    {"ScrollBar Background", 18104423},
    {nullptr, 0},
};

// The icon: a small window, its blue title bar over a white body that
// holds a red and a green swatch, framed in black.
void make_appearance_images() {
  // One byte per pixel, row after row, 1024 in all. Pixels the loops never reach keep 255, a value
  // none of the painted entries uses.
  std::vector<uint8_t> px(32 * 32, 255);
  // Rows 3 to 28 are painted, which leaves three untouched rows above the window and three below.
  for (int y = 3; y < 29; ++y) {
    // Columns 2 to 29, so two columns stay untouched on either side.
    for (int x = 2; x < 30; ++x) {
      uint8_t entry = 15;
      // The edge has to be tested first: row 3 and the ends of rows 4 to 8 also satisfy y < 9 and
      // would otherwise turn into title bar.
      if (x == 2 || y == 3 || x == 29 || y == 28) {
        entry = 0;
      } else if (y < 9) {
        // With the edge already taken, this leaves rows 4 to 8, columns 3 to 28.
        entry = 12;
      } else if (y >= 14 && y < 23 && x >= 6 && x < 15) {
        // A square of 9 by 9 pixels, rows 14 to 22 and columns 6 to 14.
        entry = 9;
      } else if (y >= 14 && y < 23 && x >= 17 && x < 26) {
        // The same rows in columns 17 to 25, which leaves body columns 15 and 16 as the gap
        // between the swatches.
        entry = 10;
      }
      // The row stride is the image's width: the window's first pixel (2, 3) lands at 98 and its
      // last (29, 28) at 925, inside the 1024 bytes.
      px[static_cast<size_t>(y * 32 + x)] = entry;
    }
  }
  // The name has to stay equal to the .Bitmap value in SCHEME_FRAME, through which both dialogs
  // refer to this icon. The pixel buffer is freed when this function returns.
  make_image("UI Appearance Image", 32, 32, 4, px.data());
}

}  // namespace colordlg
