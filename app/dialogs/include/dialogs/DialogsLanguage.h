// The language object the settings dialogs ask for the current interface language code
// (the application registers its own at start-up; without one the code is "EN").
#pragma once

#include <settings/Internationalization.h>

#include <string>

void SetDialogsInternationalization(CInternationalization* i18n);
CInternationalization* GetDialogsInternationalization();
// The current interface language code, "FR" or "EN", taken anew at each call.
std::string DialogsLanguageCode();
