// Pulls the message texts out of captured error and warning lines, in the order written.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// "Text" for an error line, "warning: Text" for a warning line; other lines are skipped.
inline std::vector<std::string> message_lines(const std::string& out) {
    std::vector<std::string> result;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (std::size_t at = line.find(") ERROR  - "); at != std::string::npos)
            result.push_back(line.substr(at + 11));
        else if (std::size_t w = line.find(") Warning - "); w != std::string::npos)
            result.push_back("warning: " + line.substr(w + 12));
    }
    return result;
}
