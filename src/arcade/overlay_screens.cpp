// Drawing the pause overlay, the options screen and the title's options line.
#include "arcade/overlay_screens.h"

#include <algorithm>
#include <cstring>

#include "arcade/arcade_screens.h"
#include "shell/assets.h"

namespace arcwing {
namespace {

// The glyph strips hold each character turned a quarter clockwise: cells 9 (or 18) pixels
// across the line and 7 (or 14) along it, one under the other.
struct GlyphSize {
    int w, h;  // on the page: along the line, across it
};
// Indexed by OverlayScreens::Font, as is kGlyphPaths, so both must keep the order Small, Gold,
// Large. The drawing code below also writes the 7 of the first two fonts as a plain number; a new
// width has to change there too.
inline constexpr std::array<GlyphSize, 3> kGlyphSizes{{{7, 9}, {7, 9}, {14, 18}}};
inline constexpr std::array<const char*, 3> kGlyphPaths{
    "arcade/glyphs.bmp", "arcade/glyphs-gold.bmp", "arcade/glyphs-large.bmp"};

// Page layout, in page pixels.
inline constexpr int kMargin = 12;
inline constexpr int kTitleY = 12;
inline constexpr int kFirstRowY = 44;
inline constexpr int kRowStep = 14;
inline constexpr int kControlsRowStep = 11;
inline constexpr int kLineStep = 11;
inline constexpr int kBarCellWidth = 6;
inline constexpr int kTitleLegendY = 266;

inline constexpr Rgb kPanel{10, 14, 40};
inline constexpr Rgb kPanelEdge{90, 120, 220};
inline constexpr Rgb kCursorColour{255, 200, 60};
inline constexpr Rgb kBarEmpty{60, 60, 90};
inline constexpr Rgb kBarFull{120, 230, 120};

// The lowest slot wins when several keys drive the action. An empty result means no key does, and
// the legends use that to leave words or whole lines out.
std::string firstKey(const Bindings& bindings, Action action) {
    for (int slot = 0; slot < kKeySlots; ++slot) {
        if (bindings.keys[slot] == action) {
            return keyLabel(keyOfSlot(slot));
        }
    }
    return "";
}
std::string firstPad(const Bindings& bindings, Action action) {
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (bindings.pad[b] == action) {
            return padLabel(b);
        }
    }
    return "";
}
// "ESCAPE OR START": whichever of the two there are.
std::string either(const std::string& a, const std::string& b) {
    // With both empty this returns b, itself empty, so callers can test the joined text alone.
    return a.empty() ? b : b.empty() ? a : a + " OR " + b;
}
std::string both(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + " " + b;
}

// The game's picture at half brightness: 16-bit pixels, each channel halved at once.
void dimmedCopy(SDL_Surface* picture, const SDL_Surface* game) {
    const SDL_PixelFormat& f = *picture->format;
    // Shifting a whole pixel right lets each channel's lowest bit fall into the channel below; the
    // mask drops those bits. With 5-6-5 pixels it is 0x7BEF, so white 0xFFFF becomes 0x7FFF and
    // then 0x7BEF.
    const auto halfMask = static_cast<std::uint16_t>(
        ((f.Rmask >> 1) & f.Rmask) | ((f.Gmask >> 1) & f.Gmask) | ((f.Bmask >> 1) & f.Bmask));
    for (int y = 0; y < picture->h && y < game->h; ++y) {
        // Pitch counts bytes and may differ between the two surfaces, so each row is found from
        // the byte pointer before the cast to 16-bit pixels.
        const auto* in = reinterpret_cast<const std::uint16_t*>(
            static_cast<const std::uint8_t*>(game->pixels) + y * game->pitch);
        auto* out = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(picture->pixels) +
                                                     y * picture->pitch);
        for (int x = 0; x < picture->w && x < game->w; ++x) {
            out[x] = static_cast<std::uint16_t>((in[x] >> 1) & halfMask);
        }
    }
}

void plainCopy(SDL_Surface* picture, const SDL_Surface* game) {
    for (int y = 0; y < picture->h && y < game->h; ++y) {
        // Raw bytes are copied, two to a pixel, so both surfaces must share one 16-bit format.
        // Only the width common to both is copied.
        std::memcpy(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch,
                    static_cast<const std::uint8_t*>(game->pixels) + y * game->pitch,
                    static_cast<std::size_t>(std::min(picture->w, game->w)) * 2);
    }
}

std::string yesNo(bool on, const char* yes, const char* no) {
    return on ? yes : no;
}

