#pragma once
// One HTTP POST as the game's senders make it (the analytics queue, the
// world board's uploads): http or https only, a time-out, the answer's
// first bytes kept (the rest read and discarded), and a question asked while
// the request is under way (at least about once a second, however long the
// server takes) whose false cancels it. Blocks; call it from a worker.
#include <cstddef>
#include <functional>
#include <string>

namespace kv {

struct HttpPostResult {
  bool reached = false;     // an HTTP answer came back
  long status = 0;
  std::string answer;       // its first bytes
  double retryAfter = -1;   // seconds its Retry-After asks for; -1: none
  std::string error;        // what went wrong when not reached
};

HttpPostResult httpPost(const std::string& url, const char* contentType, const std::string& body,
                        double timeoutSeconds, std::size_t maxAnswerBytes, const std::function<bool()>& keepGoing);

}  // namespace kv
