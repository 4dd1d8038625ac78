/*
 * Turns a folder of .sql files into queries, runs them against the store and shapes the answers as
 * JSON. loadReportQueries splits each file into comment settings and one statement, runReport
 * fills a Figure per query with columns and raw JSON cells, and reportJson reads those figures. A
 * bad file throws on loading, while a failed query ends the run with an error in the result.
 */
#include "collector/report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace collector {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Looks only at the start of the type name, after one Nullable( wrapper: "Nullable(UInt64)" is cut
// to "UInt64)" and matches UInt.
bool isNumericType(const std::string& type) {
  std::string t = type;
  if (t.rfind("Nullable(", 0) == 0) t = t.substr(9);
  return t.rfind("UInt", 0) == 0 || t.rfind("Int", 0) == 0 || t.rfind("Float", 0) == 0 ||
         t.rfind("Decimal", 0) == 0;
}

}  // namespace

std::vector<ReportQuery> loadReportQueries(const std::string& dir) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".sql") paths.push_back(entry.path());
  if (ec) throw std::runtime_error(dir + ": " + ec.message());
  // directory_iterator gives no fixed order, and the figures follow this one.
  std::sort(paths.begin(), paths.end());
  std::vector<ReportQuery> queries;
  for (const fs::path& path : paths) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    ReportQuery q;
    std::string stem = path.stem().string();
    // "20_level_funnel" → "level_funnel": the prefix only orders the page.
    if (const auto u = stem.find('_'); u != std::string::npos && u > 0 &&
                                       std::all_of(stem.begin(), stem.begin() + static_cast<long>(u),
                                                   [](char c) { return c >= '0' && c <= '9'; }))
      stem = stem.substr(u + 1);
    q.name = stem;
    std::istringstream lines(text.str());
    std::string line, sql;
    while (std::getline(lines, line)) {
      const std::string t = trim(line);
      // A comment line is left out of the SQL wherever it stands, also between query lines; one
      // without a colon or with an unknown key has no effect. The first colon splits key from
      // value, so a title may hold more of them.
      if (t.rfind("--", 0) == 0) {
        const std::string c = trim(t.substr(2));
        const auto colon = c.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = trim(c.substr(0, colon)), value = trim(c.substr(colon + 1));
        if (key == "title") q.title = value;
        else if (key == "about") q.about += (q.about.empty() ? "" : " ") + value;
        else if (key == "chart") q.chart = value;
        else if (key == "split") q.split = value;
        else if (key == "json") q.json = value;
        else if (key == "labels" || key == "bars") {
          // Items that are empty after trimming are skipped: "a, ,b" gives a and b.
          std::stringstream list(value);
          for (std::string item; std::getline(list, item, ',');)
            if (!trim(item).empty()) (key == "labels" ? q.labels : q.bars).push_back(trim(item));
        }
        continue;
      }
      sql += line + "\n";
    }
    // A closing semicolon would stand before the FORMAT clause that runReport adds, so each one is
    // cut off: "select 1; ;" ends as "select 1".
    sql = trim(sql);
    while (!sql.empty() && sql.back() == ';') sql = trim(sql.substr(0, sql.size() - 1));
    if (sql.empty()) throw std::runtime_error(path.string() + ": no query");
    if (q.title.empty()) q.title = q.name;
    q.sql = sql;
    queries.push_back(std::move(q));
  }
  if (queries.empty()) throw std::runtime_error(dir + ": no report queries");
  return queries;
}

ReportResult runReport(Store& store, const std::vector<ReportQuery>& queries) {
  ReportResult result;
  for (const ReportQuery& q : queries) {
    const StoreAnswer a =
        store.query(q.sql + "\nFORMAT JSONCompact", {{"output_format_json_quote_64bit_integers", "0"},
                                                     {"readonly", "2"}});
    // The first failing query ends the run with ok still false; figures made before it stay in the
    // result.
    if (!a.ok()) {
      result.error = q.name + ": " + (a.reached ? "the store answered " + std::to_string(a.status) + ": " + trim(a.body)
                                                : "the store cannot be reached (" + a.body + ")");
      return result;
    }
    Figure f;
    f.query = q;
    try {
      // at() and get() throw on a missing or mistyped field, so a malformed answer ends in the
      // catch below.
      const json doc = json::parse(a.body);
      for (const json& m : doc.at("meta")) {
        f.columns.push_back(m.at("name").get<std::string>());
        f.numeric.push_back(isNumericType(m.at("type").get<std::string>()));
      }
      for (const json& row : doc.at("data")) f.rows.push_back(row.get<std::vector<json>>());
    } catch (const std::exception& e) {
      result.error = q.name + ": the store's answer is not readable (" + e.what() + ")";
      return result;
    }
    result.figures.push_back(std::move(f));
  }
  result.ok = true;
  return result;
}

json reportJson(const std::vector<Figure>& figures) {
  json out = json::object();
  for (const Figure& f : figures) {
    // A map figure with fewer than two columns falls through to the row form.
    if (f.query.json == "map" && f.columns.size() >= 2) {
      json map = json::object();
      // Object keys must be strings, so a number is written out by dump(): the row [3, 40] becomes
      // "3": 40. A repeated key keeps its last row.
      for (const auto& row : f.rows) map[row[0].is_string() ? row[0].get<std::string>() : row[0].dump()] = row[1];
      out[f.query.name] = std::move(map);
      continue;
    }
    json rows = json::array();
    for (const auto& row : f.rows) rows.push_back(row);
    out[f.query.name] = {{"title", f.query.title}, {"columns", f.columns}, {"rows", std::move(rows)}};
  }
  return out;
}

}  // namespace collector
