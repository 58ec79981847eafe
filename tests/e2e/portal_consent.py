#!/usr/bin/python3
"""Answers the desktop's remote desktop consent dialog as a user would, through the
accessibility bus: picks the first monitor, ticks "Allow remote interaction" and presses
"Share" (share), shares the screen only (screen), or presses "Cancel" (cancel).
    portal_consent.py share|screen|cancel [SECONDS]
Exits 0 once the dialog was answered, 1 when none came within SECONDS (default 30)."""
import sys
import time

import pyatspi


def find(node, role, name=None, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
        children = list(node)
    except Exception:  # a widget that went away while we looked
        return None
    for child in children:
        found = find(child, role, name, depth + 1)
        if found is not None:
            return found
    return None


def dialog():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "xdg-desktop-portal-gnome":
            frame = find(app, "frame", "Remote desktop")
            if frame is not None:
                return frame
    return None


def act(node, *names):
    action = node.queryAction()
    if action.nActions == 0:
        raise RuntimeError(f"{node.getRoleName()} '{node.name}' takes no action")
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return
    action.doAction(0)


def main():
    answer = sys.argv[1]
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 30)
    frame = None
    while frame is None and time.monotonic() < deadline:
        frame = dialog()
        if frame is None:
            time.sleep(0.2)
    if frame is None:
        print("portal_consent: no consent dialog", file=sys.stderr)
        return 1
    time.sleep(0.3)  # the dialog takes its first answers only once it is shown
    if answer == "cancel":
        act(find(frame, "push button", "_Cancel Cancel") or find(frame, "push button"), "click")
        return 0
    monitors = find(frame, "list", "GtkListBox")
    if monitors is not None:
        monitors.querySelection().selectChild(0)
    tick = find(frame, "check box", "Allow remote interaction")
    if answer == "share" and tick is not None and not tick.getState().contains(pyatspi.STATE_CHECKED):
        act(tick, "click", "toggle")
        # On a busy machine the switch takes a while: share only once it is on.
        while not tick.getState().contains(pyatspi.STATE_CHECKED):
            if time.monotonic() > deadline:
                print("portal_consent: the switch did not turn on", file=sys.stderr)
                return 1
            time.sleep(0.1)
    share = find(frame, "push button", "_Share Share")
    if share is None:
        print("portal_consent: no Share button", file=sys.stderr)
        return 1
    act(share, "click")
    return 0


sys.exit(main())
