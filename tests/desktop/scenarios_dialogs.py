"""Scenarios of the window manager's close (the title bar's close box, Alt+F4) on the progress
window of a chain and on a dialog left with a choice not set."""
import time

from harness import (
    click_client,
    Failure,
    GAIN_BOX_OFFSET,
    GAIN_CODE,
    OUT_STRIP_LEFTS,
    PROCESS_TITLE,
    START_S,
    visible_windows,
    wait_for,
    WINDOW_S,
    xdotool,
)
from scenarios_closing import (
    click_close_button,
    KEY_NAMES,
    progress_window_visible,
)

COPY_TITLE = "Channel Copy"
LINK_TITLE = "Link Selection"
# The main window's Link and Copy buttons: (846, 10) and (924, 10), 74x36 (app/TfmMain.cpp).
LINK_CENTRE = (846 + 37, 10 + 18)
COPY_CENTRE = (924 + 37, 10 + 18)
# The copy dialog's Out copy button: its group at (16, 110), the button at (296, 28) size 56x26
# in it (dialogs/TfmCopy.cpp).
COPY_OUT_BUTTON = (16 + 296 + 28, 110 + 28 + 13)
# The link dialog's Out5 row, Out1 column: the Out grid at (190, 12), the row at 30 + 4 * 28,
# the first column's button 57x23 (editors/dynamics/TfmLinkSel.cpp).
LINK_OUT5_UNDER_OUT1 = (190 + 28, 12 + 30 + 4 * 28 + 11)
# Its Set button: (657 / 2 - 180, 297 - 46), 160x36.
LINK_SET = (148 + 80, 251 + 18)
LINK_MASK_CODE = 59
COPY_CODE = 42
OUT6 = 7
SLOW_REPLY_MS = 100  # progress-close: the re-read of about 45 replies takes 4.5 s
SETTLE_S = 1.0  # a frame the editor sent reaches the simulator within this


def dialog_window(title):
    """The one mapped window with exactly this title."""
    return [w for w in visible_windows(title) if xdotool("getwindowname", w) == title]


def process_window():
    return [w for w in visible_windows(PROCESS_TITLE)
            if xdotool("getwindowname", w) == PROCESS_TITLE]


def scenario_progress_close(run):
    run.restart(("--delay", str(SLOW_REPLY_MS)), start_s=START_S + 60 * SLOW_REPLY_MS / 1000)
    xdotool("windowactivate", "--sync", run.main)
    click_client(run, run.main, COPY_CENTRE)
    copy = wait_for(("the copy dialog", lambda: dialog_window(COPY_TITLE)), WINDOW_S)[0]
    click_client(run, copy, COPY_OUT_BUTTON)  # Out1 => Out2, then the re-read
    progress = wait_for(("the progress window", process_window), WINDOW_S)[0]
    time.sleep(0.2)  # its first paint
    run.desktop.screenshot("progress-close-shown")
    run.sim.drain()
    # The user tries to close it: its close box, then Alt+F4 on it; then types a gain into
    # Out6's box while the read runs.
    click_close_button(progress)
    xdotool("windowactivate", progress)
    time.sleep(0.2)
    xdotool("key", "alt+F4")
    time.sleep(0.5)  # a closed window would be unmapped by now
    if not progress_window_visible():
        raise Failure("the progress window went away on its close box or Alt+F4")
    dx, dy = GAIN_BOX_OFFSET
    click_client(run, run.main, (OUT_STRIP_LEFTS[5] + dx, dy))
    xdotool("key", "ctrl+a", *[KEY_NAMES.get(c, c) for c in "-20"], "Return")
    run.desktop.screenshot("progress-close-refused")
    if not progress_window_visible():
        raise Failure("the progress window went away")
    received = []
    end = time.monotonic() + 45 * SLOW_REPLY_MS / 1000 * 2 + WINDOW_S
    while progress_window_visible():
        if time.monotonic() >= end:
            raise Failure("the re-read did not end")
        received += run.sim.drain()
        time.sleep(0.05)
    time.sleep(SETTLE_S)
    received += run.sim.drain()
    if any(c == GAIN_CODE and p[:1] == bytes((OUT6,)) for c, p in received):
        raise Failure("a gain typed while the progress window ran reached the simulator")
    xdotool("key", "Escape")  # the copy dialog's Exit
    return ("the progress window of the copy's re-read stayed through its close box and "
            "Alt+F4 and closed at the read's end; no gain typed meanwhile went out")


def scenario_link_title_close(run):
    run.restart()
    xdotool("windowactivate", "--sync", run.main)
    click_client(run, run.main, LINK_CENTRE)
    link = wait_for(("the link dialog", lambda: dialog_window(LINK_TITLE)), WINDOW_S)[0]
    wait_for(("the link dialog to be active", lambda: xdotool("getactivewindow") == link),
             WINDOW_S)
    click_client(run, link, LINK_OUT5_UNDER_OUT1)
    time.sleep(0.2)
    run.desktop.screenshot("link-title-close-chosen")
    click_close_button(link)
    wait_for(("the link dialog to close", lambda: not dialog_window(LINK_TITLE)), WINDOW_S)
    run.sim.drain()
    xdotool("windowactivate", "--sync", run.main)
    click_client(run, run.main, LINK_CENTRE)
    link = wait_for(("the link dialog again", lambda: dialog_window(LINK_TITLE)), WINDOW_S)[0]
    wait_for(("the link dialog to be active", lambda: xdotool("getactivewindow") == link),
             WINDOW_S)
    time.sleep(0.2)  # its first paint
    run.desktop.screenshot("link-title-close-reopened")
    click_client(run, link, LINK_SET)
    wait_for(("the link dialog to close on Set", lambda: not dialog_window(LINK_TITLE)),
             WINDOW_S)
    time.sleep(SETTLE_S)
    sent = [c for c, _ in run.sim.drain() if c in (LINK_MASK_CODE, COPY_CODE)]
    if sent:
        raise Failure(f"Set after the title bar's close sent {len(sent)} link mask or copy "
                      "frames of the abandoned choice")
    return ("Out5 chosen under Out1, the dialog closed by its close box: it opened again on "
            "the groups in effect, and Set sent nothing")
