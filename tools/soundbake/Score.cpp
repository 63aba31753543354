/*
 * Reads score text into a Score whose tracks hold notes at beat positions across the loop. It
 * works in two stages: ParseFile goes through the lines, includes as well, applying settings at
 * once but keeping note text as tokens; Finish then parses the tokens into trees of Items and lets
 * one Expander per track lay them out in time. The split lets a track name an instrument or
 * pattern that comes later in the text. Tokens and items carry their file and line, so that errors
 * found in the second stage still point at the source.
 */
#include "tools/soundbake/Score.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "tools/soundbake/Notes.h"
#include "tools/soundbake/SoundError.h"
#include "tools/soundbake/VoiceParser.h"

namespace mh::soundbake {

namespace {

struct Token {
    std::string text;
    std::string file;
    int line = 0;
};

// A node of the parsed note text. The kind decides which fields count: frequencies for a Note,
// children for a Group, ref for a Ref, and repeat for those last two. A Hit has no frequencies,
// and a Bar takes no time whatever its length says.
struct Item {
    enum class Kind { Note, Rest, Hit, Hold, Bar, Group, Ref };
    Kind kind = Kind::Note;
    std::vector<double> frequencies;
    Beats length;
    double velocity = 1;
    std::vector<Item> children;
    std::string ref;
    int repeat = 1;
    // Tells a written x1 from no repeat at all, so that "(C4)x1 x2" is refused too.
    bool repeatGiven = false;
    std::string file;
    int line = 0;
};

struct Pattern {
    std::string name;
    std::string file;
    int line = 0;
    std::vector<Token> tokens;
    // Empty until Finish parses the tokens, which it does for all patterns before it expands a
    // track.
    std::vector<Item> items;
};

// Holds a track section until the end of the text, when its instrument name can be looked up and
// its notes laid out.
struct TrackDraft {
    Track track;
    std::string file;
    std::string instrument;
    int instrumentLine = 0;
    std::vector<Token> tokens;
};

// Counted per track. Nested repeats multiply, so three levels of x1000 in one short line would ask
// for a billion steps.
constexpr size_t kMostSteps = 10'000'000;
// Longer than this is a slip of the bar count; it would take gigabytes to render.
constexpr double kLongestLoopSeconds = 600;

[[noreturn]] void Fail(const Token& t, const std::string& message) {
    throw SoundError(t.file, t.line, message);
}

// "x4" is a repeat, while a bare "x" and forms such as "x:e" or "x*0.5" are hits.
bool IsRepeat(const std::string& w) {
    return w.size() > 1 && w[0] == 'x' &&
           std::all_of(w.begin() + 1, w.end(), [](char c) { return std::isdigit(c); });
}

// Whether a line of a track holds notes rather than a setting.
bool StartsNotes(const std::string& w) {
    char c = w[0];
    if ((c >= 'A' && c <= 'G') || c == '~' || c == '|' || c == '(' || c == ')' || c == '@') return true;
    // The look at the second character keeps the setting "reverb" from passing for a rest. A line
    // may also open with "x4", which then repeats the group or pattern that ended the line before.
    if (c == 'r' || c == 'x') return w.size() == 1 || w[1] == ':' || w[1] == '*' || IsRepeat(w);
    return false;
}

// Splits a note line into tokens, parting brackets from what they touch: "(C2:e" and "G2)x4" are
// "( C2:e" and "G2 ) x4".
void Tokenize(const SourceLine& line, const std::string& file, std::vector<Token>& out) {
    // Tokens of successive lines go into the same list, so a group may open on one line and close
    // on another.
    for (const std::string& word : line.words) {
        std::string current;
        for (char c : word) {
            if (c == '(' || c == ')') {
                if (!current.empty()) out.push_back({current, file, line.number});
                current.clear();
                out.push_back({std::string(1, c), file, line.number});
            } else {
                current += c;
            }
        }
        if (!current.empty()) out.push_back({current, file, line.number});
    }
}

// Takes a token apart from the back: first the velocity after '*', then the duration after ':',
// and what is left is the pitch. "C4+E4:e*0.8" gives velocity 0.8, duration e and two frequencies.
// Cutting the velocity off first keeps it out of the duration text.
Item ParseNoteToken(const Token& t, Beats& sticky) {
    Item item;
    item.file = t.file;
    item.line = t.line;
    std::string text = t.text;
    if (size_t star = text.find('*'); star != std::string::npos) {
        item.velocity = ParseNumberIn(text.substr(star + 1), 0, 2, "velocity", t.file, t.line);
        text.erase(star);
    }
    if (size_t colon = text.find(':'); colon != std::string::npos) {
        std::string duration = text.substr(colon + 1);
        // The duration is written into sticky, so it also holds for the tokens that follow: in
        // "C4:e D4" both notes last an e.
        if (!ParseDuration(duration, sticky))
            Fail(t, "bad duration '" + duration + "' (w h q e s t, dotted, or beats like 3, 1.5, 1/3)");
        text.erase(colon);
    }
    item.length = sticky;
    if (text == "r") {
        item.kind = Item::Kind::Rest;
    } else if (text == "x") {
        item.kind = Item::Kind::Hit;
    } else if (text == "~") {
        item.kind = Item::Kind::Hold;
    } else {
        size_t from = 0;
        // Splits a chord at its plus signs. A leading, trailing or doubled plus leaves an empty
        // name, which NoteFrequency turns down.
        while (true) {
            size_t plus = text.find('+', from);
            std::string name = text.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            double hz = 0;
            if (!NoteFrequency(name, hz)) Fail(t, "bad note name '" + name + "'");
            item.frequencies.push_back(hz);
            if (plus == std::string::npos) break;
            from = plus + 1;
        }
    }
    return item;
}

Item Marker(Item::Kind kind, const Token& t) {
    Item item;
    item.kind = kind;
    item.file = t.file;
    item.line = t.line;
    return item;
}

// Calls itself for each group. The index is shared, so after a nested call the outer level goes on
// just behind the ')'. open is the bracket this level has to close, or null at the top, where a
// ')' is an error. sticky is shared as well, so a duration set inside a group stays in force after
// it: in "(C4:e) D4" both notes last an e.
std::vector<Item> ParseItems(const std::vector<Token>& tokens, size_t& i, const Token* open, Beats& sticky) {
    std::vector<Item> items;
    while (i < tokens.size()) {
        const Token& t = tokens[i++];
        if (t.text == "(") {
            Item group = Marker(Item::Kind::Group, t);
            group.children = ParseItems(tokens, i, &t, sticky);
            items.push_back(std::move(group));
        } else if (t.text == ")") {
            if (!open) Fail(t, "')' without '('");
            return items;
        } else if (IsRepeat(t.text)) {
            // A repeat belongs to the item just before it, so "C4 x4" is an error, as is a repeat
            // at the very start of a body or group.
            if (items.empty() ||
                (items.back().kind != Item::Kind::Group && items.back().kind != Item::Kind::Ref) ||
                items.back().repeatGiven)
                Fail(t, "'" + t.text + "' must follow ')' or a pattern");
            items.back().repeat = ParseIntegerIn(t.text.substr(1), 1, 1000, "a repeat count", t.file, t.line);
            items.back().repeatGiven = true;
        } else if (t.text == "|") {
            items.push_back(Marker(Item::Kind::Bar, t));
        } else if (t.text[0] == '@') {
            if (t.text.size() == 1) Fail(t, "'@' needs a pattern name");
            items.push_back(Marker(Item::Kind::Ref, t));
            items.back().ref = t.text.substr(1);
        } else {
            items.push_back(ParseNoteToken(t, sticky));
        }
    }
    // Blames the opening bracket, since the end of the tokens says nothing about which group was
    // left open.
    if (open) Fail(*open, "'(' is never closed");
    return items;
}

// Each body starts at one beat per note, so a pattern sounds the same wherever it is played,
// whatever duration the track was using.
std::vector<Item> ParseBody(const std::vector<Token>& tokens) {
    size_t i = 0;
    Beats sticky(1);
    return ParseItems(tokens, i, nullptr, sticky);
}

// Lays a track's items out in time.
class Expander {
public:
    // The track's instrument index must be set by now, since it is looked up here. The instrument
    // is held by reference, so the list must not grow while the Expander is in use.
    Expander(const Score& score, const std::map<std::string, const Pattern*>& patterns, Track& track)
        : score_(score),
          patterns_(patterns),
          track_(track),
          instrument_(score.instruments[track.instrument]) {}

