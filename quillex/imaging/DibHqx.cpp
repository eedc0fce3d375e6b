/*
 * Enlarges 32-bit pictures with hqx::Enlarge, which needs a large colour table in this process.
 * hqxInit copies that table from a named mapping if there is one to view, and otherwise computes
 * it and may publish it for others. Both enlarging functions run hqxInit on their own first call,
 * then pass through the local Enlarge, which checks the source and sizes the target. DibHQX also
 * packs colour and alpha into one picture beforehand and splits them afterwards.
 */
#include "DibHqx.h"

#include <platform/base/Scoped.h>
#include <platform/hqx/hqx.h>

#include <climits>
#include <cstring>

namespace
{

// Other processes rely on this name, and on the layout of the table.
constexpr char kMappingName[] = "TallowinTable1FileMappingObject";
constexpr DWORD kTableSize = sizeof hqx::g_yuvTable;

// The order of the members matters: the view is made from the mapping, and is unmapped before the
// mapping's handle is closed.
struct SharedTable
{
    SharedTable() = default;
    explicit SharedTable(qx::UniqueHandle handle)
        : mapping(std::move(handle)),
          view(mapping ? ::MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kTableSize) : nullptr)
    {}

    qx::UniqueHandle mapping;
    qx::Unique<void*, ::UnmapViewOfFile> view;
};

// Keeps the published mapping alive, as Windows removes a named mapping once its last handle and
// view are gone.
SharedTable g_published;

void PublishTable()
{
    // Backed by the paging file, not by a file on disk. If the name is taken, the call still gives
    // a valid handle, so only the error code tells the two cases apart.
    qx::UniqueHandle mapping(
        ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kTableSize, kMappingName));
    // Another process may have published its table while this one was computed.
    if (!mapping || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return;
    SharedTable shared(std::move(mapping));
    if (!shared.view)
        return;
    std::memcpy(shared.view.Get(), hqx::g_yuvTable, kTableSize);
    g_published = std::move(shared);
}

// The step is counted in pixels, which 32-bit rows allow as they have no padding. A positive
// biHeight means that the bottom row is stored first, so at width 5 the next row down is at -5.
template <class Pixel>
hqx::Rows<Pixel> RowsFromTop(const CDib& picture)
{
    const int width = picture.GetWidth();
    return {reinterpret_cast<Pixel*>(picture.GetPixelAddress(0, 0)),
            picture.GetHeader()->biHeight > 0 ? -width : width};
}

bool Has32BitPixels(const CDib& picture)
{
    return picture.GetBits() && picture.GetBitCount() == 32 && !picture.GetRect().IsRectEmpty();
}

// The division keeps the enlarged sides within int: at factor 4, neither side may exceed INT_MAX /
// 4.
bool CanEnlarge(int factor, const CDib& source)
{
    return factor >= hqx::kLeastFactor && factor <= hqx::kMostFactor && Has32BitPixels(source) &&
           std::max(source.GetWidth(), source.GetHeight()) <= INT_MAX / factor;
}

void Enlarge(int factor, const CDib& source, CDib& target)
{
    if (!CanEnlarge(factor, source))
        return target.Free();
    const CSize size(source.GetWidth() * factor, source.GetHeight() * factor);
    const bool fits = Has32BitPixels(target) && target.GetRect().Size() == size;
    if (fits || target.Create(32, size.cx, size.cy))
        hqx::Enlarge(factor, RowsFromTop<const std::uint32_t>(source), source.GetWidth(), source.GetHeight(),
                     RowsFromTop<std::uint32_t>(target));
}

// Only this function sets the flag, so an earlier direct call of hqxInit does not stop it from
// running once more.
void InitOnce(bool& initialised)
{
    if (initialised)
        return;
    hqxInit(false);
    initialised = true;
}

} // namespace

void hqxInit(bool share)
{
    const SharedTable existing(qx::UniqueHandle(::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMappingName)));
    if (existing.view)
    {
        std::memcpy(hqx::g_yuvTable, existing.view.Get(), kTableSize);
        return;
    }
    hqx::ComputeYuvTable();
    // A mapping that exists but could not be viewed still holds the name, so publishing is not
    // tried.
    if (share && !existing.mapping)
        PublishTable();
}

// Gives up only the shared copy; this process's own table stays usable.
void hqxCleanUp()
{
    g_published = SharedTable();
}

void Dib32HQX(int factor, const CDib& source, CDib& target)
{
    static bool initialised = false;
    InitOnce(initialised);
    // Enlarge may free or recreate the target before it has read the source, so a picture enlarged
    // into itself is copied first.
    if (&source == &target)
        Enlarge(factor, CDib(source), target);
    else
        Enlarge(factor, source, target);
}

void DibHQX(int factor, const CDib& source, CDib& target, const CDib* sourceAlpha, CDib* targetAlpha)
{
    static bool initialised = false;
    InitOnce(initialised);

    CDib combined, enlarged;
    combined.CreateRGBA(source, sourceAlpha);
    Enlarge(factor, combined, enlarged);
    if (enlarged.GetBits())
        enlarged.SplitRGBA(target, targetAlpha);

    // All or nothing: if one of the requested pictures is missing, the other is emptied too.
    if (!enlarged.GetBits() || !target.GetBits() || (targetAlpha && !targetAlpha->GetBits()))
    {
        target.Free();
        if (targetAlpha)
            targetAlpha->Free();
    }
}
