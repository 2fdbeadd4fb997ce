// The stand-in data set: every asset path the game loads opens through the archive layer and loads with
// the kit loader of its kind at the size and cut the layout table gives; the generator is deterministic
// and fails without harming data already in place.
#include "archive/archive.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ManifestRow {
    std::string path; // UTF-8, '\' separators
    std::string kind;
};

std::vector<ManifestRow> ReadManifest()
{
    std::vector<ManifestRow> rows;
    std::ifstream in(vqtest::DataPath("tools/asset_manifest.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return rows;
}

std::string ToShiftJis(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return utf8;
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    int status;
    std::string output;
};

// Runs the generator with the given arguments (already quoted for the shell), output and errors together.
RunResult RunGenerator(const std::string& args)
{
    const std::string command = std::string("'") + VQ_DATAGEN_EXE + "' " + args + " 2>&1";
    RunResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

std::string Scratch(const std::string& name)
{
    const fs::path dir = vqtest::OutputPath("datagen/" + name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

// The kit started headless in a folder of game data, with the archive settings the game makes at start.
class GameDataTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vqtest::HeadlessTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDir_ = cwd;
        EnterDataDir(VQ_GAME_DATA_DIR);
    }
    void TearDown() override
    {
        EndArchiveLayer();
        ASSERT_EQ(chdir(savedDir_.c_str()), 0);
        vqtest::HeadlessTest::TearDown();
    }
    void EnterDataDir(const std::string& dir)
    {
        EndArchiveLayer();
        ASSERT_EQ(chdir(dir.c_str()), 0) << dir;
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        EnableArchiveLookup(1);
    }

    // Every handle of a strip cut, each its cell's size. Empty string when all is well.
    static std::string CheckStrip(const std::string& path, const AssetImageLayout& l, int cut)
    {
        std::vector<ImageHandle> handles(size_t(l.cells), -1);
        if (LoadImageStripByLayout(path.c_str(), handles.data(), cut) != 0)
            return "strip cut " + std::to_string(cut) + " did not load";
        std::string problem;
        for (int i = 0; i < l.cells; ++i) {
            int w = 0, h = 0;
            if (handles[size_t(i)] < 0 || KitGetImageSize(handles[size_t(i)], &w, &h) != 0 || w != l.cellWidth ||
                h != l.cellHeight)
                problem = "cell " + std::to_string(i) + " of cut " + std::to_string(cut) + " is " + std::to_string(w) +
                          "x" + std::to_string(h);
        }
        for (ImageHandle h : handles) KitDeleteHandle(h);
        return problem;
    }

    // Why the asset does not load as its kind, or "".
    static std::string LoadProblem(const ManifestRow& row)
    {
        const std::string path = ToShiftJis(row.path);
        if (row.kind == "image") {
            const AssetImageLayout* layout = FindAssetImageLayout(path.c_str());
            if (!layout) return "not in the layout table";
            const ImageHandle image = KitLoadImage(path.c_str());
            if (image < 0) return "KitLoadImage failed";
            int w = 0, h = 0;
            KitGetImageSize(image, &w, &h);
            KitDeleteHandle(image);
            if (w != layout->width || h != layout->height)
                return "is " + std::to_string(w) + "x" + std::to_string(h) + ", the table says " +
                       std::to_string(layout->width) + "x" + std::to_string(layout->height);
            for (int cut = 0; const AssetImageLayout* l = FindAssetImageLayout(path.c_str(), cut); ++cut) {
                if (l->cells <= 0) continue;
                if (std::string p = CheckStrip(path, *l, cut); !p.empty()) return p;
            }
            return "";
        }
        if (row.kind == "sound" || row.kind == "music") {
            const SoundHandle sound = KitLoadSound(path.c_str(), 3);
            if (sound < 0) return "KitLoadSound failed";
            KitDeleteHandle(sound);
            return "";
        }
        if (row.kind == "model") {
            const ModelHandle model = KitLoadModel(path.c_str());
            if (model < 0) return "KitLoadModel failed";
            // The X files are posed by their second animation set.
            const bool xfile = row.path.rfind("RES\\TD\\", 0) == 0;
            const int attached = xfile ? KitAttachAnimation(model, 1) : 0;
            KitDeleteModel(model);
            return attached < 0 ? "has no animation set 1" : "";
        }
        if (row.kind == "font") {
            if (GetAssetFileSize(path.c_str()) <= 0) return "cannot be opened";
            return KitAddPrivateFont(path.c_str()) == 0 ? "" : "KitAddPrivateFont failed";
        }
        // Data and text: read whole through the asset file layer, as the game reads them.
        const int64_t size = GetAssetFileSize(path.c_str());
        if (size <= 0) return "cannot be opened";
        const AssetFileHandle file = OpenAssetFile(path.c_str(), 0);
        if (file <= 0) return "OpenAssetFile failed";
        std::string bytes(size_t(size), '\0');
        const int64_t got = ReadAssetFile(bytes.data(), size, file);
        CloseAssetFile(file);
        return got == size ? "" : "short read";
    }

private:
    std::string savedDir_;
};

// ---- the layout table ----------------------------------------------------------------------------------------

TEST(AssetLayouts, EveryCutFitsItsImageAndRowsOfOneImageAgree)
{
    std::map<std::string, std::pair<int, int>> sizes;
    for (int i = 0; i < kAssetImageLayoutCount; ++i) {
        const AssetImageLayout& l = kAssetImageLayouts[i];
        SCOPED_TRACE(l.path);
        EXPECT_GT(l.width, 0);
        EXPECT_GT(l.height, 0);
        if (l.cells > 0) {
            EXPECT_GT(l.perRow, 0);
            EXPECT_GE(l.perRow * l.rows, l.cells);
            EXPECT_LE(l.perRow * l.cellWidth, l.width);
            EXPECT_LE(l.rows * l.cellHeight, l.height);
            EXPECT_GT((l.cells + l.perRow - 1) / l.perRow, l.rows - 1) << "a whole row of the cut is empty";
        } else {
            EXPECT_EQ(l.perRow | l.rows | l.cellWidth | l.cellHeight, 0);
        }
        auto [it, added] = sizes.emplace(l.path, std::make_pair(int(l.width), int(l.height)));
        if (!added) {
            EXPECT_EQ(it->second, std::make_pair(int(l.width), int(l.height))) << "two sizes for one image";
            EXPECT_GT(l.cells, 0) << "a second row must be another cut";
        }
    }
}

TEST(AssetLayouts, LookupIgnoresCaseAndSeparatorAndCountsCuts)
{
    const AssetImageLayout* strip = FindAssetImageLayout("res/SYS/suuji.PNG");
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(strip->path, "RES\\sys\\SUUJI.png");
    EXPECT_EQ(strip->cells, 11);
    EXPECT_EQ(strip->cellWidth, 18);

    // The gauge strip is cut three ways; a fourth cut does not exist.
    const AssetImageLayout* c0 = FindAssetImageLayout("RES\\sys\\crosshair.bmp", 0);
    const AssetImageLayout* c2 = FindAssetImageLayout("RES\\sys\\crosshair.bmp", 2);
    ASSERT_NE(c0, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c0->cells, 17);
    EXPECT_EQ(c2->cellWidth, 16);
    EXPECT_EQ(FindAssetImageLayout("RES\\sys\\crosshair.bmp", 3), nullptr);

    EXPECT_EQ(FindAssetImageLayout("RES\\sys\\SUUJI.pn"), nullptr);
    EXPECT_EQ(FindAssetImageLayout("RES\\sys\\SUUJI.png", -1), nullptr);
    EXPECT_EQ(FindAssetImageLayout(nullptr), nullptr);
    ImageHandle handle = 12345;
    EXPECT_EQ(LoadImageStripByLayout("RES\\gra\\logo\\TITLE.bmp", &handle), -1) << "a whole image is no strip";
    EXPECT_EQ(handle, 12345);
}

TEST(AssetLayouts, TableAndManifestListTheSameImages)
{
    std::set<std::string> manifestImages;
    for (const ManifestRow& row : ReadManifest()) {
        if (row.kind == "image") manifestImages.insert(row.path);
    }
    ASSERT_FALSE(manifestImages.empty()) << "manifest missing: " << vqtest::DataPath("tools/asset_manifest.tsv");
    std::set<std::string> tableImages;
    for (int i = 0; i < kAssetImageLayoutCount; ++i) tableImages.insert(kAssetImageLayouts[i].path);
    for (const std::string& p : manifestImages) EXPECT_TRUE(tableImages.count(p)) << p << " has no layout";
    for (const std::string& p : tableImages) EXPECT_TRUE(manifestImages.count(p)) << p << " is not an asset";
}

// ---- the generated data --------------------------------------------------------------------------------------

TEST_F(GameDataTest, EveryManifestPathLoadsWithItsKitLoader)
{
    const std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_GT(rows.size(), 500u);
    std::string failures;
    int failed = 0;
    for (const ManifestRow& row : rows) {
        const std::string problem = LoadProblem(row);
        if (problem.empty()) continue;
        ++failed;
        failures += "\n  " + row.path + " (" + row.kind + "): " + problem;
    }
    EXPECT_EQ(failed, 0) << failed << " of " << rows.size() << " assets do not load:" << failures;
}

TEST_F(GameDataTest, DataCheckImagesAndStartUpFilesArePresent)
{
    // The four images the front end checks before anything else, then the files read whole.
    for (const char* path :
         {"RES\\gra\\logo\\TITLE.bmp", "RES\\Marker_Velquorine.bmp", "PA090\\090test.bmp", "UDT\\test.bmp"}) {
        const ImageHandle image = KitLoadImage(path);
        EXPECT_GE(image, 0) << path;
        KitDeleteHandle(image);
    }
    const std::string bonus = ToShiftJis("UDT\\おまけ.txt");
    const int64_t size = GetAssetFileSize(bonus.c_str());
    ASSERT_GT(size, 0);
    std::string text(size_t(size), '\0');
    const AssetFileHandle file = OpenAssetFile(bonus.c_str(), 0);
    ASSERT_GT(file, 0);
    EXPECT_EQ(ReadAssetFile(text.data(), size, file), size);
    CloseAssetFile(file);
    EXPECT_EQ(text.rfind(ToShiftJis("おまけ"), 0), 0u) << "the bonus text is Shift-JIS";

    const int64_t fxSize = GetAssetFileSize("RES\\TD\\SkinnedMesh.fx");
    ASSERT_GT(fxSize, 0);
    std::string fx(size_t(fxSize), '\0');
    const AssetFileHandle fxFile = OpenAssetFile("RES\\TD\\SkinnedMesh.fx", 0);
    ASSERT_GT(fxFile, 0);
    ReadAssetFile(fx.data(), fxSize, fxFile);
    CloseAssetFile(fxFile);
    EXPECT_NE(fx.find("lhtDir"), std::string::npos);
    EXPECT_NE(fx.find("mViewProj"), std::string::npos);
}

TEST_F(GameDataTest, NoImageOrStripCellIsBlank)
{
    // Drawn over black with the key, every picture and every cell must leave something on screen: a cut that
    // misses its art shows up here.
    std::string blank;
    auto anyLit = [&](int w, int h) {
        const uint32_t* canvas = KitTestGetCanvas();
        for (int y = 0; y < std::min(h, kKitScreenHeight); ++y) {
            for (int x = 0; x < std::min(w, kKitScreenWidth); ++x) {
                if (canvas[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu) return true;
            }
        }
        return false;
    };
    for (int i = 0; i < kAssetImageLayoutCount; ++i) {
        const AssetImageLayout& l = kAssetImageLayouts[i];
        if (l.cells == 0) {
            const ImageHandle image = KitLoadImage(l.path);
            KitSetDrawBlendMode(BlendModeNone, 255);
            KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, KitPackColor(0, 0, 0), 1);
            KitDrawImage(0, 0, image, 1);
            if (image < 0 || !anyLit(l.width, l.height)) blank += std::string("\n  ") + l.path;
            KitDeleteHandle(image);
            continue;
        }
        std::vector<ImageHandle> handles(size_t(l.cells), -1);
        const int cut = int(&l - FindAssetImageLayout(l.path, 0));
        LoadImageStripByLayout(l.path, handles.data(), cut);
        for (int c = 0; c < l.cells; ++c) {
            KitSetDrawBlendMode(BlendModeNone, 255);
            KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, KitPackColor(0, 0, 0), 1);
            KitDrawImage(0, 0, handles[size_t(c)], 1);
            if (handles[size_t(c)] < 0 || !anyLit(l.cellWidth, l.cellHeight))
                blank += std::string("\n  ") + l.path + " cell " + std::to_string(c);
        }
        for (ImageHandle h : handles) KitDeleteHandle(h);
    }
    EXPECT_TRUE(blank.empty()) << "blank pictures:" << blank;
}

TEST_F(GameDataTest, UdtAndPa090ServeFromPlainFolders)
{
    const std::string dir = Scratch("folders");
    const RunResult run = RunGenerator("--out '" + dir + "' --folders --only 'UDT\\' --only 'PA090\\'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(fs::path(dir) / "UDT"));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "UDT.vud"));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "RES.vud")) << "a partial run leaves the other roots alone";
    EXPECT_TRUE(fs::exists(fs::path(dir) / "UDT" / "おまけ.txt")) << "plain files carry UTF-8 names";

    EnterDataDir(dir);
    for (const ManifestRow& row : ReadManifest()) {
        if (row.path.rfind("RES\\", 0) == 0) continue;
        EXPECT_EQ(LoadProblem(row), "") << row.path;
    }
}

// Decodes an Ogg file read whole through the asset layer to mono float samples.
struct MemoryOgg {
    std::string bytes;
    size_t at = 0;
};

size_t ReadMemoryOgg(void* out, size_t size, size_t count, void* source)
{
    auto* m = static_cast<MemoryOgg*>(source);
    const size_t n = std::min(size * count, m->bytes.size() - m->at);
    std::memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

bool DecodeAssetOgg(const char* path, std::vector<float>& samples, int& rate)
{
    MemoryOgg source;
    const int64_t size = GetAssetFileSize(path);
    if (size <= 0) return false;
    source.bytes.resize(size_t(size));
    const AssetFileHandle file = OpenAssetFile(path, 0);
    if (file <= 0) return false;
    const bool whole = ReadAssetFile(source.bytes.data(), size, file) == size;
    CloseAssetFile(file);
    if (!whole) return false;
    OggVorbis_File vf;
    const ov_callbacks callbacks{ReadMemoryOgg, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return false;
    rate = int(ov_info(&vf, -1)->rate);
    const int channels = ov_info(&vf, -1)->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) samples.push_back(pcm[0][i]);
    }
    ov_clear(&vf);
    return channels >= 1 && !samples.empty();
}

// The loudest sample in [fromMs, toMs).
double Peak(const std::vector<float>& s, int rate, int fromMs, int toMs)
{
    double peak = 0;
    for (int64_t i = int64_t(fromMs) * rate / 1000; i < int64_t(toMs) * rate / 1000 && i < int64_t(s.size()); ++i)
        if (i >= 0) peak = std::max(peak, double(std::fabs(s[size_t(i)])));
    return peak;
}

TEST_F(GameDataTest, MusicIsLongEnoughAndTicksAtItsLoopPoints)
{
    // Loop points as the stage table sets them: a tick starts at the loop-back point and ends at the loop end,
    // over music quiet enough that both stand out.
    struct Loop {
        const char* path;
        int backMs, endMs;
    };
    for (const Loop& loop : {Loop{"RES\\BGM\\fire.ogg", 1460, 77860}, Loop{"RES\\BGM\\taiji.ogg", 104874, 213044},
                             Loop{"RES\\BGM\\Galaxy_loop.ogg", 112, 108912}}) {
        SCOPED_TRACE(loop.path);
        std::vector<float> samples;
        int rate = 0;
        ASSERT_TRUE(DecodeAssetOgg(loop.path, samples, rate));
        EXPECT_GE(int64_t(samples.size()) * 1000 / rate, loop.endMs) << "shorter than its loop end";
        const double quiet = Peak(samples, rate, loop.backMs + 200, loop.backMs + 2000);
        EXPECT_LT(quiet, 0.3);
        EXPECT_GT(Peak(samples, rate, loop.backMs, loop.backMs + 30), quiet + 0.2) << "no tick at the loop-back point";
        EXPECT_LT(Peak(samples, rate, loop.backMs - 100, loop.backMs - 5), quiet + 0.05) << "the tick starts early";
        EXPECT_GT(Peak(samples, rate, loop.endMs - 40, loop.endMs), quiet + 0.2) << "no tick before the loop end";
    }
}

// ---- what players see ----------------------------------------------------------------------------------------

struct Rgb8 {
    int r, g, b;
};

Rgb8 Unpack(uint32_t p)
{
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

double Luma(Rgb8 c)
{
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// The picture (or the top-left 800x600 of it) as the game shows it over a plain colour.
std::vector<uint32_t> ShownOver(ImageHandle image, int w, int h, uint32_t under)
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, under, 1);
    KitDrawImage(0, 0, image, 1);
    std::vector<uint32_t> px;
    const uint32_t* canvas = KitTestGetCanvas();
    for (int y = 0; y < std::min(h, kKitScreenHeight); ++y)
        for (int x = 0; x < std::min(w, kKitScreenWidth); ++x)
            px.push_back(canvas[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu);
    return px;
}

// A strip cell over a plain colour.
std::vector<uint32_t> CellOver(const char* path, int cell, uint32_t under, int& w, int& h)
{
    const AssetImageLayout* l = FindAssetImageLayout(path);
    EXPECT_NE(l, nullptr) << path;
    if (!l) return {};
    std::vector<ImageHandle> handles(size_t(std::max(1, int(l->cells))), -1);
    if (l->cells > 0) {
        LoadImageStripByLayout(path, handles.data(), 0);
        w = l->cellWidth, h = l->cellHeight;
    } else {
        handles[0] = KitLoadImage(path);
        w = l->width, h = l->height;
    }
    std::vector<uint32_t> px = ShownOver(handles[size_t(cell)], w, h, under);
    for (ImageHandle handle : handles) KitDeleteHandle(handle);
    return px;
}

// The mean colour of what the picture leaves over `under`.
Rgb8 MeanOfArt(const std::vector<uint32_t>& px, uint32_t under)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (uint32_t p : px) {
        if (p == under) continue;
        const Rgb8 c = Unpack(p);
        r += c.r, g += c.g, b += c.b, ++n;
    }
    return n ? Rgb8{int(r / n), int(g / n), int(b / n)} : Rgb8{0, 0, 0};
}

TEST_F(GameDataTest, PlayBackgroundsCarryNoGridLines)
{
    // A grid shows as 1-pixel lines every 100 pixels that stand out from both neighbours all along (an edge
    // between a shelf and the books above it is a step, not a line, and does not count).
    for (const char* path : {"RES\\gra\\bg\\caveBack.png", "RES\\gra\\bg\\yamiworld.png", "RES\\gra\\bg\\BG_hon.png",
                             "RES\\gra\\bg\\soar.png", "UDT\\bg\\yougan_pre.png", "RES\\gra\\bg\\caveiwa.png",
                             "RES\\gra\\bg\\caveiwa_green.png", "RES\\gra\\bg\\cloud_purple.png",
                             "RES\\gra\\bg\\cloud_white.png"}) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = CellOver(path, 0, KitPackColor(0, 0, 0), w, h);
        w = std::min(w, kKitScreenWidth), h = std::min(h, kKitScreenHeight);
        auto at = [&](int x, int y) { return Luma(Unpack(px[size_t(y) * size_t(w) + size_t(x)])); };
        // How far a pixel stands out from both neighbours on the same side; 0 on a slope or a step.
        auto ridge = [](double p, double a, double b) {
            return (p - a) * (p - b) > 0 ? std::min(std::fabs(p - a), std::fabs(p - b)) : 0.0;
        };
        for (int x = 100; x < w - 1; x += 100) {
            double line = 0;
            for (int y = 0; y < h; ++y) line += ridge(at(x, y), at(x - 1, y), at(x + 1, y));
            EXPECT_LT(line / h, 4.0) << path << " column " << x;
        }
        for (int y = 100; y < h - 1; y += 100) {
            double line = 0;
            for (int x = 0; x < w; ++x) line += ridge(at(x, y), at(x, y - 1), at(x, y + 1));
            EXPECT_LT(line / w, 4.0) << path << " row " << y;
        }
    }
}

TEST_F(GameDataTest, FramePanelsAreLightEnoughForBlackDigits)
{
    for (const char* path : {"RES\\gra\\bg\\wak01.png", "RES\\gra\\bg\\wak02.png", "RES\\gra\\bg\\wak03.png",
                             "RES\\gra\\bg\\wak04.png"}) {
        int w = 0, h = 0;
        const Rgb8 mean = MeanOfArt(CellOver(path, 0, KitPackColor(255, 0, 255), w, h), KitPackColor(255, 0, 255));
        EXPECT_GT(Luma(mean), 128) << path;
    }
}

TEST_F(GameDataTest, PlayersAreMagentaAndOutlinedEnemiesCool)
{
    const uint32_t under = KitPackColor(255, 0, 255);
    for (const char* path : {"RES\\gra\\player\\Ls_Roll.png", "RES\\gra\\player\\Li_stand_body.png",
                             "RES\\gra\\player\\Colo_standBODY.png", "RES\\gra\\player\\R_stand_leg.png"}) {
        int w = 0, h = 0;
        // Colour judged over black, so the magenta used to find the edges does not tint it.
        const Rgb8 mean = MeanOfArt(CellOver(path, 0, KitPackColor(0, 0, 0), w, h), KitPackColor(0, 0, 0));
        // Magenta: red and blue both well over green, a hue no enemy (cool), enemy shot (orange) or player
        // shot (aqua) shares.
        EXPECT_GT(mean.r - mean.g, 40) << path << " is not magenta";
        EXPECT_GT(mean.b - mean.g, 40) << path << " is not magenta";
        const std::vector<uint32_t> px = CellOver(path, 0, under, w, h);
        // Where the figure meets the background, the edge is dark.
        int edge = 0, dark = 0;
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                if (px[i] == under) continue;
                if (px[i - 1] != under && px[i + 1] != under && px[i - size_t(w)] != under && px[i + size_t(w)] != under)
                    continue;
                ++edge;
                // Anti-aliased edges mix with the magenta under them: judge by the green channel.
                if (Unpack(px[i]).g < 80) ++dark;
            }
        }
        ASSERT_GT(edge, 0) << path;
        EXPECT_GT(double(dark) / edge, 0.8) << path << " has no dark outline";
    }
    for (const char* path : {"RES\\gra\\enemy01.png", "RES\\gra\\enemy03.png"}) {
        int w = 0, h = 0;
        const Rgb8 mean = MeanOfArt(CellOver(path, 0, KitPackColor(0, 0, 0), w, h), KitPackColor(0, 0, 0));
        EXPECT_GT(mean.b - mean.r, 20) << path << " is not cool";
    }
}

