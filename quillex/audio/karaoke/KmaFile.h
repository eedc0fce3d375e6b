// KMA containers: a header of 256 bytes, and then MP3 sound with CD+G graphics, or a ZIP archive.
#pragma once

#include <quillex/Export.h>

#include <afx.h>

// Writes the two parts to the two paths, replacing what is there. Gives 1, or -1 when the container is damaged or of
// an unknown kind, or a file fails; what has been written by then stays. One kind changes audioPath's extension to
// "mp3".
QUILLEX_API int UnpackKMAFile(CString kmaPath, CString& audioPath, CString& cdgPath);
// The same for the kinds whose parts are not interleaved, which UnpackKMAFile recognises by itself.
QUILLEX_API int UnpackKMAFile2(CString kmaPath, CString& audioPath, CString& cdgPath);

// Whether the header announces a ZIP archive. That is then written to zipPath, if the file is under 50,000,000 bytes.
QUILLEX_API bool IsKMAZIP(CString kmaPath, CString zipPath);

// In seconds; 0 when it is not known.
QUILLEX_API double GetKMAPlayingTime(CString kmaPath);
