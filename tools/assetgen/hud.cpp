// Captions, digit fonts, the control help and the HUD pieces. Everything that
// is read is drawn a quarter turn clockwise, to be read with the console held
// turned (its right edge up); numbers stack down the screen.
#include <string>

#include "assets.h"
#include "font.h"

using namespace art;

namespace {

TextStyle captionStyle() {
    TextStyle st;
    st.font = FontSize::Normal5x7;
    st.scale = 2;
    st.top = rgb(255, 255, 255);
    st.bottom = rgb(120, 200, 255);
    st.spacing = 1;
    return st;
}

// A caption turned for reading, centred in a picture of the given size
// (sizes are of the turned picture: `across` columns, `along` rows).
Image turnedCaption(const std::string& text, const TextStyle& st, int across, int along) {
    Image upright(along, across);
    int tw = textWidth(text, st), th = textHeight(st);
    drawText(upright, (along - tw) / 2, (across - th) / 2, text, st);
    return turnClockwise(upright);
}

// Ten digits 0..9 stacked in cells of cellW x cellH (turned), each glyph
// drawn upright for the turned reader.
Image digitStrip(int cellW, int cellH, const TextStyle& st) {
    Image img(cellW, cellH * 10);
    for (int d = 0; d < 10; ++d) {
        Image glyph = turnedCaption(std::string(1, static_cast<char>('0' + d)), st, cellW, cellH);
        img.blit(glyph, 0, d * cellH);
    }
    return img;
}

// Control help: band 0 (rows 0..48) always, band 1 (49..94) normal keys,
// band 2 (95..142) turned keys. Each band is turned; its lines read top to
// bottom for the turned reader, which puts the first line at the right.
Image controlHelp() {
    Image img(20, 143);
    struct Band {
        int first, rows;
        const char* lines[3];
        Rgb colour;
    };
    const Band bands[3] = {
        {0, 49, {"5:COIN", "1:START", "TAB:TURN"}, rgb(255, 230, 120)},
        {49, 46, {"ARROWS:MOVE", "Z:SHOT", "X:BOMB"}, rgb(170, 230, 255)},
        {95, 48, {"TURNED PAD", "Z:SHOT", "X:BOMB"}, rgb(170, 255, 190)},
    };
    TextStyle st;
    st.font = FontSize::Small3x5;
    st.scale = 1;
    st.outlined = true;
    for (const auto& band : bands) {
        st.top = rgb(255, 255, 255);
        st.bottom = band.colour;
        Image upright(band.rows, 20);
        for (int i = 0; i < 3; ++i) {
            std::string line = band.lines[i];
            int tw = textWidth(line, st);
            while (tw > band.rows && !line.empty()) {  // never spill out of the band
                line.pop_back();
                tw = textWidth(line, st);
            }
            drawText(upright, (band.rows - tw) / 2, i * 6, line, st);
        }
        img.blit(turnClockwise(upright), 0, band.first);
    }
    return img;
}

// The hit gauge frame: the bar fills x 4..43, rows 6..12; coloured marks above
// show where it turns yellow (over 10) and green (over 20).
Image hitGaugeFrame() {
    Image img(48, 16);
    const Ramp steel = ramp(rgb(150, 160, 180));
    Pen pen(img);
    pen.rect(1, 4, 46, 14, steel, Shade::Bevel);
    img.fill(4, 6, 43, 12, rgb(20, 18, 34));
    for (int x = 4; x <= 43; ++x) {
        Rgb zone = x <= 13 ? rgb(255, 60, 50) : x <= 23 ? rgb(255, 230, 60) : rgb(70, 240, 90);
        img.set(x, 1, zone);
        img.set(x, 2, scale(zone, 0.7));
    }
    for (int x : {14, 24}) img.set(x, 3, rgb(255, 255, 255));
    outline(img, 0, 0, 48, 16);
    return img;
}

// The boss life frame: top cap rows 0..4, body rows 4..7 (repeated every
// 4 pixels), bottom cap rows 7..11; the bar fills columns 5..10 from row 2
// of the top cap to row 8 of the picture. The body is open in the middle
// so the top cap's bar shows through the first copy drawn over it.
Image bossLifeFrame() {
    Image img(16, 12);
    const Rgb rail = rgb(176, 150, 210), railDark = rgb(96, 70, 130), rivet = rgb(255, 220, 120);
    for (int y = 0; y < 12; ++y) {
        for (int x = 2; x <= 4; ++x) img.set(x, y, x == 2 ? railDark : rail);
        for (int x = 11; x <= 13; ++x) img.set(x, y, x == 13 ? railDark : rail);
        img.set(1, y, kInk);
        img.set(14, y, kInk);
    }
    // Rivets repeat with the body piece.
    img.set(3, 5, rivet);
    img.set(12, 5, rivet);
    for (int x = 1; x <= 14; ++x) {
        img.set(x, 0, kInk);
        img.set(x, 1, x > 1 && x < 14 ? rail : kInk);
        img.set(x, 9, x > 1 && x < 14 ? rail : kInk);
        img.set(x, 10, x > 1 && x < 14 ? railDark : kInk);
        img.set(x, 11, kInk);
    }
    return img;
}

Image restIcon() {
    Image img(12, 9);
    const Ramp hull = ramp(rgb(206, 218, 236));
    const Ramp wing = ramp(rgb(52, 104, 206));
    Pen pen(img);
    pen.poly({{2, 1}, {7, 4}, {2, 8}}, wing, Shade::Bevel);
    pen.ellipse(6, 4.5, 5, 1.7, hull, Shade::Flat);
    pen.dot(8, 4, rgb(90, 224, 255));
    outline(img, 0, 0, 12, 9);
    return img;
}

Image bombIcon() {
    Image img(10, 10);
    const Ramp shell = ramp(rgb(230, 80, 60));
    Pen pen(img);
    pen.poly({{1, 2}, {4, 5}, {1, 8}}, ramp(rgb(150, 160, 180)), Shade::Flat);
    pen.ellipse(5.5, 5, 3.5, 3.2, shell);
    pen.dot(5, 3, rgb(255, 230, 200));
    outline(img, 0, 0, 10, 10);
    return img;
}

}  // namespace

