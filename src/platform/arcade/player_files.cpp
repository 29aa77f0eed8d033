// Player file helpers.
#include "platform/arcade/player_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace arcwing {
namespace {

// Reads errno itself, so call it straight after the failed call, before anything else can change
// errno.
std::string describeErrno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Makes each leading part of the path in turn: "/home/a/runs" tries "/home", "/home/a", then the
// whole path. Parts already there are passed over, so repeating the call does no harm.
std::string makeFolders(const std::string& path) {
    if (path.empty()) {
        return "no folder given";
    }
    // Starts at 1 so that a leading slash does not yield an empty first part.
    std::size_t next = 1;
    while (true) {
        const std::size_t slash = path.find('/', next);
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return describeErrno("cannot create", part);
        }
        if (slash == std::string::npos) {
            break;
        }
        next = slash + 1;
    }
    // mkdir also answers EEXIST for a plain file, so the end result is checked; stat follows
    // links, so a link to a folder is accepted.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return path + " is not a folder";
    }
    return {};
}

std::string setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = path + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
        if (exists(name)) {
            continue;
        }
        // link() refuses to replace an existing name, unlike rename(); fall back to rename
        // where the file system has no hard links, having just checked the name is free.
        if (link(path.c_str(), name.c_str()) == 0) {
            // The new name exists before the old one goes, so the contents have a name throughout.
            unlink(path.c_str());
            return name;
        }
        // Something took the name after the check above; try the next number.
        if (errno == EEXIST) {
            continue;
        }
        if (rename(path.c_str(), name.c_str()) == 0) {
            return name;
        }
        return {};
    }
    return {};
}

// problem is set only for Failed. After an error midway, text still holds the part already read,
// so go by the outcome and not by text.
ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadOutcome::Missing;
        }
        problem = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The reason is taken before close, which may change errno.
            problem = std::strerror(errno);
            close(fd);
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return ReadOutcome::Read;
}

// A path without a slash comes back whole; one ending in a slash gives an empty string.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace arcwing
