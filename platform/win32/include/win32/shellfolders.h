// Shell special folders mapped to the user's XDG folders: documents, desktop, pictures,
// music, videos and templates from the XDG user directories (user-dirs.dirs), the
// application-data folders from the XDG base directories.
#pragma once

#include <win32/types.h>

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000

#ifndef S_OK
#define S_OK static_cast<HRESULT>(0)
#endif
#ifndef E_FAIL
#define E_FAIL static_cast<HRESULT>(0x80004005)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG static_cast<HRESULT>(0x80070057)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

#include <string>

// The user's home folder: $HOME when it is absolute, else the home of the user's account
// entry; "" when neither names a folder (never a shared folder such as the system's
// temporary one, which another user could make first).
std::string KxUserHome();
// An XDG base folder of the user: the variable when it holds an absolute path, else
// belowHome inside KxUserHome(); "" without a home.
std::string KxXdgBaseFolder(const char* variable, const char* belowHome);
// Whether this user may create files in the folder (ISO-8859-15, either separator): it
// exists and is writable and searchable, or it is missing and its nearest existing
// ancestor is, so that it could be made. A program installed read-only answers false for
// its own folder.
bool KxMayWriteFolder(const std::string& folder);

// A shell item list; here it names one folder.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The folder's path (no final separator) into path (MAX_PATH bytes); with create (or
// CSIDL_FLAG_CREATE) the folder is created when missing. FALSE for an unknown folder or
// a path that ISO-8859-15 cannot hold.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, LPITEMIDLIST* list);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
// Frees an item list of SHGetSpecialFolderLocation, ILCreateFromPathA or SHBrowseForFolderA.
void ILFree(LPITEMIDLIST list);
// A new item list naming the folder or file path (ISO-8859-15); null without a path.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path);

#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
#define SHGetFolderPath SHGetFolderPathA
#define SHGetPathFromIDList SHGetPathFromIDListA