    // Plays the items in order, and groups and patterns come back here through Step. A group with
    // x3 inside a group with x2 is therefore played six times.
    void Walk(const std::vector<Item>& items) {
        for (const Item& item : items) {
            for (int r = 0;
                 r < (item.kind == Item::Kind::Group || item.kind == Item::Kind::Ref ? item.repeat : 1); ++r)
                Step(item);
        }
    }

    Beats position() const { return pos_; }

private:
    [[noreturn]] void Fail(const Item& item, const std::string& message) const {
        throw SoundError(item.file, item.line, message);
    }

    // Moves the position on and refuses to pass the loop's end; landing exactly on it is fine.
    // Notes are stored before this call, but the throw ends the whole parse, so an overlong one
    // never reaches the caller.
    void Advance(const Item& item) {
        pos_ = pos_ + item.length;
        if (score_.LoopBeats() < pos_)
            Fail(item, "track '" + track_.name + "' runs past the end of the loop (" +
                           std::to_string(score_.bars) + " bars)");
    }

    void Step(const Item& item) {
        // Repeats of bar lines alone take no time, so the loop's end does not stop them.
        if (++steps_ > kMostSteps) Fail(item, "too many repeats: more than ten million steps");
        switch (item.kind) {
            case Item::Kind::Note:
            case Item::Kind::Hit:
                if (item.kind == Item::Kind::Hit) CheckHit(item);
                // Remembers the coming note by its index, because push_back may move the notes and
                // would leave a pointer dangling.
                last_.assign(1, track_.notes.size());
                track_.notes.push_back({pos_, item.length, item.frequencies, item.velocity});
                Advance(item);
                break;
            case Item::Kind::Rest:
                // Forgets the last note, so a '~' after a rest is an error instead of stretching a
                // note across the silence.
                last_.clear();
                Advance(item);
                break;
            case Item::Kind::Hold:
                if (last_.empty()) Fail(item, "'~' has no note to hold");
                // "C4:2 ~:1" becomes one note of 3 beats. Bar lines, groups and patterns leave
                // last_ alone, so a note can be held across their borders.
                for (size_t n : last_)
                    track_.notes[n].length = track_.notes[n].length + item.length;
                Advance(item);
                break;
            case Item::Kind::Bar:
                // A bar line only checks the position and never moves it. With 4 beats a bar it
                // passes at beat 8 and fails at beat 7.5.
                if (!pos_.IsMultipleOf(Beats(score_.beatsPerBar)))
                    Fail(item, "bar line at beat " + pos_.ToString() + " of track '" + track_.name +
                                   "' is not at the end of a bar (" + std::to_string(score_.beatsPerBar) +
                                   " beats a bar)");
                break;
            case Item::Kind::Group:
                Walk(item.children);
                break;
            case Item::Kind::Ref: {
                auto found = patterns_.find(item.ref);
                if (found == patterns_.end()) Fail(item, "unknown pattern '" + item.ref + "'");
                // The stack holds only the patterns being played at this moment. A track may thus
                // play one pattern many times, while a pattern that reaches itself, directly or
                // through another, is stopped before it recurses without end.
                if (std::find(stack_.begin(), stack_.end(), item.ref) != stack_.end())
                    Fail(item, "pattern '" + item.ref + "' plays itself");
                stack_.push_back(item.ref);
                Walk(found->second->items);
                stack_.pop_back();
                break;
            }
        }
    }

