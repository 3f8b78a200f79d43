#pragma once
// The folders of small images the DICOMDIR and Open Folder benchmarks scan: made on first use by
// make_dicomdir_folder.py (nested: one folder per patient, study and series; flat: every file
// directly in the folder) into the folder an environment variable names, or the temporary
// folder; and the header-only loads of their files that the scans are measured against.
#include "pixel/DicomFile.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace benchfolder {

struct Folder {
    std::string path;
    std::vector<std::string> files; // every image file, in name order
    std::string error;
};

// The files under the folder (DICOMDIR left out), sub-folders included.
inline std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename() != "DICOMDIR")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The folder of count files named by the environment variable (else temporary/defaultName),
// made anew unless it holds exactly count files.
inline Folder MakeFolder(const char* environment, const char* defaultName, int count, bool flat)
{
    Folder made;
    const char* given = std::getenv(environment);
    made.path = given ? given : (std::filesystem::temp_directory_path() / defaultName).string();
    made.files = ListFiles(made.path);
    if (int(made.files.size()) != count) {
        std::error_code ec;
        std::filesystem::remove_all(made.path, ec);
        const std::string script = (std::filesystem::path(__FILE__).parent_path() / "make_dicomdir_folder.py").string();
        const std::string command = "python3 '" + script + "' " + (flat ? "--flat '" : "'") + made.path + "' "
                                    + std::to_string(count);
        if (std::system(command.c_str()) != 0 || int((made.files = ListFiles(made.path)).size()) != count)
            made.error = "could not make the folder: " + command;
    }
    return made;
}

// One header-only load of every file, as the scans load them.
inline void HeaderLoadPass(const Folder& folder)
{
    CDicomFile file;
    for (const std::string& path : folder.files)
        benchmark::DoNotOptimize(file.LoadHeader(QString::fromStdString(path), false));
}

} // namespace benchfolder
