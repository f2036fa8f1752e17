// The TextArea's editing menu: Undo, Redo, Cut, Copy, Paste, Delete, Select
// All and the reading order, in a menu of its own or added for as long as
// it shows to the popup menu the application gave the TextArea.
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "textarea_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/instances.h"
#include "uistyles/clipboard.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// Builds the editing menu, keeps its items in step with the TextArea's state, and turns a chosen
// item into a key command, an operation or an attribute change. The menu is either a sub-component
// that is built once and reused, or the application's own menu, which gets the items at each
// opening and loses them after closing. Close callbacks restore the selection's visibility and
// start that clean-up. Callbacks are removed with the same data words they were added with, so
// those words must stay identical in both places.
constexpr int kActionClose = UI_Close_Action, kActionDelay = UI_Delay_Action;
constexpr int kOwnMenu = 2;
constexpr char kSeparator0[] = ".TextAreaSep0";
// These are positions in kItems and also the callback data of the items, so the table and the
// constants must change together. Position 7 is a separator that is never addressed by itself.
constexpr int kItemUndo = 0, kItemRedo = 1, kItemSep1 = 2, kItemCut = 3, kItemCopy = 4, kItemPaste = 5, kItemDelete = 6,
              kItemSelectAll = 8, kItemSep3 = 9, kItemRightToLeft = 10;
// Key codes of the application's edit commands and of Delete.
constexpr int kKeyUndo = UI_KEY_ID_UNDO << 16, kKeyRedo = UI_KEY_ID_REDO << 16,
              kKeyCopy = UI_KEY_ID_COPY << 16, kKeyCut = UI_KEY_ID_CUT << 16,
              kKeyPaste = UI_KEY_ID_PASTE << 16, kKeyDelete = UI_KEY_ID_DELETE << 16;
// Clean-up codes of an application menu's items.
constexpr intptr_t kCleanUp = -1, kCleanUpNow = -2;

// A null label marks a separator: such an item gets no label and no activate callback.
struct PopupItem {
  const char* name;
  const char16_t* label;
  const char* kind;
};
const PopupItem kItems[] = {{".TextAreaUndo", u"&Undo", "PushButton"},
                       {".TextAreaRedo", u"Re&do", "PushButton"},
                       {".TextAreaSep1", nullptr, "Separator"},
                       {".TextAreaCut", u"Cu&t", "PushButton"},
                       {".TextAreaCopy", u"&Copy", "PushButton"},
                       {".TextAreaPaste", u"&Paste", "PushButton"},
                       {".TextAreaDelete", u"De&lete", "PushButton"},
                       {".TextAreaSep2", nullptr, "Separator"},
                       {".TextAreaSelectAll", u"Select &All", "PushButton"},
                       {".TextAreaSep3", nullptr, "Separator"},
                       {".TextAreaRightToLeft", u"&Right to left Reading order", "CheckButton"}};
constexpr int kItemCount = static_cast<int>(std::size(kItems));

// Handles travel through the callbacks' data pointer as plain numbers; popup_handle turns them
// back.
void* popup_word(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }
DBHandle popup_handle(void* data) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)); }

// A callback can run after its component was destroyed, so the handle is tested before use.
bool popup_alive(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

void popup_item_cb(void* data, void* index);
void popup_unmap_cb(void* data, void* saved);

// The look the items take from the TextArea.
void popup_add_look(DBHandle c, std::vector<intptr_t>* words) {
  if (const void* style = _ui_attr_retrieve_ptr(c, UI_comp_style_Attr); style != nullptr)
    words->insert(words->end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  // The 0 ends the argument list, so this must be the last addition to words.
  words->insert(words->end(), {UI_style_aware_Attr, get(c, UI_style_aware_Attr), 0});
}

// Items are the menu's children, found again by their names.
DBHandle popup_make_item(DBHandle c, DBHandle menu, const char* name, bool separator,
                         const char* kind, const char16_t* label) {
  std::vector<intptr_t> words;
  if (separator)
    words = {UI_orientation_Attr, 0};
  else
    words = {UI_label_Attr, reinterpret_cast<intptr_t>(label), UI_modal_overide_Attr, 0};
  popup_add_look(c, &words);
  // The cursor takes the vector's address only now, because the additions above may have moved its
  // storage.
  ui_arg_cursor args(words.data());
  return _ui_krn_vadd_component(menu, name, kind, &args);
}

DBHandle popup_child(DBHandle menu, std::string_view name) {
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k))
    if (name == db_key_name(k)) return k;
  return DB_HANDLE_ERROR;
}

