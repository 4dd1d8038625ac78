/*
 * Reads the numbered SQL files of a directory and brings a store up to the newest of them.
 * loadSchema splits the files into statements with the layout's names filled in; applySchema then
 * runs those above the version the store records. Loading touches no store and throws on a bad
 * directory or file, while applying reports a store's failure in its result, so the caller can try
 * again later.
 */
#include "collector/schema.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace collector {
namespace {

namespace fs = std::filesystem;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that holds the placeholder is
  // not expanded again. An empty `from` would match without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Gathers lines until one ends in ';', so a comment behind the semicolon on the same line would
// keep the statement open. The cluster mark lasts for one statement and is cleared whether that
// statement was kept or dropped.
std::vector<std::string> statementsOf(const std::string& text, const StoreLayout& layout) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line, current;
  bool clusterOnly = false;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t == "-- @cluster") {
      clusterOnly = true;
      continue;
    }
    if (t.rfind("--", 0) == 0 || t.empty()) continue;
    current += line + "\n";
    if (t.back() == ';') {
      std::string s = trim(current);
      s.pop_back();
      if (!clusterOnly || layout.clustered()) out.push_back(s);
      current.clear();
      clusterOnly = false;
    }
  }
  if (!trim(current).empty()) out.push_back(trim(current));
  // Filled in after the split, so nothing in the layout's values can move the end of a statement.
  for (std::string& s : out) {
    replaceAll(s, "{database}", layout.database);
    replaceAll(s, "{storage}", layout.storageTable());
    replaceAll(s, "{local}", layout.localSuffix());
    replaceAll(s, "{cluster}", layout.cluster);
  }
  return out;
}

}  // namespace

std::vector<SchemaFile> loadSchema(const std::string& dir, const StoreLayout& layout) {
  std::vector<SchemaFile> files;
  std::error_code ec;
  // A directory that cannot be opened gives no entries and sets ec, which is thrown after the
  // loop.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".sql") continue;
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // Six digits at most keep std::stoi within an int; 012_x.sql gives version 12.
    if (digits == 0 || digits > 6) throw std::runtime_error(entry.path().string() + ": no version number in its name");
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit of `text`, not of `in`, so it passes as a version without
    // statements.
    if (!in) throw std::runtime_error(entry.path().string() + ": cannot be read");
    files.push_back({std::stoi(name.substr(0, digits)), name, statementsOf(text.str(), layout)});
  }
  if (ec) throw std::runtime_error(dir + ": " + ec.message());
  // Directory order is unspecified. Sorting also puts equal versions side by side, which the check
  // below relies on.
  std::sort(files.begin(), files.end(), [](const SchemaFile& a, const SchemaFile& b) { return a.version < b.version; });
  for (std::size_t i = 1; i < files.size(); ++i)
    if (files[i].version == files[i - 1].version)
      throw std::runtime_error(dir + ": " + files[i - 1].name + " and " + files[i].name + " have the same version");
  if (files.empty()) throw std::runtime_error(dir + ": no schema files");
  return files;
}

SchemaResult applySchema(Store& store, const std::vector<SchemaFile>& files, const StoreLayout& layout) {
  SchemaResult result;
  // Keeps storeReached true once any query got an answer, so a later lost connection does not
  // clear it.
  auto run = [&](const std::string& sql) {
    const StoreAnswer a = store.query(sql);
    result.storeReached = result.storeReached || a.reached;
    if (!a.ok()) result.error = (a.reached ? "the store answered " + std::to_string(a.status) + ": " : "") + trim(a.body);
    return a;
  };
  const std::string versions = layout.database + ".schema_version";
  if (!run("CREATE DATABASE IF NOT EXISTS " + layout.database).ok()) return result;
  if (!run("CREATE TABLE IF NOT EXISTS " + versions +
           " (version UInt32, file String, applied DateTime DEFAULT now()) ENGINE = TinyLog")
           .ok())
    return result;
  const StoreAnswer current = run("SELECT max(version) FROM " + versions);
  if (!current.ok()) return result;
  // With nothing recorded max gives 0, so a new store gets the files from version 1 up; a file
  // numbered 0 is skipped.
  result.version = std::atoi(current.body.c_str());
  for (const SchemaFile& file : files) {
    if (file.version <= result.version) continue;
    for (const std::string& statement : file.statements)
      if (!run(statement).ok()) {
        result.error = file.name + ": " + result.error;
        return result;
      }
    // Recorded only after the file's last statement. If the second of three fails, the next call
    // starts again at the first, so statements must bear being repeated.
    if (!run("INSERT INTO " + versions + " (version, file) VALUES (" + std::to_string(file.version) + ", '" +
             file.name + "')")
             .ok())
      return result;
    result.version = file.version;
  }
  result.ok = true;
  return result;
}

}  // namespace collector
