// Dates with a time read from DICOM (DT), database or French day-first texts and written
// in every text form: database, DICOM and the display form of the message catalogue.
#pragma once

#include <mfc/COleDateTime.h>
#include <mfc/CString.h>

namespace VARN_Utils {

class CDateHeure : public ATL::COleDateTime {
 public:
  CDateHeure() = default;
  CDateHeure(const CDateHeure&) = default;
  CDateHeure& operator=(const CDateHeure&) = default;
  virtual ~CDateHeure() = default;

  int o_bIsValid() const { return GetStatus() == valid; }
  // Every text form is empty when the value is not valid.
  CString o_strGetDBString() const;              // "%Y-%m-%d %H:%M:%S"
  CString o_strGetDateDBString() const;          // "%Y-%m-%d"
  CString o_strGetHeureDBString() const;         // "%H:%M:%S"
  CString o_strGetDisplayString() const;         // the catalogue's "%m/%d/%Y %H:%M:%S", else day first
  CString o_strGetDateHeureDicomString() const;  // "%Y%m%d%H%M%S"

 protected:
  // Takes the other value's day count and status.
  explicit CDateHeure(const ATL::COleDateTime& other) : ATL::COleDateTime(other) {}

 private:
  virtual void o_vConvertFromString(const char* text) = 0;
};

// A DICOM date-time: "YYYYMMDDHH[MM[SS]]"; fractions and offsets after it are ignored.
class CDateHeureDICOM : public CDateHeure {
 public:
  CDateHeureDICOM() = default;
  CDateHeureDICOM(const char* text);  // NOLINT
  CDateHeureDICOM(const ATL::COleDateTime& other) : CDateHeure(other) {}  // NOLINT
  CDateHeureDICOM(const CDateHeureDICOM&) = default;
  CDateHeureDICOM& operator=(const CDateHeureDICOM&) = default;
  CDateHeureDICOM& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

// A database date-time: "YYYY-MM-DD HH:MM:SS", exactly 19 characters.
class CDateHeureMySQL : public CDateHeure {
 public:
  CDateHeureMySQL() = default;
  CDateHeureMySQL(const char* text);  // NOLINT
  CDateHeureMySQL(const ATL::COleDateTime& other) : CDateHeure(other) {}  // NOLINT
  CDateHeureMySQL(const CDateHeureMySQL&) = default;
  CDateHeureMySQL& operator=(const CDateHeureMySQL&) = default;
  CDateHeureMySQL& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

// A French date-time: "DD/MM/YYYY HH:MM:SS", exactly 19 characters.
class CFrenchDateHeure : public CDateHeure {
 public:
  CFrenchDateHeure() = default;
  CFrenchDateHeure(const char* text);  // NOLINT
  CFrenchDateHeure(const ATL::COleDateTime& other) : CDateHeure(other) {}  // NOLINT
  CFrenchDateHeure(const CFrenchDateHeure&) = default;
  CFrenchDateHeure& operator=(const CFrenchDateHeure&) = default;
  CFrenchDateHeure& operator=(const char* text) { o_vConvertFromString(text); return *this; }

 private:
  void o_vConvertFromString(const char* text) override;
};

}  // namespace VARN_Utils
