// The options screen's steps: moving between rows, changing a value, binding and clearing.
#include "arcade/options_menu.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace arcwing {
namespace {

// Signs the game's font has no glyph for, in words.
struct SignWord {
    char sign;
    const char* word;
};
// The signs "-" and "." are left out because inGameLetters handles them itself. The two quote
// marks get different words, so their keys can be told apart.
inline constexpr SignWord kSignWords[] = {
    {'+', "PLUS"},          {'=', "EQUALS"},     {'/', "SLASH"},       {'*', "STAR"},
    {',', "COMMA"},         {';', "SEMICOLON"},  {'\'', "QUOTE"},      {'[', "LEFT BRACKET"},
    {']', "RIGHT BRACKET"}, {'\\', "BACKSLASH"}, {'`', "BACKQUOTE"},   {'#', "HASH"},
    {'&', "AND"},           {'(', "LEFT PAREN"}, {')', "RIGHT PAREN"}, {'<', "LESS"},
    {'>', "GREATER"},       {'?', "QUESTION"},   {'@', "AT"},          {'^', "CARET"},
    {'_', "UNDERSCORE"},    {'$', "DOLLAR"},     {'%', "PERCENT"},     {'"', "QUOTES"},
};

// A name in the glyphs the game's font has: capitals, digits, ". - : !" and spaces. A sign
// that is a whole word ("-", "Keypad .") is said in words, as the others are.
std::string inGameLetters(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A sign is alone when a space or an end of the name lies on both sides. "Keypad -"
        // becomes "KEYPAD MINUS", while a hyphen inside a word stays a hyphen.
        const bool alone =
            (i == 0 || name[i - 1] == ' ') && (i + 1 == name.size() || name[i + 1] == ' ');
        if (alone && (c == '-' || c == '.')) {
            out += c == '-' ? "MINUS" : "PERIOD";
            continue;
        }
        // The cast to unsigned char is required: toupper and isalnum are undefined for negative
        // values, which bytes of a non-ASCII name can have.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::isalnum(static_cast<unsigned char>(upper)) || upper == ' ' || upper == '.' ||
            upper == '-' || upper == ':' || upper == '!') {
            out += upper;
            continue;
        }
        // A space is put before the word only if the text so far does not end in one, so "Keypad
        // +" gives "KEYPAD PLUS". A character without a row is dropped, which is how a label can
        // end up empty.
        for (const SignWord& w : kSignWords) {
            if (w.sign == c) {
                out += (out.empty() || out.back() == ' ' ? "" : " ") + std::string(w.word);
            }
        }
    }
    return out;
}

}  // namespace

std::string keyLabel(SDL_Keycode key) {
    // A name of letters the font lacks altogether: the key's number.
    const std::string label = inGameLetters(keyName(key));
    return label.empty() ? "KEY " + std::to_string(key) : label;
}

// An index outside the table gives an empty label instead of a read past its end.
std::string padLabel(int button) {
    return button >= 0 && button < kPadButtonCount ? kPadButtonLabels[button] : "";
}

// Hyphens become spaces for display only; saveAction writes the action's unaltered name as the
// settings key.
std::string actionLabel(Action action) {
    std::string label = inGameLetters(actionInfo(action).name);
    std::replace(label.begin(), label.end(), '-', ' ');
    return label;
}

void OptionsMenu::open(const Settings& settings, int maxScale) {
    settings_ = settings;
    // At least 1, so the scale row has AUTO and one size to step between.
    maxScale_ = std::max(1, maxScale);
    open_ = true;
    page_ = OptionsPage::Main;
    mainRow_ = 0;
    controlsRow_ = 0;
    waitLeft_ = 0;
    message_.clear();
    messageLeft_ = 0;
}

void OptionsMenu::say(std::string message) {
    message_ = std::move(message);
    messageLeft_ = kMessageFrames;
}

// The old message is counted down before the binding wait, so a time-out message set here keeps
// its full time. A wait of 3 frames ends on the third call: 2, 1, 0.
void OptionsMenu::frame() {
    if (messageLeft_ > 0 && --messageLeft_ == 0) {
        message_.clear();
    }
    if (page_ == OptionsPage::Binding && --waitLeft_ <= 0) {
        page_ = OptionsPage::Controls;
        say("NOTHING PRESSED: UNCHANGED");
    }
}

OptionsOutcome OptionsMenu::key(MenuKey key) {
    if (!open_) {
        return {};
    }
    switch (page_) {
        case OptionsPage::Main:
            return mainKey(key);
        case OptionsPage::Controls:
            return controlsKey(key);
        case OptionsPage::Binding:
            // Only Back leaves the wait; every other key is bound through bindKey.
            if (key == MenuKey::Back) {
                page_ = OptionsPage::Controls;
                say("UNCHANGED");
            }
            return {};
    }
    return {};
}

