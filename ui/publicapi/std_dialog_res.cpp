// The standard dialogs' resource texts: each dialog is made from its text
// once and reused.
#include "std_dialog_res.h"

namespace pub {

// The file chooser: name and folder on the left over the files and the
// folders, the types below; the buttons in a column on the right. There
// are no drives to choose, so their selector stays hidden.
const char* const kFileSelectDialogText =
    "(Dialog ui_file_select_dialog (Components (Label name_label) (InputPanel name) (Label dir_label) (Label dir)"
    " (List files) (List dirs) (Label type_label) (OptionMenu types) (SubLayout drives_layout)"
    " (PushButton ok) (PushButton cancel))"
    " (Resources (.Label \"Open File\") (.Bitmap \"UI file select image\") (.DialogStyle 3)"
    " (.DefaultButton \"ok\") (.Focus \"name\") (.RememberPosition 0) (.SystemMenuButton 0) (.CloseButton 1)"
    " (.LowerButton 0) (.AcceleratorCode 65536) (.LeftOffset 3) (.RightOffset 3) (.TopOffset 3)"
    " (.BottomOffset 3)"
    " (name_label.Label \"File &Name:\") (name_label.Alignment 0) (name_label.Focus \"name\") (name.Columns 1) (name.MaxLen 1024)"
    " (name.AutoHighlight 1)"
    " (dir_label.Label \"&Folders:\") (dir_label.Alignment 0) (dir_label.Focus \"dirs\") (dir.Alignment 0) (dir.AttachLeft 1) (dir.AttachRight 1)"
    " (files.SelectionPolicy 1) (files.Columns 12) (files.VisibleRows 7)"
    " (dirs.SelectionPolicy 2) (dirs.Columns 12) (dirs.VisibleRows 7)"
    " (dirs.SymbolNames \"open\" \"closed\" \"current\")"
    " (dirs.SymbolImages \"UI dir open image\" \"UI dir closed image\" \"UI dir current image\")"
    " (dirs._TokenStart 60) (dirs._TokenEnd 62)"
    " (type_label.Label \"List Files of &Type:\") (type_label.Alignment 0) (type_label.Focus \"types\")"
    " (ok.Label \"OK\") (cancel.Label \"Cancel\")"
    " (.Layout (Grid (Rows 1) (Cols 1 0)"
    " (Grid (Rows 0 0 1 0) (Cols 1 1) name_label dir_label name dir files dirs"
    " (Grid (Rows 0 0) (Cols 1) type_label types) drives_layout)"
    " (Grid (Rows 0 0) (Cols 1) ok cancel)))))"
    "(Layout drives_layout (Components (Label drives_label) (OptionMenu drives))"
    " (Resources (.Visible 0) (drives_label.Label \"Dri&ves:\") (drives_label.Alignment 0) (drives_label.Focus \"drives\")"
    " (drives.SymbolNames \"floppy\" \"fixed\" \"cdrom\" \"remote\" \"memory\" \"removable\" \"floppy525\")"
    " (drives.SymbolImages \"UI floppy device image\" \"UI fixed device image\" \"UI cdrom device image\""
    " \"UI remote device image\" \"UI memory device image\" \"UI removable device image\""
    " \"UI floppy 5.25 device image\")"
    " (drives._TokenStart 60) (drives._TokenEnd 62)"
    " (.Layout (Grid (Rows 0 0) (Cols 1) drives_label drives))))";

// The directory chooser: the path over the folders, the buttons on the
// right, and a Tab whose drives page stays unused (its empty page shows).
const char* const kDirSelectDialogText =
    "(Dialog ui_dir_select_dialog (Components (Label name_label) (InputPanel name) (Label dirs_label)"
    " (List dirs) (PushButton ok) (PushButton cancel) (Tab drives_tab empty_layout drives_layout))"
    " (Resources (.Label \"Choose Directory\") (.Bitmap \"UI file select image\") (.DialogStyle 3)"
    " (.Focus \"name\") (.DefaultButton \"ok\") (.LeftOffset 3) (.RightOffset 3) (.TopOffset 3)"
    " (.BottomOffset 3) (.RememberPosition 0) (.AcceleratorCode 65536) (.SystemMenuButton 0)"
    " (.CloseButton 1) (.LowerButton 0)"
    " (name_label.Label \"&Path:\") (name_label.Alignment 0) (name_label.Focus \"name\") (name.Columns 1) (name.MaxLen 1024)"
    " (name.AutoHighlight 1)"
    " (dirs_label.Label \"&Directories:\") (dirs_label.Alignment 0) (dirs_label.Focus \"dirs\")"
    " (dirs.SelectionPolicy 2) (dirs.Columns 12) (dirs.VisibleRows 7)"
    " (dirs.SymbolNames \"open\" \"closed\" \"current\")"
    " (dirs.SymbolImages \"UI dir open image\" \"UI dir closed image\" \"UI dir current image\")"
    " (dirs._TokenStart 60) (dirs._TokenEnd 62)"
    " (ok.Label \"OK\") (cancel.Label \"Cancel\") (cancel.AcceleratorCode 65536) (drives_tab.Collapsable 1)"
    " (.Layout (Grid (Rows 1) (Cols 1 0)"
    " (Grid (Rows 0 0 0 1 0) (Cols 1) name_label name dirs_label dirs drives_tab)"
    " (Grid (Rows 0 0) (Cols 1) ok cancel)))))"
    "(Layout empty_layout (Components (Label empty_label)) (Resources (empty_label.Visible 0)"
    " (.Layout (Grid (Rows 0) (Cols 1) empty_label))))"
    "(Layout drives_layout (Components (Label drives_label) (OptionMenu drives))"
    " (Resources (drives_label.Label \"Dri&ves:\") (drives_label.Alignment 0) (drives_label.Focus \"drives\")"
    " (drives.SymbolNames \"floppy\" \"fixed\" \"cdrom\" \"remote\" \"memory\" \"removable\" \"floppy525\")"
    " (drives.SymbolImages \"UI floppy device image\" \"UI fixed device image\" \"UI cdrom device image\""
    " \"UI remote device image\" \"UI memory device image\" \"UI removable device image\""
    " \"UI floppy 5.25 device image\")"
    " (drives._TokenStart 60) (drives._TokenEnd 62) (.LeftOffset 3) (.RightOffset 3) (.TopOffset 3)"
    " (.BottomOffset 3)"
    " (.Layout (Grid (Rows 0 0) (Cols 1) drives_label drives))))";

}  // namespace pub
