#include "ui/theme.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace varnok {

void toggle_dark_mode(Window& w, bool& dark_mode) {
    dark_mode = !dark_mode;
    const QString bg_color = dark_mode ? "#2b2b2b" : "#F8F9FA";
    const QString fg_color = dark_mode ? "white" : "black";
    const QString secondary_bg = dark_mode ? "#3c3c3c" : "#E0E0E0";
    const QString button_color = dark_mode ? "#555555" : "#F8F9FA";
    set_colors(w.app, bg_color);
    set_colors(w.status_bar, secondary_bg);
    for (QLabel* l : {w.lbl_status, w.lbl_clicks, w.lbl_timer})
        set_colors(l, secondary_bg, fg_color);
    set_colors(w.bottom_frame, bg_color);
    for (QPushButton* b :
         {w.btn_start, w.btn_pause, w.btn_hotkeys, w.btn_stealth, w.btn_tutorial, w.btn_dark})
        set_colors(b, button_color, fg_color);
}

const std::vector<std::pair<std::string, std::string>>& tutorial_steps() {
    static const std::vector<std::pair<std::string, std::string>> steps = {
        {"Welcome to Varnok!",
         "Let's quickly set up your first clicker.\n\nIn the next steps we'll configure a simple "
         "click that repeats every second."},
        {"Step 1: Choose interval",
         "Look at the 'Click Interval' box at the top.\nSet 'milliseconds' to 1000 (that's 1 "
         "click per second).\nLeave hours, minutes and seconds at 0."},
        {"Step 2: Click options",
         "Under 'Click Options' you can change the mouse button and click type.\nBy default it's "
         "a left single click \u2013 perfect for most cases."},
        {"Step 3: Repeat mode",
         "Choose 'Repeat until stopped' so the clicker runs forever.\nOr select 'Repeat' and set "
         "a number, for example 100 clicks."},
        {"Step 4: Cursor position",
         "If you want to click at a fixed spot, click 'Pick location' and then click on the "
         "screen.\nOtherwise, it will click wherever your mouse is."},
        {"Step 5: Start clicking",
         "Press the 'Start (F6)' button or press F6 on your keyboard.\nThe status will change to "
         "'Running' and clicks will begin.\nTo stop, press the 'Stop (F7)' button or F7."},
        {"Step 6: Macros",
         "Switch to the 'Macros' tab. Click 'Record' and then click a few times.\nWhen you're "
         "done, click 'Stop Rec'. You'll see your actions listed.\nPress 'Play' to replay them "
         "exactly as recorded."},
        {"Step 7: Advanced features",
         "In 'Advanced Settings' you can enable color detection, image recognition, and "
         "anti\u2011AFK.\nHover over each option \u2013 tooltips will appear soon.\nFor now, just "
         "explore and don't be afraid to experiment!"},
    };
    return steps;
}

void tutorial_wizard(QWidget* parent) {
    for (const auto& [title, text] : tutorial_steps())
        QMessageBox::information(parent, QString::fromStdString(title),
                                 QString::fromStdString(text));
}

} // namespace varnok
