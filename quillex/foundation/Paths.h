// Paths and files. Both "\" and "/" separate; what is joined here gets "\". Not exported.
#pragma once

#include <afx.h>

#include <vector>

// The places in SplitPathParts' result. The drive has its colon, the folder its separators and the extension its dot.
enum PathPart
{
    kPathDrive,
    kPathFolder,
    kPathName,
    kPathExtension,
    kPathPartCount
};

void SplitPathParts(const char* path, std::vector<CString>& parts);
// The non-empty pieces between backslashes; a network path's first keeps its two. Gives their number.
int SplitPathComponents(const char* path, std::vector<CString>& components, BOOL convertSlashes);

CString MakeBackslashPath(const char* path);
// The file name with its extension.
CString GetFileTitleExt(const char* path);
// Without the dot.
CString GetFileExtension(const char* path, bool lowerCase);
// Drive and folder. With a trailing separator, a bare name gives a lone backslash.
CString ExtractFolderPath(const char* path, bool trailingSeparator);

// Adds a backslash only where neither side brings a separator.
CString JoinPaths(CString first, CString second);
// Any part may be null.
CString BuildPathString(const char* drive, const char* folder, const char* name, const char* extension);
CString ReplaceFileExtension(const char* path, const char* extension);
CString AddFileNameSuffix(const char* path, const char* suffix);

// These two end in a backslash.
CString GetTempFolderPath();
CString GetModuleFolderPath();

// For a name from outside: joined to a folder, it names something below that folder.
bool StaysInItsFolder(const CString& name);

BOOL PathExists(const char* path);
// Also TRUE for an empty folder other than a drive's root, because the dot entries count.
BOOL FolderHasAnyFile(const char* folder);
// TRUE when the folder exists afterwards.
BOOL CreateFolderPath(const char* path);
// Without an extension the file is created, empty; with one (which has its dot) it is not. Empty on failure.
CString MakeTempFileName(const char* extension = nullptr, const char* folder = nullptr);
