#!/usr/bin/env python3
"""Holds the includes of src/ and server/ to the layer graph.

Every folder below is a layer; a file may include headers of its own layer and of the
layers it builds on, never of a layer above it or beside it. SDL, Dear ImGui and curl
headers belong to the SDL backend alone, Windows headers to the Win32 backend.
In server/ a folder includes only the folders it names itself (SERVER_GRAPH), not what
those build on: the services stand between the pages and storage.
Prints each offending include as file:line and exits 1 when there is any.
"""
import os
import re
import sys

# layer -> the layers it builds on directly. Keep in step with src/CMakeLists.txt and
# the graph in HACKING.md.
GRAPH = {
    "base": [],
    "report": [],
    "platform": ["base"],
    "platform/posix": ["platform"],
    "platform/headless": ["platform", "platform/posix"],
    "platform/sdl": ["platform", "platform/posix"],
    "platform/win32": ["platform", "platform/posix"],
    "platform/web": ["platform", "platform/posix"],
    "data": ["platform"],
    "graphics": ["data"],
    "engine": ["graphics"],
    "sound": ["engine"],
    "scores": ["platform"],
    "ui": ["engine", "scores"],
    "online": ["ui", "report"],
    "game": ["sound", "ui"],
    "record": ["game"],
    "shell": ["game", "online", "record"],
    "shell/headless": ["shell", "platform/headless", "platform/posix"],
    "programs": ["shell", "shell/headless", "platform/sdl", "platform/win32", "platform/web"],
}

# server/ folder -> the folders it may include, directly only. Keep in step with the
# folders' CMakeLists.txt and HACKING.md.
SERVER_GRAPH = {
    "config": ["report"],
    "storage": [],
    "members": ["storage"],
    "scores": ["storage", "report"],
    "mail": ["storage"],
    "verify": ["config", "storage", "members", "scores", "report"],
    "services": ["config", "storage", "members", "scores", "mail", "verify", "report"],
    "net": [],
    "http": ["services", "config", "net", "report"],
    "admin": ["services", "config"],
    ".": ["http", "admin", "services", "config"],  # main.cpp
    "tests": ["config", "storage", "members", "scores", "mail", "verify", "services", "net",
              "http", "admin", "report"],
}

# System headers that only some layers may include: the game reaches SDL, Dear ImGui and
# curl only through the SDL backend, Windows only through the Win32 backend, Emscripten only
# through the web backend (and the web program). The server is a program of its own and
# sends its mail with curl.
BACKEND_HEADERS = [
    (re.compile(r"^(SDL[^/]*\.h|SDL2/|imgui|backends/imgui)"), ("platform/sdl",)),
    (re.compile(r"^curl/"), ("platform/sdl", "server/mail")),
    (re.compile(r"^(sqlite3\.h|libpq-fe\.h)$"), ("server/storage", "server/tests")),
    (re.compile(r"^boost/"), ("server/net",)),
    (re.compile(r"^(windows\.h|winuser\.h|mmsystem\.h|dsound\.h|wininet\.h|shellapi\.h)$", re.I),
     ("platform/win32",)),
    (re.compile(r"^emscripten[/.]"), ("platform/web", "programs")),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def reachable(layer):
    seen, todo = set(), [layer]
    while todo:
        cur = todo.pop()
        if cur in seen:
            continue
        seen.add(cur)
        todo.extend(GRAPH.get(cur, []))
    return seen


def layer_of(path):
    """The deepest layer folder that holds path (relative to src/, or 'server')."""
    best = None
    for layer in GRAPH:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def includes(full, where, layer, problems):
    """Each include of the file as (where, quote, header), after the backend-header check."""
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, header = m.groups()
            here = f"{where}:{number}"
            for pattern, owners in BACKEND_HEADERS:
                if pattern.match(header) and layer not in owners:
                    problems.append(f"{here}: <{header}> belongs to {' and '.join(owners)} only")
            yield here, quote, header


def check_server(top, rel, full, problems):
    folder = rel.split(os.sep)[0] if os.sep in rel else "."
    if folder not in SERVER_GRAPH:
        problems.append(f"server/{rel}: in no layer of the server graph")
        return
    layer = "server" if folder == "." else f"server/{folder}"
    allowed = set(SERVER_GRAPH[folder]) | {folder}
    for where, quote, header in includes(full, f"server/{rel}", layer, problems):
        if quote != '"' or "/" not in header:
            continue
        target = header.split("/")[0]
        if target == "report" or os.path.isdir(os.path.join(top, target)):
            if target not in allowed:
                problems.append(f"{where}: {layer} includes \"{header}\" of {target}")


def check_src(root, rel, full, problems):
    layer = layer_of(rel)
    if layer is None:
        problems.append(f"src/{rel}: in no layer of the graph")
        return
    allowed = reachable(layer)
    for where, quote, header in includes(full, f"src/{rel}", layer, problems):
        if quote != '"':
            continue
        target = layer_of(os.path.dirname(header) or ".")
        if target is None or not os.path.exists(os.path.join(root, "src", header)):
            continue  # a header of the folder's own or a generated one
        if target not in allowed:
            problems.append(f"{where}: {layer} includes \"{header}\" of {target}")


def check(root):
    problems = []
    scanned = [("src", os.path.join(root, "src")), ("server", os.path.join(root, "server"))]
    for kind, top in scanned:
        if not os.path.isdir(top):
            continue
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, top)
                if kind == "src":
                    check_src(root, rel, full, problems)
                elif "node_modules" not in rel.split(os.sep):
                    check_server(top, rel, full, problems)
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layer graph", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
