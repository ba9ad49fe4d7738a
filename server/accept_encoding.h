// Content negotiation for the web build's precompressed files.
#pragma once

#include <string_view>

namespace slots_server {

enum class Encoding { Identity, Gzip, Brotli };

// The file name suffix of an encoding's sibling (".br", ".gz"; "" for identity) and its
// Content-Encoding token ("br", "gzip"; "" for identity).
std::string_view siblingSuffix(Encoding e);
std::string_view encodingToken(Encoding e);

// The best of the encodings a file has (`haveBrotli`, `haveGzip`; identity always) for an
// Accept-Encoding header: the highest q-value wins, brotli before gzip before identity on equal
// ones; "*" stands for any coding not named; q=0 refuses. With no acceptable coding at all
// (identity refused too) the file is still sent as it is.
Encoding chooseEncoding(std::string_view acceptEncoding, bool haveBrotli, bool haveGzip);

}  // namespace slots_server
