// The way in for samples of a graph that is built around DirectShow's Sample Grabber.
#include "MediaFile.h"

#include <platform/dshow/Unknown.h>

#include <qedit.h>

namespace
{

// Selects SampleCB, which hands over the media sample itself and not just a copy of its bytes.
constexpr LONG kCallSampleCB = 0;

// Passes the grabber's samples on to the owner. It holds a plain reference to it, so the owner
// must outlive the calls.
class CGrabCB final : public CUnknown, public ISampleGrabberCB
{
public:
    explicit CGrabCB(CMediaFile& owner) : CUnknown("SGCB", nullptr), m_owner(owner) {}

    DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_ISampleGrabberCB)
            return GetInterface(static_cast<ISampleGrabberCB*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        // A sample whose data cannot be reached is skipped, and S_OK is returned all the same.
        if (BYTE* data = nullptr; sample && SUCCEEDED(sample->GetPointer(&data)))
            AfxCallGuarded([&] { m_owner.SampleReceived(data, sample->GetActualDataLength(), sample, time); });
        return S_OK;
    }

    STDMETHODIMP BufferCB(double, BYTE*, LONG) override { return S_OK; }

private:
    CMediaFile& m_owner;
};

} // namespace

void CMediaFile::RegisterCallback()
{
    if (!m_pSampleGrabber)
        return;
    m_pSampleGrabber->SetOneShot(FALSE);
    m_pSampleGrabber->SetBufferSamples(TRUE);
    const CComPtr<ISampleGrabberCB> callback(new (std::nothrow) CGrabCB(*this));
    m_pSampleGrabber->SetCallback(callback, kCallSampleCB);
    // A second reference, kept until Close, beside the one the local pointer drops on return.
    m_pGrabCallback = callback.p;
    // Without a clock the graph is not held to playing speed.
    if (const CComQIPtr<IMediaFilter> filter{m_pGraph})
        filter->SetSyncSource(nullptr);
}
