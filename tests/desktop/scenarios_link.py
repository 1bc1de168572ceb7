"""Scenarios of a link that ends: the scan dialog that says so, at once and for good."""
import signal
import subprocess
import time

from harness import (
    click_client,
    DISCONNECT_CODE,
    Failure,
    GAIN_BOX_OFFSET,
    LEVELS_CODE,
    MAIN_TITLE,
    OFFLINE_BUTTON,
    OUT_STRIP_LEFTS,
    SCAN_TITLE,
    START_S,
    visible_windows,
    wait_for,
    window_geometry,
    WINDOW_S,
    xdotool,
)


# The link re-sends for about 7 s before it gives up; a closed connection must end it well
# before that.
LINK_BROKEN_S = 3.5
# The scan's watchdog for an Ethernet attempt (dialogs/TfmNetwork.h) and the judgement after it.
NET_WATCHDOG_S = 2.0 + 0.1
CLOSE_AFTER_FRAMES = 25  # the simulator closes during the full read: 13 blocks follow the handshake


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


# report-keys: a stopped processor's link ends after its re-sends (about 7 s); the keys of a
# user typing on as the report appears; the scan's first request.
REPORT_LINK_END_S = 15.0
STRAY_KEYS = ("Return", "Escape", "KP_Enter", "space", "Return")
# Once the report has been read Escape closes it (report-escape); these still press nothing.
READ_KEYS = ("Return", "KP_Enter", "space", "Return")
HELD_KEY_S = 0.8  # a Return held this long repeats
CONNECT_CODE = 16


def copied_report():
    """The scan dialog's text as the user copies it: Ctrl+A and Ctrl+C in the focused text."""
    xdotool("key", "ctrl+a", "ctrl+c")
    time.sleep(0.2)
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          text=True, timeout=5).stdout


def scenario_report_keys(run):
    run.restart()
    sim = run.sim
    xdotool("windowactivate", "--sync", run.main)
    dx, dy = GAIN_BOX_OFFSET
    click_client(run, run.main, (OUT_STRIP_LEFTS[0] + dx, dy))
    # Stopped, the simulator reads and answers nothing; its connection stays open.
    sim.proc.send_signal(signal.SIGSTOP)
    try:
        xdotool("key", "ctrl+a", "minus", "3", "Return")
        scan = wait_for(("the scan dialog", lambda: visible_windows(SCAN_TITLE)),
                        REPORT_LINK_END_S)[0]

        def still_shown():  # import hangs when asked for a window that has gone
            if scan not in visible_windows(SCAN_TITLE):
                raise Failure("a key typed as the report appeared closed it")
            return True

        xdotool("key", "--delay", "20", *STRAY_KEYS)
        xdotool("keydown", "Return")
        time.sleep(HELD_KEY_S)
        xdotool("keyup", "Return")
        report = wait_for(("the report to settle",
                           lambda: still_shown() and settled_picture(scan)), WINDOW_S)
        xdotool("key", "--delay", "20", *READ_KEYS)
        time.sleep(NET_WATCHDOG_S + 0.5)  # a scan started by a key would have moved on by now
        if still_shown() and dialog_picture(scan) != report:
            raise Failure("the report changed after the keys typed as it appeared")
        run.desktop.screenshot("report-keys")
        text = copied_report()
        if not text.startswith("Link Broken") or "Out1 gain" not in text:
            raise Failure(f"the report does not name Out1's gain: {text!r}")
    finally:
        sim.proc.send_signal(signal.SIGCONT)
    # The simulator reads what reached it while it was stopped: a scan would have connected.
    time.sleep(0.5)
    if any(c == CONNECT_CODE for c, _ in sim.drain()):
        raise Failure("a key typed as the report appeared started a scan")
    xdotool("key", "Tab")
    time.sleep(0.3)
    run.desktop.screenshot("report-keys-tab")  # the focus on "Scaning"
    xdotool("key", "Return")
    sim.next_frame(CONNECT_CODE, WINDOW_S)
    sim.next_frame(LEVELS_CODE, START_S)
    wait_for(("the scan dialog to close", lambda: not visible_windows(SCAN_TITLE)), WINDOW_S)
    _, _, rest = text.partition("\n")
    return (f"the report stayed through {len(STRAY_KEYS) + len(READ_KEYS)} keys and a held "
            f"Return and "
            f"named {rest.strip()!r}; Tab and Return scanned and found the simulator")