    // A hit brings no frequency of its own, so each layer must have a fixed one or use a wave
    // without pitch. Metal and hold count as pitched here.
    void CheckHit(const Item& item) const {
        for (const VoiceParams& layer : instrument_.layers) {
            if (WaveHasPitch(layer.wave) && !layer.frequency)
                Fail(item, "'x' needs a fixed pitch, but a layer of instrument '" + instrument_.name +
                               "' has no 'freq'");
        }
    }

    const Score& score_;
    const std::map<std::string, const Pattern*>& patterns_;
    Track& track_;
    const Instrument& instrument_;
    Beats pos_;
    std::vector<size_t> last_;
    std::vector<std::string> stack_;
    size_t steps_ = 0;
};

class ScoreParser {
public:
    // Good for one score, which is moved out at the end. Finish has to wait until the outer
    // ParseFile returns, because only then are all instruments and patterns known.
    Score Parse(const std::string& text, const std::string& file) {
        score_.file = file;
        ParseFile(text, file, false);
        Finish();
        return std::move(score_);
    }

private:
    enum class Section { Header, Instrument, Pattern, Track };

    void ParseFile(const std::string& text, const std::string& file, bool included) {
        // The section is local to the call, so an included file starts afresh and the including
        // file carries on in its header afterwards.
        Section section = Section::Header;
        for (const SourceLine& line : SplitLines(text)) {
            std::string kind, name;
            if (ParseSectionHeader(line, file, kind, name)) {
                section = OpenSection(kind, name, file, line.number, included);
                continue;
            }
            switch (section) {
                case Section::Header:
                    // Since "include" is itself a header line, this also rules out includes within
                    // includes, and files cannot include each other in a circle.
                    if (included)
                        throw SoundError(
                            file, line.number,
                            "an included file holds only [instrument NAME] and [pattern NAME] sections");
                    HeaderLine(line, file);
                    break;
                case Section::Instrument:
                    if (line.words[0] == "layer") {
                        if (line.words.size() != 1)
                            throw SoundError(file, line.number, "'layer' takes no values");
                        // Parameters go to the last layer. OpenSection has already made the first
                        // one, so "layer" is needed only from the second on.
                        score_.instruments.back().layers.emplace_back();
                    } else if (!ApplyVoiceParam(score_.instruments.back().layers.back(), line,
                                                VoiceUse::Instrument, file)) {
                        throw SoundError(file, line.number, "unknown parameter '" + line.words[0] + "'");
                    }
                    break;
                case Section::Pattern:
                    Tokenize(line, file, patterns_.back().tokens);
                    break;
                case Section::Track:
                    TrackLine(line, file);
                    break;
            }
        }
    }

