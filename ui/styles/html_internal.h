// The building steps the HTML tag handlers share with the tree's walk.
#pragma once

#include <cstdint>

#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/markup.h"
#include "uiplatform/graphics.h"

using ui_html_handler_t = int (*)(const ui_markup_node_t* element, ui_html_state_t* state, ui_html_doc_t** current);

/// The handler of an upper-case tag name, null when the tag is transparent.
ui_html_handler_t _ui_html_find_handler(const char* name);
int _ui_html_process_children(const ui_markup_node_t* element, ui_html_state_t* state, ui_html_doc_t** current);
/// A new element of kind appended to *current, or the root when *current
/// is null.
ui_html_doc_t* _ui_html_new_element(ui_html_doc_t** current, int kind);
void _ui_html_add_line_end(ui_html_state_t* state, ui_html_doc_t** current);
void _ui_html_add_paragraph_gap(ui_html_state_t* state, ui_html_doc_t** current);
void _ui_html_remove_children(ui_html_doc_t* container, int first, int count);
int _ui_html_can_contain(const ui_html_doc_t* container, int kind);
/// The nearest container at or above *current that takes kind becomes
/// current; 0, or -1 when there is none.
int _ui_html_find_container(ui_html_doc_t** current, int kind);
void _ui_html_copy_element_strings(ui_html_doc_t* element, const ui_html_state_t* state);
/// 1 for the kinds that take text, images, rules, breaks and blocks.
int _ui_html_is_block_container(const ui_html_doc_t* container);
int _ui_html_text(const ui_markup_node_t* text, ui_html_state_t* state, ui_html_doc_t** current);
/// max(1, _ui_scale(value x scale / 100)) for a positive value.
int _ui_html_scaled(int value, int scale);
DBHandle _ui_html_scaled_image(DBHandle image, const ui_html_state_t* state);
/// The attribute's value, null when the element has none.
const char* _ui_html_attr(const ui_markup_node_t* element, const char* name);
/// The steps that tables' row and column bookkeeping took since the program
/// started: the measure its tests hold linear in a page's size.
int64_t _ui_html_table_steps();
/// Records a painted tree while a paint pass is open.
void _ui_html_register_painted(ui_html_doc_t* root, const ui_rect_t& clip, int ox, int oy);
/// True when the tree was painted in the open pass: it is then released
/// when the next pass opens, not now.
bool _ui_html_release_later(ui_html_doc_t* root);