// Cases that return leave the menu open; those that break fall through to the closing code at the
// end.
OptionsOutcome OptionsMenu::mainKey(MenuKey key) {
    const auto row = static_cast<OptionsRow>(mainRow_);
    switch (key) {
        case MenuKey::Up:
            // Adding the count less one steps back without a negative remainder: row 0 goes to the
            // last row.
            mainRow_ = (mainRow_ + kOptionsRowCount - 1) % kOptionsRowCount;
            return {};
        case MenuKey::Down:
            mainRow_ = (mainRow_ + 1) % kOptionsRowCount;
            return {};
        case MenuKey::Left:
            return change(row, -1);
        case MenuKey::Right:
            return change(row, 1);
        case MenuKey::Confirm:
            if (row == OptionsRow::Controls) {
                page_ = OptionsPage::Controls;
                controlsRow_ = 0;
                return {};
            }
            // Confirm on the volume row plays the test sound and leaves the value alone.
            if (row == OptionsRow::Volume) {
                OptionsOutcome out;
                out.testSound = true;
                return out;
            }
            if (row == OptionsRow::Back) {
                break;
            }
            // On the remaining rows Confirm acts like Right.
            return change(row, 1);
        case MenuKey::Back:
            break;
        case MenuKey::Clear:
            return {};
    }
    // Nothing is saved on closing, because change and controlsKey report each edit in the outcome
    // of the key that made it.
    open_ = false;
    OptionsOutcome out;
    out.closed = true;
    return out;
}

// Updates settings_ and lists the matching section, name and value in the outcome for saving.
// Display rows break to the shared screenChanged at the end; the volume row returns early, as it
// leaves the screen alone.
OptionsOutcome OptionsMenu::change(OptionsRow row, int step) {
    OptionsOutcome out;
    ScreenChoice& screen = settings_.screen;
    switch (row) {
        case OptionsRow::Volume: {
            // Volume moves in tens and stops at the limits: 5 stepped down gives -5, clamped to 0.
            // At a limit the test sound still plays, but nothing is marked as changed or saved.
            const int volume = std::clamp(settings_.volume + step * 10, 0, kMaxMasterVolume);
            out.testSound = true;
            if (volume == settings_.volume) {
                return out;
            }
            settings_.volume = volume;
            out.volumeChanged = true;
            out.save.push_back({"sound", "volume", std::to_string(volume)});
            return out;
        }
        case OptionsRow::Presentation:
            // The count is added before the step so that going left from value 0 wraps to the last
            // presentation.
            screen.presentation = static_cast<Presentation>(
                (static_cast<int>(screen.presentation) + kPresentationCount + step) %
                kPresentationCount);
            out.save.push_back(
                {"display", "presentation", presentationInfo(screen.presentation).name});
            break;
        // Scale 0 means AUTO, so the cycle has maxScale_ + 1 values. With a maximum of 3, Right
        // from 3 gives (3 + 3 + 1 + 1) % 4 = 0, and Left from 0 gives 3. A stored scale of 5 is
        // first cut to 3, so it too steps from a size that fits.
        case OptionsRow::Scale:
            // AUTO, 1, 2 ... the largest that fits, and round again.
            screen.scale =
                (std::min(screen.scale, maxScale_) + maxScale_ + 1 + step) % (maxScale_ + 1);
            out.save.push_back(
                {"display", "scale", screen.scale > 0 ? std::to_string(screen.scale) : "auto"});
            break;
        // The two switches ignore the direction: Left and Right both flip them.
        case OptionsRow::Fullscreen:
            screen.fullscreen = !screen.fullscreen;
            out.save.push_back({"display", "fullscreen", screen.fullscreen ? "yes" : "no"});
            break;
        case OptionsRow::Vsync:
            screen.vsync = !screen.vsync;
            out.save.push_back({"display", "vsync", screen.vsync ? "on" : "off"});
            break;
        // These rows hold no value, so they return before screenChanged is set.
        case OptionsRow::Controls:
        case OptionsRow::Back:
        case OptionsRow::Count:
            return out;
    }
    out.screenChanged = true;
    return out;
}

