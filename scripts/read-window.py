#!/usr/bin/python3
"""Reads the viewer's window through the accessibility bus, as a screen reader
does, and prints what it holds: the text box's text, the list's items and
the labels, in that order, one JSON object. Usage: read-window.py APP-NAME
"""
import sys

if sys.argv[1:2] in (["-h"], ["--help"]):
    sys.exit(print(__doc__))

import json

import pyatspi


def find(accessible, role):
    if accessible is None:
        return None
    if accessible.getRole() == role:
        return accessible
    for child in accessible:
        found = find(child, role)
        if found is not None:
            return found
    return None


def main():
    name = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    app = next((a for a in desktop if a is not None and a.name == name), None)
    if app is None:
        sys.exit(f"{name} is not on the accessibility bus")
    text_box = find(app, pyatspi.ROLE_TEXT)
    items = find(app, pyatspi.ROLE_LIST)
    window = app[0]
    labels = [child.name for child in window if child.getRole() == pyatspi.ROLE_LABEL]
    text = text_box.queryText()
    json.dump({"text": text.getText(0, text.characterCount),
               "items": [item.name for item in items],
               "labels": labels}, sys.stdout, ensure_ascii=False)


main()
