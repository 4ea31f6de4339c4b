#!/usr/bin/env python3
"""Lists the #include lines that climb the engine's layers.

The engine's folders are layered, each may include only its own headers and those of the layers
below it:

    math -> core -> io -> storage, physics, audio, input, anim -> gui -> render -> scene -> tools
         -> platform -> samples

Folders of one layer do not include each other. The GUI sits above input: its passes are the
frame's pointer and key events. The game's folders and the programs sit above the whole engine and
include none of its internal headers. Among the game's folders the run builds on the game flow,
and player control and the autopilot on both; the others include none of the rest. SDL is the
platform's (and the audio device's) alone. The build holds the engine's order
(game/CMakeLists.txt): this lists what it would refuse and the rest of these rules, one line per
include and their count last, and exits 1 when there are any (`--count` prints the count alone
and exits 0).
"""
import os
import re
import sys

RANKS = {"math": 0, "core": 1, "io": 2, "storage": 3, "physics": 3, "audio": 3, "input": 3,
         "anim": 3, "gui": 4, "render": 5, "scene": 6, "tools": 7, "platform": 8, "samples": 9}
# Headers the engine keeps to itself: the game reaches the GPU and Bullet through the engine.
INTERNAL = {"engine/render/gl_device.h", "engine/physics/bullet_bridge.h"}
INTERNAL_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
GAME_RANK = 10
INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([a-z_]+)/')
# The window system is the platform's: SDL (and the overlay's backends for it) is included there,
# by the audio device and by the programs, nowhere else.
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<(SDL2/|backends/imgui_impl_)')
SYSTEM_FOLDERS = {"platform", "audio"}
# The game's folders, each with those it may include.
GAME_FOLDERS = {"flow": set(), "run": {"flow"}, "control": {"flow", "run"}, "autopilot": {"flow", "run"},
                "motor": set(), "effects": set(), "water": set(), "mesh_combining": set()}
GAME_INCLUDE = re.compile(r'^\s*#\s*include\s+"(' + "|".join(GAME_FOLDERS) + r')/')


def folder_rank(path):
    parts = path.split(os.sep)
    if "engine" in parts:
        i = parts.index("engine")
        if i + 1 < len(parts) and parts[i + 1] in RANKS:
            return parts[i + 1], RANKS[parts[i + 1]]
    return None, GAME_RANK


def climbing(root):
    found = []
    for top in ("game", "apps"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                folder, rank = folder_rank(os.path.relpath(path, root))
                with open(path, encoding="utf-8") as f:
                    for n, line in enumerate(f, 1):
                        whole = INTERNAL_LINE.match(line)
                        if folder is None and top == "game" and whole and whole.group(1) in INTERNAL:
                            found.append(f"{os.path.relpath(path, root)}:{n}: game -> {whole.group(1)} (internal)")
                        if SYSTEM_INCLUDE.match(line) and top == "game" and folder not in SYSTEM_FOLDERS:
                            found.append(f"{os.path.relpath(path, root)}:{n}: {folder or 'game'} -> the window system")
                        g = GAME_INCLUDE.match(line)
                        parts = os.path.relpath(path, root).split(os.sep)
                        own = parts[1] if top == "game" and len(parts) > 2 else None
                        if g and own in GAME_FOLDERS and g.group(1) != own and g.group(1) not in GAME_FOLDERS[own]:
                            found.append(f"{os.path.relpath(path, root)}:{n}: {own} -> {g.group(1)}")
                        m = INCLUDE.match(line)
                        if not m or m.group(1) not in RANKS or m.group(1) == folder:
                            continue
                        target = RANKS[m.group(1)]
                        if target >= rank:
                            found.append(f"{os.path.relpath(path, root)}:{n}: {folder} -> {m.group(1)}")
    return sorted(found)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = [a for a in sys.argv[1:] if a != "--count"]
    if args:
        root = args[0]
    edges = climbing(root)
    if "--count" in sys.argv:
        print(len(edges))
        return 0
    for e in edges:
        print(e)
    print(f"{len(edges)} climbing includes")
    return 1 if edges else 0


if __name__ == "__main__":
    sys.exit(main())