    // Starts a section by adding an empty entry at the back of its list, which the lines after it
    // then fill. The lists are shared with included files, so a name used in one of them cannot be
    // used again for the same kind of section in the main file.
    Section OpenSection(const std::string& kind, const std::string& name, const std::string& file, int line,
                        bool included) {
        auto duplicate = [&](const char* what) {
            throw SoundError(file, line, std::string("a second ") + what + " named '" + name + "'");
        };
        if (kind == "instrument") {
            for (const Instrument& i : score_.instruments)
                if (i.name == name) duplicate("instrument");
            score_.instruments.push_back({name, file, line, {VoiceParams{}}});
            return Section::Instrument;
        }
        if (kind == "pattern") {
            for (const Pattern& p : patterns_)
                if (p.name == name) duplicate("pattern");
            patterns_.push_back({name, file, line, {}, {}});
            return Section::Pattern;
        }
        if (kind == "track" && !included) {
            for (const TrackDraft& t : tracks_)
                if (t.track.name == name) duplicate("track");
            TrackDraft draft;
            draft.track.name = name;
            draft.track.line = line;
            draft.file = file;
            tracks_.push_back(std::move(draft));
            return Section::Track;
        }
        throw SoundError(file, line,
                         "unknown section [" + kind +
                             "]: a score has [instrument NAME], [pattern NAME] and " + "[track NAME]" +
                             (included ? ", an included file no tracks" : ""));
    }