OptionsOutcome OptionsMenu::controlsKey(MenuKey key) {
    OptionsOutcome out;
    switch (key) {
        case MenuKey::Up:
            controlsRow_ = (controlsRow_ + kControlsRowCount - 1) % kControlsRowCount;
            break;
        case MenuKey::Down:
            controlsRow_ = (controlsRow_ + 1) % kControlsRowCount;
            break;
        case MenuKey::Left:
        case MenuKey::Right:
            break;
        case MenuKey::Confirm:
            // The first kActionCount rows are the actions, with the row number cast straight to
            // Action. The restore row and the way back come after them, so the order of the enum
            // and of the rows must agree.
            if (controlsRow_ < kActionCount) {
                page_ = OptionsPage::Binding;
                waitLeft_ = kBindingWaitFrames;
                // An older message is wiped so that it does not linger during the wait. The wait
                // ends through bindKey, bindPad, Back or the time-out in frame.
                message_.clear();
                messageLeft_ = 0;
            } else if (controlsRow_ == kControlsRestoreRow) {
                settings_.bindings = defaultBindings();
                // Restoring may alter any action, so all of them are written out, not just those
                // that differ.
                for (const ActionInfo& info : kActions) saveAction(info.action, out);
                out.bindingsChanged = true;
                say("DEFAULT CONTROLS RESTORED");
            } else {
                page_ = OptionsPage::Main;
            }
            break;
        // mainRow_ is untouched, so the main page reappears with the Controls row still chosen.
        case MenuKey::Back:
            page_ = OptionsPage::Main;
            break;
        case MenuKey::Clear:
            if (controlsRow_ < kActionCount) {
                const Action action = static_cast<Action>(controlsRow_);
                // Bindings are stored per key and per button, and several may carry the same
                // action, so both whole arrays are searched. Saving comes afterwards so that the
                // emptied lists are what is written.
                std::replace(settings_.bindings.keys.begin(), settings_.bindings.keys.end(), action,
                             Action::None);
                std::replace(settings_.bindings.pad.begin(), settings_.bindings.pad.end(), action,
                             Action::None);
                saveAction(action, out);
                out.bindingsChanged = true;
                say(actionLabel(action) + " CLEARED");
            }
            break;
    }
    return out;
}

// Writes the action's full lists for keys and pad, even if only one changed. Call it after editing
// settings_.bindings, since the names are read from there.
void OptionsMenu::saveAction(Action action, OptionsOutcome& out) const {
    const char* name = actionInfo(action).name;
    out.save.push_back({"keys", name, boundNames(settings_.bindings, action, false)});
    out.save.push_back({"pad", name, boundNames(settings_.bindings, action, true)});
}

OptionsOutcome OptionsMenu::bindKey(SDL_Keycode key) {
    OptionsOutcome out;
    if (!open_ || page_ != OptionsPage::Binding) {
        return out;
    }
    const Action action = this->action();
    // The wait ends before the key is judged, so a refused key also returns to the list and the
    // player must confirm the row again to retry.
    page_ = OptionsPage::Controls;
    const int slot = keySlot(key);
    // A key the settings file could not name again would be lost on the next start.
    SDL_Keycode readBack = SDLK_UNKNOWN;
    // The key's name must read back as the same key. The slot test also protects the array index
    // below.
    if (slot < 0 || !keyFromName(keyName(key), readBack) || readBack != key) {
        say("THAT KEY CANNOT BE SAVED");
        return out;
    }
    // A key carries one action at most. One already in use is refused rather than taken over, so
    // no other action loses its key unnoticed.
    const Action bound = settings_.bindings.keys[slot];
    if (bound == action) {
        say(keyLabel(key) + " IS ALREADY " + actionLabel(action));
        return out;
    }
    if (bound != Action::None) {
        say(keyLabel(key) + " IS ALREADY " + actionLabel(bound) + ": CLEAR IT THERE FIRST");
        return out;
    }
    // This adds to the action's keys; earlier ones stay bound until the row is cleared.
    settings_.bindings.keys[slot] = action;
    saveAction(action, out);
    out.bindingsChanged = true;
    say(keyLabel(key) + " NOW " + actionLabel(action));
    return out;
}

// Follows the same steps as bindKey, but a pad button is itself the array index, so a range check
// replaces the slot and name tests.
OptionsOutcome OptionsMenu::bindPad(int button) {
    OptionsOutcome out;
    if (!open_ || page_ != OptionsPage::Binding) {
        return out;
    }
    const Action action = this->action();
    page_ = OptionsPage::Controls;
    if (button < 0 || button >= kPadButtonCount) {
        say("THAT BUTTON CANNOT BE SAVED");
        return out;
    }
    const Action bound = settings_.bindings.pad[button];
    if (bound == action) {
        say(padLabel(button) + " IS ALREADY " + actionLabel(action));
        return out;
    }
    // As with keys, a button held by another action must be cleared on that action's row first.
    if (bound != Action::None) {
        say(padLabel(button) + " IS ALREADY " + actionLabel(bound) + ": CLEAR IT THERE FIRST");
        return out;
    }
    settings_.bindings.pad[button] = action;
    // Saved after the assignment, so the written list includes the new button.
    saveAction(action, out);
    out.bindingsChanged = true;
    say(padLabel(button) + " NOW " + actionLabel(action));
    return out;
}

}  // namespace arcwing
