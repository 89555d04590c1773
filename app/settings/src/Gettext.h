// Translation of the library's own texts through the process's text domain.
#pragma once

#include <libintl.h>

#define _(text) gettext(text)
