// A harness for saves cut short by SIGKILL: it saves the settings file, a profile and a
// macro export the way the program does, again and again, switching each time between
// two versions of each, until it is killed.
//   save_loop --versions DIR   writes each file's two versions, byte for byte, into DIR
//                              as <name>.0 and <name>.1
//   save_loop --once DIR       saves version 0 into DIR once
//   save_loop --loop DIR       saves into DIR until killed
//   save_loop --list DIR       prints the profile list the window would show
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/files.h"
#include "core/form.h"
#include "core/paths.h"
#include "macro/macro.h"
#include "storage/ini.h"
#include "storage/persist.h"

using namespace varnok;

namespace {

const char* const kProfile = "kept";
const char* const kMacro = "export.varnokmacro";

// Version 0 or 1 of the form. The two differ in the interval and the counts.
void fill_form(Form& form, int version) {
    form.ms_var.set(version ? "250" : "40");
    form.rep_infinite_var.set(version == 0);
    form.rep_count_var.set(version ? "12345" : "7");
    form.color_hex_var.set(version ? "#ffd0d0" : "#000000");
}

// A macro export large enough (about 2 MB) that a kill often lands in the middle of it.
std::string macro_text(int version) {
    MacroList list;
    for (int i = 0; i < 20000; ++i)
        list.push_back(action_of({{"type", JsonValue::of_text("click")},
                                  {"x", JsonValue::of_whole(i % 1280)},
                                  {"y", JsonValue::of_whole(version ? 1023 - i % 1024 : i % 1024)},
                                  {"button", JsonValue::of_text(version ? "right" : "left")},
                                  {"delay", JsonValue::of_whole(version * 1000 + i % 97)},
                                  {"time", JsonValue::of_real(1.7e9 + i * 0.125)}}));
    return write_macro(list);
}

bool save_all(const std::string& dir, int version) {
    Form form;
    fill_form(form, version);
    std::string error;
    return save_settings(form, join_path(dir, "Varnok.ini")) &&
           write_profile(form, dir, kProfile) &&
           write_file_atomically(join_path(dir, kMacro), macro_text(version), error);
}

void write_plain(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_loop --versions|--once|--loop|--list DIR\n");
        return 2;
    }
    std::string mode = argv[1], dir = argv[2];
    if (mode == "--versions") {
        for (int v = 0; v < 2; ++v) {
            Form form;
            fill_form(form, v);
            std::string error;
            auto section = profile_section(form, error);
            if (!section)
                return 1;
            write_plain(join_path(dir, "Varnok.ini." + std::to_string(v)),
                        write_ini(settings_doc(form)));
            write_plain(
                join_path(dir, std::string("profile_") + kProfile + ".ini." + std::to_string(v)),
                write_ini({*section}));
            write_plain(join_path(dir, std::string(kMacro) + "." + std::to_string(v)),
                        macro_text(v));
        }
        return 0;
    }
    if (mode == "--once")
        return save_all(dir, 0) ? 0 : 1;
    if (mode == "--loop") {
        // Start from the version the files do not hold, so every round changes them.
        std::string error;
        auto now = read_file(join_path(dir, kMacro), error);
        int version = now && *now == macro_text(0) ? 1 : 0;
        for (;; version ^= 1)
            if (!save_all(dir, version))
                return 1;
    }
    if (mode == "--list") {
        for (const std::string& name : profile_list(dir))
            std::printf("%s\n", name.c_str());
        return 0;
    }
    return 2;
}
