// Typed attachments: values that modules hang on objects of other modules
// (file objects above all) without the owner knowing their types. A module
// registers its type once and gets a small id; it then finds or creates its
// slot on any object's attachment list by that id. The owner copies and
// frees the attachments through the types' operations.
#pragma once

/// Operations of an attachment type; any of them may be null.
using zel_attachment_free_fn = void (*)(void* value);
using zel_attachment_copy_fn = void (*)(void* source_value, void** destination_value);
using zel_attachment_fixup_fn = void (*)(void* source_value, void** destination_value,
                                         void* context);

/// One entry of an object's attachment list (an extensible array, null while
/// empty); at most one entry per type, in the order the slots were made.
struct zel_attachment {
  int type;
  void* value;
};

/// 0 for a null id address, else 1. When *id is -1 the type is appended to
/// the process's type table and its index (from 0) stored in *id; otherwise
/// nothing changes. (1 with *id left at -1 when the table cannot grow.)
int zel_attachment_register(zel_attachment_free_fn free_fn, zel_attachment_copy_fn copy_fn,
                            zel_attachment_fixup_fn fixup_fn, int* id);
/// Registers only when *id is -1, else gives 1: the form modules call on
/// every use.
int once_init_check(zel_attachment_free_fn free_fn, zel_attachment_copy_fn copy_fn,
                    zel_attachment_fixup_fn fixup_fn, int* id);
/// The address of the value of the type's entry in *list; when there is none
/// and create is set, appends {type, null} (creating the list) and gives the
/// new value's address, else null. The address stays valid until the next
/// entry is added to the list.
void** zel_attachment_slot(zel_attachment** list, int type, int create);
/// Copies the attachments of *source into *destination through the types'
/// copy operations, then their fix-up operations with context. *destination
/// is overwritten, not freed (it is expected to be a byte copy of the
/// source's pointer or null); it stays null when no type copies.
void zel_attachment_copy_all(zel_attachment** source, zel_attachment** destination,
                             void* context);
/// Calls each entry's free operation with its value, then frees the list.
void zel_attachment_free_all(zel_attachment** list);
