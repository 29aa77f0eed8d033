// Player file helpers.
#include "platform/player_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace arcwing {
namespace {

// Reads errno, so it must be called straight after the failure, before another call can change it.
std::string describeErrno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// lstat looks at the name itself, so a link leading nowhere still counts as taken.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string makeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        return "no folder given";
    }
    // Starting the search at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b".
    std::size_t next = 1;
    while (true) {
        const std::size_t slash = path.find('/', next);
        const std::string part = path.substr(0, slash);
        // EEXIST also comes back when the name is a file, so the check after the loop has to tell
        // the two apart.
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return describeErrno("cannot create", part);
        }
        if (slash == std::string::npos) {
            break;
        }
        next = slash + 1;
    }
    struct stat info {};
    // stat follows links, so a link to a folder is accepted.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return path + " is not a folder";
    }
    return {};
}

std::string setAside(const std::string& name) {
    // A link stays where the player put it: the file it leads to is the one moved.
    const std::string path = followLinks(name);
    // The first name tried ends in ".corrupt", the second in ".corrupt-2", the last in
    // ".corrupt-999"; with all of them taken, the file stays where it is and the result is empty.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
        if (exists(aside)) {
            continue;
        }
        // link() refuses to replace an existing name, unlike rename(); fall back to rename
        // where the file system has no hard links, having just checked the name is free.
        if (link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            syncFolder(folderOf(path));
            return aside;
        }
        // Another process took the name after the check above, so the next number is tried.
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

// text is emptied first, and a read error can leave part of the file in it, so its content counts
// only when the outcome is Read.
ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem,
                          std::size_t limit) {
    text.clear();
    const int fd = openRegularFile(path, problem);
    if (fd < 0) {
        // Depends on openRegularFile leaving errno set: ENOENT alone means Missing, and a folder
        // or FIFO comes out as Failed.
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    struct stat info {};
    // Refuses an oversized file before reading it. Exactly limit bytes is still accepted, and if
    // fstat fails the check in the loop takes over.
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

// Units are used only when they divide evenly: 1048576 gives "1 MB", 2048 gives "2 KB", but 1536
// stays "1536 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MB";
    }
    if (bytes >= 1024 && bytes % 1024 == 0) {
        return std::to_string(bytes >> 10) + " KB";
    }
    return std::to_string(bytes) + " bytes";
}

FileLock::FileLock(const std::string& path, int waitMilliseconds) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        problem_ = describeErrno("cannot open the lock file", path);
        return;
    }
    constexpr int kStepMilliseconds = 10;
    // A blocking flock could not be given a time limit, so the lock is tried without waiting, then
    // again after each 10 ms sleep. The first try comes before any sleep, so a wait of 0 still
    // makes one attempt.
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kStepMilliseconds) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem_ = describeErrno("cannot lock", path);
        } else if (waited >= waitMilliseconds) {
            problem_ = path + " is held by another program for more than " +
                       std::to_string(waitMilliseconds / 1000) + " seconds";
        } else {
            usleep(kStepMilliseconds * 1000);
            continue;
        }
        // Setting fd_ back to -1 makes held() false and keeps the destructor from closing the
        // descriptor a second time.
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

// Follows one link per turn, 40 at most, so a ring of links ends. A link to a file that does not
// exist yet yields that file's name, which lets replaceFile create it there.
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
        // readlink adds no terminating zero, so the length comes from n.
        const std::string link(target, static_cast<std::size_t>(n));
        const std::size_t slash = current.rfind('/');
        // A relative target counts from the link's own folder: "/p/a" leading to "../b" becomes
        // "/p/../b".
        current = link[0] == '/' || slash == std::string::npos
                      ? link
                      : current.substr(0, slash + 1) + link;
    }
    return path;  // the links go round: replacing the name itself is all that is left
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool replaceFile(const std::string& path, const std::string& text, std::string& error,
                 mode_t newFileMode) {
    // A link is followed, so the file the player keeps elsewhere is the one replaced.
    const std::string target = followLinks(path);
    mode_t mode = newFileMode;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // Keeps the permission bits and drops the file type. The temporary file starts private, so
        // fchmod must apply this mode before the rename.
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
    // Being in the target's folder keeps the rename within one file system, where it replaces the
    // name in a single step.
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) {
        error = "cannot write beside " + target + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked, so it continues from where it stopped.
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
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on an incomplete file.
    const bool complete = written == text.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close and unlink may change errno, so the reason for an earlier failure is saved here.
    const int savedErrno = errno;
    // close stands first so that it runs even when the writing failed; the rename is reached only
    // if everything before it succeeded.
    if (close(fd) != 0 || !complete || rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + target + ": " + std::strerror(complete ? errno : savedErrno);
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
        // Set after close, which may change errno, and different from ENOENT so that readWholeFile
        // does not report the file as missing.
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

bool syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
    close(fd);
    return synced;
}

int createTemporaryBeside(const std::string& target, std::string& name) {
    // mkostemp replaces the six X's in place, so name then holds the name really used.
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
        // Both length and prefix must match: for the target "save" the prefix has 17 characters,
        // so only names of 23 are considered.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat and the type check leave links and folders alone, and only files actually deleted
        // are counted.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= olderThanSeconds && unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

// The lock is shared, yet enough to make the exclusive attempt in beingWritten fail.
bool holdWhileWriting(int fd) {
    return flock(fd, LOCK_SH | LOCK_NB) == 0;
}

bool beingWritten(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    // Only EWOULDBLOCK means that someone holds the lock. If the attempt succeeds, the close below
    // releases it at once.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

long long lastWritten(const std::string& path) {
    struct stat info {};
    // For a link this is the time of the link itself, not of its target.
    return lstat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

}  // namespace arcwing
