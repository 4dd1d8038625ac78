#pragma once
// The designers' report: every report/*.sql file of the project is one
// figure. A file starts with comment lines that say how to show it:
//   -- title: Level funnel per mode
//   -- about: one line under the title
//   -- chart: bars        (bars: one bar per numeric column for each row;
//                          table: the numbers only)
//   -- split: mode        (optional: one chart per value of this column)
//   -- labels: level      (optional: numeric columns that name a row rather
//                          than measure it)
//   -- bars: a, b         (optional: the numeric columns drawn; default all)
//   -- json: map          (optional: in /report.json an object of the first
//                          column's values to the second's)
// followed by one SELECT over the table `events`. The files are read from
// the project's folder only; nothing of a request goes into them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "collector/clickhouse.h"

namespace collector {

struct ReportQuery {
  std::string name;  // the file's name without ".sql" and its order prefix
  std::string title, about, chart = "bars", split, json;
  std::vector<std::string> labels, bars;
  std::string sql;
};

struct Figure {
  ReportQuery query;
  std::vector<std::string> columns;
  std::vector<bool> numeric;
  std::vector<std::vector<nlohmann::json>> rows;
};

// The queries of dir in file-name order; throws std::runtime_error naming a
// file that cannot be read or has no query.
std::vector<ReportQuery> loadReportQueries(const std::string& dir);

struct ReportResult {
  bool ok = false;
  std::string error;
  std::vector<Figure> figures;
};

ReportResult runReport(Store& store, const std::vector<ReportQuery>& queries);

// {"<name>": {"title", "columns", "rows"}, ...}; a "json: map" figure as
// {"<first column>": <second column>, ...}.
nlohmann::json reportJson(const std::vector<Figure>& figures);
// One page, no scripts or outside files; each chart an inline SVG, each
// figure's numbers also as a table (data-figure="<name>").
std::string reportHtml(const std::vector<Figure>& figures, const std::string& generatedAt);

}  // namespace collector
