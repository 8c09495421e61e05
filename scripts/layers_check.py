#!/usr/bin/env python3
"""Checks that each folder of src/ includes only folders below it, so the tree reads as a map.

The order, lowest first, is LAYERS; a folder may include its own files and those of any folder
listed before it. Fails naming each include that reaches up or sideways.
"""
import os
import re
import sys

LAYERS = ["api", "i18n", "utils", "platform", "store", "reminders", "family", "sharing",
          "updates", "family_page", "help", "screens", "views"]
# src/ itself (main.cpp, the app state and shell) sits above every folder.
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)

# The views draw what the screens show and are drawn by them: one layer of the interface.
SAME_LAYER = {("screens", "views"), ("views", "screens")}

faults = []
for folder in sorted(os.listdir(ROOT)):
    path = os.path.join(ROOT, folder)
    if not os.path.isdir(path):
        continue
    if folder not in LAYERS:
        faults.append(f"src/{folder}/ has no place in scripts/layers_check.py")
        continue
    for directory, _, files in os.walk(path):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            file = os.path.join(directory, name)
            with open(file, encoding="utf-8") as text:
                for target in INCLUDE.findall(text.read()):
                    if target == folder or target not in LAYERS or (folder, target) in SAME_LAYER:
                        continue
                    if LAYERS.index(target) > LAYERS.index(folder):
                        faults.append(f"{os.path.relpath(file, os.path.join(ROOT, '..'))}: "
                                      f"includes {target}/, which sits above {folder}/")
for fault in faults:
    print(f"layers_check: {fault}", file=sys.stderr)
if faults:
    sys.exit(1)
print(f"layers_check: {len(LAYERS)} folders, every include points down")
