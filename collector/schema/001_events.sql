-- The analytics store, version 1: one row per event, keyed by the
-- installation that sent it (its queue) and the event's sequence number
-- there. A batch sent twice (its answer was lost) writes the same rows
-- again; the key makes them one row once merged, and every report query
-- counts (queue, seq) once in any case.
-- "day" is the UTC day of "wall" (the installation's clock when the event
-- was made), "received" the collector's clock when it took the batch.

CREATE TABLE IF NOT EXISTS {database}.{storage} (
  queue String,
  seq UInt64,
  t Float64,
  wall Float64,
  event String,
  param_keys Array(String),
  param_values Array(String),
  day Date,
  received DateTime
) ENGINE = ReplacingMergeTree
PARTITION BY toYYYYMM(day)
ORDER BY (queue, seq);

-- On a cluster, "events" spreads the rows over the shards by queue, so one
-- installation's events stay together on one shard.
-- @cluster
CREATE TABLE IF NOT EXISTS {database}.events AS {database}.events_local
ENGINE = Distributed({cluster}, {database}, events_local, cityHash64(queue));