// The value a main page row shows.
std::string rowValue(const Settings& s, OptionsRow row) {
    switch (row) {
        case OptionsRow::Volume:
            return std::to_string(s.volume);
        case OptionsRow::Presentation: {
            std::string name = presentationInfo(s.screen.presentation).name;
            // Works for lower-case letters and hyphens only: 'a' (97) becomes 'A' (65) and a
            // hyphen a space. Any other character is moved down by 32 as well, so a digit in a
            // name would turn into a control code.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return c == '-' ? ' ' : static_cast<char>(c - 32); });
            return name;
        }
        case OptionsRow::Scale:
            return s.screen.scale > 0 ? std::to_string(s.screen.scale) + "X" : "AUTO";
        case OptionsRow::Fullscreen:
            return yesNo(s.screen.fullscreen, "YES", "NO");
        case OptionsRow::Vsync:
            return yesNo(s.screen.vsync, "ON", "OFF");
        // These rows have no value and give an empty string, which draws nothing. With no default
        // case, a compiler that checks switches can point out a row added to the enum.
        case OptionsRow::Controls:
        case OptionsRow::Back:
        case OptionsRow::Count:
            break;
    }
    return "";
}

// In the order of OptionsRow, since drawOptions uses the row number as the index. A row added
// without its label would leave a null pointer here.
inline constexpr std::array<const char*, kOptionsRowCount> kRowLabels{
    "VOLUME", "PRESENTATION", "SCALE", "FULLSCREEN", "VSYNC", "CONTROLS", "BACK"};

}  // namespace

std::vector<std::string> pauseLegend(const Bindings& bindings, bool watching) {
    // Watching has fixed keys, so the bindings are not consulted.
    if (watching) {
        return {"SPACE OR P: RESUME", "F OR TAB: FAST FORWARD", "ESCAPE OR Q: STOP WATCHING"};
    }
    std::vector<std::string> lines;
    // Two different actions resume: the key comes from Pause, the pad button from Start.
    const std::string resume =
        either(firstKey(bindings, Action::Pause), firstPad(bindings, Action::Start));
    if (!resume.empty()) {
        lines.push_back(resume + ": RESUME");
    }
    const std::string abandon =
        either(firstKey(bindings, Action::Abandon), firstPad(bindings, Action::Abandon));
    if (!abandon.empty()) {
        lines.push_back(abandon + ": ABANDON THE GAME");
        lines.push_back("THEN " + firstKey(bindings, Action::Pause) + " ON THE TITLE: QUIT");
    }
    // Down comes before up, and keys before pad buttons. If only one of a pair is bound, both()
    // shows that one alone, and the line goes only when all four are missing.
    const std::string keys =
        both(firstKey(bindings, Action::VolumeDown), firstKey(bindings, Action::VolumeUp));
    const std::string pad =
        both(firstPad(bindings, Action::VolumeDown), firstPad(bindings, Action::VolumeUp));
    if (!keys.empty() || !pad.empty()) {
        lines.push_back(either(keys, pad) + ": VOLUME");
    }
    return lines;
}

std::string optionsLegend(const Bindings& bindings) {
    const std::string keys =
        either(firstKey(bindings, Action::Options), firstPad(bindings, Action::Options));
    return keys.empty() ? "" : keys + ": OPTIONS";
}

// The members are set in the order the class declares them, and the sizes read turned_, so it must
// stay declared before them. When turned, the page's width is the picture's height. The picture is
// borrowed and must outlive the page.
OverlayPage::OverlayPage(SDL_Surface* picture, Presentation presentation)
    : picture_(picture),
      turned_(presentationInfo(presentation).portrait),
      width_(turned_ ? picture->h : picture->w),
      height_(turned_ ? picture->w : picture->h) {}

std::uint16_t OverlayPage::colour(Rgb c) const {
    return static_cast<std::uint16_t>(SDL_MapRGB(picture_->format, c.r, c.g, c.b));
}

void OverlayPage::put(int x, int y, std::uint16_t pixel) {
    // All drawing ends here, so text or boxes may run past an edge, even to negative coordinates,
    // and are cut off instead of writing outside the pixels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    // Upright: the page's top is the picture's right edge, as the arcade screens draw it.
    const int px = turned_ ? picture_->w - 1 - y : x;
    // On a turned picture 400 wide, page point (10, 0) lands on picture pixel (399, 10): going
    // down the page moves left, going along a line moves down.
    const int py = turned_ ? x : y;
    reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(picture_->pixels) +
                                     py * picture_->pitch)[px] = pixel;
}

