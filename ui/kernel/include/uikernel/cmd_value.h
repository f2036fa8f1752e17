// Command values as the kernel holds them in queued command actions and the
// command manager hands them around: a tagged value that owns its texts.
// The command, its context and its palette are the command manager's
// records (uiresources/commands.h); the kernel only passes them on.
#pragma once

struct uiCmdCommand;
struct uiCmdContext;

/// Command value types.
enum : int {
  UI_CMD_VAL_NONE = 0,
  UI_CMD_VAL_INT = 1,
  UI_CMD_VAL_TOGGLE = 2,
  UI_CMD_VAL_DOUBLE = 3,
  UI_CMD_VAL_STRING = 4,
  UI_CMD_VAL_WSTRING = 5,
  UI_CMD_VAL_STRING_ARRAY = 6,
};

/// A tagged value; the texts and the text array (an extensible array of
/// texts) are owned.
struct uiCmdValue {
  int type;
  int number;          // types 1 and 2
  double real;         // type 3
  int low, high;       // type 3
  char* text;          // type 4
  char16_t* wtext;     // type 5
  char** texts;        // type 6
};

void _uicmd_value_init(uiCmdValue* value, int type);
/// Frees the destination's owned payload and copies source, texts too.
void _uicmd_value_copy(uiCmdValue* destination, const uiCmdValue* source);
void _uicmd_value_free(uiCmdValue* value);
int _uicmd_value_type_of(int command_type);
/// Replace the owned payload with a copy; a value of another type is
/// reported (APPLICATION) and left alone. 0 or -1.
int uicmd_set_char_value(uiCmdValue* value, const char* text);
int uicmd_set_wchar_value(uiCmdValue* value, const char16_t* text);
int uicmd_set_char_array_value(uiCmdValue* value, const char* const* texts, int count);
