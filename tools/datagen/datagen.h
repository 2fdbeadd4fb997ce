// The stand-in data generator: every asset the game loads, drawn and synthesised from code so the game
// runs and the tests have fixtures without the original data. Same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AssetImageLayout;

namespace datagen {

using Bytes = std::vector<uint8_t>;

// One generated file. `path` is the game's path in UTF-8 with '\' separators ("RES\se\OK.wav").
struct GeneratedFile {
    std::string path;
    Bytes bytes;
    double seconds = 0; // time it took to make (not part of the data)
};

// An asset still to be made: its game path and the code that makes it. `make` fills the bytes, or returns
// false with a message in `error`.
struct AssetJob {
    std::string path;
    std::string kind; // image, sound, music, model, data, font, text
    std::function<bool(Bytes& out, std::string& error)> make;
};

struct Options {
    std::string fontPath; // the TrueType file labels are drawn with and the game's font is copied from
    int jobs = 4;
};

// Every asset of the data set, in a fixed order.
std::vector<AssetJob> ListAssetJobs(const Options& options);

// Runs the jobs on `jobs` threads. Files come back in job order; false (with the failing asset named in
// `error`) when any job failed.
bool RunAssetJobs(const std::vector<AssetJob>& jobs, int threads, std::vector<GeneratedFile>& files,
                  std::string& error);

// ---- pieces behind ListAssetJobs ----------------------------------------------------------------------------

bool MakeImage(const AssetImageLayout& layout, Bytes& out, std::string& error);
void AddSoundJobs(std::vector<AssetJob>& jobs);
void AddModelJobs(std::vector<AssetJob>& jobs);

// Finds the Japanese TrueType font under /usr/share/fonts. Empty when there is none.
std::string FindDefaultFont();

// ---- encoders --------------------------------------------------------------------------------------------

// Pixels are 0xAARRGGBB, straight alpha, row by row from the top.
// `level` is zlib's: the data keeps 6; overviews nobody ships can take a quicker one.
bool EncodePng(const std::vector<uint32_t>& pixels, int w, int h, bool withAlpha, Bytes& out, std::string& error,
               int level = 6);
// 8-bit with a palette when the picture has at most 256 colours, else 24-bit. Alpha is dropped.
bool EncodeBmp(const std::vector<uint32_t>& pixels, int w, int h, Bytes& out);
// Signed 16-bit mono PCM.
void EncodeWav(const std::vector<int16_t>& samples, int rate, Bytes& out);
bool EncodeOgg(const std::vector<float>& samples, int rate, float quality, uint32_t serial, Bytes& out,
               std::string& error);
bool EncodeMp3(const std::vector<int16_t>& samples, int rate, int kbps, Bytes& out, std::string& error);

// ---- text and paths --------------------------------------------------------------------------------------

// UTF-8 to Shift-JIS (code page 932). False when a character has no Shift-JIS form.
bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis);

// FNV-1a of a string: seeds per-file variation without any clock.
uint32_t HashName(const std::string& text);

// ---- output ----------------------------------------------------------------------------------------------

// Why the folder at `dir` is not the generator's to replace, or "" (also when nothing is there): it holds
// something other than the files of the set (`setPaths`, every asset's path; those under `root` when it is
// not "") and those an earlier run listed there as written.
std::string FolderOfOthersProblem(const std::string& dir, const std::vector<std::string>& setPaths,
                                  const std::string& root);
// Writes the files under `root` (every file when "") as plain files (UTF-8 names, '/' separators) into a new
// folder that replaces the one at `dir`, with the list of what it wrote. Refuses, and leaves it as it is, a
// folder FolderOfOthersProblem finds fault with.
bool WriteFolder(const std::string& dir, const std::vector<GeneratedFile>& files,
                 const std::vector<std::string>& setPaths, const std::string& root, std::string& error);
// Packs the files under `root` (e.g. "RES") into an archive at `archivePath` through a temporary file
// renamed over the old one. Names are stored as Shift-JIS relative to the root.
bool WriteArchive(const std::string& archivePath, const std::vector<GeneratedFile>& files, const std::string& root,
                  std::string& error);

// ---- contact sheets ----------------------------------------------------------------------------------------

class Raster;
// While on, every picture made keeps a small copy for the contact sheets.
void KeepThumbnails(bool on);
void KeepThumbnail(const std::string& path, const Raster& picture);
// One PNG per folder of the set under `dir` ("RES_gra_bg.png"): every kept picture with its name under it.
bool WriteContactSheets(const std::string& dir, std::string& error);
// The name of the sheet a picture of the set appears on.
std::string ContactSheetOf(const std::string& assetPath);

} // namespace datagen
