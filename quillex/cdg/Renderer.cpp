#include "Renderer.h"

#include <algorithm>
#include <climits>

using namespace CDG;

namespace
{

constexpr int kSecondsBetweenStates = 5;
constexpr int kPacksBetweenStates = kSecondsBetweenStates * kPacksPerSecond;

} // namespace

CCDGRenderer::CCDGRenderer() = default;
CCDGRenderer::~CCDGRenderer() = default;

void CCDGRenderer::Clear()
{
    for (qx::UniqueMalloc<BYTE>& state : m_states)
    {
        if (state)
            m_spareStates.push_back(std::move(state));
    }
    m_states.clear();
}

bool CCDGRenderer::Open(const char* name, CFile* file, bool isCdg)
{
    Clear();
    m_file.Close();
    m_emulator.Init();
    m_dCurrentTime = 0.0;
    m_nCurrentPack = 0;
    const bool opened =
        name && *name && (file ? m_file.Open(file, isCdg) : m_file.Open(name, CFile::modeRead | CFile::shareDenyNone));
    if (!opened)
    {
        m_spareStates.clear();
        return !name || !*name;
    }

    const int slots = std::max(m_file.GetPackCount(), 0) / kPacksPerSecond + 1;
    m_stateSizes.resize(slots);
    m_states.resize(slots);
    // Forward play writes every fifth slot, and Open the first.
    const size_t written = (slots - 1) / kSecondsBetweenStates + 1;
    if (m_spareStates.size() > written)
        m_spareStates.resize(written);
    m_emulator.ReadyScreen();
    StoreFrame();
    return true;
}

double CCDGRenderer::GetDuration() const
{
    return CCDGInputFile::PackToTime(m_file.GetPackCount());
}

void CCDGRenderer::StoreFrame()
{
    const auto second = static_cast<size_t>(m_dCurrentTime);
    if (second >= m_states.size() || m_states[second])
        return;
    qx::UniqueMalloc<BYTE> reused;
    if (!m_spareStates.empty())
    {
        reused = std::move(m_spareStates.back());
        m_spareStates.pop_back();
    }
    m_states[second].reset(m_emulator.StoreState(m_stateSizes[second], std::move(reused)));
}

CDib* CCDGRenderer::GetFrame(double seconds)
{
    if (m_states.empty() || !m_states.front())
        return &m_emulator.m_dibOutput;

    const int target = std::max(CCDGInputFile::TimeToPack(seconds), 0);
    if (target < m_nCurrentPack || target - m_nCurrentPack >= kPacksPerSecond)
        JumpTowards(target);
    PlayUpTo(target);
    m_emulator.m_dCurrentTime = m_dCurrentTime;
    m_emulator.ReadyScreen();
    // A restore leaves the mask unwidened until the next finished frame, and erased tiles leave it too wide; with a
    // 32-bit picture it is the picture's alpha, which is to be the same however the moment was reached.
    if (m_emulator.m_bMaskEnabled)
    {
        m_emulator.UpdateMaskOutline();
        m_emulator.ClearModified();
    }
    return &m_emulator.m_dibOutput;
}

// Restores the last state at or before the target, unless playing on from here is shorter.
void CCDGRenderer::JumpTowards(int target)
{
    int second = std::min<int>(target / kPacksPerSecond, m_states.size() - 1);
    while (!m_states[second])
        --second;
    if (target >= m_nCurrentPack && second <= static_cast<int>(m_dCurrentTime))
        return;
    m_emulator.RestoreState(m_states[second].get(), m_stateSizes[second]);
    m_dCurrentTime = second;
    m_nCurrentPack = second * kPacksPerSecond;
}

void CCDGRenderer::PlayUpTo(int target)
{
    const int start = m_nCurrentPack;
    int next = start;
    const auto updateTime = [&] {
        if (next > start)
            m_dCurrentTime = CCDGInputFile::PackToTime(next);
    };

    CCDGEmulatorPack pack;
    for (bool readable = m_file.SeekToPack(start); readable && next < target;)
    {
        if (next % kPacksBetweenStates == 0)
        {
            updateTime();
            if (m_dCurrentTime == CCDGInputFile::PackToTime(next))
                StoreFrame();
        }
        if ((readable = m_file.GetNextPack(pack)))
        {
            m_emulator.ProcessCommand(pack);
            ++next;
        }
    }
    updateTime();

    // What lies beyond the end plays as idle packs, which only count.
    m_emulator.m_nIdlePacks += std::min(target - next, INT_MAX - m_emulator.m_nIdlePacks);
    m_nCurrentPack = target;
}
