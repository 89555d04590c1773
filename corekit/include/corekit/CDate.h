// Calendar dates read from DICOM (DA) or database texts and written in every text form:
// database "YYYY-MM-DD", DICOM "YYYYMMDD" and the display form of the message catalogue.
#pragma once

#include <mfc/COleDateTime.h>
#include <mfc/CString.h>

namespace VARN_Utils {

class CDate : public ATL::COleDateTime {
 public:
  CDate() = default;
  CDate(const CDate&) = default;
  CDate& operator=(const CDate&) = default;
  virtual ~CDate() = default;

  int o_bIsValid() const { return GetStatus() == valid; }
  // Every text form is empty when the value is not valid.
  CString o_strGetDBString() const;        // "%Y-%m-%d"
  CString o_strGetDisplayString() const;   // the catalogue's translation of "%m/%d/%Y", else "%d/%m/%Y"
  CString o_strGetDateDicomString() const; // "%Y%m%d"

 protected:
  // Takes the other value's day count and status.
  explicit CDate(const ATL::COleDateTime& other) : ATL::COleDateTime(other) {}

 private:
  virtual void o_vConvertFromString(const char* text) = 0;
};

// A DICOM date: "YYYYMMDD", hyphens removed first (so "YYYY-MM-DD" reads too).
class CDateDICOM : public CDate {
 public:
  CDateDICOM();  // parses an empty text, so starts invalid
  CDateDICOM(const char* text);  // NOLINT: implicit, as callers pass texts
  CDateDICOM(const ATL::COleDateTime& other) : CDate(other) {}  // NOLINT
  CDateDICOM(const CDateDICOM&) = default;
  CDateDICOM& operator=(const CDateDICOM&) = default;
  CDateDICOM& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

// A database date: "YYYY-MM-DD", exactly 10 characters (any separators).
class CDateMySQL : public CDate {
 public:
  CDateMySQL();  // parses an empty text, so starts invalid
  CDateMySQL(const char* text);  // NOLINT
  CDateMySQL(const ATL::COleDateTime& other) : CDate(other) {}  // NOLINT
  CDateMySQL(const CDateMySQL&) = default;
  CDateMySQL& operator=(const CDateMySQL&) = default;
  CDateMySQL& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

}  // namespace VARN_Utils
