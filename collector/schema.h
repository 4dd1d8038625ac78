#pragma once
// The store's schema: versioned SQL files of the project (schema/NNN_*.sql),
// applied in order by the collector at start. Each file is a list of
// statements ending in ';' at the end of a line; a statement after a line
// `-- @cluster` is made only on a cluster. In the text, {database} is the
// collector's database, {storage} the table that keeps the rows on each
// server ("events" on one server, "events_local" on each shard of a
// cluster), {local} the suffix of any table that keeps rows ("" on one
// server, "_local" on a cluster) and {cluster} the cluster's name. The versions made are recorded
// in {database}.schema_version, so a file is applied once.
#include <string>
#include <vector>

#include "collector/clickhouse.h"

namespace collector {

struct StoreLayout {
  std::string database = "korvath";
  std::string cluster;  // empty: one server
  bool clustered() const { return !cluster.empty(); }
  // The table the collector inserts into and the report reads.
  static constexpr const char* kEventsTable = "events";
  std::string storageTable() const { return clustered() ? "events_local" : "events"; }
  std::string localSuffix() const { return clustered() ? "_local" : ""; }
};

struct SchemaFile {
  int version = 0;
  std::string name;
  std::vector<std::string> statements;  // placeholders filled in
};

// The files of dir in version order; throws std::runtime_error naming a file
// that cannot be read or has no version number.
std::vector<SchemaFile> loadSchema(const std::string& dir, const StoreLayout& layout);

struct SchemaResult {
  bool ok = false;
  bool storeReached = false;
  int version = 0;    // the store's version afterwards
  std::string error;  // what failed, with the store's answer
};

// Applies to one server (a cluster: call it for each shard) the files whose
// version is above the one it records. `store` must use database "default".
SchemaResult applySchema(Store& store, const std::vector<SchemaFile>& files, const StoreLayout& layout);

}  // namespace collector
