// Reading a template file: the header's size first, then the codecs module decodes it.
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/files.h"
#include "core/paths.h"
#include "core/report.h"
#include "engine/image_header.h"
#include "engine/matcher.h"
#include "engine/matcher_probe.h"
#include "engine/template.h"

namespace varnok {
namespace {

// The decoder module, loaded once: beside the program, else where the build put it. When
// neither loads, one line says so and no template is ever read (image checks pass).
DecodeBgr decoder() {
    static const DecodeBgr fn = []() -> DecodeBgr {
        limit_decoded_pixels(); // set at start-up already in the program (kept then)
        std::string tried;
        if (void* f = module_symbol(module_paths(executable_dir(), VARNOK_CODECS_NAME,
                                                 VARNOK_CODECS_BUILT, VARNOK_BUILD_TREE),
                                    "varnok_decode_bgr", tried))
            return reinterpret_cast<DecodeBgr>(f);
        report_error("cannot load the image decoder, image conditions cannot see templates: " +
                     tried);
        return nullptr;
    }();
    return fn;
}

} // namespace

DecodeBgr module_decoder() {
    return decoder();
}

std::shared_ptr<const Template> template_from_bytes(std::string_view bytes, int screen_width,
                                                    int screen_height,
                                                    const std::function<DecodeBgr()>& decoder_of) {
    if (auto size = declared_image_size(bytes);
        size && (size->width > screen_width || size->height > screen_height))
        return nullptr;
    DecodeBgr decode = decoder_of();
    auto t = std::make_shared<Template>();
    if (!decode ||
        !decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &t->bgr))
        return nullptr;
    if (t->bgr.empty() || t->bgr.cols > screen_width || t->bgr.rows > screen_height)
        return nullptr;
    return t;
}

std::shared_ptr<const Template> load_template_file(const std::string& path, int screen_width,
                                                   int screen_height) {
    std::string error;
    // Anything but a regular file, or a larger one: not an image.
    auto bytes = read_file(path, error, kMostTemplateBytes);
    if (!bytes)
        return nullptr;
    // The file is read at every check, so that a change is seen at once; it is decoded
    // again only when its bytes or the screen's size changed (a file that does not decode
    // is not tried again either).
    struct Kept {
        std::string bytes;
        int width = -1, height = -1;
        std::shared_ptr<const Template> decoded;
    };
    thread_local Kept kept;
    if (kept.width == screen_width && kept.height == screen_height && kept.bytes == *bytes)
        return kept.decoded;
    kept.decoded = template_from_bytes(*bytes, screen_width, screen_height, decoder);
    kept.bytes = std::move(*bytes);
    kept.width = screen_width;
    kept.height = screen_height;
    return kept.decoded;
}

} // namespace varnok
