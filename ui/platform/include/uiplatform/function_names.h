// The names of functions in trace lines. Toolkit thread only.
#pragma once

/// The row of _ui_function_name: the function's name from the core
/// services' symbol lookup, the name alone when the lookup gives a
/// declaration ("int draw(int)" gives "draw"); null when unknown. The text
/// is kept for the rest of the run.
const char* _ui_env_function_name(const void* function);
