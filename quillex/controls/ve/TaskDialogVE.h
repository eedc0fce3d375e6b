#pragma once

#include <quillex/controls/ve/StaticVE.h>

// A message dialog in the task-dialog look that needs no support from the system. It runs on a template of the host's,
// or on one that it writes itself; DoModal gives the id of the button that was pressed.
class QUILLEX_API CTaskDialogVE : public CDialog
{
public:
    CTaskDialogVE();
    CTaskDialogVE(const char* templateName, CWnd* parent = nullptr);
    CTaskDialogVE(UINT templateId, CWnd* parent = nullptr);
    // `buttons` has the bits of the task dialog's common buttons. `icon` is one of its stock icons, or the
    // MAKEINTRESOURCE of an icon or bitmap in `instance`. A null title is the program's name.
    CTaskDialogVE(CWnd* parent, HINSTANCE instance, const char* title, const char* mainInstruction, const char* content,
                  DWORD buttons, const void* icon);
    ~CTaskDialogVE() override;

    // The control, which is hidden, at whose bottom the light band ends; -1 for no band.
    void SetHorzLine(UINT id);
    BOOL OnInitDialog() override;

protected:
    void Init();

    // Null without a template, or when it cannot grow. The pointer holds until the next call.
    void* AllocTemplateSpace(int bytes);
    void AddTemplateWord(WORD word);
    void AddTemplateString(const char* text);
    void AlignTemplate();
    // The caller adds the title and the size of the creation data.
    void AddTemplateItem(WORD classAtom, DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id);

    void OnButtonClick(UINT id);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type);
    void OnSysColorChange();

    COLORREF m_crBackground = 0;
    CBrush m_backgroundBrush;
    int m_nLineId = -1;
    qx::UniqueGlobal m_templateMemory;
    DLGTEMPLATE* m_pTemplate = nullptr;
    int m_nTemplateUsed = 0;
    int m_nTemplateCapacity = 0;
    int m_nIcon = 0;
    CStaticImageVE m_iconStatic;
    CStaticTextVE m_mainInstructionStatic;
    CStaticTextVE m_contentStatic;

    DECLARE_MESSAGE_MAP()

private:
    void ResizeTemplate(int capacity);
    void AddHeader(const char* title, int width);
    void AddTextItem(WORD classAtom, DWORD style, const CRect& rect, WORD id, const char* text);
    void AddButtons(DWORD buttons, int left);
    bool AddIcon(HINSTANCE instance);
    void SetUpIcon();
    void SetUpText(CStaticTextVE& text, UINT id, double fontScale);
    void UpdateColours();
    CWnd* GetLine() const;

    // The dialog manager looks for the picture only in the application's module.
    qx::UniqueGdi<HBITMAP> m_bitmap;
    HICON m_hIcon = nullptr;
};
