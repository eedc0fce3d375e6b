#include "CeXDib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>

namespace
{

constexpr WORD kBitmapSignature = 0x4D42;
constexpr DWORD kAllPercent = 100;

bool WriteAll(HANDLE file, const void* bytes, DWORD size)
{
    DWORD written = 0;
    return ::WriteFile(file, bytes, size, &written, nullptr) && written == size;
}

} // namespace

CCeXDib::CCeXDib() = default;

CCeXDib::CCeXDib(const CCeXDib& other)
{
    Clone(&other);
}

CCeXDib& CCeXDib::operator=(const CCeXDib& other)
{
    Clone(&other);
    return *this;
}

CCeXDib::~CCeXDib() = default;

void CCeXDib::FreeResources()
{
    m_memoryDC.Reset();
    m_section.Reset();
    m_pSectionBits = nullptr;
    m_block.reset();
    m_header = {};
    m_dwLineWidth = 0;
    m_wColors = 0;
}

void* CCeXDib::Create(DWORD width, DWORD height, WORD bitCount)
{
    FreeResources();
    const uint64_t lineWidth = (uint64_t{bitCount} * width + 31) / 32 * 4;
    if (width > INT_MAX || height > INT_MAX || lineWidth > INT_MAX || lineWidth * height > INT_MAX)
        return nullptr;

    m_dwLineWidth = lineWidth;
    m_wColors = bitCount == 1 || bitCount == 4 || bitCount == 8 ? 1 << bitCount : 0;
    m_header = {.biSize = sizeof m_header,
                .biWidth = LONG(width),
                .biHeight = LONG(height),
                .biPlanes = 1,
                .biBitCount = bitCount,
                .biCompression = BI_RGB,
                .biSizeImage = m_dwLineWidth * height};
    // Zero-filled, so that the rows' padding takes no old heap data into a file.
    m_block.reset(static_cast<BYTE*>(std::calloc(GetSize(), 1)));
    if (m_block)
        std::memcpy(m_block.get(), &m_header, sizeof m_header);
    else
        FreeResources();
    return m_block.get();
}

void CCeXDib::Clone(const CCeXDib* src)
{
    if (src == this)
        return;
    if (!src || !src->m_block)
        FreeResources();
    else if (Create(src->GetWidth(), src->GetHeight(), src->GetBitCount()))
        std::memcpy(m_block.get(), src->m_block.get(), GetSize());
}

RGBQUAD* CCeXDib::GetColorTable() const
{
    return reinterpret_cast<RGBQUAD*>(m_block.get() + m_header.biSize);
}

BYTE* CCeXDib::GetBits() const
{
    return reinterpret_cast<BYTE*>(GetColorTable() + m_wColors);
}

RGBQUAD CCeXDib::RGB2RGBQUAD(COLORREF colour)
{
    return {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

void CCeXDib::SetGrayPalette()
{
    for (int index = 0; index < m_wColors; ++index)
    {
        const BYTE level = index == m_wColors - 1 ? UCHAR_MAX : index;
        SetPaletteIndex(index, level, level, level);
    }
}

void CCeXDib::SetPaletteIndex(BYTE index, BYTE red, BYTE green, BYTE blue)
{
    if (index < m_wColors)
        GetColorTable()[index] = RGB2RGBQUAD(RGB(red, green, blue));
}

void CCeXDib::BlendPalette(DWORD colour, DWORD percent)
{
    const DWORD share = std::min(percent, kAllPercent);
    const RGBQUAD goal = RGB2RGBQUAD(colour);
    for (RGBQUAD& entry : std::span(GetColorTable(), m_wColors))
        for (const auto channel : {&RGBQUAD::rgbBlue, &RGBQUAD::rgbGreen, &RGBQUAD::rgbRed})
            entry.*channel = (entry.*channel * (kAllPercent - share) + goal.*channel * share) / kAllPercent;
}

void CCeXDib::Clear(BYTE value)
{
    std::fill_n(GetBits(), m_header.biSizeImage, value);
}

void CCeXDib::SetPixelIndex(DWORD x, DWORD y, BYTE index)
{
    if (GetBitCount() == 8 && x < GetWidth() && y < GetHeight())
        GetBits()[(GetHeight() - y - 1) * m_dwLineWidth + x] = index;
}

bool CCeXDib::EnsureSection(HDC dc)
{
    if (m_block && !m_section)
    {
        m_section.Reset(::CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(m_block.get()), DIB_RGB_COLORS,
                                           &m_pSectionBits, nullptr, 0));
        if (!m_pSectionBits)
            m_section.Reset();
    }
    return bool(m_section);
}

void CCeXDib::Draw(HDC dc, DWORD x, DWORD y)
{
    if (!EnsureSection(dc))
        return;
    // An earlier blit may still be waiting to use the section.
    ::GdiFlush();
    std::memcpy(m_pSectionBits, GetBits(), m_header.biSizeImage);
    if (!m_memoryDC)
        m_memoryDC.Reset(::CreateCompatibleDC(dc));
    if (!m_memoryDC)
        return;
    const qx::ScopedSelect selected(m_memoryDC.Get(), m_section.Get());
    ::BitBlt(dc, x, y, GetWidth(), GetHeight(), m_memoryDC.Get(), 0, 0, SRCCOPY);
}

void CCeXDib::Copy(HDC dc, DWORD x, DWORD y)
{
    const qx::UniqueMemoryDC memory(EnsureSection(dc) ? ::CreateCompatibleDC(dc) : nullptr);
    if (!memory)
        return;
    const qx::ScopedSelect selected(memory.Get(), m_section.Get());
    ::BitBlt(memory.Get(), 0, 0, GetWidth(), GetHeight(), dc, x, y, SRCCOPY);
}

BOOL CCeXDib::WriteBMP(LPCSTR fileName) const
{
    if (!fileName || !*fileName || !m_block)
        return FALSE;
    const qx::UniqueHandle file(
        ::CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD fileSize = sizeof(BITMAPFILEHEADER) + GetSize();
    const BITMAPFILEHEADER header{
        .bfType = kBitmapSignature, .bfSize = fileSize, .bfOffBits = fileSize - m_header.biSizeImage};
    return file && WriteAll(file.Get(), &header, sizeof header) && WriteAll(file.Get(), m_block.get(), GetSize());
}