// Writes only a value that differs, which spares needless modifications, and skips an item that
// the menu does not have.
void popup_set_item(DBHandle menu, int index, int attribute, bool on) {
  const DBHandle item = popup_child(menu, kItems[index].name);
  if (item != DB_HANDLE_ERROR && _ui_attr_retrieve_int(item, attribute) != (on ? 1 : 0))
    _ui_krn_class_modify(item, attribute, on ? 1 : 0, 0);
}

// Plain text will do for every kind of field; rich text kinds 2 and 1 also accept markup and RTF
// respectively.
bool popup_can_paste(int rich) {
  const auto has = [](int kind) { return _ui_clipboard_has_format(kind) != 0; };
  if (rich == 2) return has(UI_CLIPBOARD_MARKUP) || has(UI_CLIPBOARD_TEXT);
  if (rich == 1) return has(UI_CLIPBOARD_RTF) || has(UI_CLIPBOARD_TEXT);
  return has(UI_CLIPBOARD_TEXT);
}

// The platform decides the language's traits once and keeps them.
bool popup_hebrew() { return _ui_lang_is_hebrew() != 0; }

void popup_set_states(DBHandle c, DBHandle menu, bool editable) {
  int toggle = 0, can_undo = 0, can_redo = 0;
  // A nonzero toggle means that a single item serves both directions: Redo is hidden, and Undo is
  // enabled if either undo or redo is possible.
  toggle = textarea_undo_state(c, &can_undo, &can_redo);
  const bool plain = get(c, UI_rich_text_Attr) == 0;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  const int length = get(c, kValueLength);
  const bool selection = caret != anchor;
  // The selection may have been made in either direction. In an empty field caret, anchor and
  // length are all 0, which counts as everything selected and so disables Select All.
  const bool all = (anchor == 0 && caret == length) || (caret == 0 && anchor == length);
  popup_set_item(menu, kItemUndo, UI_visible_Attr, plain);
  popup_set_item(menu, kItemUndo, UI_sensitive_Attr,
           editable && (can_undo != 0 || (toggle != 0 && can_redo != 0)));
  popup_set_item(menu, kItemRedo, UI_visible_Attr, plain && toggle == 0);
  popup_set_item(menu, kItemRedo, UI_sensitive_Attr,
           editable && (can_redo != 0 || (toggle != 0 && can_undo != 0)));
  popup_set_item(menu, kItemSep1, UI_visible_Attr, plain);
  popup_set_item(menu, kItemCut, UI_sensitive_Attr, editable && selection);
  popup_set_item(menu, kItemDelete, UI_sensitive_Attr, editable && selection);
  // Copy changes nothing in the field, so unlike Cut and Delete it needs a selection but not an
  // editable field.
  popup_set_item(menu, kItemCopy, UI_sensitive_Attr, selection);
  popup_set_item(menu, kItemPaste, UI_sensitive_Attr, editable && popup_can_paste(get(c, UI_rich_text_Attr)));
  popup_set_item(menu, kItemSelectAll, UI_sensitive_Attr, !all);
  popup_set_item(menu, kItemSep3, UI_visible_Attr, popup_hebrew());
  popup_set_item(menu, kItemRightToLeft, UI_visible_Attr, popup_hebrew());
  popup_set_item(menu, kItemRightToLeft, UI_set_Attr, get(c, UI_reading_order_Attr) == 1);
}

void key_command(DBHandle c, int key) {
  textarea_key_command(c, key, 1, nullptr);
  // The command may lead to the TextArea's destruction, so it is tested again before the redraw.
  if (popup_alive(c)) textarea_redraw(c, kRedrawAll);
}

// Takes the added items out of the application's menu, finding them by name and working from last
// to first. An item that is no longer there is skipped, and the application's own items are not
// touched unless they share one of these names.
void popup_clean_up_now(DBHandle menu) {
  std::vector<const char*> names{kSeparator0};
  for (const PopupItem& i : kItems) names.push_back(i.name);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const DBHandle item = popup_child(menu, *it);
    if (item == DB_HANDLE_ERROR) continue;
    _ui_mgr_destroy_notify(item);
    _ui_krn_unmanage_sub_tree(item);
    _ui_krn_destroy_tree(item);
  }
  // Ends the delayed clean-up, which would otherwise stay registered on a menu that outlives the
  // added items.
  _ui_krn_remove_action_callback(menu, kActionDelay, popup_item_cb, popup_word(menu),
                                 reinterpret_cast<void*>(kCleanUpNow));
}