    void HeaderLine(const SourceLine& line, const std::string& file) {
        const std::string& key = line.words[0];
        // Has to be called before a value is read, as number and the direct uses of line.words[1]
        // do not check that the word is there.
        auto need = [&](size_t n, const char* usage) {
            if (line.words.size() != n + 1)
                throw SoundError(file, line.number, "'" + key + "' takes " + usage);
        };
        auto number = [&](size_t i, double min, double max, const char* what) {
            return ParseNumberIn(line.words[i], min, max, what, file, line.number);
        };
        if (key == "tempo") {
            need(1, "BEATS_PER_MINUTE");
            score_.tempo = number(1, 20, 300, "'tempo'");
        } else if (key == "meter") {
            need(1, "BEATS_PER_BAR");
            score_.beatsPerBar = ParseIntegerIn(line.words[1], 1, 16, "'meter'", file, line.number);
        } else if (key == "bars") {
            need(1, "COUNT");
            score_.bars = ParseIntegerIn(line.words[1], 1, 1000, "'bars'", file, line.number);
        } else if (key == "peak") {
            need(1, "DBFS");
            score_.peakDb = number(1, -40, 0, "'peak'");
        } else if (key == "reverb") {
            need(2, "SIZE DAMPING");
            score_.reverb.size = number(1, 0, 1, "'reverb' size");
            score_.reverb.damping = number(2, 0, 1, "'reverb' damping");
        } else if (key == "seed") {
            need(1, "NUMBER");
            score_.seed = uint64_t(ParseIntegerIn(line.words[1], 0, 1 << 30, "'seed'", file, line.number));
        } else if (key == "include") {
            need(1, "FILE");
            // The name is relative to the folder of the including file, not the working directory:
            // "drums.txt" named in "music/a.txt" is read from "music/drums.txt".
            std::filesystem::path path = std::filesystem::path(file).parent_path() / line.words[1];
            std::string text;
            try {
                text = ReadSourceFile(path.string());
            } catch (const SoundError&) {
                // Thrown anew so that the error points at the include line.
                throw SoundError(file, line.number, "cannot open included file '" + line.words[1] + "'");
            }
            ParseFile(text, path.string(), true);
        } else {
            throw SoundError(file, line.number,
                             "unknown parameter '" + key +
                                 "' (before the first section: tempo meter bars peak " +
                                 "reverb seed include)");
        }
    }

    void TrackLine(const SourceLine& line, const std::string& file) {
        TrackDraft& draft = tracks_.back();
        Track& track = draft.track;
        const std::string& key = line.words[0];
        // Notes are tested for first, and settings may still follow them; a setting then counts
        // for the whole track, since nothing is laid out until Finish.
        if (StartsNotes(key)) {
            Tokenize(line, file, draft.tokens);
            return;
        }
        auto need = [&](size_t n, const char* usage) {
            if (line.words.size() != n + 1)
                throw SoundError(file, line.number, "'" + key + "' takes " + usage);
        };
        auto number = [&](size_t i, double min, double max, const char* what) {
            return ParseNumberIn(line.words[i], min, max, what, file, line.number);
        };
        if (key == "instrument") {
            need(1, "NAME");
            draft.instrument = line.words[1];
            draft.instrumentLine = line.number;
        } else if (key == "volume") {
            need(1, "LEVEL");
            track.volume = number(1, 0, 4, "'volume'");
        } else if (key == "pan") {
            need(1, "POSITION");
            track.pan = number(1, -1, 1, "'pan'");
        } else if (key == "reverb") {
            need(1, "SEND");
            track.reverbSend = number(1, 0, 2, "'reverb' send");
        } else if (key == "echo") {
            need(3, "BEATS FEEDBACK MIX");
            // The delay is read like a note's length, so "e", "1.5" and "1/3" all work.
            Beats delay;
            if (!ParseDuration(line.words[1], delay))
                throw SoundError(file, line.number, "bad duration '" + line.words[1] + "'");
            track.echoBeats = delay.Value();
            track.echoFeedback = number(2, 0, 0.95, "'echo' feedback");
            track.echoMix = number(3, 0, 2, "'echo' mix");
        } else {
            throw SoundError(file, line.number,
                             "unknown parameter '" + key +
                                 "' (a track has instrument volume pan reverb echo, " + "then notes)");
        }
    }

