#include "Damage.h"

#include <atomic>
#include <cxxabi.h>
#include <random>

namespace damage
{

namespace
{

// The emulated machine is slow; a good case takes milliseconds.
constexpr DWORD kCaseDeadline = 20'000;
// What the cases may still allocate at once.
constexpr size_t kFreeAddressSpace = 64u << 20;
constexpr UINT kCrashExitCode = 3;

struct CurrentCase
{
    const char* reader = nullptr;
    int number = 0;
    const std::string* bytes = nullptr;
    std::atomic<DWORD> started = 0;
    std::atomic<bool> running = false;
};

CurrentCase g_case;
LPTOP_LEVEL_EXCEPTION_FILTER g_nextFilter = nullptr;

void KeepCase()
{
    if (!g_case.running || !g_case.bytes)
        return;
    std::fprintf(stderr, "Damage case %d of %s; its bytes are in damage-case.bin\n", g_case.number, g_case.reader);
    // Small inputs are shown as a C string, to be taken into a test as they stand.
    if (g_case.bytes->size() <= 4096)
    {
        std::string text;
        for (const char c : *g_case.bytes)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped,
                          c == '"' || c == '\\' ? "\\%c"
                          : c >= ' ' && c < 127 ? "%c"
                                                : "\\x%02X",
                          static_cast<unsigned char>(c));
            text += escaped;
        }
        std::fprintf(stderr, "\"%s\"\n", text.c_str());
    }
    if (std::FILE* file = std::fopen(test::BesideProgram("damage-case.bin"), "wb"))
    {
        std::fwrite(g_case.bytes->data(), 1, g_case.bytes->size(), file);
        std::fclose(file);
    }
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* crash)
{
    KeepCase();
    return g_nextFilter ? g_nextFilter(crash) : EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI Watch(void*)
{
    for (;;)
    {
        ::Sleep(250);
        if (g_case.running && ::GetTickCount() - g_case.started > kCaseDeadline)
        {
            std::fprintf(stderr, "A damage case did not end within %lu s\n", kCaseDeadline / 1000);
            KeepCase();
            std::fflush(nullptr);
            ::TerminateProcess(::GetCurrentProcess(), kCrashExitCode);
        }
    }
}

void StartWatching()
{
    static const bool started = [] {
        g_nextFilter = ::SetUnhandledExceptionFilter(ReportCrash);
        ::CloseHandle(::CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
        return true;
    }();
    (void)started;
}

size_t FreeAddressSpace()
{
    size_t free = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<const char*>(nullptr);
         ::VirtualQuery(at, &region, sizeof region) == sizeof region && at + region.RegionSize > at;
         at += region.RegionSize)
        if (region.State == MEM_FREE)
            free += region.RegionSize;
    return free;
}

// Reserves all but a little of the free address space, and gives it back at the end of the scope.
class NarrowAddressSpace
{
public:
    NarrowAddressSpace()
    {
        for (size_t chunk = 512u << 20; chunk >= 1u << 20; chunk /= 2)
            while (FreeAddressSpace() >= kFreeAddressSpace + chunk)
            {
                void* reserved = ::VirtualAlloc(nullptr, chunk, MEM_RESERVE, PAGE_NOACCESS);
                if (!reserved)
                    break;
                m_reserved.push_back(reserved);
            }
        EXPECT_LT(FreeAddressSpace(), 2 * kFreeAddressSpace) << "The address space could not be narrowed";
    }

    NarrowAddressSpace(const NarrowAddressSpace&) = delete;

    ~NarrowAddressSpace()
    {
        for (void* reserved : m_reserved)
            ::VirtualFree(reserved, 0, MEM_RELEASE);
    }

private:
    std::vector<void*> m_reserved;
};

std::string Field(std::uint32_t value, int bytes, bool bigEndian)
{
    std::string field;
    for (int i = 0; i < bytes; ++i)
        field += static_cast<char>(value >> 8 * (bigEndian ? bytes - 1 - i : i));
    return field;
}

} // namespace

