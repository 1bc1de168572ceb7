"""Scenarios of Offline, Exit and the main window's close while frames still wait: every
frame reaches the simulator, and no question opens out of reach."""
import os
import re
import subprocess
import time

from harness import (
    click_client,
    DISCONNECT_CODE,
    EXIT_TITLE,
    Failure,
    FRAME_S,
    GAIN_BOX_OFFSET,
    GAIN_CODE,
    OFFLINE_BUTTON,
    open_menu_item,
    OUT1,
    OUT_STRIP_LEFTS,
    PROCESS_TITLE,
    START_S,
    visible_windows,
    wait_for,
    WINDOW_S,
    xdotool,
)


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
