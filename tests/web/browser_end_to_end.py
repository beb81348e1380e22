#!/usr/bin/env python3
"""fragora-stats serve in a real browser: headless Chromium driven through Selenium
shows the ranking and a player's page with their tables and chart, under the server's
content security policy, on a wide screen and a phone's; a click on a name leads to
its page. Runs on an SQLite file, and on PostgreSQL when tools/with_postgres.sh runs
the tests.

Usage: browser_end_to_end.py <fragora-stats> <generate_game_dir> [--screenshots DIR]
(with DIR, the pictures of the README: web_ranking.png and web_player.png)

Everything it starts (the server, the browser, a PostgreSQL database) lives in a
temporary folder or is dropped at the end.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

STATS, GENERATE = sys.argv[1:3]
del sys.argv[1:3]
SCREENSHOTS = None
if len(sys.argv) > 2 and sys.argv[1] == "--screenshots":
    SCREENSHOTS = sys.argv[2]
    del sys.argv[1:3]

LIMIT = 60  # seconds for any one condition


def run(arguments, environment):
    subprocess.run(arguments, env=environment, check=True, stdout=subprocess.DEVNULL)


class Engine:
    """A kill database filled by the real import, and the command line's options for it."""

    def __init__(self, folder, environment):
        self.folder = folder
        self.environment = environment
        self.options = []
        self.dropper = None

    def fill(self):
        game = os.path.join(self.folder, "game")
        # The README's sample, with its fixed last day: the README's pictures show the
        # numbers of its commands and come out the same on any day.
        run([GENERATE, game, "--seed", "7", "--end", "2026-11-30"], self.environment)
        run([STATS] + self.options + ["init-db"], self.environment)
        run([STATS] + self.options + ["import", game, "--no-backup"], self.environment)


def sqlite_engine(folder, environment):
    # The system's driver list, where the SQLite driver is; with_postgres.sh's holds
    # only the server's.
    environment = {k: v for k, v in environment.items() if k not in ("ODBCINI", "ODBCSYSINI")}
    engine = Engine(folder, environment)
    engine.options = ["--database", os.path.join(folder, "Fragora.MDB")]
    return engine


def postgresql_engine(folder, environment):
    socket = os.environ["FRAGORA_TEST_PG_SOCKET"]
    name = "fragora_browser_%d" % os.getpid()
    psql = ["psql", "-h", socket, "-U", "admin", "-d", "postgres", "-q", "-v", "ON_ERROR_STOP=1"]
    run(psql + ["-c", "CREATE DATABASE " + name], environment)
    odbc_ini = os.path.join(folder, "odbc.ini")
    with open(odbc_ini, "w") as out:
        out.write("[FragoraBrowser]\nDriver=PostgreSQL ANSI\nServername=%s\nDatabase=%s\n"
                  % (socket, name))
    environment = dict(environment, ODBCINI=odbc_ini)
    with open(os.path.join(folder, "Fragora.INI"), "w") as out:
        out.write("[FRAGORA]\r\nFIRST_START=0\r\nDB_USER=admin\r\n")
    engine = Engine(folder, environment)
    engine.options = ["--dsn", "FragoraBrowser"]
    engine.dropper = lambda: run(psql + ["-c", "DROP DATABASE " + name], environment)
    return engine


