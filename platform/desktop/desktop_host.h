#pragma once
// The host of the desktop game: what the phone app's activity does for the game, done on a desktop.
//
// By default a built-in host answers the game's host calls: "getScaleLevel" returns host_scale (the
// --host-scale option, 1.0 when not given); "extiDialog" asks the player whether to quit and, if
// so, posts a quit event (headless: nothing); the ads, sharing, rating and more-games calls do
// nothing visible. As on the phone, the question does not stop the game: it is asked on a thread
// of its own and the call returns at once, so the frames go on behind it; while one question is
// open, another "extiDialog" asks nothing more. Every call it answers writes the log line "host: NAME SIGNATURE".
//
// Given a Java class path (holding org/glowup/app/AppActivity, built into the build tree), the calls
// go instead to that class in a Java VM started inside the process, with the system property
// glowup.host.scale set to host_scale; when the VM cannot be started or its class path lacks the
// host class, the built-in host answers.
#include <functional>
#include <string>

struct SDL_Window;

enum class DesktopHost { BuiltIn, Java };

DesktopHost install_desktop_host(float host_scale, SDL_Window* window = nullptr,
                                 const std::string& java_class_path = {});
// The window the exit question is asked in (null: headless); may change after installation.
void set_desktop_host_window(SDL_Window* window);
// How the exit question is put to the player: it may take as long as the player likes, and
// answers true to quit. By default a message box (none while there is no window).
using ExitQuestion = std::function<bool()>;
void set_desktop_exit_question(ExitQuestion ask);
// Whether the player is being asked right now.
bool desktop_exit_question_open();
// Removes the built-in host (a started Java VM stays for the life of the process).
void uninstall_desktop_host();
