// The operating system's calls on Linux and the other POSIX systems.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "os/os.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Under node a WebAssembly program is its .js file, and /proc/self/exe names node itself: the
// program's folder is the script's. (A page has none; its data is preloaded at a fixed place.)
// (JavaScript inside EM_JS: clang-format would split its operators.)
// clang-format off
EM_JS(char*, arcwing_script_folder, (), {
    if (typeof __dirname != "string") return 0;
    return allocateUTF8(__dirname);
});
// clang-format on
#endif

namespace arcwing {
namespace {

// The errno read here is whatever the last failing call left, so this has to be called before
// anything else that could change it.
std::string describeErrno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// lstat() looks at the name itself, so a link that leads nowhere still counts as existing and
// setAside does not take its name.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Creates the path from the top down: "/a/b/c" makes "/a", then "/a/b", then "/a/b/c". An empty
// result means success; otherwise it is the message to show. The process's umask still narrows the
// mode.
std::string makeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        return "no folder given";
    }
    // The search starts after the first character, since a leading slash would otherwise give an
    // empty first part, which mkdir() refuses.
    std::size_t next = 1;
    while (true) {
        const std::size_t slash = path.find('/', next);
        const std::string part = path.substr(0, slash);
        // EEXIST does not say what exists: a plain file of that name passes here too. It is caught
        // by the next mkdir() or by the check after the loop.
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return describeErrno("cannot create", part);
        }
        if (slash == std::string::npos) {
            break;
        }
        next = slash + 1;
    }
    struct stat info {};
    // stat() follows links, so a link to a folder is accepted as the folder.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return path + " is not a folder";
    }
    return {};
}

// Returns the new name, or an empty string if nothing was moved. For "scores" the names tried are
// "scores.corrupt", "scores.corrupt-2" and so on up to "scores.corrupt-999"; earlier copies are
// left as they are.
std::string setAside(const std::string& name) {
    // A link stays where the player put it: the file it leads to is the one moved.
    const std::string path = followLinks(name);
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
        if (exists(aside)) {
            continue;
        }
        // link() refuses to replace an existing name, unlike rename(); fall back to rename
        // where the file system has no hard links, having just checked the name is free.
        if (link(path.c_str(), aside.c_str()) == 0) {
            // After link() both names lead to the same file, so dropping the old one completes the
            // move without a moment in which the contents have no name.
            unlink(path.c_str());
            syncFolder(folderOf(path));
            return aside;
        }
        // Another program took the name between the check above and link(); the next number is
        // tried.
        if (errno == EEXIST) {
            continue;
        }
        if (rename(path.c_str(), aside.c_str()) == 0) {
            syncFolder(folderOf(path));
            return aside;
        }
        return {};
    }
    return {};
}

// The limit is inclusive: a file of exactly that many bytes is read. A TooLarge result leaves the
// text empty, while a Failed one in the middle of reading can leave the part read so far, so the
// text counts only with Read.
ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem,
                          std::size_t limit) {
    text.clear();
    const int fd = openRegularFile(path, problem);
    if (fd < 0) {
        // This relies on openRegularFile leaving a meaningful errno on each of its failures; only
        // ENOENT may mean that there is no file.
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    struct stat info {};
    // Refuses a large file before reading any of it. The size can still change afterwards, so the
    // loop checks again.
    if (fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) > limit) {
        close(fd);
        return ReadOutcome::TooLarge;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = std::strerror(errno);
            close(fd);
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            break;
        }
        // With a limit of 10000 and 8192 bytes held, a further 1808 still fit and 1809 do not.
        if (text.size() + static_cast<std::size_t>(n) > limit) {  // grew while read
            text.clear();
            close(fd);
            return ReadOutcome::TooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return ReadOutcome::Read;
}

// Success leaves fd_ open with the lock on it; failure leaves fd_ negative and the reason in
// problem_. The lock belongs to this one opening of the file, so a second FileLock on the same
// path waits even within the same process. O_CLOEXEC keeps a started program from inheriting the
// descriptor and holding the lock on.
FileLock::FileLock(const std::string& path, int waitMilliseconds) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        problem_ = describeErrno("cannot open the lock file", path);
        return;
    }
    // The wait is measured on the clock, not counted in steps: on a busy machine a step's
    // sleep runs long, and the wait would stretch with it.
    constexpr int kStepMilliseconds = 10;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    // LOCK_NB makes each try return at once, so the deadline can be checked between tries. The
    // first try comes before any look at the clock, so a wait of 0 still takes a free lock.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem_ = describeErrno("cannot lock", path);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            problem_ = path + " is held by another program for more than " +
                       std::to_string(waitMilliseconds / 1000) + " seconds";
        } else {
            usleep(kStepMilliseconds * 1000);
            continue;
        }
        close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_);  // closing lets the lock go
    }
}

