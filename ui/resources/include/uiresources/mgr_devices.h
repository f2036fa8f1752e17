// Devices made from resources, resources destroyed, and the names a copied
// instance refers to given their copy's prefix or suffix. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "uikernel/db.h"
#include "uiresources/restext.h"

/// A device named device copied from resource (".res" at its end dropped;
/// loaded along path when not in the resource tree yet); the device, or
/// DB_HANDLE_ERROR after a message with nothing changed but the resource
/// tree, which keeps what was loaded.
DBHandle _ui_mgr_create_device(const char* device, const char* resource, int path, ui_res_context* ctx);
DBHandle _ui_mgr_create_device_fresh(const char* device, const char* resource, int path);
/// The same from resource text.
DBHandle _ui_mgr_create_device_from_string(const char* device, const char* resource, const char* text, int path);
/// A walk's visit: loads the images the component names in Bitmap, Images,
/// Selected_image, Unselected_image, Dont_care_image, SymbolImages,
/// ItemImage, TreeNodeTypeExpandedImages and TreeNodeTypeCollapsedImages,
/// where its class has them (one for a text, every non-empty entry of an
/// array; SymbolImages through _ui_image_has_alpha). path points at the
/// search path id, or is null for the component's resource's. A value of
/// another type is reported and passed over; answers 1 (go on).
int _ui_mgr_preload_comp_images(DBHandle component, void* path);
/// Releases the grids of resource's keys and deletes it; 0 or -1.
int _ui_msg_destroy_dialog_resource(const char* resource);
/// The same for every resource read so far, once no device uses them;
/// 0 or -1.
int _ui_mgr_destroy_resources();

/// The resource key the component was copied from (its _ResourceId), or
/// DB_HANDLE_ERROR after a message.
DBHandle _ui_mgr_get_resource(DBHandle component);

/// 1 when the component's class cannot be read or is MenuPane, else 0.
int _ui_mgr_is_menu_or_unclassed(DBHandle component);

/// The name attribute id of instance (or template, when given) as
/// prefix + separator + name, when set and either always or a component of
/// that name is in the device; 0 or -1.
int _ui_mgr_prefix_name(DBHandle instance, int id, char separator, const char* prefix, int always,
                        DBHandle template_instance = DB_HANDLE_ERROR);
/// Every element of name array id prefixed; 0 or -1.
int _ui_mgr_prefix_names(DBHandle instance, int id, char separator, const char* prefix,
                         DBHandle template_instance = DB_HANDLE_ERROR);
/// The names in the instance's grid prefixed, resolved in its device; 0 or -1.
int _ui_mgr_prefix_grid_names(DBHandle instance, char separator, const char* prefix);
/// The suffix forms: grid names, _MenuNames, PopupMenu and _ChildMenu, a
/// Tab's Names and _SelectedNames; 0 or -1 after a message.
int add_suffix_to_grid_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance);
int add_suffix_to_menu_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance);
int add_suffix_to_submenu_name(DBHandle instance, char separator, const char* suffix, DBHandle template_instance);
int add_suffix_to_tab_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance);

// ---- Menus and suffixed copies --------------------------------------------------

/// The device's child key named menu; DB_HANDLE_ERROR after a message.
DBHandle _ui_mgr_find_menu(DBHandle device, const char* menu);
/// The menu pane resource named menu: under the device's resource key (when
/// given), then under resource's own top key, then in the placeholder
/// sections; DB_HANDLE_ERROR after a message.
DBHandle _ui_mgr_find_menu_resource(DBHandle device_resource, DBHandle resource, const char* menu);
/// The values of template_instance the new instance takes (public ones
/// below 559 but _Managed, and each class's names, menus and grid); 0 or -1.
int _ui_mgr_copy_info_from_instance(DBHandle instance, DBHandle template_instance);
/// Copies the tree of resource (a resource key, or an instance to copy)
/// under parent as name + separator + suffix, its children and the menu
/// panes it refers to suffixed alike; a MenuPane already made under that
/// name is reused. The copy, or DB_HANDLE_ERROR after a message.
DBHandle _ui_mgr_copy_sub_tree(DBHandle parent, char separator, const char* suffix, DBHandle resource);
/// How a placeholder copy names what it makes: the prefix and name taken
/// from the PHolder's dotted name, the suffix of a scrolled instance, and
/// whether its menu panes are copied for it (auto-copy) or shared.
struct ui_mgr_naming {
  std::string prefix;
  std::string name;
  std::string suffix;
  int auto_copy = 0;
  /// plain with the prefix in front ("prefix.plain"), or plain alone.
  std::string qualified(const std::string& plain) const;
};

/// The same for menus: the pane copied under parent (suffixed when suffix
/// is not empty); an existing pane under the device is reused unless
/// placeholder is set: the one of the new name, or with an auto-copying
/// naming record the one of the name the record gives it. *created tells
/// whether a new one was made; the panes made for the references of the
/// copy go to the front of created_menus.
DBHandle _ui_mgr_create_sub_tree(DBHandle parent, char separator, const char* suffix, DBHandle resource,
                                 int placeholder, std::vector<DBHandle>* created_menus, int* created,
                                 const ui_mgr_naming* naming = nullptr);
/// Creates the menu panes instance refers to (copied from resource's
/// references, with the suffix); 0, or -1 when any pane failed.
int _ui_mgr_create_menus(DBHandle instance, DBHandle resource, char separator, const char* suffix,
                         std::vector<DBHandle>* created_menus, const ui_mgr_naming* naming = nullptr);
