// Shared by the benchmarks that run the whole game.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

// Makes a fresh scratch game folder, vq-bench-<name>-<pid> under the temporary folder, that sees the stand-in
// archives, and enters it, so that the settings, score and replay files the game writes land nowhere that
// matters. False when it cannot be entered.
inline bool EnterScratchGameFolder(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir =
        fs::temp_directory_path() / ("vq-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
#ifdef VQ_GAME_DATA_DIR
    for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
        fs::create_symlink(fs::path(VQ_GAME_DATA_DIR) / archive, dir / archive, ec);
#endif
    fs::current_path(dir, ec);
    return !ec;
}

// Leaves the scratch folder entered above (the working folder) and removes it.
inline void LeaveScratchGameFolder()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::current_path(ec);
    if (ec) return;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
}

} // namespace benchsupport
