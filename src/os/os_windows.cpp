// The operating system's calls on Windows. Paths are UTF-8 everywhere in the game and are
// turned into UTF-16 for the system's wide-character calls, so folders and player names with
// letters outside ASCII work on every Windows, whatever its code page. A file handle is the C
// library's descriptor over the system's handle (_open_osfhandle), so the interface keeps its
// plain int.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <random>

#include "os/os.h"

namespace arcwing {
namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::string narrow(const std::wstring& text) {
    return narrow(text.data(), text.size());
}

// The system's own words for an error, in one line.
std::string describe(DWORD code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 ? narrow(message, length) : "error " + std::to_string(code);
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::string describeLast(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + describe(GetLastError());
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Every reader shares the file with writers and with a rename over it, as a POSIX reader does.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openForReading(const std::string& path) {
    return CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE systemHandle(int handle) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

// A descriptor over a system handle; -1 (and the handle closed) when none is left.
int descriptorFor(HANDLE file) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
    }
    return fd;
}

bool writeWhole(HANDLE file, const char* data, std::size_t size, std::string& problem) {
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data + done, chunk, &written, nullptr) || written == 0) {
            problem = describe(GetLastError());
            return false;
        }
        done += written;
    }
    return true;
}

// A rename over a file another program holds open (a virus scanner, an indexer) is refused
// for a moment on Windows; it is tried again for up to about a second.
bool moveReplacing(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD code = GetLastError();
        const DWORD target = GetFileAttributesW(to.c_str());
        const bool folder =
            target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY);
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || folder) {
            SetLastError(code);
            return false;
        }
        Sleep(20);
    }
    return false;
}

std::string folderVariable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? narrow(value, std::wcslen(value)) : "";
}

}  // namespace

std::string makeFolders(const std::string& path, mode_t) {
    if (path.empty()) {
        return "no folder given";
    }
    // The drive ("C:") or the share (\\server\share) is there or not; folders start after it.
    std::size_t next = 1;
    if (path.size() > 1 && path[1] == ':') {
        next = 3;
    } else if (path.size() > 1 && isSeparator(path[0]) && isSeparator(path[1])) {
        next = path.find_first_of("/\\", path.find_first_of("/\\", 2) + 1);
    }
    while (next != std::string::npos && next <= path.size()) {
        const std::size_t slash = path.find_first_of("/\\", next);
        const std::string part = path.substr(0, slash);
        if (!CreateDirectoryW(wide(part).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return describeLast("cannot create", part);
        }
        if (slash == std::string::npos) {
            break;
        }
        next = slash + 1;
    }
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return path + " is not a folder";
    }
    return {};
}

std::string setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = path + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
        // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing name.
        if (MoveFileExW(wide(path).c_str(), wide(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
            return name;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            return {};
        }
    }
    return {};
}

ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem,
                          std::size_t limit) {
    text.clear();
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return ReadOutcome::Missing;
        }
        problem = describe(code);
        return ReadOutcome::Failed;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) > limit) {
        CloseHandle(file);
        return ReadOutcome::TooLarge;
    }
    char buffer[4096];
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            problem = describe(GetLastError());
            CloseHandle(file);
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            break;
        }
        if (text.size() + n > limit) {  // grew while read
            text.clear();
            CloseHandle(file);
            return ReadOutcome::TooLarge;
        }
        text.append(buffer, n);
    }
    CloseHandle(file);
    return ReadOutcome::Read;
}

FileLock::FileLock(const std::string& path, int waitMilliseconds) {
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem_ = describeLast("cannot open the lock file", path);
        return;
    }
    // The whole file's range, locked exclusively; another holder is waited for a few seconds.
    // (Measured on the clock, not counted in steps, as on POSIX.)
    constexpr int kStepMilliseconds = 10;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole)) {
            break;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
            problem_ = describeLast("cannot lock", path);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            problem_ = path + " is held by another program for more than " +
                       std::to_string(waitMilliseconds / 1000) + " seconds";
        } else {
            Sleep(kStepMilliseconds);
            continue;
        }
        CloseHandle(file);
        return;
    }
    fd_ = descriptorFor(file);
    if (fd_ < 0) {
        problem_ = "cannot lock " + path + ": no file descriptor left";
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        // Let go at once: a lock left to the closing is freed whenever the system gets to it.
        OVERLAPPED whole{};
        UnlockFileEx(systemHandle(fd_), 0, MAXDWORD, MAXDWORD, &whole);
        _close(fd_);
    }
}

