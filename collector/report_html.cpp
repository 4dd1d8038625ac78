// The report page: each figure's chart as inline SVG, drawn here, and its
// numbers as a table. No scripts, no outside fonts or files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "collector/report.h"

namespace collector {
namespace {

using nlohmann::json;

// The index is taken modulo 6 where a colour is picked, so that number must follow the length of
// this list.
constexpr const char* kColours[] = {"#2f6fb0", "#e08a1e", "#3a9b4b", "#c8453b", "#7b5ab6", "#6d6d6d"};

// Names, settings and cell texts pass through here on their way into the page; both quote signs
// are replaced, so the result also fits inside an attribute.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Floats get three decimals with the closing zeros cut: 2.500 becomes 2.5. The cut stops at the
// point, so 100.000 gives 100, not 1.
std::string cellText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", d);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
  }
  if (v.is_null()) return "";
  return v.dump();
}

// Null, text and other non-numbers count as 0, so they draw a bar of no width.
double number(const json& v) { return v.is_number() ? v.get<double>() : 0; }

std::string fmt(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Horizontal grouped bars: one group per row, one bar per numeric column.
std::string barChart(const Figure& f, const std::vector<const std::vector<json>*>& rows) {
  // `series` holds the columns drawn as bars, `labels` those that name the row. The split column
  // is in neither, since its value heads the chart; a numeric column missing from a non-empty
  // `bars` list shows only in the table.
  std::vector<std::size_t> series, labels;
  auto listed = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (std::size_t c = 0; c < f.columns.size(); ++c) {
    const std::string& name = f.columns[c];
    if (name == f.query.split) continue;
    if (!f.numeric[c] || listed(f.query.labels, name)) labels.push_back(c);
    else if (f.query.bars.empty() || listed(f.query.bars, name)) series.push_back(c);
  }
  if (series.empty() || rows.empty()) return "<p class=\"empty\">No data yet.</p>";
  // All bars of one call share a scale set by the largest value in its rows, so each chart of a
  // split figure has its own. Falling back to 1 avoids a division by zero when no value is
  // positive.
  double top = 0;
  for (const auto* row : rows)
    for (std::size_t c : series) top = std::max(top, number((*row)[c]));
  if (top <= 0) top = 1;
  const double labelWidth = 150, barArea = 420, barHeight = 12, gap = 8, legend = 22;
  // With 2 series and 3 rows a group is 2 * 12 + 8 = 32 high and the image 22 + 3 * 32 + 4 = 122.
  // The 70 added to the width leaves room for the number after a full-length bar.
  const double groupHeight = static_cast<double>(series.size()) * barHeight + gap;
  const double height = legend + static_cast<double>(rows.size()) * groupHeight + 4;
  const double width = labelWidth + barArea + 70;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(width) + "\" height=\"" +
                    fmt(height) + "\" viewBox=\"0 0 " + fmt(width) + " " + fmt(height) +
                    "\" font-family=\"sans-serif\" font-size=\"11\" role=\"img\">";
  double x = labelWidth;
  for (std::size_t s = 0; s < series.size(); ++s) {
    svg += "<rect x=\"" + fmt(x) + "\" y=\"4\" width=\"10\" height=\"10\" fill=\"" + kColours[s % 6] + "\"/>";
    svg += "<text x=\"" + fmt(x + 14) + "\" y=\"13\">" + escape(f.columns[series[s]]) + "</text>";
    // The next legend entry starts 24 units plus 7 per byte of the name further on: "wins" takes
    // 52.
    x += 24 + 7 * static_cast<double>(f.columns[series[s]].size());
  }
  double y = legend;
  for (const auto* row : rows) {
    // Numeric labels carry their column's name, text ones do not: mode "career" and level 3 give
    // "career level 3".
    std::string label;
    for (std::size_t c : labels)
      label += (label.empty() ? "" : " ") + (f.numeric[c] ? f.columns[c] + " " : std::string()) + cellText((*row)[c]);
    svg += "<text x=\"" + fmt(labelWidth - 6) + "\" y=\"" + fmt(y + groupHeight / 2) +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + escape(label) + "</text>";
    for (std::size_t s = 0; s < series.size(); ++s) {
      const double v = number((*row)[series[s]]);
      // With a top of 80, a value of 20 is drawn 420 / 4 = 105 wide; a negative one gets width 0,
      // but its number is still printed.
      const double w = std::max(0.0, v / top * barArea);
      const double by = y + static_cast<double>(s) * barHeight;
      svg += "<rect x=\"" + fmt(labelWidth) + "\" y=\"" + fmt(by) + "\" width=\"" + fmt(w) + "\" height=\"" +
             fmt(barHeight - 2) + "\" fill=\"" + kColours[s % 6] + "\"><title>" +
             escape(f.columns[series[s]] + ": " + cellText((*row)[series[s]])) + "</title></rect>";
      svg += "<text x=\"" + fmt(labelWidth + w + 4) + "\" y=\"" + fmt(by + barHeight - 3) + "\">" +
             escape(cellText((*row)[series[s]])) + "</text>";
    }
    y += groupHeight;
  }
  return svg + "</svg>";
}

std::string table(const Figure& f) {
  std::string out = "<table data-figure=\"" + escape(f.query.name) + "\"><thead><tr>";
  for (const auto& c : f.columns) out += "<th>" + escape(c) + "</th>";
  out += "</tr></thead><tbody>";
  for (const auto& row : f.rows) {
    out += "<tr>";
    // A row may be longer than `numeric`, so the index is checked before the alignment is chosen.
    for (std::size_t c = 0; c < row.size(); ++c)
      out += std::string(c < f.numeric.size() && f.numeric[c] ? "<td class=\"n\">" : "<td>") + escape(cellText(row[c])) +
             "</td>";
    out += "</tr>";
  }
  return out + "</tbody></table>";
}

std::string charts(const Figure& f) {
  // Any other chart setting leaves the figure with its table alone.
  if (f.query.chart != "bars") return "";
  // The column count stands for "no split column". It also remains when `split` names a column the
  // answer lacks, and all rows then share one chart.
  std::size_t splitColumn = f.columns.size();
  for (std::size_t c = 0; c < f.columns.size(); ++c)
    if (f.columns[c] == f.query.split) splitColumn = c;
  if (splitColumn == f.columns.size()) {
    std::vector<const std::vector<json>*> rows;
    for (const auto& r : f.rows) rows.push_back(&r);
    return "<div class=\"chart\">" + barChart(f, rows) + "</div>";
  }
  // The map sorts its keys, so `order` keeps the split values as they first appear in the rows.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const std::vector<json>*>> groups;
  for (const auto& r : f.rows) {
    const std::string key = cellText(r[splitColumn]);
    if (!groups.count(key)) order.push_back(key);
    groups[key].push_back(&r);
  }
  std::string out;
  for (const auto& key : order)
    out += "<div class=\"chart\"><h3>" + escape(key) + "</h3>" + barChart(f, groups[key]) + "</div>";
  return out.empty() ? "<p class=\"empty\">No data yet.</p>" : out;
}

}  // namespace