# prompt-link-end: the password prompt of a locked processor that stops answering once its
# code was typed. The prompt polls 3.1 s for its verdict ("Check Time Out!" after that); the
# link gives its frame up after its re-sends.
UNLOCK_TITLE = "UnLock Setting"  # the password prompt and every box it shows
LOCK_PASSWORD = "K9Q2"
PASS_SUBMIT_CODE = 45
VERDICT_POLLS_S = 3.1 + 0.5
DEMO_FROM_BOTTOM = 22  # px from the scan dialog's bottom edge to its buttons' middle


def scenario_prompt_link_end(run):
    run.restart(("--lock", LOCK_PASSWORD), online=False)
    sim = run.sim
    prompt = wait_for(("the password prompt", lambda: visible_windows(UNLOCK_TITLE)), START_S)[0]
    xdotool("windowactivate", "--sync", prompt)
    sim.proc.send_signal(signal.SIGSTOP)
    try:
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "50", LOCK_PASSWORD)
        xdotool("key", "Return")
        scan = wait_for(("the scan dialog (Link Broken)", lambda: visible_windows(SCAN_TITLE)),
                        REPORT_LINK_END_S)[0]
        # Past the prompt's polls: a "Check Time Out!" left polling would be open by now.
        time.sleep(VERDICT_POLLS_S)
        wait_for(("the report to settle", lambda: settled_picture(scan)), WINDOW_S)
        run.desktop.screenshot("prompt-link-end-report")
        if visible_windows(UNLOCK_TITLE):
            raise Failure("the prompt or its box stays with the report of its ended link")
        # Demo (the right one of the three buttons along the bottom): the editor works
        # offline; nothing of the ended link is left over it.
        width, height = window_geometry(scan)
        xdotool("mousemove", "--window", scan, width * 5 // 6, height - DEMO_FROM_BOTTOM,
                "click", "1")
        wait_for(("the scan dialog to close", lambda: not visible_windows(SCAN_TITLE)), WINDOW_S)
        run.main = wait_for(("the main window", lambda: visible_windows(MAIN_TITLE)), WINDOW_S)[0]
        time.sleep(0.5)
        run.desktop.screenshot("prompt-link-end-offline")
        if visible_windows(UNLOCK_TITLE):
            raise Failure("the prompt or its box stays over the offline window")
    finally:
        sim.proc.send_signal(signal.SIGCONT)
    # The processor is back, still locked: Online scans, connects, and the prompt asks again on
    # the new link; nothing of the ended one disconnects it.
    time.sleep(0.5)
    sim.drain()
    click_client(run, run.main, OFFLINE_BUTTON)
    sim.next_frame(CONNECT_CODE, START_S)
    prompt = wait_for(("the prompt of the new link", lambda: visible_windows(UNLOCK_TITLE)),
                      START_S)[0]
    xdotool("windowactivate", "--sync", prompt)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "50", LOCK_PASSWORD)
    xdotool("key", "Return")
    if sim.next_frame_of((PASS_SUBMIT_CODE, DISCONNECT_CODE), WINDOW_S) == DISCONNECT_CODE:
        raise Failure("the new link was told to disconnect")
    if sim.next_frame_of((LEVELS_CODE, DISCONNECT_CODE), START_S) == DISCONNECT_CODE:
        raise Failure("the new link was told to disconnect")
    wait_for(("the scan dialog to close", lambda: not visible_windows(SCAN_TITLE)), WINDOW_S)
    run.desktop.screenshot("prompt-link-end-online")
    return ("the prompt and its boxes closed with their link; the report and the offline "
            "window stood alone; the new link asked for the password again and went online")
