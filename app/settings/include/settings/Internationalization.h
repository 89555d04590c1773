// The user-interface language: one text domain for the whole process, whose catalogues
// (built from .po files) lie below a dictionaries folder, one folder per language
// ("fr", "en") with LC_MESSAGES inside; the language itself is chosen per thread, as the
// thread's message locale, so that one thread's switch leaves the others alone. The
// numeric locale of a switched thread stays "C". Translations come in ISO-8859-15.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

using LCID_T = uint32_t;

// The calling thread's language id: 12 French, 9 English after a switch; before one, the
// full id of the thread's environment (0x040C, 0x0409, or 0x0409 for any other).
LCID_T KxGetThreadLocale();
// Switches the calling thread's message locale to French (12) or English (9); false for
// any other id or when the system lacks the locale.
bool KxSetThreadLocale(LCID_T id);
// Returns the calling thread to the process's locale and to the id of its environment, as
// before its first switch (a test that switched its thread leaves it as it found it).
void KxResetThreadLocale();

class CGetTextFacade {
 public:
  explicit CGetTextFacade(const std::string& textDomain);
  virtual ~CGetTextFacade();
  CGetTextFacade(const CGetTextFacade&) = delete;
  CGetTextFacade& operator=(const CGetTextFacade&) = delete;

  // "EN" for the stored id 9, "FR" for 12, else empty.
  virtual std::string GetLanguage() const;
  // "FR" or "EN" (exact): switches the calling thread, binds the domain to the
  // dictionaries folder with the codeset ISO-8859-15 and makes it the default domain.
  virtual bool SetLanguage(const std::string& code);

  void SetDictionariesFolder(const std::string& folder);
  // The language of GetLanguage applied to the calling thread with the base SetLanguage
  // (a locked language still reaches new threads).
  bool ApplyDefaultLanguage();

 private:
  const std::string m_textDomain;
  std::string m_dictionariesFolder;
  std::atomic<LCID_T> m_localeId;
};

class CInternationalization : public CGetTextFacade {
 public:
  CInternationalization();
  ~CInternationalization() override;

  // The base result, "EN" when it is empty.
  std::string GetLanguage() const override;
  // Refused (false, nothing changes) while the language is locked.
  bool SetLanguage(const std::string& code) override;
  bool IsEnabled() const { return m_enabled.load(); }
  void SetEnabled(bool enabled) { m_enabled.store(enabled); }
  std::vector<std::string> GetLanguageCodes() const;
  // "Francais" for "FR", "English" for "EN", the code itself for any other.
  std::string GetLanguageName(const std::string& code) const;

 private:
  std::atomic<bool> m_enabled{true};
};
