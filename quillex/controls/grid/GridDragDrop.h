#pragma once

#include <afxole.h>

// The three links between a window and OLE's drag-and-drop. Owner is a window class with OnDragEnter, OnDragOver,
// OnDrop, OnDragLeave and OnDragGiveFeedback of its own.

// Takes drops for its owner, and knows whether the drag started there and whether it is over it now.
template <class Owner>
class COleDropTargetWnd : public COleDropTarget
{
public:
    ~COleDropTargetWnd() override
    {
        if (m_pOwner)
            Revoke();
    }

    BOOL Register(Owner* owner)
    {
        if (!COleDropTarget::Register(owner))
            return FALSE;
        m_pOwner = owner;
        return TRUE;
    }

    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        m_DragInside = true;
        return m_pOwner ? m_pOwner->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        return m_pOwner ? m_pOwner->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        m_DragInside = false;
        return m_pOwner ? m_pOwner->OnDrop(data, effect, point) : FALSE;
    }
    void OnDragLeave(CWnd*) override
    {
        m_DragInside = false;
        if (m_pOwner)
            m_pOwner->OnDragLeave();
    }

    Owner* m_pOwner = nullptr;
    bool m_DragSource = false;
    bool m_DragInside = false;
};

template <class Owner>
class COleDropSourceWnd : public COleDropSource
{
public:
    explicit COleDropSourceWnd(Owner* owner) : m_pOwner(owner) {}

    SCODE GiveFeedback(DROPEFFECT effect) override
    {
        return m_pOwner ? m_pOwner->OnDragGiveFeedback(effect) : COleDropSource::GiveFeedback(effect);
    }

    Owner* m_pOwner;
};

// Marks the owner's drop target as the drag's source while it lives.
template <class Owner>
class COleDataSourceWnd : public COleDataSource
{
public:
    explicit COleDataSourceWnd(COleDropTargetWnd<Owner>* target) : m_pTarget(target)
    {
        if (m_pTarget)
        {
            m_pTarget->m_DragSource = true;
            m_pTarget->m_DragInside = false;
        }
    }
    ~COleDataSourceWnd() override
    {
        if (m_pTarget)
        {
            m_pTarget->m_DragSource = false;
            m_pTarget->m_DragInside = false;
        }
    }

    COleDropTargetWnd<Owner>* m_pTarget;
};
