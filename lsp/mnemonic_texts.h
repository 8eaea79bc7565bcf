// One-line descriptions of the instructions and directives, for hover.
#pragma once

#include <string_view>

namespace lsp {

// The description of a mnemonic (lower case); empty for a word without one.
std::string_view mnemonic_text(std::string_view mnemonic);
// The description of a directive of the directive table (lower case); empty for another word.
std::string_view directive_text(std::string_view directive);

}  // namespace lsp
