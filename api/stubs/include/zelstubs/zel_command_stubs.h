// Client stubs whose bodies go beyond their rows: a command's icon and a
// dashboard page's resource file, loaded here before the call, a popup
// menu's name, which older sessions take and give in a buffer of the record,
// a component's position, whose record holds room the stub leaves empty, a
// navigator pane's entries, whose resource file is loaded here too, and
// the external selection's functions, registered into a block of the stub's
// own. Each has the parameters of its API function and
// returns the session's status, -2 for a refused argument and -11 when the
// call is not carried, unless its comment says otherwise.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

struct ZelAsmcomppath;

/// The local loader of text files the stubs above call (the session's
/// zeldev_load_text_file unless replaced; null restores it); answers the
/// loader it replaced.
using zel_text_file_loader = int (*)(const char16_t* file, int kind);
zel_text_file_loader zel_set_text_file_loader(zel_text_file_loader loader);

/// The icon file is loaded as a text file first (-1 when that fails, with no
/// call); the application's resource directory goes with it. A name longer
/// than 81 bytes is refused (-2) before anything is loaded.
int ZelCmdIconSet_clnt(uint32_t command, const char* icon);
/// The out-pointer is required (-2 before anything is loaded); a resource
/// file is loaded as a text file first (-1 when that fails, with no call), a
/// null one sends a load status of 0; a name of 260 bytes or more is refused
/// (-2). The application's resource directory goes with it.
int ZelUIDashboardpageoptionsAlloc_clnt(const char* device, const char* resource, uint32_t page, uint32_t* options);
/// Both pointers are required; a session up to release 272005410 takes the
/// name from the record's buffer (a name of 260 bytes or more refused, -2).
int ZelPopupmenuIdGet_clnt(const char* name, int32_t* id);
/// The name is an allocated text the caller owns, also when an older session
/// gives it back in the call's record.
int ZelPopupmenuNameGet_clnt(int32_t id, char** name);
/// The caller's record of the external highlight and selection: three
/// functions and the app data they are registered with.
struct ZelSelectExternalCallbackRecord {
  void* functions[3];
  void* data;
};
/// A given record's functions are registered (a null one sends index -1) and
/// their indexes sent in a block of the stub's own, released after the call
/// whatever its outcome; a null record registers nothing and travels as
/// absent.
int ZelSelectExternalhighlightRegister_clnt(const ZelSelectExternalCallbackRecord* record);
/// A navigator pane's browser and placeholder: the name is required (-2); a
/// named resource file is loaded as a text file first (-1 when that fails,
/// with no call; a name of 260 bytes or more is refused, -2), a null one
/// sends a load status of 0. The application's resource directory goes with
/// them.
int ZelNavigatorpaneBrowserAdd_clnt(const char* name, const char* file, const char16_t* url);
int ZelNavigatorpanePHolderAdd_clnt(const char* name, const char* file, const char* layout);
/// The path pointer travels as given; item and matrix are required.
int ZelAsmcompPositionSet_clnt(const ZelAsmcomppath* path, const ZelModelitem* item, const double (*matrix)[4]);
