#pragma once
// Web GET requests with a time-out, run by libcurl on one worker thread so
// the main thread never blocks. A routine awaits a request with
// WaitForRequest (it polls isDone()), or a completion callback runs on the
// main thread through the dispatcher.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {

class Log;
class MainThreadDispatcher;

class WebRequest {
 public:
  explicit WebRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  // Thread-safe. Once true, the results below are final.
  bool isDone() const { return done_.load(std::memory_order_acquire); }

  // Transport succeeded and the server answered with a 2xx status.
  bool ok() const { return isDone() && transportOk_ && status_ >= 200 && status_ <= 299; }
  // HTTP status; 0 when no response arrived (or not done yet).
  long status() const { return isDone() ? status_ : 0; }
  // The response body, also for non-2xx answers; empty until done.
  std::string body() const { return isDone() ? body_ : std::string(); }
  // Why the request failed; empty when ok() or not done yet.
  std::string error() const { return isDone() ? error_ : std::string(); }

 private:
  friend class WebClient;
  // Called once, by the thread that completes the request.
  void finish(bool transportOk, long status, std::string body, std::string error);

  std::string url_;
  std::atomic<bool> done_{false};
  bool transportOk_ = false;
  long status_ = 0;
  std::string body_;
  std::string error_;
};

class WebClient {
 public:
  using Completion = std::function<void(const WebRequest&)>;
  static constexpr std::size_t kMaxBodyBytes = 8u * 1024u * 1024u;

  // Completions are posted to dispatcher, which must outlive the client.
  explicit WebClient(Log& log, MainThreadDispatcher* dispatcher = nullptr);
  // Cancels the requests still running and joins the worker; their
  // completions do not run.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Starts a GET of an http or https URL. timeoutSeconds limits the whole
  // request (connect and transfer); 0 or less means no limit. Other URLs, and
  // every URL while unreachable, fail at once: the request is already done
  // when this returns. A body larger than kMaxBodyBytes fails the request.
  // onDone, if given, runs on the main thread at the dispatcher's next drain
  // after the request is done; it needs a dispatcher.
  std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds, Completion onDone = {});

  // Offline switch: while unreachable, requests fail at once.
  void setReachable(bool reachable) { reachable_.store(reachable); }
  bool reachable() const { return reachable_.load(); }

 private:
  struct Transfer;
  void run();
  void complete(Transfer& transfer, bool transportOk, long status, std::string error);

  Log& log_;
  MainThreadDispatcher* dispatcher_;
  void* multi_ = nullptr;  // CURLM*, used by the worker only (wake-ups excepted)
  std::atomic<bool> reachable_{true};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> queued_;  // handed from get() to the worker
  std::thread worker_;
};

}  // namespace kv