std::string followLinks(const std::string& path) {
    // Links among a Windows player's files are rare and need rights to make; the name is
    // replaced as it is.
    return path;
}

bool replaceFile(const std::string& path, const std::string& text, std::string& error, mode_t) {
    // The permissions are the folder's: a player's own profile folders are private already.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0) {
        error = makeFolders(path.substr(0, slash));
        if (!error.empty()) {
            return false;
        }
    }
    // A temporary name beside the file, unique to this process and this call.
    static int serial = 0;
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary =
            path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
        file = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = describeLast("cannot write beside", path);
        return false;
    }
    std::string problem;
    bool complete = writeWhole(file, text.data(), text.size(), problem);
    if (complete && !FlushFileBuffers(file)) {
        problem = describe(GetLastError());
        complete = false;
    }
    CloseHandle(file);
    if (!complete || !moveReplacing(wide(temporary), wide(path))) {
        error = "cannot write " + path + ": " + (complete ? describe(GetLastError()) : problem);
        DeleteFileW(wide(temporary).c_str());
        return false;
    }
    return true;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

int openRegularFile(const std::string& path, std::string& problem) {
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        problem = describe(code);
        errno = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return -1;
    }
    // A named pipe or a device in a player's file's place is refused, as on POSIX systems.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        problem = "it is a device, not a regular file";
        CloseHandle(file);
        errno = EINVAL;
        return -1;
    }
    const int fd = descriptorFor(file);
    if (fd < 0) {
        problem = "no file descriptor left";
        errno = EMFILE;
    }
    return fd;
}

bool syncFolder(const std::string&) {
    // A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns; Windows cannot
    // flush a folder's list of names otherwise.
    return true;
}

int createTemporaryBeside(const std::string& target, std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + kTemporaryMark;
        for (int i = 0; i < 6; ++i) {
            name += kLetters[random() % (sizeof kLetters - 1)];
        }
        const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return descriptorFor(file);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return -1;
        }
    }
    return -1;
}

int removeStaleTemporaries(const std::string& target, long olderThanSeconds) {
    const std::string folder = folderOf(target);
    const std::string prefix = baseName(target) + kTemporaryMark;
    const long long now = static_cast<long long>(std::time(nullptr));
    int removed = 0;
    for (const std::string& name : listFolder(folder)) {
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        const long long written = lastWritten(path);
        if (written >= 0 && now - written >= olderThanSeconds && removeFile(path)) {
            ++removed;
        }
    }
    return removed;
}

bool holdWhileWriting(int fd) {
    // A shared lock on the first byte, well past any recording's end: readers are not kept
    // out of the file's bytes, only an exclusive lock (beingWritten's test) is.
    OVERLAPPED mark{};
    mark.OffsetHigh = 0x7fffffff;
    return LockFileEx(systemHandle(fd), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &mark) != 0;
}

bool beingWritten(const std::string& path) {
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    OVERLAPPED mark{};
    mark.OffsetHigh = 0x7fffffff;
    const bool free =
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &mark) != 0;
    if (free) {
        UnlockFileEx(file, 0, 1, 0, &mark);
    }
    CloseHandle(file);
    return !free;
}

long long lastWritten(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    // 100-nanosecond steps since 1601, to seconds since 1970.
    const unsigned long long steps =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    return static_cast<long long>(steps / 10000000ULL) - 11644473600LL;
}

// (Ctrl+C, the console closing and a logout: os_windows_quit.cpp.)

