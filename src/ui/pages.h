// The three tab pages: every control at its place, bound both ways to its form field.
#pragma once

#include <functional>

#include "core/form.h"

class QWidget;
class QListWidget;
class QLabel;

namespace varnok {

// Commands of the pages' buttons; an empty one does nothing.
struct PageCommands {
    std::function<void()> pick_location = {}, save_profile = {}, load_profile = {};
    std::function<void()> rec_start = {}, rec_stop = {}, rec_play = {}, rec_clear = {};
    std::function<void()> export_macro = {}, import_macro = {};
    std::function<void()> pick_color = {}, pick_image_template = {};
    std::function<void()> start_scheduler = {}, stop_scheduler = {};
};

struct Pages {
    QListWidget* profile_listbox = nullptr;
    QListWidget* macro_list = nullptr;
    QLabel* color_preview = nullptr;
};

// `on_profile_list` runs as soon as the profile list exists, before the page is done.
void build_tab1(QWidget* page, Form& form, const PageCommands& cmd, Pages& out,
                const std::function<void()>& on_profile_list);
void build_tab2(QWidget* page, const PageCommands& cmd, Pages& out);
void build_tab3(QWidget* page, Form& form, const PageCommands& cmd, Pages& out);

} // namespace varnok
