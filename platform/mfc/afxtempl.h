// Growable arrays.
#pragma once

#include <afx.h>

#include <vector>

// An index outside the array throws a CInvalidArgException. Unlike MFC's, an array can be copied and iterated.
template <class Element, class Argument = const Element&>
class CArray
{
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_elements.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // An empty array gives -1, and with that as the limit Checked rejects every index.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_elements.empty(); }
    // New elements are value-initialised, so numbers become 0 and pointers null. A negative size
    // throws.
    void SetSize(INT_PTR size, INT_PTR /*growBy*/ = -1) { m_elements.resize(Checked(size, MAXINT_PTR)); }
    // Removing plain pointers does not delete what they point to.
    void RemoveAll() { m_elements.clear(); }

    const Element& GetAt(INT_PTR index) const { return m_elements[Checked(index, GetUpperBound())]; }
    Element& GetAt(INT_PTR index) { return m_elements[Checked(index, GetUpperBound())]; }
    Element& ElementAt(INT_PTR index) { return GetAt(index); }
    const Element& operator[](INT_PTR index) const { return GetAt(index); }
    Element& operator[](INT_PTR index) { return GetAt(index); }
    const Element* GetData() const { return m_elements.data(); }
    Element* GetData() { return m_elements.data(); }

    void SetAt(INT_PTR index, Argument element) { GetAt(index) = element; }

    // Setting index 5 in an array of 2 gives it 6 elements, with 2 to 4 value-initialised. A
    // negative index skips the growth and throws in GetAt.
    void SetAtGrow(INT_PTR index, Argument element)
    {
        Element copy(element); // It may lie in this array.
        if (index >= GetSize())
            SetSize(index + 1);
        GetAt(index) = std::move(copy);
    }

    INT_PTR Add(Argument element)
    {
        m_elements.push_back(element);
        return GetUpperBound();
    }

    // Gives the index of the first element added, which is the old size.
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR first = GetSize();
        const std::vector<Element> added = other.m_elements; // It may be this array.
        m_elements.insert(end(), added.begin(), added.end());
        return first;
    }

    void Copy(const CArray& other) { m_elements = other.m_elements; }

    // An index beyond the end first fills the gap: inserting one element at 5 into an array of 2
    // resizes it to 5 and ends with 6. The copy is taken first because element may lie in this
    // array, whose storage can move.
    void InsertAt(INT_PTR index, Argument element, INT_PTR count = 1)
    {
        const Element copy(element);
        if (index > GetSize())
            SetSize(index);
        m_elements.insert(begin() + Checked(index, GetSize()), Checked(count, MAXINT_PTR), copy);
    }

    // The index may equal the size, but then only a count of 0 passes. With 5 elements and index
    // 3, count may be at most 2.
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        const auto first = begin() + Checked(index, GetSize());
        m_elements.erase(first, first + Checked(count, GetSize() - index));
    }

    // Range-based for loops use these. Growing the array can invalidate the iterators.
    auto begin() { return m_elements.begin(); }
    auto end() { return m_elements.end(); }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    // Both limits are inclusive, so callers pass the last valid index, or the size where the end
    // is allowed too. With MAXINT_PTR only negative values fail. The sign is tested before the
    // conversion, which would turn -1 into a huge size_t.
    static size_t Checked(INT_PTR value, INT_PTR highest)
    {
        if (value < 0 || value > highest)
            AfxThrowInvalidArgException();
        return static_cast<size_t>(value);
    }

    std::vector<Element> m_elements;
};

using CByteArray = CArray<BYTE>;
using CWordArray = CArray<WORD>;
using CDWordArray = CArray<DWORD>;
using CUIntArray = CArray<UINT>;
using CPtrArray = CArray<void*>;
using CObArray = CArray<CObject*>;
using CStringArray = CArray<CString>;
