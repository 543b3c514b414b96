#!/usr/bin/env python3
"""Holds HACKING.md's list of program-wide objects to the list resetProgramObjects runs.

The code's list is the table in src/shell/program_objects.cpp, one `{"layer", "name", ...`
row per object; HACKING.md lists them under "Program-wide objects" as `- layer: `name`, ...`
lines. Prints what only one side has and exits 1 when they differ.
"""
import re
import sys

ROW = re.compile(r'^\s*\{"([a-z/]+)", "(\w+)",', re.M)
SECTION = re.compile(r"^## Program-wide objects\n(.*?)^## ", re.M | re.S)
ITEM = re.compile(r"^- ([a-z/]+): (.*?)(?=^\S|^- |\Z)", re.M | re.S)
NAME = re.compile(r"`(\w+)`")


def code_objects(root):
    with open(f"{root}/src/shell/program_objects.cpp", encoding="utf-8") as f:
        return set(ROW.findall(f.read()))


def documented_objects(root):
    with open(f"{root}/HACKING.md", encoding="utf-8") as f:
        section = SECTION.search(f.read())
    if not section:
        return None
    found = set()
    for layer, text in ITEM.findall(section.group(1)):
        # A name in brackets is a remark about the object before it, not an object.
        text = re.sub(r"\([^)]*\)", "", text)
        found.update((layer, name) for name in NAME.findall(text))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    code = code_objects(root)
    docs = documented_objects(root)
    if docs is None:
        print("HACKING.md: no section \"Program-wide objects\"")
        return 1
    if not code:
        print("src/shell/program_objects.cpp: no rows found")
        return 1
    for layer, name in sorted(code - docs):
        print(f"HACKING.md does not list {layer}: {name}, which resetProgramObjects resets")
    for layer, name in sorted(docs - code):
        print(f"HACKING.md lists {layer}: {name}, which resetProgramObjects does not reset")
    return 1 if code != docs else 0


if __name__ == "__main__":
    sys.exit(main())
