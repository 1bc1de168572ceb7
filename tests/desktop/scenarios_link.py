"""Scenarios of a link that ends: the scan dialog that says so, at once and for good."""
import subprocess
import time

from harness import (
    Failure,
    SCAN_TITLE,
    START_S,
    visible_windows,
    wait_for,
    window_geometry,
    WINDOW_S,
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
