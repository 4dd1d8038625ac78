#include "content/designer_file.h"

#include <set>
#include <vector>

#include "engine/services/files.h"

using nlohmann::json;

namespace content {
namespace {

// Where the parser stands: one frame per open object or array.
struct Frame {
  bool object = false;
  std::string key;  // object: the key being read
  std::size_t index = 0;  // array: the element being read (0-based)
  std::set<std::string> keys;
};

std::string placeOf(const std::vector<Frame>& frames) {
  std::string where;
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    const Frame& f = frames[i];
    const std::string step = f.object ? "'" + f.key + "'" : "entry " + std::to_string(f.index + 1);
    where += (where.empty() ? "" : " > ") + step;
  }
  return where.empty() ? "the top-level object" : where;
}

// A value (or a whole object or array) ended inside the top frame.
void valueDone(std::vector<Frame>& frames) {
  if (!frames.empty() && !frames.back().object) ++frames.back().index;
}

}  // namespace

bool readDesignerText(const std::string& path, std::string& text, std::string& error) {
  if (auto r = kv::readWholeFile(path, text, kMaxDesignerFileBytes); !r) {
    error = path + ": " + r.error;
    return false;
  }
  return true;
}

bool parseDesignerText(std::string_view text, const std::string& file, json& out, std::string& error) {
  std::vector<Frame> frames;
  std::string duplicate;
  auto watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        frames.emplace_back().object = true;
        break;
      case json::parse_event_t::array_start:
        frames.emplace_back();
        break;
      case json::parse_event_t::key: {
        Frame& f = frames.back();
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second && duplicate.empty())
          duplicate = "'" + f.key + "' is given twice in " + placeOf(frames);
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames.pop_back();
        valueDone(frames);
        break;
      case json::parse_event_t::value:
        valueDone(frames);
        break;
    }
    return true;
  };
  try {
    out = json::parse(text, watch);
  } catch (const json::exception& e) {
    // Syntax errors, and numbers out of range such as 1e999.
    error = file + ": not valid JSON: " + e.what();
    return false;
  }
  if (!duplicate.empty()) {
    error = file + ": " + duplicate;
    return false;
  }
  return true;
}

}  // namespace content
