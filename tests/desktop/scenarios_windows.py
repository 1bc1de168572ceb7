"""Scenarios of the windows that ask a question or come back: which window is active and on
top afterwards."""
import re
import subprocess

from harness import (
    CHANNEL_NAME_CANCEL,
    click_client,
    EQ_RESET_CENTRE,
    EQ_TITLE,
    Failure,
    FRAME_S,
    INA,
    INA_PEQ_CENTRE,
    MAIN_TITLE,
    OUT1_PEQ_CENTRE,
    OUT2_COMP_CENTRE,
    OUT5,
    OUT5_NAME_CENTRE,
    OUT5_PEQ_CENTRE,
    PEQ_CODE,
    PEQRST_CANCEL,
    PEQRST_OK,
    STORE_CENTRE,
    STORE_NAME_CANCEL,
    STORE_NAME_TITLE,
    STORE_TITLE,
    wait_for,
    WINDOW_S,
    windows_titled,
    xdotool,
)


def stacking():
    """The window manager's windows from bottom to top, as xdotool names them."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                         text=True).stdout
    return [str(int(w, 16)) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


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
