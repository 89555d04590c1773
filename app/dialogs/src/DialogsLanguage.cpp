// The registered language object of the dialogs.
#include <dialogs/DialogsLanguage.h>

#include <atomic>

namespace {
// Keeps one shared pointer in an atomic, so setting and reading need no lock; the language code is
// "EN" while it is null.
std::atomic<CInternationalization*> g_i18n{nullptr};
}

void SetDialogsInternationalization(CInternationalization* i18n) { g_i18n.store(i18n); }
CInternationalization* GetDialogsInternationalization() { return g_i18n.load(); }

std::string DialogsLanguageCode() {
  // Loaded once, so the null test and the call use the same pointer.
  CInternationalization* i18n = g_i18n.load();
  return i18n ? i18n->GetLanguage() : std::string("EN");
}
