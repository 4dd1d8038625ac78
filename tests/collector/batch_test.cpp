// The batch checks, without a store: what refuses a whole batch, what
// rejects one event, and what passes.
#include <gtest/gtest.h>

#include <string>

#include "collector/batch.h"
#include "tests/collector/collector_fixture.h"

namespace {

using collector::parseBatch;
using testing_collector::gameEventNames;

const std::string kGood = R"({"seq": 7, "t": 12.5, "wall": 1766630400.25, "event": "level_complete", "params": {"level_index": "3"}})";

std::string batchOf(const std::string& events, const std::string& queue = "\"0123456789abcdef\"") {
  return R"({"queue": )" + queue + R"(, "events": [)" + events + "]}";
}

TEST(BatchCheck, ReadsTheGamesBatch) {
  const auto r = parseBatch(batchOf(kGood + "," + R"({"seq": 8, "t": 0, "wall": 0, "event": "Rate Us", "params": {}})"),
                            gameEventNames());
  ASSERT_TRUE(r.ok()) << r.reason;
  EXPECT_EQ(r.batch.queue, "0123456789abcdef");
  ASSERT_EQ(r.batch.events.size(), 2u);
  const auto& e = r.batch.events[0];
  EXPECT_EQ(e.seq, 7u);
  EXPECT_DOUBLE_EQ(e.t, 12.5);
  EXPECT_DOUBLE_EQ(e.wall, 1766630400.25);
  EXPECT_EQ(e.name, "level_complete");
  ASSERT_EQ(e.params.size(), 1u);
  EXPECT_EQ(e.params[0], std::make_pair(std::string("level_index"), std::string("3")));
  EXPECT_TRUE(r.batch.events[1].params.empty());
  EXPECT_TRUE(r.batch.rejected.empty());
}

TEST(BatchCheck, RefusesABatchThatIsNotOne) {
  collector::BatchLimits limits;
  limits.maxEvents = 3;
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    std::string body;
    int status;
    std::string reason;
  } cases[] = {
      {"", 400, "not JSON"},
      {"{\"queue\": \"a\", \"events\": [", 400, "not JSON"},
      {batchOf(kGood) + "x", 400, "not JSON"},
      {"[1, 2]", 400, "not an object"},
      {"\"text\"", 400, "not an object"},
      {R"({"events": [)" + kGood + "]}", 400, "no queue"},
      {R"({"queue": "abc"})", 400, "no events"},
      {batchOf(""), 400, "no events"},
      {batchOf(kGood, "17"), 400, "queue is not text"},
      {batchOf(kGood, "{\"a\": 1}"), 400, "queue is not text"},
      {batchOf(kGood, "\"has space\""), 400, "queue is not 1 to 64"},
      {batchOf(kGood, "\"\""), 400, "queue is not 1 to 64"},
      {batchOf(kGood, "\"" + std::string(65, 'a') + "\""), 400, "queue is not 1 to 64"},
      {R"({"queue": "abc", "events": {"seq": 1}})", 400, "events is not a list"},
      {R"({"queue": "abc", "events": 5})", 400, "events is not a list"},
      {R"({"queue": "abc", "queue": "abd", "events": [)" + kGood + "]}", 400, "field twice"},
      {R"({"queue": "abc", "extra": 1, "events": [)" + kGood + "]}", 400, "unknown field"},
      {batchOf(kGood + "," + kGood + "," + kGood + "," + kGood), 413, "more than 3 events"},
      {batchOf("1, 2, 3, 4"), 413, "more than 3 events"},
      {batchOf(deep), 400, "nested too deep"},
      {"{\"queue\": \"a\xff\", \"events\": []}", 400, "not JSON"},  // not UTF-8
  };
  for (const Case& c : cases) {
    const auto r = parseBatch(c.body, gameEventNames(), limits);
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.body << " -> " << r.reason;
    EXPECT_TRUE(r.batch.events.empty());
  }
}