void OverlayPage::fill(int x, int y, int w, int h, Rgb colour) {
    // Mapped once for the whole rectangle, not for each pixel. The parameter hides the method of
    // the same name, hence this->. A width or height of zero or less draws nothing.
    const std::uint16_t pixel = this->colour(colour);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(i, j, pixel);
}

OverlayScreens::~OverlayScreens() {
    // SDL_FreeSurface accepts null, so strips that were never loaded need no test.
    for (SDL_Surface* s : glyphs_) SDL_FreeSurface(s);
}

bool OverlayScreens::load(SDL_PixelFormat* format, std::string& problem) {
    for (int i = 0; i < kFontCount; ++i) {
        // Frees the strip of an earlier load, so load can be called again. The slot is filled anew
        // at once and never keeps a freed pointer past the next line.
        SDL_FreeSurface(glyphs_[i]);
        glyphs_[i] = loadPicture(kGlyphPaths[i], false, format);
        // text() reads the strips as 16-bit pixels, so another depth counts as a failure. Loading
        // stops at the first bad file; whatever the slots then hold is still freed by the
        // destructor.
        if (glyphs_[i] == nullptr || glyphs_[i]->format->BytesPerPixel != 2) {
            problem = std::string("cannot read ") + kGlyphPaths[i];
            return false;
        }
    }
    return true;
}

void OverlayScreens::text(OverlayPage& page, Font font, int x, int y, const std::string& line) {
    // The strip is used without a null test, so load must have succeeded before anything is drawn.
    const SDL_Surface* strip = glyphs_[font];
    const GlyphSize size = kGlyphSizes[font];
    // The strips were loaded in the picture's format, so the key colour mapped for the page can be
    // compared with their pixels directly. Pixels of that colour are skipped and the background
    // shows through.
    const std::uint16_t key = page.colour(kColourKey);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char* at = std::strchr(kArcadeGlyphs, line[i]);
        // A character the font lacks leaves a blank of full width, because the position below
        // comes from i and not from the glyphs drawn.
        if (line[i] == ' ' || at == nullptr) {
            continue;
        }
        // The strip row where the glyph starts: in the small font, the glyph at index 3 takes rows
        // 21 to 27, and each row is one column of the upright letter.
        const int cell = static_cast<int>(at - kArcadeGlyphs) * size.w;
        for (int u = 0; u < size.w; ++u) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(
                static_cast<const std::uint8_t*>(strip->pixels) + (cell + u) * strip->pitch);
            for (int v = 0; v < size.h; ++v) {
                // The strip's column h-1 is the glyph's top row.
                const std::uint16_t pixel = row[size.h - 1 - v];
                if (pixel != key) {
                    page.put(x + static_cast<int>(i) * size.w + u, y + v, pixel);
                }
            }
        }
    }
}

void OverlayScreens::centred(OverlayPage& page, Font font, int y, const std::string& line) {
    // "PAUSED" in the large font is 6 * 14 = 84 pixels, so it starts at x 78 on a page 240 wide. A
    // line wider than the page starts at a negative x and loses both ends.
    const int width = static_cast<int>(line.size()) * kGlyphSizes[font].w;
    text(page, font, (page.width() - width) / 2, y, line);
}

int OverlayScreens::wrapped(OverlayPage& page, Font font, int y, const std::string& words) {
    // Whole characters between the margins: (240 - 24) / 7 gives 30 on a page 240 wide.
    const std::size_t room =
        static_cast<std::size_t>((page.width() - 2 * kMargin) / kGlyphSizes[font].w);
    std::string line;
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) {
            end = words.size();
        }
        const std::string word = words.substr(start, end - start);
        // The 1 is the space before the word: with room for 30, a line of 25 and a word of 5 make
        // 31 and wrap. A word longer than the room is not split; it gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            centred(page, font, y, line);
            y += kLineStep;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word this passes the end of the text and ends the
        // loop.
        start = end + 1;
    }
    if (!line.empty()) {
        centred(page, font, y, line);
        y += kLineStep;
    }
    return y;
}

void OverlayScreens::bar(OverlayPage& page, int x, int y, int cells, int filled) {
    // Each cell is filled one pixel short of its step, which leaves the gap between cells. A
    // filled count above cells simply fills them all.
    for (int i = 0; i < cells; ++i) {
        page.fill(x + i * kBarCellWidth, y, kBarCellWidth - 1, 9,
                  i < filled ? kBarFull : kBarEmpty);
    }
}

