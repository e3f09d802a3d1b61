#pragma once

#include "scanner/ocr_engine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::scanner {

class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `size` bytes; 0 at the end of input (or on a read error).
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
};

// Gives the engine for a run, or none when its set-up failed.
using EngineFactory = std::function<std::unique_ptr<OcrEngine>()>;

// One run of the report reader: the arguments after the program name, the framed document on
// `input`; returns the exit code and, only for 0, the rows document in `output`.
int runScanner(const std::vector<std::string>& arguments, InputStream& input, std::string& output,
               const EngineFactory& makeEngine);

} // namespace tessaly::scanner
