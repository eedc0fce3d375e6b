// Reading an address through WinINet by a deadline. Not exported.
#pragma once

#include "Protocol.h"

#include <memory>

namespace cddb
{

struct FetchState;

// Under Wine, WinINet goes on reading a header line for as long as the server sends one, and its calls do not return
// before their receive times out. So the request runs on a thread of its own, which the caller waits for only until
// the deadline; then the request's handles are closed and its own connection is shut, which ends it.
class Fetch
{
public:
    // Starts the request. Each receive waits up to `timeout`; `pause` comes between opening and reading.
    Fetch(const CString& address, DWORD timeout, ULONGLONG deadline, DWORD pause = 0);
    Fetch(const Fetch&) = delete;
    ~Fetch();

    // Throws the CInternetException of an address that could not be opened, or that was not open by the deadline.
    // Otherwise the whole text, or empty when it did not all arrive by then.
    CString Text();

private:
    void GiveUp();

    std::shared_ptr<FetchState> m_state;
};

} // namespace cddb
