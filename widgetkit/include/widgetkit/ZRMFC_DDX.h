// Data exchange of the library: the framework's exchange functions extended to the
// types the system's dialogs keep (standard strings, bools, scaled numbers, icon boxes).
#pragma once

#include <mfcui/afxwin.h>

#include <string>

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Check(CDataExchange* pDX, int nIDC, bool& value);
void DDX_TextFactor(CDataExchange* pDX, int nIDC, unsigned long& value, float factor);
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, float& value, float factor);
void DDX_IBIndex(CDataExchange* pDX, int nIDC, int& index);
