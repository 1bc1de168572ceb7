"""Scenarios of keys and focus: the keys a window takes at once, and the buttons Tab and
Enter reach."""
import subprocess
import time

from harness import (
    ABOUT_TITLE,
    CLIENT_HEIGHT,
    click_client,
    DISCONNECT_CODE,
    EQ_HIGH_PASS_BOX,
    EQ_LOW_PASS_BOX,
    EQ_TITLE,
    EXIT_TITLE,
    Failure,
    FRAME_S,
    HELP_TITLE,
    HIGH_PASS_CODE,
    LEVELS_CODE,
    LOW_PASS_CODE,
    MENU_HIGHLIGHT,
    open_menu_item,
    OUT1,
    OUT1_PEQ_CENTRE,
    PEQ_CODE,
    SCAN_TITLE,
    STORE_CENTRE,
    STORE_NAME_TITLE,
    STORE_TITLE,
    visible_windows,
    wait_for,
    window_geometry,
    WINDOW_S,
    windows_titled,
    xdotool,
)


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


# report-escape: the simulator ends, so the link closes at once and its end is reported. How
# long the report is on screen before Escape closes it (dialogs/TfmNetwork.h, ReportReadMs).
REPORT_READ_S = 1.0
LINK_CLOSED_S = 3.5


def scenario_report_escape(run):
    run.restart()
    xdotool("windowactivate", "--sync", run.main)
    run.sim.stop()
    scan = wait_for(("the scan dialog", lambda: visible_windows(SCAN_TITLE)), LINK_CLOSED_S)[0]
    wait_for(("the scan dialog to be active", lambda: xdotool("getactivewindow") == scan),
             WINDOW_S)

    def still_shown(what):
        if scan not in visible_windows(SCAN_TITLE):
            raise Failure(f"{what} closed the report")

    # Typed as the report appears, then held down until well after it has been read: the
    # held key only repeats.
    xdotool("key", "Escape")
    xdotool("keydown", "Escape")
    time.sleep(REPORT_READ_S + 0.8)
    xdotool("keyup", "Escape")
    time.sleep(0.3)
    still_shown("an Escape typed or held as it appeared")
    xdotool("key", "Return")  # on the report's text: no button is pressed
    time.sleep(0.3)
    still_shown("Return on the report's text")
    run.desktop.screenshot("report-escape-read")
    xdotool("key", "Escape")
    wait_for(("Escape, pressed once the report was read, to close it",
              lambda: not visible_windows(SCAN_TITLE)), WINDOW_S)
    time.sleep(0.5)
    if visible_windows(SCAN_TITLE):
        raise Failure("a scan started after Escape: it should have gone to Demo")
    run.desktop.screenshot("report-escape-demo")
    return "Escape typed, held and Return left the report; Escape once read went to Demo"
