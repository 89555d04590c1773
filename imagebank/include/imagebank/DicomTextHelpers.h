// Text helpers around DICOM values: person names, date and time conversion between the
// DICOM forms and the local database's forms, the date part of a database query,
// simple wildcard matching and two value tests. No state: callable from any thread.
#pragma once

#include <mfc/CString.h>

#include <string>

class DcmTag;

// Splits a person name at every '^' into family (last), given (first), middle, prefix and
// suffix, each trimmed of blanks; true when the family name is not empty.
bool ConvertFromDicomName(CString name, CString& first, CString& last, CString& middle, CString& prefix,
                          CString& suffix);
// The display form "prefix given middle family suffix"; empty and false without a family name.
bool ConvertFromDicomName(CString name, CString& full);
// The same; full is written only when the result is true.
bool ConvertFromDicomName(const std::string& name, std::string* full);

// DICOM DA/DT/TM values to "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS"; PN '^' become
// blanks; other values are copied. An invalid date or time leaves dbValue as it was.
// True when dbValue is not empty; false for a null tag.
bool ConvertDicomToMySql(DcmTag* tag, CString dicomValue, CString& dbValue);
// The reverse: database DA/DT/TM texts to "YYYYMMDD", "YYYYMMDDHHMMSS", "HHMMSS".
bool ConvertMySqlToDicom(DcmTag* tag, CString dbValue, CString& dicomValue);
// The date condition of a query on column for a DA value or range ("D1-D2", "D1-", "-D2");
// the dates inserted are always reformatted, never copied. column must be one of the
// database's own column names. True when the condition is not empty.
bool CreateDATEWhereSubRequest(DcmTag* tag, CString column, CString& condition, CString dicomValue);
// "*" matches all; a leading and/or trailing '*' asks for a suffix, prefix or substring
// (case-sensitive); any other '*' is dropped; equality ignores case.
bool FindStringWithWildCard(CString text, CString pattern);
// Not empty and only digits and '.', with '-' allowed first.
bool IsANumber(const CString& text);
// The tag's value representation is DS, FL or FD.
bool IsFloatValueRepresentation(DcmTag* tag);
