/*
 * Makes damaged copies of sound inputs, the same for the same seed, and watches over the code that
 * reads them. DamagedCopies draws its damage from a Damage. A Witness brackets each case: Begin
 * notes the input and starts the clock, End stops it and at intervals checks the heaps and the
 * memory. All Witness objects share one Watch with a detached watcher thread and the crash filter,
 * so they must follow one another and not overlap. The archive and version helpers let a test
 * damage the inside of a file and keep the checksums around it valid, or overwrite bytes at a
 * known place.
 */
#include "Damage.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace test
{

namespace
{

// Numbers at the edges of 32 bits: 4294967296 becomes 0 when cut to 32 bits, -2147483649 lies one
// below the smallest signed value, and the long run of nines does not fit in 64 bits either.
constexpr std::string_view kHugeNumbers[] = {
    "4294967295", "4294967296", "2147483647", "2147483648", "-2147483649", "99999999999999999999999",
    "-1",         "0",          "ffffffff",   "-0"};
constexpr std::string_view kCommonTokens[] = {"\r\n.\r\n", ".\r\n", "\n.", "\r\n", "\n",  "\r", "\r\n\r\n", "=",  "#",
                                              " ",         "  ",    ":",   "/",    " / ", "\\", "\\n",      "\t", "."};
// NUL ends a C string early, and 0x80 and 0xFF are negative where char is signed.
constexpr char kOddBytes[] = {'\x00', '\xFF', '\x7F', '\x80'};
constexpr size_t kLongestRun = 40;
constexpr size_t kMostRepeats = 300;
// The process may hold this much more after a case than when the run began.
constexpr SIZE_T kMemoryLimit = 256 * 1024 * 1024;

// What the process has committed of its own, whether it touched it or not.
SIZE_T CommittedMemory()
{
    SIZE_T committed = 0;
    MEMORY_BASIC_INFORMATION region{};
    // Goes from region to region, starting at address zero; VirtualQuery returns 0 beyond the last
    // address it can describe, which ends the loop.
    for (auto* at = static_cast<const BYTE*>(nullptr); ::VirtualQuery(at, &region, sizeof region);
         at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize)
    {
        // Images and mapped files have another type and stay out of the sum.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
    }
    return committed;
}

bool HeapsAreSound()
{
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr));
    // If a heap has gone between the two calls, the second count is the smaller one and the
    // unfilled handles at the end are dropped.
    heaps.resize(std::min<size_t>(heaps.size(), ::GetProcessHeaps(heaps.size(), heaps.data())));
    return std::ranges::all_of(heaps, [](HANDLE heap) { return ::HeapValidate(heap, 0, nullptr) != FALSE; });
}

// What the watcher thread and the crash filter report.
struct Watch
{
    std::mutex mutex;
    // Borrowed, not copied, so the name must outlive the Witness that gave it.
    const char* reader = "";
    std::string input;
    ULONGLONG started = 0;
    DWORD deadline = 0;
    // False between cases, so the time spent on making inputs or checking heaps counts against no
    // deadline.
    bool running = false;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
};

Watch& TheWatch()
{
    static Watch watch;
    return watch;
}

[[noreturn]] void EndWith(const char* what)
{
    Watch& watch = TheWatch();
    std::fprintf(stderr, "%s in the reader of %s, on the input %s\n", what, watch.reader, Escaped(watch.input).c_str());
    // TerminateProcess skips the runtime's own clean-up, so buffered text would be lost without
    // this.
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    // TerminateProcess is not declared as never returning; this keeps the promise of noreturn.
    std::abort();
}

void WatchForEver()
{
    for (;;)
    {
        ::Sleep(50);
        Watch& watch = TheWatch();
        // Held until the process ends, so Begin cannot replace the input while it is being
        // printed.
        const std::lock_guard lock(watch.mutex);
        if (watch.running && ::GetTickCount64() - watch.started > watch.deadline)
            EndWith("A hang");
    }
}