std::vector<BYTE> Exact(const std::string& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> CutOff(const std::string& seed)
{
    std::vector<size_t> lengths;
    for (size_t length = 0; length < std::min<size_t>(seed.size(), 65); ++length)
        lengths.push_back(length);
    if (seed.size() > 65)
    {
        for (int step = 1; step < 64; ++step)
            lengths.push_back(64 + (seed.size() - 64) * step / 64);
        for (size_t back = 1; back <= 4; ++back)
            lengths.push_back(seed.size() - back);
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<std::string> cut;
    for (const size_t length : lengths)
        cut.push_back(seed.substr(0, length));
    return cut;
}

std::string Mutated(const std::string& seed, const std::vector<std::string>& tokens, unsigned& state)
{
    std::mt19937 random(state++);
    constexpr char kSpecial[] = {'\x00', '\x7F', '\x80', '\xFF'};
    constexpr std::uint32_t kHuge[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x7FFFFFF0, 0x00010000, 0x0000FFFF};
    std::string bytes = seed;
    const int damages = 1 + random() % 3;
    for (int damage = 0; damage < damages; ++damage)
    {
        if (bytes.empty())
        {
            bytes += kSpecial[random() % 4];
            continue;
        }
        const size_t at = random() % bytes.size(), run = 1 + random() % 32;
        switch (random() % (tokens.empty() ? 7 : 9))
        {
        case 0:
            bytes[at] ^= static_cast<char>(1 << random() % 8);
            break;
        case 1:
            bytes[at] = kSpecial[random() % 4];
            break;
        case 2:
            bytes.insert(at, run, random() % 2 ? kSpecial[random() % 4] : static_cast<char>(random()));
            break;
        case 3:
            bytes.erase(at, run);
            break;
        case 4:
            bytes.replace(at, 4, Field(kHuge[random() % std::size(kHuge)], 4, random() % 2));
            break;
        case 5:
            bytes.replace(at, 2, Field(kHuge[random() % std::size(kHuge)], 2, random() % 2));
            break;
        case 6:
            bytes.insert(at, bytes.substr(random() % bytes.size(), run * 4));
            break;
        default:
            bytes.insert(at, tokens[random() % tokens.size()]);
            break;
        }
    }
    return bytes;
}

int Feed(const char* reader, const std::vector<std::string>& seeds, const Plan& plan,
         const std::function<bool(const std::string&)>& read)
{
    StartWatching();
    for (size_t i = 0; i < seeds.size(); ++i)
        EXPECT_TRUE(read(seeds[i])) << reader << " refuses seed " << i;
    std::vector<std::string> inputs;
    unsigned state = 1;
    for (const std::string& seed : seeds)
    {
        for (std::string& cut : CutOff(seed))
            inputs.push_back(std::move(cut));
        for (int i = 0; i < plan.mutations; ++i)
            inputs.push_back(Mutated(seed, plan.tokens, state));
    }

    const NarrowAddressSpace narrowed;
    g_case.reader = reader;
    for (size_t number = 0; number < inputs.size(); ++number)
    {
        g_case.number = static_cast<int>(number);
        g_case.bytes = &inputs[number];
        g_case.started = ::GetTickCount();
        g_case.running = true;
        try
        {
            read(inputs[number]);
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << reader << " case " << number << " let out " << typeid(error).name() << ": "
                          << error.what();
        }
        catch (CException* error)
        {
            ADD_FAILURE() << reader << " case " << number << " let out " << error->GetRuntimeClass()->m_lpszClassName;
            error->Delete();
        }
        catch (...)
        {
            const std::type_info* type = abi::__cxa_current_exception_type();
            ADD_FAILURE() << reader << " case " << number << " let out " << (type ? type->name() : "an exception");
        }
        if (testing::Test::HasFailure())
        {
            KeepCase();
            break;
        }
        g_case.running = false;
    }
    g_case.running = false;
    return static_cast<int>(inputs.size());
}

} // namespace damage
