/*
 * Feeds a reader with damaged variants of good inputs and stops at the first that makes it throw,
 * overrun a heap block or ask for too much memory at once. Feed builds all inputs up front with
 * CutOff and Mutated, then publishes each in g_case before calling the reader. Allocation
 * wrappers, patched into import tables on first use, act only while g_case.running is set. A crash
 * filter and a watchdog thread read g_case as well, to write out the input of a case that crashes
 * or hangs. Guarded stands apart and places bytes directly before an inaccessible page.
 */
#include "Damage.h"

#include <psapi.h>

#include <atomic>
#include <cxxabi.h>
#include <random>

namespace damage
{

namespace
{

// The emulated machine is slow; a good case takes milliseconds.
constexpr DWORD kCaseDeadline = 20'000;
// Used by the watchdog when it ends a case that hangs; real crashes go through the exception
// filter instead.
constexpr UINT kCrashExitCode = 3;
// Checking the heaps takes longer than most cases, and longer the more they hold. QUILLEX_DAMAGE_HEAP_CHECKS=each also
// checks, after every case, the blocks that the case allocated and left, which finds the one that overran its own.
constexpr size_t kCasesPerHeapCheck = 32;
// Only the presence of the variable counts, so a value of 0 turns the checks on as well.
const bool g_checkEachCase = std::getenv("QUILLEX_DAMAGE_HEAP_CHECKS") != nullptr;

// Shared by the thread that runs Feed, the watchdog and the crash filter. The plain fields are
// written only while running is false, and setting running publishes them. The bytes belong to a
// local vector of Feed, so they must not be touched once running is false.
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
    // Outside a case, for instance while the undamaged seeds are read, there is no input to keep.
    if (!g_case.running || !g_case.bytes)
        return;
    std::fprintf(stderr, "Damage case %d of %s; its bytes are in damage-case.bin\n", g_case.number, g_case.reader);
    // Small inputs are shown as a C string, to be taken into a test as they stand.
    if (g_case.bytes->size() <= 512)
    {
        std::string text;
        for (const char c : *g_case.bytes)
        {
            // The longest result is four characters and a terminator, such as \xFF.
            char escaped[8];
            // A newline becomes \x0A and a quote gets a backslash. Without the cast, a byte such
            // as 0xFF would be widened with its sign and printed as eight digits.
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
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x100 it gives 512 ms.
        if (g_case.running && ::GetTickCount() - g_case.started > kCaseDeadline)
        {
            std::fprintf(stderr, "A damage case did not end within %lu s\n", kCaseDeadline / 1000);
            KeepCase();
            // TerminateProcess does not flush C streams, so the messages would be lost without
            // this.
            std::fflush(nullptr);
            ::TerminateProcess(::GetCurrentProcess(), kCrashExitCode);
        }
    }
}

// Allocations of the library, its runtime and its dependencies pass through these while a case runs. Larger ones
// are refused, as a full address space would refuse them, and remembered.
std::atomic<size_t> g_largestAllocation = 0;
// The limit in bytes for a single request, which Feed takes from the plan.
size_t g_allowedAllocation = 0;
// Where the last refused one was asked for.
void* g_refusedCaller = nullptr;

// Outside a case nothing is limited or remembered. With a limit of 1000, a request for 5000 is
// refused but still recorded as the largest, and that is how Feed learns of it later.
bool Allowed(size_t size, void* caller)
{
    if (!g_case.running)
        return true;
    // A failed exchange loads the current value into largest, so the loop ends once another thread
    // has recorded a size at least as large.
    for (size_t largest = g_largestAllocation; size > largest;)
        if (g_largestAllocation.compare_exchange_weak(largest, size))
            break;
    if (size <= g_allowedAllocation)
        return true;
    g_refusedCaller = caller;
    return false;
}

// The heap blocks that the running case allocated and has not freed, kept without allocating.
class CaseBlocks
{
public:
    CaseBlocks() { ::InitializeCriticalSection(&m_lock); }

