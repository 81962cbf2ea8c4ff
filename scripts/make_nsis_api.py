#!/usr/bin/env python3
"""Regenerates data/nsis.api, the editor's list of NSIS commands and their syntax.

Made from makensis v3.08 (Debian 3.08-3+deb12u1) and the HTML documentation of
Debian's nsis-doc 3.08. Run from anywhere:

    scripts/make_nsis_api.py [--makensis PATH] [--docs DIR] [--no-descriptions] [-o FILE]

Every entry is the command's syntax as `makensis -CMDHELP` prints it, in its
order, with its indented lines as continuation lines. The parameter names are
what the function wizard classifies arguments by, so a few are renamed below
where the wizard would offer the wrong kind of input. A continuation line with
the first sentence of the command's description is added from the
documentation when it has one.
"""

import argparse
import html.parser
import os
import re
import subprocess
import sys

MADE_FROM_VERSION = "v3.08"

# (command, text in its first line, replacement). Each text must occur exactly
# once, so a makensis that prints a different syntax stops the script here
# instead of silently keeping a stale adjustment.
ADJUSTMENTS = [
    # The DLL's exported function, not one of the script's functions.
    ("CallInstDLL", " function", " entrypoint_symbol"),
    # The destination is a folder.
    ("CopyFiles", " destination_path", " destination_directory"),
    # The shortcut points to a file; "target" would ask for a folder.
    ("CreateShortcut", " shortcut_target", " linked_file"),
    # One parameter, not two.
    ("CreateShortcut", "[icon index ", "[icon_index "),
    # A bare "|" ends the parameter scan, which would lose root_key and subkey.
    ("DeleteRegKey", "[/ifempty | /ifnosubkeys | /ifnovalues]",
     "[/ifempty] [/ifnosubkeys] [/ifnovalues]"),
    ("EnableWindow", " state(1|0)", " (1|0)"),
    # "return" would offer the message box's IDOK... answers for a variable.
    ("ExecWait", "$(user_var: return value)", "$(user_var: exit code)"),
    ("SendMessage", "$(user_var: return value)", "$(user_var: result)"),
    ("GetWinVer", " field", " (MAJOR|MINOR|BUILD|SERVICEPACK)"),
    # Jump targets are labels.
    ("IfRtlLanguage", "goto_true [goto_false]", "jump_if_true [jump_if_false]"),
    ("IfAltRegView", "goto_true [goto_false]", "jump_if_true [jump_if_false]"),
    ("IfShellVarContextAll", "goto_true [goto_false]", "jump_if_true [jump_if_false]"),
    # The nested alternatives cannot be scanned; the choice and both texts can.
    ("LicenseForceSelection",
     "(checkbox [accept_text] | radiobuttons [accept_text] [decline_text] | off)",
     "(checkbox|radiobuttons|off) [accept_text] [decline_text]"),
    # Page texts are quoted.
    ("ComponentText", "[component_page_description]", "[component_page_text]"),
    ("LicenseText", " license_page_description", " license_page_text"),
    # "mode" is FileSeek's SET|CUR|END; a message box takes MB_ flags.
    ("MessageBox", " mode ", " modeflag "),
    # Multi-word names would each become a parameter of their own.
    ("Section", "[section index output]", "[section_index_output]"),
    ("SectionGroup", "[section index output]", "[section_index_output]"),
    ("MiscButtonText",
     "[back button text] [next button text] [cancel button text] [close button text]",
     "[back_button_text] [next_button_text] [cancel_button_text] [close_button_text]"),
    ("DetailsButtonText", "[details button text]", "[details_button_text]"),
    ("UninstallButtonText", "[uninstall button text]", "[uninstall_button_text]"),
    ("InstallButtonText", "[install button text]", "[install_button_text]"),
    ("CompletedText", "[completed text]", "[completed_text]"),
    ("UnsafeStrCpy", "$(var: output)", "$(user_var: output)"),
    # The plug-in architectures the documentation names; "/target" would ask
    # for a folder.
    ("!addplugindir", "[/target]", "[/x86-ansi] [/x86-unicode]"),
    # Alternative switches as one "/a|/b" token would be written literally.
    ("!define", "[/ifndef | /redef] ([/date|/utcdate]", "[/ifndef] [/redef] ([/date] [/utcdate]"),
    ("PEAddResource", "[/OVERWRITE|/REPLACE]", "[/OVERWRITE] [/REPLACE]"),
    # The flags the documentation names; a free "[flags]" row before the
    # required ones would have to be filled whenever the later options are.
    ("ExecShell", "[flags]", "[/ALLOWERRORUI] [/DOENVSUBST] [/INVOKEIDLIST]"),
    ("ExecShellWait", "[flags]", "[/ALLOWERRORUI] [/DOENVSUBST] [/INVOKEIDLIST]"),
    # The size, not the words "height" or "width"; makensis off Windows takes
    # dialog units only.
    ("AddBrandingImage", "(height|width) [padding]", "size_like_100u [padding_like_2u]"),
    # Nested choices cannot be scanned; each switch in its full forms can.
    ("!include", "[/CHARSET=<ACP|OEM|CP#|UTF8|UTF16<LE|BE>>]",
     "[/CHARSET=(ACP|OEM|UTF8|UTF16LE|UTF16BE)]"),
    ("!appendfile", "[/CHARSET=<ACP|OEM|CP#|UTF8[SIG]|UTF16<LE|BE>[BOM]>]",
     "[/CHARSET=(ACP|OEM|UTF8|UTF8SIG|UTF16LE|UTF16BE|UTF16LEBOM|UTF16BEBOM)]"),
    ("!appendfile", " appended_line", " appended_text"),
    ("LoadAndSetImage", "[/RESIZETOFIT[WIDTH|HEIGHT]]", "[/RESIZETOFIT(|WIDTH|HEIGHT)]"),
    # The operand, the operator and the negation as rows of their own.
    ("!if", "[!] (value [(==,!=,S==,S!=,=,<>,<=,<,>,>=,&,&&,||) value2] | /FILEEXISTS path)",
     "[!] operand [comparison operand2] | [!] /FILEEXISTS path"),
    ("!pragma", "warning <enable|disable|default|error|warning> <code|all> | warning <push|pop>",
     "(warning) (enable|disable|default|error|warning|push|pop) [all|6000]"),
    # Choices rather than placeholders, which would be written literally.
    ("LangString", "lang_id|0", "${LANG_ENGLISH}|0"),
    ("LicenseLangString", "lang_id|0", "${LANG_ENGLISH}|0"),
    ("PERemoveResource", "reslang|ALL", "ALL|1033"),
    ("ManifestSupportedOS", "|{GUID}", ""),
    # makensis wants both message parameters, and a text colour, whatever
    # the brackets say.
    ("SendMessage", "[wparam|STR:wParam] [lparam|STR:lParam]", "wparam lparam"),
    ("SetCtlColors", "[text_color]", "text_color"),
    # One row of attributes joined with "|" (the text before a bracket would
    # be lost).
    ("SetFileAttributes", "attribute[|attribute[...]]", "..."),
    # An INI section name is text, as in the other INI commands.
    ("ReadINIStr", " section ", " section_name "),
    # A node of the manifest, not a file to browse for.
    ("ManifestAppendCustomString", " path ", " manifest_element "),
    # The exit code of a command run while compiling, compared, or kept in a
    # symbol.
    ("!finalize", "[<OP retval>]", "[comparison exit_code]"),
    ("!uninstfinalize", "[<OP retval>]", "[comparison exit_code]"),
    ("!system", "[<OP retval> | <retvalsymbol>]", "[comparison exit_code | symbol]"),
    ("!execute", "[<OP retval> | <retvalsymbol>]", "[comparison exit_code | symbol]"),
    ("!makensis", "[<OP retval> | <retvalsymbol>]", "[comparison exit_code | symbol]"),
]

