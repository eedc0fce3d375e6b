#pragma once

#include <platform/base/ByteReader.h>
#include <platform/base/Win32.h>

#include <string>
#include <vector>

// The bytes of an encoded picture, with a name and a position. Whatever would pass their end raises kEndOfFile.
class CDataSource
{
public:
    CDataSource(const CDataSource&) = delete;
    CDataSource& operator=(const CDataSource&) = delete;

    // Empty unless the source is a file.
    const std::string& GetName() const { return m_name; }
    size_t Size() const { return m_reader.Size(); }
    size_t Position() const { return m_reader.Position(); }
    // Consumes nothing.
    qx::Bytes Rest() const { return m_reader.Rest(); }

    qx::Bytes Take(std::uint64_t count) { return Checked(m_reader.Take(count)); }
    void Skip(std::uint64_t count) { Take(count); }
    void Seek(std::uint64_t position) { Checked(m_reader.Seek(position)); }

    template <class T>
    T Read()
    {
        return Checked(m_reader.Read<T>());
    }

    std::uint8_t U8() { return Checked(m_reader.U8()); }
    std::uint16_t U16BigEndian() { return Checked(m_reader.U16BigEndian()); }
    std::uint32_t U32BigEndian() { return Checked(m_reader.U32BigEndian()); }

protected:
    explicit CDataSource(qx::Bytes bytes = {}, std::string name = {}) : m_reader(bytes), m_name(std::move(name)) {}
    ~CDataSource() = default;

    qx::ByteReader m_reader;

private:
    template <class T>
    T Checked(T value) const
    {
        if (!m_reader.Ok())
            RaiseEndOfFile();
        return value;
    }

    [[noreturn]] static void RaiseEndOfFile();

    std::string m_name;
};

// The bytes stay the caller's.
class CMemSource : public CDataSource
{
public:
    explicit CMemSource(qx::Bytes bytes) : CDataSource(bytes) {}
};

class CResourceSource : public CDataSource
{
public:
    CResourceSource(HINSTANCE instance, int id, const char* type);
};

class CFileSource : public CDataSource
{
public:
    explicit CFileSource(const char* path);

private:
    std::vector<std::uint8_t> m_contents;
};
