#pragma once
// The store's rows of a checked batch, as the body of
// `INSERT INTO events FORMAT JSONEachRow`: one JSON object a line, every
// text written as JSON data (never as SQL).
#include <cstdint>
#include <string>

#include "collector/batch.h"

namespace collector {

// Appends one line per event of the batch. `received` is the Unix time the
// collector took the batch.
void appendRows(const Batch& batch, std::int64_t received, std::string& out);

// "YYYY-MM-DD" of a Unix time (UTC); "YYYY-MM-DD hh:mm:ss" with the clock.
std::string utcDay(double unixTime);
std::string utcDateTime(std::int64_t unixTime);

}  // namespace collector
