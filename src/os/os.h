// The operating system's calls: everything the game does that is not portable C++ (locks,
// atomic replaces, forcing data to the disk, folders, the player's folders, local time, the
// program's own path) is a function here, and nothing outside src/os calls the system for it.
// os_posix.cpp implements them for Linux and the other POSIX systems, os_windows.cpp for
// Windows; a port to another system implements the same functions, each keeping the guarantee
// written above it. (Which files the
// player has, and where, is the arcade's: arcade/player_paths.h.)
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Every name in a folder (with "." and ".."), in no order; empty when it cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

// Removes a file; false when it is still there (or never was).
bool removeFile(const std::string& path);

// Whether anything exists under the name (a dangling symbolic link counts).
bool pathExists(const std::string& path);

// An empty string when files can be made in the folder, otherwise why not.
std::string folderWritable(const std::string& folder);

// A file written once, from start to end, then forced to the disk (a recorded run). Its
// handle is -1 when none is open; a failing call leaves the reason in problem.
enum class CreateOutcome { Created, NameTaken, Failed };
// Creates path only if no file has that name: never opens or truncates an existing one.
CreateOutcome createNewFile(const std::string& path, int& handle, std::string& problem);
// Writes all of data, retrying interrupted and partial writes; false when the system takes no
// more (a full disk is reported as such).
bool writeAll(int handle, const char* data, std::size_t size, std::string& problem);
// Writes data over the bytes at offset, the rest of the file unchanged; false when not all
// of it was written.
bool writeAt(int handle, const char* data, std::size_t size, long offset, std::string& problem);
// Returns once what was written is on the disk itself, not only in the system's cache.
bool syncToDisk(int handle, std::string& problem);
// A second handle on the same open file, closed on its own (for another thread to sync
// through while the first is closed); -1 when none could be made.
int duplicateHandle(int handle);
void closeHandle(int handle);

// Reads a regular file in blocks, handing each to take, until its end or a read error; false
// when it cannot be opened or is no regular file (never waits on a FIFO).
bool readInBlocks(const std::string& path,
                  const std::function<void(const char* block, std::size_t size)>& take);

// The calendar time when in the player's time zone.
std::tm localTime(std::time_t when);

// The folders the player's settings and data go in, for every program that keeps them: the
// XDG base folders (XDG_CONFIG_HOME, else ~/.config; XDG_DATA_HOME, else ~/.local/share).
// Empty when no absolute one is known (a relative value is ignored, as XDG asks).
// (On Windows: %APPDATA%, which roams with the player's profile, and %LOCALAPPDATA%, which
// stays on the machine.)
std::string playerConfigBase();
std::string playerDataBase();

// The game's own folder inside each of those: named as the system's other programs name theirs.
#ifdef _WIN32
inline constexpr const char* kPlayerFolderName = "Arcwing";
#else
inline constexpr const char* kPlayerFolderName = "arcwing";
#endif

// The ways the system asks the game to end besides its window's close button: SIGTERM and
// SIGHUP at a logout, SIGHUP when the terminal closes, SIGINT from Ctrl+C. Catches them from
// now on (call it before SDL starts, which is then told to leave them alone); the frame loop
// asks quitSignalled() and quits the way a closed window does, keeping what the player has.
// (On Windows: Ctrl+C, the console window closing, and a logout or shutdown, which a hidden
// window of a thread of its own is told of.)
void catchQuitSignals();
bool quitSignalled();
// Says that what the player has is saved, once the game has quit. Windows ends the process as
// soon as the game answers a logout, a shutdown or its console window closing, so the answer
// waits for this (a few seconds at most); elsewhere it does nothing.
void quitSaved();

// When the connection to the X display breaks, Xlib ends the process from inside whatever
// call met it. With this, save() runs first (it must not touch the display), then the
// program exits with status 1. Call it once the video system has started; false when the
// display is not X11's.
bool catchLostDisplay(void (*save)());

// The folder the running program's file is in, by its whole path (under node, the script's
// folder); empty when the system does not say (a web page has none).
std::string runningProgramFolder();

// The folder relative paths start from, by its whole path; empty when the system cannot say.
std::string currentFolder();

// Standard output carries the bytes written as they are (Windows would turn each line end
// into CRLF), so a dump piped into a file is the same on every system.
void binaryStandardOutput();

// Sets an environment variable of this process (replacing its value), for libraries the
// program starts afterwards (SDL's drivers) to read.
void setEnvironment(const char* name, const char* value);

// Makes path the folder relative paths start from; false when it cannot be entered.
bool enterFolder(const std::string& path);

// One exchange with a web server, through the system's own HTTP client (libcurl on Linux,
// WinHTTP on Windows): plain http:// and https://, the certificate checked as the system's
// browsers check it. The whole exchange is bounded by timeoutSeconds; nothing waits longer.
struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent with a POST, as contentType
    std::string contentType = "text/plain";
    int connectSeconds = 5;
    int timeoutSeconds = 20;
};
struct HttpResponse {
    int status = 0;  // the server's status code; 0: no answer, with the reason in problem
    std::string body;
    std::string retryAfter;  // the Retry-After header, when the server sent one
    std::string problem;
};
// The answer's body is cut at kHttpBodyLimit bytes: no answer of a score service comes near.
inline constexpr std::size_t kHttpBodyLimit = 1 << 20;
// Programs built without an HTTP client (the page, which has the browser's) answer every
// request with status 0 and a problem saying so.
HttpResponse httpRequest(const HttpRequest& request);

// A windowed program's messages. On Windows a program without a console window, started from
// one, writes its --help, --version and messages there; started with a double click it has
// nowhere to write them, so they are kept, and showErrorsInBox shows them in a message box
// when the program stops on an error. On POSIX systems the standard streams always lead
// somewhere already, and both do nothing.
void connectStandardStreams();
void showErrorsInBox(const char* title);

}  // namespace arcwing
