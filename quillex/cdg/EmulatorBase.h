#pragma once

#include <quillex/cdg/Pack.h>
#include <quillex/cdg/Scanner.h>
#include <quillex/foundation/Locks.h>
#include <quillex/imaging/Dib.h>

#include <array>

// What the two emulators share: the screen of 300 x 216 colour indexes, the instruction set, and everything that is
// read from the screen or made of it. Each emulator adds the picture that the screen is shown on.
//
// "Background" is the colour index of the last Memory Preset, and "the mask" marks what is not background. Only
// ProcessCommand takes the lock, so one thread drives an emulator, or the host locks around it.
class QUILLEX_API CCDGEmulatorBase
{
public:
    CCDGEmulatorBase(const CCDGEmulatorBase&) = delete;
    CCDGEmulatorBase& operator=(const CCDGEmulatorBase&) = delete;
    // Waits for a scan that m_scanner is running on another thread.
    virtual ~CCDGEmulatorBase();

    // Starts afresh, keeping the host's settings.
    void Init();
    // Clears only the indexes and the colour table.
    void Reset();
    // To be called after the host has changed a setting.
    void SettingsChanged();

    // Playing

    // False for a pack that is neither idle nor a known graphics instruction.
    bool ProcessCommand(const CCDGEmulatorPack& pack);
    void Process_PresetMemory(const CCDGEmulatorPack& pack);
    void Process_Border(const CCDGEmulatorPack& pack);
    void Process_WriteFont(const CCDGEmulatorPack& pack);
    void Process_WriteFontXor(const CCDGEmulatorPack& pack);
    void Process_Scroll(const CCDGEmulatorPack& pack, bool copy);
    void Process_ScrollPreset(const CCDGEmulatorPack& pack);
    void Process_ScrollCopy(const CCDGEmulatorPack& pack);
    void Process_LoadCLUT(int firstEntry, const CCDGEmulatorPack& pack);
    void Process_LoadCLUT07(const CCDGEmulatorPack& pack);
    void Process_LoadCLUT8F(const CCDGEmulatorPack& pack);
    void Process_DefineTransparency(const CCDGEmulatorPack& pack);

    // The last arguments are not used. SetPixel tells whether the software emulator erased a covered pixel.
    bool SetPixel(int x, int y, int colour, bool = false);
    void SetPixelRect(CRect area, int colour, bool = false);

    // The picture. Colour loads and scrolls only invalidate it; ReadyScreen or the next pixel rebuilds it.

    virtual void CreateSurface(bool = false) = 0;
    virtual void DestroySurface() = 0;
    virtual void ReadyScreen() = 0;
    virtual void LockSurface() {}
    virtual void UnlockSurface() {}

    virtual void InitPixelInfo();
    DWORD GetPixelFromColor(DWORD colour);
    void RecalcPixelColors();
    DWORD GetBorderPixel();

