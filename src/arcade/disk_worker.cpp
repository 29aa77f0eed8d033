// The disk worker's thread.
#include "arcade/disk_worker.h"

namespace arcwing {

DiskWorker::~DiskWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DiskWorker::post(Job job) {
#ifdef __EMSCRIPTEN__
    // The page has no threads of ours, and its files live in memory until the page stores
    // them: the job is quick, so it runs at once.
    std::string warning = job();
    if (!warning.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        warnings_.push_back(std::move(warning));
    }
#else
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    changed_.notify_all();
#endif
}

void DiskWorker::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool DiskWorker::finishWithin(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return jobs_.empty() && !busy_; });
}

bool DiskWorker::busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !jobs_.empty() || busy_;
}

std::vector<std::string> DiskWorker::takeWarnings() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(warnings_);
    return taken;
}

void DiskWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) {
            return;  // stopping, and every job is done
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string warning = job();
        lock.lock();
        busy_ = false;
        if (!warning.empty()) {
            warnings_.push_back(std::move(warning));
        }
        changed_.notify_all();
    }
}

}  // namespace arcwing
