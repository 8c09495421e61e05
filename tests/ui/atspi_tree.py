#!/usr/bin/python3
"""Reads an application's interface the way a screen reader does, over AT-SPI.

Usage: atspi_tree.py PID [--press NAME]
Prints one JSON object per showing element: role, name, actions and whether it is focusable.
With --press, runs the press (else the first) action of the showing element of that name and prints
{"pressed": NAME} instead.
"""
import json
import sys
import time

import pyatspi


def application(pid, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
    except Exception:
        return
    if not showing and depth > 0:
        return  # nothing under a hidden element is shown
    yield node, states
    try:
        children = list(node)
    except Exception:
        children = []
    for child in children:
        yield from walk(child, depth + 1)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return [], None
    except Exception:
        return [], None
    return [action.getName(i) for i in range(action.nActions)], action


def main():
    pid = int(sys.argv[1])
    press = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--press" else None
    app = application(pid)
    if app is None:
        print(json.dumps({"error": "application not found on the accessibility bus"}))
        return 1
    for node, states in walk(app):
        names, action = actions(node)
        if press is not None:
            if node.name == press and action is not None and action.nActions > 0:
                # A screen reader presses with "Press" (or "Toggle") where the element has it; a
                # menu item lists "SetFocus" first.
                index = next((i for i, n in enumerate(names) if n.lower() in ("press", "toggle")), 0)
                done = action.doAction(index)
                print(json.dumps({"pressed": press, "done": bool(done), "action": action.getName(index)}))
                return 0
            continue
        print(json.dumps({
            "role": node.getRoleName(),
            "name": node.name,
            "description": node.description,
            "parent": node.parent.name if node.parent is not None else "",
            "actions": names,
            "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        }))
    if press is not None:
        print(json.dumps({"error": "nothing to press named " + press}))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
