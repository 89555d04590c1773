# Writes app/dialogs/po/{fr,en}.po from the table below (ISO-8859-15).
import sys
HEADER = '''# Messages of the settings dialogs in %s.
msgid ""
msgstr ""
"Project-Id-Version: KoltOXU 1.0\\n"
"PO-Revision-Date: 2026-12-17 11:00+0100\\n"
"Last-Translator: KoltOXU developers\\n"
"Language-Team: KoltOXU developers\\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=ISO-8859-15\\n"
"Content-Transfer-Encoding: 8bit\\n"
"Language: %s\\n"
'''
def esc(t):
    return t.replace('\\','\\\\').replace('"','\\"').replace('\n','\\n')
def write(path, lang, name, pairs):
    with open(path, 'w', encoding='iso-8859-15') as f:
        f.write(HEADER % (name, lang))
        seen=set()
        for k,v in pairs:
            if k in seen: continue
            seen.add(k)
            f.write('\nmsgid "%s"\nmsgstr "%s"\n' % (esc(k), esc(v)))
import os
here=os.path.dirname(os.path.abspath(__file__))
exec(open(os.path.join(here,'texts.py'), encoding='utf-8').read())
write(os.path.join(here,'fr.po'),'fr','French',FR)
write(os.path.join(here,'en.po'),'en','English',EN)
