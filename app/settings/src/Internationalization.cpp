// Per-thread message language over the C library's per-thread locales, and the one text
// domain of the process.
#include <settings/Internationalization.h>

#include <win32/codepage.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <locale.h>
#include <mutex>

namespace {

// KxSetThreadLocale accepts these two short ids and no others. The ids from EnvironmentLocale,
// 0x040C and 0x0409, are different values, so they tell that no switch has been made on the
// thread.
constexpr LCID_T kFrench = 12, kEnglish = 9;

// The id of the thread's environment before any switch.
LCID_T EnvironmentLocale() {
  // A null locale name queries without changing anything. The answer is the process-wide setting,
  // which uselocale in a thread does not alter.
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name && std::strncmp(name, "fr", 2) == 0) return 0x040C;
  return 0x0409;
}

// The thread's own locale object and id: made by the first switch, released when the
// thread ends.
struct ThreadLanguage {
  locale_t locale = nullptr;
  LCID_T id = EnvironmentLocale();
  ~ThreadLanguage() {
    if (locale) {
      // The thread must leave its locale object before the object is freed, since freeing a locale
      // still in use is undefined.
      uselocale(LC_GLOBAL_LOCALE);
      freelocale(locale);
    }
  }
};
thread_local ThreadLanguage t_language;

std::mutex g_domainMutex;

}  // namespace

LCID_T KxGetThreadLocale() { return t_language.id; }

// The new locale is built completely before the thread is switched to it, so each failure returns
// false with the old language still in force.
bool KxSetThreadLocale(LCID_T id) {
  const char* name = id == kFrench ? "fr_FR.UTF-8" : id == kEnglish ? "en_US.UTF-8" : nullptr;
  if (!name) return false;
  // A copy is needed because newlocale may change or free its base, and the thread's current
  // locale can be the global one, which newlocale does not take as a base. The copy also carries
  // over the categories not set here.
  locale_t base = duplocale(uselocale(nullptr));
  if (!base) return false;
  // On success newlocale takes over the base, which must then not be freed; on failure the base is
  // still ours to free. The same holds for the next call.
  locale_t messages = newlocale(LC_MESSAGES_MASK, name, base);
  if (!messages) {
    freelocale(base);
    return false;
  }
  // Whatever the language, numbers keep the point of the "C" locale.
  locale_t thread = newlocale(LC_NUMERIC_MASK, "C", messages);
  if (!thread) {
    freelocale(messages);
    return false;
  }
  // The new locale is installed first, so the old one is no longer in use when it is freed.
  uselocale(thread);
  if (t_language.locale) freelocale(t_language.locale);
  t_language.locale = thread;
  t_language.id = id;
  return true;
}

// Only the thread's state goes back; a facade keeps the id it stored in m_localeId.
void KxResetThreadLocale() {
  if (t_language.locale) {
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(t_language.locale);
    t_language.locale = nullptr;
  }
  t_language.id = EnvironmentLocale();
}

CGetTextFacade::CGetTextFacade(const std::string& textDomain) : m_textDomain(textDomain), m_localeId(KxGetThreadLocale()) {
  // The LANGUAGE variable would override every thread's choice with one process-wide list.
  std::lock_guard<std::mutex> lock(g_domainMutex);
  if (std::getenv("LANGUAGE")) unsetenv("LANGUAGE");
}

CGetTextFacade::~CGetTextFacade() = default;

// Gives the language last set through this object, from whichever thread, and not that of the
// calling thread. It is empty for an id other than 9 or 12, such as 0x0409 taken over by the
// constructor.
std::string CGetTextFacade::GetLanguage() const {
  LCID_T id = m_localeId.load();
  return id == kEnglish ? "EN" : id == kFrench ? "FR" : "";
}

void CGetTextFacade::SetDictionariesFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_domainMutex);
  m_dictionariesFolder = folder;
}

// The thread's locale is switched first, so an unknown code or a locale missing on the system
// leaves the stored id and the text domain as they were. The locale concerns the calling thread,
// the domain the whole process, hence the mutex.
bool CGetTextFacade::SetLanguage(const std::string& code) {
  LCID_T id = code == "FR" ? kFrench : code == "EN" ? kEnglish : 0;
  if (!id || !KxSetThreadLocale(id)) return false;
  m_localeId.store(id);
  std::lock_guard<std::mutex> lock(g_domainMutex);
  std::string folder = KxLatin9ToUtf8(m_dictionariesFolder);
  bindtextdomain(m_textDomain.c_str(), folder.c_str());
  // Translated texts come back in this single-byte encoding, although the thread's locale is a
  // UTF-8 one.
  bind_textdomain_codeset(m_textDomain.c_str(), "ISO-8859-15");
  return textdomain(m_textDomain.c_str()) != nullptr;
}

// The qualified name runs this class's SetLanguage, without the IsEnabled test that
// CInternationalization puts before it.
bool CGetTextFacade::ApplyDefaultLanguage() { return CGetTextFacade::SetLanguage(GetLanguage()); }

CInternationalization::CInternationalization() : CGetTextFacade("KoltOXU") {}
CInternationalization::~CInternationalization() = default;

// Callers get a code from GetLanguageCodes even before a language was set.
std::string CInternationalization::GetLanguage() const {
  std::string code = CGetTextFacade::GetLanguage();
  return code.empty() ? "EN" : code;
}

bool CInternationalization::SetLanguage(const std::string& code) {
  if (!IsEnabled()) return false;
  return CGetTextFacade::SetLanguage(code);
}

std::vector<std::string> CInternationalization::GetLanguageCodes() const { return {"FR", "EN"}; }

std::string CInternationalization::GetLanguageName(const std::string& code) const {
  if (code == "FR") return "Francais";
  if (code == "EN") return "English";
  return code;
}
