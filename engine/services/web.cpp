/*
 * Runs HTTP GETs through one libcurl multi handle that a single worker thread drives. get() checks
 * the URL and the offline switch on the caller's thread, then queues a Transfer under the mutex
 * and wakes the worker. The worker starts queued transfers, lets libcurl progress them and passes
 * each result to complete(), which publishes it in the WebRequest before posting the completion to
 * the dispatcher. Callers share ownership of the WebRequest, while the Transfer with its libcurl
 * handle belongs to the client.
 */
#include "engine/services/web.h"

#include <algorithm>
#include <curl/curl.h>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/services/dispatcher.h"

namespace kv {
namespace {

constexpr long kMaxRedirects = 5;
constexpr int kIdlePollMs = 1000;  // wake-ups cut the wait short

// What the write callback fills in.
struct Download {
  std::string body;
  bool tooLarge = false;
};

// libcurl may call this many times per response, so the limit is tested against the running total
// before each append. A body of exactly kMaxBodyBytes still passes.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& d = *static_cast<Download*>(user);
  std::size_t n = size * count;
  if (d.body.size() + n > WebClient::kMaxBodyBytes) {
    d.tooLarge = true;
    return 0;  // anything but n aborts the transfer
  }
  d.body.append(data, n);
  return n;
}

// The scheme of a URL libcurl can parse, in lower case; empty if it cannot.
std::string schemeOf(const std::string& url) {
  // The parse handle and the string it returns both belong to libcurl's allocator and are released
  // with its own functions.
  CURLU* u = curl_url();
  if (!u) return {};
  std::string scheme;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* s = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = s;
    curl_free(s);
  }
  curl_url_cleanup(u);
  return scheme;
}

// 0 means no limit to libcurl.
long timeoutMillis(double seconds) {
  if (!(seconds > 0)) return 0;  // NaN included
  // Rounds to the nearest millisecond but never down to 0, which would lift the limit: 2.5 s gives
  // 2500, 0.0001 s gives 1. The cap of 1e6 s keeps the result within a 32-bit long.
  return std::max(1L, static_cast<long>(std::min(seconds, 1e6) * 1000.0 + 0.5));
}

}  // namespace

void WebRequest::finish(bool transportOk, long status, std::string body, std::string error) {
  transportOk_ = transportOk;
  status_ = status;
  body_ = std::move(body);
  error_ = std::move(error);
  // Must come last: the release store pairs with the acquire load in isDone(), so a thread that
  // sees true also sees the four results written above.
  done_.store(true, std::memory_order_release);
}

// One request on its way through the client. libcurl holds raw pointers to this object, its
// download and its error buffer, so it must not move in memory; it is kept in a unique_ptr and
// cannot be copied.
struct WebClient::Transfer {
  std::shared_ptr<WebRequest> request;
  Completion onDone;
  long timeoutMs = 0;
  CURL* easy = nullptr;
  Download download;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
};

WebClient::WebClient(Log& log, MainThreadDispatcher* dispatcher) : log_(log), dispatcher_(dispatcher) {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
  multi_ = curl_multi_init();
  if (!multi_) {
    // The destructor does not run when the constructor throws, so the global start is undone here.
    curl_global_cleanup();
    throw std::runtime_error("libcurl cannot create a transfer set");
  }
  // Started last, since run() uses multi_ at once.
  worker_ = std::thread([this] { run(); });
}

WebClient::~WebClient() {
  stopping_.store(true);
  // Without the wake-up the join could wait out the worker's idle poll. The multi handle is freed
  // only after the join, when nothing uses it any more.
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_global_cleanup();
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, double timeoutSeconds, Completion onDone) {
  if (onDone && !dispatcher_)
    throw std::invalid_argument("WebClient::get: a completion needs a client with a dispatcher");
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::make_shared<WebRequest>(url);
  transfer->onDone = std::move(onDone);
  transfer->timeoutMs = timeoutMillis(timeoutSeconds);
  auto request = transfer->request;

  std::string refusal;
  std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https")
    refusal = scheme.empty() ? "not a valid URL" : "only http and https URLs are requested, not " + scheme;
  else if (!reachable())
    refusal = "the network is not reachable";
  if (!refusal.empty()) {
    log_.warning("Web request refused: " + refusal);
    // A refused request takes the normal completion path, so its onDone is still posted to the
    // dispatcher and does not run inside get().
    complete(*transfer, false, 0, refusal);
    return request;
  }
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return request;
}

void WebClient::complete(Transfer& transfer, bool transportOk, long status, std::string error) {
  // An answer such as 404 gets the error "HTTP 404" but keeps its body and status.
  if (transportOk && (status < 200 || status > 299)) error = "HTTP " + std::to_string(status);
  auto request = transfer.request;
  request->finish(transportOk, status, std::move(transfer.download.body), std::move(error));
  // The posted function holds its own reference to the request, because the Transfer may be gone
  // by the time it runs.
  if (transfer.onDone)
    dispatcher_->post([request, onDone = std::move(transfer.onDone)] { onDone(*request); });
}

void WebClient::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Transfer>> active;

  auto start = [&](std::unique_ptr<Transfer> t) {
    t->easy = curl_easy_init();
    if (!t->easy) {
      complete(*t, false, 0, "libcurl cannot create a request");
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request->url().c_str());
    // The redirect list below repeats the restriction, so a server cannot redirect a request to
    // another scheme.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutMs);
    // Stops a response whose announced size is too large; receive() catches those that exceed the
    // limit without announcing it.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Korvath/" KORVATH_VERSION);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->download);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Lets finished() get from the easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      complete(*t, false, 0, "libcurl cannot start the request");
      return;
    }
    active.push_back(std::move(t));
  };

  auto finished = [&](CURL* e, CURLcode code) {
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, &t);
    // The handle has to leave the multi set before the erase below destroys the Transfer and
    // cleans the handle up.
    curl_multi_remove_handle(multi, e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
      complete(*t, true, status, {});
    } else {
      std::string error;
      if (t->download.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        error = "response body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
      else
        error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
      // Drops the partial body, so a failed transfer never shows truncated data.
      t->download.body.clear();
      complete(*t, false, status, error);
    }
    std::erase_if(active, [t](const auto& a) { return a.get() == t; });
  };

  while (!stopping_.load()) {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(mutex_);
      // Swapping keeps the lock short; get() is not held up while transfers start.
      incoming.swap(queued_);
    }
    for (auto& t : incoming) start(std::move(t));

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) finished(msg->easy_handle, msg->data.result);

    // Sleeps until a socket is ready, a libcurl timer is due, a wake-up arrives or the time is
    // over. A wake-up sent before this call is remembered, so a request queued just after the swap
    // is not delayed.
    curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
  }

  // Shutting down: whatever is still running or queued ends as cancelled, so
  // nothing waits for it forever; the completions are dropped with the engine.
  {
    std::lock_guard lock(mutex_);
    for (auto& t : queued_) active.push_back(std::move(t));
    queued_.clear();
  }
  for (auto& t : active) {
    // Transfers taken from the queue have no easy handle yet.
    if (t->easy) curl_multi_remove_handle(multi, t->easy);
    t->onDone = nullptr;
    t->download.body.clear();
    complete(*t, false, 0, "cancelled: the web client was shut down");
  }
}

}  // namespace kv
