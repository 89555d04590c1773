// Identifiers of the library's own dialog templates.
#pragma once

#define IDD_GE_PROPERTIES 11004
#define IDC_GE_SETDEFAULT 11001
#define IDD_NAME_DIALOG 13036
#define IDC_NAME_VALUE 13063
