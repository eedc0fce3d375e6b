// A program that knows nothing of the library but the class identifier of its filter. It exits with 0 when the file
// that it is given plays into that filter to its end.
#include <platform/dshow/DirectShow.h>

#include <string>

int main(int, char** arguments)
{
    constexpr CLSID kWaveDump{0x83F2E975, 0x5A93, 0x45A2, {0xBF, 0xF7, 0x38, 0xC4, 0xBF, 0xF1, 0xF1, 0x3C}};
    constexpr LONG kDeadline = 30'000;
    ::CoInitialize(nullptr);
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> dump;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph)) || FAILED(dump.CoCreateInstance(kWaveDump)))
        return 1;

    const std::string_view path = arguments[1];
    CComPtr<IPin> input;
    CComPtr<IPin> peer;
    graph->AddFilter(dump, L"Dump");
    graph->RenderFile(std::wstring(path.begin(), path.end()).c_str(), nullptr);
    if (FAILED(dump->FindPin(L"Input", &input)) || FAILED(input->ConnectedTo(&peer)))
        return 2;

    const CComQIPtr<IMediaControl> control(graph);
    LONG event = 0;
    control->Run();
    CComQIPtr<IMediaEvent>(graph)->WaitForCompletion(kDeadline, &event);
    control->Stop();
    return event == EC_COMPLETE ? 0 : 3;
}
