// The resource checker: whether a resource text file would load as its
// dialog, before it is compiled or shipped.
#pragma once

/// Parses the text file at path with its includes; a Dialog must be named
/// as the file is without its extension, and every component's paired
/// attribute arrays must agree in their counts. What is wrong goes to the
/// error stream. 1 for a good file, 0 otherwise.
int _ui_check_resource_file(const char* path);