TEST_F(GameDataTest, GroundsUnderTheHudAndTheCreditsBackdropStayDark)
{
    // The HUD's green and white labels sit over the play field, and the credits' white lines over their
    // backdrop under a half-white veil: each picture must stay darker than those letters by a wide margin.
    struct Case {
        const char* path;
        double maxMean;
    };
    for (const Case& c : {Case{"RES\\gra\\bg\\syouji02.png", 95}, Case{"RES\\gra\\bg\\syouji02_b.png", 95},
                          Case{"RES\\gra\\bg\\soar.png", 95}, Case{"RES\\gra\\bg\\caveBack.png", 95},
                          Case{"PA090\\endingEND.png", 50}}) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = CellOver(c.path, 0, KitPackColor(0, 0, 0), w, h);
        int bright = 0;
        for (uint32_t p : px) bright += Luma(Unpack(p)) > 170;
        // The mean of what the picture paints (its clear margins left out).
        EXPECT_LT(Luma(MeanOfArt(px, KitPackColor(0, 0, 0))), c.maxMean) << c.path;
        EXPECT_LT(double(bright) / double(px.size()), 0.02) << c.path << " has light patches";
    }
}

TEST_F(GameDataTest, EnemyShotsAreWarmAndBrightPlayerShotsAnotherHue)
{
    const uint32_t under = KitPackColor(0, 0, 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> enemy = CellOver("RES\\gra\\shot02.png", 0, under, w, h);
    ASSERT_EQ(h, 3);
    const Rgb8 edge = Unpack(enemy[size_t(0) * size_t(w) + 30]), core = Unpack(enemy[size_t(1) * size_t(w) + 30]);
    EXPECT_GT(edge.r, edge.g + 60) << "the edge is not warm";
    EXPECT_GT(edge.g, edge.b);
    EXPECT_GT(Luma(core), 170) << "the core is not bright";
    EXPECT_GT(core.r, core.b);
    for (const char* path : {"RES\\gra\\ji_shot01.png", "RES\\gra\\ji_shot03.png", "RES\\gra\\ji_shot08.png"}) {
        const Rgb8 mean = MeanOfArt(CellOver(path, 0, under, w, h), under);
        EXPECT_GT(mean.b, mean.r + 40) << path << " shares the enemies' warm hue";
    }
}


TEST_F(GameDataTest, WeaponPanelPicturesLeaveClearWhatTheHudShowsThroughThem)
{
    // Where the panel subtracts the rounds' figure (two 3x5 digits, 2 px either side of its x) from the frame
    // beneath: the HMG's frame lies at (x, y + 1) under the figure at (x + 52, y + 2), the flak's at (x, y) under
    // (x + 56, y + 2), the four-barrel gun at (x + 31, y + 1) under (x + 52, y + 2). The HMG's round strip is
    // drawn whole at rest, so nothing may reach past its 58-px frame into the play area. The reload marks lie
    // over a frame, which must show round them; the cylinder turns, so its corners stay clear.
    struct Clear {
        const char* path;
        int cell, x, y, w, h;
    };
    std::vector<Clear> cases;
    for (int cell : {0, 1}) {
        cases.push_back({"RES\\sys\\Bullet_HMG2.png", cell, 50, 1, 7, 5});
        cases.push_back({"RES\\sys\\Bullet_FlaKwak.png", cell, 54, 2, 7, 5});
        cases.push_back({"RES\\sys\\Bullet_wakX.bmp", cell, 19, 1, 7, 5});
    }
    cases.push_back({"RES\\sys\\Bullet_HMG1.png", 0, 58, 0, 64, 10});
    for (const char* mark : {"RES\\sys\\Bullet_reload.png", "RES\\sys\\Bullet_smgReload.png",
                             "RES\\sys\\Bullet_shotReload.png"}) {
        cases.push_back({mark, 0, 0, 0, 44, 3});
        cases.push_back({mark, 0, 0, 41, 44, 3});
        cases.push_back({mark, 0, 0, 0, 3, 44});
        cases.push_back({mark, 0, 41, 0, 3, 44});
    }
    for (int corner = 0; corner < 4; ++corner)
        cases.push_back({"RES\\sys\\Bullet_PythonSilinder.png", 0, corner % 2 * 31, corner / 2 * 31, 5, 5});

    const uint32_t under = KitPackColor(255, 0, 255);
    for (const Clear& c : cases) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = CellOver(c.path, c.cell, under, w, h);
        ASSERT_FALSE(px.empty()) << c.path;
        int painted = 0;
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) painted += px[size_t(y) * size_t(w) + size_t(x)] != under;
        EXPECT_EQ(painted, 0) << c.path << " cell " << c.cell << " paints " << painted << " pixels in " << c.w << "x"
                              << c.h << " at " << c.x << "," << c.y;
    }

    // The rifle's round is drawn over the empty rifle: it must leave most of it to show.
    int w = 0, h = 0;
    const std::vector<uint32_t> round = CellOver("RES\\sys\\Bullet_rifle.png", 0, under, w, h);
    const std::vector<uint32_t> rifle = CellOver("RES\\sys\\Bullet_rifle.png", 1, under, w, h);
    const auto clear = [&](const std::vector<uint32_t>& px) { return std::count(px.begin(), px.end(), under); };
    EXPECT_GT(clear(round), long(round.size()) * 3 / 4);
    EXPECT_LT(clear(rifle), clear(round)) << "the empty rifle is the larger picture";

    // A part charge of the LAY launcher is the bar cut from its left: every column carries charge, so the part
    // shown grows with every unit.
    const std::vector<uint32_t> bar = CellOver("RES\\sys\\ammo\\Bullet_LAY.png", 0, under, w, h);
    for (int x = 0; x < w; ++x) {
        int lit = 0;
        for (int y = 0; y < h; ++y) lit += bar[size_t(y) * size_t(w) + size_t(x)] != under;
        EXPECT_GE(lit, h - 2) << "column " << x << " of the LAY bar";
    }
}


