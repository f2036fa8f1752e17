// The generic class methods' rows that the basic components install for
// the back end, which cannot see the resource layer: the redraw list, the
// component fonts and the warning about user data left on a component.
#pragma once

#include "uiresources/genclass_upcalls.h"

/// The rows, the others null.
ui_genclass_upcalls _ui_components_genclass_rows();
/// Drag and drop: the source, its cursors, the data handed and read by
/// attribute, a component offered as a target; the others null.
ui_genclass_upcalls _ui_dnd_genclass_rows();
