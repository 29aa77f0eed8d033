// Helpers for the player's files: folders made on the way, a whole file read or replaced
// atomically, and a damaged file moved aside under a name of its own. (Where the files live
// is in platform/player_paths.h.)
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace arcwing {

// Creates a folder and its missing parents (with the given mode). Returns an empty string on
// success, otherwise what went wrong.
std::string makeFolders(const std::string& path, mode_t mode = 0755);

// Writes a temporary file beside path, flushes it to disk and renames it over path, creating
// the folder if needed. False with the reason in error; path is then untouched. A symbolic
// link is followed: its target is replaced (the player's dotfile repository sees the change)
// and the link stays. The file keeps its permissions; a new one gets newFileMode.
bool replaceFile(const std::string& path, const std::string& text, std::string& error,
                 mode_t newFileMode = 0644);

// The file a path names once every symbolic link on its last part is followed (the path
// itself when it is no link, or when the links go round).
std::string followLinks(const std::string& path);

// Renames path to "path.corrupt" (or "path.corrupt-2", "-3", ... when that name is taken),
// never over an existing file. Returns the new name, or an empty string when it failed.
std::string setAside(const std::string& path);

// The largest settings or score file read: no honest one comes near it, and a damaged one
// far larger must not take the memory and time of reading it.
inline constexpr std::size_t kPlayerFileLimit = 1 << 20;

// Reads a whole file. Missing: the file does not exist; Failed: it exists but cannot be read
// (a folder, no permission, an input error), with the reason in problem; TooLarge: it holds
// more than limit bytes, and is not read.
enum class ReadOutcome { Read, Missing, Failed, TooLarge };
ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem,
                          std::size_t limit = kPlayerFileLimit);
// "1 MB" and the like, for messages about the limit.
std::string sizeText(std::size_t bytes);

// An exclusive lock on a lock file (created when missing), held while the object lives, for
// a read-modify-write of a file two game windows share. Waits for the lock a few seconds at
// most: another window saves in far less, and one that holds it longer is stuck.
class FileLock {
  public:
    static constexpr int kWaitMilliseconds = 5000;
    explicit FileLock(const std::string& path, int waitMilliseconds = kWaitMilliseconds);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // False with the reason when the lock file cannot be opened or locked.
    bool held() const { return fd_ >= 0; }
    const std::string& problem() const { return problem_; }

  private:
    int fd_ = -1;
    std::string problem_;
};

// The last part of a path.
std::string baseName(const std::string& path);
// The folder a path is in ("." for a bare name).
std::string folderOf(const std::string& path);

// Opens a player's file for reading without ever waiting on it: a FIFO, a device or a
// socket in its place is refused (problem names what it is) instead of hanging the game.
// Returns the descriptor (close-on-exec), or -1 with errno kept (ENOENT: missing).
int openRegularFile(const std::string& path, std::string& problem);

// Forces a folder's list of names to the disk, so a rename, a new file or a file set aside
// survives a power cut. False when the folder cannot be opened or synced.
bool syncFolder(const std::string& folder);

// A new temporary file beside target, private, close-on-exec, named target + kTemporaryMark
// + six random characters; its name is put in name. -1 when it cannot be made.
inline constexpr char kTemporaryMark[] = ".arcwing-tmp-";
int createTemporaryBeside(const std::string& target, std::string& name);
// Deletes the temporary files left beside target by a crash: those named as above and
// untouched for olderThanSeconds (a younger one may be another window's save in progress).
int removeStaleTemporaries(const std::string& target, long olderThanSeconds);

// A recording being written holds this lock on its descriptor for as long as it is open,
// so another window's pruning leaves it alone. False when the lock cannot be taken.
bool holdWhileWriting(int fd);
// Whether some process holds that lock on the file (a game is still writing it).
bool beingWritten(const std::string& path);

// When the file was last written (seconds since the epoch), or -1 when it cannot be told.
long long lastWritten(const std::string& path);

}  // namespace arcwing