// The canvas as a copy, without its alpha byte.
std::vector<uint32_t> CanvasCopy()
{
    const uint32_t* canvas = KitTestGetCanvas();
    std::vector<uint32_t> px(canvas, canvas + size_t(kKitScreenWidth) * kKitScreenHeight);
    for (uint32_t& p : px) p &= 0xFFFFFFu;
    return px;
}

void ClearCanvas(uint32_t colour)
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, colour, 1);
}

TEST_F(GameDataTest, MagicCirclesLeaveWhatStandsInThemInSight)
{
    // A portal's circle opens at size 3 and settles at size 1, at full opacity, about the point the player and
    // the arriving unit stand on: drawn over black and over white, how far each pixel moves between the two
    // is how much of what lies under it still shows.
    LoadAllModels();
    gCameraZoom = 1.0;
    for (int variant : {0, 1}) {
        for (double size : {3.0, 1.0}) {
            SCOPED_TRACE("variant " + std::to_string(variant) + " size " + std::to_string(size));
            ClearCanvas(KitPackColor(0, 0, 0));
            DrawMagicCircleModel(variant, 400, 1.0, 300, size);
            const std::vector<uint32_t> overBlack = CanvasCopy();
            ClearCanvas(KitPackColor(255, 255, 255));
            DrawMagicCircleModel(variant, 400, 1.0, 300, size);
            const std::vector<uint32_t> overWhite = CanvasCopy();
            int drawn = 0, hidden = 0;
            double least = 1.0, leastAtCentre = 1.0;
            for (size_t i = 0; i < overBlack.size(); ++i) {
                const Rgb8 b = Unpack(overBlack[i]), w = Unpack(overWhite[i]);
                const double shows = std::min({w.r - b.r, w.g - b.g, w.b - b.b}) / 255.0;
                drawn += overBlack[i] != 0;
                hidden += shows < 0.4;
                least = std::min(least, shows);
                const int x = int(i % kKitScreenWidth), y = int(i / kKitScreenWidth);
                if (std::hypot(x - 400, y - 300) <= 16) leastAtCentre = std::min(leastAtCentre, shows);
            }
            EXPECT_GT(drawn, 4000) << "the circle shows";
            EXPECT_GT(least, 0.2) << "a part of the circle is solid";
            // Only a few lines' worth of the screen, under a twentieth, shows less than 40 % of what lies beneath.
            EXPECT_LT(hidden, kKitScreenWidth * kKitScreenHeight / 20) << hidden << " pixels mostly hidden";
            EXPECT_GT(leastAtCentre, 0.95) << "the ship at the centre is covered";
        }
    }
    FreeAllModels();
}