    // Forgets the records only; the blocks themselves stay allocated.
    void Clear()
    {
        ::EnterCriticalSection(&m_lock);
        m_count = 0;
        m_overflowed = false;
        ::LeaveCriticalSection(&m_lock);
    }

    void Add(HANDLE heap, void* block)
    {
        if (!block)
            return;
        ::EnterCriticalSection(&m_lock);
        // Once the table is full, further blocks are not recorded, and Whole does not check them.
        if (m_count < kMost)
            m_blocks[m_count++] = {heap, block};
        else
            m_overflowed = true;
        ::LeaveCriticalSection(&m_lock);
    }

    void Remove(void* block)
    {
        ::EnterCriticalSection(&m_lock);
        // Blocks are mostly freed in the reverse order of their allocation.
        for (size_t i = m_count; i-- > 0;)
        {
            if (m_blocks[i].second == block)
            {
                // The last entry fills the gap, so removal moves at most one entry. A block that
                // is not in the table, such as one older than the case, changes nothing.
                m_blocks[i] = m_blocks[--m_count];
                break;
            }
        }
        ::LeaveCriticalSection(&m_lock);
    }

    // Given a block, HeapValidate checks that block alone, which is far less work than walking its
    // heap. Blocks that the case has freed are no longer in the table.
    bool Whole()
    {
        ::EnterCriticalSection(&m_lock);
        bool whole = true;
        for (size_t i = 0; i < m_count && whole; ++i)
            whole = ::HeapValidate(m_blocks[i].first, 0, m_blocks[i].second) != FALSE;
        ::LeaveCriticalSection(&m_lock);
        return whole;
    }

private:
    // A fixed array, because growing a container in here would allocate and could lead back into
    // the wrappers.
    static constexpr size_t kMost = 16 * 1024;
    CRITICAL_SECTION m_lock;
    std::pair<HANDLE, void*> m_blocks[kMost];
    size_t m_count = 0;
    bool m_overflowed = false;
};

CaseBlocks g_caseBlocks;

bool Recording()
{
    return g_checkEachCase && g_case.running;
}

// HeapValidate needs the heap that owns a block, and for malloc and its relatives that is the heap
// of the C runtime.
HANDLE RuntimeHeap()
{
    static const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    return heap;
}

// The real functions, which the wrappers call. WatchAllocations fills this by position, so the
// order of the members must match its list.
struct Originals
{
    decltype(&std::malloc) malloc;
    decltype(&std::calloc) calloc;
    decltype(&std::realloc) realloc;
    decltype(&::HeapAlloc) heapAlloc;
    decltype(&::HeapReAlloc) heapReAlloc;
    decltype(&::GlobalAlloc) globalAlloc;
    decltype(&::GlobalReAlloc) globalReAlloc;
    decltype(&::LocalAlloc) localAlloc;
    decltype(&::VirtualAlloc) virtualAlloc;
    decltype(&std::free) free;
    decltype(&::HeapFree) heapFree;
} g_original;

// The block, noted as the running case's when each case is checked.
void* Noted(HANDLE heap, void* block)
{
    // A null block from a failed allocation is passed on, and Add leaves it out.
    if (Recording())
        g_caseBlocks.Add(heap, block);
    return block;
}

void* __cdecl Malloc(size_t size)
{
    // The return address is taken here and not in Allowed, where it would point into this wrapper
    // instead of at the code that asked.
    return Allowed(size, __builtin_return_address(0)) ? Noted(RuntimeHeap(), g_original.malloc(size)) : nullptr;
}

void* __cdecl Calloc(size_t count, size_t size)
{
    // With a 32-bit size_t, 0x10000 items of 0x10000 bytes multiply to 0. Such a product counts as
    // SIZE_MAX, so that it is not mistaken for a small request. A size of zero is tested first to
    // keep it out of the division.
    const bool fits = size == 0 || count <= SIZE_MAX / size;
    return Allowed(fits ? count * size : SIZE_MAX, __builtin_return_address(0))
               ? Noted(RuntimeHeap(), g_original.calloc(count, size))
               : nullptr;
}

void* __cdecl Realloc(void* block, size_t size)
{
    if (!Allowed(size, __builtin_return_address(0)))
        return nullptr;
    void* const moved = g_original.realloc(block, size);
    // A reallocation that fails leaves the old block allocated, so its record is dropped only
    // after a success.
    if (Recording() && moved)
        g_caseBlocks.Remove(block);
    return Noted(RuntimeHeap(), moved);
}

void __cdecl Free(void* block)
{
    // Removed before the block is freed. Afterwards another thread could be given the same
    // address, and its new record would be the one to go.
    if (Recording())
        g_caseBlocks.Remove(block);
    g_original.free(block);
}

LPVOID WINAPI HeapAllocWatched(HANDLE heap, DWORD flags, SIZE_T size)
{
    return Allowed(size, __builtin_return_address(0)) ? Noted(heap, g_original.heapAlloc(heap, flags, size)) : nullptr;
}

LPVOID WINAPI HeapReAllocWatched(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size)
{
    if (!Allowed(size, __builtin_return_address(0)))
        return nullptr;
    void* const moved = g_original.heapReAlloc(heap, flags, block, size);
    if (Recording() && moved)
        g_caseBlocks.Remove(block);
    return Noted(heap, moved);
}

BOOL WINAPI HeapFreeWatched(HANDLE heap, DWORD flags, LPVOID block)
{
    if (Recording())
        g_caseBlocks.Remove(block);
    return g_original.heapFree(heap, flags, block);
}

// The Global, Local and Virtual wrappers only limit the size. Their blocks are not recorded, as
// the matching free functions are not redirected and could not take them off the list.
HGLOBAL WINAPI GlobalAllocWatched(UINT flags, SIZE_T size)
{
    return Allowed(size, __builtin_return_address(0)) ? g_original.globalAlloc(flags, size) : nullptr;
}

HGLOBAL WINAPI GlobalReAllocWatched(HGLOBAL block, SIZE_T size, UINT flags)
{
    return Allowed(size, __builtin_return_address(0)) ? g_original.globalReAlloc(block, size, flags) : nullptr;
}

HLOCAL WINAPI LocalAllocWatched(UINT flags, SIZE_T size)
{
    return Allowed(size, __builtin_return_address(0)) ? g_original.localAlloc(flags, size) : nullptr;
}

// The type is not looked at, so merely reserving address space counts with its full size.
LPVOID WINAPI VirtualAllocWatched(LPVOID address, SIZE_T size, DWORD type, DWORD protection)
{
    return Allowed(size, __builtin_return_address(0)) ? g_original.virtualAlloc(address, size, type, protection)
                                                      : nullptr;
}

template <class Function>
Function Find(const char* module, const char* name)
{
    // A name that is not found gives null, which matches nothing in Redirect because the walk
    // there ends at a null entry. The step through void* avoids a warning about casting between
    // function types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA(module), name)));
}

// Points the import table entries of the module that hold any of the originals at their replacements.
void Redirect(HMODULE module, const std::vector<std::pair<void*, void*>>& replacements)
{
    // A module handle is the address of the loaded image, and the offsets in its headers count
    // from there.
    auto* const base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    // The descriptors end at one without a name, and each table of addresses ends at zero.
    // FirstThunk leads to the addresses that the module's calls go through, already resolved by
    // the loader.
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry)
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk); thunk->u1.Function; ++thunk)
            for (const auto& [original, replacement] : replacements)
                if (reinterpret_cast<void*>(thunk->u1.Function) == original)
                {
                    // The table may lie in read-only memory, so it is opened for the write and
                    // then given its former protection back. The second call needs somewhere to
                    // store the old value too, hence the reuse of the variable.
                    DWORD protection = 0;
                    ::VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &protection);
                    thunk->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
                    ::VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, protection, &protection);
                }
}