// One callback serves two purposes, told apart by the index word. For the negative clean-up codes
// data holds the menu; for item positions from 0 up it holds the TextArea.
void popup_item_cb(void* data, void* index_word) {
  const auto index = reinterpret_cast<intptr_t>(index_word);
  const DBHandle target = popup_handle(data);
  if (!popup_alive(target)) return;
  if (index == kCleanUp) {
    // The added items stay until an action of one of them has run.
    const DBHandle menu = target;
    // The callback belongs to one opening only and is added again at the next, so it has to be
    // taken off here.
    _ui_krn_remove_action_callback(menu, kActionClose, popup_item_cb, popup_word(menu), index_word);
    DBHandle pending = DB_HANDLE_ERROR;
    int action = 0;
    // Closing can come before the chosen item's action is delivered. If the waiting action belongs
    // to a child of this menu, destroying the items now would take away its component, so the
    // clean-up is queued as an action of its own; otherwise it is done at once.
    if (_ui_peek_dialog_action(&pending, &action) != 0 && pending != DB_HANDLE_ERROR &&
        _ui_krn_get_parent(pending) == menu) {
      _ui_krn_add_action_callback(menu, kActionDelay, popup_item_cb, popup_word(menu),
                                  reinterpret_cast<void*>(kCleanUpNow));
      _ui_krn_queue_action(menu, kActionDelay);
    } else {
      popup_clean_up_now(menu);
    }
    return;
  }
  if (index == kCleanUpNow) {
    popup_clean_up_now(target);
    return;
  }
  const DBHandle c = target;
  switch (index) {
    case kItemUndo: key_command(c, kKeyUndo); break;
    case kItemRedo: key_command(c, kKeyRedo); break;
    case kItemCut: key_command(c, kKeyCut); break;
    case kItemCopy: key_command(c, kKeyCopy); break;
    case kItemPaste: key_command(c, kKeyPaste); break;
    case kItemDelete: key_command(c, kKeyDelete); break;
    case kItemSelectAll: _ui_krn_class_do_operation(c, UI_set_selection_Op); break;
    case kItemRightToLeft:
      // Flips the order on each choice: 1 becomes 0, and anything else becomes 1.
      _ui_krn_class_modify(c, UI_reading_order_Attr, get(c, UI_reading_order_Attr) == 1 ? 0 : 1, 0);
      break;
    default: break;
  }
}

// Has to make the same choice as textarea_popup_menu, which uses the application's menu only if
// the TextArea accepts input; otherwise popup_unmap_cb would look for its callback on the wrong
// menu.
DBHandle popup_menu_of(DBHandle c) {
  const DBHandle own = _ui_krn_get_popup_menu(c);
  if (own != DB_HANDLE_ERROR && _ui_comp_accepts_input(c) != 0) return own;
  return _ui_krn_get_sub_component(c, kOwnMenu);
}

// Runs on closing and undoes what opening did to the TextArea. The saved word is the earlier
// selection visibility, and also part of what identifies the callback to be removed.
void popup_unmap_cb(void* data, void* saved) {
  const DBHandle c = popup_handle(data);
  if (!popup_alive(c)) return;
  const DBHandle menu = popup_menu_of(c);
  if (menu != DB_HANDLE_ERROR)
    _ui_krn_remove_action_callback(menu, kActionClose, popup_unmap_cb, data, saved);
  _ui_krn_class_modify(c, UI_selection_visible_Attr,
                       static_cast<int>(reinterpret_cast<intptr_t>(saved)), 0);
  put(c, UI_shown_Attr, 0);
}

}  // namespace

