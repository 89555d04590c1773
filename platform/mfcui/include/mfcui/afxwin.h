// Every class of the framework's user interface.
#pragma once

#include <mfc/CObject.h>
#include <mfcui/CCmdTarget.h>
#include <mfcui/CDialog.h>
#include <mfcui/CDocument.h>
#include <mfcui/CFrameWnd.h>
#include <mfcui/CMenu.h>
#include <mfcui/CRectTracker.h>
#include <mfcui/CSplitterWnd.h>
#include <mfcui/CWinApp.h>
#include <mfcui/CWnd.h>
#include <mfcui/Controls.h>
#include <mfcui/WindowDC.h>
