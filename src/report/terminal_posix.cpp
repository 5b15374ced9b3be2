/*
 * Answers both terminal questions on POSIX from standard error, through isatty and the TIOCGWINSZ
 * ioctl.
 */
#include "report/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

int terminal_columns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}
