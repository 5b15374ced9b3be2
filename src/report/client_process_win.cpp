#include "report/client_process.h"

#include <windows.h>

QProcessEnvironment client_environment() {
    return QProcessEnvironment::systemEnvironment();
}

void prepare_client_process(QProcess& process) {
    // A console program started from the window would otherwise flash a console of its own.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}
