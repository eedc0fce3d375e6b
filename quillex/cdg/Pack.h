#pragma once

#include <quillex/Export.h>
#include <quillex/foundation/CDGFormat.h>

#include <afx.h>

// One pack of 24 six-bit symbols. The parity symbols are carried along and never checked.
class QUILLEX_API CCDGEmulatorPack
{
public:
    CCDGEmulatorPack(const BYTE* source = nullptr);
    CCDGEmulatorPack(const CCDGEmulatorPack&) = default;
    CCDGEmulatorPack& operator=(const CCDGEmulatorPack&) = default;
    virtual ~CCDGEmulatorPack();

    void Clear();
    // Keeps the low six bits of 24 bytes. A null source changes nothing.
    void GetFromMem(const BYTE* source);
    void GetMem(BYTE* target) const;

    BYTE m_command;
    BYTE m_instruction;
    BYTE m_parityQ[2];
    BYTE m_data[16];
    BYTE m_parityP[4];
};
