// The inspector's dialog, held in the program so that it opens without
// any resource file on the search path.
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr const char kText[] = R"RES((Dialog uispy
 (Components (MenuBar bar file search tree style debug) (Tree db) (Tab properties no_prop font_class_prop font_prop
  color_prop image_prop component_prop style_prop))
 (Resources (.Label "UI Spy") (.DialogStyle 4) (.MaximizeButton 1) (.MinimizeButton 1)
  (.Layout (Grid (Rows 1) (Cols 1 1) db properties))
  (db.SelectionPolicy 2) (db.Rows 24) (db.Columns 16) (db.TreeLinkStyle 95) (db.TreeDisplayRoot 0)
  (db.FontClass 6) (db.AutoHorzScroll 1) (db.PopupMenu "db_menu")
  (db.TreeNodeTypeNames "root" "node" "current")
  (db.TreeNodeTypeExpandedImages "UI host image" "UI dir closed image" "UI dir open image")
  (db.TreeNodeTypeCollapsedImages "UI host image" "UI dir closed image" "UI dir open image")))
(MenuPane file (Components (PushButton refresh) (PushButton exit))
 (Resources (.Label "&File") (refresh.Label "&Refresh") (refresh.AcceleratorCode 1245184) (exit.Label "E&xit")))
(MenuPane search (Components (PushButton find) (PushButton find_text) (RadioGroup hotkey))
 (Resources (.Label "S&earch") (find.Label "&Find Component...") (find.AcceleratorCode 38141952)
  (find_text.Label "Find &Text...") (find_text.AcceleratorCode 39059456)
  (hotkey.Names "component" "text") (hotkey.Labels "HotKey Component" "HotKey Text")))
(MenuPane tree (Components (PushButton expand_one) (PushButton expand_branch) (PushButton expand_all)
  (PushButton collapse_branch))
 (Resources (.Label "&Tree") (expand_one.Label "Expand &One Level") (expand_one.AcceleratorCode 36765696)
  (expand_branch.Label "Expand &Branch") (expand_branch.AcceleratorCode 36372480)
  (expand_all.Label "Expand &All")
  (collapse_branch.Label "&Collapse Branch") (collapse_branch.AcceleratorCode 36503552)))
(MenuPane style (Components (RadioGroup global_style))
 (Resources (.Label "&Style") (global_style.Names "0" "1" "2" "3" "4")
  (global_style.Labels "" "High Contrast #&1" "High Contrast #&2" "High Contrast &Black" "High Contrast &White")))
(MenuPane debug (Components (PushButton dump_mem) (PushButton show_focus) (PushButton collector))
 (Resources (.Label "&Debug") (dump_mem.Label "Show UI DB &Mem Usage") (show_focus.Label "Show &Focus...")
  (collector.Label "State &Collector...")))
(MenuPane db_menu (Components (PushButton component_highlight) (PushButton snapshot) (PushButton collect_state))
 (Resources (component_highlight.Label "&Highlight") (snapshot.Label "Take &Snapshop...")
  (collect_state.Label "&Add to State Collector...")))
(MenuPane attr_menu (Components (PushButton attr_modify)) (Resources (attr_modify.Label "&Modify")))
(MenuPane action_menu (Components (PushButton action_copy)) (Resources (action_copy.Label "&Copy to clipboard")))
(Layout no_prop (Components (Label none))
 (Resources (.Label "No properties available") (none.Label "No properties available")
  (.Layout (Grid (Rows 1) (Cols 1) none))))
(Layout font_class_prop (Components (Label font_class_title))
 (Resources (.Label "Font Class") (.Layout (Grid (Rows 1) (Cols 1) font_class_title))))
(Layout font_prop (Components (DrawingArea font_sample))
 (Resources (.Label "Font") (.Layout (Grid (Rows 1) (Cols 1) font_sample))))
(Layout color_prop (Components (Label color_title))
 (Resources (.Label "Colors") (.Layout (Grid (Rows 1) (Cols 1) color_title))))
(Layout image_prop (Components (DrawingArea image_sample))
 (Resources (.Label "Image") (.Layout (Grid (Rows 1) (Cols 1) image_sample))))
(Layout component_prop (Components (PushButton simple) (PushButton advanced) (List attributes)
  (List item_attributes) (List actions) (DrawingArea icon) (DrawingArea cursor))
 (Resources (.Label "Component") (simple.Label "&Simple") (advanced.Label "&Advanced")
  (attributes.PopupMenu "attr_menu") (actions.PopupMenu "action_menu")
  (.Layout (Grid (Rows 1 1 1 1) (Cols 1 1) simple advanced attributes item_attributes actions icon cursor))))
(Layout style_prop (Components (DrawingArea style_sample))
 (Resources (.Label "Style") (.Layout (Grid (Rows 1) (Cols 1) style_sample))))
)RES";

}  // namespace

const char* resource_text() { return kText; }

}  // namespace spy
