#pragma once

#include <quillex/controls/html/HtmlRecords.h>

#include <memory>
#include <optional>

// Measures and draws HTML-like markup (docs/markup.md) on any DC. PrepareOutput lays the markup out, and any number of
// DrawPreparedOutput calls may follow. The window that shows it passes on the mouse and a timer, for links and
// animations. Copies share the link cursor, the image list and a loaded library, and the last one frees them. One
// thread uses an object at a time.
class QUILLEX_API CPPHtmlDrawer
{
public:
    using enum qx::html::TagId;
    using _STRUCT_CHANGESTYLE = qx::html::_STRUCT_CHANGESTYLE;
    using _STRUCT_IMAGE = qx::html::_STRUCT_IMAGE;
    using _STRUCT_CELL = qx::html::_STRUCT_CELL;
    using _STRUCT_TABLE = qx::html::_STRUCT_TABLE;
    using LineInfo = qx::html::LineInfo;
    using HyperlinkArea = qx::html::HyperlinkArea;
    using AnimationInfo = qx::html::AnimationInfo;
    using TagEntry = qx::html::TagEntry;

    CPPHtmlDrawer();
    CPPHtmlDrawer(const CPPHtmlDrawer&);
    CPPHtmlDrawer& operator=(const CPPHtmlDrawer&);
    virtual ~CPPHtmlDrawer();

    static short GetVersionI() { return 0x13; }
    static LPCTSTR GetVersionC() { return "1.3 beta"; }

    // Drawing

    // The size is 0 x 0 for empty markup, and otherwise one more than the markup needs in each direction.
    void PrepareOutput(HDC hDC, LPCTSTR lpszHtml, SIZE* lpSize);
    // Lines end where they did when they were measured, and are aligned in the rectangle's width. Nothing is clipped.
    void DrawPreparedOutput(HDC hDC, const RECT* lpRect);
    void Draw(HDC hDC, LPCTSTR lpszHtml, const POINT* lpPoint);
    CPPDrawManager* GetDrawManager() { return &m_drawmanager; }

    // Settings

    // 0 switches wrapping off.
    void SetMaxWidth(int nWidth = 0) { m_nMaxWidth = nWidth; }
    int GetMaxWidth() const { return m_nMaxWidth; }
    void SetTabSize(int nSize) { m_nTabSize = nSize; }
    // FALSE draws everything in the disabled colour, without backgrounds.
    void EnableOutput(BOOL bEnable = TRUE) { m_bIsEnable = bEnable; }
    void SetDisabledColor(COLORREF colour) { m_crDisabled = colour; }
    // Whether line feeds and tabs act as <br> and <t>, or are dropped.
    void EnableEscapeSequences(BOOL bEnable = TRUE) { m_bEnableEscapeSequences = bEnable; }
    void SetImageShadow(int nOffsetX, int nOffsetY, BYTE nDarkness = 50, BOOL bGradient = TRUE, int nDepthX = 7,
                        int nDepthY = 7);

    // Style sheet

    // Replaces the whole sheet; null restores the default one.
    void SetCssStyles(LPCTSTR lpszCss = nullptr);
    // From a string resource, of the resource chain when there is no path.
    void SetCssStyles(DWORD nIdRes, LPCTSTR szPathDll);
    LPCTSTR GetCssStyles() const { return m_sCSS; }
    void SetTextStyle(LPCTSTR selector, LPCTSTR declarations);
    // Null for an unknown selector.
    LPCTSTR GetTextStyle(LPCTSTR selector) const;
    void RemoveTextStyle(LPCTSTR selector);

    // Resources

    // The pictures of <ilst> tags that name no source. The bitmap stays the caller's; without one the list is dropped.
    void SetImageList(HBITMAP hBitmap, int cx, int cy, int nCount, COLORREF crMask = RGB(255, 0, 255));
    void SetImageList(UINT nIdBitmap, int cx, int cy, int nCount, COLORREF crMask = RGB(255, 0, 255));
    // The module for "iddll". It stays the host's, and LoadResourceDll does nothing while it is in place.
    void SetResourceDll(HINSTANCE hInstDll = nullptr);
    void LoadResourceDll(LPCTSTR lpszPathDll, DWORD dwFlags = 0);
    // One line of a string resource, counted from 0.
    CString GetResCommandPrompt(UINT nID, UINT nNumParam = 0);

    // Links and animation

