// N_ marks a text that is shown translated but kept in a table or a constant and handed
// to gettext only where it is shown (the GNU "gettext_noop" convention). It changes
// nothing in the program: it lets the catalogue check (scripts/check-translations.py)
// find the text among the ids the program translates.
#pragma once

#define N_(text) text
