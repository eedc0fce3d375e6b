#pragma once

#include <quillex/windows/skin/SkinDialog.h>

// A skinned dialog whose template also has ordinary controls. It starts at the size of the skin, can shrink skin and
// controls together, and gives each control the colour of the face under it.
class QUILLEX_API CSkinWithControlsDialog : public CSkinDialog
{
    DECLARE_DYNAMIC(CSkinWithControlsDialog)
public:
    explicit CSkinWithControlsDialog(int templateId, CWnd* parent = nullptr);
    ~CSkinWithControlsDialog() override;

    BOOL OnInitDialog() override;

    // Shrinks the child windows of any window, with their fonts. A scale of 0.99 or more changes nothing. The new
    // fonts are shared, and last as long as the library.
    static void ResizeDialogControls(CWnd* window, double scale);

    // Set by the host before creation: moves every control, to make up for the missing frame.
    CPoint m_ptControlOffset;
    // Owned; by control id.
    std::map<int, CBrush*> m_mapBrushes;
    // Set by the host before creation. Only values below 0.99 count.
    double m_dScale = 1.0;

protected:
    int OnCreate(CREATESTRUCTA* creation);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    DECLARE_MESSAGE_MAP()

private:
    void ShrinkSkin();
};
