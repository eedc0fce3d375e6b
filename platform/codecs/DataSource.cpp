#include "DataSource.h"

#include "PicDecoder.h"

#include <climits>

namespace
{

qx::Bytes ResourceBytes(HINSTANCE instance, int id, const char* type)
{
    const HRSRC resource = ::FindResourceA(instance, MAKEINTRESOURCEA(id), type);
    const void* const data = resource ? ::LockResource(::LoadResource(instance, resource)) : nullptr;
    if (!data)
        CPicDecoder::raiseError(CTextException::kFileAccess, "Resource not found.");
    return qx::AsBytes(data, ::SizeofResource(instance, resource));
}

std::vector<std::uint8_t> FileBytes(const char* path)
{
    const qx::UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > INT_MAX)
        CPicDecoder::raiseError(CTextException::kFileAccess, "The file cannot be opened.");

    std::vector<std::uint8_t> bytes(size.LowPart);
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr) || read != bytes.size())
        CPicDecoder::raiseError(CTextException::kFileAccess, "The file cannot be read.");
    return bytes;
}

} // namespace

void CDataSource::RaiseEndOfFile()
{
    CPicDecoder::raiseError(CTextException::kEndOfFile, "End of file reached while decoding.\n");
}

CResourceSource::CResourceSource(HINSTANCE instance, int id, const char* type)
    : CDataSource(ResourceBytes(instance, id, type))
{}

CFileSource::CFileSource(const char* path) : CDataSource({}, path), m_contents(FileBytes(path))
{
    m_reader = qx::ByteReader(m_contents);
}
