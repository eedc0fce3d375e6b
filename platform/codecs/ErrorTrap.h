#pragma once

#include "PicDecoder.h"

#include <csetjmp>
#include <cstdio>

namespace codecs
{

// libpng and libjpeg leave a failed call by a long jump, which runs no destructors. The jump ends here, and goes on as
// an exception.
class ErrorTrap
{
public:
    // The calls must not hold anything with a destructor while they are inside the library.
    template <class Calls>
    [[gnu::noinline]] void Run(Calls&& calls)
    {
        if (setjmp(m_landing) != 0)
            CPicDecoder::raiseError(CTextException::kUndecodable, m_message);
        calls();
    }

    // For the library's error callback.
    [[noreturn]] void Spring(const char* message)
    {
        std::snprintf(m_message, sizeof m_message, "%s", message);
        std::longjmp(m_landing, 1);
    }

private:
    std::jmp_buf m_landing;
    char m_message[200] = {};
};

} // namespace codecs