// Every module but Windows' own.
void WatchAllocations()
{
    // Must be filled before the first Redirect, since from then on calls arrive in the wrappers
    // and are passed on through it. This runs once, so modules loaded later keep their direct
    // calls.
    g_original = {Find<decltype(&std::malloc)>("msvcrt.dll", "malloc"),
                  Find<decltype(&std::calloc)>("msvcrt.dll", "calloc"),
                  Find<decltype(&std::realloc)>("msvcrt.dll", "realloc"),
                  Find<decltype(&::HeapAlloc)>("kernel32.dll", "HeapAlloc"),
                  Find<decltype(&::HeapReAlloc)>("kernel32.dll", "HeapReAlloc"),
                  Find<decltype(&::GlobalAlloc)>("kernel32.dll", "GlobalAlloc"),
                  Find<decltype(&::GlobalReAlloc)>("kernel32.dll", "GlobalReAlloc"),
                  Find<decltype(&::LocalAlloc)>("kernel32.dll", "LocalAlloc"),
                  Find<decltype(&::VirtualAlloc)>("kernel32.dll", "VirtualAlloc"),
                  Find<decltype(&std::free)>("msvcrt.dll", "free"),
                  Find<decltype(&::HeapFree)>("kernel32.dll", "HeapFree")};
    const auto as = [](auto function) { return reinterpret_cast<void*>(function); };
    const std::vector<std::pair<void*, void*>> replacements = {{as(g_original.malloc), as(Malloc)},
                                                               {as(g_original.calloc), as(Calloc)},
                                                               {as(g_original.realloc), as(Realloc)},
                                                               {as(g_original.heapAlloc), as(HeapAllocWatched)},
                                                               {as(g_original.heapReAlloc), as(HeapReAllocWatched)},
                                                               {as(g_original.globalAlloc), as(GlobalAllocWatched)},
                                                               {as(g_original.globalReAlloc), as(GlobalReAllocWatched)},
                                                               {as(g_original.localAlloc), as(LocalAllocWatched)},
                                                               {as(g_original.virtualAlloc), as(VirtualAllocWatched)},
                                                               {as(g_original.free), as(Free)},
                                                               {as(g_original.heapFree), as(HeapFreeWatched)}};
    char system[MAX_PATH] = "";
    ::GetSystemDirectoryA(system, MAX_PATH);
    HMODULE modules[512];
    DWORD size = 0;
    ::EnumProcessModules(::GetCurrentProcess(), modules, sizeof modules, &size);
    // The size is what the full list would need, which can exceed the array when there are more
    // than 512 modules.
    for (DWORD i = 0; i < std::min<DWORD>(size / sizeof *modules, std::size(modules)); ++i)
    {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(modules[i], path, MAX_PATH);
        // Windows paths ignore case. Leaving the system's modules alone also means that a
        // HeapAlloc made inside msvcrt's malloc is not counted a second time.
        if (::_strnicmp(path, system, std::strlen(system)) != 0)
            Redirect(modules[i], replacements);
    }
}

