#include "Undo.h"

#include <algorithm>

namespace
{

constexpr int kStoringBuffer = 0x100000;

} // namespace

CUndo::CUndo(CDocument* document, int levels) : m_nLevels(std::max(levels, 1)), m_pDocument(document) {}

CUndo::~CUndo() = default;

void CUndo::AddToUndo()
{
    if (!m_pDocument)
        return;
    auto snapshot = std::make_unique<CMemFile>();
    CArchive ar(snapshot.get(), CArchive::store, kStoringBuffer);
    m_pDocument->Serialize(ar);
    ar.Close();

    m_snapshots.resize(m_position);
    if (m_snapshots.size() == m_nLevels)
        m_snapshots.pop_front();
    m_snapshots.push_back(std::move(snapshot));
    m_position = m_snapshots.size();
}

void CUndo::Undo()
{
    if (!CanUndo())
        return;
    // So that Redo can come back here. With a single level that would push out the very state to go back to.
    if (m_position == m_snapshots.size() && m_nLevels > 1)
    {
        AddToUndo();
        --m_position;
    }
    RestoreState(m_snapshots[--m_position].get());
}

void CUndo::Redo()
{
    if (CanRedo())
        RestoreState(m_snapshots[++m_position].get());
}

void CUndo::Clear()
{
    m_snapshots.clear();
    m_position = 0;
}

void CUndo::RestoreState(CMemFile* snapshot)
{
    if (!m_pDocument || !snapshot)
        return;
    snapshot->SeekToBegin();
    CArchive ar(snapshot, CArchive::load);
    m_pDocument->Serialize(ar);
}