TEST(BatchCheck, RejectsOneEventAndKeepsTheRest) {
  const std::string longValue(257, 'v');
  std::string manyParams = "{";
  for (int i = 0; i < 17; ++i) manyParams += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\": \"v\"";
  manyParams += "}";
  auto event = [](const std::string& fields) { return "{" + fields + "}"; };
  const std::string base = R"("t": 1, "wall": 2, "event": "FB")";
  struct Case {
    std::string event;
    std::string reason;
  } cases[] = {
      {"5", "not an object"},
      {"[1, 2]", "not an object"},
      {event(R"("t": 1, "wall": 2, "event": "FB", "params": {})"), "no seq"},
      {event(R"("seq": 3, "wall": 2, "event": "FB")"), "no t"},
      {event(R"("seq": 3, "t": 1, "event": "FB")"), "no wall"},
      {event(R"("seq": 3, "t": 1, "wall": 2)"), "no event"},
      {event(R"("seq": 0, )" + base), "seq is not a whole number above 0"},
      {event(R"("seq": -4, )" + base), "seq is not a whole number above 0"},
      {event(R"("seq": 2.5, )" + base), "seq is not a whole number above 0"},
      {event(R"("seq": "3", )" + base), "seq is not a whole number above 0"},
      {event(R"("seq": 3, "t": -1, "wall": 2, "event": "FB")"), "t is not a number"},
      {event(R"("seq": 3, "t": "1", "wall": 2, "event": "FB")"), "t is not a number"},
      {event(R"("seq": 3, "t": 1, "wall": 1e12, "event": "FB")"), "wall is not a Unix time"},
      {event(R"("seq": 3, "t": 1, "wall": null, "event": "FB")"), "wall is not a Unix time"},
      {event(R"("seq": 3, "t": 1, "wall": 2, "event": "DROP TABLE events")"), "unknown event name"},
      {event(R"("seq": 3, "t": 1, "wall": 2, "event": 12)"), "event is not text"},
      {event(R"("seq": 3, "seq": 4, )" + base), "field twice"},
      {event(R"("seq": 3, "colour": "red", )" + base), "unknown field"},
      {event(R"("seq": 3, "t": [1], "wall": 2, "event": "FB")"), "t has the wrong type"},
      {event(R"("seq": 3, "params": [], )" + base), "params has the wrong type"},
      {event(R"("seq": 3, "params": "x", )" + base), "params has the wrong type"},
      {event(R"("seq": 3, "params": {"a": 1}, )" + base), "a parameter value is not text"},
      {event(R"("seq": 3, "params": {"a": {"b": "c"}}, )" + base), "a parameter value is not text"},
      {event(R"("seq": 3, "params": {"a": ")" + longValue + R"("}, )" + base), "at most 256 bytes"},
      {event(R"("seq": 3, "params": {"a": "line\nbreak"}, )" + base), "at most 256 bytes"},
      {event(R"("seq": 3, "params": {"": "v"}, )" + base), "a parameter name is not text"},
      {event(R"("seq": 3, "params": {"a": "1", "a": "2"}, )" + base), "parameter twice"},
      {event(R"("seq": 3, "params": )" + manyParams + ", " + base), "more than 16 parameters"},
  };
  for (const Case& c : cases) {
    const auto r = parseBatch(batchOf(kGood + "," + c.event + "," + kGood), gameEventNames());
    ASSERT_TRUE(r.ok()) << c.event << " -> " << r.reason;
    EXPECT_EQ(r.batch.events.size(), 2u) << c.event;
    ASSERT_EQ(r.batch.rejected.size(), 1u) << c.event;
    EXPECT_EQ(r.batch.rejected[0].index, 1u);
    EXPECT_NE(r.batch.rejected[0].reason.find(c.reason), std::string::npos) << c.event << " -> "
                                                                            << r.batch.rejected[0].reason;
    // What the sender wrote never comes back in a reason.
    EXPECT_EQ(r.batch.rejected[0].reason.find("DROP"), std::string::npos);
  }
}

}  // namespace
