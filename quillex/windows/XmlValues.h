// The values that skins and display items keep in XML texts. Not exported.
#pragma once

#include <afxwin.h>
#include <platform/xml/XmlNode.h>

#include <optional>

namespace qx
{

// Empty when the attribute is absent.
CString AttributeOf(const _tagXMLNode& node, const char* name);

// These read the start of a text, whatever follows.
std::optional<int> ReadInteger(const char* text);
std::optional<double> ReadDecimal(const char* text);
// From "left,top,right,bottom".
std::optional<CRect> ReadRect(const char* text);

// Cut toward zero, and kept in a range in which sums of coordinates cannot overflow.
int Scaled(double value, double factor);
CRect Scaled(const CRect& rect, double factor);

// The size is the height of a character in pixels. A face that is too long is cut.
LOGFONTA DescribeFont(const char* face, int size, bool bold);

} // namespace qx
