/*
 * Logs the start, then runs the window when no argument follows the program name, and otherwise
 * runs the command-line mode under a QCoreApplication that supplies the argument list.
 */
#include <QCoreApplication>

#include "log/log.h"
#include "report/command_line.h"
#include "window/window.h"

int main(int argc, char* argv[]) {
    dlog(QStringLiteral("-, --- start"));
    if (argc <= 1)
        return run_window(argc, argv);
    QCoreApplication app(argc, argv);
    return run_command_line(QCoreApplication::arguments());
}
