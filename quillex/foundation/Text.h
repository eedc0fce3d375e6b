// Hex text, splitting, colours and text output. Not exported.
#pragma once

#include <afx.h>

#include <vector>

// The string of a resource id; empty when there is none.
class CResString : public CString
{
public:
    explicit CResString(UINT id) { LoadString(id); }
};

// Upper-case digit pairs. With lineBreaks a CR LF follows every 41 bytes.
CString BytesToHexString(const BYTE* data, int length, bool lineBreaks);
// White space between pairs is skipped, and so is a last digit without a partner. The caller deletes the block with
// delete[].
BYTE* HexStringToBytes(const CString& text, int* size);

// Cuts at most maxParts - 1 times; an empty last part is dropped. Gives the number of parts.
int SplitCString(CString text, char separator, std::vector<CString>& parts, int maxParts);

// From "red,green,blue"; what does not parse is 0.
COLORREF ParseRGBString(const char* text);

// Draws ANSI text through TextOutW, so that the font's own character set plays no part.
BOOL TextOutConverted(HDC dc, int x, int y, const char* text);
