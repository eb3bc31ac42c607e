#!/usr/bin/env python3
"""Checks that a program's --help lists the options its manual page's OPTIONS section
describes, no more and no fewer.

usage: help_lists_manual_options.py PROGRAM MANUAL_PAGE...
Exit status 0 when they agree, 1 with the difference otherwise.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")


def help_options(program):
    """The options that start the lines of --help's option list."""
    out = subprocess.run([program, "--help"], capture_output=True, text=True, check=True,
                         env={"LC_ALL": "C.UTF-8", "LANGUAGE": ""}).stdout
    found = set()
    for line in out.splitlines():
        if re.match(r"^  (-[a-zA-Z], )?--|^  -[a-zA-Z] |^      --", line):
            # The left column: up to the first run of two blanks after the names.
            left = re.split(r"\s{2,}", line.strip())[0]
            found.update(OPTION.findall(left))
    return found


def manual_options(page):
    """The options named in the tags (.TP's next line) of the OPTIONS section."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().splitlines()
    found = set()
    section = None
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section in ("OPTIONS", "ПАРАМЕТРЫ") and lines[i - 1].startswith(".TP"):
            found.update(OPTION.findall(line.replace("\\-", "-")))
    return found


def main():
    program, pages = sys.argv[1], sys.argv[2:]
    shown = help_options(program)
    if not shown:
        print(f"{program} --help lists no options")
        return 1
    status = 0
    for page in pages:
        described = manual_options(page)
        if shown != described:
            print(f"{page}: --help of {program} lists {sorted(shown - described)} that the page does not; "
                  f"the page lists {sorted(described - shown)} that --help does not")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
