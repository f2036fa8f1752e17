// The standard dialogs' resource texts, held in the program.
#pragma once

namespace pub {

extern const char* const kFileSelectDialogText;
extern const char* const kDirSelectDialogText;

}  // namespace pub
