// Identifiers of the skinned dialog tests' templates.
#pragma once

// Plain numbers, dialogs from 5001 and controls from 5100; 4999 must stay free, as
// SkinnedDialogTest.cpp uses it as an id with no template.
#define IDD_SKINNED 5001
#define IDD_PLAIN 5002
#define IDD_SIZABLE 5003
#define IDD_OWN_BUTTONS 5004
#define IDC_GROUP 5100
#define IDC_LEVEL 5101
#define IDC_INVERT 5102
#define IDC_MODE 5103
#define IDC_THICKNESS 5104
#define IDC_RANGE 5105
#define IDC_FACTOR 5106
#define IDC_EMPTY 5107
#define IDC_NAME 5108
#define IDC_TRISTATE 5109
#define IDC_RADIO 5110
#define IDC_PICTURE 5111
#define IDC_TAKEN 5112
#define IDC_GIVEN 5113
