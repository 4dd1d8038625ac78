#pragma once
// Where the player's files are written. In the game a writer thread of its
// own does the writing, so a save never holds up a frame with the disk's
// flushes; tests may write at once on the calling thread instead.
//
// Rules of the writer thread: states of one file are written in the order
// they were handed in, and a state still waiting is replaced by a newer one
// of the same file (the newest state wins; the older is never written after
// it). flush() returns once everything handed in before it is on disk, and
// the queue's destruction waits for the same, so a save at quit is kept. The
// writing itself is the crash-safe replacement of writeFileAtomically.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/files.h"

namespace kv {

class SaveQueue {
 public:
  // Runs when the state handed in (or a newer one that replaced it) has been
  // written or has failed: on the writer thread, or at once when the queue
  // writes on the calling thread.
  using Done = std::function<void(const FileResult&)>;
  using Writer = std::function<FileResult(const std::string& path, std::string_view bytes)>;

  // background: a writer thread; otherwise every save is written in submit.
  explicit SaveQueue(bool background, Writer writer = writeFileAtomically);
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;

  bool background() const { return background_; }
  void submit(std::string path, std::string bytes, Done done = {});
  // Waits until every state handed in so far has been written.
  void flush();
  // Waits only for the files whose path starts with prefix (a folder of
  // them), not for saves of other files.
  void flush(std::string_view prefix);
  // States waiting or being written.
  std::size_t pending() const;

 private:
  struct Job {
    std::string path;
    std::string bytes;
    std::vector<Done> done;
  };
  void run();

  const bool background_;
  Writer writer_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool writing_ = false;
  std::string writingPath_;  // the job being written, while writing_
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kv
