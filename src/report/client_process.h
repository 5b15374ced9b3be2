#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// The environment svn runs in: the inherited one, with a UTF-8 character set where that lacks one.
QProcessEnvironment client_environment();

// Applies the platform's start-up settings to a client process before it starts.
void prepare_client_process(QProcess& process);
