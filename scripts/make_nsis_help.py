#!/usr/bin/env python3
"""Regenerates data/nsis_help.tsv, the page and anchor of each NSIS command's help.

Made from the HTML documentation of Debian's nsis-doc 3.08 and the commands of
data/nsis.api. Run from anywhere:

    scripts/make_nsis_help.py [--docs DIR] [--api FILE] [-o FILE]

Each command of the API file is looked up among the section headings of the
reference chapters ("4.6.1.2 Section", "5.1.1 !include"); the anchor is the
one the documentation puts right before that heading. Its names follow no rule
(Section is "ssection", FileOpen keeps its case, !include is "include" in
another chapter), so they are read, never derived from the command's name.
A command the documentation has no section for gets no line; the program then
opens the reference without an anchor.
"""

import argparse
import html.parser
import os
import re
import sys

# The chapters that describe commands: the scripting reference and the
# compile-time commands.
REFERENCE_PAGES = ["Chapter4.html", "Chapter5.html"]

# Commands the documentation describes under their new names only (its
# changelog: "Renamed SubSection and SubSectionEnd to SectionGroup and
# SectionGroupEnd").
RENAMED = {
    "SubSection": "SectionGroup",
    "SubSectionEnd": "SectionGroupEnd",
}

# Commands makensis 3.08 knows that the documentation has no section for. A
# command missing from the documentation and from this list stops the script,
# so a newer makensis or documentation is looked at rather than silently
# losing help.
UNDOCUMENTED = {
    "CPU", "DirShow", "GetRegView", "GetShellVarContext", "IfAltRegView", "LangStringUP",
    "ManifestAppendCustomString", "ManifestDPIAwareness", "ManifestDisableWindowFiltering",
    "ManifestGdiScaling", "ManifestMaxVersionTested", "PEDllCharacteristics", "PESubsysVer",
    "ReadMemory", "SetCompressionLevel", "SetPluginUnload", "Target", "UninstallExeName",
    "UnsafeStrCpy",
}


class _HeadingParser(html.parser.HTMLParser):
    """Collects (anchor, title) of every heading that an anchor directly precedes."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.headings = []
        self._anchor = None  # the last <a name>, while only blanks follow it
        self._heading_anchor = None
        self._in_heading = False
        self._text = []

    def handle_starttag(self, tag, attrs):
        if re.fullmatch(r"h[1-6]", tag):
            self._in_heading = True
            self._heading_anchor = self._anchor
            self._text = []
        elif tag == "a" and not self._in_heading:
            self._anchor = dict(attrs).get("name")
            return
        self._anchor = None

    def handle_endtag(self, tag):
        if re.fullmatch(r"h[1-6]", tag) and self._in_heading:
            self._in_heading = False
            if self._heading_anchor:
                self.headings.append((self._heading_anchor, "".join(self._text)))
        elif tag != "a":
            self._anchor = None

    def handle_data(self, data):
        if self._in_heading:
            self._text.append(data)
        elif data.strip():
            self._anchor = None


def read_sections(docs_dir):
    """Lower-case command name -> (page, anchor), first section of a name wins."""
    sections = {}
    for page in REFERENCE_PAGES:
        parser = _HeadingParser()
        with open(os.path.join(docs_dir, page), encoding="utf-8") as f:
            parser.feed(f.read())
        for anchor, title in parser.headings:
            words = title.split()
            # "4.9.3.2 CopyFiles": the number, then one word naming the command.
            if len(words) == 2 and re.fullmatch(r"[\d.]+", words[0]):
                sections.setdefault(words[1].lower(), (page, anchor))
    return sections


def read_commands(api_file):
    with open(api_file, encoding="ascii") as f:
        return [line.split(" ", 1)[0].rstrip("\n") for line in f if line[:1] not in ("", " ", "\t", "\n")]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--docs", default="/usr/share/doc/nsis/Docs")
    parser.add_argument("--api", default=os.path.join(root, "data", "nsis.api"))
    parser.add_argument("-o", "--output", default=os.path.join(root, "data", "nsis_help.tsv"))
    args = parser.parse_args()

    sections = read_sections(args.docs)
    lines = []
    missing = []
    for command in read_commands(args.api):
        found = sections.get(RENAMED.get(command, command).lower())
        if found is None:
            if command not in UNDOCUMENTED:
                missing.append(command)
            continue
        if command in UNDOCUMENTED:
            sys.exit(f"{command} is documented now: take it off the UNDOCUMENTED list")
        lines.append(f"{command}\t{found[0]}\t{found[1]}")
    if missing:
        sys.exit("no section in the documentation for: " + ", ".join(missing))

    header = [
        "# The NSIS documentation's page and anchor of each command: command, page, anchor,",
        "# separated by tabs. Made by scripts/make_nsis_help.py; do not edit.",
    ]
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(header + lines) + "\n")
    print(f"{args.output}: {len(lines)} commands", file=sys.stderr)


if __name__ == "__main__":
    main()
