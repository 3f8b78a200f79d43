#!/usr/bin/env python3
"""Checks the direction of the includes between the folders of src/.

Each folder has a layer; a file may include headers of its own layer and of the layers below
it, never of a higher one, unless the pair (file, included folder) is a listed exception with
its reason. The core folders never include a QtWidgets or QtPrintSupport header. Only the
application shell (app) names the application's globals g_pDocument, g_pApp and g_pOptions:
every other folder gets the document, the application state and the options through
constructors and arguments.

    check_layers.py SRC_DIR [QT_GUI_HEADER_DIR...]

Each QT_GUI_HEADER_DIR (the QtWidgets and QtPrintSupport include folders) lists the header
names a core file must not include. Prints one line per offending include and exits 1 when
there is any, 0 otherwise.
"""
import os
import re
import sys

# Lower numbers sit lower. Folders of one layer may include each other.
LAYERS = {
    "platform": 0,
    "dicom": 1,
    "pixel": 2,
    "processing": 3,
    "series": 4,
    "render": 5,
    # the GUI: what every window shares, the dialogs, the views, the inspectors and exports,
    # and the application on top
    "ui": 6,
    "dialogs": 7,
    "views": 8,
    "tags": 9,
    "inspect": 9,
    "export": 9,
    "print": 9,
    "app": 10,
}
FIRST_GUI_LAYER = 6

# (file relative to SRC_DIR, included folder): why the file may reach upwards.
EXCEPTIONS = {}

# The folder whose files may name the application's globals.
GLOBALS_OWNER = "app"
GLOBALS = re.compile(r"\b(g_pDocument|g_pApp|g_pOptions)\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def folder_of(relative_path):
    parts = relative_path.split("/")
    return parts[0] if len(parts) > 1 else None


def gui_header_names(folders):
    names = set()
    for folder in folders:
        if os.path.isdir(folder):
            names.update(os.listdir(folder))
        names.add(os.path.basename(os.path.normpath(folder)))
    return names


def check(src_dir, gui_headers):
    problems = []
    for root, dirs, files in os.walk(src_dir):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src_dir).replace(os.sep, "/")
            own = folder_of(relative)
            if own not in LAYERS:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    if own != GLOBALS_OWNER:
                        for name in sorted(set(GLOBALS.findall(line))):
                            problems.append(f"{relative}:{number}: {own} names the application's global {name}")
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, target = match.groups()
                    where = f"{relative}:{number}"
                    if bracket == '"':
                        other = folder_of(target)
                        if other in LAYERS and LAYERS[other] > LAYERS[own] \
                                and (relative, other) not in EXCEPTIONS:
                            problems.append(f"{where}: {own} includes the higher folder {other} ({target})")
                    elif LAYERS[own] < FIRST_GUI_LAYER:
                        first = target.split("/")[0]
                        last = target.split("/")[-1]
                        if first in ("QtWidgets", "QtPrintSupport") or last in gui_headers:
                            problems.append(f"{where}: the core folder {own} includes the GUI header {target}")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(argv[1], gui_header_names(argv[2:]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
