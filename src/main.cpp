#include <QCoreApplication>

#include "log/log.h"
#include "report/command_line.h"

int main(int argc, char* argv[]) {
    dlog(QStringLiteral("-, --- start"));
    QCoreApplication app(argc, argv);
    return run_command_line(QCoreApplication::arguments());
}
