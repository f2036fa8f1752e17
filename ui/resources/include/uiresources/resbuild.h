// Building linked parse trees into resource keys: one component key per
// component under the resource root (or, while placeholder sections are
// built, under the placeholder root), made by the kernel from a staging key
// of converted values; texts translated; the names lists of Tabs and
// MenuBars and the menu names of containers added. Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uiresources/restext.h"

/// The root new resources go under: the resource root, or the placeholder
/// root while placeholder sections are built.
DBHandle _ui_mgr_build_target();
/// Sets it (DB_HANDLE_ERROR: back to the resource root).
void _ui_mgr_set_build_target(DBHandle root);

/// Decides where the resource key of component name (of class_name) goes:
/// device null makes a device directly under the build root. 0 with the
/// parent key in *place; 1 when *place is an existing key that already
/// stands for the component (placeholder sections); -1 after a message.
int _ui_mgr_create_resource(const char* device, const char* parent, const char* name, const char* class_name,
                            DBHandle* place);

/// Builds every node of chain, and the levels below its containers, as
/// resource keys of device under parent (both null for the top of a
/// resource: the dialog becomes the device and the menu panes chained after
/// it go under it). The top call answers the first key made, a lower one
/// the last; DB_HANDLE_ERROR after a message (keys made stay).
DBHandle _ui_parser_build_device(const char* device, const char* parent, ui_res_node* chain, int top,
                                 ui_res_context* ctx);
/// Builds a placeholder section: the tree under the placeholder root's key
/// of file (made when missing). The section's key, or DB_HANDLE_ERROR.
DBHandle _ui_mgr_psr_build_dev_section(const char* file, ui_res_node* tree, ui_res_context* ctx);
/// Names, Labels, ItemImage and ItemHelpText (and the item colours) of a
/// Tab (tab 1) or MenuBar from the containers its list names; 0 or -1.
int _ui_parser_build_names(DBHandle staging, const ui_res_node* node, int tab, const ui_res_context* ctx);
/// _MenuNames from the Menu references among chain; 0 or -1.
int _ui_parser_menu_names(DBHandle staging, const ui_res_node* chain);

/// Parses, links and builds the resource text of resource name; the new
/// resource key, or DB_HANDLE_ERROR. The context is reset afterwards.
DBHandle mgr_parse_res_string(const char* name, const char* text, int flag, ui_res_context* ctx);

/// Where compiled resources come from: whether a compiled resource of that
/// name is on the path, and reading it into the resource tree (its key, or
/// DB_HANDLE_ERROR after a message).
struct ui_res_compiled_loader {
  int (*exists)(const char* name, int path);
  DBHandle (*load)(const char* name, int path, ui_res_context* ctx);
};
/// Installs the compiled resource reader; without one (the default) no
/// compiled resource is ever found.
void _ui_res_set_compiled_loader(const ui_res_compiled_loader& loader);
/// Loads resource name found along path into the resource tree: a user's
/// text file, then a compiled resource, then the text file on the path.
/// The resource key, or DB_HANDLE_ERROR after a message.
DBHandle _ui_mgr_parse_resource_file(const char* name, int path, ui_res_context* ctx);

/// The kernel's registered classes as the parser's class source (the
/// toolkit's private classes hidden).
ui_res_class_source _ui_res_kernel_class_source();
