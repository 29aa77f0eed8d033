// Slow disk work (forcing files to the disk, the score table's locked read-modify-write,
// pruning old recordings) done on a thread of its own, in the order it was asked for, so that
// a frame never waits for the disk.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arcwing {

class DiskWorker {
  public:
    // A job returns a warning for standard error, or an empty string.
    using Job = std::function<std::string()>;

    DiskWorker() = default;
    ~DiskWorker();  // finishes every job asked for, then stops
    DiskWorker(const DiskWorker&) = delete;
    DiskWorker& operator=(const DiskWorker&) = delete;

    // Queues a job; the thread starts with the first.
    void post(Job job);
    // Waits until every job posted so far is done.
    void finish();
    // The same, for at most this long; false when work is left (a job is stuck on a slow
    // disk or on another window's lock).
    bool finishWithin(int milliseconds);
    // Whether a job is waiting or running.
    bool busy();
    // Warnings of the jobs done since the last call.
    std::vector<std::string> takeWarnings();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<std::string> warnings_;
    std::thread thread_;
};

}  // namespace arcwing
