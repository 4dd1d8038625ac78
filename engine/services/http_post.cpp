/*
 * Makes one blocking POST with a libcurl handle created and freed within the call. While
 * curl_easy_perform runs, it calls back into keepStart with answer bytes and into whileSending to
 * ask whether to go on. Any HTTP status, even an error one, counts as reached; error is set only
 * when no complete exchange took place.
 */
#include "engine/services/http_post.h"

#include <curl/curl.h>

#include <algorithm>

namespace kv {

namespace {

struct Kept {
  std::string* answer;
  std::size_t max;
};

size_t keepStart(char* data, size_t size, size_t count, void* out) {
  auto& kept = *static_cast<Kept*>(out);
  const size_t n = size * count;
  // With max 10 and 8 bytes held, a block of 5 adds 2. The full 5 is still returned, because
  // libcurl takes a smaller count as a failed write.
  if (kept.answer->size() < kept.max) kept.answer->append(data, std::min(n, kept.max - kept.answer->size()));
  return n;
}

int whileSending(void* keepGoing, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
}

}  // namespace

HttpPostResult httpPost(const std::string& url, const char* contentType, const std::string& body,
                        double timeoutSeconds, std::size_t maxAnswerBytes, const std::function<bool()>& keepGoing) {
  HttpPostResult r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "libcurl cannot make a request";
    return r;
  }
  Kept kept{&r.answer, maxAnswerBytes};
  curl_slist* headers = curl_slist_append(nullptr, (std::string("Content-Type: ") + contentType).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl does not copy these bytes, so body must stay unchanged until the transfer ends; the
  // explicit size lets it contain zero bytes.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // Keeps libcurl from using signals for time-outs, which is unsuitable in worker threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepStart);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &kept);
  // Without this libcurl would never call whileSending.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, whileSending);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &keepGoing);
  const CURLcode code = curl_easy_perform(curl);
  curl_off_t after = -1;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &after);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    r.error = curl_easy_strerror(code);
    // A status may have arrived before the transfer failed, so it is cleared.
    r.status = 0;
    return r;
  }
  r.reached = true;
  if (after > 0) r.retryAfter = static_cast<double>(after);
  return r;
}

}  // namespace kv
