// Hand-over files (".hnd"): key=value lines another program writes to tell
// the launcher which kind of application to start ("hnd_type"), which
// configuration to use ("kcf_filename") and which URL to show
// ("display_url").
//
// Lines are read as they are (CR LF like LF), not trimmed, and split at
// their first '=': the key before it, the value after it; a line without
// '=' is a key with an empty value. A repeated key keeps its last value.
// Blanks around '=' are tolerated for "display_url" only: the line's first
// blank goes when it lies in the key or right after the '=', and then a
// blank right after "display_url=", so "display_url = x" is "display_url=x".
// Blanks inside the value stay, so that the URL check sees the URL as it
// was written.
#pragma once

#include "launcher/ezprop.h"

/// Adds every line of the file at path (native text) to props; false, with
/// props unchanged, when the file cannot be opened.
bool qsvReadHndFile(const char* path, EzPropSet& props);
/// One line as qsvReadHndFile stores it.
void qsvAddHndLine(const btkString& line, EzPropSet& props);
