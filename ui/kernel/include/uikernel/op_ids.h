// The names of the component operations, UI_<name>_Op.
//
// The catalogue rows give the id, the name and the argument codes in
// order; the operation trace prints a call by them. The private rows are
// operations that classes ask of each other (menus, drags, focus) and have
// no catalogue row; 2388 to 2390, above the range the checked operation
// entry accepts, reach the Dialog only through the unchecked class call.
#pragma once

#define UI_OP_CATALOGUE(X) \
  X(2001, change_item_label, 25, 33)                               \
  X(2002, dialog_reconfigure, 12, 12, 12, 12)                      \
  X(2003, get_component_size, 15, 15)                              \
  X(2005, get_comp_screen_pos, 15, 15)                             \
  X(2006, increment_integer, 12)                                   \
  X(2007, scroll_to_component, 25, 12)                             \
  X(2008, tree_delete_attr_col, 25)                                \
  X(2009, raise_dialog)                                            \
  X(2010, activate_dialog)                                         \
  X(2011, iconify_dialog)                                          \
  X(2012, restore_dialog)                                          \
  X(2013, reset_dialog_size)                                       \
  X(2017, menu_add_item, 25, 25, 33)                               \
  X(2018, menu_add_items, 12, 27, 27)                              \
  X(2019, menu_insert_item, 12, 25, 25, 25)                        \
  X(2020, menu_insert_items, 12, 25, 12, 27, 27)                   \
  X(2021, menu_del_item, 25)                                       \
  X(2022, menu_del_entries)                                        \
  X(2024, menu_popup)                                              \
  X(2025, menu_close)                                              \
  X(2026, show_drop_down)                                          \
  X(2027, tree_will_string_fit, 25, 33, 15)                        \
  X(2028, tree_set_sash_pos, 12)                                   \
  X(2029, tree_node_add, 25, 33, 25, 25, 5)                        \
  X(2030, tree_node_add_before, 25, 33, 25, 25, 25, 5)             \
  X(2031, tree_node_delete, 25)                                    \
  X(2032, tree_node_move, 25, 25, 25)                              \
  X(2033, tree_node_modify, 25, 5)                                 \
  X(2034, tree_node_inquire, 25, 5)                                \
  X(2035, tree_node_rename, 25, 25)                                \
  X(2036, tree_node_expand, 25, 12)                                \
  X(2037, tree_node_collapse, 25)                                  \
  X(2038, tree_set_selected, 27, 12, 12, 12)                       \
  X(2039, tree_enum_nodes, 25, 91, 45, 45)                         \
  X(2040, tree_create_attr_col, 25, 5)                             \
  X(2041, tree_modify_attr_col, 25, 5)                             \
  X(2042, tree_inquire_attr_col, 25, 5)                            \
  X(2043, tree_set_node_display_attr, 25, 33, 25)                  \
  X(2044, tree_get_node_display_attr, 25, 25, 34, 12, 15)          \
  X(2045, tree_get_nodes_of_type, 25, 31, 14)                      \
  X(2046, insert_text, 33)                                         \
  X(2047, delete_text, 12)                                         \
  X(2048, backspace, 12)                                           \
  X(2049, set_selection)                                           \
  X(2050, get_selection, 37)                                       \
  X(2051, set_fraction_value, 71)                                  \
  X(2052, get_fraction_value, 73)                                  \
  X(2053, add_component, 25, 25, 1)                                \
  X(2054, insert_component, 12, 25, 25, 25, 1)                     \
  X(2055, clear_area)                                              \
  X(2056, copy_area, 55, 50)                                       \
  X(2057, draw_point, 50)                                          \
  X(2058, draw_points, 51, 12)                                     \
  X(2059, draw_line, 50, 50)                                       \
  X(2060, draw_lines, 51, 51, 12)                                  \
  X(2061, draw_rect, 55)                                           \
  X(2062, draw_rects, 56, 12)                                      \
  X(2063, fill_rect, 55)                                           \
  X(2064, fill_rects, 56, 12)                                      \
  X(2065, draw_ellipse, 55)                                        \
  X(2066, draw_ellipses, 56, 12)                                   \
  X(2067, fill_ellipse, 55)                                        \
  X(2068, fill_ellipses, 56, 12)                                   \
  X(2069, draw_image, 25, 50, 12)                                  \
  X(2070, draw_images, 27, 51, 12, 12)                             \
  X(2071, draw_string, 33, 50)                                     \
  X(2072, draw_strings, 35, 51, 12)                                \
  X(2073, get_image_size, 25, 63)                                  \
  X(2074, get_string_size, 33, 63)                                 \
  X(2075, get_cursor_pos, 52)                                      \
  X(2076, get_key_pressed, 97)                                     \
  X(2079, start_move)                                              \
  X(2080, end_move, 29, 29, 57, 52)                                \
  X(2083, get_sysdep_font, 12, 47)                                 \
  X(2084, get_sysdep_color, 12, 14)                                \
  X(2085, delete_component, 25)                                    \
  X(2086, move_component, 25, 12, 25)                              \
  X(2087, copy_component, 25, 25, 5)                               \
  X(2090, set_caret_position, 12)                                  \
  X(2091, get_caret_position, 14)                                  \
  X(2092, get_comp_dep_info, 47, 47, 47)                           \
  X(2094, set_selection_position, 12, 12)                          \
  X(2095, get_selection_position, 14, 14)                          \
  X(2096, replace_text, 12, 12, 33)                                \
  X(2097, get_line_count, 14)                                      \
  X(2098, get_line_offset, 12, 14)                                 \
  X(2099, get_line_length, 12, 14)                                 \
  X(2100, get_line_text, 12, 37)                                   \
  X(2101, get_item_from_position, 51, 29)                          \
  X(2102, get_line_text_buffer, 12, 34, 12, 14)                    \
  X(2103, swap_children)                                           \
  X(2104, tree_get_sash_pos, 14)                                   \
  X(2105, get_helptag, 29)                                         \
  X(2106, add_instance, 25, 25)                                    \
  X(2107, add_instances, 12, 27, 27)                               \
  X(2108, del_instance, 25, 25)                                    \
  X(2109, del_instance_range, 12, 12)                              \
  X(2110, num_instances, 14)                                       \
  X(2111, show_instance, 25, 12)                                   \
  X(2113, get_help_text, 51, 37)                                   \
  X(2114, replace_line_text, 12, 33)                               \
  X(2115, get_sysdep_image, 25, 47, 47, 47)                        \
  X(2116, dialog_reposition)                                       \
  X(2117, find_text, 33, 12, 12, 14)                               \
  X(2118, find_replace_text, 33, 33, 12, 12, 14)                   \
  X(2119, raise_dialog_after, 25)                                  \
  X(2120, activate_app)                                            \
  X(2121, set_font, 25, 12, 19)                                    \
  X(2126, undo)                                                    \
  X(2127, redo)                                                    \
  X(2128, draw_shadow_rect, 55)                                    \
  X(2129, draw_shadow_rects, 56, 12)                               \
  X(2130, insert_rows, 25, 12, 27, 2)                              \
  X(2131, delete_rows, 12, 27)                                     \
  X(2132, insert_columns, 25, 12, 27, 2)                           \
  X(2133, delete_columns, 12, 27)                                  \
  X(2134, clipboard_copy)                                          \
  X(2135, clipboard_cut)                                           \
  X(2136, clipboard_paste)                                         \
  X(2138, dialog_managed, 13)                                      \
  X(2139, tree_nodetype_add, 77)                                   \
  X(2140, tree_nodetype_modify, 77)                                \
  X(2141, tree_nodetype_delete, 77)                                \
  X(2142, redraw_component)                                        \
  X(2143, press_defbtn)                                            \
  X(2144, draw_polyline, 51, 12)                                   \
  X(2145, set_item_state, 25, 12)                                  \
  X(2146, get_item_state, 25, 14)                                  \
  X(2147, get_target_info, 29, 29, 52)                             \
  X(2148, get_item_rect, 25, 57)                                   \
  X(2149, increment_double, 19)                                    \
  X(2150, get_inst_comp_name, 25, 29)                              \
  X(2152, toolbar_selection, 5)                                    \
  X(2155, get_component_pos, 15, 15)                               \
  X(2156, set_component_size, 12, 12)                              \
  X(2157, set_component_pos, 12, 12)                               \
  X(2158, set_component_anchor_pos, 12, 12, 12)                    \
  X(2159, set_row_cell_labels, 25, 33)                             \
  X(2160, cell_modify, 25, 25, 2)                                  \
  X(2161, cell_inquire, 25, 25, 3)                                 \
  X(2162, cell_retrieve, 25, 25, 3)                                \
  X(2163, cell_component_modify, 25, 25, 2)                        \
  X(2164, cell_component_inquire, 25, 25, 3)                       \
  X(2165, cell_component_retrieve, 25, 25, 3)                      \
  X(2166, cell_component_do_operation, 25, 25, 4)                  \
  X(2167, cell_add_component, 25, 25, 25, 25, 1)                   \
  X(2168, cell_copy_component, 25, 25, 25, 25, 25)                 \
  X(2169, cell_delete_component, 25, 25)                           \
  X(2171, draw_drag_drop_indicator, 55, 12)                        \
  X(2173, insert_key, 95)                                          \
  X(2174, get_anchor_cell, 29, 29)                                 \
  X(2175, get_focus_cell, 29, 29)                                  \
  X(2176, set_anchor_cell, 25, 25)                                 \
  X(2177, set_focus_cell, 25, 25)                                  \
  X(2178, get_row_index, 25, 14)                                   \
  X(2179, get_column_index, 25, 14)                                \
  X(2180, reset_column_width, 25, 12)                              \
  X(2181, is_appl_attr, 107, 8)                                    \
  X(2182, replay_action, 121, 5)                                   \
  X(2184, set_cursor_pos, 12, 12)                                  \
  X(2185, move_cursor, 12, 12, 12)                                 \
  X(2186, row_modify, 25, 2)                                       \
  X(2187, row_inquire, 25, 3)                                      \
  X(2188, row_retrieve, 25, 3)                                     \
  X(2189, column_modify, 25, 2)                                    \
  X(2190, column_inquire, 25, 3)                                   \
  X(2191, column_retrieve, 25, 3)                                  \
  X(2194, draw_rubber_band, 55, 12)                                \
  X(2195, tree_set_node_display_comp, 25, 25, 25)                  \
  X(2197, get_cursor_path, 52, 52)                                 \
  X(2199, select_row_cells, 12, 27, 12)                            \
  X(2200, select_column_cells, 12, 27, 12)                         \
  X(2201, item_modify, 25, 2)                                      \
  X(2202, item_inquire, 25, 3)                                     \
  X(2203, item_retrieve, 25, 3)                                    \
  X(2204, insert_items, 25, 12, 27, 2)                             \
  X(2205, delete_items, 12, 27)                                    \
  X(2206, update_components)                                       \
  X(2207, draw_arc, 66)                                            \
  X(2208, draw_arcs, 67, 12)                                       \
  X(2209, fill_arc, 66)                                            \
  X(2210, fill_arcs, 67, 12)                                       \
  X(2211, draw_polygon, 51, 12)                                    \
  X(2212, fill_polygon, 51, 12)                                    \
  X(2213, get_grid_size, 25, 15, 15)                               \
  X(2214, get_last_entered_cell, 29, 29)                           \
  X(2215, set_last_entered_cell, 25, 25)                           \
  X(2216, set_timer, 25, 12, 87, 45, 45)                           \
  X(2217, kill_timer, 25)                                          \
  X(2218, get_component_min_size, 15, 15)                          \
  X(2219, tree_node_exist, 25, 8)                                  \
  X(2220, get_string_baseline, 33, 14)                             \
  X(2221, get_drag_cell, 29, 29)                                   \
  X(2222, get_drop_cell, 29, 29)                                   \
  X(2223, set_drag_cell, 25, 25)                                   \
  X(2224, set_drop_cell, 25, 25)                                   \
  X(2225, move_rows, 25, 12, 27)                                   \
  X(2226, move_columns, 25, 12, 27)                                \
  X(2227, insert_rows_by_index, 12, 12, 27, 2)                     \
  X(2228, insert_columns_by_index, 12, 12, 27, 2)                  \
  X(2229, select_row_cells_by_index, 12, 13, 12)                   \
  X(2230, select_column_cells_by_index, 12, 13, 12)                \
  X(2231, row_index_modify, 12, 2)                                 \
  X(2232, row_index_inquire, 12, 3)                                \
  X(2233, row_index_retrieve, 12, 3)                               \
  X(2234, column_index_modify, 12, 2)                              \
  X(2235, column_index_inquire, 12, 3)                             \
  X(2236, column_index_retrieve, 12, 3)                            \
  X(2237, cell_index_modify, 12, 12, 2)                            \
  X(2238, cell_index_inquire, 12, 12, 3)                           \
  X(2239, cell_index_retrieve, 12, 12, 3)                          \
  X(2240, vadd_component_with_node, 25, 25, 5)                     \
  X(2241, vinsert_component_with_node, 12, 25, 25, 25, 5)          \
  X(2242, tree_nodetype_inquire, 78)                               \
  X(2243, tree_nodetype_exist, 25, 8)                              \
  X(2244, help_enter_item)                                         \
  X(2245, help_leave_item)                                         \
  X(2246, tree_set_node_display_attr_link, 25, 25, 25)             \
  X(2247, tree_get_node_display_attr_link, 25, 25, 26, 12, 15)     \
  X(2248, tree_set_node_display_attr_helptext, 25, 33, 25)         \
  X(2249, tree_get_node_display_attr_helptext, 25, 25, 34, 12, 15) \
  X(2250, get_action_trail_output, 121, 8)                         \
  X(2251, set_action_trail_output, 121, 6)                         \
  X(2252, get_rich_selection, 37)                                  \
  X(2253, insert_rich_text, 33)                                    \
  X(2254, replace_rich_text, 12, 12, 33)                           \
  X(2255, get_line_rich_length, 12, 14)                            \
  X(2256, get_line_rich_text, 12, 37)                              \
  X(2257, get_line_rich_text_buffer, 12, 34, 12, 14)               \
  X(2258, replace_line_rich_text, 12, 33)                          \
  X(2259, fill_gradient_rect, 55, 12, 101, 101)                    \
  X(2260, set_trail_action, 25, 81, 45, 45)                        \
  X(2261, read_trail, 25, 37)                                      \
  X(2262, write_trail, 25, 33)                                     \
  X(2263, stretch_image, 25, 55, 55, 12)                           \
  X(2264, stretch_images, 27, 56, 56, 12, 12)                      \
  X(2265, tree_set_node_scroll_pos, 25, 12)                        \
  X(2266, tree_reset_sash_pos, 12)                                 \
  X(2267, get_component_sysdep_image, 47)                          \
  X(2268, get_screen_rect, 57)                                     \
  X(2269, group_modify, 25, 2)                                     \
  X(2270, group_inquire, 25, 3)                                    \
  X(2271, group_retrieve, 25, 3)                                   \
  X(2272, insert_groups, 25, 12, 27, 2)                            \
  X(2273, delete_groups, 12, 27)                                   \
  X(2274, get_nominal_component_size, 15, 15)                      \
  X(2275, set_component_min_size, 12, 12)                          \
  X(2279, item_index_modify, 12, 2)                                \
  X(2280, item_index_inquire, 12, 3)                               \
  X(2281, item_index_retrieve, 12, 3)                              \
  X(2282, group_index_modify, 12, 2)                               \
  X(2283, group_index_inquire, 12, 3)                              \
  X(2284, group_index_retrieve, 12, 3)                             \
  X(2285, capture_image, 55, 45)                                   \
  X(2286, move_items, 25, 12, 27)                                  \
  X(2287, item_do_operation, 25, 4)                                \
  X(2288, reset_grid)                                              \
  X(2289, move_sash_to_child, 12)                                  \
  X(2290, get_selection_format, 45)                                \
  X(2291, set_selection_format, 45)                                \
  X(2292, get_text_format, 45, 13, 47)                             \
  X(2293, set_text_format, 45, 12, 45)                             \
  X(2294, get_component_image, 45)                                 \
  X(2295, menu_set_location, 51, 56)                               \
  X(2296, get_component_rect, 57)                                  \
  X(2297, set_component_rect, 56)                                  \
  X(2298, get_action_cmd_update, 121, 14)                          \
  X(2299, set_action_cmd_update, 121, 12)                          \
  X(2300, insert_items_by_index, 12, 12, 27, 2)                    \
  X(2301, move_items_by_index, 12, 12, 13)                         \
  X(2302, move_rows_by_index, 12, 12, 13)                          \
  X(2303, move_columns_by_index, 12, 12, 13)                       \
  X(2304, delete_items_by_index, 12, 13)                           \
  X(2305, delete_rows_by_index, 12, 13)                            \
  X(2306, delete_columns_by_index, 12, 13)                         \
  X(2307, set_column_cell_labels, 25, 33)                          \
  X(2308, tree_get_viewable_nodes, 25, 25, 14, 31)                 \
  X(2309, get_display_text, 51, 56, 37, 37)                        \
  X(2310, add_dialog, 25)                                          \
  X(2311, remove_dialog, 25)                                       \
  X(2313, cell_index_component_modify, 12, 12, 2)                  \
  X(2314, cell_index_component_inquire, 12, 12, 3)                 \
  X(2315, cell_index_component_retrieve, 12, 12, 3)                \
  X(2316, cell_index_component_do_operation, 12, 12, 4)            \
  X(2317, cell_index_add_component, 12, 12, 25, 25, 1)             \
  X(2318, cell_index_copy_component, 12, 12, 25, 25, 25)           \
  X(2319, cell_index_delete_component, 12, 12)                     \
  X(2320, get_anchor_cell_index, 14, 14)                           \
  X(2321, set_anchor_cell_by_index, 12, 12)                        \
  X(2322, get_focus_cell_index, 14, 14)                            \
  X(2323, set_focus_cell_by_index, 12, 12)                         \
  X(2324, get_last_entered_cell_index, 14, 14)                     \
  X(2325, set_last_entered_cell_by_index, 12, 12)                  \
  X(2326, get_drag_cell_index, 14, 14)                             \
  X(2327, set_drag_cell_by_index, 12, 12)                          \
  X(2328, get_drop_cell_index, 14, 14)                             \
  X(2329, set_drop_cell_by_index, 12, 12)                          \
  X(2330, grid_inquire, 25, 12, 12, 3)                             \
  X(2331, insert_item, 25, 25, 2)                                  \
  X(2332, insert_item_by_index, 12, 25, 2)                         \
  X(2333, insert_row, 25, 25, 2)                                   \
  X(2334, insert_row_by_index, 12, 25, 2)                          \
  X(2335, insert_column, 25, 25, 2)                                \
  X(2336, insert_column_by_index, 12, 25, 2)                       \
  X(2337, insert_group, 25, 25, 2)                                 \
  X(2338, inquire_action, 12, 14, 85, 49, 49)                      \
  X(2339, get_docked_parent, 29, 29)                               \
  X(2341, delete_item, 25)                                         \
  X(2342, delete_item_by_index, 12)                                \
  X(2343, delete_row, 25)                                          \
  X(2344, delete_row_by_index, 12)                                 \
  X(2345, delete_column, 25)                                       \
  X(2346, delete_column_by_index, 12)                              \
  X(2347, delete_group, 25)                                        \
  X(2348, get_comp_screen_rect, 57)                                \
  X(2349, get_screen_rects, 14, 59)                                \
  X(2351, add_popup_menu, 25, 25, 1)                               \
  X(2352, delete_popup_menu)                                       \
  X(2353, set_ime_position, 51, 56)                                \
  X(2354, is_resource_attr, 107, 9)                                \
  X(2355, get_attrs, 15, 111)                                      \
  X(2356, get_resource_attrs, 15, 111)                             \
  X(2357, get_appl_attrs, 15, 112)                                 \
  X(2358, get_operations, 15, 119)                                 \
  X(2359, get_actions, 15, 126)                                    \
  X(2360, is_operation, 114, 9)                                    \
  X(2361, is_action, 121, 9)                                       \
  X(2362, get_attr_name, 107, 29)                                  \
  X(2363, get_attr_type, 107, 15)                                  \
  X(2364, get_attr_size, 107, 15)                                  \
  X(2365, set_app_action, 81, 45, 45)                              \
  X(2366, get_attr_dependencies, 107, 15, 112)                     \
  X(2367, get_attr_owner, 107, 110, 9)                             \
  X(2368, reparent_component, 25, 1)                               \
  X(2369, set_timer_action, 25, 12, 87, 45, 45)                    \
  X(2370, get_parent_classes, 15, 17)                              \
  X(2371, is_parent_class, 12, 9)                                  \
  X(2372, get_child_classes, 15, 17)                               \
  X(2373, is_child_class, 12, 9)                                   \
  X(2374, get_timer_trail_output, 25, 9)                           \
  X(2375, set_timer_trail_output, 25, 6)                           \
  X(2376, get_drop_position, 52)                                   \
  X(2377, get_drop_origin, 52)                                     \
  X(2378, get_drop_corner, 14)                                     \
  X(2379, get_drop_key, 97)

