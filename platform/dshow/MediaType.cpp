#include "MediaType.h"

#include <cstring>

namespace
{

// The type holds no format block of its own beforehand.
bool GiveFormat(AM_MEDIA_TYPE& type, const void* format, ULONG size)
{
    const bool wanted = format && size > 0;
    type.pbFormat = wanted ? static_cast<BYTE*>(::CoTaskMemAlloc(size)) : nullptr;
    type.cbFormat = type.pbFormat ? size : 0;
    if (type.pbFormat)
        std::memcpy(type.pbFormat, format, size);
    return type.pbFormat || !wanted;
}

} // namespace

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    *target = *source;
    if (target->pUnk)
        target->pUnk->AddRef();
    return GiveFormat(*target, source->pbFormat, source->cbFormat) ? S_OK : E_OUTOFMEMORY;
}

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    ::CoTaskMemFree(std::exchange(type.pbFormat, nullptr));
    type.cbFormat = 0;
    if (IUnknown* held = std::exchange(type.pUnk, nullptr))
        held->Release();
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    qx::UniqueMediaType copy(static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE))));
    return copy && SUCCEEDED(CopyMediaType(copy.get(), source)) ? copy.release() : nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    FreeMediaType(*type);
    ::CoTaskMemFree(type);
}

BOOL CMediaType::SetFormat(const void* format, ULONG size)
{
    BYTE* const previous = pbFormat;
    const bool given = GiveFormat(*this, format, size);
    ::CoTaskMemFree(previous);
    return given;
}
