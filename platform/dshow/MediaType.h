// Media types, whose blocks come from COM's task allocator.
#pragma once

#include <platform/dshow/DirectShow.h>

#include <memory>

// The target holds nothing beforehand.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// Frees what the structure holds.
void FreeMediaType(AM_MEDIA_TYPE& type);
// A copy for DeleteMediaType; null without memory.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
void DeleteMediaType(AM_MEDIA_TYPE* type);

// A media type that owns its format block.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    CMediaType(const AM_MEDIA_TYPE& other) { CopyMediaType(this, &other); }
    CMediaType(const CMediaType& other) { CopyMediaType(this, &other); }
    ~CMediaType() { FreeMediaType(*this); }

    CMediaType& operator=(CMediaType other)
    {
        std::swap<AM_MEDIA_TYPE>(*this, other);
        return *this;
    }

    BOOL SetFormat(const void* format, ULONG size);
};

namespace qx
{

struct MediaTypeDeleter
{
    void operator()(AM_MEDIA_TYPE* type) const { DeleteMediaType(type); }
};

using UniqueMediaType = std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter>;

} // namespace qx
