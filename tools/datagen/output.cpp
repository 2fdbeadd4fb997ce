// Where the generated files go: plain folders (staging, and data folders the game reads without an
// archive) and the game's archives. Nothing is written over good data until the new data is complete.
#include "archive/archive.h"
#include "tools/archive_writer/archive_writer.h"
#include "tools/datagen/datagen.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"

#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace datagen {

namespace {

bool WriteWholeFile(const fs::path& path, const Bytes& bytes, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// "RES\se\OK.wav" under root "RES" -> "se/OK.wav"; empty when the path is not under the root.
std::string RelativeToRoot(const std::string& path, const std::string& root)
{
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '\\')
        return std::string();
    std::string rel = path.substr(root.size() + 1);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    return rel;
}

} // namespace

uint32_t HashName(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    sjis = out;
    return true;
}

bool WriteFolder(const std::string& dir, const std::vector<GeneratedFile>& files, const std::string& root,
                 std::string& error)
{
    // Built beside the old folder under a name of its own, then swapped in: a failed or stopped run leaves the
    // old data whole and nothing beside it.
    std::string name = dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const fs::path target(name);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string pattern = name + ".new-XXXXXX";
    char* recorded = vqtools::SignalLeftoverFolderPattern(pattern);
    const char* made = ::mkdtemp(recorded ? recorded : pattern.data());
    if (!made) {
        error = "cannot make a folder beside " + name + ": " + std::strerror(errno);
        vqtools::ForgetSignalLeftoverFolder();
        return false;
    }
    const fs::path fresh(made);
    const auto fail = [&](const std::string& why) {
        fs::remove_all(fresh, ec);
        vqtools::ForgetSignalLeftoverFolder();
        error = why;
        return false;
    };
    if (::chmod(made, mode_t(vqtools::ModeUnderUmask(0777))) != 0)
        return fail("cannot set the mode of " + fresh.string() + ": " + std::strerror(errno));
    for (const GeneratedFile& file : files) {
        const std::string rel = root.empty() ? file.path : RelativeToRoot(file.path, root);
        if (rel.empty()) continue;
        std::string slashed = rel;
        for (char& c : slashed) {
            if (c == '\\') c = '/';
        }
        std::string why;
        if (!WriteWholeFile(fresh / slashed, file.bytes, why)) return fail(why);
    }
    const fs::path old = name + ".old";
    fs::remove_all(old, ec);
    const bool moved = fs::exists(target);
    if (moved) {
        fs::rename(target, old, ec);
        if (ec) return fail("cannot move " + name + " aside: " + ec.message());
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        const std::string why = "cannot move " + fresh.string() + " into place: " + ec.message();
        if (moved) fs::rename(old, target, ec);
        return fail(why);
    }
    vqtools::ForgetSignalLeftoverFolder();
    fs::remove_all(old, ec);
    return true;
}

bool WriteArchive(const std::string& archivePath, const std::vector<GeneratedFile>& files, const std::string& root,
                  std::string& error)
{
    ArchiveWriter writer;
    size_t count = 0;
    for (const GeneratedFile& file : files) {
        const std::string rel = RelativeToRoot(file.path, root);
        if (rel.empty()) continue;
        std::string name;
        if (!Utf8ToShiftJis(rel, name)) {
            error = file.path + ": the name has no Shift-JIS form";
            return false;
        }
        // Pictures and compressed sound would not get smaller: store them as they are.
        const std::string ext = fs::path(rel).extension().string();
        // So would the font, slowly: packing its glyph data costs seconds for a third off.
        const bool compressed = ext == ".png" || ext == ".ogg" || ext == ".mp3" || ext == ".ttf";
        if (!writer.AddFile(name, file.bytes, compressed ? ArchivePacking::Store : ArchivePacking::Auto)) {
            error = file.path + ": the archive writer refused it";
            return false;
        }
        ++count;
    }
    if (count == 0) {
        error = "nothing to pack under " + root;
        return false;
    }
    ArchiveWriterOptions options;
    options.keyString = std::string(kDefaultArchiveKeyString);
    std::string why;
    if (!writer.WriteFile(archivePath, options, &why)) {
        error = archivePath + ": " + why;
        return false;
    }
    return true;
}

} // namespace datagen
