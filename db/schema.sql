-- The kill database, for every engine. Two type names stand for the engine's
-- own (the connection's dialect fills them in):
--   CASE_BLIND_TEXT  text that compares, groups and sorts ignoring the letter
--                    case of A-Z only and otherwise by byte: SQLite's NOCASE,
--                    PostgreSQL's citext in the "C" collation;
--   WIDE_INTEGER     a 64-bit whole number. kdate is one because the
--                    statements compare (kdate*1000000)+ktime, and PostgreSQL
--                    keeps integer arithmetic in the operands' type.

CREATE TABLE session (
    id INTEGER,
    from_date INTEGER,
    from_time INTEGER,
    to_date INTEGER,
    to_time INTEGER,
    CONSTRAINT session_id_unique UNIQUE (id)
);

CREATE TABLE kill (
    session INTEGER,
    kdate WIDE_INTEGER,
    ktime INTEGER,
    winner CASE_BLIND_TEXT,
    loser CASE_BLIND_TEXT,
    weapon CASE_BLIND_TEXT
);

-- Each imported kill log, recorded in the transaction that stores its kills, so
-- a log whose disposal was cut short is recognised and not stored twice.
CREATE TABLE imported_log (
    file_name TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    imported_at WIDE_INTEGER,
    -- What becomes of the file once its kills are in: 'delete', or the suffix
    -- of its set-aside name such as '_y12'.
    disposal TEXT,
    PRIMARY KEY (file_name, content_hash)
);

-- The weapon counts narrow by weapon and then a nickname, the top enemies by
-- victim and killer; kdate and ktime ride along, so the time range is tested
-- in the index without reading the table (tools/benchmark_queries).
CREATE INDEX kill_by_weapon_winner ON kill (weapon, winner, loser, kdate, ktime);
CREATE INDEX kill_by_weapon_loser ON kill (weapon, loser, winner, kdate, ktime);
CREATE INDEX kill_by_loser_winner ON kill (loser, winner, kdate, ktime);
