#!/usr/bin/python3
# The running program's accessible tree, read with pyatspi over the AT-SPI bus while keys go to the
# window through xdotool (run by screenreader-test.sh inside Xvfb, with the system Python):
#   - the window's frame, its place and size on a screen with room for it;
#   - the output pane, the input line and the help text: roles, names, descriptions, states;
#   - a dictionary answer given to a screen reader as a showing notification, named with it;
#   - the output pane's caret, moved by the arrows, Home/End, Ctrl+Home/End and Page Up/Down,
#     with the caret's line as a screen reader reads it, and the pane still read-only (checked
#     again when an idle remark arrives in the middle);
#   - F1 opens the help window (a window of its own, not a filler), Escape closes it and gives
#     the keyboard back to the main window.
# Every check is printed; the exit status is 1 when any failed.
#
#   accessible-tree.py <process id> <X window id>
import subprocess
import sys
import time

import pyatspi

pid, window = int(sys.argv[1]), sys.argv[2]
failures = []


def check(ok, what):
    print(("ok:     " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def finish():
    print("%d check(s) failed" % len(failures) if failures else "all checks passed")
    sys.exit(1 if failures else 0)


def wait_for(probe, seconds=30):
    """Polls probe until it gives a true value (returned) or the time is up (None)."""
    end = time.time() + seconds
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception:  # an object that went away while it was read: read again
            pass
        if time.time() > end:
            return None
        time.sleep(0.1)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def has(node, state):
    return node.getState().contains(state)


def find(root, role, name=None):
    for node in descendants(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def describe(node):
    return "%s %r (description %r)" % (node.getRoleName(), node.name, node.description)


app = wait_for(application)
if not check(app is not None, "the program is on the AT-SPI bus"):
    finish()
frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Sovel 1.23"))
if not check(frame is not None, "a frame named 'Sovel 1.23'"):
    finish()
extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
check((extents.x, extents.y, extents.width, extents.height) == (252, 88, 851, 597),
      "the window at 252,88 with a client area of 851x597: %s" % (tuple(extents),))

texts = wait_for(lambda: [t for t in descendants(frame) if t.getRole() == pyatspi.ROLE_TEXT])
pane = next((t for t in texts or [] if has(t, pyatspi.STATE_READ_ONLY)), None)
line = next((t for t in texts or [] if has(t, pyatspi.STATE_EDITABLE)), None)
if not check(pane is not None and line is not None, "a read-only text and an editable text"):
    finish()
print("  output pane: " + describe(pane))
print("  input line:  " + describe(line))
check(pane.name == "Sovel says", "the output pane is named 'Sovel says'")
check(pane.description.startswith("Replies, dictionary entries and remarks."),
      "the output pane describes what it shows")
check(line.name == "You say", "the input line is named 'You say'")
check(line.description.startswith("Type a message, or define and a word, and press Enter."),
      "the input line describes what to type")
check(bool(wait_for(lambda: has(line, pyatspi.STATE_FOCUSED))), "the input line has the focus")

# A dictionary answer: said as a whole through a notification (a reply is typed slowly; the
# Orca test listens to one).
ENTRY = "A small domesticated feline, kept as a pet."
subprocess.run(["xdotool", "type", "--delay", "40", "define cat"], check=True)
keys("Return")
said = "cat " + ENTRY
notice = wait_for(lambda: next((n for n in descendants(frame)
                                if n.getRole() == pyatspi.ROLE_NOTIFICATION and n.name == said
                                and has(n, pyatspi.STATE_SHOWING)), None), 20)
check(notice is not None, "a showing notification named %r" % said)

# The output pane's caret. The entry stands as an empty line, "cat", its text, an empty line.
#
# An idle remark falls due about 20 s after the last key in the input line, and on a slow run it
# can arrive during these checks: the program types "Nice day." and a line break at the end of
# the pane, one time in five after clearing it. So each round of checks reads the positions from
# the pane's text as it stands when the round starts, and a round during which a remark arrived
# is run again (remarks come 15 to 60 s apart); only an undisturbed round counts.
REMARK = "Nice day.\n"  # the one remark of the test's phrase file, as the pane holds it
text = pane.queryText()


def pane_text():
    return text.getText(0, -1)


def settled_text():
    """The pane's text once nothing was added to it for 1.5 s (a remark types a character every
    0.4 s at most), waiting at most 30 s."""
    last, since, end = pane_text(), time.time(), time.time() + 30
    while time.time() < end and time.time() - since < 1.5:
        time.sleep(0.1)
        now = pane_text()
        if now != last:
            last, since = now, time.time()
    return last


def remark_arrived(before, after):
    """Whether the pane went from before to after as an idle remark takes it: remark text added
    at the end, or the pane cleared and remark text typed into it. Nothing a key can do (a
    character typed, one deleted, a line break) changes the text so."""
    if after == before:
        return False
    added = after[len(before):] if after.startswith(before) else after
    return (REMARK * (len(added) // len(REMARK) + 1)).startswith(added)


def caret_round():
    """One round of the caret checks: the results as (ok, what), and whether a remark arrived
    during the round (which makes the results void)."""
    results = []
    before = settled_text()
    start = before.find(ENTRY)

    def caret_after(key, expected, what):
        """Presses key and checks the caret; expected is an offset, or a function that reads it
        afresh."""
        keys(key)
        expect = expected if callable(expected) else (lambda: expected)
        wait_for(lambda: text.caretOffset == expect(), 5)
        got, want = text.caretOffset, expect()
        results.append((got == want, "%s: caret at %d (%d)" % (what, want, got)))

    caret_after("ctrl+Home", 0, "Ctrl+Home")
    caret_after("Down", before.find("cat"), "Down")
    caret_after("Down", start, "Down again")
    line_said = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
    results.append((line_said.strip() == ENTRY,
                    "the caret's line is the entry's text: %r" % line_said))
    caret_after("End", start + len(ENTRY), "End")
    caret_after("Home", start, "Home")
    caret_after("ctrl+End", lambda: len(pane_text()), "Ctrl+End")
    caret_after("Prior", 0, "Page Up")
    keys("Next")
    results.append((bool(wait_for(lambda: text.caretOffset > start, 5)),
                    "Page Down: caret on the last lines (%d)" % text.caretOffset))
    keys("x", "BackSpace", "Return")
    time.sleep(0.3)
    after = settled_text()
    disturbed = remark_arrived(before, after)
    # Typing changes nothing: the text is as it was, unless a remark changed it, which voids the
    # round.
    results.append((after == before or disturbed,
                    "typing changes nothing in the output pane (%d characters before, %d after)"
                    % (len(before), len(after))))
    return results, disturbed


def show_entry_again():
    """Asks for the entry again after a remark cleared the pane, and goes back to the pane."""
    keys("shift+Tab")
    wait_for(lambda: has(line, pyatspi.STATE_FOCUSED), 10)
    subprocess.run(["xdotool", "type", "--delay", "40", "define cat"], check=True)
    keys("Return")
    wait_for(lambda: ENTRY in pane_text(), 20)
    keys("Tab")
    wait_for(lambda: has(pane, pyatspi.STATE_FOCUSED), 10)


keys("Tab")
if check(bool(wait_for(lambda: has(pane, pyatspi.STATE_FOCUSED), 10)), "Tab focuses the output pane"):
    for attempt in range(1, 4):
        if ENTRY not in settled_text():
            show_entry_again()
        results, disturbed = caret_round()
        if not disturbed:
            break
        print("  an idle remark arrived during round %d of the caret checks: run again" % attempt)
    if check(not disturbed, "a round of the caret checks without an idle remark"):
        for ok, what in results:
            check(ok, what)
    keys("shift+Tab")
    check(bool(wait_for(lambda: has(line, pyatspi.STATE_FOCUSED), 10)), "Shift+Tab goes back")

# Help: F1 opens it as a window of its own, Escape closes it.
keys("F1")
help_window = wait_for(lambda: next((w for w in app if w is not None and w.name == "Sovel Help"
                                     and has(w, pyatspi.STATE_SHOWING)), None), 10)
if check(help_window is not None, "F1 shows the help window"):
    print("  help window: " + describe(help_window))
    check(help_window.getRole() == pyatspi.ROLE_FRAME, "the help window is a window (frame)")
    help_text = find(help_window, pyatspi.ROLE_TEXT)
    if check(help_text is not None, "the help window holds a text"):
        print("  help text:   " + describe(help_text))
        check(help_text.name == "Help text", "the help text is named 'Help text'")
        check(help_text.description.startswith("How to use Sovel."),
              "the help text describes itself")
        check(has(help_text, pyatspi.STATE_EDITABLE), "the help text is editable")
        check(bool(wait_for(lambda: has(help_text, pyatspi.STATE_FOCUSED), 10)),
              "the help text has the focus")
    keys("Escape")
    check(bool(wait_for(lambda: not has(help_window, pyatspi.STATE_SHOWING), 10)),
          "Escape closes the help window")
    check(bool(wait_for(lambda: has(frame, pyatspi.STATE_ACTIVE), 10)),
          "the main window is active again")

finish()