    // The message's wParam is the number of the link under the mouse, or -2 for none.
    void SetCallbackRepaint(HWND hWnd, UINT nMessage, LPARAM lParam = 0);
    // The message's wParam points to the target of a clicked "msg" link, until the message returns.
    void SetCallbackHyperlink(HWND hWnd, UINT nMessage, LPARAM lParam = 0);
    // The drawer destroys the cursor. Null, and opening a link, bring back the hand.
    void SetHyperlinkCursor(HCURSOR hCursor = nullptr);
    HCURSOR GetHyperlinkCursor() const { return m_hLinkCursor.get(); }
    // TRUE when it has set the link cursor.
    BOOL OnSetCursor(const POINT* pt);
    void OnLButtonDown(const POINT* pt);
    // TRUE when a frame has changed.
    BOOL OnTimer();

protected:
    static constexpr int kDrawingPass = 0;
    static constexpr int kMeasuringPass = 1;

    // Passes and lines

    void DrawHtml(SIZE* lpSize, const RECT* lpRect);
    // Markup without tables. The text is enclosed in <body>.
    SIZE DrawHtmlString(CString& sText, const RECT* lpRect);
    // Gives the x of the line's first piece.
    int InitNewLine(int x);
    void Tag_NewLine(POINT* lpPoint, int nNum, SIZE* lpSize);
    void Tag_Tabulation(POINT* pt, int nCount) const;
    // When measuring they make room in the line; when drawing they give the piece's top.
    int VerticalAlignText(int y, int nHeight);
    int VerticalAlignImage(int y, int nHeight);
    // Takes from str the piece that fits into nRealSize of a line of nMaxSize, and gives its width in nRealSize.
    CString GetWordWrap(CString& str, int nMaxSize, int& nRealSize) const;
    void UpdateContext();
    // Saves the style under its strTag, or restores the last one if it was saved under that.
    BOOL StoreRestoreStyle(BOOL bRestore);

    // Tables. Each text runs from an opening tag up to its closing one.

    SIZE DrawHtmlTable(const CString& sTable, const RECT* lpRect);
    void DrawHtmlTableRow(const CString& sRow, const RECT* lpRect, _STRUCT_TABLE& table, int nRow);
    void DrawHtmlTableCell(const CString& sCell, const RECT* lpRect, _STRUCT_CELL& cell);
    // Columns and rows.
    SIZE GetTableDimensions(const CString& table) const;
    int GetTableWidth(const CString& attrs, int nClientWidth, int nMinWidth, BOOL bScale = FALSE) const;
    void DrawBackgroundImage(HDC hDC, int x, int y, int cx, int cy, const CString& source) const;

    // Scanners. Each moves pos, to the end of the text when it finds nothing.

    static BOOL GetIndexNextAlphaNum(const CString& s, int& pos, BOOL bArithmetic = FALSE);
    static char GetIndexNextChars(const CString& s, int& pos, LPCTSTR chars);
    static char GetIndexNextNoChars(const CString& s, int& pos, LPCTSTR chars);
    static BOOL GetBeginParameter(const CString& s, int& pos, char chBegin = ':');
    static CString GetParameterString(const CString& s, int& pos, char chBegin = ':', LPCTSTR separators = ";");
    static int GetCountOfChars(const CString& s, char ch = ' ');
    // Gives the text before the tag.
    static CString SearchNextTag(const CString& html, CString& tag, int& pos);
    static CString GetTagBody(const CString& html, int& pos);
    // Leaves the name in tag, and gives the attributes.
    static CString SplitTag(CString& tag);
    // Gives the attribute's value.
    static CString GetNextProperty(const CString& attrs, int& pos, CString& name);
    static CString SearchPropertyOfTag(const CString& attrs, int& pos);
    static CString GetNameOfTag(const CString& s, int& pos);
    // Finds any tag that begins with name.
    static BOOL SearchTag(const CString& html, int& pos, LPCTSTR name);
    // From the "<" of an opening tag to that of its closing one.
    static void SearchEndOfTable(const CString& html, int& pos);
    static void SearchEndOfRow(const CString& html, int& pos);
    static void SearchEndOfCell(const CString& html, int& pos);

    // Attributes and properties. A value that is not understood gives the current one.

