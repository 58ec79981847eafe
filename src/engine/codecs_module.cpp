// The image decoder, a module of its own: OpenCV's image codecs pull in some hundred more
// libraries (GDAL and what it needs), whose loading added about 140 ms to every start.
// The matcher loads this module when it first reads a template.
#include <cstddef>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

// Decodes an image file's bytes as OpenCV's IMREAD_COLOR does (8-bit BGR); false when they
// are not an image OpenCV reads.
extern "C" __attribute__((visibility("default"))) bool
varnok_decode_bgr(const unsigned char* bytes, std::size_t size, cv::Mat* out) {
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT); // imread warns
    try {
        cv::Mat raw(1, static_cast<int>(size), CV_8UC1, const_cast<unsigned char*>(bytes));
        *out = cv::imdecode(raw, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return false;
    }
    return !out->empty();
}
