#pragma once
// Decoding of the text of a TMX layer's <data> element, for the encodings Tiled writes as text:
// "csv", and "base64" with compression "" (none), "zlib" or "gzip". GIDs keep their flag bits.
// Here, below the scene, so that a map reader that builds no node decodes layers as the tile map
// does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The GIDs, exactly `expectedCount` of them; nullopt with a short reason in *error (e.g.
// "compression 'zstd' is not supported", "bad base64", "12 tiles, expected 81").
std::optional<std::vector<uint32_t>> decodeTMXLayerData(const std::string& encoding,
                                                        const std::string& compression,
                                                        const std::string& text,
                                                        size_t expectedCount, std::string* error);

// Standard base64 (whitespace ignored, '=' padding optional); nullopt on any other character.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text);

}  // namespace engine
