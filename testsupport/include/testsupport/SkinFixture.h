// Shared set-up of the skinned-control tests: a dark colour scheme in the named
// application colours, the French catalogue of the text domain compiled from the
// program's .po file, and the folder of the pictures a person looks at.
#pragma once

#include <foundation/AppColorsSystem.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace kxtest {

inline std::string PictureFolder() { return std::string(KX_BINARY_DIR) + "/test-output"; }

// A dark scheme with distinct values, so that pixels tell which colour was used.
inline void SetDarkScheme() {
  static const struct {
    const char* name;
    COLORREF value;
  } scheme[] = {
      {"cBtnFace", RGB(48, 48, 52)},           {"cBtnText", RGB(230, 230, 230)},
      {"cWindow", RGB(20, 20, 24)},            {"cWindowText", RGB(240, 240, 240)},
      {"cBtnHighLight", RGB(110, 110, 120)},   {"cBtnShadow", RGB(16, 16, 16)},
      {"cGradientActiveCaption", RGB(70, 110, 170)}, {"cActiveCaption", RGB(10, 30, 70)},
      {"cGradientInactiveCaption", RGB(90, 90, 90)}, {"cInactiveCaption", RGB(40, 40, 40)},
      {"cCaptionText", RGB(255, 255, 255)},    {"cGrayText", RGB(120, 120, 120)},
      {"c3DDkShadow", RGB(0, 0, 0)},           {"cBtnCheck", RGB(255, 170, 0)},
      {"cWindowMouseOver", RGB(60, 60, 80)},   {"cHighlight", RGB(40, 90, 160)},
      {"cHighlightText", RGB(255, 255, 255)},  {"cMenu", RGB(36, 36, 40)},
      {"cMenuText", RGB(225, 225, 225)},       {"cMenuIconBG", RGB(60, 60, 66)},
      {"cInactiveCaptionText", RGB(170, 170, 170)}, {"c3DLight", RGB(140, 140, 140)},
      {"cWindowFrame", RGB(0, 0, 0)},          {"cAppWorkspace", RGB(30, 30, 30)},
  };
  for (const auto& c : scheme) FWK::GAppColor::Set(FWK::GAppColor::Add(c.name), c.value);
}

// The program's French catalogue, compiled into a folder of its own and made the
// catalogue of the text domain "KoltOXU" for as long as the object lives.
class FrenchCatalogue {
 public:
  FrenchCatalogue() : m_dir("wk-catalogue") {
    const std::string po = std::string(KX_SOURCE_DIR) + "/app/settings/po/fr.po";
    const std::string mo = m_dir.File("fr/LC_MESSAGES/KoltOXU.mo");
    m_dir.Write("fr/LC_MESSAGES/.keep", "");
    m_ok = RunProgram({"msgfmt", "-o", mo, po}) == 0;
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    m_locale = locale ? locale : "C";
    // The C library reads LANGUAGE only under a messages locale other than "C". The widget
    // application, made later by the first window, sets the locales from the environment
    // again: without LANG (a bare system's shell) that was "C" and the texts stayed English.
    // The environment names the messages locale too, for as long as the object lives.
    if (const char* env = std::getenv("LC_MESSAGES")) m_envMessages = env;
    m_hadEnvMessages = std::getenv("LC_MESSAGES") != nullptr;
    setenv("LC_MESSAGES", "C.UTF-8", 1);
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", "fr", 1);
    const char* old = bindtextdomain("KoltOXU", nullptr);
    m_previous = old ? old : "";
    bindtextdomain("KoltOXU", m_dir.Path().c_str());
    bind_textdomain_codeset("KoltOXU", "ISO-8859-15");
  }
  ~FrenchCatalogue() {
    unsetenv("LANGUAGE");
    if (m_hadEnvMessages)
      setenv("LC_MESSAGES", m_envMessages.c_str(), 1);
    else
      unsetenv("LC_MESSAGES");
    if (!m_previous.empty()) bindtextdomain("KoltOXU", m_previous.c_str());
    std::setlocale(LC_MESSAGES, m_locale.c_str());
  }
  bool Ok() const { return m_ok; }

 private:
  TempDir m_dir;
  bool m_ok = false;
  std::string m_locale;
  std::string m_previous;
  std::string m_envMessages;
  bool m_hadEnvMessages = false;
};

}  // namespace kxtest