void OverlayScreens::drawTitleLegend(SDL_Surface* picture, const SDL_Surface* game,
                                     const std::string& line, Presentation presentation) {
    plainCopy(picture, game);
    OverlayPage page(picture, presentation);
    // Upright, between the ship and the credits; wide, along the foot, clear of the title's
    // words that run down the picture.
    const int y = page.width() < page.height() ? kTitleLegendY : page.height() - kLineStep - 3;
    // Four pixels of panel on each side of the words; above and below the 9-pixel letters there
    // are three.
    const int width = static_cast<int>(line.size()) * kGlyphSizes[Small].w + 8;
    page.fill((page.width() - width) / 2, y - 3, width, kLineStep + 4, kPanel);
    centred(page, Small, y, line);
}

void OverlayScreens::drawPause(SDL_Surface* picture, const SDL_Surface* game, const PauseView& view,
                               Presentation presentation) {
    dimmedCopy(picture, game);
    OverlayPage page(picture, presentation);
    const int lines = static_cast<int>(view.legend.size());
    // Title, gap, legend, gap and volume row, then space below. The steps of y further down repeat
    // these numbers, so change them together. Four legend lines give 114, which puts top at 103 on
    // a page 320 high.
    const int height = 18 + 14 + lines * kLineStep + 12 + 10 + 16;
    const int top = (page.height() - height) / 2;
    // The edge colour goes down first and the panel, two pixels smaller on every side, covers its
    // middle; what remains is the border.
    page.fill(kMargin - 4, top - 8, page.width() - 2 * (kMargin - 4), height + 16, kPanelEdge);
    page.fill(kMargin - 2, top - 6, page.width() - 2 * (kMargin - 2), height + 12, kPanel);
    centred(page, Large, top, "PAUSED");
    int y = top + 18 + 14;
    for (const std::string& line : view.legend) {
        centred(page, Small, y, line);
        y += kLineStep;
    }
    y += 12;
    // The game's volume steps of ten, as a row of cells.
    const int cells = view.maxVolume / 10;
    const int filled = view.volume / 10;
    const std::string label = "VOLUME";
    const int width = static_cast<int>(label.size()) * 7 + 6 + cells * kBarCellWidth;
    const int x = (page.width() - width) / 2;
    text(page, Gold, x, y, label);
    bar(page, x + static_cast<int>(label.size()) * 7 + 6, y, cells, filled);
}

void OverlayScreens::drawOptions(SDL_Surface* picture, const SDL_Surface* game,
                                 const OptionsMenu& menu, Presentation presentation) {
    dimmedCopy(picture, game);
    OverlayPage page(picture, presentation);
    page.fill(0, 0, page.width(), page.height(), kPanel);
    page.fill(0, kTitleY + 22, page.width(), 1, kPanelEdge);
    const bool main = menu.page() == OptionsPage::Main;
    centred(page, Large, kTitleY, main ? "OPTIONS" : "CONTROLS");

    // The foot: the message or what the keys do, above the help lines.
    const std::vector<std::string> help =
        menu.page() == OptionsPage::Binding
            ? std::vector<std::string>{"PRESS A KEY OR PAD BUTTON", "ESCAPE: KEEP AS IT WAS"}
        : main ? std::vector<std::string>{"ARROWS OR PAD: CHOOSE AND CHANGE", "RETURN OR A: SELECT",
                                          "ESCAPE OR B: BACK"}
               : std::vector<std::string>{"RETURN OR A: ADD A KEY OR BUTTON", "DELETE OR X: CLEAR",
                                          "ESCAPE OR B: BACK"};
    // Laid out from the foot upwards: with three help lines on a page 320 high, help starts at 283
    // and the message at 257. That leaves the message two lines; a third would run into the help.
    const int helpTop = page.height() - 4 - static_cast<int>(help.size()) * kLineStep;
    const int messageTop = helpTop - 2 * kLineStep - 4;
    page.fill(0, messageTop - 4, page.width(), 1, kPanelEdge);
    for (std::size_t i = 0; i < help.size(); ++i) {
        centred(page, Small, helpTop + static_cast<int>(i) * kLineStep, help[i]);
    }
    std::string message = menu.message();
    if (menu.page() == OptionsPage::Binding) {
        // While an action waits, the countdown replaces the menu's message. Adding 59 rounds up to
        // whole seconds: 360 frames show 6, and the last 60 down to 1 show 1.
        message =
            actionLabel(menu.action()) + ": " + std::to_string((menu.waitFramesLeft() + 59) / 60);
    }
    wrapped(page, Gold, messageTop, message);

    if (!main) {
        drawControls(page, menu, kFirstRowY - 6, messageTop - 8);
        return;
    }
    const Settings& s = menu.settings();
    for (int row = 0; row < kOptionsRowCount; ++row) {
        const int y = kFirstRowY + row * kRowStep;
        const Font font = row == menu.row() ? Gold : Small;
        if (row == menu.row()) {
            page.fill(kMargin - 6, y, 3, 9, kCursorColour);
        }
        text(page, font, kMargin, y, kRowLabels[row]);
        const std::string value = rowValue(s, static_cast<OptionsRow>(row));
        // Right-aligned to the margin, at 7 pixels a character in either small font.
        const int valueX = page.width() - kMargin - static_cast<int>(value.size()) * 7;
        text(page, font, valueX, y, value);
        if (static_cast<OptionsRow>(row) == OptionsRow::Volume) {
            // Placed from the left end of the digits, so the bar shifts by a character when the
            // number gains one. The division rounds down: 75 fills seven cells.
            bar(page, valueX - 6 - 10 * kBarCellWidth, y, 10, s.volume / 10);
        }
    }
}

