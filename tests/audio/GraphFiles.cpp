#include <support/Support.h>

#include <platform/dshow/Unknown.h>
#include <quillex/audio/Media.h>
#include <quillex/audio/MediaFile.h>

namespace
{

// Wine's graph cannot be saved, so this aggregates one and adds an IPersistStream that stores a number.
class PersistentGraph : public CUnknown, public IPersistStream
{
public:
    PersistentGraph() : CUnknown(nullptr, nullptr)
    {
        // The object lives on the test's stack. This reference of its own keeps the count above
        // zero, so that no later release deletes it.
        NonDelegatingAddRef();
        // As the outer object, this one answers for the identity of the pair. Aggregation requires
        // that IUnknown is what is asked for here.
        m_graph.CoCreateInstance(CLSID_FilterGraph, GetOwner(), CLSCTX_INPROC_SERVER);
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        // Only this interface is answered here. Others come from the inner graph, whose interfaces
        // lead back to this object as their owner.
        if (iid == IID_IPersistStream)
            return GetInterface(static_cast<IPersistStream*>(this), object);
        return m_graph->QueryInterface(iid, object);
    }

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Load(IStream* stream) override { return stream->Read(&number, sizeof number, nullptr); }
    STDMETHODIMP Save(IStream* stream, BOOL) override { return stream->Write(&number, sizeof number, nullptr); }

    int number = 0;

private:
    CComPtr<IUnknown> m_graph;
};

} // namespace

TEST(GraphFiles, LoadWhatWasSaved)
{
    const CMedia com;
    const test::TempFolder folder;
    PersistentGraph persistent;
    const CComQIPtr<IGraphBuilder> graph(persistent.GetOwner());
    ASSERT_TRUE(graph);
    persistent.number = 42;
    SaveGraphToFile(graph, folder / "a.grf");
    // Cleared so that the 42 below can only have come out of the file.
    persistent.number = 0;
    EXPECT_EQ(CMedia::LoadGraphFile(graph, folder / "a.grf"), S_OK);
    EXPECT_EQ(persistent.number, 42);

    test::WriteBytes(folder / "b.grf", "no storage");
    EXPECT_EQ(CMedia::LoadGraphFile(graph, folder / "b.grf"), E_FAIL);
}
