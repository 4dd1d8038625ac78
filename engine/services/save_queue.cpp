#include "engine/services/save_queue.h"

#include <algorithm>

namespace kv {

SaveQueue::SaveQueue(bool background, Writer writer) : background_(background), writer_(std::move(writer)) {
  if (background_) thread_ = std::thread([this] { run(); });
}

SaveQueue::~SaveQueue() {
  if (!background_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();  // the thread writes what is left before it ends
}

void SaveQueue::submit(std::string path, std::string bytes, Done done) {
  if (!background_) {
    const FileResult r = writer_(path, bytes);
    if (done) done(r);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The job being written has left the queue, so a waiting job of the same
    // path is always behind it: replacing its bytes cannot reorder the file's states.
    auto same = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == path; });
    if (same != jobs_.end()) {
      same->bytes = std::move(bytes);
      if (done) same->done.push_back(std::move(done));
    } else {
      Job job{std::move(path), std::move(bytes), {}};
      if (done) job.done.push_back(std::move(done));
      jobs_.push_back(std::move(job));
    }
  }
  wake_.notify_one();
}

void SaveQueue::flush() {
  if (!background_) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return jobs_.empty() && !writing_; });
}

std::size_t SaveQueue::pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + (writing_ ? 1 : 0);
}

void SaveQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to write
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    writing_ = true;
    lock.unlock();
    FileResult r;
    try {
      r = writer_(job.path, job.bytes);
    } catch (const std::exception& e) {
      r = FileResult::failure(e.what());
    }
    for (const Done& d : job.done) d(r);
    lock.lock();
    writing_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace kv
