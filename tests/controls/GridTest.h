/*
 * Sets up a grid on a host window and fills it with cells that name their own position, so a test
 * can tell from the texts where rows and columns went. Settings sections held in maps stand in for
 * stored layouts and let a test read what the grid saved. For modal loops, a second thread sends
 * input and polls window state while the test's thread keeps pumping messages. Windows and MFC
 * objects stay with the test's thread, and the two meet in an atomic flag that is set when the
 * script ends.
 */
#pragma once

#include "ControlTest.h"

#include <shlwapi.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

// Of the common controls that drew the window.
inline int CommonControlsMajorVersion(HWND window)
{
    // The address of the class's window procedure leads to the module that implements the control.
    // The reference count is left unchanged, so there is nothing to free.
    HMODULE controls = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<const wchar_t*>(::GetClassLongPtrW(window, GCLP_WNDPROC)), &controls);
    const auto getVersion = qx::FindFunction<DLLGETVERSIONPROC>(controls, "DllGetVersion");
    DLLVERSIONINFO version{.cbSize = sizeof version};
    // Gives 0 if the module has no DllGetVersion or the call fails, which a check for version 6
    // treats as old.
    return getVersion && SUCCEEDED(getVersion(&version)) ? static_cast<int>(version.dwMajorVersion) : 0;
}

// A settings section in memory, with profiles; the default layout is a section of its own.
struct MemorySection : CViewConfigSection
{
    int ReadIntValue(const CString& key, int defaultValue) override
    {
        const auto found = values.find(std::string(key.View()));
        return found == values.end() ? defaultValue : found->second;
    }
    void WriteIntValue(const CString& key, int value) override { values[std::string(key.View())] = value; }
    // Emptied before a save, so afterwards the map holds just the keys of the latest one.
    void BeginWrite() override { values.clear(); }
    CViewConfigSection& DefaultSection() override { return *this; }
    bool HasDefaultState() override { return false; }
    void ResetToDefaultState() override {}

    std::map<std::string, int> values;
};

struct MemoryProfiles : CViewConfigSectionProfiles
{
    // The parameter hides the member and has been moved from, hence this->names. The list must not
    // be empty, and names must stay declared before current, which is initialised from it.
    explicit MemoryProfiles(std::vector<CString> names = {"One"}) : names(std::move(names)), current(this->names[0]) {}

    // A profile's section comes into being, empty, when it is first asked for.
    MemorySection& Current() { return profiles[std::string(current.View())]; }
    int ReadIntValue(const CString& key, int defaultValue) override
    {
        return Current().ReadIntValue(key, defaultValue);
    }
    void WriteIntValue(const CString& key, int value) override { Current().WriteIntValue(key, value); }
    void BeginWrite() override { Current().BeginWrite(); }
    CViewConfigSection& DefaultSection() override { return defaults; }
    bool HasDefaultState() override { return !defaults.values.empty(); }
    void ResetToDefaultState() override { Current().values = defaults.values; }
    void ListProfiles(CSimpleArray<CString>& list) override
    {
        for (const CString& name : names)
            list.Add(name);
    }
    CString CurrentProfile() override { return current; }
    void SelectProfile(const CString& profile) override { current = profile; }

    std::vector<CString> names;
    CString current;
    std::map<std::string, MemorySection> profiles;
    MemorySection defaults;
};

// A grid on a host window, with OLE for its drop target. Columns are named A, B, ... and cells "row,column".
struct GridTest : testing::Test
{
    explicit GridTest(int columns = 4, int rows = 5, CRect rect = CRect(10, 10, 560, 370))
    {
        // A failed ASSERT returns from its function, which a constructor does not allow, so these
        // are EXPECTs.
        EXPECT_TRUE(AfxOleInit());
        EXPECT_TRUE(grid.Create(kChild | LVS_REPORT, rect, &host, kId));
        Fill(grid, columns, rows);
    }

    static void Fill(CGridListCtrlEx& list, int columns, int rows)
    {
        for (int nCol = 0; nCol < columns; ++nCol)
            list.InsertColumnTrait(nCol, CString(char('A' + nCol)), LVCFMT_LEFT, 100, nCol);
        AddRows(list, columns, rows);
    }

