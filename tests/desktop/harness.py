"""What the desktop scenarios share: the display and window manager, the simulator, the
editor they start, and the waits and xdotool calls they drive it with."""
import os
import queue
import re
import signal
import socket
import subprocess
import threading
import time

MAIN_TITLE = "ZX417 DSP Processor Editor"
EQ_TITLE = "Parametric EQ"  # the Out1 window: "Parametric EQ & Crossover: Out1"
ABOUT_TITLE = "About"
SCAN_TITLE = "Connect"  # the scan dialog, at start and when a link breaks
STORE_TITLE = "Store Preset"
STORE_NAME_TITLE = "Name"  # the preset name dialog a picked row opens
EXIT_TITLE = "Information"  # the exit question's title
PROCESS_TITLE = "Process"  # the progress window of long exchanges (the whole title)

CLIENT_HEIGHT = 641  # the main window's client area below its menu bar (app/TfmMain.cpp)
# Out1's PEQ block caption in the client area: the diagram group at (-20, 90), Out1's row at
# (590, 30) in it, the PEQ caption at (71, 8) size 46x16 in the row (app/BlockDiagram.*).
OUT1_PEQ_CENTRE = (-20 + 590 + 71 + 23, 90 + 30 + 8 + 8)
# Out5's row is four rows of 40 px lower; its name label at (428, 8) size 58x15 in the row.
OUT5_PEQ_CENTRE = (OUT1_PEQ_CENTRE[0], OUT1_PEQ_CENTRE[1] + 4 * 40)
OUT5_NAME_CENTRE = (-20 + 590 + 428 + 29, 90 + 30 + 4 * 40 + 8 + 7)
# InA's PEQ caption: its row at (45, 80), the caption at (310, 10) size 40x16 in the row.
INA_PEQ_CENTRE = (-20 + 45 + 310 + 20, 90 + 80 + 10 + 8)
# An EQ window's EQ Reset button: (632, 137), 105x26 (editors/eq/EqEditorWindow.cpp).
EQ_RESET_CENTRE = (632 + 52, 137 + 13)
# An EQ window's crossover frequency boxes: (108, 469) and (368, 469), 54x21.
EQ_HIGH_PASS_BOX = (108 + 27, 469 + 10)
EQ_LOW_PASS_BOX = (368 + 27, 469 + 10)
HIGH_PASS_CODE = 50  # channel, frequency code (low byte first), type
LOW_PASS_CODE = 49
# The answers of the dialogs that ask (dialogs/, editors/eq/TfmPeqRst.cpp).
PEQRST_OK = (41 + 45, 124 + 15)
PEQRST_CANCEL = (146 + 45, 124 + 15)
STORE_NAME_CANCEL = (140 + 45, 84 + 15)
CHANNEL_NAME_CANCEL = (300 - 130 + 45, 160 - 46 + 15)
# The Store button in the client area: (690, 10), 74x36 (app/TfmMain.cpp).
STORE_CENTRE = (690 + 37, 10 + 18)
# The gain boxes of Out1..Out6 in the client area: each strip's left edge, the strips at y 373,
# the box at (22, 232) size 72x22 in its strip (app/TfmMain_Strips.cpp).
OUT_STRIP_LEFTS = (314, 441, 568, 695, 822, 950)
GAIN_BOX_OFFSET = (22 + 36, 373 + 232 + 11)
OFFLINE_BUTTON = (1002 + 37, 10 + 18)  # the Online/Offline button's centre, in the client area
# Out2's COMP caption: Out2's row one pitch below Out1's, the caption at (190, 8) in the row.
OUT2_COMP_CENTRE = (-20 + 590 + 190 + 23, 90 + 30 + 40 + 8 + 8)
HELP_TITLE = "RS232 Protocal Code"  # the English help window

PEQ_CODE = 51  # channel, band, gain word, frequency word, Q, type, bypass
LEVELS_CODE = 64  # the meters' poll: sent only once the editor is online
DISCONNECT_CODE = 17  # sent by the exit question's OK before the editor quits
GAIN_CODE = 52  # channel, gain word (position + 280, low byte first)
OUT1 = 2  # channel index of Out1
OUT5 = 6
INA = 0
MENU_HIGHLIGHT = bytes((48, 140, 198))  # the highlighted menu bar item's face (Qt's Fusion)

# Bounds on the waits (each is polled; none is a sleep of its own).
START_S = 30.0  # the sanitizer build starts slowly
WINDOW_S = 5.0
FRAME_S = 3.0


class Failure(Exception):
    pass


def wait_for(what, timeout, poll=0.02):
    """Returns predicate's first true value within timeout seconds, else raises Failure."""
    description, predicate = what
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise Failure(f"{description} not within {timeout:g} s")
        time.sleep(poll)


def xdotool(*args):
    r = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


def visible_windows(title):
    """Ids of the mapped windows whose title contains title, in its case (xdotool's search
    ignores case, and the splash's title is the main window's in capitals)."""
    found = xdotool("search", "--onlyvisible", "--name", re.escape(title)).split()
    return [w for w in found if title in xdotool("getwindowname", w)]


def window_geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


