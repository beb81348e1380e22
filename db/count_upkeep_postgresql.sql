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

-- A rename of one nickname to another in every kill, as killer and as victim,
-- holds a row here from before its two UPDATEs of the kills until after them,
-- in the same transaction; like the import's row, no other transaction ever
-- sees it. Writing the row moves the counts of the old nickname onto the new
-- one, merging them with the new one's own, and the statement trigger leaves
-- the UPDATEs alone: regrouping a busy player's hundreds of thousands of kills
-- took every one of them out of seven counts and put most back unchanged,
-- where the merge reads the player's few thousand count rows.
CREATE TABLE nick_rename (old_nick CITEXT COLLATE "C" NOT NULL,
                          new_nick CITEXT COLLATE "C" NOT NULL);

CREATE OR REPLACE FUNCTION kill_recount() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM import_batch) THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' AND EXISTS (SELECT 1 FROM nick_rename) THEN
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

-- The rename's counts, moved when its row is written (see nick_rename). Only
-- the kills between the two nicknames change what they are: a kill of one by
-- the other becomes a suicide. Every count row of the new nickname takes its
-- spelling as typed, also where only the letter case changes.
--
-- A count row of the old nickname whose key, renamed, is already taken is
-- added onto that row and goes; every other one is renamed where it lies,
-- which costs a busy player's tens of thousands of rows half what writing
-- them anew and deleting the old ones does. Rows between the two nicknames
-- can become one row together, so they are grouped first. A count between
-- two players is found by its second player through the same count of the
-- other table, which is keyed by that player first.
CREATE OR REPLACE FUNCTION nick_rename_recount() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    old_nick CITEXT COLLATE "C" := NEW.old_nick;
    new_nick CITEXT COLLATE "C" := NEW.new_nick;
