#include "platform/desktop_handler.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>

#include <memory>

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPointer = std::unique_ptr<T, GObjectRelease>;

struct GFreeRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void DefaultSignals(gpointer /*unused*/) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        signal(signalNumber, SIG_DFL);
    }
}

void RecordProcess(GDesktopAppInfo* /*handler*/, GPid process, gpointer launch) {
    static_cast<DesktopHandlerLaunch*>(launch)->processes.push_back(process);
}

// The handler gets exactly the environment given, not the process's own.
GObjectPointer<GAppLaunchContext> LaunchContext(const std::vector<std::string>& environment) {
    GObjectPointer<GAppLaunchContext> context(g_app_launch_context_new());
    gchar** inherited = g_app_launch_context_get_environment(context.get());
    for (gchar** entry = inherited; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        g_app_launch_context_unsetenv(context.get(),
                                      variable.substr(0, variable.find('=')).c_str());
    }
    g_strfreev(inherited);
    for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos && equals > 0) {
            g_app_launch_context_setenv(context.get(), entry.substr(0, equals).c_str(),
                                        entry.substr(equals + 1).c_str());
        }
    }
    return context;
}

}  // namespace

DesktopHandlerLaunch LaunchDesktopHandler(const std::string& absolutePath,
                                          const std::string& mimeType,
                                          const std::vector<std::string>& environment) {
    DesktopHandlerLaunch launch;
    GObjectPointer<GAppInfo> handler(g_app_info_get_default_for_type(mimeType.c_str(), FALSE));
    if (!handler || !G_IS_DESKTOP_APP_INFO(handler.get())) {
        return launch;
    }
    std::unique_ptr<gchar, GFreeRelease> uri(
        g_filename_to_uri(absolutePath.c_str(), nullptr, nullptr));
    if (!uri) {
        return launch;
    }
    GList uris{};
    uris.data = uri.get();
    const GObjectPointer<GAppLaunchContext> context = LaunchContext(environment);
    if (const char* commandLine = g_app_info_get_commandline(handler.get())) {
        launch.commandLine = commandLine;
    }
    GError* error = nullptr;
    launch.launched = g_desktop_app_info_launch_uris_as_manager(
                          G_DESKTOP_APP_INFO(handler.get()), &uris, context.get(),
                          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                          DefaultSignals, nullptr, RecordProcess, &launch, &error) != FALSE;
    if (error != nullptr) {
        g_error_free(error);
    }
    return launch;
}
