#pragma once
// The host of the game on a web page: the same host methods, by the same names and signatures as on
// the phone, answered by a JavaScript object of the page (window.glowupHost, one function per
// method; the page brings a default one). The functions the object has are registered in the
// engine's built-in host under the activity's class path, so the game's lookups go through the same
// table as everywhere: a method is found by name and signature, a missing one or one whose signature
// differs is not found, and every answered call writes "host: NAME SIGNATURE".
//
// A function's signature is its `signature` property (a JNI method signature such as "()F"), or,
// without one, the signature the game calls that method with. A function that declares more
// parameters than its signature has, or a signature with a non-numeric argument, is not offered.
// The page's host is read only through guards (shell/glowup_host.js): a host that cannot be read,
// throws or answers a non-number is logged by name and the built-in host answers for it.
#include <string>
#include <vector>

// The JNI signature the game calls a host method with; empty for a name the game does not call.
std::string known_host_signature(const std::string& name);

struct OfferedMethod {
    std::string name, signature;
};

// What the page's host object offers, as (name, declared signature or "", declared parameter count)
// lines "NAME SIGNATURE ARITY", turned into the methods to register; every refusal writes one line.
std::vector<OfferedMethod> offered_host_methods(const std::string& listing);

// True while a function of the page's host runs: the game refuses to be stepped from inside one.
bool inside_host_call();

// Reads window.glowupHost and installs the built-in host that forwards to it; returns how many
// methods it offers.
int install_web_host();
