// The module's one entry point: the matcher's template reading and scoring.
#include "engine/matcher_module.h"
#include "engine/matcher.h"

extern "C" __attribute__((visibility("default"))) const varnok::MatcherCalls*
varnok_matcher_calls() {
    static const varnok::MatcherCalls calls{
        .load_template = varnok::load_template_file,
        .score = [](const varnok::Template& t, const varnok::platform::ScreenImage& screen,
                    double enough) { return varnok::remembered_score(t, screen, enough); },
        .found_area = varnok::found_area,
        .area_score = varnok::area_score,
    };
    return &calls;
}
