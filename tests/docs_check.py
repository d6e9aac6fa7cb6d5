#!/usr/bin/env python3
"""Checks the documentation's structure:

    tests/docs_check.py SOURCE-DIR

- README.md stays a short front door (at most 220 lines) and holds the test
  command of .ci/run as it is;
- every relative link and picture of README.md, CONTRIBUTING.md and the
  pages under docs/ names a file that exists, and a link's #anchor a
  heading of that page (anchors made as GitHub makes them);
- every docs/... file that a source comment, script, test or page names
  exists;
- every page of docs/guide/ but its index starts with a command block.

Prints one line per fault and exits with status 1 when there is any.
"""
import os
import re
import sys

MAX_README_LINES = 220
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^()\s]+)\)")
DOCS_PATH = re.compile(r"\bdocs/[A-Za-z0-9_./-]*[A-Za-z0-9_]\.(?:md|png|svg)\b")
NAMING_FOLDERS = ("src", "tools", "tests", "bench", "fuzz", "cmake", ".ci", "examples", "docs")


def markdown_pages(root):
    pages = [os.path.join(root, "README.md"), os.path.join(root, "CONTRIBUTING.md")]
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        pages += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return pages


def prose_lines(text):
    """The lines of a page outside its code blocks (indented or fenced) and
    with inline code removed, with their line numbers."""
    fenced = False
    before_blank = True
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        indented_code = line.startswith("    ") and before_blank
        if line.strip() == "":
            before_blank = True
        elif not line.startswith("    "):
            before_blank = False
        if fenced or indented_code:
            continue
        yield number, re.sub(r"`[^`]*`", "", line)


def anchor(heading):
    """The anchor GitHub gives a heading: lower case, punctuation but hyphens
    and underscores dropped, each blank a hyphen."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors_of(path):
    """The anchors of the headings of a page, a repeated one numbered."""
    seen = {}
    result = set()
    fenced = False
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("```"):
            fenced = not fenced
            continue
        m = re.match(r"#{1,6}\s+(.*)", line)
        if fenced or not m:
            continue
        a = anchor(m.group(1))
        n = seen.get(a, 0)
        seen[a] = n + 1
        result.add(a if n == 0 else "%s-%d" % (a, n))
    return result


def check_links(root, faults):
    for page in markdown_pages(root):
        text = open(page, encoding="utf-8").read()
        name = os.path.relpath(page, root)
        for number, line in prose_lines(text):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, fragment = target.partition("#")
                dest = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(dest):
                    faults.append("%s:%d: the link %s names no file" % (name, number, target))
                elif fragment and dest.endswith(".md") and fragment not in anchors_of(dest):
                    faults.append("%s:%d: the link %s names no heading of %s"
                                  % (name, number, target, os.path.relpath(dest, root)))


def check_named_files(root, faults):
    files = [os.path.join(root, "README.md"), os.path.join(root, "CONTRIBUTING.md")]
    for top in NAMING_FOLDERS:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d not in ("fuzz_cases", "seeds", "expected")]
            files += [os.path.join(folder, n) for n in names]
    for path in files:
        try:
            text = open(path, encoding="utf-8").read()
        except (UnicodeDecodeError, OSError):
            continue
        for number, line in enumerate(text.split("\n"), 1):
            for named in DOCS_PATH.findall(line):
                if not os.path.exists(os.path.join(root, named)):
                    faults.append("%s:%d: %s does not exist"
                                  % (os.path.relpath(path, root), number, named))


def check_readme(root, faults):
    lines = open(os.path.join(root, "README.md"), encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) > MAX_README_LINES:
        faults.append("README.md: %d lines, more than %d" % (len(lines), MAX_README_LINES))
    ci = open(os.path.join(root, ".ci", "run"), encoding="utf-8").read().split("\n")
    commands = [l for l in ci if l.startswith("tools/deps.sh test ")]
    if len(commands) != 1:
        faults.append(".ci/run: no single test command starting with tools/deps.sh test")
    elif "    " + commands[0] not in lines:
        faults.append("README.md: does not hold the test command of .ci/run: " + commands[0])


def check_guide_pages(root, faults):
    guide = os.path.join(root, "docs", "guide")
    if not os.path.isdir(guide):
        faults.append("docs/guide/: no user guide")
        return
    for page in sorted(os.listdir(guide)):
        if not page.endswith(".md") or page == "README.md":
            continue
        lines = open(os.path.join(guide, page), encoding="utf-8").read().split("\n")
        # The title, then at most one short paragraph, then the commands.
        head = lines[1:6]
        if not any(l.startswith("    ") and l.strip() for l in head):
            faults.append("docs/guide/%s: does not start with a command block" % page)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    faults = []
    check_readme(root, faults)
    check_links(root, faults)
    check_named_files(root, faults)
    check_guide_pages(root, faults)
    for f in faults:
        print(f)
    if faults:
        sys.exit(1)
    print("the documentation's links, named files and pages are in order")


if __name__ == "__main__":
    main()
