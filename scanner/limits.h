#pragma once

#include <cstddef>
#include <cstdint>

// The protocol's and the recognition's fixed limits, shared by the program and its tests.
namespace tessaly::scanner {

inline constexpr std::uint32_t kMaxDocumentBytes = 10485760;
inline constexpr int kMaxPdfPages = 12;

inline constexpr double kRenderLongSide = 2400.0;
inline constexpr std::uint32_t kMaxStoredSide = 30000;
inline constexpr std::uint64_t kMaxStoredArea = 100000000;
inline constexpr int kMaxPageSide = 2400;
inline constexpr int kSourceResolution = 200;

inline constexpr std::size_t kMaxWordsPerPage = 15000;
inline constexpr std::size_t kMaxTextBytes = 2000;
inline constexpr std::size_t kMaxRowsPerPage = 1500;
inline constexpr std::size_t kMaxRowsPerDocument = 1500;
inline constexpr std::size_t kMaxDocumentTextBytes = 120000;
inline constexpr double kLineFactor = 0.45;

// Exit codes of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 2;
inline constexpr int kExitEngineSetup = 3;
inline constexpr int kExitPageCount = 4;
inline constexpr int kExitFailed = 5;

} // namespace tessaly::scanner
