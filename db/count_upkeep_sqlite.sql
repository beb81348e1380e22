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

DROP TRIGGER IF EXISTS kill_counted;
CREATE TRIGGER kill_counted AFTER INSERT ON kill
    WHEN NOT EXISTS (SELECT 1 FROM import_batch) BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        VALUES (NEW.winner, NEW.loser, NEW.weapon, 1)
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = kills + 1;
    INSERT INTO weapon_count (weapon, kills, suicides)
        VALUES (NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser)
        ON CONFLICT (weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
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
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET kills = kills + 1;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT NEW.loser, NEW.kdate, NEW.winner, 1 WHERE NEW.kdate IS NOT NULL
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET kills = kills + 1;
END;

DROP TRIGGER IF EXISTS import_batch_counted;
CREATE TRIGGER import_batch_counted AFTER DELETE ON import_batch BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        SELECT winner, loser, weapon, COUNT(*) FROM kill WHERE rowid >= OLD.first_kill
        GROUP BY winner, loser, weapon
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = kills + excluded.kills;
    INSERT INTO weapon_count (weapon, kills, suicides)
        SELECT weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill
        WHERE rowid >= OLD.first_kill GROUP BY weapon
        ON CONFLICT (weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO winner_day_count (winner, kdate, weapon, kills, suicides)
        SELECT winner, kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY winner, kdate, weapon
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO loser_day_count (loser, kdate, weapon, kills, suicides)
        SELECT loser, kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY loser, kdate, weapon
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO weapon_day_count (kdate, weapon, kills, suicides)
        SELECT kdate, weapon, SUM(winner <> loser), SUM(winner = loser) FROM kill
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY kdate, weapon
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
    INSERT INTO victim_day_count (winner, kdate, loser, kills)
        SELECT winner, kdate, loser, COUNT(*) FROM kill
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY winner, kdate, loser
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET kills = kills + excluded.kills;
    INSERT INTO killer_day_count (loser, kdate, winner, kills)
        SELECT loser, kdate, winner, COUNT(*) FROM kill
        WHERE rowid >= OLD.first_kill AND kdate IS NOT NULL GROUP BY loser, kdate, winner
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET kills = kills + excluded.kills;
END;

-- A renamed nickname moves its kills to other counts, and can turn a kill
-- into a suicide and back. Emptied counts go, so the lists no longer show
-- them; a count takes the spelling the kills now have, so renaming "major"
-- to "Major" shows "Major".
DROP TRIGGER IF EXISTS kill_recounted;
CREATE TRIGGER kill_recounted AFTER UPDATE OF winner, loser, weapon, kdate ON kill BEGIN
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
