#!/usr/bin/env python3
"""The real program on a virtual X display, used as a screen reader user uses it:
through the accessibility bus (AT-SPI, read with pyatspi) and real key presses
(xdotool); what the screen shows is read from the display's frame buffer.

Usage: accessibility_end_to_end.py <Fragora> <make_database> <SQLite ODBC driver>

Everything it starts (X server, session bus, accessibility bus, the program)
lives in a temporary folder and is stopped at the end. Every wait is a wait for
a condition, with a generous limit for a loaded machine.
"""
import mmap
import os
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM, MAKE_DATABASE, ODBC_DRIVER = sys.argv[1:4]
del sys.argv[1:4]

LIMIT = 90  # seconds for any one condition
BACKGROUND = (49, 61, 79)  # the lists' background
LIST_ROLES = ("table", "tree table", "tree", "list")


def wait_for(condition, what, limit=LIMIT):
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.05)


# ---- the session: X server, session bus, accessibility bus ----

def write_cookie(path):
    """An X authority file with one MIT-MAGIC-COOKIE-1 that holds for any
    address and display number (family "wild", empty address and number)."""
    def field(data):
        return struct.pack(">H", len(data)) + data
    entry = (struct.pack(">H", 0xFFFF) + field(b"") + field(b"")
             + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as file:
        file.write(entry)


class Session:
    def __init__(self, folder):
        self.processes = []
        try:
            self.begin(folder)
        except BaseException:
            self.stop()
            raise

    def begin(self, folder):
        self.frame_buffer = os.path.join(folder, "fb")
        os.mkdir(self.frame_buffer)
        # A cookie of our own: whether the server lets a local client in must not
        # hang on the machine's host list, which sandboxes leave empty.
        cookie = os.path.join(folder, "Xauthority")
        write_cookie(cookie)
        os.environ["XAUTHORITY"] = cookie
        # -noreset: by default the server starts over whenever its last client
        # leaves (the probe below, the accessibility bus launcher), and a client
        # that connects meanwhile is turned away.
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x900x24",
                    "-fbdir", self.frame_buffer, "-nolisten", "tcp", "-auth", cookie,
                    "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        probe = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True)
        if probe.returncode != 0:
            raise AssertionError("a client cannot reach the display: " + probe.stderr)
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, text=True)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_for(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0,
            "the accessibility bus")

    def start(self, command, **options):
        # A process group of its own, so that what it starts stops with it.
        process = subprocess.Popen(command, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def pixels(self):
        """The screen as a function (x, y) -> (r, g, b), read from Xvfb's frame buffer."""
        with open(os.path.join(self.frame_buffer, "Xvfb_screen0"), "rb") as file:
            data = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        bits, line, colours = fields[11], fields[12], fields[19]
        assert bits == 32, "expected 32 bits per pixel, got %d" % bits
        start = header_size + 12 * colours
        snapshot = bytes(data[start:start + line * height])
        data.close()

        def pixel(x, y):
            if not (0 <= x < width and 0 <= y < height):
                return BACKGROUND
            at = y * line + x * 4
            blue, green, red = snapshot[at], snapshot[at + 1], snapshot[at + 2]
            return (red, green, blue)
        return pixel


# ---- the program's folder ----

def kills():
    """Major against three enemies, with three weapons: Bob 3:1, Cid 2:0, Dan 1:4."""
    rows = []
    def add(winner, loser, weapon, times):
        for _ in range(times):
            rows.append((0, 20240301, 100000 + len(rows), winner, loser, weapon))
    add("Bob", "Major", "Ak-74", 3)
    add("Major", "Bob", "Barrett", 1)
    add("Cid", "Major", "LAW", 2)
    add("Dan", "Major", "Ak-74", 1)
    add("Major", "Dan", "Ak-74", 4)
    add("Major", "Major", "LAW", 1)
    return rows


def prepare_program_dir(folder):
    program = os.path.join(folder, "program")
    os.mkdir(program)
    database = os.path.join(program, "Fragora.MDB")
    odbc = os.path.join(folder, "odbc")
    os.mkdir(odbc)
    with open(os.path.join(odbc, "odbcinst.ini"), "w") as drivers:
        drivers.write("[SQLite3]\nDriver=%s\n" % ODBC_DRIVER)
    with open(os.path.join(odbc, "odbc.ini"), "w") as sources:
        sources.write("[Fragora]\nDriver=SQLite3\nDatabase=%s\nNoCreat=1\n" % database)
    subprocess.run([MAKE_DATABASE, database], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, ODBCINI=os.path.join(odbc, "odbc.ini"), ODBCSYSINI=odbc))
    with sqlite3.connect(database) as connection:
        connection.executemany(
            "INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES (?,?,?,?,?,?)",
            kills())
    with open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb") as font, \
            open(os.path.join(program, "Fragora.ttf"), "wb") as copy:
        copy.write(font.read())
    with open(os.path.join(program, "Fragora.INI"), "w", newline="") as settings:
        settings.write("[FRAGORA]\r\nFIRST_START=0\r\nDEFAULT_NICK=Major\r\n")
    return program, odbc


# ---- reading the program through the accessibility bus ----

