// Times of day read from DICOM (TM) or database texts and written in every text form:
// database and display "HH:MM:SS", DICOM "HHMMSS". The value lies on 30 December 1899.
#pragma once

#include <mfc/COleDateTime.h>
#include <mfc/CString.h>

namespace VARN_Utils {

class CHeure : public ATL::COleDateTime {
 public:
  CHeure() = default;
  CHeure(const CHeure&) = default;
  CHeure& operator=(const CHeure&) = default;
  virtual ~CHeure() = default;

  int o_bIsValid() const { return GetStatus() == valid; }
  // Every text form is empty when the value is not valid.
  CString o_strGetDBString() const;          // "%H:%M:%S"
  CString o_strGetDisplayString() const;     // "%H:%M:%S"
  CString o_strGetHeureDicomString() const;  // "%H%M%S"

 protected:
  // Takes the other value's day count and status.
  explicit CHeure(const ATL::COleDateTime& other) : ATL::COleDateTime(other) {}

 private:
  virtual void o_vConvertFromString(const char* text) = 0;
};

// A DICOM time: "HH", "HHMM" or "HHMMSS", with optional ':' between the fields.
class CHeureDICOM : public CHeure {
 public:
  CHeureDICOM() = default;
  CHeureDICOM(const char* text);  // NOLINT
  CHeureDICOM(const ATL::COleDateTime& other) : CHeure(other) {}  // NOLINT
  CHeureDICOM(const CHeureDICOM&) = default;
  CHeureDICOM& operator=(const CHeureDICOM&) = default;
  CHeureDICOM& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

// A database time: "HH:MM:SS", exactly 8 characters.
class CHeureMySQL : public CHeure {
 public:
  CHeureMySQL() = default;
  CHeureMySQL(const char* text);  // NOLINT
  CHeureMySQL(const ATL::COleDateTime& other) : CHeure(other) {}  // NOLINT
  CHeureMySQL(const CHeureMySQL&) = default;
  CHeureMySQL& operator=(const CHeureMySQL&) = default;
  CHeureMySQL& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

}  // namespace VARN_Utils
