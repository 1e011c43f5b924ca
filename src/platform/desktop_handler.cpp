/*
 * Finds the desktop's default handler for a MIME type and starts it on one file, with GIO loaded
 * at run time rather than linked. LaunchDesktopHandler goes through fixed steps: load GIO, ask for
 * the default app info, require it to be a desktop entry, turn the path into a URI, build the
 * launch context, then launch. Any failure before the launch returns the result with launched
 * false. During the launch, DefaultSignals runs in each child before exec and RecordProcess adds
 * each child's pid to the same result that is returned.
 */
#include "platform/desktop_handler.h"

#include <dlfcn.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace {

// The GIO calls the launch makes. GIO is loaded at the first video, not when
// the player starts: linked, it and the seven libraries it brings along cost
// every start some milliseconds before main().
struct Gio {
    // Each field has the exact type of the GIO function it is bound to, so calls through it are
    // checked like direct calls.
    decltype(&g_app_info_get_default_for_type) appInfoGetDefaultForType;
    decltype(&g_app_info_get_commandline) appInfoGetCommandline;
    decltype(&g_desktop_app_info_get_type) desktopAppInfoGetType;
    decltype(&g_desktop_app_info_launch_uris_as_manager) desktopAppInfoLaunchUrisAsManager;
    decltype(&g_app_launch_context_new) appLaunchContextNew;
    decltype(&g_app_launch_context_get_environment) appLaunchContextGetEnvironment;
    decltype(&g_app_launch_context_setenv) appLaunchContextSetenv;
    decltype(&g_app_launch_context_unsetenv) appLaunchContextUnsetenv;
    decltype(&g_type_check_instance_is_a) typeCheckInstanceIsA;
    decltype(&g_object_unref) objectUnref;
};

// Nothing when the library or one of its calls is missing. The library stays
// loaded: the GObject types it registers cannot be taken back.
std::optional<Gio> LoadGio() {
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    // Value-initialised, so every call starts null until bind sets it.
    Gio gio{};
    bool complete = true;
    // The library's own dependencies (GObject) are searched too.
    const auto bind = [library, &complete](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        complete = complete && call != nullptr;
    };
    bind(gio.appInfoGetDefaultForType, "g_app_info_get_default_for_type");
    bind(gio.appInfoGetCommandline, "g_app_info_get_commandline");
    bind(gio.desktopAppInfoGetType, "g_desktop_app_info_get_type");
    bind(gio.desktopAppInfoLaunchUrisAsManager, "g_desktop_app_info_launch_uris_as_manager");
    bind(gio.appLaunchContextNew, "g_app_launch_context_new");
    bind(gio.appLaunchContextGetEnvironment, "g_app_launch_context_get_environment");
    bind(gio.appLaunchContextSetenv, "g_app_launch_context_setenv");
    bind(gio.appLaunchContextUnsetenv, "g_app_launch_context_unsetenv");
    bind(gio.typeCheckInstanceIsA, "g_type_check_instance_is_a");
    bind(gio.objectUnref, "g_object_unref");
    // A partly bound set is refused whole rather than returned with null calls in it.
    if (!complete) {
        return std::nullopt;
    }
    return gio;
}

// Holds the unref call from the loaded library, since g_object_unref is not linked; each
// GObjectPointer must be given it at construction.
struct GObjectRelease {
    decltype(&g_object_unref) unref;
    void operator()(gpointer object) const { unref(object); }
};
template <typename T>
using GObjectPointer = std::unique_ptr<T, GObjectRelease>;

// g_free is called directly, unlike the GIO calls, so it needs no pointer.
struct GFreeRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void DefaultSignals(gpointer /*unused*/) {
    // Clearing the mask comes first: the child keeps the parent's blocked signals across fork and
    // exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Every number from 1 to NSIG - 1; the calls that fail (SIGKILL, SIGSTOP) are ignored.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        signal(signalNumber, SIG_DFL);
    }
}

// Called once per process the launch spawns; launch is the &launch passed as user data at the
// launch, so each pid lands in the result being built.
void RecordProcess(GDesktopAppInfo* /*handler*/, GPid process, gpointer launch) {
    static_cast<DesktopHandlerLaunch*>(launch)->processes.push_back(process);
}

// The handler gets exactly the environment given, not the process's own.
GObjectPointer<GAppLaunchContext> LaunchContext(const Gio& gio,
                                                const std::vector<std::string>& environment) {
    GObjectPointer<GAppLaunchContext> context(gio.appLaunchContextNew(), {gio.objectUnref});
    // The names are cut at the first '='; an entry without one is unset by its whole text.
    gchar** inherited = gio.appLaunchContextGetEnvironment(context.get());
    for (gchar** entry = inherited; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        gio.appLaunchContextUnsetenv(context.get(), variable.substr(0, variable.find('=')).c_str());
    }
    g_strfreev(inherited);
    for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        // Entries with no '=' or an empty name ("=x") are skipped; "A=b=c" sets A to "b=c", split
        // at the first '='.
        if (equals != std::string::npos && equals > 0) {
            gio.appLaunchContextSetenv(context.get(), entry.substr(0, equals).c_str(),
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
    const std::optional<Gio> gio = LoadGio();
    if (!gio) {
        return launch;
    }
    GObjectPointer<GAppInfo> handler(gio->appInfoGetDefaultForType(mimeType.c_str(), FALSE),
                                     {gio->objectUnref});
    // Only a GDesktopAppInfo can be launched as a manager, so any other kind of handler is refused
    // and the caller falls back to the opener.
    if (!handler || gio->typeCheckInstanceIsA(reinterpret_cast<GTypeInstance*>(handler.get()),
                                              gio->desktopAppInfoGetType()) == FALSE) {
        return launch;
    }
    std::unique_ptr<gchar, GFreeRelease> uri(
        g_filename_to_uri(absolutePath.c_str(), nullptr, nullptr));
    if (!uri) {
        return launch;
    }
    // A one-element list on the stack, with next and prev zeroed; the URI string stays owned by
    // uri.
    GList uris{};
    uris.data = uri.get();
    const GObjectPointer<GAppLaunchContext> context = LaunchContext(*gio, environment);
    // Read before the launch and kept only when GIO gives one.
    if (const char* commandLine = gio->appInfoGetCommandline(handler.get())) {
        launch.commandLine = commandLine;
    }
    GError* error = nullptr;
    // G_SPAWN_SEARCH_PATH lets the entry's Exec line name its program without a path;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the children for the caller's waitpid.
    launch.launched = gio->desktopAppInfoLaunchUrisAsManager(
                          reinterpret_cast<GDesktopAppInfo*>(handler.get()), &uris, context.get(),
                          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                          DefaultSignals, nullptr, RecordProcess, &launch, &error) != FALSE;
    // The message is not used: launched already carries the outcome.
    if (error != nullptr) {
        g_error_free(error);
    }
    return launch;
}
