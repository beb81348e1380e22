-- SQLite: the counts change in the statement that changes a kill, so they are
-- committed, or rolled back, together with it, whoever writes the kills. A
-- kill without a day lies in no time range and has no count per day.
--
-- An import holds a row here for as long as its transaction stores a batch of
-- logs, written first in the transaction with the rowid its first kill will
-- get (new rows of the kill table take the largest rowid plus one). Meanwhile
-- no kill is counted as it comes: deleting the row, the import's last
-- statement before it commits, counts the batch's kills grouped, so each page
-- of the counts is written once per batch, in key order, instead of once for
-- every kill at random places. An import that has added its kills to the
-- counts itself moves the row past them first, and deleting it counts none.
-- The row never outlives the transaction (a rollback or a crash takes it away
-- with the kills), so every other writer and every other transaction count
-- kill by kill.
CREATE TABLE import_batch (first_kill INTEGER NOT NULL);

-- Each count is an UPDATE and, for a key it did not find, an INSERT, not an
-- upsert: the engine lets the update of an upsert abort its statement whatever
-- the statement's own conflict clause says (so does a call of changes()), and
-- then keeps a statement journal, a copy of every page the statement changes,
-- for every statement that meets this trigger. An INSERT OR ROLLBACK into the
-- kill table, as the import sends its kills, keeps none: any failure takes
-- back the whole transaction instead.
DROP TRIGGER IF EXISTS kill_counted;
CREATE TRIGGER kill_counted AFTER INSERT ON kill
    WHEN NOT EXISTS (SELECT 1 FROM import_batch) BEGIN
    UPDATE kill_count SET kills = kills + 1
        WHERE winner = NEW.winner AND loser = NEW.loser AND weapon = NEW.weapon;
    INSERT INTO kill_count (winner, loser, weapon, kills)
        SELECT NEW.winner, NEW.loser, NEW.weapon, 1
        WHERE NOT EXISTS (SELECT 1 FROM kill_count
            WHERE winner = NEW.winner AND loser = NEW.loser AND weapon = NEW.weapon);
    UPDATE weapon_count SET kills = kills + (NEW.winner <> NEW.loser),
        suicides = suicides + (NEW.winner = NEW.loser)
        WHERE weapon = NEW.weapon;
    INSERT INTO weapon_count (weapon, kills, suicides)
        SELECT NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NOT EXISTS (SELECT 1 FROM weapon_count WHERE weapon = NEW.weapon);
    UPDATE winner_day_count SET kills = kills + (NEW.winner <> NEW.loser),
        suicides = suicides + (NEW.winner = NEW.loser)
        WHERE winner = NEW.winner AND kdate = NEW.kdate AND weapon = NEW.weapon;
    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT NEW.winner, NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM winner_day_count
            WHERE winner = NEW.winner AND kdate = NEW.kdate AND weapon = NEW.weapon);
    UPDATE loser_day_count SET kills = kills + (NEW.winner <> NEW.loser),
        suicides = suicides + (NEW.winner = NEW.loser)
        WHERE loser = NEW.loser AND kdate = NEW.kdate AND weapon = NEW.weapon;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT NEW.loser, NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM loser_day_count
            WHERE loser = NEW.loser AND kdate = NEW.kdate AND weapon = NEW.weapon);
    UPDATE weapon_day_count SET kills = kills + (NEW.winner <> NEW.loser),
        suicides = suicides + (NEW.winner = NEW.loser)
        WHERE kdate = NEW.kdate AND weapon = NEW.weapon;
    INSERT INTO weapon_day_count (kdate, weapon, kills, suicides)
        SELECT NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM weapon_day_count
            WHERE kdate = NEW.kdate AND weapon = NEW.weapon);
    UPDATE victim_day_count SET kills = kills + 1
        WHERE winner = NEW.winner AND kdate = NEW.kdate AND loser = NEW.loser;
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT NEW.winner, NEW.kdate, NEW.loser, 1
        WHERE NEW.kdate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM victim_day_count
            WHERE winner = NEW.winner AND kdate = NEW.kdate AND loser = NEW.loser);
    UPDATE killer_day_count SET kills = kills + 1
        WHERE loser = NEW.loser AND kdate = NEW.kdate AND winner = NEW.winner;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT NEW.loser, NEW.kdate, NEW.winner, 1
        WHERE NEW.kdate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM killer_day_count
            WHERE loser = NEW.loser AND kdate = NEW.kdate AND winner = NEW.winner);