LONG WINAPI ReportInput(EXCEPTION_POINTERS* crash)
{
    std::fprintf(stderr, "A crash in the reader of %s, on the input %s\n", TheWatch().reader,
                 Escaped(TheWatch().input).c_str());
    // The crash is passed on after the report, so it still ends the program as it would have
    // without this filter.
    return TheWatch().previousFilter ? TheWatch().previousFilter(crash) : EXCEPTION_CONTINUE_SEARCH;
}

// The start header of a 7z archive: its checksum covers the place, size and checksum of the header at the end.
constexpr size_t kStartHeaderCrcAt = 8;
// Eight bytes of place from 12, eight of size from 20 and four of checksum from 28 make the 20
// bytes up to 32. The place is counted from byte 32, so a place of 100 means byte 132 of the file.
constexpr size_t kNextHeaderAt = 12;
constexpr size_t kNextHeaderFields = 20;
constexpr size_t kStartHeaderEnd = 32;

// The type of the value decides how many bytes are written, so callers must pass the exact width.
// The string is not grown and must already reach that far.
void PutNumber(std::string& bytes, size_t at, auto value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

uint64_t NumberAt(const std::string& bytes, size_t at)
{
    uint64_t value = 0;
    // Bytes beyond the end read as zero: at 30 in a string of 32 bytes, two are copied and the
    // upper six stay 0.
    std::memcpy(&value, bytes.data() + at, std::min(sizeof value, bytes.size() - std::min(bytes.size(), at)));
    return value;
}

} // namespace

