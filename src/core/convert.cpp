#include "core/convert.h"

#include "core/report.h"
#include "core/text.h"
#include <limits>

namespace varnok {
namespace {

int digit_value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

std::optional<std::int64_t> parse_integer(std::string_view text, int base) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t acc = 0;
    for (char c : t) {
        int d = digit_value(c, base);
        if (d < 0)
            return std::nullopt;
        if (acc < (kMin + d) / base)
            return std::nullopt;
        acc = acc * base - d;
    }
    if (negative)
        return acc;
    if (acc == kMin)
        return std::nullopt;
    return -acc;
}

} // namespace

std::optional<std::int64_t> parse_whole(std::string_view text) {
    return parse_integer(text, 10);
}

std::optional<std::int64_t> parse_hex(std::string_view text) {
    return parse_integer(text, 16);
}

std::optional<std::int64_t> read_burst(std::string_view text) {
    if (auto whole = parse_whole(text))
        return whole;
    std::string_view t = trim(text);
    std::string_view sign;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        sign = t.substr(0, 1);
        t.remove_prefix(1);
    }
    auto dot = t.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::string_view int_part = t.substr(0, dot);
    std::string_view frac_part = t.substr(dot + 1);
    if (int_part.empty() && frac_part.empty())
        return std::nullopt;
    // Blanks are allowed around the number only: both parts are bare digits.
    auto digits = [](std::string_view p) {
        for (char c : p)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (!digits(int_part) || !digits(frac_part))
        return std::nullopt;
    if (int_part.empty())
        return 0;
    return parse_whole(std::string(sign) + std::string(int_part));
}

std::optional<std::array<std::int64_t, 3>> parse_color(std::string_view text) {
    std::string no_hash;
    for (char c : text)
        if (c != '#')
            no_hash.push_back(c);
    std::string cleaned;
    for (std::size_t i = 0; i < no_hash.size();) {
        if (no_hash.compare(i, 2, "0x") == 0) {
            i += 2;
        } else {
            cleaned.push_back(no_hash[i]);
            ++i;
        }
    }
    auto chars = utf8_characters(cleaned);
    std::array<std::int64_t, 3> rgb{};
    for (std::size_t p = 0; p < 3; ++p) {
        std::string piece;
        for (std::size_t k = 2 * p; k < 2 * p + 2 && k < chars.size(); ++k)
            piece += chars[k];
        auto v = parse_hex(piece);
        if (!v)
            return std::nullopt;
        rgb[p] = *v;
    }
    return rgb;
}

std::int64_t read_interval(std::string_view h, std::string_view m, std::string_view s,
                           std::string_view ms) {
    auto read = [](std::string_view t, std::int64_t if_empty) -> std::optional<std::int64_t> {
        if (t.empty())
            return if_empty;
        return parse_whole(t);
    };
    auto hv = read(h, 0), mv = read(m, 0), sv = read(s, 0), msv = read(ms, 100);
    if (!hv || !mv || !sv || !msv)
        return 100;
    std::int64_t total = saturating_mul(*hv, 3'600'000);
    total = saturating_add(total, saturating_mul(*mv, 60'000));
    total = saturating_add(total, saturating_mul(*sv, 1'000));
    total = saturating_add(total, *msv);
    return total < 10 ? 10 : total;
}

ConversionResult convert_form(const Form& f, const ClickerSettings& current) {
    ClickerSettings s = current;

    s.interval_ms =
        read_interval(f.hrs_var.get(), f.min_var.get(), f.sec_var.get(), f.ms_var.get());

    if (f.rep_infinite_var.get()) {
        s.repeat_count = 0;
    } else {
        const std::string& t = f.rep_count_var.get();
        auto count = t.empty() ? std::optional<std::int64_t>(1) : parse_whole(t);
        if (!count)
            return {std::nullopt, "the repeat count \"" + t + "\" is not a whole number"};
        s.repeat_count = *count;
    }

    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    s.mouse_button = lower(f.mouse_button_var.get());
    s.click_type = lower(f.click_type_var.get());

    s.use_fixed_pos = f.pos_pick_var.get();
    if (s.use_fixed_pos) {
        if (auto x = parse_whole(f.pos_x_var.get())) {
            s.pos_x = *x;
            if (auto y = parse_whole(f.pos_y_var.get()))
                s.pos_y = *y;
        }
    }

    s.jitter_enabled = f.jitter_var.get();

    s.color_condition_enabled = f.color_cond_var.get();
    if (s.color_condition_enabled) {
        if (auto cx = parse_whole(f.color_x_var.get())) {
            s.color_x = *cx;
            if (auto cy = parse_whole(f.color_y_var.get())) {
                s.color_y = *cy;
                if (auto rgb = parse_color(f.color_hex_var.get()))
                    s.expected_color = *rgb;
            }
        }
        s.wait_indefinitely = f.wait_indefinitely_var.get();
    }

    s.image_condition_enabled = f.image_cond_var.get();
    if (s.image_condition_enabled)
        s.template_path = f.template_path_var.get();

    s.anti_afk_enabled = f.anti_afk_var.get();

    auto burst = read_burst(f.burst_var.get());
    if (!burst)
        return {std::nullopt, "the burst \"" + f.burst_var.get() + "\" is not a whole number"};
    s.burst_count = *burst;

    return {std::move(s), {}};
}

bool read_gui_settings(const Form& form, SettingsStore& store) {
    ConversionResult r = convert_form(form, store.get());
    if (!r.settings) {
        report_error("run not started: " + r.error);
        return false;
    }
    store.replace(std::move(*r.settings));
    return true;
}

} // namespace varnok
