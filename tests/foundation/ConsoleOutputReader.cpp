/*
 * Runs a child program, or writes into a pipe directly, and checks the lines that the reader
 * collects on its own thread and the exit code it returns. Much of it concerns callbacks that
 * block: the call must give up on them, and the abandoned thread must still end properly once it
 * is let go. Manual-reset events mark when a callback has been entered, released or finished, so
 * the checks don't depend on timing alone.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

#include <thread>

namespace
{

using Reader = CConsoleOutputReader;

CString Child(const char* arguments)
{
    // The path is quoted, because it may contain spaces and would otherwise be split.
    return '"' + test::BesideProgram("console_child.exe") + "\" " + arguments;
}

TEST(ConsoleCommand, GivesTheExitCodeAndAllOutputWithoutADelay)
{
    CString output;
    EXPECT_EQ(Reader::ExecCommandAndWait(Child("lines 3"), test::kDeadline, output), 3);
    // "\r\n", "\r" and "\n" each end a line, and the unfinished "d" counts as one too. The output
    // puts "\r\n" after every line.
    EXPECT_EQ(output, "a\r\nb\r\nc\r\n\r\nd\r\n");
    EXPECT_EQ(Reader::ExecCommandAndWait(Child("flood"), test::kDeadline, output), 0);
    EXPECT_EQ(output.GetLength(), 200'000);

    const test::TempFolder folder;
    Reader::ExecCommandAndWait(Child("folder"), -1, output, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                               nullptr, folder.Path());
    EXPECT_EQ(output, folder.Path() + "\r\n");
    EXPECT_EQ(Reader::ExecCommandAndWait("no-such-program", 1000, output), E_FAIL);
}

TEST(ConsoleCommand, EndsAProgramThatRunsTooLong)
{
    CString output;
    qx::UniqueHandle process, thread;
    // 259 is STILL_ACTIVE: the program had not ended by itself when the time ran out. It has been
    // ended by the time the call returns, with exit code 0, as the handle shows.
    EXPECT_EQ(Reader::ExecCommandAndWait(Child("hang"), 300, output, process.Put(), thread.Put()), 259);
    DWORD code = 1;
    EXPECT_TRUE(::GetExitCodeProcess(process.Get(), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(::WaitForSingleObject(thread.Get(), 0), WAIT_OBJECT_0);
}

TEST(ConsoleCommand, ACancelledOneKeepsItsOutputAndSkipsTheDelay)
{
    const Reader::Callback cancelAfterOutput = [](Reader* reader, void* flag) {
        // This is an assignment: the same value sets the cancel flag and is returned. It becomes 1
        // as soon as a line has been read.
        return *static_cast<int*>(flag) = !reader->GetLines().empty();
    };
    // Used for both the time limit and the delay, so waiting out either one would take ten
    // minutes.
    constexpr int kLongerThanAnyTest = 600'000;
    CString output;
    int cancel = 0;
    EXPECT_EQ(Reader::ExecCommandAndWait(Child("lines hang"), kLongerThanAnyTest, output, nullptr, nullptr, &cancel,
                                         kLongerThanAnyTest, nullptr, nullptr, cancelAfterOutput, &cancel),
              259);
    // Only the first two lines are compared, since the cancel may come before the rest has been
    // read.
    EXPECT_EQ(output.Left(6), "a\r\nb\r\n");
}

// A host's callback that does not return until the test lets it.
struct BlockingCallback
{
    static int Wait(Reader*, void* user)
    {
        auto& self = *static_cast<BlockingCallback*>(user);
        self.entered.SetEvent();
        ::WaitForSingleObject(self.released, INFINITE);
        return 0;
    }

    // Runs the call on a thread of its own, so that the test ends even when the call never does.
    bool EndsWhileBlocked(const std::function<void()>& call)
    {
        CEvent done(FALSE, TRUE);
        std::thread caller([&] {
            call();
            done.SetEvent();
        });
        // True only if the callback was entered and the call then returned while the callback was
        // still held.
        const bool ended = ::WaitForSingleObject(entered, test::kDeadline) == WAIT_OBJECT_0 &&
                           ::WaitForSingleObject(done, test::kDeadline) == WAIT_OBJECT_0;
        // Has to come before the join, or a call that waits for its callback would hang the test
        // here.
        released.SetEvent();
        caller.join();
        return ended;
    }

    CEvent entered{FALSE, TRUE}, released{FALSE, TRUE};
};

TEST(ConsoleCommand, GivesUpOnAReaderCallbackThatDoesNotReturn)
{
    BlockingCallback blocking;
    CString output;
    qx::UniqueHandle thread;
    int result = 0;
    EXPECT_TRUE(blocking.EndsWhileBlocked([&] {
        result = Reader::ExecCommandAndWait(Child("lines 3"), test::kDeadline, output, nullptr, thread.Put(), nullptr,
                                            0, BlockingCallback::Wait, &blocking);
    }));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(output, "a\r\nb\r\nc\r\n\r\nd\r\n");
    // Once its callback returns, the abandoned thread ends without touching the reader that has gone.
    EXPECT_EQ(::WaitForSingleObject(thread.Get(), test::kDeadline), WAIT_OBJECT_0);

    qx::UniqueHandle readEnd, writeEnd;
    ::CreatePipe(readEnd.Put(), writeEnd.Put(), nullptr, 0);
    // Written before the reader starts, so the first read finds data and enters the callback
    // without a second thread.
    CFile(writeEnd.Get()).Write("x\ny", 3);
    BlockingCallback second;
    auto reader = std::make_unique<Reader>(readEnd.Get());
    reader->m_pfnCallback = BlockingCallback::Wait;
    reader->m_pCallbackUser = &second;
    reader->StartListening();
    ASSERT_EQ(::WaitForSingleObject(second.entered, test::kDeadline), WAIT_OBJECT_0);
    EXPECT_TRUE(second.EndsWhileBlocked([&] {
        const DWORD start = ::GetTickCount();
        reader->Stop();
        // The callback has its grace of 100 ms, and not much more.
        EXPECT_GE(::GetTickCount() - start, 95u);
        EXPECT_LT(::GetTickCount() - start, 1000u);
        EXPECT_EQ(reader->GetLines(), (std::vector<CString>{"x", "y"}));
        // Destroys the reader while its thread is still inside the callback, which is released
        // only after this call is done.
        reader.reset();
    }));
}

// Asks for the lines once it is let go, as a host's callback may that has waited for a lock that the host holds
// around the call.
struct LateCallback : BlockingCallback
{
    static int Wait(Reader* reader, void* user)
    {
        BlockingCallback::Wait(reader, user);
        // The pointer was passed as a BlockingCallback*, and a void* must be turned back into that
        // same type before the cast to the derived one.
        auto& self = *static_cast<LateCallback*>(static_cast<BlockingCallback*>(user));
        self.lines = reader->GetLines();
        // Set last, so that whoever waits for it finds the lines already stored. The initial "not
        // asked" tells an empty answer from no answer.
        self.asked.SetEvent();
        return 0;
    }

    std::vector<CString> lines{"not asked"};
    CEvent asked{FALSE, TRUE};
};

// Writes over the stack below its caller, where the calls that have returned kept their locals.
[[gnu::noinline]] void OverwriteStack()
{
    // Volatile, so that the writes are really made although nothing reads the array.
    volatile char bytes[32'768];
    for (volatile char& byte : bytes)
        byte = 0x5A;
}

TEST(ConsoleCommand, ACallbackGivenUpOnMayStillAskItsReader)
{
    LateCallback late;
    CString output;
    qx::UniqueHandle thread;
    EXPECT_TRUE(late.EndsWhileBlocked([&] {
        Reader::ExecCommandAndWait(Child("lines 3"), test::kDeadline, output, nullptr, thread.Put(), nullptr, 0,
                                   LateCallback::Wait, static_cast<BlockingCallback*>(&late));
        // Runs on the same thread straight after the call, so anything the late callback still
        // reached in the returned frames would be overwritten.
        OverwriteStack();
    }));
    ASSERT_EQ(::WaitForSingleObject(late.asked, test::kDeadline), WAIT_OBJECT_0);
    EXPECT_TRUE(late.lines.empty());
    EXPECT_EQ(::WaitForSingleObject(thread.Get(), test::kDeadline), WAIT_OBJECT_0);
}

// Wine's GetProcessHandleCount gives 0, so each possible handle is asked about.
int CountOpenHandles()
{
    constexpr UINT_PTR kHandleStep = 4, kHandleLimit = 0x10000;
    int open = 0;
    for (UINT_PTR value = kHandleStep; value < kHandleLimit; value += kHandleStep)
    {
        DWORD flags = 0;
        open += ::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
    }
    return open;
}

TEST(ConsoleCommand, GivingUpOnACallbackLeavesNoHandleOpen)
{
    const auto giveUp = [] {
        BlockingCallback blocking;
        CString output;
        qx::UniqueHandle thread;
        EXPECT_TRUE(blocking.EndsWhileBlocked([&] {
            Reader::ExecCommandAndWait(Child("lines 3"), test::kDeadline, output, nullptr, thread.Put(), nullptr, 0,
                                       BlockingCallback::Wait, &blocking);
        }));
        EXPECT_EQ(::WaitForSingleObject(thread.Get(), test::kDeadline), WAIT_OBJECT_0);
    };
    // One round goes uncounted, so that handles opened once and then kept don't count as a leak.
    giveUp();
    const int before = CountOpenHandles();
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round)
        giveUp();
    // The system may open a handle of its own meanwhile, but not one for each round.
    EXPECT_LT(CountOpenHandles() - before, kRounds);
}

struct ListeningToAPipe : testing::Test
{
    static HANDLE Open(qx::UniqueHandle& readEnd, qx::UniqueHandle& writeEnd)
    {
        ::CreatePipe(readEnd.Put(), writeEnd.Put(), nullptr, 0);
        return readEnd.Get();
    }

    void Send(std::string_view text) { CFile(writeEnd.Get()).Write(text.data(), text.size()); }

    qx::UniqueHandle readEnd, writeEnd;
    // Must stay after the two handles: Open fills them while the reader is being initialised, and
    // the reader is destroyed before they close.
    Reader reader{Open(readEnd, writeEnd)};
};

TEST_F(ListeningToAPipe, JoinsALineEndAcrossReadsAndStopsWhileThePipeIsOpen)
{
    reader.StartListening();
    Send("x\r");
    // Waits until the "\r" has been read by itself. The "\n" sent next must then complete that
    // line end and not add an empty line.
    ASSERT_TRUE(test::WaitUntil([&] { return reader.GetLines().size() == 1; }));
    Send("\ny\nz");
    // Waits for more than one line and not for three, because "z" has no line end; Stop delivers
    // it.
    ASSERT_TRUE(test::WaitUntil([&] { return reader.GetLines().size() > 1; }));
    reader.Stop();
    EXPECT_EQ(reader.GetLines(), (std::vector<CString>{"x", "y", "z"}));
}

TEST_F(ListeningToAPipe, EndsWhenItsCallbackSaysSo)
{
    reader.m_pfnCallback = [](Reader*, void*) { return 1; };
    Send("unfinished");
    reader.StartListening();
    // The line has no end and the pipe is still open, so it can appear only because the callback's
    // 1 ended the reading.
    EXPECT_TRUE(test::WaitUntil([&] { return reader.GetLines() == std::vector<CString>{"unfinished"}; }));
}

} // namespace
