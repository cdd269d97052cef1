/*
 * OrvelHub as the user starts it: holds the termination signals, then becomes the program
 * beside it. The program's libraries take a while to load (longer on a busy machine) and no
 * code of ours runs before they are loaded, so a SIGTERM, SIGINT or SIGHUP in that time would
 * end it outright. Held here, such a signal waits, and the program's first line catches it and
 * ends the run in order. The mask survives exec and the process stays the same one (same pid).
 * Plain C on libc alone, linked statically, so that this part is over in a moment.
 */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char kProgram[] = "OrvelHub-core";

int main(int argc, char **argv)
{
    (void)argc;
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, NULL);

    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof kProgram - 1);
    if (length > 0)
        path[length] = '\0';
    char *slash = length > 0 ? strrchr(path, '/') : NULL;
    if (!slash) {
        fprintf(stderr, "OrvelHub: cannot find where it is installed: %s\n", strerror(errno));
        return 127;
    }
    memcpy(slash + 1, kProgram, sizeof kProgram);
    execv(path, argv);
    fprintf(stderr, "OrvelHub: cannot run %s: %s\n", path, strerror(errno));
    return 127;
}
