// Private to the property maps.
#pragma once

#include <cstdint>

/// The type of a letter of the tagged text; BTK_TYPE_PENDING for a letter
/// outside the table.
int32_t btk_prop_letter_type(char letter);
