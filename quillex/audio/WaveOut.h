#pragma once

#include <quillex/foundation/Locks.h>

#include <afxwin.h>

#include <mmsystem.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

// Travels with a buffer through the device.
struct QUILLEX_API CWaveOutUserData
{
    __int64 m_nSampleIndex = 0;
};

// Plays buffers on the wave-out device from a thread of its own. Any thread may make a request; it is posted to the
// device thread, and the caller waits for the result. The object comes from CreateNew and ends with Delete.
class QUILLEX_API CWaveOut : public CWinThread
{
    DECLARE_DYNCREATE(CWaveOut)
public:
    static CWaveOut* CreateNew();
    ~CWaveOut() override;

    // Closes a device that is open.
    BOOL OpenWaveDevice(const WAVEFORMATEX& format);
    BOOL SetFormat(WAVEFORMATEX format);
    BOOL CloseWaveDevice();
    // Copies the frames, and waits until the device has room for them. Takes `user` over, whatever the result. A closed
    // device is opened again with the last format.
    BOOL AddBuffer(void* data, int frames, CWaveOutUserData* user);
    // Drops what is queued. A position that is not negative counts as played.
    void Flush(__int64 position);
    // Frees a buffer that the device has handed back, without waiting.
    BOOL DeleteBuffer(WAVEHDR* header);

    WAVEFORMATEX GetFormat() const { return m_format; }
    int GetBuffersOut() const { return m_nBuffersOut; }
    // From the buffer handed back last or the last flush; without either, from the buffer queued last.
    __int64 GetLastPlayedSampleIndex();

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Ends the thread, which then destroys the object. Does not wait.
    void Delete() override;

    // For the device thread only.
    BOOL OnOpenWaveDevice(const WAVEFORMATEX& format);
    BOOL OnSetFormat(WAVEFORMATEX format);
    BOOL OnCloseWaveDevice();
    BOOL OnAddBuffer(void* data, int frames, CWaveOutUserData* user);
    void OnFlush(__int64 position);
    BOOL OnDeleteBuffer(WAVEHDR* header);
    void RemoveBuffer(WAVEHDR* header);
    // The caller holds the device lock.
    void RemoveBufferFromBuffersOutThere(WAVEHDR* header);

    // For the system's callback thread, on which no wave function may be called.
    void OnWOMDone(WAVEHDR* header);
    static void CALLBACK waveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);

    // The most buffers on the device at once, for objects made from now on.
    static int c_nMaxBuffersOut;

protected:
    CWaveOut();

    void OnOpenWaveDeviceMessage(WPARAM request, LPARAM event);
    void OnCloseWaveDeviceMessage(WPARAM request, LPARAM event);
    void OnAddBufferMessage(WPARAM request, LPARAM event);
    void OnSetFormatMessage(WPARAM request, LPARAM event);
    void OnFlushMessage(WPARAM request, LPARAM event);
    void OnDeleteBufferMessage(WPARAM header, LPARAM);

    HWAVEOUT m_hDevice = nullptr;
    std::atomic<int> m_nBuffersOut = 0;
    // While set, buffers are freed without being unprepared.
    BOOL m_bResetting = FALSE;
    WAVEFORMATEX m_format{};
    std::unique_ptr<CWaveOutUserData> m_pCurrentUserData;
    std::atomic<int> m_nLastQueuedEnd = 0;
    const int m_nBufferLimit;

    // Held around every wave function and every change of the out list.
    CCriticalSection m_deviceSection;
    CSingleLockEx m_deviceLock{&m_deviceSection};
    // Handed back by the device, and not yet freed.
    std::deque<WAVEHDR*> m_doneQueue;
    // Queued at some time, and not yet freed.
    std::vector<WAVEHDR*> m_outList;
    // Guards the done queue and the current user data.
    CCriticalSection m_doneSection;
    CSingleLockEx m_doneLock{&m_doneSection};

    DECLARE_MESSAGE_MAP()

private:
    bool Ask(UINT message, void* request);
    bool WriteToDevice(WAVEHDR* header);
    void ResetDevice();
    WAVEHDR* TakeDoneBuffer();
    void RetireDoneBuffers();
};
