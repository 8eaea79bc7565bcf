// Test support for the encoder cross-checks: one open Capstone M680X handle with instruction
// details, for the CPU mode given. Header only: just the cross-check programs link Capstone.
#pragma once

#include <capstone/capstone.h>

class Disassembler {
public:
    explicit Disassembler(cs_mode mode) {
        ok_ = cs_open(CS_ARCH_M680X, mode, &handle_) == CS_ERR_OK;
        if (ok_) cs_option(handle_, CS_OPT_DETAIL, CS_OPT_ON);
    }
    ~Disassembler() {
        if (ok_) cs_close(&handle_);
    }
    Disassembler(const Disassembler&) = delete;
    Disassembler& operator=(const Disassembler&) = delete;
    bool ok() const { return ok_; }
    csh handle() const { return handle_; }

private:
    csh handle_ = 0;
    bool ok_ = false;
};