# Commands whose syntax line is only a remark: the remark becomes a
# continuation line and the line gets the syntax given here (most take no
# parameters).
REMARKS = [
    ("SubSectionEnd", ""),
    ("SetPluginUnload", "(manual|alwaysoff)"),
    ("DirShow", ""),
    ("LangStringUP", ""),
    ("SubSection", ""),
    ("UninstallExeName", ""),
]

# Pages of the documentation that describe commands, one heading each.
DOC_PAGES = ["Chapter4.html", "Chapter5.html"]

# Typographic characters of the documentation, for a plain-ASCII file.
ASCII_REPLACEMENTS = {
    "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
    "\u2013": "-", "\u2014": "-", "\u2026": "...", "\u00a0": " ", "\u00a9": "(c)",
}


class _DocParser(html.parser.HTMLParser):
    """Collects the text of the first paragraph after every section heading."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.first_paragraph = {}
        self._heading = None
        self._in_heading = False
        self._heading_text = []
        self._in_paragraph = False
        self._paragraph_text = []

    def handle_starttag(self, tag, attrs):
        if re.fullmatch(r"h[1-6]", tag):
            self._in_heading = True
            self._heading_text = []
            self._heading = None
        elif tag == "p" and self._heading and self._heading not in self.first_paragraph:
            self._in_paragraph = True
            self._paragraph_text = []

    def handle_endtag(self, tag):
        if re.fullmatch(r"h[1-6]", tag) and self._in_heading:
            self._in_heading = False
            title = "".join(self._heading_text).split()
            # "4.9.3.2 CopyFiles": the number, then the command.
            if len(title) == 2 and re.fullmatch(r"[\d.]+", title[0]):
                self._heading = title[1].lower()
        elif tag == "p" and self._in_paragraph:
            self._in_paragraph = False
            self.first_paragraph[self._heading] = " ".join("".join(self._paragraph_text).split())

    def handle_data(self, data):
        if self._in_heading:
            self._heading_text.append(data)
        elif self._in_paragraph:
            self._paragraph_text.append(data)


def first_sentence(text):
    # A full stop ends the sentence only before a blank; abbreviations and the
    # "un." prefix do not end it.
    match = re.search(r"(?<!e\.g)(?<!i\.e)(?<!etc)(?<!\bun)\.(?=\s|$)", text)
    sentence = text[: match.end()] if match else text
    if sentence.count("(") != sentence.count(")"):
        # The paragraph's first sentence runs on inside parentheses; no
        # description rather than a cut one.
        return ""
    for wide, narrow in ASCII_REPLACEMENTS.items():
        sentence = sentence.replace(wide, narrow)
    return sentence.encode("ascii", "ignore").decode("ascii").strip()


def read_descriptions(docs_dir):
    descriptions = {}
    for page in DOC_PAGES:
        path = os.path.join(docs_dir, page)
        parser = _DocParser()
        with open(path, encoding="utf-8") as f:
            parser.feed(f.read())
        for name, text in parser.first_paragraph.items():
            sentence = first_sentence(text)
            if sentence:
                descriptions.setdefault(name, sentence)
    return descriptions


def run_cmdhelp(makensis):
    result = subprocess.run([makensis, "-CMDHELP"], capture_output=True, check=True)
    version = subprocess.run([makensis, "-VERSION"], capture_output=True, check=True)
    found = version.stdout.decode("ascii", "replace").strip()
    if not found.startswith(MADE_FROM_VERSION):
        print(f"note: the adjustments were made for makensis {MADE_FROM_VERSION}, this is {found}",
              file=sys.stderr)
    return result.stdout.decode("ascii").replace("\r\n", "\n").split("\n")


def parse_entries(lines):
    entries = []
    for line in lines:
        line = line.rstrip("\r")
        if not line.strip():
            continue
        if line[0] in " \t":
            if not entries:
                sys.exit(f"continuation line before the first command: {line!r}")
            # The API file's continuation lines begin with a blank, never a tab.
            entries[-1][1].append(line.replace("\t", " "))
        else:
            entries.append([line, []])
    return entries


def command_of(first_line):
    return first_line.split(" ", 1)[0]


def apply_adjustments(entries):
    by_name = {}
    for entry in entries:
        name = command_of(entry[0])
        if name in by_name:
            sys.exit(f"makensis lists {name} twice")
        by_name[name] = entry
    for name, old, new in ADJUSTMENTS:
        entry = by_name.get(name)
        if entry is None or entry[0].count(old) != 1:
            sys.exit(f"adjustment for {name} no longer fits: {old!r} not found once")
        entry[0] = entry[0].replace(old, new)
    for name, syntax in REMARKS:
        entry = by_name.get(name)
        if entry is None:
            sys.exit(f"no command {name} for its remark")
        remark = entry[0][len(name) + 1:].strip()
        entry[0] = name + " " + syntax
        entry[1].insert(0, " " + remark)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--makensis", default="makensis")
    parser.add_argument("--docs", default="/usr/share/doc/nsis/Docs")
    parser.add_argument("--no-descriptions", action="store_true")
    parser.add_argument("-o", "--output", default=os.path.join(root, "data", "nsis.api"))
    args = parser.parse_args()

    entries = parse_entries(run_cmdhelp(args.makensis))
    apply_adjustments(entries)
    descriptions = {} if args.no_descriptions else read_descriptions(args.docs)

    out = []
    for first, continuation in entries:
        out.append(first)
        out.extend(continuation)
        description = descriptions.get(command_of(first).lower())
        if description:
            out.append(" " + description)
    text = "\n".join(out) + "\n"
    if not text.isascii():
        sys.exit("makensis printed non-ASCII text")
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    print(f"{args.output}: {len(entries)} commands", file=sys.stderr)


if __name__ == "__main__":
    main()
