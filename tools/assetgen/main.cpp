// Arcwing's asset generator: draws every picture and synthesises every sound
// the game reads, and writes them below an output folder.
//
//   assetgen OUTDIR                       write the asset tree
//   assetgen --contact-sheet FILE.png     one labelled sheet of every sprite and cell
//   assetgen --panoramas FILE.png         both stages' scenery, stitched, for review
//   assetgen --icons DIR                  the desktop icon at every size, in a hicolor tree
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets.h"
#include "font.h"
#include "writers.h"

using namespace art;

void addWithFlash(Pictures& pics, const std::string& stem, const Image& img, int cellW, int cellH) {
    pics.push_back({stem + ".bmp", img, cellW, cellH});
    pics.push_back({stem + "-f.bmp", flash(img), cellW, cellH});
}

namespace {

Pictures allPictures() {
    Pictures pics;
    drawHudPictures(pics);
    drawPlayerAndEffects(pics);
    drawEnemies(pics);
    drawBosses(pics);
    drawScenery(pics);
    drawArcadePictures(pics);
    return pics;
}

bool isScenery(const Picture& p) {
    return p.path.rfind("bg/", 0) == 0 || p.path == "title.png";
}

bool writeTree(const std::string& dir) {
    bool ok = true;
    for (const Picture& p : allPictures()) {
        std::string path = dir + "/" + p.path;
        bool isPng = p.path.size() > 4 && p.path.substr(p.path.size() - 4) == ".png";
        bool written = isPng ? out::savePng(path, p.img) : out::saveBmp(path, p.img);
        if (!written) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    for (const Sound& s : makeSounds()) {
        std::string path = dir + "/" + s.path;
        if (!out::saveWav(path, s.samples)) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

// Every sprite on a neutral checker (the transparent colour shows as the
// checker), labelled, with cell boundaries marked by ticks on the left.
Image contactSheet() {
    Pictures pics = allPictures();
    const int width = 1100, pad = 10;
    TextStyle label;
    label.font = FontSize::Small3x5;
    label.top = rgb(255, 255, 255);
    label.bottom = rgb(200, 220, 255);
    struct Placed {
        const Picture* p;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = pad, y = pad, rowH = 0;
    for (const Picture& p : pics) {
        if (isScenery(p) && p.path != "title.png")
            continue;
        std::string name = p.path;
        int w = std::max(p.img.w + 4, textWidth(name, label)) + pad;
        if (x + w > width) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        placed.push_back({&p, x, y});
        x += w;
        rowH = std::max(rowH, p.img.h + 10);
    }
    Image sheet(width, y + rowH + pad, rgb(40, 40, 48));
    for (const Placed& pl : placed) {
        std::string name = pl.p->path;
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        drawText(sheet, pl.x, pl.y, name, label);
        const Image& img = pl.p->img;
        int ox = pl.x + 4, oy = pl.y + 9;
        for (int j = 0; j < img.h; ++j)
            for (int i = 0; i < img.w; ++i) {
                Rgb c = img.get(i, j);
                if (c == kKey)
                    c = ((i / 4 + j / 4) % 2) ? rgb(96, 96, 104) : rgb(124, 124, 132);
                sheet.set(ox + i, oy + j, c);
            }
        if (pl.p->cellH > 0 && !pl.p->grid4)
            for (int j = 0; j < img.h; j += pl.p->cellH)
                sheet.fill(ox - 3, oy + j, ox - 2, oy + j, rgb(255, 200, 0));
        if (pl.p->grid4)
            for (int k = 0; k < 4; ++k) {
                sheet.fill(ox - 3, oy + k * pl.p->cellH, ox - 2, oy + k * pl.p->cellH,
                           rgb(255, 200, 0));
                sheet.fill(ox + k * pl.p->cellW, oy - 2, ox + k * pl.p->cellW, oy - 1,
                           rgb(255, 200, 0));
            }
    }
    return scaleUp(sheet, 2);
}

// Both panoramas one above the other, each followed by two more copies of
// its last slice, the way the view runs on over it.
Image panoramaSheet() {
    std::vector<Image> pano = panoramas();
    int w = 0;
    for (const Image& p : pano) w = std::max(w, p.w + 2 * 205);
    Image sheet(w, static_cast<int>(pano.size()) * 250, rgb(0, 0, 0));
    for (std::size_t i = 0; i < pano.size(); ++i) {
        const Image& p = pano[i];
        int y = static_cast<int>(i) * 250;
        sheet.blit(p, 0, y, false);
        Image last = p.crop(p.w - 205, 0, 205, 240);
        sheet.blit(last, p.w, y, false);
        sheet.blit(last, p.w + 205, y, false);
    }
    return sheet;
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen OUTDIR\n"
                 "       assetgen --contact-sheet FILE.png [OUTDIR]\n"
                 "       assetgen --panoramas FILE.png\n"
                 "       assetgen --icons DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string first = argv[1];
    if (first == "--contact-sheet" || first == "--panoramas") {
        if (argc < 3)
            return usage();
        Image sheet = first == "--contact-sheet" ? contactSheet() : panoramaSheet();
        if (!out::savePng(argv[2], sheet)) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
            return 1;
        }
        if (first == "--contact-sheet" && argc >= 4)
            return writeTree(argv[3]) ? 0 : 1;
        return 0;
    }
    if (first == "--icons") {
        if (argc != 3)
            return usage();
        return writeIcons(argv[2]) ? 0 : 1;
    }
    if (argc != 2 || first.rfind("--", 0) == 0)
        return usage();
    return writeTree(first) ? 0 : 1;
}
