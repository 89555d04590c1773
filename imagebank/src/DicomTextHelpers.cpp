// Person names, DICOM/database date forms, query date conditions and wildcard matching.
#include <imagebank/DicomTextHelpers.h>

#include <corekit/CDate.h>
#include <corekit/CDateHeure.h>
#include <corekit/CHeure.h>

#include <dcmtk/dcmdata/dctag.h>

#include <algorithm>
#include <cctype>

namespace {

// Component n (from 1) of text split at sep; empty when there are fewer pieces or n < 1.
std::string Component(const std::string& text, int n, char sep) {
  // Pieces count from 1 and empty ones keep their place: in "A^^C", piece 2 is empty and piece 3
  // is "C". Too few separators give an empty string, not an error.
  if (n < 1) return {};
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const size_t p = text.find(sep, start);
    if (p == std::string::npos) return {};
    start = p + 1;
  }
  // For n = 2 in "AB^CD^E", start is 3 and end is 5, so two characters, "CD", are taken. The last
  // piece has no separator after it and runs to the end of the text.
  const size_t end = text.find(sep, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CString Trimmed(const std::string& s) {
  CString c(s.c_str());
  c.Trim();
  return c;
}

std::string TrimRightCopy(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(0, e);
}

// A DICOM range: single value, or lower and upper bounds around the first '-'.
bool SplitRange(const std::string& value, std::string& single, std::string& lower, std::string& upper) {
  // All three are cleared first because the caller tells the form of the value by which of them
  // are non-empty.
  single.clear();
  lower.clear();
  upper.clear();
  const size_t dash = value.find('-');
  if (dash == std::string::npos) {
    single = TrimRightCopy(value);
  } else {
    // "20240101-" leaves upper empty and "-20240131" leaves lower empty, which makes the range
    // open on that side. Text after a second '-' is dropped, since Component stops there.
    lower = TrimRightCopy(value.substr(0, dash));
    upper = TrimRightCopy(Component(value, 2, '-'));
  }
  // False for a blank value or a lone "-", so on true at least one of the three holds text.
  return !single.empty() || !lower.empty() || !upper.empty();
}

DcmEVR VrOf(DcmTag* tag) { return tag->getEVR(); }

}  // namespace

bool ConvertFromDicomName(CString name, CString& first, CString& last, CString& middle, CString& prefix,
                          CString& suffix) {
  const std::string n(static_cast<const char*>(name));
  last = Trimmed(Component(n, 1, '^'));
  first = Trimmed(Component(n, 2, '^'));
  middle = Trimmed(Component(n, 3, '^'));
  prefix = Trimmed(Component(n, 4, '^'));
  suffix = Trimmed(Component(n, 5, '^'));
  // Only the last name is required. The other parts are filled in even when this returns false.
  return !last.IsEmpty();
}

bool ConvertFromDicomName(CString name, CString& full) {
  CString first, last, middle, prefix, suffix;
  full.Empty();
  if (!ConvertFromDicomName(name, first, last, middle, prefix, suffix)) return false;
  // Display order differs from the stored order: "DOE^JOHN^^DR" becomes "DR JOHN DOE". Each later
  // part brings its own blank, so an absent prefix leaves a leading blank for the final Trim to
  // remove.
  full = prefix;
  for (const CString* part : {&first, &middle, &last, &suffix}) {
    if (!part->IsEmpty()) full += " " + *part;
  }
  full.Trim();
  return !full.IsEmpty();
}

bool ConvertFromDicomName(const std::string& name, std::string* full) {
  CString text;
  if (!ConvertFromDicomName(CString(name.c_str()), text)) return false;
  // A null full just tests whether the name converts. On failure the target string is left
  // untouched.
  if (full) *full = static_cast<const char*>(text);
  return true;
}

bool ConvertDicomToMySql(DcmTag* tag, CString dicomValue, CString& dbValue) {
  if (!tag) return false;
  switch (VrOf(tag)) {
    case EVR_DA: {
      VARN_Utils::CDateDICOM d(dicomValue);
      // An invalid date leaves dbValue as the caller passed it, so the final test reports failure
      // only if it came in empty. The time cases work the same way.
      if (d.o_bIsValid()) dbValue = d.o_strGetDBString();
      break;
    }
    case EVR_DT: {
      VARN_Utils::CDateHeureDICOM d(dicomValue);
      if (d.o_bIsValid()) dbValue = d.o_strGetDBString();
      break;
    }
    case EVR_TM: {
      VARN_Utils::CHeureDICOM t(dicomValue);
      if (t.o_bIsValid()) dbValue = t.o_strGetDBString();
      break;
    }
    case EVR_PN:
      // The parts stay in DICOM order, last name first, unlike in ConvertFromDicomName. Each '^'
      // becomes one blank, so an empty part leaves two blanks in a row.
      dbValue = dicomValue;
      dbValue.Replace('^', ' ');
      break;
    default:
      dbValue = dicomValue;
      break;
  }
  return !dbValue.IsEmpty();
}

bool ConvertMySqlToDicom(DcmTag* tag, CString dbValue, CString& dicomValue) {
  if (!tag) return false;
  switch (VrOf(tag)) {
    case EVR_DA: {
      VARN_Utils::CDateMySQL d(dbValue);
      if (d.o_bIsValid()) dicomValue = d.o_strGetDateDicomString();
      break;
    }
    case EVR_DT: {
      VARN_Utils::CDateHeureMySQL d(dbValue);
      if (d.o_bIsValid()) dicomValue = d.o_strGetDateHeureDicomString();
      break;
    }
    case EVR_TM: {
      VARN_Utils::CHeureMySQL t(dbValue);
      if (t.o_bIsValid()) dicomValue = t.o_strGetHeureDicomString();
      break;
    }
    // Person names land here too and are copied as they are: blanks are not turned back into '^'.
    default:
      dicomValue = dbValue;
      break;
  }
  return !dicomValue.IsEmpty();
}

bool CreateDATEWhereSubRequest(DcmTag* tag, CString column, CString& condition, CString dicomValue) {
  condition.Empty();
  if (!tag || VrOf(tag) != EVR_DA) return false;
  std::string single, lower, upper;
  if (!SplitRange(static_cast<const char*>(dicomValue), single, lower, upper)) return false;
  // Each bound is converted into a fresh string, so nothing carries over from one bound to the
  // other.
  const auto toDb = [tag](const std::string& v) {
    CString out;
    ConvertDicomToMySql(tag, CString(v.c_str()), out);
    return out;
  };
  if (!single.empty()) {
    condition = " " + column + " = '" + toDb(single) + "'";
  } else if (!lower.empty() && !upper.empty()) {
    // Both bounds are inclusive: a range from the 1st to the 31st matches rows dated on either
    // day.
    condition = " " + column + " >= '" + toDb(lower) + "' AND " + column + " <= '" + toDb(upper) + "'";
  } else if (!lower.empty()) {
    condition = " " + column + " >= '" + toDb(lower) + "'";
  } else {
    // SplitRange returned true, so with single and lower empty, upper must hold text.
    condition = " " + column + " <= '" + toDb(upper) + "'";
  }
  return !condition.IsEmpty();
}

bool FindStringWithWildCard(CString text, CString pattern) {
  if (pattern.IsEmpty()) return text.IsEmpty();
  if (pattern == "*") return true;
  const std::string t(static_cast<const char*>(text));
  std::string core(static_cast<const char*>(pattern));
  // Both flags must be read before the stars are erased below. The pattern is not empty here, so
  // front and back are valid.
  const bool leading = core.front() == '*';
  const bool trailing = core.back() == '*';
  core.erase(std::remove(core.begin(), core.end(), '*'), core.end());
  // Settles patterns without a star, and starred ones whose star stands for nothing. This
  // comparison ignores case; the ones below do not.
  if (text.CompareNoCase(core.c_str()) == 0) return true;
  if (leading && trailing) return t.find(core) != std::string::npos;
  // "*SON" against "JOHNSON" compares 3 characters from position 7 - 3 = 4. The size check comes
  // first because the unsigned subtraction would wrap around for a text shorter than the core.
  if (leading) return core.size() <= t.size() && t.compare(t.size() - core.size(), core.size(), core) == 0;
  if (trailing) return t.compare(0, core.size(), core) == 0;
  return false;
}

bool IsANumber(const CString& text) {
  const std::string t(static_cast<const char*>(text));
  if (t.empty()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') continue;
    // A minus sign counts only in first place: "-12.5" passes, "1-2" does not. Blanks, a plus sign
    // and exponents are refused.
    if (c == '-' && i == 0) continue;
    return false;
  }
  return true;
}

bool IsFloatValueRepresentation(DcmTag* tag) {
  if (!tag) return false;
  const DcmEVR vr = VrOf(tag);
  // DS is decimal text while FL and FD are binary, but all three can carry fractions. Integer
  // representations such as IS and US give false.
  return vr == EVR_DS || vr == EVR_FL || vr == EVR_FD;
}