void drawHudPictures(Pictures& pics) {
    TextStyle cap = captionStyle();
    pics.push_back({"font/control.bmp", controlHelp(), 0, 0});
    pics.push_back({"font/credits.bmp", turnedCaption("CREDITS", cap, 16, 86), 0, 0});

    TextStyle small;
    small.font = FontSize::Normal5x7;
    small.top = rgb(255, 255, 255);
    small.bottom = rgb(150, 210, 255);
    pics.push_back({"font/numeral.bmp", digitStrip(10, 10, small), 10, 10});

    TextStyle large = captionStyle();
    large.top = rgb(255, 250, 170);
    large.bottom = rgb(255, 140, 40);
    pics.push_back({"font/large_numeral.bmp", digitStrip(18, 13, large), 18, 13});

    TextStyle loading = cap;
    loading.top = rgb(255, 255, 255);
    loading.bottom = rgb(255, 210, 90);
    pics.push_back({"font/loading.bmp", turnedCaption("LOADING", loading, 16, 86), 0, 0});

    TextStyle hit = cap;
    hit.top = rgb(255, 250, 170);
    hit.bottom = rgb(255, 140, 40);
    pics.push_back({"font/hit.bmp", turnedCaption("HIT", hit, 18, 36), 0, 0});

    TextStyle cont = cap;
    cont.top = rgb(255, 255, 255);
    cont.bottom = rgb(120, 255, 160);
    pics.push_back({"font/continue.bmp", turnedCaption("CONTINUE?", cont, 16, 140), 0, 0});

    TextStyle over = cap;
    over.top = rgb(255, 120, 100);
    over.bottom = rgb(180, 20, 40);
    over.spacing = 2;
    pics.push_back({"font/gameover.bmp", turnedCaption("GAME OVER", over, 18, 132), 0, 0});

    pics.push_back({"sprite/hitgauge.bmp", hitGaugeFrame(), 0, 0});
    pics.push_back({"sprite/rest.bmp", restIcon(), 0, 0});
    pics.push_back({"sprite/bombleft.bmp", bombIcon(), 0, 0});
    pics.push_back({"sprite/bosslife.bmp", bossLifeFrame(), 0, 0});
    pics.push_back({"sprite/dummy.bmp", Image(8, 8), 0, 0});
}