// Where the hint text lies (the hint table's text and icon places; the icon sits at y - 10), drawn white with its
// shadow over black, and the hint icon added at its place: no pixel of the icon may fall on a letter.
TEST_F(GameDataTest, HintIconLeavesTheHintTextClear)
{
    CreateMenuFonts();
    const ImageHandle icon = KitLoadImage("UDT\\tutoliMOJI.bmp");
    ASSERT_GT(icon, 0);
    struct Case {
        const char* text;
        int textX, iconX;
    };
    for (const Case& c : {Case{"宝箱の破壊は", 300, 294}, Case{"マウスの方向に　　　で急加速", 280, 264},
                          Case{"で全体マップを開き、敵を探す", 300, 254}, Case{"ミサイルロックオン完了", 290, 284},
                          Case{"(長押し)はシールドによる体当たり攻撃", 270, 224},
                          Case{"マウスが近い。　　　は剣攻撃となる", 250, 244},
                          Case{"で エイムアシストをしながら", 300, 254}, Case{"シールドがつかんだものは", 280, 274},
                          Case{"赤い光点", 410, 404}}) {
        const std::string text = ToShiftJis(c.text);
        const int y = 330;
        ClearCanvas(0);
        KitDrawScaledText(c.textX + 1, y + 1, 1.0, 0.6, text.c_str(), KitPackColor(255, 255, 255), gMenuFont20);
        KitDrawScaledText(c.textX, y, 1.0, 0.6, text.c_str(), KitPackColor(255, 255, 255), gMenuFont20);
        const std::vector<uint32_t> letters = CanvasCopy();
        ClearCanvas(0);
        KitSetDrawBlendMode(BlendModeAdd, 255);
        KitDrawImage(c.iconX, y - 10, icon, 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
        const std::vector<uint32_t> mark = CanvasCopy();
        int lit = 0, covered = 0;
        for (size_t i = 0; i < mark.size(); ++i) {
            lit += mark[i] != 0;
            covered += mark[i] != 0 && letters[i] != 0;
        }
        EXPECT_GT(lit, 40) << c.text << ": the icon shows";
        EXPECT_EQ(covered, 0) << c.text << ": the icon lies on " << covered << " pixels of the letters";
    }
    KitDeleteHandle(icon);
}

// A perk's row: its icon at (600, y), its name from (602, y) in the 12-pixel menu font, drawn over the icon.
TEST_F(GameDataTest, PerkIconsLeaveTheirNamesClear)
{
    CreateMenuFonts();
    const char* const names[] = {"LR-Missile",      "Earth Armour",   "Sibylla of Emperor", "Alchemist",
                                 "Eye of Gorgon",   "Limited World",  "Dragoon Pz.Lay",     "Terror in Depth",
                                 "Healer",          "Imperators Feast", "Pyromancer",       "SuperNova",
                                 "Radius",          "HE.A.T.ammo",    "Cluster Flare"};
    ImageHandle icons[16];
    ASSERT_EQ(LoadImageStripByLayout("UDT\\ammo\\TITLEperk.png", icons, 0), 0);
    std::set<uint32_t> colours;
    for (int perk = 0; perk < 15; ++perk) {
        const int y = 360;
        ClearCanvas(0);
        KitDrawText(602, y, names[perk], KitPackColor(255, 255, 255), gMenuFont12);
        const std::vector<uint32_t> letters = CanvasCopy();
        ClearCanvas(0);
        KitDrawImage(600, y, icons[perk], 1);
        const std::vector<uint32_t> mark = CanvasCopy();
        int lit = 0, covered = 0;
        for (size_t i = 0; i < mark.size(); ++i) {
            lit += mark[i] != 0;
            covered += mark[i] != 0 && letters[i] != 0;
        }
        EXPECT_GE(lit, 16) << names[perk] << ": the icon shows";
        EXPECT_EQ(covered, 0) << names[perk] << ": the icon lies on " << covered << " pixels of the name";
        colours.insert(mark[size_t(y + 8) * kKitScreenWidth + 600]);
    }
    EXPECT_EQ(colours.size(), 15u) << "each perk has a colour of its own";
    for (ImageHandle h : icons) KitDeleteHandle(h);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double RelativeLuminance(Rgb8 c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double ContrastRatio(Rgb8 a, Rgb8 b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(GameDataTest, CreditsBackdropUnderItsVeilGivesTheWhiteRowsTheirBestContrast)
{
    // The roll lays white at alpha 128 over its picture and writes white rows on that: even over black the
    // veil leaves white letters only 3.95:1, so the picture must take as little as it can from that.
    const ImageHandle backdrop = KitLoadImage("PA090\\endingEND.png");
    ASSERT_GT(backdrop, 0);
    ClearCanvas(0);
    KitDrawImage(0, 0, backdrop, 0);
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, KitPackColor(255, 255, 255), 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    const std::vector<uint32_t> px = CanvasCopy();
    KitDeleteHandle(backdrop);
    // Where the rows stand: from the header at y 40 to the last provider at y 540 and its letters below.
    int weak = 0, counted = 0;
    for (int y = 40; y < 580; ++y)
        for (int x = 100; x < 700; ++x, ++counted)
            weak += ContrastRatio(Unpack(px[size_t(y) * kKitScreenWidth + size_t(x)]), {255, 255, 255}) < 3.8;
    EXPECT_LT(weak, counted / 200) << weak << " of " << counted << " pixels give white rows less than 3.8:1";
}

// ---- the generator -------------------------------------------------------------------------------------------

TEST(Datagen, BuildWritesAContactSheetPerFolder)
{
    std::set<std::string> folders;
    for (const ManifestRow& row : ReadManifest()) {
        if (row.kind != "image") continue;
        std::string folder = row.path.substr(0, row.path.find_last_of('\\'));
        std::replace(folder.begin(), folder.end(), '\\', '_');
        folders.insert(folder);
    }
    ASSERT_FALSE(folders.empty());
    for (const std::string& folder : folders) {
        const std::string bytes = ReadBytes(fs::path(VQ_CONTACT_SHEET_DIR) / (folder + ".png"));
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << folder;
    }
}

TEST(Datagen, LabelledArtOnlyOnRequest)
{
    // The labelled variant changes the picture; the build's data was made without it.
    const std::string dir = Scratch("labelled");
    const RunResult run = RunGenerator("--out '" + dir + "/out' --staging '" + dir + "/staging' --only " +
                                       "'RES\\gra\\bg\\caveBack.png' --labels");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string labelled = ReadBytes(fs::path(dir) / "staging/RES/gra/bg/caveBack.png");
    const std::string plain = ReadBytes(fs::path(VQ_STAGING_DIR) / "RES/gra/bg/caveBack.png");
    ASSERT_FALSE(labelled.empty());
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(labelled, plain);
}

TEST(Datagen, SecondRunGivesTheSameBytes)
{
    // The build made the data once; a fresh run must reproduce it byte for byte.
    const std::string dir = Scratch("again");
    const RunResult run = RunGenerator("--out '" + dir + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"}) {
        const std::string first = ReadBytes(fs::path(VQ_GAME_DATA_DIR) / archive);
        const std::string second = ReadBytes(fs::path(dir) / archive);
        ASSERT_FALSE(first.empty()) << archive;
        EXPECT_TRUE(first == second) << archive << " differs between runs (" << first.size() << " and " << second.size()
                                     << " bytes)";
    }
}

TEST(Datagen, FailureNamesTheAssetAndLeavesOldDataAlone)
{
    const std::string dir = Scratch("broken");
    const fs::path res = fs::path(dir) / "RES.vud";
    {
        std::ofstream(res, std::ios::binary) << "the archive of an earlier, good run";
    }

    const RunResult broken = RunGenerator("--out '" + dir + "' --only 'RES\\se\\' --break 'RES\\se\\OK.wav'");
    EXPECT_NE(broken.status, 0);
    EXPECT_NE(broken.output.find("RES\\se\\OK.wav"), std::string::npos) << broken.output;
    EXPECT_EQ(ReadBytes(res), "the archive of an earlier, good run");
    size_t entries = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing else may be left behind";

    // A font that is no font stops the run before anything is made.
    const RunResult badFont =
        RunGenerator("--out '" + dir + "' --font '" + vqtest::DataPath("tools/asset_manifest.tsv") + "'");
    EXPECT_NE(badFont.status, 0);
    EXPECT_NE(badFont.output.find("font"), std::string::npos) << badFont.output;
    EXPECT_EQ(ReadBytes(res), "the archive of an earlier, good run");

    // An output path that is a file.
    const RunResult badOut = RunGenerator("--out '" + res.string() + "' --only 'UDT\\test.bmp'");
    EXPECT_NE(badOut.status, 0) << badOut.output;
    EXPECT_EQ(ReadBytes(res), "the archive of an earlier, good run");
}

} // namespace
