// Loads the matcher module at the first template read (see matcher_module.h).
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/paths.h"
#include "core/report.h"
#include "engine/matcher_module.h"

namespace varnok {
namespace {

// The module's calls, looked for once: null when it cannot be loaded (said in one line).
struct Loader {
    std::vector<std::string> paths;
    std::once_flag once;
    const MatcherCalls* calls = nullptr;

    const MatcherCalls* get() {
        std::call_once(once, [this] {
            std::string tried;
            if (void* f = module_symbol(paths, "varnok_matcher_calls", tried)) {
                using Entry = const MatcherCalls* (*)();
                calls = reinterpret_cast<Entry>(f)();
                return;
            }
            report_error("cannot load the image matcher, image conditions cannot see "
                         "templates: " +
                         tried);
        });
        return calls;
    }
};

} // namespace

std::vector<std::string> matcher_module_paths() {
    return module_paths(executable_dir(), VARNOK_MATCHER_NAME, VARNOK_MATCHER_BUILT,
                        VARNOK_BUILD_TREE);
}

GateSeams module_gate_seams(platform::ScreenCapture capture,
                            std::vector<std::string> module_paths) {
    auto loader = std::make_shared<Loader>();
    loader->paths = std::move(module_paths);
    return {
        .exists =
            [](const std::string& path) {
                struct stat st {};
                return stat(path.c_str(), &st) == 0;
            },
        .screen = std::move(capture),
        .load_template = [loader](const std::string& path, int w,
                                  int h) -> std::shared_ptr<const Template> {
            const MatcherCalls* calls = loader->get();
            return calls ? calls->load_template(path, w, h) : nullptr;
        },
        .score =
            [loader](const Template& t, const platform::ScreenImage& screen, double enough) {
                const MatcherCalls* calls = loader->get();
                if (!calls) // no template is read without the module: not reached
                    throw std::runtime_error("the image matcher is not loaded");
                return calls->score(t, screen, enough);
            },
        .found_area = [loader]() -> std::optional<platform::ScreenArea> {
            const MatcherCalls* calls = loader->get();
            return calls ? calls->found_area() : std::nullopt;
        },
        .area_score =
            [loader](const Template& t, const platform::ScreenImage& area) {
                const MatcherCalls* calls = loader->get();
                return calls ? calls->area_score(t, area) : 0.0;
            },
    };
}

} // namespace varnok
