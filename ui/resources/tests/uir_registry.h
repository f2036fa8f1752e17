// The application's command registration layer as the tests play it:
// palettes written into the tables, commands defined over their
// placeholders, and functions hung in their lists. Commands live for the
// process, so the registry empties the lists it filled when it goes.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "uiresources/commands.h"

struct UirRegistry {
  std::vector<uiCmdPaletteSlot> slots = std::vector<uiCmdPaletteSlot>(4, uiCmdPaletteSlot{nullptr, 0});
  std::vector<uiCmdPalette*> made;
  std::vector<uiCmdCommand*> touched;
  std::deque<uiCmdFunction> functions;
  std::deque<uiCmdAccess> accesses;
  std::deque<uiCmdAttrRecord> attributes;
  UirRegistry() {
    _uicmd_tables().slots = slots.data();
    _uicmd_tables().count = static_cast<int>(slots.size());
  }
  ~UirRegistry() {
    for (uiCmdPalette* p : made) {
      _uicmd_list_free(&p->commands);
      for (uiCmdListItem*& list : p->lists) _uicmd_list_free(&list);
      _uicmd_list_free(&p->access);
      delete p;
    }
    for (uiCmdCommand* c : touched) {
      for (uiCmdListItem** list : {&c->brackets, &c->pre, &c->post, &c->access, &c->sub_commands}) {
        _uicmd_list_free(list);
      }
      for (int i = 0; i < c->attr_record_count; ++i) {
        auto* record = static_cast<uiCmdAttrRecord*>(c->attr_records) + i;
        for (uiCmdListItem** list : {&record->pre, &record->post, &record->access}) _uicmd_list_free(list);
      }
      c->attr_records = nullptr;
      c->attr_record_count = 0;
      c->action = nullptr;
      c->is_group = 0;
      c->order = nullptr;
      c->order_name = nullptr;
      c->flags = UI_CMD_PLACEHOLDER;
    }
    _uicmd_tables() = uiCmdTables{};
    _uicmd_set_current_palette(0);
  }
  /// An active palette with no functions.
  int palette(const char* name, int index, int generation) {
    auto* p = new uiCmdPalette{};
    p->name = const_cast<char*>(name);
    p->device = DB_HANDLE_ERROR;
    p->handle = uicmd_palette_handle(index, generation);
    p->active = 1;
    slots[static_cast<size_t>(index)] = {p, generation};
    uiCmdPalette*& bucket = _uicmd_tables().palette_hash[_uicmd_name_bucket(name, 8)];
    p->hash_next = bucket;
    bucket = p;
    made.push_back(p);
    return p->handle;
  }
  uiCmdCommand* define(const char* name, int type) {
    uiCmdCommand* c = _uicmd_command_find(name);
    if (c == nullptr) c = allocate_command(name);
    c->flags &= ~UI_CMD_PLACEHOLDER;
    c->type = type;
    c->action_tk_id = -1;
    touched.push_back(c);
    return c;
  }
  /// Hangs a function (of the list's form) in list.
  template <typename F>
  void hang(uiCmdListItem** list, const char* name, F function, void* data = nullptr) {
    functions.push_back({name, reinterpret_cast<void (*)()>(function), nullptr, -1, data});
    _uicmd_list_add(list, &functions.back());
  }
  uiCmdAccess* access(uiCmdListItem** list, uiCmdAccessFn function, const char* name, int flags = 0) {
    accesses.push_back({flags, 3, function, nullptr, -1, name});
    _uicmd_list_add(list, &accesses.back());
    return &accesses.back();
  }
  /// One attribute record for the command (a command takes one here).
  uiCmdAttrRecord* attribute(uiCmdCommand* command) {
    attributes.push_back({});
    command->attr_records = &attributes.back();
    command->attr_record_count = 1;
    return &attributes.back();
  }
  void group(uiCmdCommand* group, std::initializer_list<uiCmdCommand*> subs) {
    group->is_group = 1;
    for (uiCmdCommand* s : subs) _uicmd_list_add(&group->sub_commands, s);
  }
};