std::string reportHtml(const std::vector<Figure>& figures, const std::string& generatedAt) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Korvath analytics</title><style>"
      "body{font-family:sans-serif;margin:24px;color:#222;background:#fafafa}"
      "section{background:#fff;border:1px solid #ddd;border-radius:6px;padding:12px 16px;margin:0 0 18px}"
      "h1{font-size:22px}h2{font-size:17px;margin:4px 0}h3{font-size:13px;margin:8px 0 2px}"
      "p.about{color:#555;margin:2px 0 8px;font-size:13px}"
      "table{border-collapse:collapse;font-size:12px;margin-top:8px}"
      "th,td{border:1px solid #ddd;padding:2px 8px}td.n{text-align:right}"
      ".chart{display:inline-block;vertical-align:top;margin-right:16px}"
      "</style></head><body><h1>Korvath analytics</h1><p class=\"about\">Generated " +
      escape(generatedAt) + ". Each event is counted once per installation and sequence number.</p>\n";
  for (const Figure& f : figures) {
    page += "<section id=\"" + escape(f.query.name) + "\"><h2>" + escape(f.query.title) + "</h2>";
    if (!f.query.about.empty()) page += "<p class=\"about\">" + escape(f.query.about) + "</p>";
    page += charts(f) + table(f) + "</section>\n";
  }
  return page + "</body></html>\n";
}

}  // namespace collector
