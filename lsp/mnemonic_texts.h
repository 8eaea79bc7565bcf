// One-line descriptions of the instructions, for hover.
#pragma once

#include <string_view>

namespace lsp {

// The description of a mnemonic (lower case); empty for a word without one.
std::string_view mnemonic_text(std::string_view mnemonic);

}  // namespace lsp
