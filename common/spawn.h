// Starting a program directly with its argument list, never through a
// shell: the one place that prepares posix_spawn for every caller.
#pragma once

#include "common/result.h"

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts args[0] with args and the given file actions (may be null). A name
// with a "/" ("./Stagor") is taken as it stands; a bare name is looked up in
// PATH, never in the current folder. The program gets the default SIGPIPE,
// whatever this process chose. Returns the pid, or the system's words for
// why it could not start.
[[nodiscard]] Result<pid_t> SpawnArguments(const std::vector<std::string>& args,
                                           const posix_spawn_file_actions_t* actions);
