* a clean run says nothing with -q
        NOP
