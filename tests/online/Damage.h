// Damaged input for the readers of server answers, record files, archives and version resources.
#pragma once

#include <support/Support.h>

#include <quillex/quillex.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace test
{

// The same damage for the same seed: cuts, flipped bits, odd bytes, inserted and deleted runs, huge numbers, lost line
// ends, misplaced terminators and repeated lines, one to three at a time.
class Damage
{
public:
    explicit Damage(unsigned seed, std::vector<std::string_view> tokens = {});

    std::string operator()(std::string text);
    // Changes bytes in place without moving the others, for formats whose offsets must stay.
    std::string Overwrite(std::string text);
    size_t Below(size_t count) { return count ? m_random() % count : 0; }

private:
    void Once(std::string& text);
    void OverwriteOnce(std::string& text);

    std::mt19937 m_random;
    std::vector<std::string_view> m_tokens;
};

// Each seed cut at every length, and then `count` damaged copies of the seeds in turn.
std::vector<std::string> DamagedCopies(const std::vector<std::string>& seeds, size_t count, Damage& damage);

// What is wrong with a record that a reader accepted; empty when nothing is.
std::string FaultOf(const CCDDBRecord& record);

// Stands by each case of a run: a case that outlasts its deadline or crashes ends the program with the case's input,
// which then belongs in a regression test. After every `checkEvery` cases the heaps are checked, and the memory that
// the process holds must stay below a limit.
class Witness
{
public:
    // The deadline is far longer than any reader needs for a small input, and far shorter than a test's limit.
    explicit Witness(const char* reader, size_t checkEvery = 200, DWORD deadline = 10'000);
    Witness(const Witness&) = delete;
    ~Witness();

    void Begin(std::string_view input);
    // False, with a failure that names the input, after a damaged heap or too much memory. The count of accepted inputs
    // goes to the log at the end, which shows whether the damage still reaches beyond the first checks.
    bool End(bool accepted);
    // A failure that names the input of the case.
    void Fail(const std::string& what);
    size_t Cases() const { return m_cases; }

private:
    const char* m_reader;
    size_t m_checkEvery;
    size_t m_cases = 0;
    size_t m_accepted = 0;
    size_t m_failures = 0;
    SIZE_T m_memoryLimit = 0;
};

// The header at the end of a 7z archive, and the archive with another one there, its checksums made to fit.
std::string Header(const std::string& archive);
std::string WithHeader(std::string archive, const std::string& header);
// Makes the start header's checksum fit its fields again.
std::string WithStartHeaderFixed(std::string archive);
uint32_t Crc32(std::string_view bytes);

// Where a module's version resource, and the size that its resource directory gives it, lie in the file.
struct VersionPlace
{
    size_t block = 0;
    size_t length = 0;
    size_t sizeField = 0;
};

VersionPlace FindVersion(const CString& path);
// Writes the bytes over those at the place in the file.
void Patch(const CString& path, size_t at, std::string_view bytes);

// The input in C notation, shortened when it is long.
std::string Escaped(std::string_view input);

} // namespace test