#define UI_PRIVATE_OPS(X) \
  X(2014, select_item)          \
  X(2015, activate_item)        \
  X(2016, key_press)            \
  X(2023, pointer_motion)       \
  X(2077, start_band)           \
  X(2078, end_band)             \
  X(2081, start_resize)         \
  X(2082, end_resize)           \
  X(2088, set_gap)              \
  X(2089, clear_gap)            \
  X(2112, drag_start)           \
  X(2122, drag_hover)           \
  X(2123, drag_over)            \
  X(2124, drag_leave)           \
  X(2125, redraw)               \
  X(2137, take_focus_on_action) \
  X(2151, hot_item_at)          \
  X(2153, activate_hot_item)    \
  X(2154, flyout_show_popup)    \
  X(2170, drag_moved)           \
  X(2172, popup_allowed)        \
  X(2183, show_item)            \
  X(2192, drop_target)          \
  X(2193, drag_source)          \
  X(2196, find_mnemonic)        \
  X(2198, popup_notify)         \
  X(2278, shown_component)      \
  X(2312, action_dismisses)     \
  X(2340, set_orientation)      \
  X(2350, menu_popup_actions)   \
  X(2380, scale_point)          \
  X(2381, scale_size)           \
  X(2382, scale_rect)           \
  X(2383, unscale_point)        \
  X(2384, unscale_size)         \
  X(2385, unscale_rect)         \
  X(2386, get_naked_size)       \
  X(2387, get_naked_min_size)   \
  X(2388, frame_action)         \
  X(2389, set_restored_rect)    \
  X(2390, compute_decor_dims)

#define UI_OP_ID(id, name, ...) inline constexpr int UI_##name##_Op = id;
UI_OP_CATALOGUE(UI_OP_ID)
UI_PRIVATE_OPS(UI_OP_ID)
#undef UI_OP_ID

/// The ids the checked operation entry accepts.
inline constexpr int UI_FIRST_OP = UI_change_item_label_Op, UI_LAST_OP = UI_get_naked_min_size_Op;
