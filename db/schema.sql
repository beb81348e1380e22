-- The kill database, for every engine. Two type names stand for the engine's
-- own (the connection's dialect fills them in):
--   CASE_BLIND_TEXT  text that compares, groups and sorts ignoring the letter
--                    case of A-Z only and otherwise by byte: SQLite's NOCASE,
--                    PostgreSQL's citext in the "C" collation;
--   WIDE_INTEGER     a 64-bit whole number. kdate is one because the
--                    statements compare (kdate*1000000)+ktime, and PostgreSQL
--                    keeps integer arithmetic in the operands' type;
--   KEY_ORDERED      after a table whose rows are found only by their key:
--                    SQLite's WITHOUT ROWID, which stores the rows in the
--                    key's own tree; nothing on PostgreSQL.
-- The statements that keep the counts below up to date follow this text in
-- each engine's own language (count_upkeep_*.sql).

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

-- Each kill log read, recorded in the transaction that stores its kills, so
-- that a log is never stored twice: not when its disposal was cut short, and
-- not when the game appends to it between two imports. A log is known by its
-- name and the hash of its first read_offset bytes, the part read so far; the
-- next import of a log that grew reads on from there.
CREATE TABLE imported_log (
    file_name TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    imported_at WIDE_INTEGER,
    -- What becomes of the file once the game is done with it: 'delete', or
    -- the suffix of its set-aside name such as '_y12'; NULL while the game
    -- may still append to it.
    disposal TEXT,
    -- Bytes read so far; NULL in rows of older versions, which read logs whole.
    read_offset WIDE_INTEGER,
    -- The session its kills belong to; NULL while it has none.
    session INTEGER,
    PRIMARY KEY (file_name, content_hash)
);

-- Logs arrive in time order, so each of these indexes grows at its end, or at
-- the end of one player's part: an import touches a few hundred pages of each,
-- not pages all over the index. A time range without a nickname reads the
-- first; a nickname with a time range, the skill chart's series and the top
-- enemies read the player's part of the other two, which hold every column
-- those statements ask for. The session stands before the time of day, so a
-- player's kills come grouped by day and session without sorting them.
CREATE INDEX IF NOT EXISTS kill_by_time ON kill (kdate, ktime, winner, loser, weapon);
CREATE INDEX IF NOT EXISTS kill_by_winner ON kill (winner, kdate, session, ktime, loser, weapon);
CREATE INDEX IF NOT EXISTS kill_by_loser ON kill (loser, kdate, session, ktime, winner, weapon);

-- Kills per winner, loser and weapon over all time, a suicide being a row
-- whose winner is its loser. The views without a time range, the nickname
-- lists and the top enemies read these rows instead of every kill. The loser
-- index leaves the count out, so a new kill rewrites only the table's row.
CREATE TABLE kill_count (
    winner CASE_BLIND_TEXT,
    loser CASE_BLIND_TEXT,
    weapon CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    PRIMARY KEY (winner, loser, weapon)
) KEY_ORDERED;
CREATE INDEX IF NOT EXISTS kill_count_by_loser ON kill_count (loser, winner, weapon);

-- Kills (suicides left out) and suicides per weapon: the weapon list and the
-- weapon view without any filter.
CREATE TABLE weapon_count (
    weapon CASE_BLIND_TEXT PRIMARY KEY,
    kills WIDE_INTEGER NOT NULL,
    suicides WIDE_INTEGER NOT NULL
) KEY_ORDERED;

-- Kills (suicides left out) and suicides per day and weapon: of each player
-- as killer, of each player as victim, and of everyone. A view with a time
-- range counts the days it holds whole from these rows (for one player at
-- most days times weapons of them) and reads kills only for the one or two
-- days it holds in part. Logs arrive in time order, so a player's rows grow
-- at his newest day and the weapons' rows at the end.
CREATE TABLE winner_day_count (
    winner CASE_BLIND_TEXT,
    kdate WIDE_INTEGER,
    weapon CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    suicides WIDE_INTEGER NOT NULL,
    PRIMARY KEY (winner, kdate, weapon)
) KEY_ORDERED;
CREATE TABLE loser_day_count (
    loser CASE_BLIND_TEXT,
    kdate WIDE_INTEGER,
    weapon CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    suicides WIDE_INTEGER NOT NULL,
    PRIMARY KEY (loser, kdate, weapon)
) KEY_ORDERED;
-- Kills per day between two players: of each winner per day and victim, and
-- the same again per loser, day and killer, a suicide being a row whose
-- winner is its loser. The top enemies and the victims of a player in a time
-- range count its whole days from these (for one player at most days times
-- enemies of them); like the counts above, a player's rows grow at his newest
-- day.
CREATE TABLE victim_day_count (
    winner CASE_BLIND_TEXT,
    kdate WIDE_INTEGER,
    loser CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    PRIMARY KEY (winner, kdate, loser)
) KEY_ORDERED;
CREATE TABLE killer_day_count (
    loser CASE_BLIND_TEXT,
    kdate WIDE_INTEGER,
    winner CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    PRIMARY KEY (loser, kdate, winner)
) KEY_ORDERED;
CREATE TABLE weapon_day_count (
    kdate WIDE_INTEGER,
    weapon CASE_BLIND_TEXT,
    kills WIDE_INTEGER NOT NULL,
    suicides WIDE_INTEGER NOT NULL,
    PRIMARY KEY (kdate, weapon)
) KEY_ORDERED;