void OverlayScreens::drawControls(OverlayPage& page, const OptionsMenu& menu, int top, int bottom) {
    // As many rows as fit, but at least one: a top of 38 and a bottom of 249 give 211 / 11 = 19.
    const int visible = std::max(1, (bottom - top) / kControlsRowStep);
    // Keeps the cursor near the middle while the list scrolls, and stops at both ends. The inner
    // max keeps the upper bound from going below 0 when every row fits, as std::clamp needs.
    const int first =
        std::clamp(menu.row() - visible / 2, 0, std::max(0, kControlsRowCount - visible));
    const Bindings& b = menu.settings().bindings;
    // Names on the left, what drives each on the right: keys white, pad buttons gold.
    const int labelColumns = 13;
    // Columns left for the controls: 30 - 13 = 17 on a page 240 wide. Labels are not cut, so an
    // action name of 13 characters or more would touch or overlap its keys.
    const int room = (page.width() - 2 * kMargin) / 7 - labelColumns;
    for (int i = 0; i < visible && first + i < kControlsRowCount; ++i) {
        const int row = first + i;
        const int y = top + i * kControlsRowStep;
        const bool current = row == menu.row();
        if (current) {
            page.fill(kMargin - 6, y, 3, 9, kCursorColour);
        }
        const Font font = current ? Gold : Small;
        // This row and the back row lie past the last action, so both must be dealt with before
        // the row number is cast to an Action.
        if (row == kControlsRestoreRow) {
            text(page, font, kMargin, y, "RESTORE DEFAULTS");
            continue;
        }
        if (row == kControlsBackRow) {
            text(page, font, kMargin, y, "BACK");
            continue;
        }
        const auto action = static_cast<Action>(row);
        text(page, font, kMargin, y, actionLabel(action));
        std::string keys;
        for (int slot = 0; slot < kKeySlots; ++slot) {
            if (b.keys[slot] == action) {
                keys = both(keys, keyLabel(keyOfSlot(slot)));
            }
        }
        std::string pads;
        for (int button = 0; button < kPadButtonCount; ++button) {
            if (b.pad[button] == action) {
                pads = both(pads, padLabel(button));
            }
        }
        if (keys.empty() && pads.empty()) {
            keys = "-";
        }
        // Cuts to the given columns, with two dots as the last two: "LEFT SHIFT" in 8 becomes
        // "LEFT S..". At two columns or fewer, only the dots remain of a longer text.
        const auto fit = [](std::string s, int columns) {
            if (static_cast<int>(s.size()) > columns) {
                s = s.substr(0, static_cast<std::size_t>(std::max(0, columns - 2))) + "..";
            }
            return s;
        };
        // Room for the first pad button's name at least.
        const std::size_t firstPad = std::min(
            pads.size(), pads.find(' ') == std::string::npos ? pads.size() : pads.find(' '));
        // Held back from the keys: the first word of the pad names, at least 3 columns so that a
        // cut name still shows a letter, plus one for the space. A first word of 5 letters holds
        // back 6, leaving the keys 11 of 17.
        const int padRoom =
            pads.empty() ? 0 : static_cast<int>(std::max<std::size_t>(firstPad, 3)) + 1;
        const std::string shownKeys = fit(keys, room - padRoom);
        const int x = kMargin + labelColumns * 7;
        text(page, Small, x, y, shownKeys);
        // Counted from the keys as shown, so short keys give the pad names more than was held
        // back: a one-letter key leaves 15 of 17. With fewer than two columns left, no pad names
        // are drawn.
        const int padColumns = room - static_cast<int>(shownKeys.size()) - 1;
        if (!pads.empty() && padColumns > 1) {
            text(page, Gold, x + (static_cast<int>(shownKeys.size()) + 1) * 7, y,
                 fit(pads, padColumns));
        }
    }
}

}  // namespace arcwing
