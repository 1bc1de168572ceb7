#!/usr/bin/python3
"""The editor under a real desktop: Xvfb, the openbox window manager and the processor
simulator, driven with xdotool as a user would. Keyboard focus and window activation
differ offscreen and without a window manager; these scenarios check them where users
meet them:
  eq-keys     a click on Out1's PEQ block opens its EQ window, and the arrow keys pressed
              at once step the band; the simulator must receive those PEQ frames;
  typed-once  a frequency typed into Out1's high-pass box, then its low-pass box, taken with
              Return and left with Tab reaches the simulator once (leaving the box had sent
              it again);
  enter-about the About box (the menu bar's last item) closes on Enter;
  preset-tab  in the Store Preset list, Tab leaves the list for Cancel and Enter presses it
              (the list's Tab had walked its cells, so Enter picked a preset);
  exit-on-ok  the exit question starts each showing on OK: Tab and Enter press Cancel the
              second time too (the focus had stayed on Cancel, where Tab then led to OK);
  own-questions a window's own question (EQ Reset in Out5's and InA's EQ windows, the
              preset name over the Store Preset list, a channel's name from the diagram):
              after Cancel or OK the window that asked is active and on top (the EQ reset
              question had brought the main window up over its EQ window);
  editor-back an editor window minimised (Out1's EQ, Out2's compressor) comes back from its
              block on the diagram: mapped, not hidden, active (it had stayed minimised);
  help-escape the RS-232 help window, opened from the Help menu, closes on Escape;
  link-closed the simulator stops: the scan dialog comes back at once, not after the
              link's re-sends, and says "Link Broken" (its picture is kept to compare);
  read-closed a new start against a simulator that closes the connection during the full
              read: the scan dialog still says "Link Broken" once the Ethernet attempt's
              watchdog has run out (it must not step on to "No Device found.");
  exit-slow   a simulator that answers every frame 600 ms late: gains typed into six strips
              just before Exit (close box, Return in the question) all reach it, and then
              the disconnect, before the editor quits (Exit had closed the link 300 ms
              after the question, dropping most of them);
  download-close a unit download from a simulator that answers 400 ms late: the main
              window's close button and Alt+F4 while the progress window shows open no
              question (it had opened under the progress window, out of reach), and every
              block of the download reaches the simulator;
  exit-return the simulator stops 50-300 ms before Return is pressed in the exit question
              ("Are you sure to quit ?"): the editor quits all the same.
Runs only inside a private network namespace with loopback alone (tools/test starts it
with unshare -rn). Prints PASS/FAIL per scenario; exits non-zero on any failure. On a
failure it saves a screenshot into the output folder. Named scenarios run alone (read-closed
needs link-closed before it).

usage: desktop_check.py BUILD_DIR OUT_DIR [SCENARIO ...]
"""
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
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
# The link re-sends for about 7 s before it gives up; a closed connection must end it well
# before that.
LINK_BROKEN_S = 3.5
# The scan's watchdog for an Ethernet attempt (dialogs/TfmNetwork.h) and the judgement after it.
NET_WATCHDOG_S = 2.0 + 0.1
CLOSE_AFTER_FRAMES = 25  # the simulator closes during the full read: 13 blocks follow the handshake
# How long before Return in the exit question the simulator stops (the link-broken report came
# 20-30 ms after a close).
EXIT_DELAYS_S = (0.05, 0.15, 0.3)
QUIT_S = 10.0
SLOW_REPLY_MS = 600  # exit-slow: the simulator answers each frame this late
# exit-slow: the gains typed (dB) into Out1..Out6, and the handshake and full read, which
# take about 20 slow replies before the editor is online.
SLOW_GAINS_DB = (-1.0, -2.0, -3.0, -4.0, -5.0, -6.0)
SLOW_START_S = START_S + 20 * SLOW_REPLY_MS / 1000
SLOW_QUIT_S = 30.0  # the six gains and the polls among them take about 5 s
KEY_NAMES = {"-": "minus", ".": "period", "/": "slash", "_": "underscore"}  # X key names
DOWNLOAD_CODE = 37  # one 50-byte block of a stored preset
LATE_REPLY_MS = 400  # download-close: the simulator answers each frame this late
DOWNLOAD_RECORDS = (3, 9)  # the presets of the unit file downloaded
BLOCKS_PER_RECORD = 12
UNIT_TAG = b"***ZX417V010****"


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
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise Failure(f"no frame with code {code} within {timeout:g} s")
            try:
                c, payload = self.frames.get(timeout=left)
            except queue.Empty:
                continue
            if c == code:
                return payload

    def next_frame_of(self, codes, timeout):
        """The code of the next received frame with one of these codes."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise Failure(f"no frame with a code of {codes} within {timeout:g} s")
            try:
                c, _ = self.frames.get(timeout=left)
            except queue.Empty:
                continue
            if c in codes:
                return c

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


def scenario_eq_keys(run):
    sim, main = run.sim, run.main
    sim.drain()
    x, y = OUT1_PEQ_CENTRE
    menu_height = window_geometry(main)[1] - CLIENT_HEIGHT
    xdotool("mousemove", "--window", main, x, y + menu_height, "click", "1")
    eq = wait_for(("Out1's EQ window", lambda: visible_windows(EQ_TITLE)), WINDOW_S)[0]
    wait_for(("the EQ window to be active", lambda: xdotool("getactivewindow") == eq), WINDOW_S)

    def press(key):
        xdotool("key", key)
        p = sim.next_frame(PEQ_CODE, FRAME_S)
        if len(p) < 6 or p[0] != OUT1:
            raise Failure(f"{key}: PEQ frame {p.hex()} is not for Out1")
        return p[1], p[2] | p[3] << 8, p[4] | p[5] << 8  # band, gain, frequency

    # Each key at once, each checked against the frame before it: Up raises the band's gain
    # one step, Right its frequency, Down and Left take them back.
    band, gain, freq = press("Up")
    steps = [("Right", gain, freq + 1), ("Down", gain - 1, freq + 1), ("Left", gain - 1, freq)]
    for key, want_gain, want_freq in steps:
        got = press(key)
        if got != (band, want_gain, want_freq):
            raise Failure(f"{key}: band/gain/frequency {got}, expected "
                          f"{(band, want_gain, want_freq)}")
    return f"PEQ frames for Out1 band {band}: gain {gain}, freq {freq + 1}, gain {gain - 1}, " \
           f"freq {freq}"


def scenario_typed_once(run):
    sim = run.sim
    xdotool("windowactivate", "--sync", run.main)
    click_client(run, run.main, OUT1_PEQ_CENTRE)
    eq = wait_for(("Out1's EQ window", lambda: windows_titled(EQ_TITLE, "Out1")), WINDOW_S)[0]
    wait_for(("the EQ window to be active", lambda: xdotool("getactivewindow") == eq), WINDOW_S)
    sent = []
    for box, typed, code in ((EQ_HIGH_PASS_BOX, "80", HIGH_PASS_CODE),
                             (EQ_LOW_PASS_BOX, "12k", LOW_PASS_CODE)):
        sim.drain()
        click_client(run, eq, box)
        xdotool("key", "ctrl+a")
        xdotool("type", typed)
        xdotool("key", "Return", "Tab")
        # Frames reach the simulator in the order sent: a second one, handed over at Tab,
        # comes before the second level poll after the first.
        got = []

        def two_polls():
            got.extend(sim.drain())
            codes = [c for c, _ in got]
            return code in codes and codes[codes.index(code):].count(LEVELS_CODE) >= 2

        wait_for((f"two level polls after {typed}", two_polls), FRAME_S)
        frames = [p.hex() for c, p in got if c == code]
        if len(frames) != 1:
            raise Failure(f"{typed} taken with Return and left with Tab: frames {frames}")
        sent.append(f"{typed}: {frames[0]}")
    run.desktop.screenshot("typed-once")  # both boxes show what Return left in them
    return "one frame each, " + "; ".join(sent)


def highlighted_span(window, y):
    """The first and last x of the menu bar's highlight colour on row y of the window."""
    width = window_geometry(window)[0]
    ppm = subprocess.run(["import", "-window", window, "-crop", f"{width}x1+0+{y}", "+repage",
                          "-depth", "8", "ppm:-"], capture_output=True).stdout
    # P6 header: magic, width, height, maximum, each followed by one whitespace byte.
    fields = ppm.split(maxsplit=4)
    if len(fields) < 5 or fields[0] != b"P6":
        return None
    pixels = fields[4]
    xs = [x for x in range(len(pixels) // 3) if pixels[3 * x:3 * x + 3] == MENU_HIGHLIGHT]
    return (xs[0], xs[-1]) if xs else None


def scenario_enter_about(run):
    main = run.main
    # About is the last item of the menu bar, where it has no menu of its own: open the first
    # menu with a click at the bar's left end, walk right to About with the keyboard, then
    # click the highlighted item (Enter on the bar opens only menus).
    middle = (window_geometry(main)[1] - CLIENT_HEIGHT) // 2
    xdotool("mousemove", "--window", main, 12, middle, "click", "1")
    xdotool("key", "Right", "Right", "Right", "Right")
    left, right = wait_for(("About highlighted on the menu bar",
                            lambda: highlighted_span(main, middle)), WINDOW_S)
    if left < 100:
        raise Failure(f"the highlight on the menu bar is at x {left}..{right}, not on About")
    xdotool("mousemove", "--window", main, (left + right) // 2, middle, "click", "1")
    about = wait_for(("the About box", lambda: visible_windows(ABOUT_TITLE)), WINDOW_S)[0]
    wait_for(("the About box to be active", lambda: xdotool("getactivewindow") == about),
             WINDOW_S)
    xdotool("key", "Return")
    wait_for(("the About box to close on Enter", lambda: not visible_windows(ABOUT_TITLE)),
             WINDOW_S)
    return "Enter closed the About box"


def scenario_preset_tab(run):
    main = run.main
    x, y = STORE_CENTRE
    menu_height = window_geometry(main)[1] - CLIENT_HEIGHT
    xdotool("mousemove", "--window", main, x, y + menu_height, "click", "1")
    store = wait_for(("the Store Preset list", lambda: visible_windows(STORE_TITLE)), WINDOW_S)[0]
    wait_for(("the list to be active", lambda: xdotool("getactivewindow") == store), WINDOW_S)
    xdotool("key", "Down", "Tab", "Return")
    wait_for(("Tab and Enter to press Cancel", lambda: not visible_windows(STORE_TITLE)), WINDOW_S)
    if visible_windows(STORE_NAME_TITLE):
        raise Failure("Enter picked a preset: Tab stayed in the list")
    return "Down, Tab and Enter closed the list by its Cancel button"


def scenario_exit_on_ok(run):
    sim, main = run.sim, run.main
    for showing in (1, 2):
        xdotool("windowactivate", "--sync", main)
        xdotool("key", "alt+F4")  # the window manager's close
        box = wait_for(("the exit question", lambda: visible_windows(EXIT_TITLE)), WINDOW_S)[0]
        wait_for(("the exit question to be active", lambda: xdotool("getactivewindow") == box),
                 WINDOW_S)
        # From OK, Tab leads to Cancel; from a Cancel left focused, it would lead to OK.
        sim.drain()
        xdotool("key", "Tab", "Return")
        wait_for((f"Tab and Enter to close the exit question (showing {showing})",
                  lambda: not visible_windows(EXIT_TITLE)), WINDOW_S)
        # Cancelled, the editor goes on polling the levels; OK would have disconnected first.
        polls = 0
        while polls < 2:
            code = sim.next_frame_of((LEVELS_CODE, DISCONNECT_CODE), FRAME_S)
            if code == DISCONNECT_CODE:
                raise Failure(f"Tab and Enter pressed OK at showing {showing}: the focus had "
                              "not started on OK")
            polls += 1
    return "both showings started on OK: Tab and Enter cancelled each"


def windows_titled(*parts):
    """Ids of the mapped windows whose title holds every part."""
    found = xdotool("search", "--onlyvisible", "--name", re.escape(parts[0])).split()
    return [w for w in found if all(p in xdotool("getwindowname", w) for p in parts)]


def stacking():
    """The window manager's windows from bottom to top, as xdotool names them."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                         text=True).stdout
    return [str(int(w, 16)) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def click_client(run, window, point):
    """A click at a point of a window's client area (the main window's under its menu bar)."""
    x, y = point
    if window == run.main:
        y += window_geometry(window)[1] - CLIENT_HEIGHT
    xdotool("mousemove", "--window", window, x, y, "click", "1")


def describe(window):
    return f"{window} \"{xdotool('getwindowname', window)}\"" if window else "none"


# A window's own question, one row a case: the window that asks (opened from the main
# window's client area, or the main window itself), how it asks (a click in its client area,
# or keys), the question's title, the answer clicked in it, and the channel whose EQ the
# answer resets (None: nothing is sent).
QUESTION_CASES = [
    {"what": "Out5's EQ Reset, Cancel", "opens": OUT5_PEQ_CENTRE, "asker": (EQ_TITLE, "Out5"),
     "asks": EQ_RESET_CENTRE, "question": "Information", "answer": PEQRST_CANCEL, "resets": None},
    {"what": "Out5's EQ Reset, OK", "opens": OUT5_PEQ_CENTRE, "asker": (EQ_TITLE, "Out5"),
     "asks": EQ_RESET_CENTRE, "question": "Information", "answer": PEQRST_OK, "resets": OUT5},
    {"what": "InA's EQ Reset, OK", "opens": INA_PEQ_CENTRE, "asker": (EQ_TITLE, "InA"),
     "asks": EQ_RESET_CENTRE, "question": "Information", "answer": PEQRST_OK, "resets": INA},
    {"what": "Out5's channel name, Cancel", "opens": None, "asker": (MAIN_TITLE,),
     "asks": OUT5_NAME_CENTRE, "question": "Channel Name", "answer": CHANNEL_NAME_CANCEL,
     "resets": None},
    # Last: the list stays open (modal) after the name's Cancel.
    {"what": "the preset name over Store Preset, Cancel", "opens": STORE_CENTRE,
     "asker": (STORE_TITLE,), "asks": ("Down", "Return"), "question": STORE_NAME_TITLE,
     "answer": STORE_NAME_CANCEL, "resets": None},
]


def scenario_own_questions(run):
    sim = run.sim
    opened = []
    for number, case in enumerate(QUESTION_CASES, 1):
        what = case["what"]
        xdotool("windowactivate", "--sync", run.main)
        if case["opens"]:
            click_client(run, run.main, case["opens"])
        asker = wait_for((f"{what}: the window that asks",
                          lambda: windows_titled(*case["asker"])), WINDOW_S)[0]
        if asker not in opened and asker != run.main:
            opened.append(asker)
        wait_for((f"{what}: {describe(asker)} to be active",
                  lambda: xdotool("getactivewindow") == asker), WINDOW_S)
        if isinstance(case["asks"][0], str):
            xdotool("key", *case["asks"])
        else:
            click_client(run, asker, case["asks"])
        question = wait_for((f"{what}: the question", lambda: windows_titled(case["question"])),
                            WINDOW_S)[0]
        wait_for((f"{what}: the question to be active",
                  lambda: xdotool("getactivewindow") == question), WINDOW_S)
        sim.drain()
        click_client(run, question, case["answer"])
        wait_for((f"{what}: the question to close",
                  lambda: not windows_titled(case["question"])), WINDOW_S)
        try:
            wait_for(("", lambda: xdotool("getactivewindow") == asker
                      and stacking()[-1:] == [asker]), WINDOW_S)
        except Failure:
            top = stacking()[-1:]
            raise Failure(f"{what}: after the answer {describe(xdotool('getactivewindow'))} is "
                          f"active and {describe(top[0] if top else '')} on top, not the window "
                          f"that asked, {describe(asker)}")
        run.desktop.screenshot(f"own-questions-{number}")  # the window that asked, on top
        if case["resets"] is not None:
            p = sim.next_frame(PEQ_CODE, FRAME_S)
            if p[:1] != bytes((case["resets"],)):
                raise Failure(f"{what}: the reset's PEQ frame {p.hex()} names another channel")
    # What was opened here is closed again, so that later scenarios start as before.
    for window in reversed(opened):
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "Escape" if window in windows_titled(STORE_TITLE) else "alt+F4")
        wait_for(("the windows opened here to close",
                  lambda: window not in xdotool("search", "--onlyvisible", "--name", "").split()),
                 WINDOW_S)
    return f"{len(QUESTION_CASES)} questions: each window that asked was active and on top " \
           "after the answer"


def net_wm_state(window):
    return subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True,
                          text=True).stdout


def is_viewable(window):
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    return "Map State: IsViewable" in out


def is_minimised(window):
    return "_NET_WM_STATE_HIDDEN" in net_wm_state(window) and not is_viewable(window)


# An editor window, one row a case: what it is, its block on the diagram, its title's parts.
EDITOR_BACK_CASES = [
    {"what": "Out1's EQ window", "block": OUT1_PEQ_CENTRE, "title": (EQ_TITLE, "Out1")},
    {"what": "Out2's compressor", "block": OUT2_COMP_CENTRE, "title": ("Compressor", "Out2")},
]


def scenario_editor_back(run):
    for number, case in enumerate(EDITOR_BACK_CASES, 1):
        what = case["what"]
        xdotool("windowactivate", "--sync", run.main)
        click_client(run, run.main, case["block"])
        editor = wait_for((f"{what}", lambda: windows_titled(*case["title"])), WINDOW_S)[0]
        wait_for((f"{what} to be active", lambda: xdotool("getactivewindow") == editor), WINDOW_S)
        xdotool("windowminimize", "--sync", editor)
        wait_for((f"{what} to be minimised", lambda: is_minimised(editor)), WINDOW_S)
        xdotool("windowactivate", "--sync", run.main)
        click_client(run, run.main, case["block"])
        try:
            wait_for(("", lambda: is_viewable(editor)
                      and "_NET_WM_STATE_HIDDEN" not in net_wm_state(editor)
                      and xdotool("getactivewindow") == editor), WINDOW_S)
        except Failure:
            raise Failure(f"{what} did not come back from its block: viewable "
                          f"{is_viewable(editor)}, state {net_wm_state(editor).strip()!r}, "
                          f"active {describe(xdotool('getactivewindow'))}")
        if stacking()[-1:] != [editor]:
            raise Failure(f"{what} came back under {describe(stacking()[-1])}")
        run.desktop.screenshot(f"editor-back-{number}")
        xdotool("key", "alt+F4")
        wait_for((f"{what} to close", lambda: not is_viewable(editor)), WINDOW_S)
    return f"{len(EDITOR_BACK_CASES)} minimised editors came back from their blocks: " \
           "mapped, not hidden, active and on top"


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


def scenario_help_escape(run):
    open_menu_item(run, 3, 0)  # File, Setting, Language, Help: its first item
    help_window = wait_for(("the RS-232 help window", lambda: windows_titled(HELP_TITLE)),
                           WINDOW_S)[0]
    wait_for(("the help window to be active",
              lambda: xdotool("getactivewindow") == help_window), WINDOW_S)
    time.sleep(0.5)  # its first paint lays out the whole table
    run.desktop.screenshot("help-escape")
    xdotool("key", "Escape")
    wait_for(("Escape to close the help window", lambda: not windows_titled(HELP_TITLE)),
             WINDOW_S)
    return "Escape closed the RS-232 help window"


def dialog_picture(window):
    """The upper part of a dialog as pixels: the scan dialog's text, step and progress bar,
    without the buttons (whose focus mark may move)."""
    width, height = window_geometry(window)
    return subprocess.run(["import", "-window", window, "-crop", f"{width}x{height * 3 // 5}+0+0",
                           "+repage", "-depth", "8", "ppm:-"], capture_output=True).stdout


def settled_picture(window, settle=0.3):
    """The dialog's picture once it has stayed the same for settle seconds, else None."""
    first = dialog_picture(window)
    time.sleep(settle)
    return first if first and dialog_picture(window) == first else None


def scenario_link_closed(run):
    if visible_windows(SCAN_TITLE):
        raise Failure("the scan dialog is open before the link ends")
    start = time.monotonic()
    run.sim.stop()
    scan = wait_for(("the scan dialog (Link Broken)", lambda: visible_windows(SCAN_TITLE)),
                    LINK_BROKEN_S)[0]
    shown = time.monotonic() - start
    # This link had long been connected: nothing is left to change the report, so its
    # picture is the one of "Link Broken" that the next scenario compares with.
    run.link_broken = wait_for(("the scan dialog to settle", lambda: settled_picture(scan)),
                               WINDOW_S)
    run.desktop.screenshot("link-broken")
    return f"the scan dialog showed {shown:.2f} s after the simulator stopped"


def scenario_read_closed(run):
    if not run.link_broken:
        raise Failure("no picture of \"Link Broken\" from link-closed to compare with")
    run.restart(("--close-after", str(CLOSE_AFTER_FRAMES)), online=False)
    wait_for(("the simulator to close during the read",
              lambda: run.sim.count >= CLOSE_AFTER_FRAMES), START_S)
    closed = time.monotonic()
    scan = wait_for(("the scan dialog", lambda: visible_windows(SCAN_TITLE)), WINDOW_S)[0]
    wait_for(("the scan dialog to say \"Link Broken\"",
              lambda: dialog_picture(scan) == run.link_broken), WINDOW_S)
    # What is checked is that nothing happens: wait out the watchdog of the attempt that
    # connected (it was started before the close), then look again.
    time.sleep(max(0.0, closed + NET_WATCHDOG_S + 1.0 - time.monotonic()))
    if not visible_windows(SCAN_TITLE):
        raise Failure("the scan dialog closed by itself")
    if dialog_picture(scan) != run.link_broken:
        raise Failure("the scan dialog changed after the watchdog's period: it no longer says "
                      "\"Link Broken\"")
    run.desktop.screenshot("read-closed")
    if "Recursive call detected" in run.editor_log():
        raise Failure("the scan dialog was run modally a second time (see zx417.log)")
    return (f"after {time.monotonic() - closed:.1f} s the scan dialog still says "
            f"\"Link Broken\"")


def type_slow_gains(run):
    """A fresh editor on a simulator that answers each frame SLOW_REPLY_MS late, and the
    SLOW_GAINS_DB typed into the output strips' gain boxes; when the typing ended."""
    run.restart(("--delay", str(SLOW_REPLY_MS)), start_s=SLOW_START_S)
    xdotool("windowactivate", "--sync", run.main)
    run.sim.drain()
    dx, dy = GAIN_BOX_OFFSET
    for left, db in zip(OUT_STRIP_LEFTS, SLOW_GAINS_DB):
        click_client(run, run.main, (left + dx, dy))
        # Key by key: xdotool's type finds no keys for these characters under Xvfb.
        keys = [KEY_NAMES.get(c, c) for c in f"{db:.1f}"]
        xdotool("key", "ctrl+a", *keys, "Return")
    return time.monotonic()


def check_gains_then_disconnect(frames, closing):
    """Every typed gain, then the disconnect, among the frames the simulator received."""
    last_gain = {}  # channel: (index of the frame, gain word)
    for i, (c, p) in enumerate(frames):
        if c == GAIN_CODE and len(p) >= 3:
            last_gain[p[0]] = (i, p[1] | p[2] << 8)
    disconnects = [i for i, (c, _) in enumerate(frames) if c == DISCONNECT_CODE]
    missing = []
    for out, db in enumerate(SLOW_GAINS_DB):
        channel, word = OUT1 + out, round(db * 10) + 280
        if last_gain.get(channel, (0, None))[1] != word:
            missing.append(f"Out{out + 1} {db:.1f} dB")
    if missing:
        raise Failure(f"{len(missing)} of {len(SLOW_GAINS_DB)} gains typed before {closing} "
                      f"never reached the simulator: {', '.join(missing)}")
    if not disconnects:
        raise Failure("the disconnect never reached the simulator")
    if disconnects[-1] < max(i for i, _ in last_gain.values()):
        raise Failure("the disconnect reached the simulator before the last gain")


def progress_window_visible():
    # By its whole title: the main window's title holds "Process" too.
    return any(xdotool("getwindowname", w) == PROCESS_TITLE
               for w in visible_windows(PROCESS_TITLE))


def progress_window_shown(run, shot):
    """True when the progress window is on screen; its first picture is kept as shot."""
    if not progress_window_visible():
        return False
    time.sleep(0.2)  # its first paint
    run.desktop.screenshot(shot)
    return True


def scenario_offline_slow(run):
    typed = type_slow_gains(run)
    click_client(run, run.main, OFFLINE_BUTTON)
    # The gains take seconds to go out, the progress window says so; then the link closes.
    progress_seen = False
    end = time.monotonic() + SLOW_QUIT_S
    received = []
    while not any(c == DISCONNECT_CODE for c, _ in received) or progress_window_visible():
        if time.monotonic() >= end:
            raise Failure("the link did not close after Offline")
        progress_seen = progress_seen or progress_window_shown(run, "offline-slow-progress")
        received += run.sim.drain()
        time.sleep(0.05)
    closed_s = time.monotonic() - typed
    time.sleep(1.0)  # a report of unconfirmed changes would show by now
    check_gains_then_disconnect(received + run.sim.drain(), "Offline")
    if not progress_seen:
        raise Failure("no progress window while the gains went out")
    questions = [w for w in visible_windows(EXIT_TITLE) if w != run.main]
    if questions:
        raise Failure("a report showed after a clean Offline: every change was confirmed")
    run.desktop.screenshot("offline-slow")
    return (f"all {len(SLOW_GAINS_DB)} gains, then the disconnect, reached the simulator; the "
            f"link closed {closed_s:.1f} s after the last gain was typed, with no report")


def scenario_exit_slow(run):
    typed = type_slow_gains(run)
    xdotool("key", "alt+F4")
    question = wait_for(("the exit question", lambda: visible_windows(EXIT_TITLE)), WINDOW_S)[0]
    wait_for(("the exit question to be active", lambda: xdotool("getactivewindow") == question),
             WINDOW_S)
    xdotool("key", "Return")
    # The gains take seconds to go out: the progress window says so meanwhile.
    progress_seen = False
    end = time.monotonic() + SLOW_QUIT_S
    while run.editor.poll() is None:
        if time.monotonic() >= end:
            raise Failure("the editor stayed open after Return")
        progress_seen = progress_seen or progress_window_shown(run, "exit-slow-progress")
        time.sleep(0.05)
    code = run.editor.returncode
    run.editor = None
    if code != 0:
        raise Failure(f"the editor ended with {code} (see zx417-{run.starts}.log)")
    quit_s = time.monotonic() - typed
    time.sleep(0.1)  # the simulator prints a frame within 20 ms of its arrival
    check_gains_then_disconnect(run.sim.drain(), "Exit")
    if not progress_seen:
        raise Failure("no progress window while the gains went out")
    return (f"all {len(SLOW_GAINS_DB)} gains, then the disconnect, reached the simulator; the "
            f"editor quit {quit_s:.1f} s after the last gain was typed")


def unit_file_bytes():
    """A whole-unit file as the editor writes it, with DOWNLOAD_RECORDS stored: the tag, the
    information block, then per preset its number, its image bytes 0..608 (byte 0 the stored
    marker) or 610 'd' bytes, and CR LF."""
    out = bytearray(UNIT_TAG) + bytes(19)
    for n in range(1, 31):
        if n in DOWNLOAD_RECORDS:
            out += bytes((n, 0xFF)) + bytes(608)
        else:
            out += b"d" * 610
        out += b"\r\n"
    return bytes(out)


def click_close_button(window):
    """A click on the window manager's close button, at the right end of the title bar above
    the window's client area (xwininfo gives the client's place on the screen; xdotool's
    geometry counts the frame twice)."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    width = int(re.search(r"Width:\s+(\d+)", info).group(1))
    extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True).stdout
    _, right, title, _ = (int(v) for v in re.findall(r"\d+", extents.split("=", 1)[1]))
    xdotool("mousemove", left + width + right - 10, top - title // 2, "click", "1")


def question_windows(run):
    return [w for w in visible_windows(EXIT_TITLE) if w != run.main]


def scenario_download_close(run):
    path = os.path.abspath(os.path.join(run.out, "home", "download.unt"))
    with open(path, "wb") as f:
        f.write(unit_file_bytes())
    run.restart(("--delay", str(LATE_REPLY_MS)), start_s=START_S + 20 * LATE_REPLY_MS / 1000)
    open_menu_item(run, 0, 4)  # File: Open, Save, Upload, Download
    chooser = wait_for(("the file chooser", lambda: xdotool("getactivewindow") != run.main
                        and xdotool("getactivewindow")), WINDOW_S)
    xdotool("key", "ctrl+a")
    xdotool("key", "--delay", "20", *[KEY_NAMES.get(c, c) for c in path])
    xdotool("key", "Return")
    wait_for(("the file chooser to close", lambda: xdotool("getactivewindow") != chooser),
             WINDOW_S)
    wait_for(("the progress window", progress_window_visible), WINDOW_S)
    run.sim.next_frame(DOWNLOAD_CODE, FRAME_S)  # the download is under way
    run.desktop.screenshot("download-close-progress")
    # The user closes the main window while the progress window runs: its close button, then
    # Alt+F4 on it.
    for how in ("close button", "alt+F4"):
        if how == "close button":
            click_close_button(run.main)
        else:
            xdotool("windowactivate", run.main)
            time.sleep(0.2)
            xdotool("key", "alt+F4")
        time.sleep(1.0)  # a question would show by now
        if question_windows(run):
            run.desktop.screenshot("download-close-question")
            raise Failure(f"the {how} opened a question while the progress window ran")
        if not progress_window_visible():
            raise Failure(f"the progress window went away after the {how}")
    run.desktop.screenshot("download-close-refused")
    blocks = 1  # the first block was taken above
    end = time.monotonic() + 2 * len(DOWNLOAD_RECORDS) * BLOCKS_PER_RECORD * LATE_REPLY_MS / 1000 \
        + WINDOW_S
    while progress_window_visible():
        if time.monotonic() >= end:
            raise Failure("the download did not end")
        blocks += sum(1 for c, _ in run.sim.drain() if c == DOWNLOAD_CODE)
        time.sleep(0.05)
    time.sleep(0.2)
    blocks += sum(1 for c, _ in run.sim.drain() if c == DOWNLOAD_CODE)
    want = len(DOWNLOAD_RECORDS) * BLOCKS_PER_RECORD
    if blocks != want:
        raise Failure(f"{blocks} of {want} blocks of the download reached the simulator")
    if question_windows(run):
        raise Failure("a question showed once the download ended")
    return (f"no question while the progress window ran (close button, Alt+F4); all {want} "
            "blocks reached the simulator")


def scenario_exit_return(run):
    for delay in EXIT_DELAYS_S:
        run.restart()
        xdotool("windowactivate", "--sync", run.main)
        wait_for(("the main window to be active", lambda: xdotool("getactivewindow") == run.main),
                 WINDOW_S)
        xdotool("key", "alt+F4")
        question = wait_for(("the exit question", lambda: visible_windows(EXIT_TITLE)),
                            WINDOW_S)[0]
        wait_for(("the exit question to be active",
                  lambda: xdotool("getactivewindow") == question), WINDOW_S)
        run.sim.stop()
        time.sleep(delay)  # the user's reaction: the link ends this long before Return
        xdotool("key", "Return")
        try:
            code = run.editor.wait(timeout=QUIT_S)
        except subprocess.TimeoutExpired:
            raise Failure(f"the editor stayed open after Return, {delay:g} s after the link "
                          "closed")
        run.editor = None
        if code != 0:
            raise Failure(f"the editor ended with {code} (see zx417.log)")
    return "Return quit the editor with the link closing " + ", ".join(
        f"{d * 1000:.0f}" for d in EXIT_DELAYS_S) + " ms before it"


SCENARIOS = [
    ("eq-keys", scenario_eq_keys),
    ("typed-once", scenario_typed_once),
    ("enter-about", scenario_enter_about),
    ("preset-tab", scenario_preset_tab),
    ("exit-on-ok", scenario_exit_on_ok),
    ("own-questions", scenario_own_questions),
    ("editor-back", scenario_editor_back),
    ("help-escape", scenario_help_escape),
    ("link-closed", scenario_link_closed),
    ("read-closed", scenario_read_closed),
    ("offline-slow", scenario_offline_slow),
    ("download-close", scenario_download_close),
    ("exit-slow", scenario_exit_slow),
    ("exit-return", scenario_exit_return),  # last: the editor quits
]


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


def main():
    names = [name for name, _ in SCENARIOS]
    if len(sys.argv) < 3 or any(a not in names for a in sys.argv[3:]):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        print("scenarios: " + " ".join(names), file=sys.stderr)
        return 2
    build, out = sys.argv[1], sys.argv[2]
    chosen = set(sys.argv[3:]) or set(names)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    home = os.path.join(out, "home")  # fresh user settings
    os.makedirs(home)
    os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                      XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb")
    os.chmod(home, 0o700)
    # As tools/test runs it: the exit scenario reads the editor's exit code, and system
    # libraries (D-Bus) leave allocations behind at exit that are not the editor's.
    os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1")
    desktop = Desktop(out)
    run = None
    failed = 0
    try:
        check_isolated()
        local, sim_address = addresses()
        desktop.start_display()
        run = Run(desktop, build, out, sim_address)
        run.restart()
        print(f"desktop: editor at {local} online with the simulator at {sim_address}")
    except Failure as e:
        print(f"FAIL start: {e}")
        print(f"  screenshot: {desktop.screenshot('start')}")
        failed = 1
    if not failed:
        for name, scenario in SCENARIOS:
            if name not in chosen:
                continue
            try:
                print(f"PASS {name}: {scenario(run)}")
            except Failure as e:
                failed += 1
                print(f"FAIL {name}: {e}")
                print(f"  screenshot: {desktop.screenshot(name)}")
            # A sanitizer report ends the program: that fails the run too.
            if run.editor and run.editor.poll() is not None:
                failed += 1
                print(f"FAIL editor: it ended with {run.editor.returncode} during {name} "
                      f"(see zx417-{run.starts}.log)")
                run.editor = None
    if run and run.sim:
        run.sim.stop()
    desktop.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