void StartWatching()
{
    // The static initialiser runs once per process, however often Feed is called. Closing the
    // thread's handle does not stop the thread, which watches until the process ends.
    static const bool started = [] {
        g_nextFilter = ::SetUnhandledExceptionFilter(ReportCrash);
        ::CloseHandle(::CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
        WatchAllocations();
        return true;
    }();
    (void)started;
}

// As "module address", where the address is the one that i686-w64-mingw32-addr2line -fCe MODULE takes: at the
// module's preferred base, though Wine may have moved it.
std::string Where(void* address)
{
    MEMORY_BASIC_INFORMATION region{};
    char module[MAX_PATH] = "?";
    // An address outside any loaded image is reported as it is, with "?" for the module.
    DWORD preferred = reinterpret_cast<DWORD>(address);
    if (::VirtualQuery(address, &region, sizeof region) && region.Type == MEM_IMAGE)
    {
        auto* const base = static_cast<const BYTE*>(region.AllocationBase);
        ::GetModuleFileNameA(reinterpret_cast<HMODULE>(const_cast<BYTE*>(base)), module, MAX_PATH);
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        // With an image loaded at 0x6F000000 and an ImageBase of 0x10000000, address 0x6F001234
        // becomes 0x10001234.
        preferred = nt->OptionalHeader.ImageBase + (static_cast<const BYTE*>(address) - base);
    }
    char text[MAX_PATH + 16];
    std::snprintf(text, sizeof text, "%s 0x%08lx", module, preferred);
    return text;
}

bool HeapsAreWhole()
{
    // The first call only asks for the number of heaps and the second fills the list. If there are
    // fewer by then, the entries that were not filled are cut off.
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr));
    heaps.resize(std::min<size_t>(heaps.size(), ::GetProcessHeaps(heaps.size(), heaps.data())));
    // Without a block, HeapValidate walks the whole heap.
    return std::ranges::all_of(heaps, [](HANDLE heap) { return ::HeapValidate(heap, 0, nullptr) != FALSE; });
}

