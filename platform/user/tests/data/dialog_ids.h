// Ids of the dialogs the dialog manager's tests run.
#define IDD_KEYS 100
#define IDD_OPTIONS 1499
#define IDC_NAME_LABEL 1000
#define IDC_NAME 1001
#define IDC_RADIO1 1011
#define IDC_RADIO2 1012
#define IDC_RADIO3 1013
#define IDC_CHECK 1020
#define IDC_APPLY 1030
#define IDC_GROUP 1195
#define IDC_SEPARATE 1208
#define IDC_RESOLUTION 1714
#define IDD_STANDARD 200
#define IDC_STD_VALUE 2001
#define IDC_STD_CHECK 2002
#define IDC_STD_FAST 2003
#define IDC_STD_SLOW 2004