uint32_t Crc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes)
    {
        crc ^= byte;
        // Subtracting the low bit from 0 gives all ones or all zeros, so the polynomial is applied
        // only when a one is shifted out. An empty input gives 0.
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

std::string Header(const std::string& archive)
{
    return archive.substr(kStartHeaderEnd + NumberAt(archive, kNextHeaderAt), NumberAt(archive, kNextHeaderAt + 8));
}

std::string WithHeader(std::string archive, const std::string& header)
{
    // Cuts the old header and whatever follows it. The place of the header stays the same, so only
    // its size and checksum need new values.
    archive.resize(kStartHeaderEnd + NumberAt(archive, kNextHeaderAt));
    archive += header;
    PutNumber(archive, kNextHeaderAt + 8, uint64_t{header.size()});
    PutNumber(archive, kNextHeaderAt + 16, Crc32(header));
    // Comes last, because this checksum covers the size and checksum written just before.
    return WithStartHeaderFixed(archive);
}

std::string WithStartHeaderFixed(std::string archive)
{
    PutNumber(archive, kStartHeaderCrcAt, Crc32(std::string_view(archive).substr(kNextHeaderAt, kNextHeaderFields)));
    return archive;
}

VersionPlace FindVersion(const CString& path)
{
    const HMODULE data = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A module loaded as data is the file as it stands, with a mark in the handle's low bits.
    const auto* const base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(data) & ~ULONG_PTR{3});
    const HRSRC found = ::FindResourceA(data, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
    VersionPlace place;
    if (found)
    {
        // The resource handle points at the directory's data entry, which gives the place of the
        // size field itself.
        const auto* const entry = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(found);
        place = {size_t(static_cast<const BYTE*>(::LockResource(::LoadResource(data, found))) - base),
                 ::SizeofResource(data, found), size_t(reinterpret_cast<const BYTE*>(&entry->Size) - base)};
    }
    ::FreeLibrary(data);
    // All zeros when the module has no version resource.
    return place;
}

void Patch(const CString& path, size_t at, std::string_view bytes)
{
    // Opened without modeCreate, so the rest of the file stays; a file that cannot be opened
    // throws.
    CFile file(path, CFile::modeWrite | CFile::shareDenyNone);
    file.Seek(at, CFile::begin);
    file.Write(bytes.data(), bytes.size());
}

namespace
{

// Another QUILLEX_DAMAGE_SEED makes other damage, to look further; 1, or none, makes the usual.
unsigned RunSeed()
{
    const char* const seed = std::getenv("QUILLEX_DAMAGE_SEED");
    return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1;
}

} // namespace

// Each reader keeps a seed of its own, apart from those of the others in every run.
Damage::Damage(unsigned seed, std::vector<std::string_view> tokens)
    : m_random(seed + (RunSeed() - 1) * 1000), m_tokens(std::move(tokens))
{
    // The tokens are views, so the texts behind them must outlive this object.
    m_tokens.insert(m_tokens.end(), std::begin(kCommonTokens), std::end(kCommonTokens));
}

std::string Damage::operator()(std::string text)
{
    for (size_t times = 1 + Below(3); times > 0; --times)
        Once(text);
    return text;
}

std::string Damage::Overwrite(std::string text)
{
    for (size_t times = 1 + Below(3); times > 0; --times)
        OverwriteOnce(text);
    return text;
}

void Damage::Once(std::string& text)
{
    // May equal the size, the place behind the last byte, so an empty text can be damaged too.
    const size_t at = Below(text.size() + 1);
    // Three of the ten numbers, 7 to 9, fall to the overwriting kinds.
    switch (Below(10))
    {
    case 0:
        text.resize(at);
        break;
    case 1:
        text.insert(at, std::string(1 + Below(kLongestRun), static_cast<char>(m_random())));
        break;
    case 2:
        text.erase(at, 1 + Below(kLongestRun));
        break;
    case 3:
    {
        const size_t digits = text.find_first_of("0123456789", at);
        const std::string_view number = kHugeNumbers[Below(std::size(kHugeNumbers))];
        // The run starts at a decimal digit but goes on over hexadecimal ones, so a disc id such
        // as 14034b03 can be replaced whole.
        if (digits != text.npos)
            text.replace(digits, text.find_first_not_of("0123456789abcdefABCDEF", digits) - digits, number);
        else
            text.insert(at, number);
        break;
    }
    case 4:
        if (const size_t end = text.find('\n', at); end != text.npos)
            text.erase(end > 0 && text[end - 1] == '\r' && Below(2) ? end - 1 : end, 1);
        break;
    case 5:
        text.insert(at, m_tokens[Below(m_tokens.size())]);
        break;
    case 6:
    {
        // Searching back from at - 1 makes a line end at the place itself belong to its own line.
        // In "a\nbc\n" with at 3, start is 1 and end is 4, so "bc\n" is repeated.
        const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1), end = text.find('\n', at);
        const size_t from = start == text.npos ? 0 : start + 1;
        const std::string line = text.substr(from, (end == text.npos ? text.size() : end + 1) - from);
        std::string repeated;
        for (size_t times = 1 + Below(kMostRepeats); times > 0; --times)
            repeated += line;
        text.insert(from, repeated);
        break;
    }
    default:
        OverwriteOnce(text);
    }
}

void Damage::OverwriteOnce(std::string& text)
{
    if (text.empty())
        return;
    const size_t at = Below(text.size());
    switch (Below(4))
    {
    case 0:
        text[at] ^= static_cast<char>(1 << Below(8));
        break;
    case 1:
        text[at] = kOddBytes[Below(std::size(kOddBytes))];
        break;
    case 2:
        for (size_t i = at, end = std::min(text.size(), at + 1 + Below(16)); i < end; ++i)
            text[i] = static_cast<char>(m_random());
        break;
    default:
    {
        const std::string_view token = m_tokens[Below(m_tokens.size())];
        // Both lengths are cut to the room that is left, so the size stays: a token of five bytes
        // placed three before the end writes its first three.
        text.replace(at, std::min(token.size(), text.size() - at), token.substr(0, text.size() - at));
    }
    }
}

std::string FaultOf(const CCDDBRecord& record)
{
    if (record.m_arrFrameOffsets.IsEmpty())
        return "a record without offsets";
    if (record.m_saTrackTitles.GetSize() > 256)
        return "a record with more tracks than a disc";
    if (record.m_saTrackExtendedData.GetSize() > record.m_saTrackTitles.GetSize())
        return "more extended data than titles";
    return {};
}