    void Finish() {
        const std::string& file = score_.file;
        // Zero means not given, as the header accepts no tempo below 20 and no bar count below 1.
        // Both are checked before the loop's length in seconds is worked out from them.
        if (score_.tempo == 0) throw SoundError(file, 0, "no tempo: add 'tempo BEATS_PER_MINUTE'");
        if (score_.bars == 0) throw SoundError(file, 0, "no loop length: add 'bars COUNT'");
        if (tracks_.empty()) throw SoundError(file, 0, "no tracks: add a [track NAME] section");
        if (score_.LoopSeconds() > kLongestLoopSeconds)
            throw SoundError(file, 0,
                             "the loop lasts " + std::to_string(int(score_.LoopSeconds())) +
                                 " seconds, longer than the 600 the baker takes");

        std::map<std::string, const Pattern*> byName;
        // Patterns are parsed whether or not a track plays them, so a bad note in an unused one is
        // still an error. The map points into patterns_, which must not grow from here on.
        for (Pattern& p : patterns_) {
            p.items = ParseBody(p.tokens);
            byName[p.name] = &p;
        }
        for (TrackDraft& draft : tracks_) {
            Track& track = draft.track;
            if (draft.instrument.empty())
                throw SoundError(draft.file, track.line, "track '" + track.name + "' has no instrument");
            auto found = std::find_if(score_.instruments.begin(), score_.instruments.end(),
                                      [&](const Instrument& i) { return i.name == draft.instrument; });
            if (found == score_.instruments.end())
                throw SoundError(draft.file, draft.instrumentLine,
                                 "unknown instrument '" + draft.instrument + "'");
            track.instrument = size_t(found - score_.instruments.begin());

            Expander expander(score_, byName, track);
            expander.Walk(ParseBody(draft.tokens));
            // The track's length is where the walk stopped, so rests at the end count. It stays
            // the length of one pass even after the copies below are added.
            track.length = expander.position();
            Beats loop = score_.LoopBeats();
            // A track that is empty or has nothing but bar lines ends at zero. It must not get
            // further, as the copying loop below would never move on.
            if (track.length.num == 0)
                throw SoundError(draft.file, track.line, "track '" + track.name + "' has no notes");
            // In a loop of 16 beats a track of 4 is copied to beats 4, 8 and 12, while one of 6 is
            // refused because its last pass would be cut off.
            if (!loop.IsMultipleOf(track.length))
                throw SoundError(draft.file, track.line,
                                 "track '" + track.name + "' lasts " + track.length.ToString() +
                                     " beats, which does not divide the loop of " + loop.ToString() +
                                     " beats");
            // The first pass is copied because the loop below appends to track.notes: reading from
            // that list while it grows would copy the copies and use iterators that push_back has
            // made invalid.
            std::vector<ScoreNote> pass = track.notes;
            for (Beats offset = track.length; offset < loop; offset = offset + track.length) {
                for (ScoreNote note : pass) {
                    note.start = note.start + offset;
                    track.notes.push_back(note);
                }
            }
            score_.tracks.push_back(std::move(track));
        }
    }

    Score score_;
    std::vector<Pattern> patterns_;
    std::vector<TrackDraft> tracks_;
};

}  // namespace

// The file name is used in error messages and its folder is where includes are looked for; the
// text itself comes from the caller.
Score ParseScore(const std::string& text, const std::string& file) {
    return ScoreParser().Parse(text, file);
}

Score LoadScore(const std::string& path) {
    return ParseScore(ReadSourceFile(path), path);
}

}  // namespace mh::soundbake
