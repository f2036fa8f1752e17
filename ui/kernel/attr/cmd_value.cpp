// Command values: their types, copies and the texts they own.
#include "uikernel/cmd_value.h"

#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"
#include "uikernel/uimsg.h"

namespace {

// Creates, copies and releases command values, each of which owns the heap texts its pointers lead
// to. Arrays of texts are xar arrays that know their own length, so copying and freeing ask
// xar_count and need no terminator. A value must be initialized with its type first; the setters
// check that type, release the old text and store a copy of the new one.
char** value_copy_texts(const char* const* texts, int count) {
  void* array = xar_alloc(0, sizeof(char*), 4);
  if (array == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    auto* slot = static_cast<char**>(xar_extend(&array, 1));
    if (slot == nullptr) break;
    *slot = texts[i] != nullptr ? btk_strdup(texts[i]) : nullptr;
  }
  return static_cast<char**>(array);
}

void value_free_texts(char** texts) {
  if (texts == nullptr) return;
  void* array = texts;
  // The count has to be read while the array still exists, since the elements are freed one by one
  // before the array itself.
  const int n = xar_count(&array);
  for (int i = 0; i < n; ++i) freemem(texts[i]);
  xar_free(&array);
}

}  // namespace

void _uicmd_value_init(uiCmdValue* value, int type) {
  *value = uiCmdValue{};
  value->type = type;
  // These two types start with low and high both at -1; the other types keep the zeros from the
  // line above.
  if (type == UI_CMD_VAL_NONE || type == UI_CMD_VAL_DOUBLE) {
    value->real = 0.0;
    value->low = value->high = -1;
  }
}

// Clears the pointers after freeing, so the value can be set or freed again. Its type and numbers
// stay.
void _uicmd_value_free(uiCmdValue* value) {
  if (value == nullptr) return;
  freemem(value->text);
  freemem(value->wtext);
  value_free_texts(value->texts);
  value->text = nullptr;
  value->wtext = nullptr;
  value->texts = nullptr;
}

void _uicmd_value_copy(uiCmdValue* destination, const uiCmdValue* source) {
  // Copying onto itself would free the texts before they could be duplicated.
  if (destination == source) return;
  _uicmd_value_free(destination);
  *destination = *source;
  // The assignment above copied the source's pointers; they are dropped so that two values never
  // own the same text. Only the text that matches the type is then duplicated.
  destination->text = nullptr;
  destination->wtext = nullptr;
  destination->texts = nullptr;
  if (source->type == UI_CMD_VAL_STRING && source->text != nullptr) destination->text = btk_strdup(source->text);
  if (source->type == UI_CMD_VAL_WSTRING && source->wtext != nullptr) destination->wtext = btk_wcsdup(source->wtext);
  if (source->type == UI_CMD_VAL_STRING_ARRAY && source->texts != nullptr) {
    void* array = source->texts;
    destination->texts = value_copy_texts(source->texts, xar_count(&array));
  }
}

int _uicmd_value_type_of(int command_type) {
  // Indexed by command type: types 2 and 6 both hold a string, and anything outside 0 to 7 gives
  // UI_CMD_VAL_NONE.
  static const int kTypes[] = {UI_CMD_VAL_NONE,   UI_CMD_VAL_TOGGLE,       UI_CMD_VAL_STRING, UI_CMD_VAL_INT,
                               UI_CMD_VAL_DOUBLE, UI_CMD_VAL_STRING_ARRAY, UI_CMD_VAL_STRING, UI_CMD_VAL_WSTRING};
  return command_type >= 0 && command_type < 8 ? kTypes[command_type] : UI_CMD_VAL_NONE;
}

int uicmd_set_char_value(uiCmdValue* value, const char* text) {
  if (value == nullptr || value->type != UI_CMD_VAL_STRING) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Command value are is not type UI_CMD_VAL_STRING", "uicmd_set_char_value");
    return -1;
  }
  // The old string goes first, so text must not point into it. A null text leaves the value empty
  // and still succeeds.
  freemem(value->text);
  value->text = text != nullptr ? btk_strdup(text) : nullptr;
  return 0;
}

int uicmd_set_wchar_value(uiCmdValue* value, const char16_t* text) {
  if (value == nullptr || value->type != UI_CMD_VAL_WSTRING) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Command value are is not type UI_CMD_VAL_WSTRING", "uicmd_set_wchar_value");
    return -1;
  }
  freemem(value->wtext);
  value->wtext = text != nullptr ? btk_wcsdup(text) : nullptr;
  return 0;
}

int uicmd_set_char_array_value(uiCmdValue* value, const char* const* texts, int count) {
  if (value == nullptr || value->type != UI_CMD_VAL_STRING_ARRAY) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Command value are is not type UI_CMD_VAL_STRING_ARRAY",
                  "uicmd_set_char_array_value");
    return -1;
  }
  // As with the single strings, the new texts must not be those the value already holds.
  value_free_texts(value->texts);
  value->texts = value_copy_texts(texts, count);
  return 0;
}