class BrowserTest:
    """The checks; each engine's class below says how its database is made."""

    make_engine = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fragora-browser-")
        environment = dict(os.environ, FRAGORA_PROGRAM_DIR=cls.folder, TZ="Europe/Berlin")
        cls.engine = cls.make_engine(cls.folder, environment)
        cls.server = None
        cls.driver = None
        try:
            cls.engine.fill()
            cls.server = subprocess.Popen(
                [STATS] + cls.engine.options + ["serve", "--listen", "127.0.0.1:0"],
                env=cls.engine.environment, stderr=subprocess.PIPE, text=True)
            line = cls.server.stderr.readline()
            port = re.search(r"serving on http://127\.0\.0\.1:(\d+)/", line)
            if not port:
                raise AssertionError("the server did not start: " + line)
            cls.base = "http://127.0.0.1:%s" % port.group(1)
            options = webdriver.ChromeOptions()
            for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                             "--disable-dev-shm-usage", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--no-first-run",
                             "--user-data-dir=" + os.path.join(cls.folder, "profile")):
                options.add_argument(argument)
            options.binary_location = "/usr/bin/chromium"
            options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
            cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                                          options=options)
            cls.driver.set_page_load_timeout(LIMIT)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.driver:
            cls.driver.quit()
        if cls.server:
            cls.server.terminate()
            cls.server.wait(LIMIT)
        if cls.engine.dropper:
            cls.engine.dropper()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.driver.set_window_size(1280, 900)

    def open(self, path):
        self.driver.get(self.base + path)
        WebDriverWait(self.driver, LIMIT).until(
            lambda d: d.execute_script("return document.readyState") == "complete")

    def cells(self, table, column):
        return [row.find_elements(By.TAG_NAME, "td")[column].text
                for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]

    def assert_page_sound(self):
        """The style sheet applied, no policy violation or script error reported."""
        background = self.driver.execute_script(
            "return getComputedStyle(document.body).backgroundColor")
        self.assertEqual(background, "rgb(16, 20, 24)")
        problems = [entry["message"] for entry in self.driver.get_log("browser")
                    if entry["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(problems, [])

    def screenshot(self, name):
        """The whole page at a desktop's width, for the documentation."""
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 1000, "height": 800, "deviceScaleFactor": 1, "mobile": False})
            height = self.driver.execute_script("return document.documentElement.scrollHeight")
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 1000, "height": height, "deviceScaleFactor": 1, "mobile": False})
            self.driver.save_screenshot(os.path.join(SCREENSHOTS, name))
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_ranking_sorts_in_place_and_leads_to_a_players_page(self):
        self.open("/")
        table = self.driver.find_element(By.CSS_SELECTOR, "table.ranking")
        names = self.cells(table, 1)
        self.assertGreater(len(names), 5)
        # By the rating less two standard errors, which each rating cell holds to sort by.
        ratings = [float(row.find_elements(By.TAG_NAME, "td")[6].get_attribute("data-value"))
                   for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]
        self.assertEqual(ratings, sorted(ratings, reverse=True))
        self.assert_page_sound()
        self.screenshot("web_ranking.png")

        # The script sorts by kills without asking the server again.
        self.driver.find_element(By.LINK_TEXT, "Kills").click()
        kills = [int(text) for text in self.cells(table, 2)]
        self.assertEqual(kills, sorted(kills, reverse=True))
        self.assertEqual(self.driver.current_url, self.base + "/")

        name = self.cells(table, 1)[0]
        table.find_element(By.LINK_TEXT, name).click()
        WebDriverWait(self.driver, LIMIT).until(
            lambda d: urllib.parse.urlparse(d.current_url).path.startswith("/player/"))
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "h1").text, name)

    def test_a_players_page_shows_weapons_enemies_and_the_chart(self):
        self.open("/")
        name = self.cells(self.driver.find_element(By.CSS_SELECTOR, "table.ranking"), 1)[0]
        self.open("/player/" + urllib.parse.quote(name, safe=""))
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "h1").text, name)
        weapons = self.driver.find_element(By.CSS_SELECTOR, "table.weapons")
        self.assertGreater(len(self.cells(weapons, 0)), 3)
        self.assertEqual(weapons.find_element(By.CSS_SELECTOR, "tfoot td").text, "Total")
        enemies = self.driver.find_element(By.CSS_SELECTOR, "table.enemies")
        self.assertGreater(len(self.cells(enemies, 0)), 0)
        chart = self.driver.find_element(By.CSS_SELECTOR, "svg.chart")
        self.assertGreater(chart.size["width"], 300)
        self.assertGreater(chart.size["height"], 100)
        self.assertGreater(len(chart.find_elements(By.CSS_SELECTOR, "g.point")), 1)
        self.assert_page_sound()
        self.screenshot("web_player.png")

        # On a phone's screen the page fits its width; wide tables scroll by themselves.
        self.driver.set_window_size(390, 844)
        overflow = self.driver.execute_script(
            "return document.documentElement.scrollWidth - window.innerWidth")
        self.assertLessEqual(overflow, 0)

        # An enemy's "versus" leads to the pair's page.
        enemies = self.driver.find_element(By.CSS_SELECTOR, "table.enemies")
        enemy = self.cells(enemies, 0)[0]
        enemies.find_element(By.LINK_TEXT, "versus").click()
        WebDriverWait(self.driver, LIMIT).until(
            lambda d: urllib.parse.urlparse(d.current_url).path.startswith("/versus/"))
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "h1").text,
                         name + " against " + enemy)


class OnSQLite(BrowserTest, unittest.TestCase):
    make_engine = staticmethod(sqlite_engine)


class OnPostgreSQL(BrowserTest, unittest.TestCase):
    make_engine = staticmethod(postgresql_engine)

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("FRAGORA_TEST_PG_SOCKET"):
            if os.environ.get("FRAGORA_REQUIRE_POSTGRES") == "1":
                raise AssertionError("no PostgreSQL server (run under tools/with_postgres.sh)")
            raise unittest.SkipTest("no PostgreSQL server")
        super().setUpClass()


if __name__ == "__main__":
    unittest.main(verbosity=2)
