#pragma once
// For tests of files a user may not open: root opens a mode-000 file all the
// same, so under root the check runs in a forked child as "nobody".

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace veldar::testing {

// Runs `check` as a user that may not open a mode-000 file: this one when it
// is not root, else a forked child as "nobody". Returns what `check` returns
// (the number of failed checks), 100 when the child could not drop root and
// 101 when it did not exit.
inline int as_unprivileged_user(const std::function<int()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace veldar::testing