// Resolves links in the last part of the path only, one at a time and at most 40. The result need
// not exist: a link to a missing file gives that file's name, so the file can be created where the
// link points.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        char target[4096];
        const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            return current;
        }
        // readlink() adds no terminating zero, so the length has to come from its result.
        const std::string link(target, static_cast<std::size_t>(n));
        const std::size_t slash = current.rfind('/');
        // A relative link counts from the folder that holds it: "/home/player/save" leading to
        // "data/save" becomes "/home/player/data/save".
        current = link[0] == '/' || slash == std::string::npos
                      ? link
                      : current.substr(0, slash + 1) + link;
    }
    return path;  // the links go round: replacing the name itself is all that is left
}

// The text goes to a temporary file in the same folder, which is then renamed over the target.
// Readers see the old contents or the new, not a half-written file, and rename() needs both names
// on one file system.
bool replaceFile(const std::string& path, const std::string& text, std::string& error,
                 mode_t newFileMode) {
    // A link is followed, so the file the player keeps elsewhere is the one replaced.
    const std::string target = followLinks(path);
    mode_t mode = newFileMode;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // An existing file keeps its own permission bits; newFileMode is only for a file that was
        // not there.
        mode = info.st_mode & 07777;
    }
    // Each missing folder on the way, private to the player as the XDG folders are.
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        error = makeFolders(target.substr(0, slash), 0700);
        if (!error.empty()) {
            return false;
        }
    }
    std::string temporary;
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) {
        error = "cannot write beside " + target + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The order matters: the data must be on the disk before the rename, or a crash could leave
    // the name on an incomplete file. fchmod() is needed because the temporary file starts out
    // readable and writable by its owner alone.
    const bool complete = written == text.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close() may overwrite errno, so the reason for a failed write is kept first.
    const int savedErrno = errno;
    // close() comes first so that the descriptor is released on every path; the rename is reached
    // only if everything before it succeeded.
    if (close(fd) != 0 || !complete || rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + target + ": " + std::strerror(complete ? errno : savedErrno);
        unlink(temporary.c_str());
        return false;
    }
    // The new contents are already in place, so a folder that cannot be synced does not turn the
    // result into a failure.
    syncFolder(folderOf(target));
    return true;
}

// The names come in the file system's order and include "." and "..". A folder that cannot be
// opened gives the same empty list as no folder at all.
std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool pathExists(const std::string& path) {
    return exists(path);
}

std::string folderWritable(const std::string& folder) {
    if (access(folder.c_str(), W_OK) != 0) {
        return folder + " cannot be written: " + std::strerror(errno);
    }
    return {};
}

