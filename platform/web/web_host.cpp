#include "platform/web/web_host.h"

#include <emscripten.h>

#include <memory>
#include <sstream>

#include "app/globals.h"
#include "engine/builtin_host.h"
#include "engine/log.h"

namespace {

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
    if (sig.size() < 3 || sig[0] != '(') return false;
    const size_t close = sig.find(')');
    if (close == std::string::npos || close + 2 != sig.size()) return false;
    args = sig.substr(1, close - 1);
    ret = sig[close + 1];
    for (char c : args)
        if (std::string_view("ZBCSIJFD").find(c) == std::string_view::npos) return false;
    return std::string_view("VZBCSIJFD").find(ret) != std::string_view::npos;
}

std::unique_ptr<engine::BuiltinHost> host;

}  // namespace

// Calls window.glowupHost[name] with up to four numeric arguments; a function that throws leaves
// `threw` set and answers 0.
EM_JS(double, glowup_js_host_call, (const char* name, int argc, double a0, double a1, double a2, double a3, int* threw), {
    const fn = UTF8ToString(name);
    const args = [a0, a1, a2, a3].slice(0, argc);
    try {
        const v = Module.glowupHost[fn].apply(Module.glowupHost, args);
        return typeof v === "boolean" ? (v ? 1 : 0) : Number(v) || 0;
    } catch (e) {
        console.warn("host: " + fn + " threw: " + e);
        HEAP32[threw >> 2] = 1;
        return 0;
    }
});

// "NAME SIGNATURE ARITY" lines for the functions of window.glowupHost ("-" for no signature).
EM_JS(char*, glowup_js_host_listing, (), {
    const h = (typeof window !== "undefined" && window.glowupHost) || Module.glowupHost || {};
    Module.glowupHost = h;
    let out = "";
    for (const name of Object.keys(h)) {
        const fn = h[name];
        if (typeof fn !== "function" || !/^[A-Za-z0-9_]+$/.test(name)) continue;
        const sig = typeof fn.signature === "string" && fn.signature.length ? fn.signature : "-";
        out += name + " " + sig.split(" ").join("") + " " + fn.length + "\n";
    }
    const size = lengthBytesUTF8(out) + 1;
    const p = _malloc(size);
    stringToUTF8(out, p, size);
    return p;
});

std::string known_host_signature(const std::string& name) {
    for (const Known& k : kKnown)
        if (name == k.name) return k.signature;
    return {};
}

std::vector<OfferedMethod> offered_host_methods(const std::string& listing) {
    std::vector<OfferedMethod> out;
    std::istringstream in(listing);
    std::string name, sig;
    int arity = 0;
    while (in >> name >> sig >> arity) {
        if (sig == "-") sig = known_host_signature(name);
        std::string args;
        char ret = 0;
        if (sig.empty()) {
            engine::log("host: %s is not a method the game calls and has no signature; not offered", name.c_str());
        } else if (!numeric_signature(sig, args, ret) || args.size() > 4) {
            engine::log("host: %s has the signature %s, which the page cannot answer; not offered", name.c_str(), sig.c_str());
        } else if (arity > static_cast<int>(args.size())) {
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
    if (host && engine::builtin_host() == host.get()) engine::install_builtin_host(nullptr);
    host = std::make_unique<engine::BuiltinHost>();
    for (const OfferedMethod& m : methods) {
        std::string args;
        char ret = 'V';
        numeric_signature(m.signature, args, ret);
        auto call = [name = m.name, args, ret](const jvalue* a) {
            double v[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < args.size(); ++i) {
                switch (args[i]) {
                case 'Z': v[i] = a[i].z; break;
                case 'B': v[i] = a[i].b; break;
                case 'C': v[i] = a[i].c; break;
                case 'S': v[i] = a[i].s; break;
                case 'I': v[i] = a[i].i; break;
                case 'J': v[i] = static_cast<double>(a[i].j); break;
                case 'F': v[i] = a[i].f; break;
                default: v[i] = a[i].d; break;
                }
            }
            int threw = 0;
            const double r = glowup_js_host_call(name.c_str(), static_cast<int>(args.size()), v[0], v[1], v[2], v[3], &threw);
            if (threw) engine::log("host: %s raised an exception; cleared", name.c_str());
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
    engine::install_builtin_host(host.get());
    return static_cast<int>(methods.size());
}
