// What every test may use. Tests run in a host program under the application object of TestApp.h. Each has a time
// limit; after it the heaps are checked and the profile is emptied. Other process-wide state it must restore itself.
#pragma once

#include "Desktop.h"
#include "Files.h"
#include "Pictures.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const CString& text, std::ostream* out)
{
    *out << testing::PrintToString(std::string(text.View()));
}

inline void PrintTo(const CPoint& point, std::ostream* out)
{
    *out << '(' << point.x << ", " << point.y << ')';
}

inline void PrintTo(const CSize& size, std::ostream* out)
{
    *out << size.cx << " x " << size.cy;
}

inline void PrintTo(const CRect& rect, std::ostream* out)
{
    *out << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}

namespace test
{

constexpr int kNothingThrown = -1;

// The m_cause of the CFileException or CArchiveException that the action throws.
template <class Exception, class Action>
int CauseThrownBy(Action&& action)
{
    try
    {
        action();
        return kNothingThrown;
    }
    catch (Exception* exception)
    {
        const int cause = exception->m_cause;
        exception->Delete();
        return cause;
    }
}

} // namespace test