// Returns the menu ready to be shown, or DB_HANDLE_ERROR if the TextArea is insensitive and does
// not ask for a menu in that state, or if no menu could be created. Both failures return before
// the selection or the shown attribute is changed.
DBHandle textarea_popup_menu(DBHandle c) {
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  bool editable = sensitive && get(c, UI_editable_Attr) != 0;
  if (!sensitive && get(c, UI_popup_when_insen_Attr) == 0) return DB_HANDLE_ERROR;
  const bool takes_input = _ui_comp_accepts_input(c) != 0;
  // Without input the menu can still be opened, but the editing items are disabled and the
  // application's menu is passed over.
  if (!takes_input) editable = false;
  const DBHandle own = _ui_krn_get_popup_menu(c);
  DBHandle menu = DB_HANDLE_ERROR;
  bool fresh = false;
  if (takes_input && own != DB_HANDLE_ERROR) {
    menu = own;
    // Registered on the menu with the menu as data, since the clean-up concerns the menu's
    // children and not the TextArea.
    _ui_krn_add_action_callback(menu, kActionClose, popup_item_cb, popup_word(menu),
                                reinterpret_cast<void*>(kCleanUp));
    const DBHandle separator = popup_make_item(c, menu, kSeparator0, true, "Separator", nullptr);
    if (separator != DB_HANDLE_ERROR) _ui_krn_create_instance(separator);
    // True whenever the items have to be made: at each opening of the application's menu, but only
    // once for the sub-component, whose items stay.
    fresh = true;
  } else {
    menu = _ui_krn_get_sub_component(c, kOwnMenu);
    if (menu == DB_HANDLE_ERROR) {
      // The menu reads its look from the TextArea: one keyclass for all.
      static const int kShared[] = {UI_comp_style_Attr, UI_style_aware_Attr, UI_style_id_Attr};
      static const uint16_t keyclass = _ui_krn_make_shared_attr_keyclass(
          c, UI_MenuPane_Class, static_cast<int>(std::size(kShared)), kShared);
      intptr_t words[] = {0};
      ui_arg_cursor args(words);
      menu = _ui_krn_create_sub_component(c, ".TextAreaPopupMenu", UI_MenuPane_Class, keyclass,
                                          kOwnMenu, &args);
      if (menu == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
      _ui_krn_create_instance(menu);
      fresh = true;
    }
  }
  // The selection shows while the menu is open.
  const int saved = get(c, UI_selection_visible_Attr);
  if (saved == 0) _ui_krn_class_modify(c, UI_selection_visible_Attr, 1, 0);
  _ui_krn_add_action_callback(menu, kActionClose, popup_unmap_cb, popup_word(c),
                              reinterpret_cast<void*>(static_cast<intptr_t>(saved)));
  if (fresh) {
    for (int i = 0; i < kItemCount; ++i) {
      const PopupItem& item = kItems[i];
      const bool separator = item.label == nullptr;
      const DBHandle made = popup_make_item(c, menu, item.name, separator, item.kind, item.label);
      if (made != DB_HANDLE_ERROR && !separator)
        _ui_krn_add_action_callback(made, kActionActivate, popup_item_cb, popup_word(c),
                                    reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
  }
  // Set after the items are made and before new ones get their instances, so that they first
  // appear with the right states. A reused menu is brought up to date here as well.
  popup_set_states(c, menu, editable);
  if (fresh) {
    for (const PopupItem& i : kItems)
      if (const DBHandle item = popup_child(menu, i.name); item != DB_HANDLE_ERROR) {
        _ui_krn_create_instance(item);
        _ui_krn_manage(item);
      }
  }
  put(c, UI_shown_Attr, 1);
  return menu;
}

// Returns 1 if the key was meant for the menu, even when textarea_popup_menu then yields none, and
// 0 to let the key be handled elsewhere.
int ta::textarea_popup_key(DBHandle c, int key) {
  constexpr int kMenuKeyId = 27;
  const DBHandle own = _ui_krn_get_popup_menu(c);
  int accelerator = 0;
  if (own != DB_HANDLE_ERROR) {
    // The application's menu brings its own accelerator; without such a menu the default of the
    // menu pane class counts, and 0 means there is none.
    accelerator = _ui_attr_retrieve_int(own, UI_accelerator_code_Attr);
  } else if (const DBHandle pane = _ui_krn_class_key_by_id(UI_MenuPane_Class);
             pane != DB_HANDLE_ERROR && _ui_krn_has_attr(pane, UI_accelerator_code_Attr) == 1) {
    accelerator = _ui_attr_retrieve_int(pane, UI_accelerator_code_Attr);
  }
  const bool menu_key = ((key >> 16) & 0xFF) == kMenuKeyId;
  // Only the bits above the low 16 are compared, so 0x1B0000 and 0x1B0001 match alike; the menu
  // key is the id 27, or 0x1B, in bits 16 to 23.
  const bool is_accelerator = accelerator != 0 && (key & ~0xFFFF) == (accelerator & ~0xFFFF);
  if (!menu_key && !is_accelerator) return 0;
  if (own != DB_HANDLE_ERROR) {
    // The application's menu, with the items added while it shows.
    _ui_krn_popup_menu(c, own, nullptr);
    return 1;
  }
  const DBHandle menu = textarea_popup_menu(c);
  if (menu != DB_HANDLE_ERROR) _ui_krn_class_do_operation(menu, UI_menu_popup_Op);
  return 1;
}
