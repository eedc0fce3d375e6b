// A skinned dialog with faces of plain colours, which records its notifications.
#pragma once

#include "resource.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/windows/skin/SkinWithControlsDialog.h>

#include <support/Support.h>

constexpr COLORREF kNormal = RGB(200, 200, 200), kHigh = RGB(0, 200, 0), kSelected = RGB(0, 0, 200),
                   kDisabled = RGB(90, 90, 90), kThumb = RGB(255, 128, 0), kStripe = RGB(200, 0, 200);
// Literal text without a closing dialog element, so that tests can append items and bands to it
// before Load wraps the whole.
constexpr char kFaces[] = "<background alpha='on'><normal>normal.png</normal><high>high.png</high>"
                          "<selected>selected.png</selected><disabled>disabled.png</disabled></background>";

inline CDib Plain(int width, int height, COLORREF colour, WORD bitCount = 24)
{
    CDib picture;
    picture.Create(bitCount, width, height);
    picture.Fill(colour);
    return picture;
}

// The faces are 300 x 200. The normal one has a stripe over the columns 100 to 120 of its last ten rows, and a
// transparent top-left pixel. The thumb is 10 x 10.
inline const CString& SkinFolder()
{
    // The folder is static, so the pictures are written on the first call and the path stays valid
    // for later dialogs in the same run.
    static const test::TempFolder folder;
    if (!test::FileExists(folder / "normal.png"))
    {
        // An alpha of 128 keeps a pixel in the window's shape and 127 cuts it out, so the single
        // changed pixel tests the threshold from both sides.
        CDib normal = Plain(300, 200, kNormal), alpha = Plain(300, 200, 128, 8);
        // A frame 5 thick in an area 10 high meets in the middle, so the stripe is solid.
        normal.DrawFrame(100, 190, 120, 200, GetRValue(kStripe), GetGValue(kStripe), GetBValue(kStripe), 5);
        *alpha.GetPixelAddress(0, 0) = 127;
        SaveDibToPNG(&normal, &alpha, folder / "normal.png");
        const auto save = [](const CDib& picture, const char* name) { SaveDibToPNG(&picture, nullptr, folder / name); };
        save(Plain(300, 200, kHigh), "high.png");
        save(Plain(300, 200, kSelected), "selected.png");
        save(Plain(300, 200, kDisabled), "disabled.png");
        save(Plain(10, 10, kThumb), "thumb.png");
    }
    return folder.Path();
}

template <class Base, int kTemplate>
struct Recording : Base
{
    Recording() : Base(kTemplate) {}
    // The window is destroyed here, while the overrides below are still in place. Once a base
    // destructor runs, virtual calls no longer reach them.
    ~Recording() override { this->DestroyWindow(); }

    void ButtonClicked(int id) override { clicks.push_back(id); }
    void SliderPositionChanged(int, double value) override { values.push_back(value); }

    // Malformed XML is reported as a test failure. The result is that of LoadFromXML, and what it
    // throws passes through to the test.
    bool Load(const CString& content, const char* attributes = "")
    {
        _tagXMLNode root;
        EXPECT_TRUE(root.Load(CString("<skin><dialog ") + attributes + ">" + content + "</dialog></skin>"));
        return this->LoadFromXML(&root, SkinFolder());
    }

    void Show()
    {
        ASSERT_TRUE(this->Create(kTemplate));
        this->ShowWindow(SW_SHOW);
        test::PumpMessages();
    }

    // The skin has to be loaded before the window is created, since the window takes its size and
    // shape from it.
    void Open(const CString& items)
    {
        Load(kFaces + items);
        Show();
    }

    // Coordinates are relative to the client area. The message goes straight to the window
    // procedure and the real cursor stays where it is.
    void Mouse(UINT message, int x, int y) { this->SendMessage(message, 0, MAKELPARAM(x, y)); }

    void Click(int x, int y)
    {
        for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            Mouse(message, x, y);
    }

    void Resize(int width, int height)
    {
        // The flags make the call ignore the position and the wndTop argument, so just the size
        // changes.
        this->SetWindowPos(&CWnd::wndTop, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
    COLORREF At(int x, int y) const { return this->m_dibBack.GetPixel(x, y); }

    std::vector<int> clicks;
    std::vector<double> values;
};

using Skinned = Recording<CSkinDialog, IDD_SKINNED>;
using SkinnedWithControls = Recording<CSkinWithControlsDialog, IDD_WITH_CONTROLS>;
