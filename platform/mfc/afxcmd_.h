// Command targets and the form of their message maps. The entries' macros are in afxmsg_.h.
#pragma once

#include <afx.h>

#include <span>

class CCmdTarget;
class CMenu;
class CWnd;

// Codes for OnCmdMsg. A WM_NOTIFY has MAKELONG(its code, WM_NOTIFY).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// A message that a parent gives back to its child has this added to its number.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// Stands for all the WM_CTLCOLOR... messages.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// OnCmdMsg's extra argument for a WM_NOTIFY.
struct AFX_NOTIFY
{
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// What a handler is called with, and its answer.
struct AFX_CALL
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;
    void* extra = nullptr;
    LRESULT result = 0;
};

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    WORD nCode;
    UINT nID;
    UINT nLastID;
    // Calls the handler; false when that declines the message.
    bool (*invoke)(CCmdTarget& target, AFX_CALL& call);
    // For a registered message: where its number is kept.
    const UINT* pMessage = nullptr;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    std::span<const AFX_MSGMAP_ENTRY> entries;
};

// Given to OnCmdMsg to ask who would handle a command, without running it.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define AFX_BEGIN_MESSAGE_MAP(prefix, Class, Base)                                                                     \
    prefix const AFX_MSGMAP* Class::GetMessageMap() const                                                              \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    prefix const AFX_MSGMAP* Class::GetThisMessageMap()                                                                \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = Class;                                                                      \
        using TheBaseClass = Base;                                                                                     \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define BEGIN_MESSAGE_MAP(Class, Base) AFX_BEGIN_MESSAGE_MAP(, Class, Base)
#define BEGIN_TEMPLATE_MESSAGE_MAP(Class, Parameter, Base)                                                             \
    AFX_BEGIN_MESSAGE_MAP(template <class Parameter>, Class<Parameter>, Base)

// The empty last entry only keeps the array from being empty.
#define END_MESSAGE_MAP()                                                                                              \
    {}                                                                                                                 \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP map{&TheBaseClass::GetThisMessageMap, {entries, std::size(entries) - 1}};                  \
    return &map;                                                                                                       \
    }

class AFX_API CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry that fits, from the most derived class on; null when there is none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, WORD code = 0, UINT id = 0) const;
};

// A host's data, which it reads and writes in Serialize.
class AFX_API CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
};

// The state of a menu item or control, as an ON_UPDATE_COMMAND_UI handler sets it.
class AFX_API CCmdUI
{
public:
    virtual ~CCmdUI();

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};
