-- The world board, version 3: each attempt names its drive, the SHA-256 the
-- rerun gives of the level and the pose samples ("dkey" its first 64 bits,
-- so a look-up selects it by a number). Files that differ only in what a
-- rerun does not check (the date, a camera change) are one drive: a copy of
-- another installation's drive is known as one whatever its bytes.

ALTER TABLE {database}.board_attempts{local} ADD COLUMN dkey UInt64;
ALTER TABLE {database}.board_attempts{local} ADD COLUMN drive String;
-- @cluster
ALTER TABLE {database}.board_attempts ADD COLUMN dkey UInt64;
-- @cluster
ALTER TABLE {database}.board_attempts ADD COLUMN drive String;