    static void AddRows(CGridListCtrlEx& list, int columns, int rows)
    {
        for (int nRow = 0; nRow < rows; ++nRow)
        {
            list.InsertItem(nRow, Cell(nRow, 0));
            for (int nCol = 1; nCol < columns; ++nCol)
                list.SetItemText(nRow, nCol, Cell(nRow, nCol));
        }
    }

    static CString Cell(int nRow, int nCol)
    {
        CString text;
        text.Format("%d,%d", nRow, nCol);
        return text;
    }

    // The rows by their original number, as they stand now.
    std::vector<int> RowOrder()
    {
        std::vector<int> order;
        // Reads the first character of a text such as "3,0", so it holds for rows 0 to 9. Row 12
        // would read as 1.
        for (int nRow = 0; nRow < grid.GetItemCount(); ++nRow)
            order.push_back(grid.GetItemText(nRow, 0)[0] - '0');
        return order;
    }

    std::vector<int> ColumnOrder()
    {
        std::vector<int> order(grid.GetColumnCount());
        // Gives column indices from left to right as displayed, so after a move they differ from
        // 0, 1, 2.
        grid.GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
        return order;
    }

    void Select(std::initializer_list<int> rows)
    {
        // Index -1 addresses all rows, so earlier selections are cleared before the new ones are
        // made.
        grid.SetItemState(-1, 0, LVIS_SELECTED);
        for (const int nRow : rows)
            grid.SelectRow(nRow, true);
    }

    // The centre of a cell, in the grid's client coordinates.
    CPoint CellCentre(int nRow, int nCol)
    {
        CRect cell;
        grid.GetCellRect(nRow, nCol, LVIR_BOUNDS, cell);
        return cell.CenterPoint();
    }

    // Declared before the grid, so the host exists when the grid is created on it and outlives the
    // grid object.
    test::HostWindow host{CRect(100, 100, 700, 500)};
    CGridListCtrlEx grid;
};

// Real input from a thread of its own, for the modal loops in which the test's thread sits meanwhile. It only sends
// input and looks; the test's thread pumps until it is done.
class InputThread
{
public:
    explicit InputThread(std::function<void()> script)
        : m_thread([this, script = std::move(script)] {
              script();
              m_done = true;
          })
    {}

    bool Done() const { return m_done; }

    static void Mouse(DWORD flags)
    {
        INPUT input{.type = INPUT_MOUSE, .mi = {.dwFlags = flags}};
        ::SendInput(1, &input, sizeof input);
    }
    static void MoveTo(HWND window, CPoint point)
    {
        ::ClientToScreen(window, &point);
        ::SetCursorPos(point.x, point.y);
        // A move of zero distance after the jump puts a mouse event into the input stream at the
        // new position.
        Mouse(MOUSEEVENTF_MOVE);
    }
    static void Key(WORD virtualKey)
    {
        for (const DWORD flags : {0ul, DWORD(KEYEVENTF_KEYUP)})
        {
            INPUT input{.type = INPUT_KEYBOARD, .ki = {.wVk = virtualKey, .dwFlags = flags}};
            ::SendInput(1, &input, sizeof input);
        }
    }
    static bool Poll(const std::function<bool()>& condition, DWORD milliseconds = test::kDeadline)
    {
        // The unsigned difference stays right when the tick count wraps round to zero.
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < milliseconds; ::Sleep(5))
            if (condition())
                return true;
        return false;
    }
    static HWND CaptureOf(DWORD thread)
    {
        // If the query fails, the zeroed structure gives a null capture window.
        GUITHREADINFO info{.cbSize = sizeof info};
        ::GetGUIThreadInfo(thread, &info);
        return info.hwndCapture;
    }

private:
    // Must stay declared before the thread, which starts in the constructor and writes it. In
    // reverse order the thread is joined before the flag goes.
    std::atomic<bool> m_done = false;
    std::jthread m_thread;
};
