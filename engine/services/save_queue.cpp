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

void SaveQueue::flush(std::string_view prefix) {
  if (!background_) return;
  auto under = [&](const std::string& path) { return path.compare(0, prefix.size(), prefix) == 0; };
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] {
    return !(writing_ && under(writingPath_)) && std::none_of(jobs_.begin(), jobs_.end(), [&](const Job& j) {
      return under(j.path);
    });
  });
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
    writingPath_ = job.path;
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
    idle_.notify_all();  // a wait for some files may be over before the queue is empty
  }
}

}  // namespace kv
