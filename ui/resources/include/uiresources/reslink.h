// Linking the parse trees of one resource file (and the files it includes)
// into one tree: references to containers are replaced by the containers'
// trees, menu panes are counted and chained behind the dialog, and a
// reference to a container no file defines becomes a placeholder stub
// (class "PHolder", name ".ph." and the container's name) that a PHolder
// of the same container must vouch for. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "uiresources/restext.h"

/// Parses text (the file's, name file) and then every included file found
/// along search path path into the context's table of top-level objects.
/// 0, or -1 after a message with the new entries dropped.
int _ui_parse_resource(const char* file, std::string_view text, ui_res_context* ctx, int path = 0);
/// Parses and links: the file's Dialog when nothing is committed yet, else
/// (with need_dialog 0) the new container named name. *out receives the
/// linked tree, menu panes chained behind it. 0, or -1 after a message.
int _ui_parse_dialog(const char* file, const char* name, std::string_view text, ui_res_context* ctx,
                     ui_res_node** out, int need_dialog = 1, int path = 0);
/// The resource checker's parse: with includes, then the only Dialog, or
/// the first container when there is none, linked into *out. 0 or -1.
int _ui_parse_for_check(const char* file, std::string_view text, ui_res_context* ctx, ui_res_node** out,
                        int path = 0);
/// Links one container depth first; 0, or -1 after a message.
int _ui_make_parser_tree(ui_res_node* tree, ui_res_context* ctx);
/// Appends a stub entry for name in cluster row; dotted puts ".ph." before
/// the name. The stub's node, or null.
ui_res_node* create_dummy_pholder_layout(const char* name, int row, int dotted, ui_res_context* ctx);
/// The i-th (from 1) container of a placeholder-able kind nobody refers to,
/// into *name: 0; 1 when there are fewer; -1 when there is none.
int _ui_res_unreferenced_container(const char* file, int i, const ui_res_context* ctx, std::string* name);