std::vector<std::string> DamagedCopies(const std::vector<std::string>& seeds, size_t count, Damage& damage)
{
    std::vector<std::string> copies;
    for (const std::string& seed : seeds)
    {
        // A seed of five bytes gives the lengths 0 to 4; the whole seed is not among the cuts.
        for (size_t length = 0; length < seed.size(); ++length)
            copies.push_back(seed.substr(0, length));
    }
    // Needs at least one seed when count is not zero.
    for (size_t i = 0; i < count; ++i)
        copies.push_back(damage(seeds[i % seeds.size()]));
    return copies;
}

Witness::Witness(const char* reader, size_t checkEvery, DWORD deadline) : m_reader(reader), m_checkEvery(checkEvery)
{
    static std::once_flag watcher;
    // One watcher serves the whole process; it is detached because its loop has no end to join.
    std::call_once(watcher, [] { std::thread(WatchForEver).detach(); });
    Watch& watch = TheWatch();
    const std::lock_guard lock(watch.mutex);
    watch.reader = reader;
    watch.deadline = deadline;
    watch.previousFilter = ::SetUnhandledExceptionFilter(ReportInput);
    // Measured anew for each Witness, so what earlier runs left behind does not count against this
    // one.
    m_memoryLimit = CommittedMemory() + kMemoryLimit;
}

Witness::~Witness()
{
    std::printf("%s: %zu cases, %zu accepted\n", m_reader, m_cases, m_accepted);
    Watch& watch = TheWatch();
    const std::lock_guard lock(watch.mutex);
    // A test may leave between Begin and End, and the watcher must not take that case for a hang.
    watch.running = false;
    ::SetUnhandledExceptionFilter(watch.previousFilter);
}

void Witness::Begin(std::string_view input)
{
    Watch& watch = TheWatch();
    const std::lock_guard lock(watch.mutex);
    watch.input = input;
    watch.started = ::GetTickCount64();
    watch.running = true;
}

bool Witness::End(bool accepted)
{
    m_accepted += accepted;
    {
        const std::lock_guard lock(TheWatch().mutex);
        TheWatch().running = false;
    }
    // With checkEvery at 50 the checks run after cases 50, 100 and so on; it must not be zero.
    if (++m_cases % m_checkEvery != 0)
        return true;
    if (!HeapsAreSound())
        Fail("A heap is damaged after the cases up to this one");
    else if (CommittedMemory() > m_memoryLimit)
        Fail("Memory is held after the cases up to this one");
    else
        return true;
    return false;
}

// The input stays in the Watch until the next Begin, so a failure found by End can still name it.
void Witness::Fail(const std::string& what)
{
    // The first few are enough to go on.
    if (++m_failures <= 5)
        ADD_FAILURE() << m_reader << ": " << what << ", on the input " << Escaped(TheWatch().input);
}

std::string Escaped(std::string_view input)
{
    constexpr size_t kShown = 600;
    std::string text = "\"";
    for (const unsigned char c : input.substr(0, kShown))
    {
        // An escape such as \x01"" takes six characters and the NUL. The two quotes close and
        // reopen the literal, so that a hexadecimal digit after it is not read as part of the
        // escape.
        char escape[8];
        if (c == '\\' || c == '"')
            text += {'\\', static_cast<char>(c)};
        else if (c == '\r' || c == '\n' || c == '\t')
            text += c == '\r' ? "\\r" : c == '\n' ? "\\n" : "\\t";
        else if (c < ' ' || c >= 0x7F)
            text += (std::snprintf(escape, sizeof escape, "\\x%02x\"\"", c), escape);
        else
            text += static_cast<char>(c);
    }
    text += '"';
    if (input.size() > kShown)
        text += " ... (" + std::to_string(input.size()) + " bytes)";
    return text;
}

} // namespace test
