// A small growable array of values, for interfaces that hand lists across modules.
#pragma once

#include <platform/base/Win32.h>

#include <vector>

// Wraps a vector with int positions. The changing calls answer a bad index with FALSE, whereas
// operator[] throws std::out_of_range.
template <class Element>
class CSimpleArray
{
public:
    int GetSize() const { return static_cast<int>(m_elements.size()); }
    BOOL Add(const Element& element)
    {
        m_elements.push_back(element);
        return TRUE;
    }
    BOOL Remove(const Element& element)
    {
        const int index = Find(element);
        // Removes only the first equal element. The test for -1 comes first, so a missing one
        // gives FALSE.
        return index >= 0 && RemoveAt(index);
    }
    BOOL RemoveAt(int index)
    {
        if (index < 0 || index >= GetSize())
            return FALSE;
        // Later elements move down by one, so a loop that removes while counting up must not
        // advance after a removal.
        m_elements.erase(m_elements.begin() + index);
        return TRUE;
    }
    void RemoveAll() { m_elements.clear(); }
    int Find(const Element& element) const
    {
        for (int index = 0; index < GetSize(); ++index)
            if (m_elements[index] == element)
                return index;
        return -1;
    }
    BOOL SetAtIndex(int index, const Element& element)
    {
        if (index < 0 || index >= GetSize())
            return FALSE;
        m_elements[index] = element;
        return TRUE;
    }
    // The pointer holds only until the array grows or elements are removed.
    Element* GetData() { return m_elements.data(); }
    const Element& operator[](int index) const { return m_elements.at(index); }
    Element& operator[](int index) { return m_elements.at(index); }

private:
    std::vector<Element> m_elements;
};
