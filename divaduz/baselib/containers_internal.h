// Private to the base library's containers.
#pragma once

/// The fatal stop for a container buffer that cannot be had; never returns.
[[noreturn]] void btk_container_out_of_memory(const char* function);
