#pragma once

#include <platform/codecs/PicDecoder.h>

// Gives an opaque 32-bit bitmap: the picture's own alpha is dropped.
class CWebpDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};
