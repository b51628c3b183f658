#!/usr/bin/env python3
"""The layers of the code base, and the check that every include keeps to them.

The code is layered by top-level folder: each folder of src/, tools/ and bench/ is a unit,
and so are fuzz/ and tests/ as a whole. LAYERS below is the order, lowest first. A source
or header may include its own layer's files and those of the layers listed before it;
an include of a later layer is an error. So is a folder that is in no layer, an include in
quotes that names no file of the tree, and, in the layers before the GL one, an include of
a GL header (the GL-free code stays GL-free).

Includes are read from the lines that start with #include "...", with the path resolved
as the compiler's quote search does here: beside the including file first, then under
src/, tools/, bench/ and tests/support/ (the include folders the build gives). Only C++
files (.h, .cpp) are read; shader sources have includes of their own kind.

Run by the build (configure time and every build) and as the unit test check_layers.
Exits 0 when the tree keeps to the layers; otherwise prints one line per fault,
"<file>:<line>: <what>", and exits 1.

    check-layers.py [--root <tree>]     (the tree: by default the one this script is in)
"""

import argparse
import fnmatch
import os
import re
import sys

# Lowest first. Each entry: the layer's name, its folders (a pattern may end in /*, for
# every folder there), and whether it is GL-free.
LAYERS = [
    # Facts and tools everything may use: vector types, keyframed curves, the show's
    # timeline, the command-line helpers.
    ("facts", ["src/math", "src/curve", "src/timeline", "src/commandline"], True),
    # Music as samples: decoding and resampling sound files, and reading the music (its
    # waveform, spectrum, onsets and tempo). Platform-free: the device is the platform's.
    ("sound", ["src/audio", "src/musicanalysis"], True),
    # The operating system.
    ("platform", ["src/platform"], True),
    ("logger", ["src/logger"], True),
    # Shader sources with their includes; the score as a value, its file and its edits.
    ("gl-free engine", ["src/shaderpreprocessor", "src/score"], True),
    # The tools the build runs to make its inputs: the soundtrack, the compiled score and
    # the compiled instrument levels.
    ("build tools", ["tools/synth", "tools/scorec", "tools/levelc"], True),
    # Window, programs, drawables, targets, camera, parameter UI.
    ("gl", ["src/app", "src/shader", "src/globject", "src/framebuffer", "src/camera", "src/ui"], False),
    # The show: Demo, the score's tracks, stepping, playback.
    ("production", ["src/main"], False),
    # The authors' editor.
    ("editor", ["src/editor"], False),
    # The tools that run the show.
    ("show tools", ["tools/capture", "tools/framerender"], False),
    ("benchmarks", ["bench/*"], False),
    ("checks", ["fuzz", "tests"], False),
]

AREAS = ["src", "tools", "bench"]
WHOLE = ["fuzz", "tests"]
SEARCH = ["src", "tools", "bench", "tests/support"]
GL_HEADERS = re.compile(r"^\s*#\s*include\s*<\s*(glad/|GL/|GLFW/|nanovg)")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def unit_of(relative):
    """The unit (top-level folder) a path of the tree belongs to, or None outside them."""
    parts = relative.split("/")
    if parts[0] in WHOLE:
        return parts[0]
    if parts[0] in AREAS and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return None


def layer_of(unit):
    for index, (name, patterns, gl_free) in enumerate(LAYERS):
        for pattern in patterns:
            if fnmatch.fnmatchcase(unit, pattern):
                return index
    return None


def resolve(root, including, target):
    """The path (relative to root) of the file an include in quotes reaches, or None."""
    candidates = [os.path.join(os.path.dirname(including), target)]
    candidates += [os.path.join(folder, target) for folder in SEARCH]
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, path)):
            return path.replace(os.sep, "/")
    return None


def sources(root):
    for top in AREAS + WHOLE:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    faults = []
    unplaced = set()
    for relative in sources(root):
        unit = unit_of(relative)
        if unit is None:
            continue
        own = layer_of(unit)
        if own is None:
            if unit not in unplaced:
                unplaced.add(unit)
                faults.append(f"{relative}:1: the folder {unit} is in no layer (see LAYERS in scripts/check-layers.py)")
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                if LAYERS[own][2] and GL_HEADERS.match(line):
                    faults.append(f"{relative}:{number}: a GL header in the GL-free layer {LAYERS[own][0]}")
                match = QUOTED.match(line)
                if not match or not match.group(1).endswith(SOURCE_SUFFIXES):
                    continue
                target = resolve(root, relative, match.group(1))
                if target is None:
                    faults.append(f'{relative}:{number}: "{match.group(1)}" is no file of the tree')
                    continue
                target_unit = unit_of(target)
                theirs = layer_of(target_unit) if target_unit else None
                if theirs is None:
                    faults.append(f"{relative}:{number}: {target} is in no layer")
                elif theirs > own:
                    faults.append(
                        f"{relative}:{number}: {unit} ({LAYERS[own][0]}) includes {target} "
                        f"of the higher layer {LAYERS[theirs][0]}"
                    )
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks that every include keeps to the layers.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    faults = check(os.path.abspath(args.root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
