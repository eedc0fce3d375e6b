/*
 * Tests undo and redo on a document that consists of one string. AddToUndo stores the document
 * through its Serialize before a change, and Undo and Redo load such snapshots back. One document
 * can be made to fail while it is being stored.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

struct Text : CDocument
{
    void Serialize(CArchive& ar) override
    {
        // Makes a snapshot fail on demand.
        if (text == "!")
            AfxThrowMemoryException();
        ar.IsStoring() ? ar << text : ar >> text;
    }

    CString text = "0";
};

TEST(Undo, StepsThroughItsSnapshots)
{
    // A letter is a change, "<" an undo and ">" a redo; the trace is the document after each.
    const struct
    {
        // The current state takes a level too once it is undone: with three levels, d goes back to
        // c and b and no further.
        int levels;
        std::string_view steps, trace;
    } cases[] = {{20, "<>ab<><<<>>>", "00ababa00abb"},
                 {20, "ab<c><<", "abacca0"},
                 {3, "abcd<<<", "abcdcbb"},
                 {1, "ab<<>", "abaaa"}};
    for (const auto& [levels, steps, trace] : cases)
    {
        Text document;
        CUndo undo(&document, levels);
        std::string seen;
        for (const char step : steps)
        {
            const CString before = document.text;
            // Must be asked before the step, which alters what can be undone.
            const bool changes = step == '<' ? undo.CanUndo() : step != '>' || undo.CanRedo();
            step == '<' ? undo.Undo() : step == '>' ? undo.Redo() : undo.AddToUndo();
            if (std::isalpha(step))
                document.text = step;
            EXPECT_EQ(document.text != before, changes) << steps;
            seen += document.text;
        }
        EXPECT_EQ(seen, trace);
    }
}

TEST(Undo, AFailedSnapshotCostsNoOther)
{
    // Without a document the call has nothing to store and must still return.
    CUndo().AddToUndo();

    Text document;
    CUndo undo(&document);
    undo.AddToUndo();
    document.text = "a";
    undo.Undo();
    document.text = "!";
    // The snapshot fails while a redo to "a" is waiting, and that redo must survive it.
    EXPECT_THROW(undo.AddToUndo(), CMemoryException*);
    document.text = "0";
    undo.Redo();
    EXPECT_EQ(document.text, "a");
}

} // namespace
