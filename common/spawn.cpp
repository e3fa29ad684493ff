/*
 * Builds a null-terminated argv from the strings and starts the program with posix_spawn or
 * posix_spawnp, using spawn attributes to reset SIGPIPE to its default action in the child.
 */
#include "spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

Result<pid_t> SpawnArguments(const std::vector<std::string>& args,
                             const posix_spawn_file_actions_t* actions) {
    if (args.empty())
        return Fail(std::strerror(EINVAL));
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int r = args[0].find('/') != std::string::npos
                      ? ::posix_spawn(&pid, argv[0], actions, &attr, argv.data(), environ)
                      : ::posix_spawnp(&pid, argv[0], actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // The spawn functions report failure through their return value, not errno.
    if (r != 0)
        return Fail(std::strerror(r));
    return pid;
}
