#pragma once
// Reading a designer file: the whole file through the engine's file reader
// (so a directory, a pipe or a device in its place is reported, never read
// or waited on), then JSON that is strict about what the loaders rely on:
// every syntax or number fault and every key given twice in one object is
// an error naming the file (and, for a key, where it stands). Each loader
// throws these errors as its own error type.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace content {

// Designer files are small; anything larger is not one.
constexpr std::size_t kMaxDesignerFileBytes = 4u * 1024u * 1024u;

// Returns false with error set ("FILE: what is wrong").
bool readDesignerText(const std::string& path, std::string& text, std::string& error);
bool parseDesignerText(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error);

template <class Error>
std::string readDesignerFile(const std::string& path) {
  std::string text, error;
  if (!readDesignerText(path, text, error)) throw Error(error);
  return text;
}

template <class Error>
nlohmann::json parseDesignerJson(std::string_view text, const std::string& file) {
  nlohmann::json j;
  std::string error;
  if (!parseDesignerText(text, file, j, error)) throw Error(error);
  return j;
}

}  // namespace content