def fresh(accessible):
    # The client library caches what it was told; ask the program again.
    try:
        accessible.clearCache()
    except AttributeError:
        pass
    return accessible


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        # Rows and cells of the lists are never searched for by name.
        if child.getRoleName() not in LIST_ROLES + ("table cell",):
            yield from descendants(child)


def states(accessible):
    return fresh(accessible).getState()


def pump():
    """Delivers the accessibility events that have arrived to their listeners."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


class EndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.session = None
        cls.program = None
        try:
            cls.session = Session(cls.folder.name)
            global pyatspi
            import pyatspi  # only now: it connects to the session bus started above
            program, odbc = prepare_program_dir(cls.folder.name)
            cls.environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                   QT_QPA_PLATFORM="xcb", ODBCINI=os.path.join(odbc, "odbc.ini"),
                                   ODBCSYSINI=odbc, HOME=cls.folder.name,
                                   FRAGORA_PROGRAM_DIR=program)
            cls.program = cls.session.start([PROGRAM], cwd=program, env=cls.environment)
            cls.window = wait_for(cls.find_main_window, "the main window on the accessibility bus")
            cls.controls = {}
            cls.wait_until_idle()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.program is not None and cls.program.poll() is None:
                cls.act("Quit", "Press", "push button")
                cls.program.wait(timeout=LIMIT)
        finally:
            if cls.session is not None:
                cls.session.stop()
            cls.folder.cleanup()

    @classmethod
    def find_main_window(cls):
        if cls.program.poll() is not None:
            raise AssertionError("the program ended with %d" % cls.program.returncode)
        desktop = fresh(pyatspi.Registry.getDesktop(0))
        for app in desktop:
            if app is not None and app.name == "Fragora":
                for window in fresh(app):
                    if window is not None and window.name == "Fragora":
                        return window
        return None

    @classmethod
    def control(cls, name, role=None):
        """The control a person calls `name`; `role` ("check box", "combo box",
        "list" ...) tells apart controls of one name."""
        key = (name, role)
        if key not in cls.controls:
            for accessible in descendants(cls.window):
                kind = accessible.getRoleName()
                if kind in LIST_ROLES:
                    kind = "list"
                if accessible.name == name and role in (None, kind):
                    cls.controls[key] = accessible
                    break
            else:
                raise AssertionError("no %s named %r on the accessibility bus" % (role, name))
        return cls.controls[key]

    @classmethod
    def act(cls, name, action, role=None):
        actions = cls.control(name, role).queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        assert action in names, "%r offers %s, not %r" % (name, names, action)
        actions.doAction(names.index(action))

    @classmethod
    def wait_until_idle(cls):
        # Quit is enabled exactly while no run is under way.
        wait_for(lambda: states(cls.control("Quit", "push button")).contains(
            pyatspi.STATE_SENSITIVE),
                 "the window to become idle")

    def has_state(self, name, role, state):
        return states(self.control(name, role)).contains(state)

    def set_check(self, name, checked):
        if self.has_state(name, "check box", pyatspi.STATE_CHECKED) != checked:
            self.act(name, "Toggle", "check box")
            wait_for(lambda: self.has_state(name, "check box", pyatspi.STATE_CHECKED) == checked,
                     name + (" ticked" if checked else " unticked"))
            self.wait_until_idle()

    def choose_mode(self, button, shown, hidden):
        self.act(button, "Toggle", "radio button")
        wait_for(lambda: self.has_state(shown, "list", pyatspi.STATE_SHOWING), shown + " shown")
        self.wait_until_idle()
        self.assertTrue(self.has_state(button, "radio button", pyatspi.STATE_CHECKED))
        self.assertFalse(self.has_state(hidden, "list", pyatspi.STATE_SHOWING))

    # ---- the tests ----

    def test_toggle_runs_what_a_click_runs(self):
        enabled = pyatspi.STATE_SENSITIVE
        self.set_check("Time", True)
        self.assertTrue(self.has_state("Time from", None, enabled))
        self.assertTrue(self.has_state("Time to", None, enabled))
        self.set_check("Time", False)
        self.assertFalse(self.has_state("Time from", None, enabled))

        self.set_check("Loser", True)
        self.assertTrue(self.has_state("Loser", "combo box", enabled))
        self.set_check("Loser", False)
        self.assertFalse(self.has_state("Loser", "combo box", enabled))

        self.choose_mode("Top enemies", "Top enemies", "Weapon statistics")
        enemies = self.control("Top enemies", "list").queryTable()
        wait_for(lambda: enemies.nRows == 3, "three enemies")
        self.assertEqual(enemies.getAccessibleAt(0, 0).name, "Cid")  # never killed: 100.00
        self.choose_mode("Weapon stats", "Weapon statistics", "Top enemies")

    def test_names_are_what_a_person_says(self):
        for name, role in [("Winner", "check box"), ("Winner", "combo box"),
                           ("Loser", "check box"), ("Loser", "combo box"),
                           ("Time", "check box"), ("Time from", None), ("Time to", None),
                           ("Weapon stats", "radio button"), ("Top enemies", "radio button"),
                           ("Weapon statistics", "list"), ("Total", "list"),
                           ("Top enemies", "list"), ("Import", "push button"),
                           ("Replay", "push button"), ("Options", "push button"),
                           ("Quit", "push button")]:
            self.assertIsNotNone(self.control(name, role))
        # A combo box is its label; what it holds is its value, not its name.
        names = [a.name for a in descendants(self.window) if a.getRoleName() == "combo box"]
        self.assertEqual(names, ["Winner", "Loser"])

    @staticmethod
    def focus_window():
        window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Fragora$"], check=True,
                                   capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        return window_id

    def test_tab_from_time_reaches_quit_and_shift_tab_comes_back(self):
        self.set_check("Time", True)
        self.focus_window()
        self.control("Time", "check box").queryComponent().grabFocus()
        wait_for(lambda: self.focused() == "Time", "the focus on Time")

        forward = ["Time from", "Time to", "Weapon statistics", "Import", "Replay", "Options",
                   "Quit"]
        self.assertEqual(self.walk("Tab", len(forward)), forward)
        backward = list(reversed(forward[:-1])) + ["Time"]
        self.assertEqual(self.walk("shift+Tab", len(backward)), backward)
        self.set_check("Time", False)

    def focused(self):
        """The name of the control that holds the focus (a field inside a
        combo box or picker counts as that control)."""
        for accessible in descendants(self.window):
            if states(accessible).contains(pyatspi.STATE_FOCUSED):
                name = accessible.name
                if not name and accessible.parent is not None:
                    name = accessible.parent.name
                return name
        return None

    def walk(self, key, steps):
        reached = []
        for _ in range(steps):
            before = self.focused()
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
            reached.append(wait_for(lambda: (self.focused() or before) != before and self.focused(),
                                    "the focus to leave " + str(before), limit=20))
        return reached

    def test_a_run_is_heard_as_it_fills_the_bar_and_ends(self):
        heard = []

        def listen(event):
            heard.append((event.type, event.source.getRoleName(), event.source.name))
        events = ("object:property-change:accessible-value", "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(listen, *events)
        try:
            self.set_check("Time", True)
            # What a screen reader speaks without being asked: the bar's value as
            # it changes, and the notice the run ends with.
            wait_for(lambda: pump() or ("object:state-changed:showing", "notification", "Ready")
                     in heard, "the notice 'Ready'")
            values = [e for e in heard if e[0].startswith("object:property-change:accessible-value")
                      and e[1] == "progress bar"]
            self.assertTrue(values, "no value change of the progress bar was heard")
            bar = next(a for a in descendants(self.window) if a.getRoleName() == "progress bar")
            value = fresh(bar).queryValue()
            self.assertEqual(value.currentValue, value.maximumValue)
            self.assertGreater(value.maximumValue, value.minimumValue)
        finally:
            pyatspi.Registry.deregisterEventListener(listen, *events)
            self.set_check("Time", False)

    def test_escape_leaves_the_window_open_and_a_second_start_opens_none(self):
        self.focus_window()
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)
        second = self.session.start([PROGRAM], cwd=self.folder.name, env=self.environment)
        self.assertEqual(second.wait(timeout=LIMIT), 0)
        time.sleep(2)  # room for a window that should not come
        self.assertIsNone(self.program.poll(), "Escape ended the program")
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Fragora$"],
                                 capture_output=True, text=True).stdout.split()
        self.assertEqual(len(windows), 1)

    def test_every_cell_of_a_row_has_the_rows_colour(self):
        self.set_check("Time", False)
        for name in ("Weapon statistics", "Total"):
            table_object = self.control(name, "list")
            table = table_object.queryTable()
            wait_for(lambda: table.nRows > 0, name + " rows")
            area = table_object.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            failure = []

            def rows_agree():
                failure.clear()
                screen = self.session.pixels()
                for row in range(table.nRows):
                    colours = [cell_colour(screen, table.getAccessibleAt(row, column), area)
                               for column in range(table.nColumns)]
                    shown = [c for c in colours if c is not None]
                    if len(shown) < 2 or any(not close(c, shown[0]) for c in shown):
                        failure.append((name, row, colours))
                return not failure
            try:
                wait_for(rows_agree, "every cell of each row in one colour", limit=30)
            except AssertionError:
                self.fail("rows with cells in differing colours: %s" % failure)


def cell_colour(screen, cell, area):
    """The text colour of a cell on the screen (inside the list's `area`): its
    pixel farthest from the background; None for a cell with nothing shown."""
    if cell is None:
        return None
    x, y, width, height = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    left, top = max(x, area[0]) + 1, max(y, area[1]) + 1
    right = min(x + width, area[0] + area[2]) - 1
    bottom = min(y + height, area[1] + area[3]) - 1
    best, distance = None, 60
    for py in range(top, bottom):
        for px in range(left, right):
            colour = screen(px, py)
            d = sum(abs(a - b) for a, b in zip(colour, BACKGROUND))
            if d > distance:
                best, distance = colour, d
    return best


def close(a, b):
    return all(abs(x - y) <= 48 for x, y in zip(a, b))


if __name__ == "__main__":
    unittest.main(verbosity=2)
