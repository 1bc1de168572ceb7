#!/usr/bin/python3
"""The editor under a real desktop: Xvfb, the openbox window manager and the processor
simulator, driven with xdotool as a user would. Keyboard focus and window activation
differ offscreen and without a window manager; these scenarios check them where users
meet them:
  eq-keys     a click on Out1's PEQ block opens its EQ window, and the arrow keys pressed
              at once step the band; the simulator must receive those PEQ frames;
  typed-once  a frequency typed into Out1's high-pass box, then its low-pass box, taken with
              Return and left with Tab reaches the simulator once: leaving the box sends
              nothing more;
  enter-about the About box (the menu bar's last item) closes on Enter;
  preset-tab  in the Store Preset list, Tab leaves the list for Cancel and Enter presses it,
              picking no preset;
  exit-on-ok  the exit question starts each showing on OK: Tab and Enter press Cancel the
              second time too;
  own-questions a window's own question (EQ Reset in Out5's and InA's EQ windows, the
              preset name over the Store Preset list, a channel's name from the diagram):
              after Cancel or OK the window that asked is active and on top, not the main
              window;
  editor-back an editor window minimised (Out1's EQ, Out2's compressor) comes back from its
              block on the diagram: mapped, not hidden, active;
  help-escape the RS-232 help window, opened from the Help menu, closes on Escape;
  link-closed the simulator stops: the scan dialog comes back at once, not after the
              link's re-sends, and says "Link Broken" (its picture is kept to compare);
  read-closed a new start against a simulator that closes the connection during the full
              read: the scan dialog still says "Link Broken" once the Ethernet attempt's
              watchdog has run out (it must not step on to "No Device found.");
  report-keys the simulator stops answering; -3 typed into Out1's gain box, then Return and
              Escape pressed on as the report appears: it stays, names Out1's gain and no
              scan starts; Tab to "Scaning" and Return start one;
  prompt-link-end a locked simulator stops once the password was typed: when the link
              ends, the prompt and its boxes ("Check Time Out!") close; the report and then
              the offline window (Escape: Demo) stand alone; the processor back, Online
              connects and the prompt asks again on the new link, which no stale answer ends;
  report-escape the simulator ends: Escape typed as the report appears, and held down past
              the moment the report takes to read, leaves it, as does Return on its text;
              Escape pressed once it has been read closes it as Demo does;
  exit-slow   a simulator that answers every frame 600 ms late: gains typed into six strips
              just before Exit (close box, Return in the question) all reach it, and then
              the disconnect, before the editor quits;
  download-close a unit download from a simulator that answers 400 ms late: the main
              window's close button and Alt+F4 while the progress window shows open no
              question under the progress window, and every
              block of the download reaches the simulator;
  progress-close a copy's re-read from a simulator that answers 100 ms late: the progress
              window's close box and Alt+F4 leave it on screen until the read ends, and a
              gain typed into Out6's box meanwhile never reaches the simulator;
  link-title-close Out5 chosen under Out1 in the link dialog, the dialog closed by its close
              box and opened again: Set sends no link mask and no copy;
  exit-return the simulator stops 50-300 ms before Return is pressed in the exit question
              ("Are you sure to quit ?"): the editor quits all the same.
Runs only inside a private network namespace with loopback alone (tools/test starts it
with unshare -rn). Prints PASS/FAIL per scenario; exits non-zero on any failure. On a
failure it saves a screenshot into the output folder. Named scenarios run alone (read-closed
needs link-closed before it).

usage: desktop_check.py BUILD_DIR OUT_DIR [SCENARIO ...]
"""
import os
import shutil
import sys

from harness import (
    addresses,
    check_isolated,
    Desktop,
    Failure,
    Run,
)
from scenarios_keys import (
    scenario_enter_about,
    scenario_eq_keys,
    scenario_exit_on_ok,
    scenario_help_escape,
    scenario_preset_tab,
    scenario_report_escape,
    scenario_typed_once,
)
from scenarios_windows import (
    scenario_editor_back,
    scenario_own_questions,
)
from scenarios_link import (
    scenario_link_closed,
    scenario_prompt_link_end,
    scenario_read_closed,
    scenario_report_keys,
)
from scenarios_dialogs import (
    scenario_link_title_close,
    scenario_progress_close,
)
from scenarios_closing import (
    scenario_download_close,
    scenario_exit_return,
    scenario_exit_slow,
    scenario_offline_slow,
)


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
    ("report-keys", scenario_report_keys),
    ("prompt-link-end", scenario_prompt_link_end),
    ("report-escape", scenario_report_escape),
    ("offline-slow", scenario_offline_slow),
    ("download-close", scenario_download_close),
    ("exit-slow", scenario_exit_slow),
    ("progress-close", scenario_progress_close),
    ("link-title-close", scenario_link_title_close),
    ("exit-return", scenario_exit_return),  # last: the editor quits
]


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
