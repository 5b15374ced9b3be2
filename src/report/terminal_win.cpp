/*
 * Answers both terminal questions on Windows from standard error's console; the width counts the
 * visible window inclusively, so Left 0 and Right 119 give 120.
 */
#include "report/terminal.h"

#include <io.h>
#include <stdio.h>
#include <windows.h>

bool stderr_is_terminal() {
    return _isatty(_fileno(stderr)) != 0;
}

int terminal_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}
