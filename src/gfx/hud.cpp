// HUD and screens.
#include "gfx/hud.h"

#include <cmath>

#include "shell/game_state.h"

namespace arcwing {
namespace {

// Screen layout, in pixels.
inline constexpr int kCreditsCaptionX = 12, kCreditsCaptionY = 65;
inline constexpr int kCreditDigitX = 12, kCreditDigitY = 165;
inline constexpr int kControlX = 300, kControlHeadY = 12, kControlBandY = 69;
inline constexpr int kLoadingX = 12, kLoadingY = 130;
inline constexpr int kGameOverX = 151, kGameOverY = 54;
inline constexpr int kRestX = 304, kRestY = 16, kRestStep = 10;
inline constexpr int kBombX = 7, kBombY = 12, kBombStep = 12;
inline constexpr int kGaugeFrameX = 252, kGaugeFrameY = 12;
inline constexpr int kGaugeBarX = 256, kGaugeBarY = 18, kGaugeBarHeight = 7;
inline constexpr int kHitDigitsX = 260, kHitCaptionY = 83;
inline constexpr int kScoreX = 305, kScoreUnitsY = 225;
inline constexpr int kContinueCaptionX = 170, kContinueCaptionY = 50;
inline constexpr int kContinueDigitX = 150, kContinueDigitY = 113;
inline constexpr int kLifeFrameX = 285, kLifeFrameTop = 33, kLifeFrameBottom = 213;
// A full bar covers rows 35 to 214, and the frame around it runs from row 33 to row 217. The 180
// is also the scale bossLifeBarHeight works in, so bar and frame have to change together.
inline constexpr int kLifeBarX = 290, kLifeBarY = 35, kLifeBarWidth = 6, kLifeBarFull = 180;

inline constexpr int kSmallDigit = 10;  // 10 x 10 cells
inline constexpr int kLargeDigitWidth = 18, kLargeDigitHeight = 13;

// The three bands of the control help: the heading, then the normal or the turned layout.
struct Band {
    int top, height;
};
inline constexpr Band kControlHead{0, 49};
// Indexed by turnedControls: rows 49 to 94 of the picture for the normal layout, rows 95 to 142
// for the turned one. The bands touch, so changing one height moves the tops after it.
inline constexpr std::array<Band, 2> kControlLayouts{{{49, 46}, {95, 48}}};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kLifeColour{48, 224, 64};

// Credit counts use the font's full width; score digits a 10-pixel-wide cell.
void drawSmallDigit(Canvas& canvas, SDL_Surface* font, int digit, int x, int y, int width) {
    drawImage(canvas, font, 0, kSmallDigit * digit, x, y, width, kSmallDigit);
}

void drawLargeDigit(Canvas& canvas, SDL_Surface* font, int digit, int x, int y) {
    drawImage(canvas, font, 0, kLargeDigitHeight * digit, x, y, kLargeDigitWidth,
              kLargeDigitHeight);
}

void drawCredits(GameState& game) {
    Media& media = game.media;
    drawWhole(media.canvas, media.image(Image::Credits), kCreditsCaptionX, kCreditsCaptionY);
    SDL_Surface* font = media.image(Image::Numeral);
    // The count itself is the cell number and is not split into decimal digits: 3 credits copy
    // rows 30 to 39 of the font.
    drawSmallDigit(media.canvas, font, game.credits, kCreditDigitX, kCreditDigitY,
                   imageWidth(font));
}

void drawBossLife(GameState& game) {
    Media& media = game.media;
    SDL_Surface* frame = media.image(Image::BossLife);
    const int width = imageWidth(frame);
    // Top cap, a body piece every 4 rows (the first over the cap), bottom cap.
    drawImage(media.canvas, frame, 0, 0, kLifeFrameX, kLifeFrameTop, width, 5);
    // y runs 33, 37 and so on to 209, which is 45 pieces; the last ends on row 212, right above
    // the bottom cap. The distance between the two caps has to stay a multiple of 4 for them to
    // meet without a gap.
    for (int y = kLifeFrameTop; y <= kLifeFrameBottom - 4; y += 4) {
        drawImage(media.canvas, frame, 0, 4, kLifeFrameX, y, width, 4);
    }
    drawImage(media.canvas, frame, 0, 7, kLifeFrameX, kLifeFrameBottom, width, 5);
    // The top edge is fixed at row 35, so the bar shrinks upwards as life falls. At height 0
    // fillRect draws nothing and the empty frame remains.
    fillRect(media.canvas, kLifeBarX, kLifeBarY, kLifeBarWidth,
             bossLifeBarHeight(game.boss.life, game.boss.maxLife), kLifeColour);
}

}  // namespace

// Peels off one decimal digit per round, units first, each 10 pixels above the one before. A score
// of 1230 gives 0, 3, 2, 1 at y 225, 215, 205, 195 and then four leading zeros, which are drawn
// too. Digits beyond the eighth are dropped. The score must not be negative, since % would then
// give negative digits.
std::array<DigitPlacement, 8> scoreDigits(int score) {
    std::array<DigitPlacement, 8> digits{};
    int power = 1;
    for (int k = 0; k < 8; ++k) {
        digits[k] = {(score / power) % 10, kScoreX, kScoreUnitsY - kSmallDigit * k};
        // Ends at 100,000,000, which still fits an int; three more digits would overflow it.
        power *= 10;
    }
    return digits;
}

// A count of 123 gives 1, 2, 3 at y 35, 51, 67, and 45 gives only the lower two, so tens and units
// keep their places. Thousands are dropped: 1234 shows as 234.
HitCountDigits hitCountDigits(int h) {
    HitCountDigits result;
    if (h <= 9) {
        return result;
    }
    if (h > 99) {
        result.digits[result.count++] = {divideDown(h % 1000, 100), kHitDigitsX, 35};
    }
    result.digits[result.count++] = {divideDown(h % 100, 10), kHitDigitsX, 51};
    result.digits[result.count++] = {h % 10, kHitDigitsX, 67};
    return result;
}

// The limits belong to the lower colour: 10 is still red, 11 to 20 yellow, 21 and up green.
Rgb hitGaugeColour(int gauge) {
    if (gauge <= 10)
        return {255, 0, 0};
    if (gauge <= 20)
        return {255, 255, 0};
    return {0, 255, 0};
}

int bossLifeBarHeight(int life, int maxLife) {
    if (maxLife == 0) {
        return 0;  // no boss has been set up: nothing to show
    }
    // The cast keeps the division from being a whole-number one, which would give 0 for any life
    // below the maximum. Rounding up leaves at least one row while life is left: 1 of 1000 is 0.18
    // and becomes 1. Negative life ends as 0 below, but life above maxLife is not capped.
    const double height = std::ceil(static_cast<double>(life) / maxLife * kLifeBarFull);
    return height > 0 ? static_cast<int>(height) : 0;
}

void drawTitleScreen(GameState& game) {
    Media& media = game.media;
    SDL_Surface* control = media.image(Image::Control);
    // The title goes first because it is opaque and would cover the credits and the control help.
    drawWhole(media.canvas, media.image(Image::Title), 0, 0);
    drawCredits(game);
    drawImage(media.canvas, control, 0, kControlHead.top, kControlX, kControlHeadY,
              imageWidth(control), kControlHead.height);
    const Band& layout = kControlLayouts[game.turnedControls ? 1 : 0];
    drawImage(media.canvas, control, 0, layout.top, kControlX, kControlBandY, imageWidth(control),
              layout.height);
}

void drawLoadingScreen(GameState& game) {
    // The picture starts away from the screen's corner, so without this fill the previous frame
    // would stay visible around it.
    fillScreen(game.media.canvas, kBlack);
    drawWhole(game.media.canvas, game.media.image(Image::Loading), kLoadingX, kLoadingY);
}

void drawGameOverScreen(GameState& game) {
    fillScreen(game.media.canvas, kBlack);
    drawWhole(game.media.canvas, game.media.image(Image::GameOver), kGameOverX, kGameOverY);
}

// Reads the game state and changes none of it. Later parts are drawn over earlier ones, so each
// fill or overlay has to follow what it lies on.
void drawHud(GameState& game) {
    Media& media = game.media;
    Canvas& canvas = media.canvas;
    const PlayerShip& ship = game.ship;

    // The ship in play is not counted: 3 lives show two icons, while 1 or 0 show none.
    for (int k = 0; k <= ship.lives - 2; ++k) {
        drawWhole(canvas, media.image(Image::Rest), kRestX, kRestY + kRestStep * k);
    }
    for (int k = 0; k < ship.bombs; ++k) {
        drawWhole(canvas, media.image(Image::BombLeft), kBombX, kBombY + kBombStep * k);
    }

    drawWhole(canvas, media.image(Image::HitGauge), kGaugeFrameX, kGaugeFrameY);
    // The gauge value is the bar's width in pixels; at 0 fillRect draws nothing and only the frame
    // shows.
    fillRect(canvas, kGaugeBarX, kGaugeBarY, ship.hitGauge, kGaugeBarHeight,
             hitGaugeColour(ship.hitGauge));

    const HitCountDigits hits = hitCountDigits(ship.hitCount);
    // Below 10 hits there are no digits, and the caption is left out with them.
    if (hits.count > 0) {
        for (int k = 0; k < hits.count; ++k) {
            const DigitPlacement& d = hits.digits[k];
            drawLargeDigit(canvas, media.image(Image::LargeNumeral), d.digit, d.x, d.y);
        }
        drawWhole(canvas, media.image(Image::Hit), kHitDigitsX, kHitCaptionY);
    }

    for (const DigitPlacement& d : scoreDigits(ship.score)) {
        drawSmallDigit(canvas, media.image(Image::Numeral), d.digit, d.x, d.y, kSmallDigit);
    }

    if (game.continueActive) {
        drawWhole(canvas, media.image(Image::Continue), kContinueCaptionX, kContinueCaptionY);
        drawLargeDigit(canvas, media.image(Image::LargeNumeral), game.continueDigit,
                       kContinueDigitX, kContinueDigitY);
        drawCredits(game);
    }

    if (game.bossActive) {
        drawBossLife(game);
    }
}

}  // namespace arcwing