BEGIN
    -- The new nickname's own rows first, before the old one's join them
    -- already spelled as typed.
    UPDATE kill_count AS c SET winner = new_nick
        WHERE c.winner = new_nick AND c.winner::text <> new_nick::text;
    UPDATE kill_count AS c SET loser = new_nick
        WHERE c.loser = new_nick AND c.loser::text <> new_nick::text;
    UPDATE winner_day_count AS c SET winner = new_nick
        WHERE c.winner = new_nick AND c.winner::text <> new_nick::text;
    UPDATE loser_day_count AS c SET loser = new_nick
        WHERE c.loser = new_nick AND c.loser::text <> new_nick::text;
    UPDATE victim_day_count AS v SET loser = new_nick FROM killer_day_count AS k
        WHERE k.loser = new_nick AND v.winner = k.winner AND v.kdate = k.kdate
          AND v.loser = new_nick AND v.loser::text <> new_nick::text;
    UPDATE killer_day_count AS k SET winner = new_nick FROM victim_day_count AS v
        WHERE v.winner = new_nick AND k.loser = v.loser AND k.kdate = v.kdate
          AND k.winner = new_nick AND k.winner::text <> new_nick::text;
    UPDATE victim_day_count AS c SET winner = new_nick
        WHERE c.winner = new_nick AND c.winner::text <> new_nick::text;
    UPDATE killer_day_count AS c SET loser = new_nick
        WHERE c.loser = new_nick AND c.loser::text <> new_nick::text;
    IF old_nick = new_nick THEN
        RETURN NULL;
    END IF;

    INSERT INTO kill_count AS c (winner, loser, weapon, kills)
        SELECT CASE WHEN k.winner IN (old_nick, new_nick) THEN new_nick ELSE k.winner END,
               CASE WHEN k.loser IN (old_nick, new_nick) THEN new_nick ELSE k.loser END,
               k.weapon, SUM(k.kills)
        FROM kill_count AS k WHERE k.winner = old_nick OR k.loser = old_nick
        GROUP BY 1, 2, 3
        ON CONFLICT (winner, loser, weapon) DO UPDATE SET kills = c.kills + excluded.kills;
    DELETE FROM kill_count AS k WHERE k.winner = old_nick OR k.loser = old_nick;

    UPDATE winner_day_count AS c SET kills = c.kills + d.kills, suicides = c.suicides + d.suicides
        FROM winner_day_count AS d
        WHERE d.winner = old_nick AND c.winner = new_nick AND c.kdate = d.kdate
          AND c.weapon = d.weapon;
    DELETE FROM winner_day_count AS d USING winner_day_count AS c
        WHERE d.winner = old_nick AND c.winner = new_nick AND c.kdate = d.kdate
          AND c.weapon = d.weapon;
    UPDATE winner_day_count AS d SET winner = new_nick WHERE d.winner = old_nick;
    UPDATE loser_day_count AS c SET kills = c.kills + d.kills, suicides = c.suicides + d.suicides
        FROM loser_day_count AS d
        WHERE d.loser = old_nick AND c.loser = new_nick AND c.kdate = d.kdate
          AND c.weapon = d.weapon;
    DELETE FROM loser_day_count AS d USING loser_day_count AS c
        WHERE d.loser = old_nick AND c.loser = new_nick AND c.kdate = d.kdate
          AND c.weapon = d.weapon;
    UPDATE loser_day_count AS d SET loser = new_nick WHERE d.loser = old_nick;

    -- Kills between the two nicknames become suicides: read once, from the
    -- kills, which still hold both nicknames.
    WITH between_the_two AS (
        SELECT x.kdate, x.weapon, COUNT(*) AS kills FROM kill AS x
        WHERE (x.winner = old_nick AND x.loser = new_nick)
           OR (x.winner = new_nick AND x.loser = old_nick)
        GROUP BY x.kdate, x.weapon),
    by_weapon AS (
        INSERT INTO weapon_count AS c (weapon, kills, suicides)
        SELECT b.weapon, -SUM(b.kills), SUM(b.kills) FROM between_the_two AS b
        GROUP BY b.weapon
        ON CONFLICT (weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides),
    by_day AS (
        INSERT INTO weapon_day_count AS c (kdate, weapon, kills, suicides)
        SELECT b.kdate, b.weapon, -b.kills, b.kills FROM between_the_two AS b
        WHERE b.kdate IS NOT NULL
        ON CONFLICT (kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides),
    by_winner_day AS (
        INSERT INTO winner_day_count AS c (winner, kdate, weapon, kills, suicides)
        SELECT new_nick, b.kdate, b.weapon, -b.kills, b.kills FROM between_the_two AS b
        WHERE b.kdate IS NOT NULL
        ON CONFLICT (winner, kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides)
    INSERT INTO loser_day_count AS c (loser, kdate, weapon, kills, suicides)
        SELECT new_nick, b.kdate, b.weapon, -b.kills, b.kills FROM between_the_two AS b
        WHERE b.kdate IS NOT NULL
        ON CONFLICT (loser, kdate, weapon) DO UPDATE SET kills = c.kills + excluded.kills,
            suicides = c.suicides + excluded.suicides;

    -- Between the two players: one row per day, the new nickname's suicides.
    INSERT INTO victim_day_count AS c (winner, kdate, loser, kills)
        SELECT new_nick, v.kdate, new_nick, SUM(v.kills) FROM victim_day_count AS v
        WHERE v.winner IN (old_nick, new_nick) AND v.loser IN (old_nick, new_nick)
          AND (v.winner = old_nick OR v.loser = old_nick)
        GROUP BY v.kdate
        ON CONFLICT (winner, kdate, loser) DO UPDATE SET kills = c.kills + excluded.kills;
    DELETE FROM victim_day_count AS v
        WHERE v.winner IN (old_nick, new_nick) AND v.loser IN (old_nick, new_nick)
          AND (v.winner = old_nick OR v.loser = old_nick);
    INSERT INTO killer_day_count AS c (loser, kdate, winner, kills)
        SELECT new_nick, k.kdate, new_nick, SUM(k.kills) FROM killer_day_count AS k
        WHERE k.loser IN (old_nick, new_nick) AND k.winner IN (old_nick, new_nick)
          AND (k.winner = old_nick OR k.loser = old_nick)
        GROUP BY k.kdate
        ON CONFLICT (loser, kdate, winner) DO UPDATE SET kills = c.kills + excluded.kills;
    DELETE FROM killer_day_count AS k
        WHERE k.loser IN (old_nick, new_nick) AND k.winner IN (old_nick, new_nick)
          AND (k.winner = old_nick OR k.loser = old_nick);

    -- The old nickname as second player: its rows are those of the other
    -- table where it comes first, whose own rows move last.
    UPDATE victim_day_count AS c SET kills = c.kills + k.kills FROM killer_day_count AS k
        WHERE k.loser = old_nick AND c.winner = k.winner AND c.kdate = k.kdate
          AND c.loser = new_nick;
    DELETE FROM victim_day_count AS v USING killer_day_count AS k, killer_day_count AS taken
        WHERE k.loser = old_nick AND v.winner = k.winner AND v.kdate = k.kdate
          AND v.loser = old_nick AND taken.loser = new_nick AND taken.kdate = k.kdate
          AND taken.winner = k.winner;
    UPDATE victim_day_count AS v SET loser = new_nick FROM killer_day_count AS k
        WHERE k.loser = old_nick AND v.winner = k.winner AND v.kdate = k.kdate
          AND v.loser = old_nick;
    UPDATE killer_day_count AS c SET kills = c.kills + v.kills FROM victim_day_count AS v
        WHERE v.winner = old_nick AND c.loser = v.loser AND c.kdate = v.kdate
          AND c.winner = new_nick;
    DELETE FROM killer_day_count AS k USING victim_day_count AS v, victim_day_count AS taken
        WHERE v.winner = old_nick AND k.loser = v.loser AND k.kdate = v.kdate
          AND k.winner = old_nick AND taken.winner = new_nick AND taken.kdate = v.kdate
          AND taken.loser = v.loser;
    UPDATE killer_day_count AS k SET winner = new_nick FROM victim_day_count AS v
        WHERE v.winner = old_nick AND k.loser = v.loser AND k.kdate = v.kdate
          AND k.winner = old_nick;

    -- The old nickname as first player.
    UPDATE victim_day_count AS c SET kills = c.kills + v.kills FROM victim_day_count AS v
        WHERE v.winner = old_nick AND c.winner = new_nick AND c.kdate = v.kdate
          AND c.loser = v.loser;
    DELETE FROM victim_day_count AS v USING victim_day_count AS c
        WHERE v.winner = old_nick AND c.winner = new_nick AND c.kdate = v.kdate
          AND c.loser = v.loser;
    UPDATE victim_day_count AS v SET winner = new_nick WHERE v.winner = old_nick;
    UPDATE killer_day_count AS c SET kills = c.kills + k.kills FROM killer_day_count AS k
        WHERE k.loser = old_nick AND c.loser = new_nick AND c.kdate = k.kdate
          AND c.winner = k.winner;
    DELETE FROM killer_day_count AS k USING killer_day_count AS c
        WHERE k.loser = old_nick AND c.loser = new_nick AND c.kdate = k.kdate
          AND c.winner = k.winner;
    UPDATE killer_day_count AS k SET loser = new_nick WHERE k.loser = old_nick;
    RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER nick_rename_counted AFTER INSERT ON nick_rename
    FOR EACH ROW EXECUTE FUNCTION nick_rename_recount();
