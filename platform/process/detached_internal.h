// Private to platform/: starting a child that belongs to no one.
#pragma once

#include <string>
#include <vector>

/// Starts path with argv (and envp, null for ours) as a grandchild in a
/// session of its own, so that it outlives us and init reaps it. std_fds
/// name the descriptors for its standard input, output and error; -1 gives
/// /dev/null. directory "" keeps ours. On success pid is the grandchild and
/// pidfd a descriptor on it, opened while it could not yet be reaped.
/// 0, or the errno of the failure (the start's own, exec's included).
int plat_spawn_detached(int& pid, int& pidfd, const std::string& path, const std::vector<char*>& argv,
                        const std::vector<char*>* envp, const std::string& directory, const int std_fds[3]);
