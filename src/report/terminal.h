#pragma once

// True when standard error is a terminal that a progress line can be redrawn on.
bool stderr_is_terminal();

// The terminal's width in columns, or 80 when it cannot be told.
int terminal_columns();