bool catchLostDisplay(void (*)()) {
    return false;  // a Windows desktop does not go away under a running program
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(wide(folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(narrow(entry.cFileName, std::wcslen(entry.cFileName)));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

bool removeFile(const std::string& path) {
    return DeleteFileW(wide(path).c_str()) != 0;
}

bool pathExists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string folderWritable(const std::string& folder) {
    // Windows answers "may I write here" only by trying: a file that is gone when closed.
    const std::string probe =
        folder + "\\.arcwing-write-test-" + std::to_string(GetCurrentProcessId());
    const HANDLE file = CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return folder + " cannot be written: " + describe(GetLastError());
    }
    CloseHandle(file);
    return {};
}

CreateOutcome createNewFile(const std::string& path, int& handle, std::string& problem) {
    handle = -1;
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
            return CreateOutcome::NameTaken;
        }
        problem = describe(code);
        return CreateOutcome::Failed;
    }
    handle = descriptorFor(file);
    if (handle < 0) {
        problem = "no file descriptor left";
        DeleteFileW(wide(path).c_str());
        return CreateOutcome::Failed;
    }
    return CreateOutcome::Created;
}

bool writeAll(int handle, const char* data, std::size_t size, std::string& problem) {
    return writeWhole(systemHandle(handle), data, size, problem);
}

bool writeAt(int handle, const char* data, std::size_t size, long offset, std::string& problem) {
    // A positioned write moves the file's position on Windows; it is put back, as pwrite
    // leaves it.
    const HANDLE file = systemHandle(handle);
    LARGE_INTEGER position{};
    const LARGE_INTEGER none{};
    if (!SetFilePointerEx(file, none, &position, FILE_CURRENT)) {
        problem = describe(GetLastError());
        return false;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    DWORD written = 0;
    const bool ok = WriteFile(file, data, static_cast<DWORD>(size), &written, &at) != 0;
    if (!ok) {
        problem = describe(GetLastError());
    } else if (written != size) {
        problem = describe(ERROR_DISK_FULL);
    }
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return ok && written == size;
}

bool syncToDisk(int handle, std::string& problem) {
    if (!FlushFileBuffers(systemHandle(handle))) {
        problem = describe(GetLastError());
        return false;
    }
    return true;
}

int duplicateHandle(int handle) {
    return _dup(handle);
}

void closeHandle(int handle) {
    _close(handle);
}

bool readInBlocks(const std::string& path,
                  const std::function<void(const char* block, std::size_t size)>& take) {
    const HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    static char buffer[1 << 14];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        take(buffer, n);
    }
    CloseHandle(file);
    return true;
}

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

// Settings roam with the player's profile (%APPDATA%); scores and recordings stay on the
// machine that played them (%LOCALAPPDATA%): a score table and its lock shared by two
// machines through a roaming profile would be merged by whole files, and recordings are large.
std::string playerConfigBase() {
    return folderVariable(L"APPDATA");
}

std::string playerDataBase() {
    return folderVariable(L"LOCALAPPDATA");
}

std::string runningProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return "";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string program = narrow(path);
    const std::size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

std::string currentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring here(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, here.data());
    return length == 0 || length >= size ? "" : narrow(here.data(), length);
}

bool enterFolder(const std::string& path) {
    return SetCurrentDirectoryW(wide(path).c_str()) != 0;
}

void binaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

void setEnvironment(const char* name, const char* value) {
    // The C library's copy and the process's own (which SDL reads) both change.
    _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

namespace {

// Where standard error was sent when no console or file took it: a temporary file, read back
// for the message box and removed when the program ends. One per process, as standard error
// itself is.
wchar_t keptErrors[MAX_PATH + 1];

void dropKeptErrors() {
    std::fclose(stderr);
    DeleteFileW(keptErrors);
}

bool leadsSomewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void connectStandardStreams() {
    const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errors = leadsSomewhere(STD_ERROR_HANDLE);
    if (output && errors) {
        return;  // a console program, or a windowed one whose streams were redirected
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Started from a console: what was not redirected goes to it.
        if (!output) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!errors) {
            std::freopen("CONOUT$", "w", stderr);
        }
        return;
    }
    if (!errors) {
        wchar_t folder[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, folder) != 0 &&
            GetTempFileNameW(folder, L"arc", 0, keptErrors) != 0) {
            if (_wfreopen(keptErrors, L"w", stderr) != nullptr) {
                std::atexit(dropKeptErrors);
            } else {
                DeleteFileW(keptErrors);
                keptErrors[0] = L'\0';
            }
        }
    }
}

