#include "engine/application.h"

#include "engine/device_language.h"

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }
Application::~Application() {
    if (g_app == this) g_app = nullptr;
}
Application* Application::instance() { return g_app; }

std::string Application::current_language_code() const { return device_language(); }

}  // namespace engine
