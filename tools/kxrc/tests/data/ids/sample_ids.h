// Ids of the sample script (a header of ids as the libraries keep them).
#ifndef SAMPLE_IDS_H
#define SAMPLE_IDS_H

#define IDD_OPTIONS 1931
#define IDD_CLASSIC 13036
#define IDR_MAINMENU 128
#define IDR_ACCEL 129
#define IDC_NAME 1001
#define IDC_LEVEL 1002
#define IDC_DEFAULT 11001
#define IDC_SLIDER (IDC_NAME + 0x10)
#define ID_FILE_OPEN 0xE101
#define ID_VIEW_GRID 32771
#define ID_HELP_ABOUT 57664
int NotForTheCompiler(int x);  // C code of a header is passed over
#endif