END;

-- The batch's kills are read by their rowids, never through an index: grouped by
-- an index's leading columns, the engine would rather walk that whole index in its
-- order than sort the batch's rows, and every batch's end would read every kill.
DROP TRIGGER IF EXISTS import_batch_counted;
CREATE TRIGGER import_batch_counted AFTER DELETE ON import_batch BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        SELECT winner, loser, weapon, COUNT(*) FROM kill NOT INDEXED WHERE rowid >= OLD.first_kill
        GROUP BY winner, loser, weapon
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = kills + excluded.kills;
    INSERT INTO weapon_count (weapon, kills, suicides)
        SELECT weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill GROUP BY weapon
        ON CONFLICT (weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT winner, kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY winner, kdate, weapon
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT loser, kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY loser, kdate, weapon
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO weapon_day_count (kdate, weapon, kills, suicides)
        SELECT kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY kdate, weapon
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT winner, kdate, loser, COUNT(*) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY winner, kdate, loser
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET kills = kills + excluded.kills;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT loser, kdate, winner, COUNT(*) FROM kill NOT INDEXED
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY loser, kdate, winner
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET kills = kills + excluded.kills;
END;

-- A renamed nickname moves its kills to other counts, and can turn a kill
-- into a suicide and back. Emptied counts go, so the lists no longer show
-- them; a count takes the spelling the kills now have, so renaming "major"
-- to "Major" shows "Major". A rename of a whole nickname counts for itself
-- (nick_rename below).
DROP TRIGGER IF EXISTS kill_recounted;
CREATE TRIGGER kill_recounted AFTER UPDATE OF winner, loser, weapon, kdate ON kill
    WHEN NOT EXISTS (SELECT 1 FROM nick_rename) BEGIN
    UPDATE kill_count SET kills = kills - 1
        WHERE winner = OLD.winner AND loser = OLD.loser AND weapon = OLD.weapon;
    DELETE FROM kill_count
        WHERE winner = OLD.winner AND loser = OLD.loser AND weapon = OLD.weapon AND kills = 0;
    UPDATE weapon_count SET kills = kills - (OLD.winner <> OLD.loser),
        suicides = suicides - (OLD.winner = OLD.loser)
        WHERE weapon = OLD.weapon;
    DELETE FROM weapon_count WHERE weapon = OLD.weapon AND kills = 0 AND suicides = 0;
    UPDATE winner_day_count SET kills = kills - (OLD.winner <> OLD.loser),
        suicides = suicides - (OLD.winner = OLD.loser)
        WHERE winner = OLD.winner AND kdate = OLD.kdate AND weapon = OLD.weapon;
    DELETE FROM winner_day_count
        WHERE winner = OLD.winner AND kdate = OLD.kdate AND weapon = OLD.weapon
        AND kills = 0 AND suicides = 0;
    UPDATE loser_day_count SET kills = kills - (OLD.winner <> OLD.loser),
        suicides = suicides - (OLD.winner = OLD.loser)
        WHERE loser = OLD.loser AND kdate = OLD.kdate AND weapon = OLD.weapon;
    DELETE FROM loser_day_count
        WHERE loser = OLD.loser AND kdate = OLD.kdate AND weapon = OLD.weapon
        AND kills = 0 AND suicides = 0;
    UPDATE weapon_day_count SET kills = kills - (OLD.winner <> OLD.loser),
        suicides = suicides - (OLD.winner = OLD.loser)
        WHERE kdate = OLD.kdate AND weapon = OLD.weapon;
    DELETE FROM weapon_day_count
        WHERE kdate = OLD.kdate AND weapon = OLD.weapon
        AND kills = 0 AND suicides = 0;
    UPDATE victim_day_count SET kills = kills - 1
        WHERE winner = OLD.winner AND kdate = OLD.kdate AND loser = OLD.loser;
    DELETE FROM victim_day_count
        WHERE winner = OLD.winner AND kdate = OLD.kdate AND loser = OLD.loser AND kills = 0;
    UPDATE killer_day_count SET kills = kills - 1
        WHERE loser = OLD.loser AND kdate = OLD.kdate AND winner = OLD.winner;
    DELETE FROM killer_day_count
        WHERE loser = OLD.loser AND kdate = OLD.kdate AND winner = OLD.winner AND kills = 0;
    INSERT INTO kill_count (winner, loser, weapon, kills)
        VALUES (NEW.winner, NEW.loser, NEW.weapon, 1)
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, weapon = excluded.weapon, kills = kills + 1;
    INSERT INTO weapon_count (weapon, kills, suicides)
        VALUES (NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser)
        ON CONFLICT (weapon) DO UPDATE SET weapon = excluded.weapon,
            kills = kills + excluded.kills, suicides = suicides + excluded.suicides;
    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT NEW.winner, NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT NEW.loser, NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO weapon_day_count (kdate, weapon, kills, suicides)
        SELECT NEW.kdate, NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser
        WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT NEW.winner, NEW.kdate, NEW.loser, 1 WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, kills = kills + 1;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT NEW.loser, NEW.kdate, NEW.winner, 1 WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET loser = excluded.loser,
            winner = excluded.winner, kills = kills + 1;
END;

-- A rename of one nickname to another in every kill, as killer and as victim,
-- holds a row here from before its two UPDATEs of the kills until after them,
-- in the same transaction. Writing the row moves the counts of the old
-- nickname onto the new one, merging them with the new one's own, so the
-- UPDATEs count nothing kill by kill (hundreds of thousands of kills of a
-- busy player, 14 statements each); each count is one row, so this reads a
-- few thousand rows where the kills are hundreds of thousands. Only the kills
-- between the two nicknames change what they are: a kill of one by the other
-- becomes a suicide. The counts of the new nickname take its spelling as
-- typed, also where only the letter case changes. Like the import's row, this
-- one never outlives its transaction. A count between two players is found
-- by its second player through the same count of the other table, which is
-- keyed by that player first.
CREATE TABLE nick_rename (
    old_nick TEXT COLLATE NOCASE NOT NULL,
    new_nick TEXT COLLATE NOCASE NOT NULL
);

DROP TRIGGER IF EXISTS nick_rename_counted;
CREATE TRIGGER nick_rename_counted AFTER INSERT ON nick_rename BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        SELECT CASE WHEN winner IN (NEW.old_nick, NEW.new_nick) THEN NEW.new_nick ELSE winner END,
            CASE WHEN loser IN (NEW.old_nick, NEW.new_nick) THEN NEW.new_nick ELSE loser END,
            weapon, kills FROM kill_count
        WHERE (winner = NEW.old_nick OR loser = NEW.old_nick) AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, kills = kills + excluded.kills;
    DELETE FROM kill_count WHERE winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;
    DELETE FROM kill_count WHERE loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;

    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT NEW.new_nick, kdate, weapon, kills, suicides FROM winner_day_count
        WHERE winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET winner = excluded.winner,
            kills = kills + excluded.kills, suicides = suicides + excluded.suicides;
    DELETE FROM winner_day_count WHERE winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT NEW.new_nick, kdate, weapon, kills, suicides FROM loser_day_count
        WHERE loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET loser = excluded.loser,
            kills = kills + excluded.kills, suicides = suicides + excluded.suicides;
    DELETE FROM loser_day_count WHERE loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;

    -- Both pair counts are merged before either loses a row, as each finds
    -- the other's rows through its own.
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT NEW.new_nick, kdate,
            CASE WHEN loser IN (NEW.old_nick, NEW.new_nick) THEN NEW.new_nick ELSE loser END,
            kills FROM victim_day_count
        WHERE winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, kills = kills + excluded.kills;
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT CASE WHEN winner = NEW.new_nick THEN NEW.new_nick ELSE winner END, kdate,
            NEW.new_nick, kills FROM killer_day_count
        WHERE loser = NEW.old_nick AND winner <> NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, kills = kills + excluded.kills;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT NEW.new_nick, kdate,
            CASE WHEN winner IN (NEW.old_nick, NEW.new_nick) THEN NEW.new_nick ELSE winner END,
            kills FROM killer_day_count
        WHERE loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET loser = excluded.loser,
            winner = excluded.winner, kills = kills + excluded.kills;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT CASE WHEN loser = NEW.new_nick THEN NEW.new_nick ELSE loser END, kdate,
            NEW.new_nick, kills FROM victim_day_count
        WHERE winner = NEW.old_nick AND loser <> NEW.old_nick AND NEW.old_nick <> NEW.new_nick
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET loser = excluded.loser,
            winner = excluded.winner, kills = kills + excluded.kills;
    DELETE FROM victim_day_count
        WHERE winner IN (SELECT winner FROM killer_day_count WHERE loser = NEW.old_nick)
        AND kdate IN (SELECT kdate FROM killer_day_count WHERE loser = NEW.old_nick)
        AND loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;
    DELETE FROM killer_day_count
        WHERE loser IN (SELECT loser FROM victim_day_count WHERE winner = NEW.old_nick)
        AND kdate IN (SELECT kdate FROM victim_day_count WHERE winner = NEW.old_nick)
        AND winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;
    DELETE FROM victim_day_count WHERE winner = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;
    DELETE FROM killer_day_count WHERE loser = NEW.old_nick AND NEW.old_nick <> NEW.new_nick;

    -- Kills between the two nicknames become suicides.
    INSERT INTO weapon_count (weapon, kills, suicides)
        SELECT weapon, -COUNT(*), COUNT(*) FROM kill
        WHERE winner IN (NEW.old_nick, NEW.new_nick) AND loser IN (NEW.old_nick, NEW.new_nick)
            AND winner <> loser
        GROUP BY weapon
        ON CONFLICT (weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO weapon_day_count (kdate, weapon, kills, suicides)
        SELECT kdate, weapon, -COUNT(*), COUNT(*) FROM kill
        WHERE winner IN (NEW.old_nick, NEW.new_nick) AND loser IN (NEW.old_nick, NEW.new_nick)
            AND winner <> loser AND kdate IS NOT NULL
        GROUP BY kdate, weapon
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT NEW.new_nick, kdate, weapon, -COUNT(*), COUNT(*) FROM kill
        WHERE winner IN (NEW.old_nick, NEW.new_nick) AND loser IN (NEW.old_nick, NEW.new_nick)
            AND winner <> loser AND kdate IS NOT NULL
        GROUP BY kdate, weapon
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT NEW.new_nick, kdate, weapon, -COUNT(*), COUNT(*) FROM kill
        WHERE winner IN (NEW.old_nick, NEW.new_nick) AND loser IN (NEW.old_nick, NEW.new_nick)
            AND winner <> loser AND kdate IS NOT NULL
        GROUP BY kdate, weapon
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;

    -- The new nickname's own counts in its typed spelling.
    UPDATE kill_count SET winner = NEW.new_nick
        WHERE winner = NEW.new_nick AND winner <> NEW.new_nick COLLATE BINARY;
    UPDATE kill_count SET loser = NEW.new_nick
        WHERE loser = NEW.new_nick AND loser <> NEW.new_nick COLLATE BINARY;
    UPDATE winner_day_count SET winner = NEW.new_nick
        WHERE winner = NEW.new_nick AND winner <> NEW.new_nick COLLATE BINARY;
    UPDATE loser_day_count SET loser = NEW.new_nick
        WHERE loser = NEW.new_nick AND loser <> NEW.new_nick COLLATE BINARY;
    UPDATE victim_day_count SET winner = NEW.new_nick
        WHERE winner = NEW.new_nick AND winner <> NEW.new_nick COLLATE BINARY;
    UPDATE killer_day_count SET loser = NEW.new_nick
        WHERE loser = NEW.new_nick AND loser <> NEW.new_nick COLLATE BINARY;
    UPDATE victim_day_count SET loser = NEW.new_nick
        WHERE winner IN (SELECT winner FROM killer_day_count WHERE loser = NEW.new_nick)
        AND kdate IN (SELECT kdate FROM killer_day_count WHERE loser = NEW.new_nick)
        AND loser = NEW.new_nick AND loser <> NEW.new_nick COLLATE BINARY;
    UPDATE killer_day_count SET winner = NEW.new_nick
        WHERE loser IN (SELECT loser FROM victim_day_count WHERE winner = NEW.new_nick)
        AND kdate IN (SELECT kdate FROM victim_day_count WHERE winner = NEW.new_nick)
        AND winner = NEW.new_nick AND winner <> NEW.new_nick COLLATE BINARY;
END;
