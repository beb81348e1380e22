-- SQLite: the counts change in the statement that changes a kill, so they are
-- committed, or rolled back, together with it, whoever writes the kills.
--
-- An import holds a row here for as long as its transaction stores a batch of
-- logs, written first in the transaction with the rowid its first kill will
-- get (new rows of the kill table take the largest rowid plus one). Meanwhile
-- no kill is counted as it comes: deleting the row, the import's last
-- statement before it commits, counts the batch's kills grouped, so each page
-- of the counts is written once per batch, in key order, instead of once for
-- every kill at random places. The row never outlives the transaction (a
-- rollback or a crash takes it away with the kills), so every other writer and
-- every other transaction count kill by kill.
CREATE TABLE import_batch (first_kill INTEGER NOT NULL);

CREATE TRIGGER kill_counted AFTER INSERT ON kill
    WHEN NOT EXISTS (SELECT 1 FROM import_batch) BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        VALUES (NEW.winner, NEW.loser, NEW.weapon, 1)
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = kills + 1;
    INSERT INTO weapon_count (weapon, kills, suicides)
        VALUES (NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser)
        ON CONFLICT (weapon) DO UPDATE SET kills = kills + excluded.kills,
            suicides = suicides + excluded.suicides;
END;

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
END;

-- A renamed nickname moves its kills to other counts, and can turn a kill
-- into a suicide and back. Emptied counts go, so the lists no longer show
-- them; a count takes the spelling the kills now have, so renaming "major"
-- to "Major" shows "Major".
CREATE TRIGGER kill_recounted AFTER UPDATE OF winner, loser, weapon ON kill BEGIN
    UPDATE kill_count SET kills = kills - 1
        WHERE winner = OLD.winner AND loser = OLD.loser AND weapon = OLD.weapon;
    DELETE FROM kill_count
        WHERE winner = OLD.winner AND loser = OLD.loser AND weapon = OLD.weapon AND kills = 0;
    UPDATE weapon_count SET kills = kills - (OLD.winner <> OLD.loser),
        suicides = suicides - (OLD.winner = OLD.loser)
        WHERE weapon = OLD.weapon;
    DELETE FROM weapon_count WHERE weapon = OLD.weapon AND kills = 0 AND suicides = 0;
    INSERT INTO kill_count (winner, loser, weapon, kills)
        VALUES (NEW.winner, NEW.loser, NEW.weapon, 1)
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET winner = excluded.winner,
            loser = excluded.loser, weapon = excluded.weapon, kills = kills + 1;
    INSERT INTO weapon_count (weapon, kills, suicides)
        VALUES (NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser)
        ON CONFLICT (weapon) DO UPDATE SET weapon = excluded.weapon,
            kills = kills + excluded.kills, suicides = suicides + excluded.suicides;
END;
