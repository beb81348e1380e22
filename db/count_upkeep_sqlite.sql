-- SQLite: the counts change in the statement that changes a kill, so they are
-- committed, or rolled back, together with it, whoever writes the kills.
CREATE TRIGGER kill_counted AFTER INSERT ON kill BEGIN
    INSERT INTO kill_count (winner, loser, weapon, kills)
        VALUES (NEW.winner, NEW.loser, NEW.weapon, 1)
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = kills + 1;
    INSERT INTO weapon_count (weapon, kills, suicides)
        VALUES (NEW.weapon, NEW.winner <> NEW.loser, NEW.winner = NEW.loser)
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
