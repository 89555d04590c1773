// The viewer's private window messages (above WM_USER) and the command identifiers of
// the main frame, its menu and its toolbar.
#pragma once

#include <win32/types.h>

// Messages to the main frame.
inline constexpr UINT UM_SET_SERIES_GRID = 1164;        // wParam columns, lParam rows
inline constexpr UINT UM_RECALC_SERIES_GRID = 1165;     // posted by the frame's RecalcLayout
inline constexpr UINT UM_OPENING_FILE = 1166;
inline constexpr UINT UM_SERIES_MODALITY = 1169;     // posted by a view, wParam the modality
inline constexpr UINT UM_SERIES_DISPLAYED = 1196;
inline constexpr UINT UM_UPDATE_IMAGE_SLIDER = 1198;
inline constexpr UINT UM_IMAGE_SLIDER_MOVED = 1200;
inline constexpr UINT UM_SHOW_IMAGE = 1201;             // to a view: show image wParam
inline constexpr UINT UM_UPDATE_IMAGE_COUNTER = 1202;
inline constexpr UINT UM_RESIZE_SERIES_GRID = 1204;
inline constexpr UINT UM_CINE = 1214;                   // wParam 0 stop, 1 forward, -1 backward
inline constexpr UINT UM_CINE_RATE = 1244;              // wParam frames per second
inline constexpr UINT UM_CREATE_KEY_SERIES = 1344;               // to a view: the default title
inline constexpr UINT UM_LOAD_SELECTION_TO_FILM_COMPOSER = 1345;  // to a view
inline constexpr UINT UM_INVERT_IMAGE_ORDER = 1346;
inline constexpr UINT UM_SWITCH_PRESENTATION_STATE = 1348;        // to a view
inline constexpr UINT UM_NEXT_CAD_OBJECT = 1349;                  // to a view
inline constexpr UINT UM_REFRESH_ALL_VIEWS = 1353;
inline constexpr UINT UM_IMAGES_ARRIVED = 1354;
inline constexpr UINT UM_START_NEXT_DOWNLOADS = 1355;
inline constexpr UINT UM_UPDATE_ICON_VIEWS = 1357;
inline constexpr UINT UM_SERIES_DOWNLOAD_DONE = 1362;
inline constexpr UINT UM_SERIES_DOWNLOAD_STARTS = 1363;
inline constexpr UINT UM_SHOW_POSITION = 1366;          // to a view: show the position in wParam
inline constexpr UINT UM_SHOW_SPLASH = 1384;
inline constexpr UINT UM_START_STUDY_UPDATE = 1388;
inline constexpr UINT UM_STOP_STUDY_UPDATE = 1389;
inline constexpr UINT UM_TOOLBAR_SLIDER = 20001;

// Timer of the study updates.
inline constexpr UINT_PTR kStudyUpdateTimer = 1;