    // Gives the column and row spans.
    SIZE AnalyseCellParam(const CString& attrs, _STRUCT_CHANGESTYLE& cs, BOOL bTable) const;
    void AnalyseImageParam(const CString& attrs, _STRUCT_IMAGE& img) const;
    static BOOL IsImageWithShadow(const _STRUCT_IMAGE& img);
    COLORREF GetColorByName(LPCTSTR name, COLORREF crDefault = 0) const;
    COLORREF GetStyleColor(const CString& value, COLORREF crDefault) const;
    int GetLengthUnit(const CString& value, int nDefault, BOOL bFont = FALSE) const;
    static BOOL IsPercentableValue(const CString& value);
    static CString GetStyleString(const CString& value, const CString& strDefault);
    static int GetStyleFontStyle(const CString& value, int current);
    static int GetStyleFontWeight(const CString& value, int current);
    static int GetStyleHorzAlign(const CString& value, int current);
    static int GetStyleVertAlign(const CString& value, int current);
    static int GetStyleTextTransform(const CString& value, int current);
    static int StyleBorder(const CString& value, int current);
    int StyleBorderWidth(const CString& value, int current) const;
    int GetStyleBkgndEffect(const CString& value, int current) const;
    static void StyleTextDecoration(const CString& value, _STRUCT_CHANGESTYLE& cs);
    void GetStyleFontShortForm(const CString& value);
    UINT GetStyleImageShortForm(const CString& value) const;

    // Vocabulary and style sheet

    void SetListOfTags();
    void AddTagToList(LPCTSTR name, DWORD id, LPCTSTR style);
    DWORD GetTagFromList(CString tag, CString& styleName, BOOL& bCloseTag) const;
    void SetListSpecChars();
    void AddSpecChar(LPCTSTR entity, LPCTSTR replacement);
    void ReplaceSpecChars();
    void SetTableOfColors();
    void SetColorName(LPCTSTR name, COLORREF colour);
    void SetDefaultCssStyles();
    static void SetDefaultStyles(_STRUCT_CHANGESTYLE& cs);
    void SelectNewHtmlStyle(LPCTSTR selector, _STRUCT_CHANGESTYLE& cs) const;
    void UnpackTextStyle(CString declarations, _STRUCT_CHANGESTYLE& cs) const;
    // Has no effect.
    void AddToTextStyle(LPCTSTR, LPCTSTR) {}

    // Loaders. The caller owns what it gets. Without a path, the drawer's resource module is read.

    static HICON GetIconFromResources(DWORD nID, int cx = 0, int cy = 0);
    static HICON GetIconFromFile(LPCTSTR path, int cx = 0, int cy = 0);
    HICON GetIconFromDll(DWORD nID, int cx = 0, int cy = 0, LPCTSTR path = nullptr) const;
    static HBITMAP GetBitmapFromResources(DWORD nID);
    static HBITMAP GetBitmapFromFile(LPCTSTR path);
    HBITMAP GetBitmapFromDll(DWORD nID, LPCTSTR path = nullptr) const;
    static CString GetStringFromResource(DWORD nID);
    CString GetStringFromDll(DWORD nID, LPCTSTR path = nullptr) const;
    // Points to one record that all drawers share.
    static LOGFONT* GetSystemToolTipFont();

    // Links

    void StoreHyperlinkArea(int left, int top, int right, int bottom);
    // An index into m_arrLinks, or -1.
    int PtInHyperlink(const POINT* pt) const;
    void JumpToHyperlink(int nIndex);
    HINSTANCE GotoURL(LPCTSTR url, int nShowCmd = SW_SHOW);
    static LONG GetRegKey(HKEY key, LPCTSTR subkey, LPTSTR value);
    void SetDefaultCursor();
    void CallbackOnRepaint(int nIndex) const;
    void CallbackOnClickHyperlink(LPCTSTR target) const;

    template <class Handle>
    using Shared = std::shared_ptr<std::remove_pointer_t<Handle>>;

    // Settings

    CPPDrawManager m_drawmanager;
    qx::html::Callback m_csCallbackRepaint;
    qx::html::Callback m_csCallbackLink;
    Shared<HIMAGELIST> m_hImageList;
    CSize m_szImageList;
    Shared<HINSTANCE> m_hInstDll;
    BOOL m_bFreeInstDll = FALSE;
    Shared<HCURSOR> m_hLinkCursor;
    BOOL m_bIsEnable = TRUE;
    COLORREF m_crDisabled = ::GetSysColor(COLOR_BTNSHADOW);
    int m_nTabSize = 32;
    int m_nMaxWidth = 0;
    BOOL m_bEnableEscapeSequences = TRUE;
    BOOL m_bGradientShadow;
    int m_nShadowOffsetX;
    int m_nShadowOffsetY;
    int m_nShadowDepthX;
    int m_nShadowDepthY;
    BYTE m_nShadowDarkness;
    COLORREF m_crShadow;
    CString m_sCSS;
    std::map<CString, COLORREF> m_mapColors;
    std::map<CString, CString> m_mapStyles;
    std::map<CString, CString> m_mapSpecChars;
    std::map<CString, TagEntry> m_mapTags;