// The value as raw bytes in the given order. 0x7FFFFFF0 in two bytes keeps only the low half: FF
// F0 in big-endian order, F0 FF otherwise.
std::string Field(std::uint32_t value, int bytes, bool bigEndian)
{
    std::string field;
    for (int i = 0; i < bytes; ++i)
        field += static_cast<char>(value >> 8 * (bigEndian ? bytes - 1 - i : i));
    return field;
}

} // namespace

// Places the bytes so that they end where an inaccessible page begins, and reading one byte too
// far faults at once. For text a terminating zero is added and becomes the last accessible byte.
Guarded::Guarded(const std::string& bytes, bool text) : m_size(bytes.size())
{
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    // The length is rounded up to whole pages, plus one as the guard. With pages of 4096, 10 bytes
    // take two pages and start at offset 4086. An empty input takes the guard page alone, so
    // reading even its first byte faults.
    const size_t length = bytes.size() + text, pages = (length + system.dwPageSize - 1) / system.dwPageSize + 1;
    m_block = ::VirtualAlloc(nullptr, pages * system.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    auto* const guard = static_cast<BYTE*>(m_block) + (pages - 1) * system.dwPageSize;
    DWORD old = 0;
    ::VirtualProtect(guard, system.dwPageSize, PAGE_NOACCESS, &old);
    // The end is what is fixed, so the start has whatever alignment the length leaves.
    m_data = guard - length;
    std::memcpy(m_data, bytes.data(), bytes.size());
    if (text)
        m_data[bytes.size()] = 0;
}

// Releasing requires a size of zero and gives back the whole reservation, guard page included.
Guarded::~Guarded()
{
    ::VirtualFree(m_block, 0, MEM_RELEASE);
}

// Returns beginnings of the seed, all shorter than the seed itself. Lengths up to 64 are all
// tried, as far as the seed allows; a longer seed adds 63 lengths spread over the remainder and
// the last four before its end. An empty seed gives none.
std::vector<std::string> CutOff(const std::string& seed)
{
    std::vector<size_t> lengths;
    for (size_t length = 0; length < std::min<size_t>(seed.size(), 65); ++length)
        lengths.push_back(length);
    if (seed.size() > 65)
    {
        // For a seed of 1064 bytes the steps run from 79 to 1048, about 15 apart.
        for (int step = 1; step < 64; ++step)
            lengths.push_back(64 + (seed.size() - 64) * step / 64);
        for (size_t back = 1; back <= 4; ++back)
            lengths.push_back(seed.size() - back);
    }
    // In a seed barely over 65 bytes the steps fall on the same lengths, and unique only drops
    // neighbours, so the list is sorted first.
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<std::string> cut;
    for (const size_t length : lengths)
        cut.push_back(seed.substr(0, length));
    return cut;
}

std::string Mutated(const std::string& seed, const std::vector<std::string>& tokens, unsigned& state)
{
    // Each call has its own generator and moves the state on by one, so a given starting state
    // always leads to the same mutations.
    std::mt19937 random(state++);
    constexpr char kSpecial[] = {'\x00', '\x7F', '\x80', '\xFF'};
    constexpr std::uint32_t kHuge[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x7FFFFFF0, 0x00010000, 0x0000FFFF};
    std::string bytes = seed;
    const int damages = 1 + random() % 3;
    for (int damage = 0; damage < damages; ++damage)
    {
        // An earlier erasure may have left nothing, and a remainder by a size of zero is
        // undefined.
        if (bytes.empty())
        {
            bytes += kSpecial[random() % 4];
            continue;
        }
        const size_t at = random() % bytes.size(), run = 1 + random() % 32;
        // Without tokens only the first seven kinds are drawn. With them, 7 and 8 both reach the
        // default branch, so a token is inserted in two cases out of nine.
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
            // Near the end fewer bytes are replaced than written, so the string can grow: at
            // offset 8 of 10, two bytes give way to four and the size becomes 12.
            bytes.replace(at, 4, Field(kHuge[random() % std::size(kHuge)], 4, random() % 2));
            break;
        case 5:
            bytes.replace(at, 2, Field(kHuge[random() % std::size(kHuge)], 2, random() % 2));
            break;
        case 6:
            // Repeats a stretch of up to 128 bytes from elsewhere in the input. The copy is
            // complete before the insertion changes the string.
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
    // The undamaged seeds must be accepted, or their variants would test little. For damaged
    // inputs the reader's answer is ignored, as either is fine. No case is running yet, so neither
    // the limit nor the deadline applies here.
    for (size_t i = 0; i < seeds.size(); ++i)
        EXPECT_TRUE(read(seeds[i])) << reader << " refuses seed " << i;
    // Complete before the first case starts, so that pointers to its elements stay valid
    // throughout the loop.
    std::vector<std::string> inputs;
    // Another QUILLEX_DAMAGE_SEED makes other mutations, to look further.
    const char* const start = std::getenv("QUILLEX_DAMAGE_SEED");
    unsigned state = start ? std::strtoul(start, nullptr, 10) : 1;
    for (const std::string& seed : seeds)
    {
        for (std::string& cut : CutOff(seed))
            inputs.push_back(std::move(cut));
        for (int i = 0; i < plan.mutations; ++i)
            inputs.push_back(Mutated(seed, plan.tokens, state));
    }

    g_case.reader = reader;
    g_allowedAllocation = plan.largestAllocation;
    for (size_t number = 0; number < inputs.size(); ++number)
    {
        g_case.number = static_cast<int>(number);
        g_case.bytes = &inputs[number];
        g_case.started = ::GetTickCount();
        g_largestAllocation = 0;
        g_caseBlocks.Clear();
        // Set last, because it lets the watchdog and the wrappers use the values above.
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
            // MFC exceptions are thrown as pointers, and whoever catches one has to delete it.
            error->Delete();
        }
        catch (...)
        {
            const std::type_info* type = abi::__cxa_current_exception_type();
            ADD_FAILURE() << reader << " case " << number << " let out " << (type ? type->name() : "an exception");
        }
        // Switched off so that allocations made by the check and its messages are neither refused
        // nor recorded as the reader's.
        g_case.running = false;
        EXPECT_TRUE(!g_checkEachCase || g_caseBlocks.Whole())
            << reader << " case " << number << " overran a block that it allocated";
        // Switched on again, so that a crash or hang while walking damaged heaps is still reported
        // with this case. The deadline keeps counting from the start of the case.
        g_case.running = true;
        // Walks the heaps after cases 31, 63 and so on, and after the last one whatever its
        // number.
        const bool check = number % kCasesPerHeapCheck == kCasesPerHeapCheck - 1 || number + 1 == inputs.size();
        EXPECT_TRUE(!check || HeapsAreWhole()) << reader << " case " << number << " or one of the "
                                               << kCasesPerHeapCheck - 1 << " before it damaged a heap";
        EXPECT_LE(g_largestAllocation, plan.largestAllocation)
            << reader << " case " << number << " asked for " << g_largestAllocation << " bytes at once, at "
            << Where(g_refusedCaller);
        // Stops at the first failure, so that the file holds the input at which it was noticed.
        // KeepCase has to run while the case still counts as running, or it would write nothing.
        if (testing::Test::HasFailure())
        {
            KeepCase();
            break;
        }
        g_case.running = false;
    }
    // Also needed after the break above, which leaves the loop with running still set.
    g_case.running = false;
    // The number of inputs that were built, even if a failure ended the loop early.
    return static_cast<int>(inputs.size());
}

} // namespace damage
