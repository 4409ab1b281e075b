/*
 * Lets JavaScript of the page answer the host methods the game calls. install_web_host() wraps the
 * page's object in a guard, reads its listing as text, turns that text into name and signature
 * pairs, and registers one forwarding lambda for each pair with the engine's built-in host. When
 * the game calls a method, the lambda widens the arguments to doubles, crosses into JavaScript
 * through the guard and narrows the double that comes back to the declared return type. The three
 * JavaScript functions share the guard kept in Module, which the listing creates, so the listing
 * has to run before a call can be answered.
 */
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "app/globals.h"
#include "engine/builtin_host.h"
#include "engine/log.h"
#include "engine/words.h"

namespace {

// A row of the table below, searched when a function of the page declares no signature of its own.
struct Known {
    const char* name;
    const char* signature;
};

// The host methods the game calls, with the signatures it looks them up with.
constexpr Known kKnown[] = {
    {"getScaleLevel", "()F"},     {"extiDialog", "()V"},       {"displayVideoAds", "()V"},
    {"AppLovin_FullAd", "()V"},   {"showChartboost_FULLAD", "()V"}, {"shareApp", "()V"},
    {"rateUs", "()V"},            {"MORE_GAME_BUTTON", "()V"}, {"shareFb", "()V"},
    {"shareTwitter", "()V"},      {"showAd", "()V"},           {"hideAd", "()V"},
    {"showFullAd", "()V"},        {"Prealod_fullad", "()V"},   {"game1_link", "()V"},
    {"game2_link", "()V"},        {"game3_link", "()V"},       {"game4_link", "()V"},
    {"game_desc", "()V"},         {"showChartboost_MOREAPP", "()V"}, {"showChartboost_VIDEOADD", "()V"},
    {"Adcolony_V4V_Video", "()V"}, {"APPNEXT_VIDEO_AD", "()V"}, {"viewBoard", "()V"},
    {"showLeaderBoard", "()V"},   {"playphone_showLederBoard", "()V"}, {"playphone_submitscore", "()V"},
    {"isSignedIn", "()V"},        {"gameServicesSignIn", "()V"}, {"gameServicesSignOut", "()V"},
    {"Submit_Score", "(J)V"},     {"unlockAchievement", "()V"}, {"incrementAchievement", "()V"},
    {"showAchievements", "()V"},  {"showLeaderboard", "()V"},
};

// The argument letters of a signature of numbers only, and its return letter; false otherwise.
bool numeric_signature(const std::string& sig, std::string& args, char& ret) {
    // Three characters is the shortest form, as in "()V". For "(J)V" the bracket closes at 2 and
    // the size is 4, so args becomes "J" and ret 'V'; "()[I" fails because more than one letter
    // follows the bracket.
    if (sig.size() < 3 || sig[0] != '(') return false;
    const size_t close = sig.find(')');
    if (close == std::string::npos || close + 2 != sig.size()) return false;
    // Both outputs are written before the letters are checked, so they mean nothing when the
    // result is false.
    args = sig.substr(1, close - 1);
    ret = sig[close + 1];
    for (char c : args)
        if (std::string_view("ZBCSIJFD").find(c) == std::string_view::npos) return false;
    // V is accepted here but not among the arguments, since void is only a return type.
    return std::string_view("VZBCSIJFD").find(ret) != std::string_view::npos;
}

// Owns the host. The engine gets the bare pointer, so it must be told to let go before this one is
// replaced.
std::unique_ptr<engine::BuiltinHost> host;
// Raised only around the JavaScript call; inside_host_call() reports it.
bool in_host_call = false;

}  // namespace

// Calls the page's function for a host method with up to four numeric arguments; every failure of
// the page's host is a note (see glowup_js_host_notes) and the built-in host's answer.
EM_JS(double, glowup_js_host_call, (const char* name, int argc, double a0, double a1, double a2, double a3, int answers), {
    try {
        // The four numbers are cut to the declared count: with argc 1 the page's function gets
        // just a0. The last argument is false for a void method, from which no answer is expected.
        return Module.glowupHostGuard.call(UTF8ToString(name), [a0, a1, a2, a3].slice(0, argc), answers !== 0);
    } catch (e) {
        // Also reached when there is no guard yet, as reading it then throws. The exception ends
        // here and the C++ caller gets 0.
        return 0;
    }
});

// The notes about the page's host since the last look, one a line; null for none.
EM_JS(char*, glowup_js_host_notes, (), {
    const g = Module.glowupHostGuard;
    if (!g || !g.notes.length) return 0;
    const out = g.notes.join("\n");
    g.notes.length = 0;
    const size = lengthBytesUTF8(out) + 1;
    const p = _malloc(size);
    stringToUTF8(out, p, size);
    return p;
});

// "NAME SIGNATURE ARITY" lines for the functions of the page's host object ("-" for no signature).
EM_JS(char*, glowup_js_host_listing, (), {
    let out = "";
    try {
        const builtIn = Module.glowupHostBuiltIn || {};
        let pageHost = builtIn;
        let note = null;
        try {
            // Reading the property may run a getter of the page, which can throw, hence the inner
            // try. Where there is no window, or the property is undefined, the built-in object
            // stays chosen.
            const h = typeof window !== "undefined" ? window.glowupHost : undefined;
            if (typeof h !== "undefined") pageHost = h;
        } catch (e) {
            // Held back for now, because the list of notes belongs to the guard, which is made
            // below.
            note = "host: the page's host could not be read (" + e + "); the built-in host answers";
        }
        Module.glowupHostGuard = GlowupWebHost.guard(pageHost, builtIn);
        // Put in front, so the log tells of the failed read before whatever the guard noted while
        // it was made.
        if (note) Module.glowupHostGuard.notes.unshift(note);
        out = Module.glowupHostGuard.listing();
    } catch (e) {
        // An empty listing offers no methods, and it is still allocated below, so the caller frees
        // it in the same way.
        out = "";
    }
    const size = lengthBytesUTF8(out) + 1;
    const p = _malloc(size);
    stringToUTF8(out, p, size);
    return p;
});