void showErrorsInBox(const char* title) {
    if (keptErrors[0] == L'\0') {
        return;
    }
    std::fflush(stderr);
    std::string text;
    std::string problem;
    readWholeFile(narrow(keptErrors, std::wcslen(keptErrors)), text, problem);
    if (!text.empty()) {
        MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
}

// The HTTP client: WinHTTP, part of Windows (and of Wine), so the game ships no library for
// it. One session and one connection per request, each closed before the answer is returned.
HttpResponse httpRequest(const HttpRequest& request) {
    HttpResponse response;
    const auto failed = [&response](const char* what) {
        response.status = 0;
        response.body.clear();
        response.problem = std::string(what) + " (Windows error " +
                           std::to_string(static_cast<unsigned long>(GetLastError())) + ")";
        return response;
    };
    std::wstring url = wide(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        response.problem = "not an http:// or https:// address: " + request.url;
        return response;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.dwExtraInfoLength > 0) {
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
    if (path.empty()) {
        path = L"/";
    }
    struct Handle {
        HINTERNET handle;
        ~Handle() {
            if (handle != nullptr) {
                WinHttpCloseHandle(handle);
            }
        }
    };
    const Handle session{WinHttpOpen(L"Arcwing", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (session.handle == nullptr) {
        return failed("the HTTP client cannot start");
    }
    const int total = request.timeoutSeconds * 1000;
    WinHttpSetTimeouts(session.handle, total, request.connectSeconds * 1000, total, total);
    const Handle connection{WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0)};
    if (connection.handle == nullptr) {
        return failed("cannot reach the server");
    }
    const std::wstring method = wide(request.method);
    const Handle exchange{
        WinHttpOpenRequest(connection.handle, method.c_str(), path.c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                           parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)};
    if (exchange.handle == nullptr) {
        return failed("cannot make the request");
    }
    std::string headerText;
    for (const auto& [name, value] : request.headers) {
        headerText += name + ": " + value + "\r\n";
    }
    if (request.method == "POST") {
        headerText += "Content-Type: " + request.contentType + "\r\n";
    }
    const std::wstring headers = wide(headerText);
    if (!WinHttpSendRequest(
            exchange.handle, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            headers.empty() ? 0 : static_cast<DWORD>(-1L),
            request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data()),
            static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()), 0) ||
        !WinHttpReceiveResponse(exchange.handle, nullptr)) {
        return failed("no answer from the server");
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(exchange.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return failed("no status in the server's answer");
    }
    wchar_t retry[64];
    DWORD retrySize = sizeof retry;
    if (WinHttpQueryHeaders(exchange.handle, WINHTTP_QUERY_RETRY_AFTER,
                            WINHTTP_HEADER_NAME_BY_INDEX, retry, &retrySize,
                            WINHTTP_NO_HEADER_INDEX)) {
        response.retryAfter = narrow(retry, retrySize / sizeof(wchar_t));
    }
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(exchange.handle, &available)) {
            return failed("the server's answer broke off");
        }
        if (available == 0) {
            break;
        }
        const std::size_t room = kHttpBodyLimit - std::min(response.body.size(), kHttpBodyLimit);
        std::string block(available, '\0');
        DWORD read = 0;
        if (!WinHttpReadData(exchange.handle, block.data(), available, &read)) {
            return failed("the server's answer broke off");
        }
        response.body.append(block.data(), std::min<std::size_t>(read, room));
    }
    response.status = static_cast<int>(status);
    return response;
}

}  // namespace arcwing
