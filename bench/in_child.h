// A figure measured in a child process, so that each measurement starts from
// the program's initial state (the library keeps its state in globals).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

// What `measure` returns in a forked child, or `failed` when the child could
// not hand it back.
template <typename T, typename F>
T InChild(F measure, T failed)
{
    static_assert(std::is_trivially_copyable_v<T>);
    int fds[2];
    if (pipe(fds) != 0)
        return failed;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return failed;
    }
    if (pid == 0) {
        close(fds[0]);
        const T value = measure();
        const ssize_t w = write(fds[1], &value, sizeof value);
        _exit(w == sizeof value ? 0 : 1);
    }
    close(fds[1]);
    T value = failed;
    if (read(fds[0], &value, sizeof value) != sizeof value)
        value = failed;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return value;
}
