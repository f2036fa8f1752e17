// Private to the tools: attribute and action ids they set, and small
// helpers over the public component interface.
#pragma once

#include <initializer_list>
#include <string>

#include "uikernel/tools_upcalls.h"

namespace uit_attr {
constexpr int Label = 2;
constexpr int Sensitive = 5;
constexpr int Rows = 11;
constexpr int Columns = 12;
constexpr int MaxLen = 13;
constexpr int Editable = 14;
constexpr int DialogStyle = 16;
constexpr int HelpText = 25;
constexpr int Decorated = 34;
constexpr int StartLocation = 35;
constexpr int Mapped = 43;
constexpr int AttachLeft = 59;
constexpr int AttachRight = 60;
constexpr int AttachTop = 61;
constexpr int AttachBottom = 62;
constexpr int Names = 67;
constexpr int SelectedNames = 72;  // _SelectedNames
constexpr int Integer = 115;
constexpr int MinInteger = 116;
constexpr int MaxInteger = 117;
constexpr int FGColor = 133;  // _FGColor
constexpr int BGColor = 134;  // _BGColor
constexpr int Rectangle = 144;  // _Rectangle
constexpr int Resizeable = 160;
constexpr int MinimizeButton = 168;
constexpr int TokenStart = 182;  // _TokenStart
constexpr int TokenEnd = 183;    // _TokenEnd
constexpr int TrailOutput = 203;
constexpr int PopupMenu = 207;
constexpr int Accelerator = 209;
constexpr int BackgroundColor = 211;
constexpr int TopOffset = 214;
constexpr int BottomOffset = 215;
constexpr int LeftOffset = 216;
constexpr int RightOffset = 217;
constexpr int DefaultButton = 234;
constexpr int TitleBar = 244;
constexpr int Action = 246;  // _Action: action, function, data, data2
constexpr int InputType = 259;
constexpr int FontSize = 309;
constexpr int AcceleratorCode = 310;
constexpr int LabelAlignment = 339;
constexpr int VisibleNames = 394;
constexpr int GridRow = 429;         // _GridRow
constexpr int GridCol = 430;         // _GridCol
constexpr int GridHorzCells = 434;   // _GridHorzCells
constexpr int GridVertCells = 435;   // _GridVertCells
constexpr int GridHorzResize = 436;  // _GridHorzResize
constexpr int GridVertResize = 437;  // _GridVertResize
constexpr int AlwaysOnTop = 476;
constexpr int RichText = 505;
constexpr int RichValue = 508;
constexpr int UseStandardWidth = 517;
}  // namespace uit_attr

namespace uit_action {
constexpr int Select = 3;
constexpr int Activate = 4;
constexpr int Close = 5;
constexpr int Resize = 6;
constexpr int Update = 7;
constexpr int LButtonDisarm = 14;
constexpr int LButtonActivate = 15;
constexpr int MButtonDisarm = 18;
constexpr int RButtonDisarm = 22;
constexpr int Expand = 29;
constexpr int Collapse = 30;
constexpr int Popup = 41;
constexpr int GrabRemoved = 52;
}  // namespace uit_action

namespace uit_op {
constexpr int ActivateDialog = 2010;
constexpr int AddComponent = 2053;
constexpr int EndMove = 2080;
constexpr int DeleteComponent = 2085;
constexpr int GetLineText = 2100;
constexpr int GetItemFromPosition = 2101;
constexpr int ItemRetrieve = 2203;
constexpr int ReplaceLineRichText = 2258;
constexpr int ItemIndexModify = 2279;
constexpr int ComponentExists = 6006;  // global
constexpr int CreateDialog = 6045;     // global
}  // namespace uit_op

/// One creation attribute of add_component; _Action takes the action, the
/// function (value) and two data words.
struct uit_pair {
  int attribute;
  uit_value value;
  int action = 0;
  uit_value data = uit_ptr(nullptr);
  uit_value data2 = uit_ptr(nullptr);
};
inline uit_pair uit_on(int action, uit_action_fn function, uit_value data = uit_ptr(nullptr),
                       uit_value data2 = uit_ptr(nullptr)) {
  return {uit_attr::Action, uit_ptr(reinterpret_cast<const void*>(function)), action, data, data2};
}

/// Adds a component of class to parent of device with its creation
/// attributes (operation add_component); the operation's result.
int uit_add_component(const char* device, const char* parent, const char* class_name, const char* name,
                      std::initializer_list<uit_pair> pairs);
/// 1 when global operation 6006 finds the device, else 0.
int uit_device_exists(const char* device);
/// A wide-text attribute copied; status receives the retrieval's result.
std::u16string uit_retrieve_wide(const char* device, const char* component, int attribute, int* status);
