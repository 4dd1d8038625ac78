/*
 * Turns a posted body into a Batch in one SAX pass, without building a JSON tree. The parser calls
 * BatchReader for keys, scalars and brackets, and depth_, the number of open brackets, decides
 * what a value may be: 1 is the root, 2 the events list, 3 an event, 4 its params. Two kinds of
 * failure run side by side: refuse() sets a status and returns false, which stops the parser,
 * while rejectEvent() notes a reason and returns true, so reading goes on. parseBatch runs the
 * parser, then finish(), and empties the batch if a status was set.
 */
#include "collector/batch.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace collector {
namespace {

using nlohmann::json;

// Deeper than the format ever goes (root, events, event, params).
constexpr int kMaxDepth = 8;

// The loop variable is unsigned so that bytes from 0x80 up, which UTF-8 text uses, pass; as signed
// chars they would be negative and count as below 0x20. Empty text passes too, so a caller that
// needs a name must test for that itself.
bool isPlainText(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Reads the batch event by event. Parsing stops (returns false) only on a
// fault of the whole batch; a faulty event is skipped to its end.
class BatchReader : public nlohmann::json_sax<json> {
 public:
  BatchReader(const EventNames& names, const BatchLimits& limits, BatchResult& out)
      : names_(names), limits_(limits), out_(out) {}

  bool null() override { return scalar(Scalar::Other); }
  bool boolean(bool) override { return scalar(Scalar::Other); }
  bool number_integer(number_integer_t v) override {
    number_ = static_cast<double>(v);
    return scalar(v < 0 ? Scalar::Negative : Scalar::Unsigned, v < 0 ? 0 : static_cast<std::uint64_t>(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    number_ = static_cast<double>(v);
    return scalar(Scalar::Unsigned, v);
  }
  // A whole number written as 17.0, or one too large for 64 bits, arrives here as a Float, which t
  // accepts and seq does not.
  bool number_float(number_float_t v, const string_t&) override {
    number_ = v;
    return scalar(Scalar::Float);
  }
  bool string(string_t& v) override {
    // Points into the parser's own string, valid during this call; scalar() uses it at once and
    // may move from it.
    text_ = &v;
    return scalar(Scalar::Text);
  }
  bool binary(binary_t&) override { return scalar(Scalar::Other); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    if (depth_ == 1) {
      rootField_ = RootField::Unknown;
      if (k == "queue") rootField_ = RootField::Queue;
      else if (k == "events") rootField_ = RootField::Events;
      else return refuse(400, "unknown field in the batch");
      const bool queue = rootField_ == RootField::Queue;
      // A second queue would overwrite the first, and a second events list would add to the first
      // one's events and indexes.
      if ((queue && sawQueue_) || (!queue && sawEvents_)) return refuse(400, "field twice in the batch");
      (queue ? sawQueue_ : sawEvents_) = true;
      return true;
    }
    if (skipping()) return true;
    if (depth_ == 3) {
      field_ = Field::None;
      static constexpr std::pair<std::string_view, Field> kFields[] = {
          {"seq", Field::Seq}, {"t", Field::T}, {"wall", Field::Wall}, {"event", Field::Name}, {"params", Field::Params}};
      for (const auto& [name, f] : kFields)
        if (k == name) field_ = f;
      if (field_ == Field::None) return rejectEvent("unknown field");
      // Seq has the bit value 2, t 4, wall 8, event 16 and params 32, so a complete event without
      // params ends with seen_ at 30. endEvent() tests the same bits to find a missing field.
      const unsigned bit = 1u << static_cast<unsigned>(field_);
      if (seen_ & bit) return rejectEvent("field twice");
      seen_ |= bit;
      return true;
    }
    if (depth_ == 4) {  // a parameter's name
      if (event_.params.size() >= limits_.maxParams)
        return rejectEvent("more than " + std::to_string(limits_.maxParams) + " parameters");
      if (k.empty() || k.size() > limits_.maxKeyBytes || !isPlainText(k))
        return rejectEvent("a parameter name is not text of 1 to " + std::to_string(limits_.maxKeyBytes) + " bytes");
      for (const auto& p : event_.params)
        if (p.first == k) return rejectEvent("parameter twice");
      // The name goes in with an empty value, and scalar() fills params.back() when the value
      // arrives. A value that is not text rejects the event, so an empty value in a kept event was
      // sent empty.
      event_.params.emplace_back(std::move(k), std::string());
      return true;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    if (out_.status != 0) return false;  // our own stop, already explained
    // The parser's own message is dropped because it quotes the input it failed on.
    return refuse(400, "not JSON (at byte " + std::to_string(position) + ")");
  }

  // After the parse: what a complete batch must have had.
  void finish() {
    // An earlier refusal keeps its reason. A body of {} gets "no queue"; a list whose entries were
    // all rejected passes, since eventCount_ counts those too.
    if (out_.status != 0) return;
    if (!sawQueue_) refuse(400, "no queue");
    else if (!sawEvents_) refuse(400, "no events");
    else if (eventCount_ == 0) refuse(400, "no events");
  }

 private:
  enum class Scalar { Unsigned, Negative, Float, Text, Other };
  enum class RootField { Unknown, Queue, Events };
  enum class Field : unsigned { None, Seq, T, Wall, Name, Params };

  bool refuse(int status, std::string reason) {
    out_.status = status;
    out_.reason = std::move(reason);
    return false;
  }

  bool skipping() const { return eventFault_.has_value(); }

  // The current event is rejected; the rest of it is read past.
  bool rejectEvent(std::string reason) {
    // The first fault wins. Returning true lets the parser run on to the event's closing bracket,
    // where endEvent() files it.
    if (!eventFault_) eventFault_ = std::move(reason);
    return true;
  }

  bool open(bool object) {
    // This comes before the skipping() tests, so a ninth open bracket refuses the whole batch even
    // inside an event that is already rejected.
    if (++depth_ > kMaxDepth) return refuse(400, "nested too deep");
    switch (depth_) {
      case 1:
        if (!object) return refuse(400, "the batch is not an object");
        return true;
      case 2:
        if (rootField_ == RootField::Queue) return refuse(400, "queue is not text");
        if (object) return refuse(400, "events is not a list");
        inEvents_ = true;
        return true;
      case 3:
        if (!inEvents_) return true;
        // Rejected entries count as well: with maxEvents at 500, the 501st entry refuses the batch
        // whatever became of the others.
        if (++eventCount_ > limits_.maxEvents)
          return refuse(413, "more than " + std::to_string(limits_.maxEvents) + " events");
        beginEvent();
        if (!object) rejectEvent("not an object");
        return true;
      case 4:
        if (skipping()) return true;
        // Inside an event an opening bracket is right in one case, the object after params. Both
        // "seq": [1] and "params": [] end here.
        if (field_ != Field::Params || !object) return rejectEvent(fieldName() + " has the wrong type");
        return true;
      default:
        if (!skipping()) rejectEvent(depth_ == 5 ? "a parameter value is not text" : "nested too deep");
        return true;
    }
  }

  bool close() {
    // The depth of the bracket being closed. Inside a faulty event the inner brackets just count
    // down; closing depth 3 files the event, and closing depth 2 ends the list.
    const int closing = depth_--;
    if (closing == 3 && inEvents_) endEvent();
    if (closing == 2) inEvents_ = false;
    return true;
  }

  bool scalar(Scalar kind, std::uint64_t unsignedValue = 0) {
    switch (depth_) {
      case 0:
        return refuse(400, "the batch is not an object");
      case 1:
        if (rootField_ == RootField::Events) return refuse(400, "events is not a list");
        if (kind != Scalar::Text) return refuse(400, "queue is not text");
        if (!isQueueId(*text_, limits_.maxQueueBytes))
          return refuse(400, "queue is not 1 to " + std::to_string(limits_.maxQueueBytes) +
                                 " letters, digits, '-' or '_'");
        out_.batch.queue = std::move(*text_);
        return true;
      case 2:
        if (!inEvents_) return true;
        if (++eventCount_ > limits_.maxEvents)
          return refuse(413, "more than " + std::to_string(limits_.maxEvents) + " events");
        // A bare value in the list, such as 7, has no closing bracket to bring about endEvent(),
        // so it is begun, rejected and ended here and still takes up an index.
        beginEvent();
        rejectEvent("not an object");
        endEvent();
        return true;
      case 3:
        if (!inEvents_ || skipping()) return true;
        return eventField(kind, unsignedValue);
      case 4:
        if (skipping()) return true;
        if (kind != Scalar::Text) return rejectEvent("a parameter value is not text");
        if (text_->size() > limits_.maxValueBytes || !isPlainText(*text_))
          return rejectEvent("a parameter value is not text of at most " + std::to_string(limits_.maxValueBytes) +
                             " bytes");
        event_.params.back().second = std::move(*text_);
        return true;
      default:
        return true;
    }
  }

  bool eventField(Scalar kind, std::uint64_t unsignedValue) {
    const bool number = kind == Scalar::Unsigned || kind == Scalar::Negative || kind == Scalar::Float;
    switch (field_) {
      case Field::Seq:
        if (kind != Scalar::Unsigned || unsignedValue == 0) return rejectEvent("seq is not a whole number above 0");
        // Taken from the 64-bit value and not from number_, since a double cannot hold every whole
        // number above 2^53.
        event_.seq = unsignedValue;
        seqRead_ = true;
        return true;
      case Field::T:
        if (!number || !std::isfinite(number_) || number_ < 0) return rejectEvent("t is not a number of 0 or more");
        event_.t = number_;
        return true;
      case Field::Wall:
        if (!number || !std::isfinite(number_) || number_ < 0 || number_ > kMaxWall)
          return rejectEvent("wall is not a Unix time");
        event_.wall = number_;
        return true;
      case Field::Name:
        if (kind != Scalar::Text) return rejectEvent("event is not text");
        if (names_.find(std::string_view(*text_)) == names_.end()) return rejectEvent("unknown event name");
        event_.name = std::move(*text_);
        return true;
      case Field::Params:
        return rejectEvent("params has the wrong type");
      case Field::None:
        return true;
    }
    return true;
  }

  std::string fieldName() const {
    switch (field_) {
      case Field::Seq: return "seq";
      case Field::T: return "t";
      case Field::Wall: return "wall";
      case Field::Name: return "event";
      case Field::Params: return "params";
      case Field::None: break;
    }
    return "a field";
  }

  void beginEvent() {
    event_ = Event{};
    eventFault_.reset();
    seen_ = 0;
    seqRead_ = false;
    field_ = Field::None;
  }

  void endEvent() {
    // The count went up when the event began, so the first one has index 0.
    const std::size_t index = eventCount_ - 1;
    if (!eventFault_) {
      // Params is left out because an event may lack it. The first missing field is the one named,
      // so {} gives "no seq". An event already at fault skips this, as its later keys were not
      // noted.
      for (Field f : {Field::Seq, Field::T, Field::Wall, Field::Name})
        if (!(seen_ & (1u << static_cast<unsigned>(f)))) {
          // fieldName() reads field_, so it is pointed at the missing field first.
          field_ = f;
          eventFault_ = "no " + fieldName();
          break;
        }
    }
    if (eventFault_) {
      RejectedEvent r;
      r.index = index;
      // Present only if seq was read before the fault: in {"event": 1, "seq": 17} the event name
      // fails first, 17 is skipped and r.seq stays empty.
      if (seqRead_) r.seq = event_.seq;
      r.reason = std::move(*eventFault_);
      out_.batch.rejected.push_back(std::move(r));
    } else {
      out_.batch.events.push_back(std::move(event_));
    }
    eventFault_.reset();
  }

  const EventNames& names_;
  const BatchLimits& limits_;
  BatchResult& out_;

  int depth_ = 0;
  RootField rootField_ = RootField::Unknown;
  bool sawQueue_ = false;
  bool sawEvents_ = false;
  bool inEvents_ = false;
  std::size_t eventCount_ = 0;

  Event event_;
  std::optional<std::string> eventFault_;
  unsigned seen_ = 0;
  bool seqRead_ = false;
  Field field_ = Field::None;
  double number_ = 0;
  string_t* text_ = nullptr;
};

}  // namespace

bool isQueueId(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

BatchResult parseBatch(std::string_view body, const EventNames& names, const BatchLimits& limits) {
  BatchResult result;
  BatchReader reader(names, limits, result);
  json::sax_parse(body.begin(), body.end(), &reader);
  reader.finish();
  // Events read before a late fault are dropped here, for example when stray text follows the
  // closing brace.
  if (!result.ok()) result.batch = Batch{};
  return result;
}

}  // namespace collector
