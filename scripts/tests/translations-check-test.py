#!/usr/bin/env python3
"""The catalogue check (scripts/check-translations.py) catches what it exists for.

A small source tree and its catalogues are made in a temporary folder: texts translated by
a call, kept in a table (N_), in a resource script and in an XML resource. The check must
pass on the complete catalogues and, for each doctored case, fail and name the fault:
a missing French translation (in the code, a table, a dialog, an image text), French
conversions that differ, an accented source text without English, and a call that chooses
between two texts. Tests of the tree are not product texts and need no translation.

Usage: translations-check-test.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile

CODE = r'''
#include <win32/textmark.h>
const char* const kTable[] = {N_("Kept in a table")};
void Show(bool c) {
  Tr("Shown by a call");
  Tr("Slice %d of %s");
  Tr("Déjà vu");
  Tr("1 x 1");
  Tr(CONDITIONAL);
}
'''

RC = r'''
IDD_SAMPLE DIALOG 0, 0, 100, 50
CAPTION "Sample dialog"
BEGIN
    LTEXT "Light (cd/m\xb2) :",-1,5,5,90,9
END
'''

XML = '<infos><item><i18n>Exposure: </i18n></item><item i18n="Protocol name"/></infos>\n'

FRENCH = {
    "Kept in a table": "Gardé dans une table",
    "Shown by a call": "Montré par un appel",
    "Slice %d of %s": "Coupe %d de %s",
    "Déjà vu": "Déjà vu",
    "Sample dialog": "Dialogue exemple",
    "Light (cd/m\xb2) :": "Lumière (cd/m\xb2) :",
    "Exposure: ": "Exposition : ",
    "Protocol name": "Nom du protocole",
}
ENGLISH = {"Déjà vu": "Already seen"}


def po_text(entries):
    def q(s):
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
    out = ['msgid ""', 'msgstr "Content-Type: text/plain; charset=ISO-8859-15\\n"', ""]
    for k, v in entries.items():
        out += ["msgid " + q(k), "msgstr " + q(v), ""]
    return "\n".join(out)


def make_tree(tmp, code=CODE, french=FRENCH, english=ENGLISH, conditional='"Only this one"'):
    root = os.path.join(tmp, "src")
    files = {
        "lib/src/Sample.cpp": code.replace("CONDITIONAL", conditional),
        "lib/tests/SampleTest.cpp": 'void T() { Tr("Only in a test"); }\n',
        "lib/res/Sample.rc": RC,
        "viewgrid/res/ImageInfos.xml": XML,
        "app/koltoxu/resources/ImageInfos.xml": "<infos/>\n",
        "app/presentation/resources/HP.xml": "<protocols/>\n",
    }
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="iso-8859-15") as f:
            f.write(text)
    french = dict(french)
    if conditional == '"Only this one"':
        french.setdefault("Only this one", "Seulement celui-ci")
    languages = os.path.join(tmp, "Languages")
    for lang, entries in (("fr", french), ("en", english)):
        folder = os.path.join(languages, lang, "LC_MESSAGES")
        os.makedirs(folder, exist_ok=True)
        po = os.path.join(tmp, lang + ".po")
        with open(po, "w", encoding="iso-8859-15") as f:
            f.write(po_text(entries))
        subprocess.run(["msgfmt", "-o", os.path.join(folder, "KoltOXU.mo"), po], check=True)
    return root, languages


def run(check, root, languages):
    r = subprocess.run([sys.executable, check, root, languages], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def without(key):
    return {k: v for k, v in FRENCH.items() if k != key}


def main():
    check = os.path.join(sys.argv[1], "scripts", "check-translations.py")
    cases = [
        # (what, changes to the tree, a line the output must hold; None: the check passes)
        ("complete catalogues", {}, None),
        ("a call's text without French", {"french": without("Shown by a call")},
         "no French translation: 'Shown by a call' (lib/src/Sample.cpp:"),
        ("a table's text without French", {"french": without("Kept in a table")},
         "no French translation: 'Kept in a table'"),
        ("a dialog caption without French", {"french": without("Sample dialog")},
         "no French translation: 'Sample dialog' (lib/res/Sample.rc:"),
        ("a dialog text with an escaped letter", {"french": without("Light (cd/m\xb2) :")},
         "no French translation: 'Light (cd/m\xb2) :'"),
        ("an image text without French", {"french": without("Exposure: ")},
         "no French translation: 'Exposure: ' (viewgrid/res/ImageInfos.xml)"),
        ("an attribute text without French", {"french": without("Protocol name")},
         "no French translation: 'Protocol name'"),
        ("conversions in another order", {"french": dict(FRENCH, **{"Slice %d of %s": "Coupe %s de %d"})},
         "French conversions differ"),
        ("an accented text without English", {"english": {}}, "no English translation: 'Déjà vu'"),
        ("a call choosing between two texts", {"conditional": 'c ? "First" : "Second"',
                                               "french": dict(FRENCH, First="Premier", Second="Second")},
         "one call translates two texts"),
    ]
    failed = 0
    for what, changes, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            root, languages = make_tree(tmp, **changes)
            status, out = run(check, root, languages)
        if expected is None:
            ok = status == 0
        else:
            ok = status != 0 and expected in out
        print("%s: %s" % ("ok" if ok else "FAILED", what))
        if not ok:
            failed += 1
            print("  exit status %d, output:\n%s" % (status, out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