// O_EXCL makes the check and the creation one step, so two programs cannot both get the same name.
// The problem is filled in only for Failed; after Created the caller has to close the handle.
CreateOutcome createNewFile(const std::string& path, int& handle, std::string& problem) {
    handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (handle >= 0) {
        return CreateOutcome::Created;
    }
    if (errno == EEXIST) {
        return CreateOutcome::NameTaken;
    }
    problem = std::strerror(errno);
    return CreateOutcome::Failed;
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. On failure,
// part of the data may already be in the file.
bool writeAll(int handle, const char* data, std::size_t size, std::string& problem) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(handle, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of no bytes sets no errno, so it is reported as a full disk.
            problem = std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// pwrite() leaves the file position alone, so a later writeAll goes on where the last one ended.
// Unlike there, a short write is a failure here. The handle must not be opened with O_APPEND,
// because Linux would then ignore the offset.
bool writeAt(int handle, const char* data, std::size_t size, long offset, std::string& problem) {
    const ssize_t n = pwrite(handle, data, size, offset);
    if (n < 0 || static_cast<std::size_t>(n) != size) {
        problem = std::strerror(n < 0 ? errno : ENOSPC);
        return false;
    }
    return true;
}

bool syncToDisk(int handle, std::string& problem) {
    if (fsync(handle) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

// Both descriptors share one file position and one flock() lock; the file stays open, and the lock
// held, until both are closed.
int duplicateHandle(int handle) {
    return dup(handle);
}

void closeHandle(int handle) {
    close(handle);
}

// A file of 40000 bytes would normally arrive as blocks of 16384, 16384 and 7232. Each block lies
// in a buffer that the next read overwrites, so the callback has to copy what it wants to keep.
bool readInBlocks(const std::string& path,
                  const std::function<void(const char* block, std::size_t size)>& take) {
    std::string problem;
    const int fd = openRegularFile(path, problem);
    if (fd < 0) {
        return false;
    }
    char buffer[1 << 14];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        take(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

namespace {

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // The standard says a relative path in these variables is to be ignored.
    return value != nullptr && value[0] == '/' ? value : "";
}

// With the variable unset and HOME at "/home/player", "/.config" gives "/home/player/.config". An
// empty result means that there is no usable base, and callers must not build a path on it.
std::string xdgBase(const char* variable, const char* underHome) {
    std::string base = absoluteVariable(variable);
    if (base.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (home.empty()) {
            return "";
        }
        base = home + underHome;
    }
    return base;
}

}  // namespace

std::string playerConfigBase() {
    return xdgBase("XDG_CONFIG_HOME", "/.config");
}

std::string playerDataBase() {
    return xdgBase("XDG_DATA_HOME", "/.local/share");
}

std::string runningProgramFolder() {
#ifdef __EMSCRIPTEN__
    std::string folder;
    // The script side allocates this string on the heap, so it is freed here once copied; null
    // means there is no script folder and the result stays empty.
    if (char* script = arcwing_script_folder()) {
        folder = script;
        std::free(script);
    }
    return folder;
#else
    std::error_code error;
    // The error_code form reports a failure instead of throwing, so a system without /proc gives
    // an empty folder.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
#endif
}

std::string currentFolder() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? here : "";
}

bool enterFolder(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

// POSIX streams make no difference between text and binary, so there is nothing to switch.
void binaryStandardOutput() {}

// The 1 replaces a value that is already set. No other thread may be reading the environment
// meanwhile.
void setEnvironment(const char* name, const char* value) {
    setenv(name, value, 1);
}

void connectStandardStreams() {}

void showErrorsInBox(const char*) {}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "save" gives ".", "/save" gives "/" and "/a/save" gives "/a", so the result can be opened as a
// folder in each case.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns a descriptor the caller must close, or -1 with both the problem and errno set. The kind
// of file is checked on the open descriptor, so the name cannot be switched to something else
// between check and use.
int openRegularFile(const std::string& path, std::string& problem) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
        close(fd);
        // close() may have changed errno; a fixed value keeps this failure from passing for
        // ENOENT, which readWholeFile reports as a missing file.
        errno = EIO;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode)    ? "it is a folder"
                  : S_ISFIFO(info.st_mode) ? "it is a FIFO, not a regular file"
                  : S_ISSOCK(info.st_mode) ? "it is a socket, not a regular file"
                                           : "it is a device, not a regular file";
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag goes for whoever writes through it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A rename changes the folder's entries, not the file, so syncing the file alone does not make the
// new name last through a crash.
bool syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
    close(fd);
    return synced;
}

// mkostemp() writes the letters it chose over the six X's, so the name then holds the file's real
// name, which the caller needs for the rename or the removal.
int createTemporaryBeside(const std::string& target, std::string& name) {
    name = target + kTemporaryMark + "XXXXXX";
    return mkostemp(name.data(), O_CLOEXEC);
}

int removeStaleTemporaries(const std::string& target, long olderThanSeconds) {
    const std::string folder = folderOf(target);
    const std::string prefix = baseName(target) + kTemporaryMark;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The 6 matches the six X's in createTemporaryBeside; the two have to change together.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat info {};
        // The age limit spares a temporary file that another program is still writing. Only
        // regular files are removed, and only successful removals are counted.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= olderThanSeconds && unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

// The shared lock lasts until the descriptor and its duplicates are closed, also when the program
// crashes, so no stale mark is left behind.
bool holdWhileWriting(int fd) {
    return flock(fd, LOCK_SH | LOCK_NB) == 0;
}

// Tests for holdWhileWriting's lock by asking for an exclusive one, which is refused while a
// shared one is held. If it is granted, closing the descriptor gives it back. A file that cannot
// be opened, or a link, counts as not being written.
bool beingWritten(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

long long lastWritten(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

namespace {

std::atomic<bool> signalled{false};
void (*saveBeforeExit)() = nullptr;

// Very little may be done inside a signal handler, so it only sets the flag, and the program asks
// for it through quitSignalled.
extern "C" void onQuitSignal(int) {
    signalled = true;
}

// Xlib ends the program itself if this handler returns, so the save has to happen here.
extern "C" int onDisplayLost(void*) {
    static const char kMessage[] = "arcwing: the connection to the display is lost; quitting\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    if (saveBeforeExit != nullptr) {
        saveBeforeExit();
    }
    std::fflush(stderr);
    // _exit() skips the exit handlers and static destructors, which might still use the lost
    // display; it flushes no streams either, hence the fflush() before it.
    _exit(1);
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(number, &action, nullptr);
    }
}

// The flag is not cleared again, so the answer stays true after the first signal.
bool quitSignalled() {
    return signalled;
}

void quitSaved() {}  // a signal's sender does not wait for an answer

// RTLD_NOLOAD finds the library only if it is already loaded, so this has to be called after SDL
// has opened the display; otherwise it returns false and installs nothing.
bool catchLostDisplay(void (*save)()) {
    // SDL opens Xlib itself; its handler is set through the library already loaded.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return false;
    }
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib);  // SDL's own handle keeps it loaded
    if (set == nullptr) {
        return false;
    }
    // Stored before the handler is installed, so the handler cannot run without it.
    saveBeforeExit = save;
    set(onDisplayLost);
    return true;
}

}  // namespace arcwing
