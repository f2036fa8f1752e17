// Private to the generic class lists (and their tests).
#pragma once

/// Forgets the help-text columns default, settled on its first use; the
/// next use settles it again. For tests.
void _ui_genclass_forget_help_text_columns();
