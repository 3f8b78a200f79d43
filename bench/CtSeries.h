#pragma once
// The synthetic CT series the series benchmarks share: 300 files of 512 x 512 16-bit slices,
// made on first use by make_ct_series.py into a temporary folder (or ORVEK_BENCH_SERIES).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ctseries {

inline constexpr int kSeriesFiles = 300;

inline std::string Folder()
{
    if (const char* folder = std::getenv("ORVEK_BENCH_SERIES"))
        return folder;
    return (std::filesystem::temp_directory_path() / "orvek-bench-ct-series").string();
}

// The .dcm files of a folder in name order.
inline std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".dcm")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The series' files, made first when the folder does not hold the whole series; empty, with
// the reason in error, when it cannot be made.
inline std::vector<std::string> EnsureFiles(std::string* error)
{
    const std::string folder = Folder();
    std::vector<std::string> files = ListFiles(folder);
    if (int(files.size()) == kSeriesFiles)
        return files;
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "make_ct_series.py").string();
    const std::string command = "python3 '" + script + "' '" + folder + "' " + std::to_string(kSeriesFiles);
    if (std::system(command.c_str()) != 0 || int((files = ListFiles(folder)).size()) != kSeriesFiles) {
        *error = "could not make the series: " + command;
        return {};
    }
    return files;
}

} // namespace ctseries
