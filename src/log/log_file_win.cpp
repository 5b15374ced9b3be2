/*
 * Implements the same read and append on Windows with CreateFileW handles, sharing read and write
 * access so other processes may hold the log open. open_plain_file opens the name without
 * following links, then refuses anything that is a reparse point, a directory or not a disk file.
 * read_log_file and append_log_file both depend on it for that check.
 */
#include "log/log_file.h"

#include <windows.h>

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target;
// the check for a plain file below then refuses it, as on POSIX.
HANDLE open_plain_file(const QString& path, DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return h;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        // Reported as access denied rather than as not found, so read_log_file classes a refused
        // file as failed, not absent.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

}  // namespace

log_read read_log_file(const QString& path, QByteArray& bytes) {
    HANDLE h = open_plain_file(path, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // A missing folder counts as absent just as a missing file does.
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? log_read::absent
                                                                          : log_read::failed;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        // A failed read discards whatever was gathered; a count of zero marks the end of the file.
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            CloseHandle(h);
            return log_read::failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    CloseHandle(h);
    return log_read::ok;
}

bool append_log_file(const QString& path, const QByteArray& bytes) {
    HANDLE h = open_plain_file(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A single WriteFile call; a short count is treated as failure and is not retried.
    const bool ok = WriteFile(h, bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
                    written == DWORD(bytes.size());
    // The handle is closed whatever ok is, and a failed close also makes the append fail.
    return CloseHandle(h) && ok;
}
