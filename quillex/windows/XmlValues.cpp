#include "XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace qx
{

namespace
{

constexpr double kFarthestCoordinate = 1 << 28;

} // namespace

CString AttributeOf(const _tagXMLNode& node, const char* name)
{
    return node.GetAttrValue(name);
}

std::optional<int> ReadInteger(const char* text)
{
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? std::optional(value) : std::nullopt;
}

std::optional<double> ReadDecimal(const char* text)
{
    // A skin means the same in every locale of its host.
    std::istringstream stream(text ? text : "");
    stream.imbue(std::locale::classic());
    double value = 0;
    return stream >> value ? std::optional(value) : std::nullopt;
}

std::optional<CRect> ReadRect(const char* text)
{
    CRect rect;
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &rect.left, &rect.top, &rect.right, &rect.bottom) != 4)
        return std::nullopt;
    return Scaled(rect, 1);
}

int Scaled(double value, double factor)
{
    const double product = value * factor;
    return std::isnan(product) ? 0 : int(std::clamp(product, -kFarthestCoordinate, kFarthestCoordinate));
}

CRect Scaled(const CRect& rect, double factor)
{
    return {Scaled(rect.left, factor), Scaled(rect.top, factor), Scaled(rect.right, factor),
            Scaled(rect.bottom, factor)};
}

LOGFONTA DescribeFont(const char* face, int size, bool bold)
{
    LOGFONTA font{.lfHeight = Scaled(size, -1), .lfWeight = bold ? FW_BOLD : FW_NORMAL};
    ::lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

} // namespace qx