namespace {

// Taking the notes also empties the page's list, so a note is logged once. The text was allocated
// on the JavaScript side and is freed here.
void log_host_notes() {
    char* notes = glowup_js_host_notes();
    if (!notes) return;
    // The note goes through "%s" because it may hold text of the page, where a percent sign must
    // not be read as a format.
    for (const std::string& line : engine::split_lines(notes)) engine::log("%s", line.c_str());
    free(notes);
}

}  // namespace

bool inside_host_call() { return in_host_call; }

std::string known_host_signature(const std::string& name) {
    // The comparison is exact, case included: "showLeaderBoard" and "showLeaderboard" are two
    // different rows.
    for (const Known& k : kKnown)
        if (name == k.name) return k.signature;
    return {};
}

std::vector<OfferedMethod> offered_host_methods(const std::string& listing) {
    std::vector<OfferedMethod> out;
    // Three words a method: its name, its signature ("-": the one the game knows), its arity; the
    // listing ends at the first that is not whole.
    const std::vector<std::string> words = engine::split_words(listing);
    // A rest of one or two words is dropped: of seven words the first six make two methods and the
    // seventh is not read.
    for (size_t i = 0; i + 2 < words.size(); i += 3) {
        std::string name = words[i], sig = words[i + 1];
        char* end = nullptr;
        const long arity_read = std::strtol(words[i + 2].c_str(), &end, 10);
        // The whole word must be a number, so "2x" stops the reading. Once one word is wrong the
        // grouping in threes can no longer be relied on; the methods collected so far are kept.
        if (end == words[i + 2].c_str() || *end != '\0' || arity_read < INT_MIN || arity_read > INT_MAX) break;
        const int arity = static_cast<int>(arity_read);
        if (sig == "-") sig = known_host_signature(name);
        std::string args;
        char ret = 0;
        if (sig.empty()) {
            engine::log("host: %s is not a method the game calls and has no signature; not offered", name.c_str());
        } else if (!numeric_signature(sig, args, ret) || args.size() > 4) {
            // Four is the number of argument slots in glowup_js_host_call() and in the lambda's
            // array, which a longer list would overrun.
            engine::log("host: %s has the signature %s, which the page cannot answer; not offered", name.c_str(), sig.c_str());
        } else if (arity > static_cast<int>(args.size())) {
            // Fewer parameters than the signature has are fine, since JavaScript ignores surplus
            // arguments; with more, some would arrive undefined.
            engine::log("host: %s takes %d arguments, its signature %s has %zu; not offered", name.c_str(), arity,
                        sig.c_str(), args.size());
        } else {
            out.push_back({name, sig});
        }
    }
    return out;
}

int install_web_host() {
    char* listing = glowup_js_host_listing();
    const std::vector<OfferedMethod> methods = offered_host_methods(listing ? listing : "");
    free(listing);
    log_host_notes();
    // The engine drops its pointer before the assignment below destroys the old host. A host
    // installed by someone else is left alone here.
    if (host && engine::builtin_host() == host.get()) engine::install_builtin_host(nullptr);
    host = std::make_unique<engine::BuiltinHost>();
    for (const OfferedMethod& m : methods) {
        std::string args;
        char ret = 'V';
        // The result needs no check: offered_host_methods() let through only signatures that
        // passed this same test.
        numeric_signature(m.signature, args, ret);
        // Name and letters are captured by value, because the locals are gone by the time the game
        // calls.
        auto call = [name = m.name, args, ret](const jvalue* a) {
            double v[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < args.size(); ++i) {
                switch (args[i]) {
                case 'Z': v[i] = a[i].z; break;
                case 'B': v[i] = a[i].b; break;
                case 'C': v[i] = a[i].c; break;
                case 'S': v[i] = a[i].s; break;
                case 'I': v[i] = a[i].i; break;
                // A double holds whole numbers exactly up to 2^53; a larger long is rounded on its
                // way to the page.
                case 'J': v[i] = static_cast<double>(a[i].j); break;
                case 'F': v[i] = a[i].f; break;
                // Only D is left here, as numeric_signature() refuses other letters.
                default: v[i] = a[i].d; break;
                }
            }
            in_host_call = true;
            const double r = glowup_js_host_call(name.c_str(), static_cast<int>(args.size()), v[0], v[1], v[2], v[3], ret != 'V');
            in_host_call = false;
            log_host_notes();
            jvalue out{};
            switch (ret) {
            case 'F': out.f = static_cast<float>(r); break;
            case 'D': out.d = r; break;
            case 'J': out.j = static_cast<jlong>(r); break;
            case 'Z': out.z = r != 0 ? JNI_TRUE : JNI_FALSE; break;
            default: out.i = static_cast<jint>(r); break;
            }
            return out;
        };
        host->add(AppActivityClassName, m.name, m.signature, call);
    }
    // Installed once the table is complete, so the engine is not handed a half-filled host.
    engine::install_builtin_host(host.get());
    return static_cast<int>(methods.size());
}
