/*
 * Keeps the most recently constructed Application for instance() to return.
 */
#include "engine/application.h"

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }
Application::~Application() {
    // Leaves a newer object registered.
    if (g_app == this) g_app = nullptr;
}
Application* Application::instance() { return g_app; }

}  // namespace engine
