// The inspector's dialog, held in the program so that it opens without
// any resource file on the search path.
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr const char kText[] = R"RES((Dialog uispy
 (Components (MenuBar bar file_menu search_menu tree_menu style_menu debug_menu) (Tree db) (Tab properties no_prop font_class_prop font_prop
  color_prop image_prop component_prop style_prop))
 (Resources (.Label "UI Spy") (.DialogStyle 4) (.MaximizeButton 1) (.MinimizeButton 1)
  (.Layout (Grid (Rows 1) (Cols 1 1) db properties))
  (db.SelectionPolicy 2) (db.Rows 24) (db.Columns 16) (db.TreeLinkStyle 95) (db.TreeDisplayRoot 0)
  (db.FontClass 6) (db.AutoHorzScroll 1) (db.PopupMenu "db_menu")
  (db.TreeNodeTypeNames "root" "node" "current")
  (db.TreeNodeTypeExpandedImages "UI host image" "UI dir closed image" "UI dir open image")
  (db.TreeNodeTypeCollapsedImages "UI host image" "UI dir closed image" "UI dir open image")))
(MenuPane file_menu (Components (PushButton refresh) (PushButton exit))
 (Resources (.Label "&File") (refresh.Label "&Refresh") (refresh.AcceleratorCode 1245184) (exit.Label "E&xit")))
(MenuPane search_menu (Components (PushButton find) (PushButton find_text) (RadioGroup hotkey))
 (Resources (.Label "S&earch") (find.Label "&Find Component...") (find.AcceleratorCode 38141952)
  (find_text.Label "Find &Text...") (find_text.AcceleratorCode 39059456)
  (hotkey.Names "component" "text") (hotkey.Labels "HotKey Component" "HotKey Text")))
(MenuPane tree_menu (Components (PushButton expand_one) (PushButton expand_branch) (PushButton expand_all)
  (PushButton collapse_branch))
 (Resources (.Label "&Tree") (expand_one.Label "Expand &One Level") (expand_one.AcceleratorCode 36765696)
  (expand_branch.Label "Expand &Branch") (expand_branch.AcceleratorCode 36372480)
  (expand_all.Label "Expand &All")
  (collapse_branch.Label "&Collapse Branch") (collapse_branch.AcceleratorCode 36503552)))
(MenuPane style_menu (Components (RadioGroup global_style))
 (Resources (.Label "&Style") (global_style.Names "0" "1" "2" "3" "4")
  (global_style.Labels "" "High Contrast #&1" "High Contrast #&2" "High Contrast &Black" "High Contrast &White")))
(MenuPane debug_menu (Components (PushButton dump_mem) (PushButton show_focus) (PushButton collector))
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
(Layout component_prop (Components (Label component_container) (Tab component_view simple_view advanced_view))
 (Resources (.Label "Component") (component_container.Label "Properties")
  (.Layout (Grid (Rows 0 1) (Cols 1) component_container component_view))))
(Layout simple_view (Components (Label device_label) (InputPanel device) (Label component_label)
  (InputPanel component) (Label handle_label) (InputPanel handle) (Label resource_label) (PushButton resource)
  (Label prev_label) (PushButton prev) (Label next_label) (PushButton next) (Label child_menu_label)
  (PushButton child_menu) (Label popup_menu_label) (PushButton popup_menu) (Label caption_label)
  (InputPanel caption) (Label style_label) (PushButton style) (Label class_label) (Label class)
  (Label screen_rect_label) (Label screen_rect) (Label rect_label) (Label rect) (Label size_label) (Label size)
  (Label visible) (Label mapped) (Label resizable) (Label sensitive) (DrawingArea icon) (DrawingArea cursor)
  (PushButton advanced))
 (Resources (.Label "Simple")
  (device_label.Label "Device:") (device.Editable 0) (device.InputType 0) (component_label.Label "Component:")
  (component.Editable 0) (component.InputType 0) (handle_label.Label "Handle:") (handle.Editable 0) (handle.InputType 0) (handle.MaxLen 12) (resource_label.Label "Resource:")
  (resource.ButtonStyle 4) (prev_label.Label "Previous:") (prev.ButtonStyle 4) (next_label.Label "Next:")
  (next.ButtonStyle 4) (child_menu_label.Label "Child Menu:") (child_menu.ButtonStyle 4)
  (popup_menu_label.Label "Popup Menu:") (popup_menu.ButtonStyle 4) (caption_label.Label "Caption:")
  (caption.MaxLen 1024) (style_label.Label "Style:") (style.ButtonStyle 4) (class_label.Label "Class:")
  (screen_rect_label.Label "Screen:") (rect_label.Label "Rectangle:") (size_label.Label "Size:")
  (visible.Label "Visible") (mapped.Label "Mapped") (resizable.Label "Resizeable") (sensitive.Label "Sensitive")
  (icon.DrawingWidth 40) (icon.DrawingHeight 40) (cursor.DrawingWidth 40) (cursor.DrawingHeight 40)
  (advanced.Label "Ad&vanced >>")
  (.Layout (Grid (Rows 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0) (Cols 0 1) device_label device component_label component
   handle_label handle resource_label resource prev_label prev next_label next child_menu_label child_menu
   popup_menu_label popup_menu caption_label caption style_label style class_label class screen_rect_label
   screen_rect rect_label rect size_label size visible mapped resizable sensitive icon cursor advanced))))
(Layout advanced_view (Components (CheckButton show_all) (PushButton simple) (List attributes)
  (List item_attributes) (List actions))
 (Resources (.Label "Advanced") (show_all.Label "Sho&w unmodified attributes") (simple.Label "<< Si&mple")
  (attributes.ListType 1) (attributes.ColumnLabel "Property\tValue") (attributes.TabStops 12)
  (attributes.GroupNames "public" "private")
  (attributes.GroupLabels "Attributes with a published API" "Private Attributes")
  (attributes.PopupMenu "attr_menu")
  (item_attributes.ListType 1) (item_attributes.ColumnLabel "Item Property\tItem Value")
  (item_attributes.TabStops 12)
  (actions.ListType 1) (actions.ColumnLabel "Action\tFunction") (actions.PopupMenu "action_menu")
  (.Layout (Grid (Rows 0 1 1 1) (Cols 1 1) show_all simple attributes item_attributes actions))))
(Layout style_prop (Components (DrawingArea style_sample))
 (Resources (.Label "Style") (.Layout (Grid (Rows 1) (Cols 1) style_sample))))
)RES";

}  // namespace

const char* resource_text() { return kText; }

}  // namespace spy
