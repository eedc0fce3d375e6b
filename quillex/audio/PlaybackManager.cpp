#include "PlaybackManager.h"

CPlaybackManager::CPlaybackManager() : m_pWaveOut(CWaveOut::CreateNew()) {}

CPlaybackManager::CPlaybackManager(const CPlaybackManager& other)
{
    *this = other;
}

CPlaybackManager& CPlaybackManager::operator=(const CPlaybackManager& other)
{
    m_pOwner = other.m_pOwner.load();
    m_pWaveOut = other.m_pWaveOut;
    m_bOpen = other.m_bOpen.load();
    return *this;
}

CPlaybackManager::~CPlaybackManager()
{
    if (!m_pWaveOut)
        return;
    m_pWaveOut->CloseWaveDevice();
    m_pWaveOut->Delete();
}

bool CPlaybackManager::Open(const WAVEFORMATEX& format, void* owner)
{
    // Claimed before the device is touched, so that of two players that start at once only one gets it.
    void* previous = nullptr;
    if (!m_pOwner.compare_exchange_strong(previous, owner) && previous != owner)
        return false;
    const bool opened = m_pWaveOut && m_pWaveOut->OpenWaveDevice(format);
    m_bOpen = opened;
    if (!opened)
        m_pOwner = previous;
    return opened;
}

bool CPlaybackManager::Close(bool)
{
    // In this order, or the device could be closed under the next owner.
    const bool closed = m_bOpen && m_pWaveOut->CloseWaveDevice();
    m_pOwner = nullptr;
    return closed;
}

bool CPlaybackManager::AddBuffer(void* data, int frames, __int64 firstSample)
{
    return m_bOpen && m_pWaveOut->AddBuffer(data, frames, new CWaveOutUserData{firstSample + frames});
}

void CPlaybackManager::Flush(__int64 position)
{
    if (m_bOpen)
        m_pWaveOut->Flush(position);
}

__int64 CPlaybackManager::GetLastPlayedSampleIndex()
{
    return m_bOpen ? m_pWaveOut->GetLastPlayedSampleIndex() : -1;
}

bool CPlaybackManager::HasBuffersOut() const
{
    return m_bOpen && m_pWaveOut->GetBuffersOut() > 0;
}
