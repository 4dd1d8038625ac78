-- The world board, version 2: the verified attempts that improved an
-- installation's best on a level, and their replay files.
-- Every value comes from the rerun the collector made itself, never from the
-- file's own claims. "mode" is 0 for career, 1 for mega. "rank_key" orders
-- the attempts of a level as the game orders its own bests (smaller is
-- better: on a survival mission the most health, then the fastest time
-- driven; else the fastest), "uploaded" (microseconds since 1970) breaks a
-- tie, earlier first; "recorded" is the Unix time the drive was made. "inst"
-- is the first 64 bits of the installation id, so queries select an
-- installation by a number. The best of each installation is its first row
-- in that order: an attempt sent twice, or two sent at once, cost a row and
-- never a wrong rank.

CREATE TABLE IF NOT EXISTS {database}.board_attempts{local} (
  mode UInt8,
  level UInt16,
  inst UInt64,
  installation String,
  name String,
  rank_key UInt64,
  uploaded UInt64,
  id String,
  survival UInt8,
  driven Float32,
  health Float32,
  clock Float32,
  stars UInt8,
  vehicle UInt16,
  upgrade UInt16,
  steps UInt32,
  splits Array(Float32),
  version String,
  build String,
  recorded Int64
) ENGINE = ReplacingMergeTree
ORDER BY (mode, level, inst, id);

-- The replay file of each attempt above, base64 (the store's JSON does not
-- carry bytes unchanged), found by "key", the first 64 bits of its SHA-256
-- "id". Small granules: a look-up reads a few files, not thousands.
CREATE TABLE IF NOT EXISTS {database}.board_ghosts{local} (
  key UInt64,
  id String,
  mode UInt8,
  level UInt16,
  installation String,
  bytes UInt32,
  ghost String
) ENGINE = ReplacingMergeTree
ORDER BY (key, id)
SETTINGS index_granularity = 16;

-- On a cluster both spread over the shards by level, so a level's board is
-- ranked on one shard.
-- @cluster
CREATE TABLE IF NOT EXISTS {database}.board_attempts AS {database}.board_attempts_local
ENGINE = Distributed({cluster}, {database}, board_attempts_local, cityHash64(mode, level));
-- @cluster
CREATE TABLE IF NOT EXISTS {database}.board_ghosts AS {database}.board_ghosts_local
ENGINE = Distributed({cluster}, {database}, board_ghosts_local, cityHash64(mode, level));
