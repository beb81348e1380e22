-- PostgreSQL: once per statement that inserts or updates kills, its rows are
-- counted together and added to (and, for an update, first taken from) the
-- counts. A trigger runs inside the statement, so the counts are committed or
-- rolled back together with the kills, whoever writes them. Emptied counts go,
-- so the lists no longer show them; after a rename a count takes the
-- spelling the kills now have. A kill without a day lies in no time range and
-- has no count per day.
--
-- An import holds a row here for as long as its transaction stores a batch of
-- logs: it tallies the batch's kills itself and adds them to the counts once,
-- grouped, before it deletes the row and commits. Meanwhile the trigger leaves
-- the transaction's new kills alone; counting each statement's rows as they
-- come would add every count row again at each statement, and each later
-- statement would step over all those versions of it. No other transaction
-- ever sees the row, so every other writer's kills are counted as they come.
CREATE TABLE import_batch (opened BOOLEAN NOT NULL);

CREATE OR REPLACE FUNCTION kill_recount() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM import_batch) THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        UPDATE kill_count AS c SET kills = c.kills - o.kills
            FROM (SELECT winner, loser, weapon, COUNT(*) AS kills FROM old_kills
                  GROUP BY winner, loser, weapon) AS o
            WHERE c.winner = o.winner AND c.loser = o.loser AND c.weapon = o.weapon;
        DELETE FROM kill_count AS c USING old_kills AS o
            WHERE c.winner = o.winner AND c.loser = o.loser AND c.weapon = o.weapon
              AND c.kills = 0;
        UPDATE weapon_count AS w SET kills = w.kills - o.kills, suicides = w.suicides - o.suicides
            FROM (SELECT weapon, SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END) AS kills,
                         SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END) AS suicides
                  FROM old_kills GROUP BY weapon) AS o
            WHERE w.weapon = o.weapon;
        DELETE FROM weapon_count AS w USING old_kills AS o
            WHERE w.weapon = o.weapon AND w.kills = 0 AND w.suicides = 0;
        UPDATE winner_day_count AS c
            SET kills = c.kills - o.kills, suicides = c.suicides - o.suicides
            FROM (SELECT winner, kdate, weapon,
                         SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END) AS kills,
                         SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END) AS suicides
                  FROM old_kills GROUP BY winner, kdate, weapon) AS o
            WHERE c.winner = o.winner AND c.kdate = o.kdate AND c.weapon = o.weapon;
        DELETE FROM winner_day_count AS c USING old_kills AS o
            WHERE c.winner = o.winner AND c.kdate = o.kdate AND c.weapon = o.weapon
              AND c.kills = 0 AND c.suicides = 0;
        UPDATE loser_day_count AS c
            SET kills = c.kills - o.kills, suicides = c.suicides - o.suicides
            FROM (SELECT loser, kdate, weapon,
                         SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END) AS kills,
                         SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END) AS suicides
                  FROM old_kills GROUP BY loser, kdate, weapon) AS o
            WHERE c.loser = o.loser AND c.kdate = o.kdate AND c.weapon = o.weapon;
        DELETE FROM loser_day_count AS c USING old_kills AS o
            WHERE c.loser = o.loser AND c.kdate = o.kdate AND c.weapon = o.weapon
              AND c.kills = 0 AND c.suicides = 0;
        UPDATE weapon_day_count AS c
            SET kills = c.kills - o.kills, suicides = c.suicides - o.suicides
            FROM (SELECT kdate, weapon,
                         SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END) AS kills,
                         SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END) AS suicides
                  FROM old_kills GROUP BY kdate, weapon) AS o
            WHERE c.kdate = o.kdate AND c.weapon = o.weapon;
        DELETE FROM weapon_day_count AS c USING old_kills AS o
            WHERE c.kdate = o.kdate AND c.weapon = o.weapon
              AND c.kills = 0 AND c.suicides = 0;
        UPDATE victim_day_count AS c SET kills = c.kills - o.kills
            FROM (SELECT winner, kdate, loser, COUNT(*) AS kills FROM old_kills
                  WHERE kdate IS NOT NULL GROUP BY winner, kdate, loser) AS o
            WHERE c.winner = o.winner AND c.kdate = o.kdate AND c.loser = o.loser;
        DELETE FROM victim_day_count AS c USING old_kills AS o
            WHERE c.winner = o.winner AND c.kdate = o.kdate AND c.loser = o.loser AND c.kills = 0;
        UPDATE killer_day_count AS c SET kills = c.kills - o.kills
            FROM (SELECT loser, kdate, winner, COUNT(*) AS kills FROM old_kills
                  WHERE kdate IS NOT NULL GROUP BY loser, kdate, winner) AS o
            WHERE c.loser = o.loser AND c.kdate = o.kdate AND c.winner = o.winner;
        DELETE FROM killer_day_count AS c USING old_kills AS o
            WHERE c.loser = o.loser AND c.kdate = o.kdate AND c.winner = o.winner AND c.kills = 0;
    END IF;
    INSERT INTO kill_count AS c (winner, loser, weapon, kills)
        SELECT winner, loser, weapon, COUNT(*) FROM new_kills
        GROUP BY winner, loser, weapon
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            winner = CASE WHEN TG_OP = 'UPDATE' THEN excluded.winner ELSE c.winner END,
            loser = CASE WHEN TG_OP = 'UPDATE' THEN excluded.loser ELSE c.loser END,
            weapon = CASE WHEN TG_OP = 'UPDATE' THEN excluded.weapon ELSE c.weapon END;
    INSERT INTO weapon_count AS w (weapon, kills, suicides)
        SELECT weapon, SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END),
               SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END)
        FROM new_kills GROUP BY weapon
        ON CONFLICT (weapon) DO UPDATE SET kills = w.kills + excluded.kills,
            suicides = w.suicides + excluded.suicides;
    INSERT INTO winner_day_count AS c (winner, kdate, weapon, kills, suicides)
        SELECT winner, kdate, weapon, SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END),
               SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END)
        FROM new_kills WHERE kdate IS NOT NULL GROUP BY winner, kdate, weapon
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides;
    INSERT INTO loser_day_count AS c (loser, kdate, weapon, kills, suicides)
        SELECT loser, kdate, weapon, SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END),
               SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END)
        FROM new_kills WHERE kdate IS NOT NULL GROUP BY loser, kdate, weapon
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides;
    INSERT INTO weapon_day_count AS c (kdate, weapon, kills, suicides)
        SELECT kdate, weapon, SUM(CASE WHEN winner <> loser THEN 1 ELSE 0 END),
               SUM(CASE WHEN winner = loser THEN 1 ELSE 0 END)
        FROM new_kills WHERE kdate IS NOT NULL GROUP BY kdate, weapon
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides;
    INSERT INTO victim_day_count AS c (winner, kdate, loser, kills)
        SELECT winner, kdate, loser, COUNT(*) FROM new_kills WHERE kdate IS NOT NULL
        GROUP BY winner, kdate, loser
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET kills = c.kills + excluded.kills,
            winner = CASE WHEN TG_OP = 'UPDATE' THEN excluded.winner ELSE c.winner END,
            loser = CASE WHEN TG_OP = 'UPDATE' THEN excluded.loser ELSE c.loser END;
    INSERT INTO killer_day_count AS c (loser, kdate, winner, kills)
        SELECT loser, kdate, winner, COUNT(*) FROM new_kills WHERE kdate IS NOT NULL
        GROUP BY loser, kdate, winner
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET kills = c.kills + excluded.kills,
            loser = CASE WHEN TG_OP = 'UPDATE' THEN excluded.loser ELSE c.loser END,
            winner = CASE WHEN TG_OP = 'UPDATE' THEN excluded.winner ELSE c.winner END;
    RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER kill_counted AFTER INSERT ON kill REFERENCING NEW TABLE AS new_kills
    FOR EACH STATEMENT EXECUTE FUNCTION kill_recount();
CREATE OR REPLACE TRIGGER kill_recounted AFTER UPDATE ON kill
    REFERENCING OLD TABLE AS old_kills NEW TABLE AS new_kills
    FOR EACH STATEMENT EXECUTE FUNCTION kill_recount();
