// Environment variables read and set as native text in Unicode mode. Values
// are the environment's bytes as they are, also bytes that are not UTF-8;
// a value that is not plain ASCII is kept by the module, since the lookup
// must hand out a pointer that stays valid after the call.
#pragma once

/// The value of a variable as native text, or null when it is unset (or the
/// name is null or empty). A plain-ASCII value is the C library's own;
/// any other value stays valid until the module shuts down, even after the
/// variable changes or is read again. Safe on any thread.
char* btk_u_getenv(char*** value_list, const char* name);
/// Sets ("NAME=value") or removes ("NAME=") a variable, its value byte for
/// byte; 0 on success, -1 with errno and the environment unchanged (EINVAL
/// without "=", for an empty name or one that is not native text, ENOMEM).
/// The value list is not used.
int btk_u_putenv(char*** value_list, const char* assignment);

/// The module's value list, and the getenv and putenv replacements over it.
extern char** btk_u_env_values;
char* btk_u_getenv_entry(const char* name);
int btk_u_putenv_entry(const char* assignment);

/// Frees the value list and every value handed out (module shut-down).
void btk_u_env_release();
