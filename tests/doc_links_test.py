"""The front page and the docs as a reader follows them: every relative link in README.md,
CHANGELOG.md and docs/*.md names a file or folder of the tree, and a link to a heading names a
heading of that page; and README.md opens with the two commands, whose scripts exist.

Usage: doc_links_test.py SOURCE_DIR
"""

import glob
import os
import re
import sys

# [text](target) and [text](target "title"); images too. Code spans are taken out first, so a
# bracket pair in an example is no link.
LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"`[^`\n]*`")
FENCE = re.compile(r"^(```|~~~)")
OPENING_COMMANDS = ["bash scripts/play.sh", "bash scripts/test.sh"]


def prose_lines(path):
    """The lines of a Markdown file outside fenced code blocks, code spans blanked."""
    inside = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line.strip()):
                inside = not inside
                continue
            if not inside:
                yield number, CODE_SPAN.sub("", line)


def anchors(path):
    """The anchors a Markdown page's headings get: lower case, punctuation dropped, spaces as
    hyphens, a repeated heading numbered."""
    seen = {}
    result = set()
    for _, line in prose_lines(path):
        match = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def broken_links(root, page):
    problems = []
    for number, line in prose_lines(page):
        for target in LINK.findall(line):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):  # https:, mailto: and the like
                continue
            path, _, fragment = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path \
                else page
            where = f"{os.path.relpath(page, root)}:{number}: {target}"
            if not os.path.exists(resolved):
                problems.append(f"{where}: no such file")
            elif not resolved.startswith(root + os.sep):
                problems.append(f"{where}: outside the tree")
            elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                problems.append(f"{where}: no such heading")
    return problems


def opening_problems(root):
    readme = os.path.join(root, "README.md")
    with open(readme, encoding="utf-8") as f:
        head = f.read().split("\n# ", 1)[0]
    problems = []
    for command in OPENING_COMMANDS:
        if command not in head:
            problems.append(f"README.md does not open with `{command}`")
        elif not os.path.isfile(os.path.join(root, command.split()[-1])):
            problems.append(f"README.md opens with `{command}`, which does not exist")
    return problems


def main():
    root = os.path.realpath(sys.argv[1])
    pages = [os.path.join(root, "README.md"), os.path.join(root, "CHANGELOG.md")]
    pages += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    problems = opening_problems(root)
    for page in pages:
        if not os.path.isfile(page):
            problems.append(f"{os.path.relpath(page, root)} is missing")
            continue
        problems += broken_links(root, page)
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{len(pages)} pages: every relative link resolves")


if __name__ == "__main__":
    main()