class Simulator:
    """zx417-sim --frames on a thread that collects the frames it prints."""

    def __init__(self, program, address, log_path, extra=()):
        self.frames = queue.Queue()
        self.count = 0  # frames received so far
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen(
            [program, "--tcp", address, "--udp", "--frames", *extra],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.proc.stdout:
            self.log.write(line)
            parts = line.split()
            if parts[:1] == ["udp"]:
                self.ready.set()
            if parts[:1] == ["frame"] and len(parts) >= 3:
                self.count += 1
                payload = bytes.fromhex(parts[3]) if len(parts) > 3 else b""
                self.frames.put((int(parts[2], 16), payload))
        self.log.flush()

    def next_frame(self, code, timeout):
        """The next received frame with this code (earlier ones of other codes are dropped)."""
        return self._next_taken(lambda c: c == code, f"code {code}", timeout)[1]

    def next_frame_of(self, codes, timeout):
        """The code of the next received frame with one of these codes."""
        return self._next_taken(lambda c: c in codes, f"a code of {codes}", timeout)[0]

    def _next_taken(self, wanted, what, timeout):
        """The next received (code, payload) whose code is wanted; the frames before it are
        taken and dropped."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise Failure(f"no frame with {what} within {timeout:g} s")
            try:
                c, payload = self.frames.get(timeout=left)
            except queue.Empty:
                continue
            if wanted(c):
                return c, payload

    def drain(self):
        """The frames received and not yet taken, in order; they are taken."""
        taken = []
        while not self.frames.empty():
            taken.append(self.frames.get_nowait())
        return taken

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=10)
        self.thread.join(timeout=5)


class Desktop:
    def __init__(self, out):
        self.out = out
        self.display = False  # our Xvfb is up; nothing here talks to another display
        os.environ.pop("DISPLAY", None)
        self.procs = []  # started here, ended here by their PID

    def start(self, args, log_name):
        log = open(os.path.join(self.out, log_name), "w")
        p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)
        self.procs.append(p)
        return p

    def start_display(self):
        read_fd, write_fd = os.pipe()
        log = open(os.path.join(self.out, "xvfb.log"), "w")
        p = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_fd,))
        self.procs.append(p)
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            number = r.readline().strip()
        if not number:
            raise Failure("Xvfb did not start (see xvfb.log)")
        os.environ["DISPLAY"] = ":" + number
        self.display = True
        self.start(["openbox"], "openbox.log")
        wait_for(("the window manager", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout.count("window id")), WINDOW_S)

    def screenshot(self, name):
        if not self.display:
            return "none (no display)"
        path = os.path.join(self.out, name + ".png")
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        return path

    def end(self, p):
        """Ends one process started here, by its PID."""
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def stop(self):
        for p in reversed(self.procs):
            self.end(p)


def check_isolated():
    """Only loopback may be here: nothing the editor or the simulator sends leaves the host."""
    interfaces = sorted(name for _, name in socket.if_nameindex())
    if interfaces != ["lo"]:
        raise Failure(f"not in a private network namespace (interfaces: {interfaces})")


def addresses():
    """The editor's local address and the simulator's. With loopback alone the editor takes
    the host name's address for discovery (design decision 17); the simulator serves the
    next address of its /24, where the discovery broadcast to a.b.c.255 reaches it."""
    local = socket.gethostbyname(socket.gethostname())
    if not local.startswith("127."):
        raise Failure(f"the host name resolves to {local}, outside loopback")
    a, b, c, d = local.split(".")
    return local, f"{a}.{b}.{c}.{3 if d == '2' else 2}"


def windows_titled(*parts):
    """Ids of the mapped windows whose title holds every part."""
    found = xdotool("search", "--onlyvisible", "--name", re.escape(parts[0])).split()
    return [w for w in found if all(p in xdotool("getwindowname", w) for p in parts)]


def click_client(run, window, point):
    """A click at a point of a window's client area (the main window's under its menu bar)."""
    x, y = point
    if window == run.main:
        y += window_geometry(window)[1] - CLIENT_HEIGHT
    xdotool("mousemove", "--window", window, x, y, "click", "1")


def open_menu_item(run, rights, downs):
    """Opens the menu bar's first menu with a click, walks right to another menu and down to
    one of its items, and presses Return, as a keyboard user does. The first menu opens with
    no item highlighted, a menu reached with Right on its first item."""
    middle = (window_geometry(run.main)[1] - CLIENT_HEIGHT) // 2
    xdotool("windowactivate", "--sync", run.main)
    xdotool("mousemove", "--window", run.main, 12, middle, "click", "1")
    time.sleep(0.2)  # the menu opens
    keys = ["Right"] * rights + ["Down"] * downs + ["Return"]
    xdotool("key", "--delay", "50", *keys)


class Run:
    """The editor and the simulator of the scenarios, started and restarted here."""

    def __init__(self, desktop, build, out, sim_address):
        self.desktop, self.build, self.out, self.sim_address = desktop, build, out, sim_address
        self.sim = None
        self.editor = None
        self.main = None
        self.link_broken = None  # the scan dialog's picture while it says "Link Broken"
        self.starts = 0

    def editor_log(self):
        with open(os.path.join(self.out, f"zx417-{self.starts}.log")) as f:
            return f.read()

    def restart(self, sim_args=(), online=True, start_s=START_S):
        """A fresh simulator and a fresh editor; with online, waits (at most start_s) until
        the editor has read the simulator and its main window is found."""
        if self.editor:
            self.desktop.end(self.editor)
        if self.sim:
            self.sim.stop()
        self.starts += 1
        self.sim = Simulator(os.path.join(self.build, "zx417-sim"), self.sim_address,
                             os.path.join(self.out, f"sim-{self.starts}.log"), sim_args)
        wait_for(("the simulator", self.sim.ready.is_set), WINDOW_S)
        self.editor = self.desktop.start([os.path.join(self.build, "zx417")],
                                         f"zx417-{self.starts}.log")
        if not online:
            return
        # First the splash, then the main window and over it the scan dialog, which finds
        # the simulator and closes; the editor is online once it polls the levels.
        self.sim.next_frame(LEVELS_CODE, start_s)
        wait_for(("the scan dialog to close", lambda: not visible_windows(SCAN_TITLE)),
                 WINDOW_S)
        self.main = wait_for(("the main window", lambda: visible_windows(MAIN_TITLE)),
                             WINDOW_S)[0]