// Commands of the frame, its menu and the application.
inline constexpr UINT ID_FULL_SCREEN = 32771;
inline constexpr UINT ID_EXPLORE_DICOMDIR = 32859;
inline constexpr UINT ID_MENU_MODE = 32860;
inline constexpr UINT ID_MENU_TOOLBAR = 32861;
inline constexpr UINT ID_TREE_BAR_REFRESH = 32929;
inline constexpr UINT ID_COMMAND_NOTHING = 995;
inline constexpr UINT ID_CD_REPORT = 996;
inline constexpr UINT ID_QUIT = 997;
inline constexpr UINT ID_FIRST_IMAGE = 998;
inline constexpr UINT ID_LAST_IMAGE = 999;
inline constexpr UINT ID_PREVIOUS_SERIES = 1010;
inline constexpr UINT ID_NEXT_SERIES = 1016;
inline constexpr UINT ID_OVERLAY = 1017;
inline constexpr UINT ID_DICOM_EXPLORER = 1019;
inline constexpr UINT ID_AUTO_SYNCHRO = 1034;
inline constexpr UINT ID_PRINTER_CONFIGURATION = 1037;
inline constexpr UINT ID_TRANSFER_CONFIGURATION = 1116;
inline constexpr UINT ID_HELP_DIALOG = 1201;
inline constexpr UINT ID_PREVIOUS_PAGE = 1212;
inline constexpr UINT ID_NEXT_PAGE = 1214;
inline constexpr UINT ID_IMAGE_SLIDER = 1200;
inline constexpr UINT ID_CINE_RATE_SLIDER = 1229;
inline constexpr UINT ID_CINE_BACKWARD = 1239, ID_CINE_BACKWARD2 = 1242;
inline constexpr UINT ID_CINE_FORWARD = 1243, ID_CINE_FORWARD2 = 1250;
inline constexpr UINT ID_CINE_STOP = 1245, ID_CINE_STOP2 = 1253;
inline constexpr UINT ID_WINDOWING_COMBO = 1266;
inline constexpr UINT ID_INVERT_ORDER = 1272;
inline constexpr UINT ID_REFERENCE_LINES = 1303;
inline constexpr UINT ID_PREVIOUS_IMAGE = 1313;
inline constexpr UINT ID_ZOOM_MODE = 1368;
inline constexpr UINT ID_ZOOM_RECTANGLE = 1372;
inline constexpr UINT ID_ICON_LIST = 1424;
inline constexpr UINT ID_MIP_MPR = 1429;
inline constexpr UINT ID_PREFERENCES = 1480;
inline constexpr UINT ID_REMOTE_SERVERS = 1481;
inline constexpr UINT ID_CINE_LOOP = 1505;
inline constexpr UINT ID_NEXT_IMAGE = 1507;
inline constexpr UINT ID_MANUAL_SYNCHRO = 1640;
inline constexpr UINT ID_MIP_MPR_COMPARE = 2305;
inline constexpr UINT ID_PADRAIL_PREVIOUS = 10401;
inline constexpr UINT ID_PADRAIL_NEXT = 10402;
inline constexpr UINT ID_CINE_SLOWER = 10403;
inline constexpr UINT ID_CINE_FASTER = 10404;
inline constexpr UINT ID_IMAGE_COUNTER_TEXT = 16075;
inline constexpr UINT ID_GRID_1X2 = 16080;
inline constexpr UINT ID_GRID_1X1 = 16081;
inline constexpr UINT ID_INTERIOR_SHUTTER = 16046;
inline constexpr UINT ID_EXTERIOR_SHUTTER = 16047;
inline constexpr UINT ID_DELETE_SHUTTERS = 16048;
inline constexpr UINT ID_EDIT_WINDOWING_PRESETS = 16063;
inline constexpr UINT ID_LOOP_SEQUENCES = 16141;
inline constexpr UINT ID_PREVIOUS_HANGING_PROTOCOL = 16154;
inline constexpr UINT ID_NEXT_HANGING_PROTOCOL = 16155;
inline constexpr UINT ID_NEXT_HANGING_STEP = 16201;
inline constexpr UINT ID_PREVIOUS_HANGING_STEP = 16202;
inline constexpr UINT ID_RECT_SHUTTER_EXTERIOR = 16164;
inline constexpr UINT ID_RECT_SHUTTER_INTERIOR = 16165;
inline constexpr UINT ID_CIRCLE_SHUTTER_EXTERIOR = 16166;
inline constexpr UINT ID_CIRCLE_SHUTTER_INTERIOR = 16167;
inline constexpr UINT ID_LEGAL_INFORMATION = 16181;
inline constexpr UINT ID_ACTIVATE_HANGING_PROTOCOL = 16153;
inline constexpr UINT ID_STUDY_UPDATE = 16330;  // to the active view: run the study update
// CAD sensitivity sliders and their labels.
inline constexpr UINT ID_CAD_MASSES_SLIDER = 16286, ID_CAD_MASSES_TEXT = 16287;
inline constexpr UINT ID_CAD_MICROS_SLIDER = 16296, ID_CAD_MICROS_TEXT = 16297;
// The toolbar's colour level sliders (red, green, blue) and contrast enhancement slider.
inline constexpr UINT ID_RED_LEVEL_SLIDER = 16271, ID_GREEN_LEVEL_SLIDER = 16272, ID_BLUE_LEVEL_SLIDER = 16273;
inline constexpr UINT ID_CONTRAST_SLIDER = 16082;
// Cardiac analyses.
inline constexpr UINT ID_CARDIO_CALIBRATION = 10301;
inline constexpr UINT ID_CARDIO_STENOSIS = 10302;
inline constexpr UINT ID_CARDIO_EJECTION_FRACTION = 10303;
inline constexpr UINT ID_DEFINE_STENOSIS_CONTOUR = 1380;
inline constexpr UINT ID_ADD_CONTOUR_POINT = 1382;
inline constexpr UINT ID_EXCLUDE_CONTOUR_AREA = 1384;
inline constexpr UINT ID_STENOSIS_RESET = 1388;
inline constexpr UINT ID_VG_SYSTOLE = 16002, ID_VG_DIASTOLE = 16003;
inline constexpr UINT ID_VG_SYSTOLE_AUTO = 16098, ID_VG_DIASTOLE_AUTO = 16099;
inline constexpr UINT ID_VG_DELETE_SYSTOLE = 16100, ID_VG_DELETE_DIASTOLE = 16103;
// The toolbar's windowing sliders: "ACTION_WINDOWING_WIDTH" and "ACTION_WINDOWING_LEVEL".
inline constexpr UINT ID_WINDOW_WIDTH_SLIDER = 16256;
inline constexpr UINT ID_WINDOW_CENTRE_SLIDER = 16257;

// Resources of the program.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDD_ABOUTBOX = 100;

// The framework's standard commands of the menu.
inline constexpr UINT ID_FILE_NEW_STD = 57600;
inline constexpr UINT ID_FILE_OPEN_STD = 57601;
inline constexpr UINT ID_FILE_PRINT_SETUP_STD = 57606;
inline constexpr UINT ID_FILE_PRINT_STD = 57607;
inline constexpr UINT ID_FILE_PRINT_PREVIEW_STD = 57609;
inline constexpr UINT ID_FILE_MRU_FILE1_STD = 57616;
inline constexpr UINT ID_APP_ABOUT_STD = 57664;
inline constexpr UINT ID_FILE_CLOSE_STD = 57665;
