// Private to the process utilities (and their tests).
#pragma once

/// Forgets the traceback file's name, made on its first use from the
/// current directory and VRQ_TRACELOG_OPT; the next use makes it again.
/// For tests.
void btk_forget_traceback_file_name();
