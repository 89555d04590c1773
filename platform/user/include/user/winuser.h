// Every header of the window layer: include this one to get the whole user interface API.
#pragma once

#include <user/window.h>

#if __has_include(<user/controls.h>)
#include <user/controls.h>
#endif
#if __has_include(<user/ownerdraw.h>)
#include <user/ownerdraw.h>
#endif
#if __has_include(<user/menus.h>)
#include <user/menus.h>
#endif
#if __has_include(<user/dialogs.h>)
#include <user/dialogs.h>
#endif
#if __has_include(<user/commdlg.h>)
#include <user/commdlg.h>
#endif