    // The prepared markup. Both passes meet its records in the same order.

    CString m_sHtml;
    std::vector<LineInfo> m_arrLines;
    std::vector<qx::html::RunInfo> m_arrRuns;
    std::vector<_STRUCT_TABLE> m_arrTables;
    std::vector<AnimationInfo> m_arrAni;
    std::vector<HyperlinkArea> m_arrLinks;
    int m_nHoverLink = qx::html::kNoHoverLink;

    // The state of one pass

    int m_nNumPass = kMeasuringPass;
    HDC m_hDC = nullptr;
    CRect m_rcOutput;
    _STRUCT_CHANGESTYLE m_defStyle;
    std::vector<_STRUCT_CHANGESTYLE> m_arrStack;
    LineInfo m_hline;
    int m_nCurLine = 0;
    int m_nCurRun = -1;
    int m_nCurTable = -1;
    int m_nCurLink = -1;
    int m_nCurAnimation = -1;
    int m_nTableDepth = 0;
    int m_nGridPositionsLeft = 0;
    TEXTMETRIC m_tm{};
    LOGFONT m_lfDefault{};
    HFONT m_hFont = nullptr;
    HFONT m_hOldFont = nullptr;
    int m_nOldBkMode = 0;
    COLORREF m_crOldText = 0;
    COLORREF m_crOldBk = 0;

private:
    struct Run;
    struct Picture;
    using Attributes = std::vector<std::pair<CString, CString>>;

    bool IsMeasuring() const { return m_nNumPass == kMeasuringPass; }
    bool IsHoveredLink() const { return m_defStyle.nTypeLink != qx::html::kNoLink && m_nCurLink == m_nHoverLink; }
    void BeginPass();
    void EndPass();
    void ReleaseFont();
    SIZE LayOutBlocks(const CString& markup, int pos, CRect rect);

    int FreeWidth(const Run& run) const;
    bool IsWrapping() const;
    void BreakLine(Run& run, bool wrapped, int count = 1);
    void AdoptAlignment();
    void LayOutText(Run& run, const CString& text);
    std::optional<qx::html::TextCut> FindCut(const Run& run, std::string_view text) const;
    void PlaceText(Run& run, CString piece);
    void DrawPiece(CPoint at, const CString& piece, int width, int stretch = 0);

    void HandleTag(Run& run, CString tag);
    void OpenStyle(DWORD id, const CString& name, const CString& attrs);
    void OpenFont(const CString& attrs);
    void OpenLink(const CString& attrs);
    void PlaceRule(Run& run, const CString& attrs);
    void PlaceString(Run& run, const CString& attrs);

    void PlaceImage(Run& run, DWORD id, const CString& attrs);
    Picture LoadBitmapPicture(const _STRUCT_IMAGE& img) const;
    Picture LoadIconPicture(const _STRUCT_IMAGE& img) const;
    Picture LoadListPicture(const _STRUCT_IMAGE& img) const;
    Picture LoadStripPicture(const _STRUCT_IMAGE& img);
    void DrawPicture(CPoint at, const Picture& picture, const _STRUCT_IMAGE& img);

    static std::vector<CString> SplitRows(const CString& table);
    static std::vector<CString> SplitCells(const CString& row);
    static CString FirstTagAttributes(const CString& markup);
    void OpenTableStyle(LPCTSTR name);
    void CloseTableStyle(LPCTSTR name);
    void AddTableRecord(const CString& sTable);
    void DrawBox(const CRect& rect, int borderWidth, bool withPicture);

    static Attributes ReadAttributes(const CString& attrs);
    static std::pair<CString, CString> NextDeclaration(const CString& declarations, int& pos);
    void ApplyProperty(const CString& name, const CString& value, _STRUCT_CHANGESTYLE& cs) const;
    void ApplyTextBackground(const CString& value, _STRUCT_CHANGESTYLE& cs) const;
    void ApplyCellAttribute(const CString& name, const CString& value, _STRUCT_CHANGESTYLE& cs) const;
    COLORREF InkColor(const CString& value, COLORREF current) const;
};
