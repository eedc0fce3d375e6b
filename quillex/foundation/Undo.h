#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

#include <deque>

// Undo and redo by snapshots of a whole document, which stays the host's. Its Serialize must replace its contents
// when loading; what that throws reaches the caller.
class QUILLEX_API CUndo
{
public:
    explicit CUndo(CDocument* document = nullptr, int levels = 20);
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;
    ~CUndo();

    // To be called before each change. What could have been redone is dropped.
    void AddToUndo();
    void Undo();
    void Redo();
    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position + 1 < m_snapshots.size(); }
    void Clear();
    void RestoreState(CMemFile* snapshot);

private:
    // Oldest first.
    std::deque<std::unique_ptr<CMemFile>> m_snapshots;
    size_t m_nLevels;
    CDocument* m_pDocument;
    // The snapshot that the document shows, or their count when it is newer than all of them.
    size_t m_position = 0;
};