    void AddToModified(CRect area);
    CRect GetModified() const { return m_rcModified; }
    bool IsModified() const { return !m_rcModified.IsRectEmpty(); }
    void ClearModified() { m_rcModified.SetRectEmpty(); }
    void SetDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }

    // Reading the screen

    // The part of m_dibScreen that is to be seen. m_dibOutput shows it in the fixed window (6, 12) to (294, 204).
    CRect GetVisibleRect() const;
    CDib* GetScreenMask() { return m_b32Bit ? &m_dibOutput : &m_dibMask; }
    // The exact mask of the unscrolled window, with an empty margin.
    void GetMask(CDib* target, int border) const;
    // Rebuilds the widened mask in the modified area.
    virtual void UpdateMaskOutline() {}
    // Fills m_lines from the mask.
    void DetectLines();
    bool IsThisTextPage() const;
    // Every index is 0. Empties the modified area.
    bool IsCleanScreen();
    // The pauses in the graphics, in seconds. Leaves `breaks` alone until m_scanner has scanned the song.
    void GetBreaksLargerThanX(double seconds, std::vector<std::pair<double, double>>& breaks) const;

    // The caller releases the blob with free.
    BYTE* StoreState(int& size) const;
    // Anything but a blob of StoreState throws a CArchiveException and changes nothing.
    void RestoreState(const BYTE* blob, int size);

    // Finished frames

    // Brings m_pFrame and m_pFrameMask up to date, unless there is a frame and m_bDirty is clear.
    void PrepareFrame();
    void DeleteCurrentFrame();
    // The area includes its right and bottom edges.
    void ApplyGradientToDib(CDib* target, CDib* mask, CRect area);
    void ApplyGradientToLines(CDib* target, CDib* mask, int scale);

    // The host's settings

    bool m_bMaskEnabled = false;
    // How far each covered pixel widens the mask.
    int m_nMaskRadius = 2;
    int m_bHQX = 0;
    bool m_bGradient = false;
    double m_dGradientStrength = 1.0;
    int m_nShadowRadius = 2;
    // The song's time, by which PrepareFrame looks up the lines in m_scanner.
    double m_dCurrentTime = -1.0;
    CCDGScanner m_scanner;

    // The screen

    CDib m_dibScreen;
    COLORREF m_crColorTable[CDG::kColours] = {};
    int m_nBorderColor = 0;
    int m_nPresetColor = 0;
    int m_nScrollOffsetV = 0;
    int m_nScrollOffsetH = 0;
    int m_nScreenWidth = CDG::kScreenWidth;
    int m_nScreenHeight = CDG::kScreenHeight;
    int m_nColors = CDG::kColours;

    // What is made of it

    // 24 bits, or with m_b32Bit 32 bits whose alpha is the mask.
    CDib m_dibOutput;
    CDib m_dibMask;
    bool m_b32Bit = false;
    bool m_bSurfaceValid = false;
    bool m_bMaskValid = false;
    // Where erased pixels have left the widened mask too wide.
    CRect m_rcModified;
    int m_nOutputWidth = 320;
    int m_nOutputHeight = 240;
    struct PixelInfo
    {
        int nBits;
        int nShift;
    };
    // Red, green and blue.
    PixelInfo m_pixelInfo[3] = {};
    bool m_bPixelInfoInitialized = false;
    DWORD m_dwPixelColors[CDG::kColours] = {};
    // The first and last row of each line of text.
    std::vector<std::pair<int, int>> m_lines;
    bool m_bClean = true;
    // These may point at the members above, and at one and the same picture.
    CDib* m_pFrame = nullptr;
    CDib* m_pFrameMask = nullptr;
    bool m_bOwnFrame = false;
    bool m_bOwnFrameMask = false;

    // What has happened. The host clears the first two once it has acted on them.

    bool m_bDirty = true;
    bool m_bColorsChanged = true;
    // The last pack loaded colours or scrolled.
    bool m_bColorTableLoaded = false;
    int m_nColorTableRun = 0;
    int m_nIdlePacks = 0;
    int m_nFirstChannel = -1;

    CCriticalSection m_cs;
    CSingleLockEx m_lock{&m_cs};

protected:
    using GradientCurves = std::array<std::array<BYTE, 256>, 65>;

    // A picture's change when the screen scrolls: the new pixel (x, y) is the old one at (x, y) + shift.
    struct Scroll
    {
        CSize shift;
        bool wrap;
        BYTE fill;
    };

    CCDGEmulatorBase();

    // Around the handler of each pack that is not idle, under the lock.
    virtual void BeginPack(const CCDGEmulatorPack&) {}
    virtual void EndPack() = 0;
    // These write the screen and the picture. The area lies inside the screen; the indexes go row by row.
    virtual bool DrawIndexes(const CRect& area, const BYTE* indexes) = 0;
    virtual void FillArea(const CRect& area, BYTE index) = 0;
    virtual void ClearMask() {}
    // The screen has been scrolled already, and had the given fine offsets before.
    virtual void Scrolled(const Scroll&, CSize /*previousOffsets*/) {}
    // The class's own tables, built on first use.
    virtual const GradientCurves& GetGradientCurves() = 0;

    const GradientCurves& BuildOnce(GradientCurves& curves, bool& built) const;
    static void ScrollPicture(CDib& picture, const Scroll& scroll);

private:
    // The renderer gives back the blobs of its last song, to be written over.
    friend class CCDGRenderer;
    BYTE* StoreState(int& size, qx::UniqueMalloc<BYTE> reused) const;

    bool Dispatch(const CCDGEmulatorPack& pack);
    void CountPack(BYTE instruction);
    void DrawTile(const CCDGEmulatorPack& pack, bool exclusiveOr);

    void FindLines();
    void PrepareMaskedFrame();
    void PrepareUpscaledFrame();
    CDib& OwnFrame();
    void SetFrame(CDib* frame, bool owned);
    void SetFrameMask(CDib* mask, bool owned);
};
