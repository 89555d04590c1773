#!/usr/bin/env python3
"""Checks that every text the program shows through gettext has its translation in the
built catalogues of the text domain "KoltOXU".

The message ids are gathered from what the program translates:
  - the product's C++ sources, by xgettext with the translating calls as keywords (the
    local wrappers of dgettext, and N_ for texts kept in tables and translated where
    they are shown);
  - the resource scripts (*.rc): dialog captions and control texts, which the skinned
    dialog translates when it opens, and menu items, which the main frame translates;
  - the XML resources whose i18n texts the program translates (image texts, hanging
    protocols).
Each id needs a French translation in <languages>/fr/LC_MESSAGES/KoltOXU.mo, with the
same printf conversions in the same order; an id with accented letters (the program's own
French texts) needs an English one in the English catalogue. A call whose text is chosen
inside it (Tr(c ? "a" : "b")) is reported: xgettext reads only its first text. Texts that are not words
(no two letters in a row: "1 x 1", "<", "%s") are left out: they read the same in every
language.

Usage: check-translations.py SOURCE_ROOT LANGUAGES_DIR [--list]
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# The calls that translate their text argument (xgettext keywords).
KEYWORDS = ["Tr", "_", "N_", "gettext", "dgettext:2", "dcgettext:2", "Translate", "FrameText"]

# Folders that hold no product code (tests, benchmarks, fuzz drivers, build trees, the
# build-time tools) or no translated texts.
SKIP_DIRS = {"tests", "bench", "fuzz", "testsupport", "tools", "docs", "scripts", "cmake", ".git"}

# Product XML resources with translated texts: element <i18n> and attribute i18n.
XML_RESOURCES = [
    "viewgrid/res/ImageInfos.xml",
    "app/koltoxu/resources/ImageInfos.xml",
    "app/presentation/resources/HP.xml",
]

# Message ids that strftime, not printf, reads (their French order of fields differs).
STRFTIME_IDS = {"%m/%d/%Y", "%m/%d/%Y %H:%M:%S"}

PRINTF = re.compile(r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfFgGaAcspn]"
                    r"|%[1-9](?![0-9$])")


def is_words(text):
    return re.search(r"[^\W\d_]{2}", text) is not None


def skipped(path, root):
    rel = os.path.relpath(path, root).split(os.sep)
    return any(part in SKIP_DIRS or part.startswith("build") for part in rel)


def product_files(root, suffixes):
    out = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not skipped(os.path.join(folder, d), root))
        out += [os.path.join(folder, f) for f in sorted(files) if f.endswith(suffixes)]
    return out


# ---- a small reader of .po text (xgettext's output and msgunfmt's)

def unquote(s):
    out, i = [], 0
    s = s.strip()
    assert s[0] == '"' and s[-1] == '"', s
    s = s[1:-1]
    escapes = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "\\": "\\", '"': '"', "'": "'"}
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            e = s[i + 1]
            if e in escapes:
                out.append(escapes[e])
                i += 2
                continue
            m = re.match(r"x([0-9a-fA-F]{1,2})", s[i + 1:])
            if m:
                out.append(chr(int(m.group(1), 16)))
                i += 1 + len(m.group(0))
                continue
            m = re.match(r"[0-7]{1,3}", s[i + 1:])
            if m:
                out.append(chr(int(m.group(0), 8)))
                i += 1 + len(m.group(0))
                continue
        out.append(c)
        i += 1
    return "".join(out)


def read_po(text):
    """The entries of a .po text: a list of (msgid, msgstr, references, flags)."""
    entries, cur, field = [], None, None

    def flush():
        if cur and "msgid" in cur:
            entries.append((cur["msgid"], cur.get("msgstr", ""), cur["refs"], cur["flags"]))

    for line in text.splitlines():
        if line.startswith("#:"):
            if cur and "msgid" in cur:
                flush()
                cur = None
            cur = cur or {"refs": [], "flags": set()}
            cur["refs"] += line[2:].split()
        elif line.startswith("#,"):
            cur = cur or {"refs": [], "flags": set()}
            cur["flags"] |= {f.strip() for f in line[2:].split(",")}
        elif line.startswith("#") or not line.strip():
            continue
        else:
            m = re.match(r"(msgid|msgstr|msgctxt|msgid_plural|msgstr\[\d+\])\s+(\".*\")\s*$", line)
            if m:
                if m.group(1) == "msgid" and cur and "msgid" in cur:
                    flush()
                    cur = None
                cur = cur or {"refs": [], "flags": set()}
                field = m.group(1)
                cur[field] = unquote(m.group(2))
            elif line.startswith('"') and cur is not None and field:
                cur[field] += unquote(line)
    flush()
    return entries


# ---- message ids of the sources

def code_ids(root, tmp):
    files = product_files(root, (".cpp", ".h"))
    listing = os.path.join(tmp, "files.txt")
    with open(listing, "w") as f:
        f.write("\n".join(os.path.relpath(p, root) for p in files) + "\n")
    pot = os.path.join(tmp, "code.pot")
    cmd = ["xgettext", "--from-code=ISO-8859-15", "--language=C++", "-k"] + ["-k" + k for k in KEYWORDS]
    cmd += ["--no-wrap", "-o", pot, "-f", listing]
    subprocess.run(cmd, cwd=root, check=True, stderr=subprocess.DEVNULL)
    with open(pot, encoding="utf-8") as f:
        return [(msgid, refs) for msgid, _, refs, _ in read_po(f.read()) if msgid]


# A translating call reads one text: xgettext takes only the first literal of a call such as
# Tr(c ? "a" : "b"), so the other one is never checked. Such calls are reported (write one
# call per text: c ? Tr("a") : Tr("b")).
CALL = re.compile(r"(?<![\w])(%s)\s*\(" % "|".join(re.escape(k.split(":")[0]) for k in KEYWORDS))
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"' + r"|'(?:[^'\\\n]|\\.)*'")


def call_argument(code, start):
    """The text between the parenthesis at `start` and its closing one (literals skipped)."""
    depth, i = 0, start
    while i < len(code):
        m = LITERAL.match(code, i)
        if m:
            i = m.end()
            continue
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return code[start + 1:i]
        elif code[i] == ";":
            return None
        i += 1
    return None


def conditional_texts(root):
    out = []
    for path in product_files(root, (".cpp", ".h")):
        with open(path, encoding="iso-8859-15") as f:
            code = f.read()
        # Comments out of the way, lines kept.
        code = re.sub(r"//[^\n]*", "", code)
        code = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code, flags=re.S)
        for m in CALL.finditer(code):
            arg = call_argument(code, m.end() - 1)
            if arg is None:
                continue
            if m.group(1) in ("dgettext", "dcgettext"):
                arg = arg.split(",", 1)[1] if "," in arg else ""
            bare = LITERAL.sub("S", arg)
            # A conditional at the call's own level whose branches are texts.
            level, top = 0, []
            for c in bare:
                level += c in "([{"
                level -= c in ")]}"
                top.append(c if level == 0 else " ")
            top = "".join(top)
            if "?" in top and "S" in top[top.index("?"):]:
                line = code.count("\n", 0, m.start()) + 1
                out.append((os.path.relpath(path, root), line, m.group(1)))
    return out


RC_TEXT_STATEMENTS = ("LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX", "AUTOCHECKBOX",
                      "AUTORADIOBUTTON", "CHECKBOX", "RADIOBUTTON", "AUTO3STATE", "STATE3", "PUSHBOX", "CONTROL",
                      "CAPTION", "POPUP", "MENUITEM")


def rc_string(s):
    """The text of a resource-script string (its first quoted text; "" is a quote)."""
    m = re.match(r'"((?:[^"\\]|\\.|"")*)"', s)
    if not m:
        return None
    body = m.group(1).replace('""', '\\"')
    return unquote('"' + body + '"')


def rc_ids(root):
    out = []
    for path in product_files(root, (".rc",)):
        rel = os.path.relpath(path, root)
        with open(path, encoding="iso-8859-15") as f:
            for number, line in enumerate(f, 1):
                words = line.strip().split(None, 1)
                if len(words) == 2 and words[0] in RC_TEXT_STATEMENTS:
                    text = rc_string(words[1])
                    if text:
                        out.append((text, ["%s:%d" % (rel, number)]))
    return out


def xml_ids(root):
    out = []
    for rel in XML_RESOURCES:
        tree = ET.parse(os.path.join(root, rel))
        for e in tree.iter():
            if e.tag == "i18n" and e.text:
                out.append((e.text.replace("\\n", "\n"), [rel]))
            if "i18n" in e.attrib and e.attrib["i18n"]:
                out.append((e.attrib["i18n"], [rel]))
    return out


# ---- the built catalogues

def catalogue(languages, lang):
    mo = os.path.join(languages, lang, "LC_MESSAGES", "KoltOXU.mo")
    text = subprocess.run(["msgunfmt", mo], check=True, capture_output=True).stdout.decode("iso-8859-15")
    return {msgid: msgstr for msgid, msgstr, _, _ in read_po(text) if msgid}


def library_of(ref):
    parts = ref.split(":")[0].split("/")
    return "/".join(parts[:2]) if parts[0] in ("app", "platform") else parts[0]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        print(__doc__)
        return 2
    root, languages = args
    with tempfile.TemporaryDirectory() as tmp:
        ids = code_ids(root, tmp) + rc_ids(root) + xml_ids(root)
    fr, en = catalogue(languages, "fr"), catalogue(languages, "en")

    wanted = {}
    for msgid, refs in ids:
        if is_words(msgid):
            wanted.setdefault(msgid, []).extend(refs)

    faults = []
    for msgid in sorted(wanted):
        where = wanted[msgid][0]
        french = fr.get(msgid, "")
        if not french:
            faults.append((library_of(where), "no French translation", msgid, where))
            continue
        if msgid not in STRFTIME_IDS and PRINTF.findall(msgid) != PRINTF.findall(french):
            faults.append((library_of(where), "French conversions differ (%s)" % french, msgid, where))
        if any(c.isalpha() and not c.isascii() for c in msgid) and not en.get(msgid):
            faults.append((library_of(where), "no English translation", msgid, where))

    for rel, line, keyword in conditional_texts(root):
        faults.append((library_of(rel), "one call translates two texts (write %s(...) for each)" % keyword,
                       "", "%s:%d" % (rel, line)))

    for library, what, msgid, where in sorted(faults):
        print("%s: %s: %r (%s)" % (library, what, msgid, where))
    counts = {}
    for library, *_ in faults:
        counts[library] = counts.get(library, 0) + 1
    for library in sorted(counts):
        print("%-22s %d" % (library, counts[library]))
    print("%d texts checked, %d faults" % (len(wanted), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
