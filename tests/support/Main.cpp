// The entry point of every test program.
#include "Support.h"

namespace
{

// Differs from the 0 and 1 that RUN_ALL_TESTS gives, so a caller can tell a crash or a hang from a
// failed test.
constexpr UINT kCrashExitCode = 3;
constexpr DWORD kTestTimeLimit = 90'000;

// Ends the process without destructors or exit handlers, which could hang or crash again. Those
// handlers would also have flushed the streams, hence the flush first; abort is there to satisfy
// [[noreturn]].
[[noreturn]] void EndAtOnce()
{
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), kCrashExitCode);
    std::abort();
}

void CALLBACK ReportHang(void*, BOOLEAN)
{
    std::fprintf(stderr, "The test did not end within %lu s\n", kTestTimeLimit / 1000);
    EndAtOnce();
}

// As "module address", where the address is the one that i686-w64-mingw32-addr2line -fCe MODULE takes.
void PrintFrame(DWORD address)
{
    MEMORY_BASIC_INFORMATION region{};
    char module[MAX_PATH] = "?";
    // For code in a module, AllocationBase is the load address, which doubles as the HMODULE;
    // elsewhere the name stays "?".
    if (::VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) && region.Type == MEM_IMAGE)
        ::GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), module, MAX_PATH);
    std::fprintf(stderr, "  %s 0x%08lx\n", module, address);
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* crash)
{
    std::fprintf(stderr, "Crash: exception 0x%08lx at\n", crash->ExceptionRecord->ExceptionCode);
    PrintFrame(crash->ContextRecord->Eip);
    // A frame starts with the address of its caller's frame and the return address.
    auto* frame = reinterpret_cast<const DWORD*>(crash->ContextRecord->Ebp);
    // A broken or circular chain of frames ends at an unreadable address or after 20 callers.
    for (int depth = 0; depth < 20 && !::IsBadReadPtr(frame, 2 * sizeof *frame); ++depth)
    {
        PrintFrame(frame[1]);
        frame = reinterpret_cast<const DWORD*>(frame[0]);
    }
    EndAtOnce();
}

class AroundEachTest : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        ::CreateTimerQueueTimer(&m_timeLimit, nullptr, ReportHang, nullptr, kTestTimeLimit, 0, WT_EXECUTEINTIMERTHREAD);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        ::DeleteTimerQueueTimer(nullptr, m_timeLimit, INVALID_HANDLE_VALUE);
        std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr));
        heaps.resize(std::min<size_t>(heaps.size(), ::GetProcessHeaps(heaps.size(), heaps.data())));
        for (const HANDLE heap : heaps)
            EXPECT_TRUE(::HeapValidate(heap, 0, nullptr)) << "A heap is damaged";
        static_cast<test::TestApp*>(AfxGetApp())->ClearProfile();
    }

    HANDLE m_timeLimit = nullptr;
};

} // namespace

int main(int count, char** arguments)
{
    ::SetUnhandledExceptionFilter(ReportCrash);
    test::TestApp app;
    testing::InitGoogleTest(&count, arguments);
    // The list owns the listener. End events run in reverse order of appending, so this one comes
    // before the default printer's and a damaged heap still counts against the test that ends.
    testing::UnitTest::GetInstance()->listeners().Append(new AroundEachTest);
    return RUN_ALL_TESTS();
}
